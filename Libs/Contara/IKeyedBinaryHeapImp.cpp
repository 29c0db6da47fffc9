/*
 * Keeps pairs in a pointer array read as an implicit binary tree: the pair at position p sits in
 * slot p - 1 and its parent at p / 2. Insert and DecreaseKey sift one pair up; RemoveTop puts the
 * last pair in the freed top slot and sifts it down; Remove lifts its pair to the top and then
 * continues as RemoveTop. Whatever moves a pair must also update its position, because Checked
 * accepts a pair only if the slot at that position holds it. HeapListNeeded makes the array on
 * demand and Clear drops it, so array_ can be null between calls.
 */
#include "Contara/IKeyedBinaryHeapImp.h"

#include "Contara/IPtrArrayImp.h"
#include "Contara/TBinaryHeapSift.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cmath>

namespace Contara {

using namespace Fundal;

namespace {

// Reads the slot block directly, without the range check GetEx makes, so the caller must already
// know that the array exists and that index is below its count.
TKeyedBinaryHeapPair* PairAt(IPtrArrayImp* array, uint32_t index) {
  return static_cast<TKeyedBinaryHeapPair*>(array->Slots()[index]);
}

// Stores a pair at a 1-based position and records that position in the pair.
auto PlaceAndRecord(IPtrArrayImp* array) {
  // The block address is captured once, so the callable is good only until the array reallocates.
  // SiftUp and SiftDown therefore make a fresh one for each sift.
  return [slots = array->Slots()](uint32_t at, void* pair) {
    slots[at - 1] = pair;
    static_cast<TKeyedBinaryHeapPair*>(pair)->position = at;
  };
}

// Compares instead of subtracting, since a difference such as 0.25 would become 0 when converted
// to int32_t. Keys 2.0 and 3.5 give -1, equal keys 0.
int32_t OrderByKey(const void* a, const void* b) {
  const double keyA = static_cast<const TKeyedBinaryHeapPair*>(a)->key;
  const double keyB = static_cast<const TKeyedBinaryHeapPair*>(b)->key;
  return keyA > keyB ? 1 : keyA < keyB ? -1 : 0;
}

} // namespace

const char* const IKeyedBinaryHeapImp::ClassID = "IKeyedBinaryHeapImp";

IKeyedBinaryHeapImp::~IKeyedBinaryHeapImp() { Clear(); }

void* IKeyedBinaryHeapImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IKeyedBinaryHeap*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Freezing ---------------------------------------------------------------

int32_t IKeyedBinaryHeapImp::Freeze() {
  frozen_ = true;
  return kOk;
}

int32_t IKeyedBinaryHeapImp::IsFrozen() { return frozen_ ? kOk : kNo; }

// -- Keys -------------------------------------------------------------------

int32_t IKeyedBinaryHeapImp::SetData(void* data) {
  data_ = data;
  return kOk;
}

int32_t IKeyedBinaryHeapImp::SetKeyFn(const TKeyedBinaryHeapKeyProc* keyFn) {
  keyFn_ = keyFn;
  return kOk;
}

// -- Elements ---------------------------------------------------------------

int32_t IKeyedBinaryHeapImp::Insert(const void* element, const TKeyedBinaryHeapPair** out) {
  if (out != nullptr) *out = nullptr;
  if (keyFn_ == nullptr || *keyFn_ == nullptr) return kFailed;
  // A key that is not a number compares false with every other and would break the order of the
  // whole heap, as DecreaseKey knows.
  const double key = (*keyFn_)(element, data_);
  if (std::isnan(key)) return kFailed;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  TKeyedBinaryHeapPair* pair = nullptr;
  {
    Toolra::TMakeAllocSafe guard;
    pair = Toolra::NewNoThrow<TKeyedBinaryHeapPair>();
  }
  if (pair == nullptr) return kOutOfMemory;
  uint32_t index = 0;
  if (const int32_t rc = array_->Append(pair, &index); rc != kOk) {
    // The array did not take the pair, so nothing else would free it.
    delete pair;
    return rc;
  }
  pair->element = const_cast<void*>(element);
  // Append reports a 0-based index: the third pair gets index 2 and position 3. The position must
  // be set before SiftUp reads it below.
  pair->position = index + 1;
  pair->key = key;
  if (out != nullptr) *out = pair;
  return frozen_ ? kOk : SiftUp(pair->position);
}

int32_t IKeyedBinaryHeapImp::RemoveTop(void** out) {
  if (out != nullptr) *out = nullptr;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  const uint32_t count = array_->GetCount();
  if (count == 0) return kOk;
  TKeyedBinaryHeapPair* top = PairAt(array_, 0);
  void* last = array_->GetEx(count - 1);
  array_->Remove(count - 1, /*clear=*/0);
  if (out != nullptr) *out = top->element;
  delete top;
  // With a single pair, last and top are the same object, already deleted, so it must not be put
  // back.
  if (count == 1) return kOk;
  array_->Replace(0, last, /*clear=*/0);
  static_cast<TKeyedBinaryHeapPair*>(last)->position = 1;
  return SiftDown(1);
}

int32_t IKeyedBinaryHeapImp::Thaw() {
  if (!frozen_) return kOk;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  // Positions above count / 2 have no children and need no sift. Going from the last parent to the
  // top means both subtrees are in order when their parent is sifted: 7 pairs give 3, 2, 1, while
  // 0 or 1 pair gives no step.
  for (uint32_t position = array_->GetCount() / 2; position >= 1; --position) SiftDown(position);
  frozen_ = false;
  return kOk;
}

int32_t IKeyedBinaryHeapImp::ForEach(const TBinaryHeapVisitProc* visit, void* user) {
  if (visit == nullptr || *visit == nullptr) return kInvalidArg;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  const uint32_t count = array_->GetCount();
  // The count was read once and PairAt checks no range, so a visitor must not remove elements from
  // the heap.
  for (uint32_t i = 0; i < count && *visit != nullptr; ++i) (*visit)(PairAt(array_, i)->element, user);
  return kOk;
}

int32_t IKeyedBinaryHeapImp::Remove(const TKeyedBinaryHeapPair* pair) {
  if (pair == nullptr) return kInvalidArg;
  TKeyedBinaryHeapPair* stored = Checked(pair);
  if (stored == nullptr) return kFailed;
  // Lift the pair to the top regardless of keys, then take the top as RemoveTop does.
  for (uint32_t position = stored->position; position >= 2; position /= 2) {
    TKeyedBinaryHeapPair* parent = PairAt(array_, position / 2 - 1);
    array_->Swap(position - 1, position / 2 - 1);
    parent->position = position;
    stored->position = position / 2;
  }
  return RemoveTop(nullptr);
}

int32_t IKeyedBinaryHeapImp::DecreaseKey(const TKeyedBinaryHeapPair* pair, double key) {
  if (pair == nullptr) return kInvalidArg;
  TKeyedBinaryHeapPair* stored = Checked(pair);
  if (stored == nullptr || !(key <= stored->key)) return kFailed; // also refuses NaN
  stored->key = key;
  // A smaller key can only be out of order with its ancestors, so sifting up is enough.
  return frozen_ ? kOk : SiftUp(stored->position);
}

int32_t IKeyedBinaryHeapImp::Clear() {
  if (array_ != nullptr) {
    const uint32_t count = array_->GetCount();
    // The array has no clear procedure set and would not free the pairs, so they are deleted while
    // the slots can still be read.
    for (uint32_t i = 0; i < count; ++i) delete PairAt(array_, i);
  }
  StdClassFree(array_);
  array_ = nullptr;
  frozen_ = false;
  return kOk;
}

// -- Steps ------------------------------------------------------------------

int32_t IKeyedBinaryHeapImp::HeapListNeeded() {
  if (array_ != nullptr) return kOk;
  Toolra::TMakeAllocSafe guard;
  array_ = Toolra::NewNoThrow<IPtrArrayImp>();
  return array_ == nullptr ? kOutOfMemory : kOk;
}

int32_t IKeyedBinaryHeapImp::SiftUp(uint32_t position) {
  if (array_ == nullptr || position == 0 || position > array_->GetCount()) return kInvalidArg;
  HeapSiftUp(array_, position, OrderByKey, PlaceAndRecord(array_));
  return kOk;
}

int32_t IKeyedBinaryHeapImp::SiftDown(uint32_t position) {
  if (array_ == nullptr || position == 0 || position > array_->GetCount()) return kInvalidArg;
  HeapSiftDown(array_, position, OrderByKey, PlaceAndRecord(array_));
  return kOk;
}

TKeyedBinaryHeapPair* IKeyedBinaryHeapImp::Checked(const TKeyedBinaryHeapPair* pair) {
  // The position is read from the caller's pair itself, so the pair must still be allocated; one
  // already freed cannot be tested here.
  if (array_ == nullptr || pair->position == 0 || pair->position > array_->GetCount()) return nullptr;
  TKeyedBinaryHeapPair* stored = PairAt(array_, pair->position - 1);
  return stored == pair ? stored : nullptr;
}

} // namespace Contara
