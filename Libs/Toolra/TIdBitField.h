// A set of small identifiers held as a bit field, one bit for every identifier from 0 to a maximum:
// identifier n is the bit 0x80 >> n % 8 of byte n / 8 (the most significant bit first). Members are
// 1 to the maximum; 0 and anything above the maximum are never members, and every operation refuses
// them (false, nothing changes). The command-identifier sets of the libraries and of the program are
// built on it. The field is allocated without throwing; when that fails the set stays empty for good.
#pragma once

#include <cstdint>

namespace Toolra {

class TIdBitField {
public:
  // An empty set of the identifiers 1 to maxId (maxId / 8 + 1 bytes).
  explicit TIdBitField(uint32_t maxId);
  TIdBitField(const TIdBitField& other);
  TIdBitField& operator=(const TIdBitField&) = delete;
  ~TIdBitField();

  uint32_t MaxId() const { return maxId_; }
  uint32_t SizeBytes() const { return size_; }
  // The field itself (SizeBytes bytes; null when it could not be allocated).
  const uint8_t* Bytes() const { return bits_; }

  void Clear();
  bool IsMember(uint32_t id) const;
  // Test and set: whether `id` was a member; it is one afterwards.
  bool TestAndSet(uint32_t id);
  // Test and clear: whether `id` was a member; it is none afterwards.
  bool TestAndClear(uint32_t id);
  // Sets or clears the bit of `id` without the membership rules (also the bit of 0); a bit beyond the
  // field is ignored.
  void SetBit(uint32_t id, bool on);

  bool IsEmpty() const;
  // Byte for byte equal fields (bytes past a shorter field count as zero).
  bool SameBits(const TIdBitField& other) const;
  // Union: false, nothing changed, when the fields are equal; otherwise every member of `other` is
  // added and the answer is true.
  bool Unite(const TIdBitField& other);
  // Difference: every member of `other` is removed; false when the fields were equal (this set is
  // then empty), true otherwise.
  bool Subtract(const TIdBitField& other);
  // Inclusion: whether every member of `other` is a member here (so also for equal and empty sets).
  bool IncludesAll(const TIdBitField& other) const;

private:
  uint32_t maxId_;
  uint32_t size_;
  uint8_t* bits_;
};

} // namespace Toolra
