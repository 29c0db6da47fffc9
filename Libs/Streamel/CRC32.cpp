#include "Streamel/CRC32.h"

#include <zlib.h>

namespace Streamel {

// zlib's crc32 is this very CRC, continued the same way, and faster than a table of our own.
uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t n) {
  if (data == nullptr) return 0;
  return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), n));
}

} // namespace Streamel
