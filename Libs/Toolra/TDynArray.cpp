#include "Toolra/TDynArray.h"

#include "Toolra/TMakeAllocSafe.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace Toolra {

namespace {
// A reduction of the block smaller than this is not worth a reallocation.
constexpr uint32_t kMinShrinkSaving = 8192;
constexpr uint64_t kMaxBlockBytes = std::numeric_limits<uint32_t>::max();
} // namespace

TDynBuffer::~TDynBuffer() {
  std::free(data);
  allocated = 0;
  data = nullptr;
}

int32_t TDynArrayComparator::CompareItems(const void*, const void*, void*) const { return 0; }

TDynArray::TDynArray(uint16_t itemSize, uint32_t initialCapacity, uint32_t delta) {
  TDynArray::Init(itemSize, initialCapacity, delta);
}

TDynArray::~TDynArray() { TDynArray::Clear(); }

// -- Sizing -------------------------------------------------------------------

bool TDynArray::Init(uint16_t itemSize, uint32_t initialCapacity, uint32_t delta) {
  itemSize_ = itemSize;
  delta_ = delta;
  capacity_ = 0;
  count_ = 0;
  if (itemSize != 0 && initialCapacity != 0) return SetCapacity(initialCapacity);
  return itemSize != 0 && delta != 0;
}

uint16_t TDynArray::GetItemSize() const { return itemSize_; }
uint32_t TDynArray::GetDeltaAlloc() const { return delta_; }

bool TDynArray::SetDeltaAlloc(uint32_t delta) {
  if (delta == 0 || delta == delta_) return false;
  delta_ = delta;
  return true;
}

uint32_t TDynArray::GetCapacity() const { return capacity_; }

bool TDynArray::SetCapacity(uint32_t n) {
  if (itemSize_ == 0 || (n == 0 && delta_ == 0) || n < count_) return false;
  if (n == capacity_) return true;
  // One item more than asked for: the scratch item.
  if (!ResizeBlock(uint64_t{itemSize_} * (uint64_t{n} + 1))) return false;
  capacity_ = storage_.sizeInUse / itemSize_ - 1;
  return true;
}

// Resizes the block to `bytes`; false only when an enlargement fails (nothing changes then). A reduction
// that saves too little, or whose reallocation fails, keeps the block as it is.
bool TDynArray::ResizeBlock(uint64_t bytes) {
  if (bytes > kMaxBlockBytes) return false;
  const auto wanted = static_cast<uint32_t>(bytes);
  if (wanted == storage_.allocated) {
    storage_.sizeInUse = wanted;
    return true;
  }
  if (wanted < storage_.allocated && storage_.allocated - wanted <= kMinShrinkSaving) return true;
  void* block = ReallocNoThrow(storage_.data, wanted);
  if (block == nullptr) return wanted < storage_.allocated;
  storage_.data = block;
  storage_.allocated = storage_.sizeInUse = wanted;
  return true;
}

// A block freed by Clear comes back at its size in use; an array that never had one needs none.
bool TDynArray::EnsureBlock() {
  if (storage_.data != nullptr || storage_.sizeInUse == 0) return true;
  storage_.data = AllocNoThrow(storage_.sizeInUse);
  if (storage_.data == nullptr) return false;
  storage_.allocated = storage_.sizeInUse;
  return true;
}

bool TDynArray::Clear() {
  if (capacity_ > 0) {
    std::free(storage_.data);
    storage_.data = nullptr;
    storage_.allocated = 0;
    capacity_ = 0;
    count_ = 0;
  }
  return true;
}

uint32_t TDynArray::GetCount() const { return count_; }

bool TDynArray::SetCount(uint32_t n) {
  if (itemSize_ == 0) return false;
  if (n == count_) return true;
  if (n > count_) {
    if (n > capacity_ && !SetCapacity(n)) return false;
    count_ = n;
    return true;
  }
  if (n == 0) return Clear();
  count_ = n;
  return true;
}

bool TDynArray::Grow(int32_t onlyWhenFull) {
  if (itemSize_ == 0 || delta_ == 0) return false;
  if (onlyWhenFull && count_ < capacity_) return true;
  const uint64_t n = uint64_t{capacity_} + delta_;
  if (n > std::numeric_limits<uint32_t>::max()) return false;
  return SetCapacity(static_cast<uint32_t>(n));
}

bool TDynArray::Shrink(int32_t keepDelta) {
  if (itemSize_ == 0 || delta_ == 0) return false;
  const uint32_t free = capacity_ - count_;
  if (keepDelta) {
    if (free <= delta_) return true;
    return SetCapacity(count_ + delta_);
  }
  if (free == 0) return true;
  return SetCapacity(count_);
}

bool TDynArray::ShrinkToMinSize() {
  if (!EnsureBlock()) return false;
  if (itemSize_ != 0) ResizeBlock(uint64_t{itemSize_} * (uint64_t{count_} + 1));
  capacity_ = count_;
  return true;
}

bool TDynArray::GrowToBetterSize() {
  if (!EnsureBlock()) return false;
  return Grow(1);
}

// -- Items --------------------------------------------------------------------

uint8_t* TDynArray::Item(uint32_t index) const {
  return static_cast<uint8_t*>(storage_.data) + std::size_t{index} * itemSize_;
}

int32_t TDynArray::AddItem(const void* item) {
  if (count_ >= uint32_t{std::numeric_limits<int32_t>::max()}) return -1;
  if (count_ == capacity_ && !Grow(1)) return -1;
  const uint32_t index = count_++;
  if (item != nullptr) std::memcpy(Item(index), item, itemSize_);
  return static_cast<int32_t>(index);
}

void* TDynArray::GetTempItemPtr() {
  if (capacity_ == 0 || !EnsureBlock()) return nullptr;
  return Item(capacity_);
}

void* TDynArray::GetItemPtr(uint32_t index) {
  if (index >= count_ || !EnsureBlock()) return nullptr;
  return Item(index);
}

bool TDynArray::GetItem(uint32_t index, void* destination) {
  const void* item = GetItemPtr(index);
  if (item == nullptr || destination == nullptr) return false;
  std::memcpy(destination, item, itemSize_);
  return true;
}

bool TDynArray::SetItem(uint32_t index, const void* source) {
  void* item = GetItemPtr(index);
  if (item == nullptr || source == nullptr) return false;
  std::memcpy(item, source, itemSize_);
  return true;
}

bool TDynArray::DeleteItem(uint32_t index) {
  if (index >= count_) return false;
  std::memmove(Item(index), Item(index + 1), std::size_t{count_ - index - 1} * itemSize_);
  --count_;
  // The item is gone whatever the shrink answers (it refuses only when delta is 0); a false answer here
  // would invite the caller to delete again.
  Shrink(1);
  return true;
}

bool TDynArray::InsertItem(uint32_t index, const void* item) {
  if (item == nullptr || !Grow(1)) return false;
  if (index >= count_) return false;
  std::memmove(Item(index + 1), Item(index), std::size_t{count_ - index} * itemSize_);
  std::memcpy(Item(index), item, itemSize_);
  ++count_;
  return true;
}

bool TDynArray::SwapItems(uint32_t i, uint32_t j) {
  if (i >= count_ || j >= count_) return false;
  if (i == j) return true;
  void* scratch = GetTempItemPtr();
  std::memcpy(scratch, Item(i), itemSize_);
  std::memcpy(Item(i), Item(j), itemSize_);
  std::memcpy(Item(j), scratch, itemSize_);
  return true;
}

// -- Sorting and copying ------------------------------------------------------

bool TDynArray::Sort(const TDynArrayComparator* comparator, void* user) {
  if (count_ < 2) return true;
  // The pivot is held apart from the scratch item, which SwapItems overwrites.
  void* pivot = AllocNoThrow(itemSize_);
  if (pivot == nullptr) return false;
  QuickSort(0, int64_t{count_} - 1, comparator != nullptr ? *comparator : *this, user, pivot);
  std::free(pivot);
  return true;
}

// Hoare partition around the middle item as it was when the range's partition began. The scans are
// bounded by the range so that a comparator without a consistent order cannot run them off the items;
// for a consistent order the bounds never bite. The smaller part is sorted by recursion and the larger
// one by the loop, which keeps the stack depth logarithmic; the parts are disjoint, so the order in
// which they are sorted does not change the result.
void TDynArray::QuickSort(int64_t lo, int64_t hi, const TDynArrayComparator& order, void* user,
                          void* pivot) {
  while (lo < hi) {
    std::memcpy(pivot, Item(static_cast<uint32_t>(lo + (hi - lo) / 2)), itemSize_);
    int64_t i = lo;
    int64_t j = hi;
    do {
      while (i < hi && order.CompareItems(Item(static_cast<uint32_t>(i)), pivot, user) < 0) ++i;
      while (j > lo && order.CompareItems(Item(static_cast<uint32_t>(j)), pivot, user) > 0) --j;
      if (j > i) SwapItems(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
      if (j >= i) {
        ++i;
        --j;
      }
    } while (j >= i);
    if (j - lo < hi - i) {
      if (lo < j) QuickSort(lo, j, order, user, pivot);
      lo = i;
    } else {
      if (i < hi) QuickSort(i, hi, order, user, pivot);
      hi = j;
    }
  }
}

bool TDynArray::CopyTo(TDynArray* destination) {
  if (destination == nullptr) return false;
  if (destination == this) return true;
  destination->Clear();
  destination->Init(itemSize_, capacity_, delta_);
  if (!destination->SetCount(count_)) return false;
  for (uint32_t k = 0; k < count_; ++k) {
    if (!GetItem(k, destination->GetItemPtr(k))) return false;
  }
  return true;
}

} // namespace Toolra
