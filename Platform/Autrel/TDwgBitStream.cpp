#include "Autrel/TDwgBitStream.h"

#include <array>
#include <bit>
#include <cstring>

namespace Autrel {

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
  // The reflected CRC-16 of polynomial 0x8005 (0xA001 reversed), one byte at a time.
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[255] == 0x4040);

uint64_t DoubleBits(double value) { return std::bit_cast<uint64_t>(value); }

} // namespace

uint16_t DwgCrc(std::span<const uint8_t> bytes, uint16_t seed) {
  for (uint8_t byte : bytes) seed = static_cast<uint16_t>((seed >> 8) ^ kCrcTable[(seed ^ byte) & 0xFF]);
  return seed;
}

// -- Raw values ----------------------------------------------------------------

void TDwgBitStream::B(bool bit) { Bits(bit ? 1 : 0, 1); }

void TDwgBitStream::BB(unsigned twoBits) { Bits(twoBits & 3, 2); }

void TDwgBitStream::Bits(uint64_t value, unsigned count) {
  while (count > 0) {
    const unsigned used = static_cast<unsigned>(bitPosition_ & 7);
    if (used == 0) bytes_.push_back(0);
    const unsigned room = 8 - used;
    const unsigned take = count < room ? count : room;
    const auto piece = static_cast<uint8_t>((value >> (count - take)) & ((1u << take) - 1));
    bytes_.back() |= static_cast<uint8_t>(piece << (room - take));
    count -= take;
    bitPosition_ += take;
  }
}

void TDwgBitStream::RS(uint16_t value) {
  RC(static_cast<uint8_t>(value));
  RC(static_cast<uint8_t>(value >> 8));
}

void TDwgBitStream::RL(uint32_t value) {
  RS(static_cast<uint16_t>(value));
  RS(static_cast<uint16_t>(value >> 16));
}

void TDwgBitStream::RD(double value) {
  const uint64_t bits = DoubleBits(value);
  RL(static_cast<uint32_t>(bits));
  RL(static_cast<uint32_t>(bits >> 32));
}

void TDwgBitStream::Bytes(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) RC(byte);
}

// -- Compressed values ---------------------------------------------------------

void TDwgBitStream::BS(int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  if (u == 0) {
    BB(2);
  } else if (u == 256) {
    BB(3);
  } else if (u < 256) {
    BB(1);
    RC(static_cast<uint8_t>(u));
  } else {
    BB(0);
    RS(u);
  }
}

void TDwgBitStream::BL(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  if (u == 0) {
    BB(2);
  } else if (u < 256) {
    BB(1);
    RC(static_cast<uint8_t>(u));
  } else {
    BB(0);
    RL(u);
  }
}

void TDwgBitStream::BD(double value) {
  // Compared by bits: -0.0 is no 0.0.
  const uint64_t bits = DoubleBits(value);
  if (bits == DoubleBits(1.0)) {
    BB(1);
  } else if (bits == DoubleBits(0.0)) {
    BB(2);
  } else {
    BB(0);
    RD(value);
  }
}

void TDwgBitStream::DD(double value, double base) {
  const uint64_t v = DoubleBits(value);
  const uint64_t b = DoubleBits(base);
  const uint64_t diff = v ^ b;
  if (diff == 0) {
    BB(0);
  } else if ((diff >> 32) == 0) {
    BB(1);
    RL(static_cast<uint32_t>(v));
  } else if ((diff >> 48) == 0) {
    BB(2);
    RS(static_cast<uint16_t>(v >> 32));
    RL(static_cast<uint32_t>(v));
  } else {
    BB(3);
    RD(value);
  }
}

void TDwgBitStream::BE(double x, double y, double z) {
  const bool normal = DoubleBits(x) == 0 && DoubleBits(y) == 0 && DoubleBits(z) == DoubleBits(1.0);
  B(normal);
  if (normal) return;
  BD(x);
  BD(y);
  BD(z);
}

void TDwgBitStream::BT(double value) {
  const bool zero = DoubleBits(value) == 0;
  B(zero);
  if (!zero) BD(value);
}

void TDwgBitStream::TV(std::string_view text) {
  BS(static_cast<int16_t>(text.size()));
  for (char c : text) RC(static_cast<uint8_t>(c));
}

void TDwgBitStream::H(uint8_t code, uint64_t handle) {
  unsigned count = 0;
  for (uint64_t rest = handle; rest != 0; rest >>= 8) ++count;
  Bits(code & 0xF, 4);
  Bits(count, 4);
  for (unsigned i = count; i-- > 0;) RC(static_cast<uint8_t>(handle >> (8 * i)));
}

// -- Position --------------------------------------------------------------------

void TDwgBitStream::PatchRL(uint64_t bitPosition, uint32_t value) {
  // Rewrite the 32 bits in place: byte by byte, as RL wrote them.
  for (unsigned i = 0; i < 32; ++i) {
    const uint64_t at = bitPosition + i;
    const unsigned byteIndex = i / 8;
    const unsigned bitInByte = 7 - (i % 8);
    const bool bit = (value >> (8 * byteIndex + bitInByte)) & 1;
    const auto mask = static_cast<uint8_t>(0x80 >> (at & 7));
    uint8_t& target = bytes_[static_cast<std::size_t>(at >> 3)];
    target = bit ? static_cast<uint8_t>(target | mask) : static_cast<uint8_t>(target & ~mask);
  }
}

void TDwgBitStream::Clear() {
  bytes_.clear();
  bitPosition_ = 0;
}

// -- Modular values ----------------------------------------------------------------

void AppendModularChar(std::vector<uint8_t>& out, int64_t value, bool isSigned) {
  const bool negative = isSigned && value < 0;
  uint64_t rest = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The last byte holds six bits when signed, seven otherwise.
  const uint64_t lastLimit = isSigned ? 0x40 : 0x80;
  while (rest >= lastLimit) {
    out.push_back(static_cast<uint8_t>(0x80 | (rest & 0x7F)));
    rest >>= 7;
  }
  out.push_back(static_cast<uint8_t>(rest | (negative ? 0x40 : 0)));
}

void AppendModularShort(std::vector<uint8_t>& out, uint32_t value) {
  while (value >= 0x8000) {
    const uint32_t word = 0x8000 | (value & 0x7FFF);
    out.push_back(static_cast<uint8_t>(word));
    out.push_back(static_cast<uint8_t>(word >> 8));
    value >>= 15;
  }
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace Autrel
