#include "Toolra/TCommandSet.h"

#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstring>

namespace Toolra {

namespace {
constexpr uint32_t kFieldBytes = 4096;
constexpr uint16_t kMaxId = 0x7FFF;

uint8_t Mask(uint16_t id) { return static_cast<uint8_t>(0x80u >> (id % 8)); }
} // namespace

TCommandSet::TCommandSet() : size_(kFieldBytes), bits_(NewArrayNoThrow<uint8_t>(kFieldBytes)) {
  if (bits_ == nullptr) size_ = 0;
}

TCommandSet::TCommandSet(const TCommandSet& other)
    : size_(other.size_), bits_(NewArrayNoThrow<uint8_t>(other.size_)) {
  if (bits_ == nullptr) size_ = 0;
  else if (size_ != 0) std::memcpy(bits_, other.bits_, size_);
}

TCommandSet::~TCommandSet() { delete[] bits_; }

void TCommandSet::Clear() {
  if (size_ != 0) std::memset(bits_, 0, size_);
}

bool TCommandSet::Valid(uint16_t id) const { return id != 0 && id <= kMaxId && id / 8u < size_; }

void TCommandSet::BitSetChange(uint16_t id, bool on) {
  if (id / 8u >= size_) return;
  if (on) bits_[id / 8] |= Mask(id);
  else bits_[id / 8] &= static_cast<uint8_t>(~Mask(id));
}

bool TCommandSet::Add(uint16_t id) {
  if (!Valid(id)) return false;
  if (Check(id)) return true;
  BitSetChange(id, true);
  return false;
}

bool TCommandSet::Remove(uint16_t id) {
  if (!Valid(id) || !Check(id)) return false;
  BitSetChange(id, false);
  return true;
}

bool TCommandSet::Check(uint16_t id) const { return Valid(id) && (bits_[id / 8] & Mask(id)) != 0; }

// Both fields are 4,096 bytes; only a set whose field could not be allocated is shorter, and it counts
// as empty, so bytes past the shorter field compare as zero.
bool TCommandSet::SameBits(const TCommandSet& other) const {
  const uint32_t common = std::min(size_, other.size_);
  if (common != 0 && std::memcmp(bits_, other.bits_, common) != 0) return false;
  const TCommandSet& longer = size_ > other.size_ ? *this : other;
  return std::all_of(longer.bits_ + common, longer.bits_ + longer.size_, [](uint8_t b) { return b == 0; });
}

bool TCommandSet::Add(const TCommandSet& other) {
  if (SameBits(other)) return false;
  const uint32_t common = std::min(size_, other.size_);
  for (uint32_t k = 0; k < common; ++k) bits_[k] |= other.bits_[k];
  return true;
}

bool TCommandSet::Remove(const TCommandSet& other) {
  const bool same = SameBits(other);
  const uint32_t common = std::min(size_, other.size_);
  for (uint32_t k = 0; k < common; ++k) bits_[k] &= static_cast<uint8_t>(~other.bits_[k]);
  return !same;
}

bool TCommandSet::IsEmpty() const {
  return std::all_of(bits_, bits_ + size_, [](uint8_t b) { return b == 0; });
}

bool TCommandSet::Check(const TCommandSet& other) const {
  if (IsEmpty()) return false;
  if (SameBits(other)) return true;
  for (uint32_t k = 0; k < other.size_; ++k) {
    const uint8_t mine = k < size_ ? bits_[k] : 0;
    if ((other.bits_[k] & ~mine) != 0) return false;
  }
  return true;
}

} // namespace Toolra
