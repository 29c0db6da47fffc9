#include "Fundal/Extended80.h"

#include <bit>
#include <cstdint>

#include "Fundal/LittleEndian.h"

namespace Fundal {
namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr int32_t kExtendedBias = 16383;
constexpr int32_t kExtendedMaxExponent = 0x7FFF;
constexpr int32_t kDoubleBias = 1023;
constexpr int kDoubleFractionBits = 52;
constexpr uint64_t kDoubleFractionMask = (uint64_t{1} << kDoubleFractionBits) - 1;
constexpr uint64_t kDoubleInfinityBits = uint64_t{0x7FF} << kDoubleFractionBits;
// Significand bits an extended real has beyond a double's 53.
constexpr int kDroppedBits = 63 - kDoubleFractionBits;

// significand / 2^shift rounded to the nearest integer, ties to even.
uint64_t ShiftRightRoundingToEven(uint64_t significand, uint32_t shift) {
  if (shift == 0) return significand;
  if (shift > 64) return 0; // below half of the last place kept
  const uint64_t quotient = shift == 64 ? 0 : significand >> shift;
  const uint64_t rest = shift == 64 ? significand : significand & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  return quotient + ((rest > half || (rest == half && (quotient & 1) != 0)) ? 1 : 0);
}

} // namespace

void PutExtended80LE(void* bytes, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int32_t sign = static_cast<int32_t>(bits >> 63) << 15;
  const int32_t exponent = static_cast<int32_t>(bits >> kDoubleFractionBits) & 0x7FF;
  const uint64_t fraction = bits & kDoubleFractionMask;
  uint64_t significand = 0;
  int32_t biased = 0;
  if (exponent != 0) {
    significand = kIntegerBit | (fraction << kDroppedBits);
    biased = exponent == 0x7FF ? kExtendedMaxExponent : exponent - kDoubleBias + kExtendedBias;
  } else if (fraction != 0) {
    // A double denormal is a normal number in the wider exponent range: fraction * 2^-1074.
    const int leadingZeros = std::countl_zero(fraction);
    significand = fraction << leadingZeros;
    biased = kExtendedBias + 63 - 1074 - leadingZeros;
  }
  auto* out = static_cast<unsigned char*>(bytes);
  PutLE<uint64_t>(out, significand);
  PutLE<uint16_t>(out + 8, static_cast<uint16_t>(sign | biased));
}

double GetExtended80LE(const void* bytes) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  const uint64_t significand = GetLE<uint64_t>(in);
  const uint16_t signAndExponent = GetLE<uint16_t>(in + 8);
  const uint64_t sign = static_cast<uint64_t>(signAndExponent >> 15) << 63;
  const int32_t biased = signAndExponent & kExtendedMaxExponent;
  // Zeros and everything below 2^-16382 (denormals and pseudo-denormals) are far below the smallest
  // double denormal and round to a zero of their sign.
  if (biased == 0) return std::bit_cast<double>(sign);
  // Infinities, NaNs, and the encodings without the integer bit that the unit refuses.
  if (biased == kExtendedMaxExponent || (significand & kIntegerBit) == 0) return 0.0;
  const int32_t exponent = biased - kExtendedBias;
  if (exponent > kDoubleBias) return 0.0;
  // In range the double's bits are (exponent field - 1) << 52 plus the rounded 53-bit significand:
  // the integer bit adds the missing 1, and a carry out of rounding moves into the exponent as it
  // must. Below the normal range the exponent field is 0 and the significand is shifted further.
  const int32_t minNormal = 1 - kDoubleBias;
  uint64_t magnitude = 0;
  if (exponent >= minNormal) {
    magnitude = (static_cast<uint64_t>(exponent + kDoubleBias - 1) << kDoubleFractionBits) +
                ShiftRightRoundingToEven(significand, kDroppedBits);
  } else {
    magnitude = ShiftRightRoundingToEven(significand,
                                         static_cast<uint32_t>(kDroppedBits + minNormal - exponent));
  }
  if (magnitude >= kDoubleInfinityBits) return 0.0;
  return std::bit_cast<double>(sign | magnitude);
}

} // namespace Fundal
