// Matching a typed line against one answer type of a prompt definition.
//
// Numbers: an integer is unsigned decimal digits after optional blanks, at most 2147483647; a real is
// optional blanks, an optional '+' or '-', one or more decimal digits and an optional '.' with more
// digits (no exponent), its value correctly rounded as strtod gives it in the "C" locale; a point is
// reals separated by commas, blanks allowed around the commas. Blanks are spaces and TABs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Fundal/FundalTypes.h"

namespace Ordonna {

// The kinds of answer a line can match, by answer type.
enum TCmdAnswerKind : int32_t {
  kAnswerEmpty = 0,       // type empty: the line is empty
  kAnswerWord = 1,        // C[word]: the line is the word, without regard to ASCII case
  kAnswerText = 2,        // S: any line; the value is its first 255 bytes
  kAnswerInt = 3,         // I: the line begins with an integer
  kAnswerReal = 4,        // F...: a real and nothing but blanks
  kAnswerRealAndWord = 5, // F[word]: a real immediately followed by the word
  kAnswerAngle = 6,       // A...: the line begins with a real (taken as typed)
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

// Tests `line` against the upper-case answer `type` in the fixed order empty, C[word], S, I, F[word],
// F..., A..., P2..., P3...; the first test that holds sets answer.kind and answer.value and answers
// true. A type that is none of these matches nothing. The key is not touched.
bool MatchAnswerType(std::string_view type, std::string_view line, TCmdHandlerParsedAnswer& answer);

} // namespace Ordonna
