#include "Streamel/CRC32.h"

#include "Fundal/LittleEndian.h"

#include <array>

namespace Streamel {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// kTables[0] is the usual byte table; kTables[k][b] is the register change of byte b followed by k zero
// bytes, so eight bytes are folded per step ("slicing by eight").
using TCRCTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr TCRCTables MakeTables() {
  TCRCTables tables{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t r = b;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ ((r & 1) != 0 ? kPolynomial : 0);
    tables[0][b] = r;
  }
  for (size_t k = 1; k < tables.size(); ++k) {
    for (uint32_t b = 0; b < 256; ++b) {
      const uint32_t previous = tables[k - 1][b];
      tables[k][b] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr TCRCTables kTables = MakeTables();

} // namespace

uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t n) {
  if (data == nullptr) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t r = ~crc;
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t lo = Fundal::GetLE<uint32_t>(p) ^ r;
    const uint32_t hi = Fundal::GetLE<uint32_t>(p + 4);
    r = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
        kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
        kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) r = (r >> 8) ^ kTables[0][(r ^ *p) & 0xFF];
  return ~r;
}

} // namespace Streamel
