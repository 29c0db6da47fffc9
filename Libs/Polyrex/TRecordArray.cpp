#include "Polyrex/TRecordArray.h"

#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Polyrex {

TRecordArray::TRecordArray(std::size_t headSize, uint32_t extraSize)
    : headSize_(headSize), extraSize_(extraSize), stride_((headSize + extraSize + 7) / 8 * 8) {}

TRecordArray::~TRecordArray() { std::free(bytes_); }

bool TRecordArray::Reserve(uint64_t count) {
  if (count <= capacity_) return true;
  // Indices are 32-bit (0xFFFFFFFF stays free to mean "none"); no block may outgrow the address space.
  const uint64_t limit = std::min<uint64_t>(UINT32_MAX - 1, SIZE_MAX / stride_);
  if (count > limit) return false;
  const uint64_t capacity = std::min<uint64_t>(limit, std::max<uint64_t>({count, 2ull * capacity_, 8}));
  Toolra::TMakeAllocSafe guard;
  void* block = Toolra::ReallocNoThrow(bytes_, capacity * stride_);
  if (block == nullptr) return false;
  bytes_ = static_cast<uint8_t*>(block);
  capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

bool TRecordArray::Insert(uint32_t index, uint32_t n) {
  if (!Reserve(uint64_t{count_} + n)) return false;
  std::memmove(At(index + n), At(index), (count_ - index) * stride_);
  std::memset(At(index), 0, n * stride_);
  count_ += n;
  return true;
}

void TRecordArray::Erase(uint32_t index, uint32_t n) {
  std::memmove(At(index), At(index + n), (count_ - index - n) * stride_);
  count_ -= n;
}

void TRecordArray::Store(uint32_t index, const void* head, const void* extra) {
  std::memcpy(At(index), head, headSize_);
  if (extra != nullptr) {
    std::memcpy(Extra(index), extra, extraSize_);
  } else {
    std::memset(Extra(index), 0, extraSize_);
  }
}

bool TRecordArray::CopyFrom(const TRecordArray& other) {
  if (!Reserve(other.count_)) return false;
  if (other.count_ > 0) std::memcpy(bytes_, other.bytes_, other.count_ * stride_);
  count_ = other.count_;
  return true;
}

void TRecordArray::Reverse() {
  for (uint32_t i = 0, j = count_; i + 1 < j; ++i, --j) std::swap_ranges(At(i), At(i) + stride_, At(j - 1));
}

uint32_t* TRecordArray::NewOrder() {
  Toolra::TMakeAllocSafe guard;
  auto* order = static_cast<uint32_t*>(Toolra::AllocNoThrow(sizeof(uint32_t) * count_));
  if (order != nullptr) {
    for (uint32_t i = 0; i < count_; ++i) order[i] = i;
  }
  return order;
}

bool TRecordArray::Permute(const uint32_t* order) {
  Toolra::TMakeAllocSafe guard;
  auto* sorted = static_cast<uint8_t*>(Toolra::AllocNoThrow(count_ * stride_));
  if (sorted == nullptr) return false;
  for (uint32_t i = 0; i < count_; ++i) std::memcpy(sorted + i * stride_, At(order[i]), stride_);
  std::memcpy(bytes_, sorted, count_ * stride_);
  std::free(sorted);
  return true;
}

} // namespace Polyrex
