// What the dialogs share beyond their base (dialogs/TVantorDialog.h: message texts, captions, number
// texts): the close button's message, the conversions of the libraries' texts and Windows colour
// values for Qt, and typed numbers read from a line edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QColor>
#include <QString>

#include "dialogs/TVantorDialog.h"
#include "shell/TypedNumbers.h"

class QStackedWidget;

class QLineEdit;

namespace Vantor {

inline constexpr uint32_t kMsgClose = 512;

// -- Typed numbers ------------------------------------------------------------------------------------------
// The whole text of a dialog's line edit, read by the program's one reader (shell/TypedNumbers.h).
TTypedNumber ReadTypedNumber(const QLineEdit& edit, const TNumberRange& range,
                             TNumberKind kind = TNumberKind::kReal);
// The whole of `edit` as a number of `kind` in `range`; else nothing, the number refused (RefuseNumber
// with `refusal`) and the edit given the focus.
std::optional<double> ReadFieldNumber(QLineEdit& edit, const TNumberRange& range, const std::string& refusal,
                                      TNumberKind kind = TNumberKind::kReal);

// A zero-terminated UTF-8 text field of a record (no terminator in it: all of its bytes).
QString TextOfField(const char* field, size_t size);
template <size_t N>
QString TextOfField(const char (&field)[N]) {
  return TextOfField(field, N);
}
// A Windows colour value 0x00BBGGRR.
QColor ColorOfRef(uint32_t colorRef);

// The wizards' notebooks: the object name of the page shown (empty with none), and showing the page
// named `name` (a direct child).
QString NotebookPageName(const QStackedWidget& notebook);
void SetNotebookPage(QStackedWidget& notebook, const char* name);

} // namespace Vantor
