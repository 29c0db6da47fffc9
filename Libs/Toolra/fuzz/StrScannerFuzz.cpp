// The string scanner on arbitrary text, driven by a program in the input. Input: a program length n
// (first byte), n operation bytes, then the text (cut at its first zero byte, as the scanner sees it).
//
// Checks: the position never leaves the text and position + remaining is always its end; nothing is
// read or written past the text or a buffer of (remaining + 1) characters (exact allocations, so the
// address sanitizer sees one byte too far); angles come back in [0, 2 pi).
#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TStrScanner.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

namespace OrtivexFuzz {

namespace {

void Step(Toolra::TStrScanner& scanner, uint8_t op, char argument) {
  // Room for what is left and a terminator, allocated exactly.
  const auto buffer = std::make_unique<char[]>(scanner.Remaining() + 1);
  double value = 0;
  int32_t integer = 0;
  Fundal::T_POINT3D point{};
  Fundal::T_POINT2D point2{};
  switch (op % 21) {
  case 0: scanner.PushPos(); break;
  case 1: scanner.PopPos(); break;
  case 2: scanner.SkipBlanks(); break;
  case 3: scanner.Skip(argument); break;
  case 4: scanner.SkipComma(); break;
  case 5: scanner.NoMoreData(); break;
  case 6: scanner.ParseInt(integer); break;
  case 7: scanner.ParseFloat(value); break;
  case 8: scanner.ParseSimpleStrSep(argument, buffer.get()); break;
  case 9: scanner.ParseStr(buffer.get()); break;
  case 10: scanner.ParseStrSep(argument, buffer.get()); break;
  case 11: {
    const char expected[] = {argument, 'a', '\0'};
    scanner.SkipStr(expected);
    break;
  }
  case 12: {
    const char expected[] = {argument, 'b'};
    scanner.SkipSimpleStr(expected, sizeof expected);
    break;
  }
  case 13: scanner.SetAngleFormat(static_cast<Toolra::TStrScannerAngleFmt>(static_cast<uint8_t>(argument) % 5)); break;
  case 14:
  case 15:
    value = -1;
    if (scanner.ParseAngle(value)) ORTIVEX_ASSERT(value >= 0 && value < 2 * std::numbers::pi);
    break;
  case 16: scanner.ParsePoint2D(point2); break;
  case 17: scanner.ParsePoint3D(point); break;
  case 18: scanner.ParsePoint3DOptZ(point, 1.0); break;
  case 19: scanner.ParseToken(argument, buffer.get()); break;
  default: scanner.SkipSimpleStr("x", 1); break;
  }
}

} // namespace

int StrScanner(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t programLength = std::min<size_t>(data[0], size - 1);
  const uint8_t* program = data + 1;
  const char* rest = reinterpret_cast<const char*>(data + 1 + programLength);
  const size_t restSize = size - 1 - programLength;
  // The text with its terminator, allocated exactly.
  const size_t length = strnlen(rest, restSize);
  const auto text = std::make_unique<char[]>(length + 1);
  std::memcpy(text.get(), rest, length);
  text[length] = '\0';

  Toolra::TStrScanner scanner(text.get());
  const char* const end = text.get() + length;
  for (size_t i = 0; i < programLength; ++i) {
    const char argument = static_cast<char>(program[(i + 1) % programLength]);
    Step(scanner, program[i], argument);
    ORTIVEX_ASSERT(scanner.Position() >= text.get() && scanner.Position() <= end);
    ORTIVEX_ASSERT(scanner.Position() + scanner.Remaining() == end);
  }
  return 0;
}

} // namespace OrtivexFuzz
