// CRC-32 of ISO-HDLC (the one of PNG and ZIP): reflected polynomial 0xEDB88320, register preset to
// all ones, final value inverted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Streamel {

// Continues a finished CRC-32 value over n more bytes: starting from 0 gives the CRC-32 of the bytes,
// and a block-by-block update equals one pass. A null `data` yields 0.
uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t n);

} // namespace Streamel
