// The bit-level encoding of DWG release 2000 data: values packed most significant bit first, with the
// compressed forms of shorts, longs and doubles (two-bit codes), doubles against a default, the
// one-bit shortcuts of extrusion and thickness, modular chars and shorts, and handle references.
// Also the 16-bit table CRC that guards every section and object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Autrel {

// The seed of the CRC of the header and classes sections, the object-map pages and each object.
inline constexpr uint16_t kDwgCrcSeed = 0xC0C1;

// The 16-bit table CRC of `bytes`, continued from `seed`.
uint16_t DwgCrc(std::span<const uint8_t> bytes, uint16_t seed);

// Handle reference codes: the kind of a reference to another object, or, for the relative forms, how
// the handle follows from the referring object's own.
enum class TDwgRef : uint8_t {
  kSoftOwner = 2,
  kHardOwner = 3,
  kSoftPointer = 4,
  kHardPointer = 5,
  kPlusOne = 6,
  kMinusOne = 8,
  kPlusOffset = 0xA,
  kMinusOffset = 0xC,
};

// Appends bits to a growing byte buffer. Throws std::bad_alloc when it cannot grow.
class TDwgBitStream {
public:
  // -- Raw values --------------------------------------------------------------
  void B(bool bit);
  void BB(unsigned twoBits);
  // `count` low bits of `value`, the highest first.
  void Bits(uint64_t value, unsigned count);
  void RC(uint8_t value) { Bits(value, 8); }
  void RS(uint16_t value);
  void RL(uint32_t value);
  void RD(double value);
  void Bytes(std::span<const uint8_t> bytes);

  // -- Compressed values -----------------------------------------------------
  void BS(int16_t value);
  void BL(int32_t value);
  void BD(double value);
  // `value` against `base`: only the bytes that differ from it are written.
  void DD(double value, double base);
  // Extrusion: the normal (0, 0, 1) in one bit.
  void BE(double x, double y, double z);
  // Thickness: zero in one bit.
  void BT(double value);
  // A length (BS) and the bytes of a code-page text.
  void TV(std::string_view text);
  // A colour index.
  void CMC(int16_t index) { BS(index); }
  // A handle reference: code nibble, count nibble, the handle's significant bytes, highest first.
  void H(uint8_t code, uint64_t handle);
  void H(TDwgRef code, uint64_t handle) { H(static_cast<uint8_t>(code), handle); }

  // -- Position ----------------------------------------------------------------
  uint64_t BitPosition() const { return bitPosition_; }
  // Bytes holding every bit written; the unused low bits of the last one are zero.
  std::span<const uint8_t> Data() const { return bytes_; }
  std::size_t ByteSize() const { return bytes_.size(); }
  // Writes `value` as an RL over 32 bits written earlier at `bitPosition`.
  void PatchRL(uint64_t bitPosition, uint32_t value);
  void Clear();

private:
  std::vector<uint8_t> bytes_;
  uint64_t bitPosition_ = 0;
};

// Modular char: seven bits a byte, least significant group first, the high bit set on every byte but
// the last; in the last byte bit 6 is the sign when `isSigned`.
void AppendModularChar(std::vector<uint8_t>& out, int64_t value, bool isSigned);
// Modular short: fifteen bits a little-endian word, least significant group first, the high bit set on
// every word but the last.
void AppendModularShort(std::vector<uint8_t>& out, uint32_t value);

} // namespace Autrel
