// PackBits (ByteRun1): a control byte n; 0..127 copies the next n + 1 bytes, -1..-127 repeats the next
// byte 1 - n times, -128 is skipped. Used by the ILBM and Photoshop codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Imaging/ByteIO.h"

namespace Imaging {

// Fills exactly `size` bytes of `out` from the reader; false when the data ends first or a run would
// overflow `out`.
bool UnpackBits(TByteReader& in, uint8_t* out, size_t size);
// The fewest packed bytes that unpack to `size` bytes: a repeat of 128 bytes takes two.
constexpr uint64_t PackedBytesAtLeast(uint64_t size) { return (size + 127) / 128 * 2; }
// Appends the packed form of `size` bytes to `out`.
void PackBits(const uint8_t* in, size_t size, std::vector<uint8_t>& out);

} // namespace Imaging
