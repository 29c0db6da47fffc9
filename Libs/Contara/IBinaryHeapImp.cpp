#include "Contara/IBinaryHeapImp.h"

#include "Contara/IPtrArrayImp.h"
#include "Contara/TBinaryHeapSift.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

using namespace Fundal;

namespace {

// The order as the heap was given it: the procedure is read from its variable at every comparison,
// not once per step. A variable emptied in the middle of a step reads as a tie, which ends the step.
auto OrderThrough(const TBinaryHeapCompareProc* compare) {
  return [compare](const void* a, const void* b) {
    const TBinaryHeapCompareProc now = *compare;
    return now != nullptr ? now(a, b) : 0;
  };
}

} // namespace

const char* const IBinaryHeapImp::ClassID = "IBinaryHeapImp";

IBinaryHeapImp::~IBinaryHeapImp() { Clear(); }

void* IBinaryHeapImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IBinaryHeap*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Freezing ---------------------------------------------------------------

int32_t IBinaryHeapImp::Freeze() {
  frozen_ = true;
  return kOk;
}

int32_t IBinaryHeapImp::IsFrozen() { return frozen_ ? kOk : kNo; }

// -- Procedures -------------------------------------------------------------

int32_t IBinaryHeapImp::SetCompareFn(const TBinaryHeapCompareProc* compare) {
  compare_ = compare;
  return kOk;
}

// -- Elements ---------------------------------------------------------------

int32_t IBinaryHeapImp::Insert(const void* element) {
  // A null element would read as a missing child; an element that cannot be ordered would stay
  // appended out of order and be handed out ahead of smaller ones later.
  if (element == nullptr) return kInvalidArg;
  if (!frozen_ && CompareNow() == nullptr) return kFailed;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  if (const int32_t rc = array_->Append(element, nullptr); rc != kOk) return rc;
  return frozen_ ? kOk : SiftUp();
}

int32_t IBinaryHeapImp::RemoveTop(void** out) {
  if (out != nullptr) *out = nullptr;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  const uint32_t count = array_->GetCount();
  if (count == 0) return kOk;
  // Taking the top without being able to sift would leave the heap out of order.
  if (count >= 2 && CompareNow() == nullptr) return kFailed;
  void* top = array_->GetEx(0);
  void* last = array_->GetEx(count - 1);
  array_->Remove(count - 1, /*clear=*/0);
  int32_t rc = kOk;
  if (count >= 2) {
    array_->Replace(0, last, /*clear=*/0);
    rc = SiftDown(1);
  }
  if (out != nullptr) *out = top;
  return rc;
}

int32_t IBinaryHeapImp::Thaw() {
  if (!frozen_) return kOk;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  for (uint32_t position = array_->GetCount() / 2; position >= 1; --position) {
    if (const int32_t rc = SiftDown(position); rc != kOk) return rc;
  }
  frozen_ = false;
  return kOk;
}

int32_t IBinaryHeapImp::ForEach(const TBinaryHeapVisitProc* visit, void* user) {
  if (visit == nullptr || *visit == nullptr) return kInvalidArg;
  if (const int32_t rc = HeapListNeeded(); rc != kOk) return rc;
  const uint32_t count = array_->GetCount();
  for (uint32_t i = 0; i < count && *visit != nullptr; ++i) (*visit)(array_->GetEx(i), user);
  return kOk;
}

int32_t IBinaryHeapImp::Clear() {
  StdClassFree(array_);
  array_ = nullptr;
  frozen_ = false;
  return kOk;
}

// -- Steps ------------------------------------------------------------------

int32_t IBinaryHeapImp::HeapListNeeded() {
  if (array_ != nullptr) return kOk;
  Toolra::TMakeAllocSafe guard;
  array_ = Toolra::NewNoThrow<IPtrArrayImp>();
  return array_ == nullptr ? kOutOfMemory : kOk;
}

int32_t IBinaryHeapImp::SiftUp() {
  if (CompareNow() == nullptr) return kFailed;
  if (array_ == nullptr || array_->GetCount() == 0) return kInvalidArg;
  HeapSiftUp(array_, array_->GetCount(), OrderThrough(compare_),
             [slots = array_->Slots()](uint32_t position, void* element) { slots[position - 1] = element; });
  return kOk;
}

int32_t IBinaryHeapImp::SiftDown(uint32_t position) {
  if (CompareNow() == nullptr) return kFailed;
  if (array_ == nullptr || position == 0 || position > array_->GetCount()) return kInvalidArg;
  HeapSiftDown(array_, position, OrderThrough(compare_),
               [slots = array_->Slots()](uint32_t at, void* element) { slots[at - 1] = element; });
  return kOk;
}

} // namespace Contara
