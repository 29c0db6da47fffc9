// What the dialogs share beyond their base (dialogs/TVantorDialog.h: message texts, captions, the
// input-error box): the close button's message, the conversions of the libraries' texts and Windows
// colour values for Qt, and numbers read from and shown in edits.
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QString>

class QStackedWidget;

#include "dialogs/TVantorDialog.h"

namespace Vantor {

inline constexpr uint32_t kMsgClose = 512;

// A zero-terminated UTF-8 text field of a record (`size` bytes; no terminator in it: all of them).
QString TextOfField(const char* field, size_t size);
// A Windows colour value 0x00BBGGRR.
QColor ColorOfRef(uint32_t colorRef);

// A number at the start of `text` as "%lf" reads it (Vcl::ScanDouble): false, `value` untouched, when
// none starts it.
bool ReadNumber(const QString& text, double& value);
// The class library's general format with 4 significant digits: "30", "0.5", "1.235E4".
QString GeneralText(double value);
// The class library's fixed format: `precision` significant digits, then `decimals` decimals.
QString FixedText(double value, int precision, int decimals);

// The wizards' notebooks: the object name of the page shown (empty with none), and showing the page
// named `name` (a direct child).
QString NotebookPageName(const QStackedWidget& notebook);
void SetNotebookPage(QStackedWidget& notebook, const char* name);

} // namespace Vantor
