// The storage of Polyrex's containers: fixed-size records (a head record, then the caller's extra bytes,
// rounded up to 8 bytes) in one contiguous block, so indexed access is constant time and inserting or
// deleting moves memory instead of walking nodes. Growth goes through Toolra's guarded allocation, so
// the allocation-failure hook reaches it; a failed growth leaves the array unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Polyrex {

class TRecordArray {
public:
  TRecordArray(std::size_t headSize, uint32_t extraSize);
  ~TRecordArray();
  TRecordArray(const TRecordArray&) = delete;
  TRecordArray& operator=(const TRecordArray&) = delete;

  uint32_t Count() const { return count_; }
  std::size_t Stride() const { return stride_; }
  uint8_t* At(uint32_t index) const { return bytes_ + index * stride_; }
  template <class T>
  T& Head(uint32_t index) const {
    return *reinterpret_cast<T*>(At(index));
  }
  uint8_t* Extra(uint32_t index) const { return At(index) + headSize_; }
  uint32_t ExtraSize() const { return extraSize_; }

  // Makes room for `count` records; false when memory runs out (nothing changed).
  bool Reserve(uint64_t count);
  // Opens `n` zeroed records at `index` (<= Count()); false when memory runs out (nothing changed).
  bool Insert(uint32_t index, uint32_t n = 1);
  void Erase(uint32_t index, uint32_t n = 1);
  void Clear() { count_ = 0; }
  // Copies `head` (headSize bytes) and extra bytes (zeros for null) into record `index`.
  void Store(uint32_t index, const void* head, const void* extra);
  // Replaces the contents with a copy of `other`'s (same stride); false when memory runs out.
  bool CopyFrom(const TRecordArray& other);
  void Reverse();
  // Stable sort with less(a, b) over record pointers; false when memory runs out (order unchanged).
  template <class Less>
  bool StableSort(Less less);
  // The same order by insertion, in place: for records that are nearly in order already (time grows
  // with the records out of place, not with the count's logarithm). Needs one spare record; false when
  // memory runs out (order unchanged).
  template <class Less>
  bool InsertionSort(Less less);

private:
  // Puts the records in the order of `order` (a permutation of the indices); false when memory runs out.
  bool Permute(const uint32_t* order);
  uint32_t* NewOrder();

  std::size_t headSize_;
  uint32_t extraSize_;
  std::size_t stride_;
  uint8_t* bytes_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

} // namespace Polyrex

#include <algorithm>
#include <cstdlib>

namespace Polyrex {

template <class Less>
bool TRecordArray::StableSort(Less less) {
  if (count_ < 2) return true;
  uint32_t* order = NewOrder();
  if (order == nullptr) return false;
  // std::stable_sort falls back to an in-place merge when it cannot get a buffer; it does not throw.
  std::stable_sort(order, order + count_, [&](uint32_t a, uint32_t b) { return less(At(a), At(b)); });
  const bool done = Permute(order);
  std::free(order);
  return done;
}

template <class Less>
bool TRecordArray::InsertionSort(Less less) {
  if (count_ < 2) return true;
  if (!Reserve(uint64_t{count_} + 1)) return false;
  uint8_t* spare = At(count_);
  for (uint32_t i = 1; i < count_; ++i) {
    if (!less(At(i), At(i - 1))) continue;
    std::memcpy(spare, At(i), stride_);
    uint32_t j = i;
    while (j > 0 && less(spare, At(j - 1))) --j;
    std::memmove(At(j + 1), At(j), (i - j) * stride_);
    std::memcpy(At(j), spare, stride_);
  }
  return true;
}

} // namespace Polyrex
