// Matching a typed line against one answer type of a prompt definition.
//
// Numbers: an integer is unsigned decimal digits after optional blanks, at most 2147483647; a real is
// optional blanks, an optional '+' or '-', one or more decimal digits and an optional '.' with more
// digits (no exponent), its value correctly rounded as strtod gives it in the "C" locale, at most
// kTypedNumberLimit in size and, unless all its digits are 0, not nearer to 0 than the smallest normal
// double; a point is reals separated by commas, blanks allowed around the commas. Blanks are spaces,
// TABs and no-break spaces (U+00A0, which numbers copied from a spreadsheet carry). Every answer reads
// the whole line: after what it takes only blanks may follow. The dialogs judge
// a typed number's size by the same ReadTypedDecimal and kTypedNumberLimit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace Ordonna {

// The kinds of answer a line can match, by answer type.
enum TCmdAnswerKind : int32_t {
  kAnswerEmpty = 0,       // type empty: the line is empty
  kAnswerWord = 1,        // C[word]: the line is the word, without regard to ASCII case
  kAnswerText = 2,        // S: any line; the value is its first 255 bytes
  kAnswerInt = 3,         // I: an integer and nothing but blanks
  kAnswerReal = 4,        // F...: a real and nothing but blanks
  kAnswerRealAndWord = 5, // F[word]: a real immediately followed by the word, then nothing but blanks
  kAnswerAngle = 6,       // A...: a real (taken as typed) and nothing but blanks
  kAnswerPoint2D = 7,     // P2...: two reals, nothing but blanks after
  kAnswerPoint3D = 8,     // P3...: two or three reals (z 0 when missing), nothing but blanks after
};

inline constexpr size_t kAnswerTextSize = 256; // the text value, terminator included

// The result of matching a typed line; zero-filled before each match.
struct TCmdHandlerParsedAnswer {
  char key;     // the key of the answer that matched; 0 when none did
  int32_t kind; // TCmdAnswerKind
  union {
    char text[kAnswerTextSize];
    int32_t asInt;
    double asReal; // kinds 4, 5 and 6
    Fundal::T_POINT2D asPoint2D;
    Fundal::T_POINT3D asPoint3D;
  } value;
};
static_assert(sizeof(TCmdHandlerParsedAnswer::value) == kAnswerTextSize);

// -- Typed numbers ------------------------------------------------------------------------------------------

// The largest size of a typed real: a coordinate there is still known to half a unit by the precision
// of typed points (four spacings of doubles), beyond it not to a unit; and no figure's products come
// near the end of the doubles. A larger real matches no answer.
inline constexpr double kTypedNumberLimit = 1e15;

// How the value of a typed number stands against the doubles.
enum class TTypedSize : int32_t {
  kNormal,      // a normal double, or 0 typed with digits all 0
  kTooSmall,    // a digit other than 0, but nearer to 0 than the smallest normal double: divided by, it
                // gives infinities, and a subnormal or 0 holds it without the digits typed
  kPastDoubles, // larger in size than the largest double
};

// How a typed decimal number may be written after its optional sign: digits alone ("12"); digits with
// a point among or before them ("12", "12.5", "12.", ".5"); or that and an exponent ('e' or 'E', an
// optional sign and digits; an 'e' without digits after it is not read).
enum class TDecimalForm : int32_t { kDigits, kPoint, kPointAndExponent };

// A decimal number read from the front of a text: an optional '+' or '-' and the form asked for.
struct TTypedDecimal {
  size_t length = 0;       // the bytes read; 0 when no number starts the text
  bool digitFirst = false; // a digit comes before any point
  bool exponent = false;   // written with an exponent
  TTypedSize size = TTypedSize::kNormal;
  double value = 0;        // correctly rounded, as strtod gives it in the "C" locale (-0 typed is -0);
                           // 0 unless the size is kNormal
};
TTypedDecimal ReadTypedDecimal(std::string_view text, TDecimalForm written);

// -- Blanks -------------------------------------------------------------------------------------------------

// The bytes of the blank at `at` of `text` (a space, a TAB, or the two of a UTF-8 no-break space); 0 for
// anything else or past the end.
size_t BlankLengthAt(std::string_view text, size_t at);
// `text` without the blanks, and the other control characters, before and after it.
std::string_view TrimTypedBlanks(std::string_view text);
// `word` with its one comma made a point (a decimal comma); empty where it has none or more than one.
std::string PointedWord(std::string_view word);

// -- Answers ------------------------------------------------------------------------------------------------

// Tests `line` against the upper-case answer `type` in the fixed order empty, C[word], S, I, F[word],
// F..., A..., P2..., P3...; the first test that holds sets answer.kind and answer.value and answers
// true. A type that is none of these matches nothing. The key is not touched.
bool MatchAnswerType(std::string_view type, std::string_view line, TCmdHandlerParsedAnswer& answer);

// Whether an answer of the type, in any case, takes numbers (I, F..., A..., P2..., P3...).
bool IsNumberAnswerType(std::string_view type);

// Why a typed line that no answer took holds a number no answer can take.
enum class TNumberRefusal : int32_t {
  kNone,       // none of its numbers is at fault
  kNotFinite,  // a word naming no finite number: nan, inf or infinity, in any case, signed or not
  kOutOfRange, // a number larger than kTypedNumberLimit in size, in digits or with an exponent
  kExponent,   // a number within the limits written with an exponent (1e-3), which no answer reads
  kTooSmall,   // a number with a digit other than 0 nearer to 0 than the smallest normal double
               // (1e-310, 1e-400, in digits or with an exponent)
};

struct TRefusedNumber {
  TNumberRefusal reason = TNumberRefusal::kNone;
  std::string text; // the number as typed, its first kRefusedNumberShown bytes and "..." when longer
};
inline constexpr size_t kRefusedNumberShown = 32;

// The first number of `line` that no answer can take, and why. The line's words are its runs between
// blanks and commas; a word is a number when it reads whole as an optional sign, digits with a point
// among or before them, and an optional exponent, or names infinity or NaN.
TRefusedNumber RefusedNumberOf(std::string_view line);

// What follows the longest front of `line` that a number answer of `types` reads (types as in a prompt
// definition, any case; the others are passed over), blanks before it skipped; empty when no number
// answer reads the front of the line, or nothing but blanks follows. What an answer reads there is
// what it would take were the line to end: "45 junk" gives "junk" for an angle, "1,2,3,4" ",4" for a
// point.
std::string_view TextAfterNumber(std::span<const std::string> types, std::string_view line);
// The line a user who wrote decimal commas meant, where one of `types` takes it: each of its words
// (runs between blanks) with its one comma made a point, the words joined by commas ("1,5" gives "1.5";
// "244,41 384,86" gives "244.41,384.86"). Empty when no word has a comma, a word has more than one, or
// no number answer of `types` takes the result.
std::string PointedLine(std::span<const std::string> types, std::string_view line);
// Whether one of the answer types (any case) is an answer of one of `kinds`.
bool TakesAnswerOf(std::span<const std::string> types, std::initializer_list<TCmdAnswerKind> kinds);
// `text` as a refusal names it: its first kRefusedNumberShown bytes (never a broken character) and
// "..." when longer.
std::string ShownText(std::string_view text);

// One kind of answer a prompt takes, as the user is told.
struct TExpectedAnswer {
  TCmdAnswerKind kind;
  std::string word; // of C[word] and F[word], as the definition writes it
  bool operator==(const TExpectedAnswer&) const = default;
};

// The answers of `types`, answer types separated by '|' in any case (as kStdMsgExpected passes them):
// one entry for each, in their order, an entry given before left out; types that match no line are
// left out too.
std::vector<TExpectedAnswer> ExpectedAnswers(std::string_view types);

} // namespace Ordonna
