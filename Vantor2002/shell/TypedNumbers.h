// The one reader and refusal of typed numbers, for the dialogs and the main window's fields alike.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "Ordonna/CmdAnswerMatch.h"

namespace Vantor {

// The refused number's range: "from <least> to <most>", and the note on numbers too near 0.
inline constexpr uint32_t kMsgNumberRange = 513;
inline constexpr uint32_t kMsgNumberNearZero = 514;

// Every number typed into a dialog or a field of the main window is read here, whole: blanks around it
// and nothing else, so that no field hands a computation part of what was typed ("1,5" read as 1 scaled
// a drawing a third wrong). A real is decimals with an optional sign, point and exponent (the exponent
// is the fields' own: the command line takes none); a whole number is decimal digits with an optional
// sign. The size is judged as the command line judges it (Ordonna::ReadTypedDecimal): past the doubles
// is out of range, and a number nearer to 0 than the smallest normal double (1e-320, or 0.000...1
// written out that far) is refused: divided by, it gives infinities, and stored it is not what was
// typed.

// The values a field takes, both ends included.
struct TNumberRange {
  double least;
  double most;
};
// What the command line takes: coordinates, lengths and heights in pixels or metres.
using Ordonna::kTypedNumberLimit;
inline constexpr TNumberRange kCoordinateRange{-kTypedNumberLimit, kTypedNumberLimit};
// Any number greater than 0, for a field whose own check then judges it.
inline constexpr TNumberRange kPositiveRange{std::numeric_limits<double>::min(), std::numeric_limits<double>::max()};

enum class TNumberKind { kReal, kWhole };
// Why a field is refused, in the order they are judged.
enum class TNumberFault {
  kNone,
  kNotANumber,   // empty, or no number starts it ("text", "nan", "inf")
  kDecimalComma, // a real with a comma in it ("1,5", "12,5 m")
  kTextAfter,    // something follows the number ("45 junk", "1 000", "0x10", "1.5.2")
  kOutOfRange,   // outside the range, past the doubles, or too near 0 for a range without 0
  kTooNearZero,  // nearer to 0 than the smallest normal double, in a range that holds 0
};
struct TTypedNumber {
  double value = 0; // with kNone, the number; -0 typed reads 0
  TNumberFault fault = TNumberFault::kNone;
  std::string typed;   // the field's text without the blanks around it
  std::string unread;  // kDecimalComma, kTextAfter: what follows the number read, blanks before it left out
  std::string pointed; // kDecimalComma: the text with its one comma made a point, where that reads whole
};
// The whole of `text` as a number of `kind`, judged against `range`.
TTypedNumber ReadTypedNumber(std::string_view text, const TNumberRange& range,
                             TNumberKind kind = TNumberKind::kReal);
// An end of `range` as a user reads it: to six significant digits (more only where six would leave the
// range, so that the end typed back is taken), in decimals from 0.000001 to below 10000000, else as a
// mantissa and a power of ten the dialogs read ("1.5259E12").
std::string RangeEndText(double end, const TNumberRange& range);
// Message 513 with the range's ends as RangeEndText writes them.
std::string RangeText(const TNumberRange& range);
// Why `read` is refused, in the user's words: what was typed and its fault (messages 8200-8205; 514,
// with the smallest normal double, for kTooNearZero). Empty for kNone.
std::string FaultText(const TTypedNumber& read);
// `refusal`, FaultText and RangeText, each on a line of its own, shown in the input-error box
// (ShowInputError).
void RefuseNumber(const std::string& refusal, const TNumberRange& range, const TTypedNumber& read);

} // namespace Vantor
