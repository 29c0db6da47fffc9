/*
 * Stores a set of identifiers as bits and offers membership tests, changes to single bits and
 * operations on two sets. IsMember, TestAndSet and TestAndClear apply the membership rules, while
 * SetBit checks only the field's size. The set operations work on whole bytes and accept fields of
 * different lengths.
 */
#include "Toolra/TIdBitField.h"

#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstring>

namespace Toolra {

namespace {
// Identifier 10 lives in byte 1 under the mask 0x80 >> 2 = 0x20.
uint8_t Mask(uint32_t id) { return static_cast<uint8_t>(0x80u >> (id % 8)); }
bool AllZero(const uint8_t* begin, const uint8_t* end) {
  return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
}
} // namespace

TIdBitField::TIdBitField(uint32_t maxId)
    : maxId_(maxId), size_(maxId / 8 + 1), bits_(NewArrayNoThrow<uint8_t>(size_)) {
  // A size of 0 makes the bounds checks and loops below skip the null field.
  if (bits_ == nullptr) size_ = 0;
}

TIdBitField::TIdBitField(const TIdBitField& other)
    : maxId_(other.maxId_), size_(other.size_), bits_(NewArrayNoThrow<uint8_t>(other.size_)) {
  if (bits_ == nullptr) size_ = 0;
  else if (size_ != 0) std::memcpy(bits_, other.bits_, size_);
}

TIdBitField::~TIdBitField() { delete[] bits_; }

void TIdBitField::Clear() {
  if (size_ != 0) std::memset(bits_, 0, size_);
}

bool TIdBitField::IsMember(uint32_t id) const {
  return id != 0 && id <= maxId_ && id / 8 < size_ && (bits_[id / 8] & Mask(id)) != 0;
}

bool TIdBitField::TestAndSet(uint32_t id) {
  if (id == 0 || id > maxId_ || id / 8 >= size_) return false;
  const bool was = IsMember(id);
  SetBit(id, true);
  return was;
}

bool TIdBitField::TestAndClear(uint32_t id) {
  const bool was = IsMember(id);
  if (was) SetBit(id, false);
  return was;
}

void TIdBitField::SetBit(uint32_t id, bool on) {
  if (id / 8 >= size_) return;
  if (on) bits_[id / 8] |= Mask(id);
  else bits_[id / 8] &= static_cast<uint8_t>(~Mask(id));
}

bool TIdBitField::IsEmpty() const { return AllZero(bits_, bits_ + size_); }

bool TIdBitField::SameBits(const TIdBitField& other) const {
  const uint32_t common = std::min(size_, other.size_);
  if (common != 0 && std::memcmp(bits_, other.bits_, common) != 0) return false;
  const TIdBitField& longer = size_ > other.size_ ? *this : other;
  // When both fields have the same length this range is empty and the answer is true.
  return AllZero(longer.bits_ + common, longer.bits_ + longer.size_);
}

bool TIdBitField::Unite(const TIdBitField& other) {
  if (SameBits(other)) return false;
  const uint32_t common = std::min(size_, other.size_);
  for (uint32_t k = 0; k < common; ++k) bits_[k] |= other.bits_[k];
  return true;
}

bool TIdBitField::Subtract(const TIdBitField& other) {
  // Compared before the loop, because the loop changes the bits being compared.
  const bool same = SameBits(other);
  const uint32_t common = std::min(size_, other.size_);
  for (uint32_t k = 0; k < common; ++k) bits_[k] &= static_cast<uint8_t>(~other.bits_[k]);
  return !same;
}

bool TIdBitField::IncludesAll(const TIdBitField& other) const {
  for (uint32_t k = 0; k < other.size_; ++k) {
    // Bytes past this field count as zero. With members 1 and 2 in the other set (0x60) and only 1
    // here (0x40), 0x20 is left over and the answer is false.
    const uint8_t mine = k < size_ ? bits_[k] : 0;
    if ((other.bits_[k] & ~mine) != 0) return false;
  }
  return true;
}

} // namespace Toolra
