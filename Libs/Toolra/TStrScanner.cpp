#include "Toolra/TStrScanner.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace Toolra {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The conversion factors are extended-precision constants and the products are formed in extended
// precision, so that whole circles in degrees and gons land on exactly 2*pi before the reduction.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr long double kRadPerDegreeOverPi = 1.0L / 180.0L;
constexpr long double kRadPerGonOverPi = 0.005L;
constexpr long double kTurnsPerRadian = 1.0L / (2.0L * std::numbers::pi_v<long double>);

double ToRadians(double angle, TStrScannerAngleFmt format) {
  switch (format) {
  case TStrScannerAngleFmt::kDegrees:
    return static_cast<double>(static_cast<long double>(angle) * kPi * kRadPerDegreeOverPi);
  case TStrScannerAngleFmt::kGons:
    return static_cast<double>(static_cast<long double>(angle) * kPi * kRadPerGonOverPi);
  default:
    return angle;
  }
}

// Whole turns off. A full circle (360 degrees, 400 gons, and values a rounding away from one) comes
// out of the subtraction as exactly 2*pi; it is the same direction as 0 and is answered as 0 so that
// the result stays in [0, 2*pi). Beyond about 2^64 turns the product no longer holds the whole turns
// and the subtraction lands far outside the turn; the exact remainder takes over there.
double ReduceToOneTurn(double angleRad) {
  const long double turns = std::floor(static_cast<long double>(angleRad) * kTurnsPerRadian);
  double reduced = static_cast<double>(angleRad - turns * kTwoPi);
  if (!(reduced >= 0.0 && reduced <= kTwoPi)) {
    reduced = std::fmod(angleRad, kTwoPi);
    if (reduced < 0.0) reduced += kTwoPi;
  }
  return reduced >= kTwoPi ? 0.0 : reduced;
}

} // namespace

void TStrScanner::SetString(const char* text) {
  position_ = text != nullptr ? text : "";
  const std::size_t length = std::strlen(position_);
  remaining_ = length > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                             : static_cast<uint32_t>(length);
  PushPos();
}

void TStrScanner::PushPos() {
  savedPosition_ = position_;
  savedRemaining_ = remaining_;
}

void TStrScanner::PopPos() {
  position_ = savedPosition_;
  remaining_ = savedRemaining_;
}

bool TStrScanner::SkipBlanks() {
  while (!AtEnd() && IsBlank(Peek())) Advance();
  return true;
}

bool TStrScanner::Skip(char c) {
  if (AtEnd() || Peek() != c) return false;
  Advance();
  return true;
}

bool TStrScanner::SkipComma() {
  SkipBlanks();
  return Skip(',');
}

bool TStrScanner::NoMoreData() {
  SkipBlanks();
  return AtEnd();
}

bool TStrScanner::ParseInt(int32_t& value) {
  uint32_t wrapped = 0;
  value = 0;
  SkipBlanks();
  if (AtEnd() || !IsDigit(Peek())) return false;
  while (!AtEnd() && IsDigit(Peek())) {
    wrapped = wrapped * 10u + static_cast<uint32_t>(Peek() - '0');
    Advance();
  }
  value = static_cast<int32_t>(wrapped);
  return true;
}

bool TStrScanner::ParseFloat(double& value) {
  if (NoMoreData()) return false;
  bool negative = false;
  if (Peek() == '-' || Peek() == '+') {
    negative = Peek() == '-';
    Advance();
    if (AtEnd()) return false;
  } else if (!IsDigit(Peek())) {
    return false;
  }
  double integerPart = 0.0;
  for (; !AtEnd() && IsDigit(Peek()); Advance()) integerPart = integerPart * 10.0 + (Peek() - '0');
  double fraction = 0.0;
  if (Skip('.')) {
    double divisor = 10.0;
    for (; !AtEnd() && IsDigit(Peek()); Advance()) {
      fraction += (Peek() - '0') / divisor;
      divisor *= 10.0;
    }
  }
  const double magnitude = integerPart + fraction;
  value = negative ? -magnitude : magnitude;
  return true;
}

void TStrScanner::CopyField(char separator, bool stopAtSpace, char* buffer) {
  char* out = buffer;
  while (!AtEnd() && Peek() != separator && !(stopAtSpace && Peek() == ' ')) {
    *out++ = Peek();
    Advance();
  }
  *out = '\0';
}

bool TStrScanner::ParseSimpleStrSep(char separator, char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (AtEnd()) return false;
  CopyField(separator, /*stopAtSpace=*/false, buffer);
  return Skip(separator);
}

bool TStrScanner::ParseStr(char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  SkipBlanks();
  if (!Skip('"')) return false;
  CopyField('"', /*stopAtSpace=*/false, buffer);
  return Skip('"');
}

bool TStrScanner::ParseStrSep(char separator, char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (AtEnd()) return false;
  PushPos();
  CopyField(separator, /*stopAtSpace=*/false, buffer);
  if (Skip(separator)) return true;
  PopPos();
  return false;
}

bool TStrScanner::SkipStr(const char* expected) {
  SkipBlanks();
  if (!Skip('"')) return false;
  const char* wanted = expected != nullptr ? expected : "";
  while (!AtEnd() && Peek() != '"') {
    if (*wanted != '\0') {
      if (Peek() != *wanted) return false;
      ++wanted;
    }
    Advance();
  }
  // The quotes closing before the whole expected text was seen is a mismatch, not a match of a prefix.
  return *wanted == '\0' && Skip('"');
}

bool TStrScanner::SkipSimpleStr(const char* expected, uint32_t length) {
  if (remaining_ < length || (expected == nullptr && length > 0)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (expected[i] == '\0' || AsciiLower(position_[i]) != AsciiLower(expected[i])) return false;
  }
  position_ += length;
  remaining_ -= length;
  return true;
}

void TStrScanner::SetAngleFormat(TStrScannerAngleFmt format) { angleFormat_ = format; }

TStrScannerAngleFmt TStrScanner::GetAngleFormat() { return angleFormat_; }

bool TStrScanner::ParseAngle(double& angleRad) {
  double angle = 0.0;
  if (!ParseFloat(angle)) return false;
  const double reduced = ReduceToOneTurn(ToRadians(angle, angleFormat_));
  // A number too long for a double has no direction.
  if (!std::isfinite(reduced)) return false;
  angleRad = reduced;
  return true;
}

bool TStrScanner::ParsePoint2D(Fundal::T_POINT2D& point) {
  return ParseFloat(point.x) && SkipComma() && ParseFloat(point.y);
}

bool TStrScanner::ParsePoint3D(Fundal::T_POINT3D& point) {
  return ParseFloat(point.x) && SkipComma() && ParseFloat(point.y) && SkipComma() && ParseFloat(point.z);
}

bool TStrScanner::ParsePoint3DOptZ(Fundal::T_POINT3D& point, double defaultZ) {
  if (!ParseFloat(point.x) || !SkipComma() || !ParseFloat(point.y)) return false;
  if (SkipComma()) return ParseFloat(point.z);
  point.z = defaultZ;
  return true;
}

bool TStrScanner::ParseToken(char separator, char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  SkipBlanks();
  if (AtEnd()) return false;
  CopyField(separator, /*stopAtSpace=*/true, buffer);
  SkipBlanks();
  Skip(separator);
  return true;
}

} // namespace Toolra
