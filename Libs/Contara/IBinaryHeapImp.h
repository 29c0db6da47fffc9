// The implementation of IBinaryHeap and the steps it is built from.
#pragma once

#include "Contara/IBinaryHeap.h"
#include "Contara/IPtrArrayImp.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

class IBinaryHeapImp : public IBinaryHeap, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IBinaryHeapImp() = default;
  explicit IBinaryHeapImp(const TBinaryHeapCompareProc* compare) : compare_(compare) {}
  ~IBinaryHeapImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Freeze() override;
  int32_t IsFrozen() override;
  int32_t SetCompareFn(const TBinaryHeapCompareProc* compare) override;
  int32_t Insert(const void* element) override;
  int32_t RemoveTop(void** out) override;
  int32_t Thaw() override;
  int32_t ForEach(const TBinaryHeapVisitProc* visit, void* user) override;
  int32_t Clear() override;

  // Makes the array when there is none: kOk, or kOutOfMemory.
  int32_t HeapListNeeded();
  // Restore the order from the last position upwards / from `position` downwards: kOk; kFailed
  // without a compare procedure (nothing moves); kInvalidArg for a position outside the heap.
  int32_t SiftUp();
  int32_t SiftDown(uint32_t position);

private:
  TBinaryHeapCompareProc CompareNow() const { return compare_ == nullptr ? nullptr : *compare_; }

  IPtrArrayImp* array_ = nullptr;
  const TBinaryHeapCompareProc* compare_ = nullptr;
  bool frozen_ = false;
};

} // namespace Contara
