// The 10-byte extended real of the x87 unit, done in software so that no code depends on what
// `long double` means to the compiler at hand. Layout, little-endian like GetLE/PutLE:
//   bytes 0-7  significand, 64 bits, with the integer bit (bit 63) explicit
//   bytes 8-9  bit 15 sign, bits 0-14 exponent biased by 16383 (0 zero/denormal, 0x7FFF infinity/NaN)
#pragma once

#include <cstddef>

namespace Fundal {

inline constexpr size_t kExtended80Bytes = 10;

// Writes `value` widened to the extended format at `bytes` (10 bytes, any alignment). Exact for every
// double, denormals included; infinities and NaNs keep their sign and NaN payload.
void PutExtended80LE(void* bytes, double value);

// Reads the extended real at `bytes` (10 bytes, any alignment) rounded to the nearest double, ties to
// even, as the unit's own conversion does; values that round to nothing (pseudo-denormals among them)
// give a zero of their sign. Everything that has no double reads as +0: NaN, infinities,
// values whose rounding leaves the double range, and the encodings without the integer bit that the
// unit refuses (unnormals, pseudo-infinities and pseudo-NaNs).
double GetExtended80LE(const void* bytes);

} // namespace Fundal
