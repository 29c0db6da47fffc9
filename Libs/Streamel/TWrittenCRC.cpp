#include "Streamel/TWrittenCRC.h"

#include "Streamel/CRC32.h"

#include <algorithm>

#include <zlib.h>

namespace Streamel {

void TWrittenCRC::Wrote(uint64_t pos, const void* old, const void* bytes, std::size_t n) {
  const auto* data = static_cast<const unsigned char*>(bytes);
  if (pos < size_ && n > 0) {
    const auto replaced = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - pos));
    // For contents of one length the CRC-32 of A xor B xor C is the xor of their CRCs, and replacing
    // `old` by `new` xors the contents with (old xor new) there and zeros elsewhere; zlib's combine
    // carries that difference through the bytes after it.
    const uint32_t difference = UpdateCRC32(0, old, replaced) ^ UpdateCRC32(0, data, replaced);
    const auto after = static_cast<z_off64_t>(size_ - pos - replaced);
    crc_ ^= static_cast<uint32_t>(crc32_combine64(difference, 0, after));
    pos += replaced;
    data += replaced;
    n -= replaced;
  }
  if (n == 0) return;
  static constexpr unsigned char kZeros[4096] = {};
  while (size_ < pos) {
    const auto gap = static_cast<std::size_t>(std::min<uint64_t>(sizeof kZeros, pos - size_));
    crc_ = UpdateCRC32(crc_, kZeros, gap);
    size_ += gap;
  }
  crc_ = UpdateCRC32(crc_, data, n);
  size_ += n;
}

} // namespace Streamel
