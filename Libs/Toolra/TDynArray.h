// A growable array of fixed-size items in one block of the C heap. Items are raw bytes: copied with byte
// copies, never constructed or destroyed. The block always holds one item more than the capacity: the
// scratch item at index `capacity`, which SwapItems uses and GetTempItemPtr hands out.
//
// Sizing never enlarges the block past 4 GiB (sizes are 32-bit); a request that would, fails like a
// failed allocation. Shrinking reallocates only when that frees more than 8,192 bytes, so the reported
// capacity may stay larger than asked for.
#pragma once

#include <cstdint>

namespace Toolra {

// The storage block of a TDynArray. `sizeInUse` is what the array's capacity asks for; it outlives a
// freed block so the block can be allocated again at that size.
struct TDynBuffer {
  uint32_t allocated = 0;
  uint32_t sizeInUse = 0;
  void* data = nullptr;

  TDynBuffer() = default;
  TDynBuffer(const TDynBuffer&) = delete;
  TDynBuffer& operator=(const TDynBuffer&) = delete;
  ~TDynBuffer(); // frees the block
};

// Orders two items: negative when `a` sorts before `b`, 0 when equal, positive otherwise. The base class
// answers 0 for every pair.
class TDynArrayComparator {
public:
  virtual int32_t CompareItems(const void* a, const void* b, void* user) const;
  virtual ~TDynArrayComparator() = default;
};

// An array is its own default comparator: a derived class supplies its order by overriding CompareItems.
class TDynArray : public TDynArrayComparator {
public:
  TDynArray() = default;
  TDynArray(uint16_t itemSize, uint32_t initialCapacity, uint32_t delta); // calls Init
  TDynArray(const TDynArray&) = delete;
  TDynArray& operator=(const TDynArray&) = delete;
  ~TDynArray() override; // Clear, then frees the block

  // Sets item size and delta, capacity and count to 0 (an existing block stays). With item size and
  // initial capacity nonzero answers SetCapacity(initialCapacity); otherwise true exactly when item size
  // and delta are both nonzero.
  virtual bool Init(uint16_t itemSize, uint32_t initialCapacity, uint32_t delta);
  virtual uint16_t GetItemSize() const;
  virtual uint32_t GetDeltaAlloc() const;
  // False and no change when `delta` is 0 or the current delta.
  virtual bool SetDeltaAlloc(uint32_t delta);
  virtual uint32_t GetCapacity() const;
  // False when the item size is 0, when n is 0 while delta is 0, when n < count or when the block cannot
  // be enlarged (nothing changes then). A reduction that saves 8,192 bytes or less keeps the block and
  // the old capacity.
  virtual bool SetCapacity(uint32_t n);
  // Frees the block (its size in use is kept); capacity and count become 0. Always true.
  virtual bool Clear();
  virtual uint32_t GetCount() const;
  // Growing leaves the new items as the block held them; shrinking to 0 is Clear. False when the item
  // size is 0 or the capacity cannot grow.
  virtual bool SetCount(uint32_t n);
  // Appends a copy of `item` (null: the new item keeps whatever the block held), growing by delta when
  // full. The new index, or -1 when the array cannot grow.
  virtual int32_t AddItem(const void* item);
  // The scratch item, or null when the capacity is 0.
  virtual void* GetTempItemPtr();
  // Null when index >= count.
  virtual void* GetItemPtr(uint32_t index);
  // Copy one item out of / into the array. False when index >= count or the pointer is null.
  virtual bool GetItem(uint32_t index, void* destination);
  virtual bool SetItem(uint32_t index, const void* source);
  // Closes the gap, then shrinks as Shrink(1) does. True when the item was removed; false when
  // index >= count.
  virtual bool DeleteItem(uint32_t index);
  // Grows when full, then inserts a copy of `item` before `index`. False for a null item, when the array
  // cannot grow, and when index >= count: appending is AddItem's job (the capacity may have grown).
  virtual bool InsertItem(uint32_t index, const void* item);
  // Exchanges two items through the scratch item. False when an index is >= count.
  virtual bool SwapItems(uint32_t i, uint32_t j);
  // Quicksort into ascending order of `comparator` (null: the array itself); equal items may change
  // places. False only when the copy of the pivot cannot be allocated (the items are then unchanged).
  virtual bool Sort(const TDynArrayComparator* comparator, void* user);
  // Reduces the block towards count + 1 items (only when that saves more than 8,192 bytes) and sets the
  // capacity to count. False when a freed block cannot be allocated again.
  virtual bool ShrinkToMinSize();
  // Allocates a freed block again at its size in use, then answers Grow(1); an array that never had a
  // block grows to delta.
  virtual bool GrowToBetterSize();
  // Gives `destination` this array's item size, capacity, delta, count and items. False for a null
  // destination or when it cannot be sized; copying onto itself changes nothing and answers true.
  virtual bool CopyTo(TDynArray* destination);
  // Adds delta items of capacity; with `onlyWhenFull` set, only when count = capacity. False when the
  // item size or delta is 0 or the block cannot be enlarged.
  virtual bool Grow(int32_t onlyWhenFull);
  // Reduces the capacity to count + delta when more than delta places are free (`keepDelta` set), or
  // to count when any is free. False when the item size or delta is 0.
  virtual bool Shrink(int32_t keepDelta);

private:
  bool EnsureBlock();
  bool ResizeBlock(uint64_t bytes);
  uint8_t* Item(uint32_t index) const;
  void QuickSort(int64_t lo, int64_t hi, const TDynArrayComparator& order, void* user, void* pivot);

  uint16_t itemSize_ = 0;
  uint32_t capacity_ = 0;
  uint32_t delta_ = 0;
  uint32_t count_ = 0;
  TDynBuffer storage_;
};

} // namespace Toolra
