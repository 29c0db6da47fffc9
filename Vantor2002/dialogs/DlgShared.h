// What the dialogs share beyond their base (dialogs/TVantorDialog.h: message texts, captions, the
// input-error box, number texts): the close button's message, the conversions of the libraries'
// texts and Windows colour values for Qt, and the one check and refusal of every typed number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QString>

#include "Ordonna/CmdAnswerMatch.h"

class QStackedWidget;

#include "dialogs/TVantorDialog.h"

class QLineEdit;

namespace Vantor {

inline constexpr uint32_t kMsgClose = 512;
// The refused number's range: "from <least> to <most>", and the note on numbers too near 0.
inline constexpr uint32_t kMsgNumberRange = 513;
inline constexpr uint32_t kMsgNumberNearZero = 514;

// -- Typed numbers ------------------------------------------------------------------------------------------
// Every number typed into a dialog is read with ScanEdit and then judged here, so that no field hands a
// computation a value it cannot use: an infinity or NaN never reads, a value outside the field's range
// is refused, and so is one nearer to 0 than the smallest normal double (1e-320, or 0.000...1 written
// out past the doubles, which strtod makes 0): divided by, it gives infinities, and stored it is not
// what was typed.

// The values a field takes, both ends included.
struct TNumberRange {
  double least;
  double most;
};
// What the command line takes: coordinates, lengths and heights in pixels or metres.
using Ordonna::kTypedNumberLimit;
inline constexpr TNumberRange kCoordinateRange{-kTypedNumberLimit, kTypedNumberLimit};

enum class TNumberFault { kNone, kNotANumber, kOutOfRange, kTooNearZero };
struct TTypedNumber {
  double value = 0; // -0 typed reads 0
  TNumberFault fault = TNumberFault::kNone;
};
// The number at the start of `text` (as ScanEdit reads it) judged against `range`.
TTypedNumber ReadTypedNumber(std::string_view text, const TNumberRange& range);
TTypedNumber ReadTypedNumber(const QLineEdit& edit, const TNumberRange& range);
// The value when it has no fault.
std::optional<double> NumberInRange(const QLineEdit& edit, const TNumberRange& range);
// The line a refusal of a number in `range` ends with: message 513 with the range's ends in their
// shortest exact form (typed back, an end is taken), and message 514 when the fault is kTooNearZero.
std::string RangeText(const TNumberRange& range, TNumberFault fault = TNumberFault::kOutOfRange);
// `refusal`, a line feed and RangeText, shown in the input-error box.
void RefuseNumber(const std::string& refusal, const TNumberRange& range,
                  TNumberFault fault = TNumberFault::kOutOfRange);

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
