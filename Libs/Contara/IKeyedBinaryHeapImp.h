// The implementation of IKeyedBinaryHeap and the steps it is built from. The sift steps order the
// stored keys and so need no key procedure: a heap whose key procedure was taken away still hands
// out its elements in order.
#pragma once

#include "Contara/IKeyedBinaryHeap.h"
#include "Contara/IPtrArrayImp.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

class IKeyedBinaryHeapImp : public IKeyedBinaryHeap, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IKeyedBinaryHeapImp() = default;
  IKeyedBinaryHeapImp(const TKeyedBinaryHeapKeyProc* keyFn, void* data) : data_(data), keyFn_(keyFn) {}
  ~IKeyedBinaryHeapImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Freeze() override;
  int32_t IsFrozen() override;
  int32_t SetData(void* data) override;
  int32_t SetKeyFn(const TKeyedBinaryHeapKeyProc* keyFn) override;
  int32_t Insert(const void* element, const TKeyedBinaryHeapPair** out) override;
  int32_t RemoveTop(void** out) override;
  int32_t Thaw() override;
  int32_t ForEach(const TBinaryHeapVisitProc* visit, void* user) override;
  int32_t Remove(const TKeyedBinaryHeapPair* pair) override;
  int32_t DecreaseKey(const TKeyedBinaryHeapPair* pair, double key) override;
  int32_t Clear() override;

  // Makes the array when there is none: kOk, or kOutOfMemory.
  int32_t HeapListNeeded();
  // Restore the order from `position` upwards / downwards: kOk; kInvalidArg for a position outside
  // the heap.
  int32_t SiftUp(uint32_t position);
  int32_t SiftDown(uint32_t position);

private:
  // The stored pair that `pair` claims to be, or null when its position does not hold it.
  TKeyedBinaryHeapPair* Checked(const TKeyedBinaryHeapPair* pair);

  void* data_ = nullptr;
  IPtrArrayImp* array_ = nullptr;
  const TKeyedBinaryHeapKeyProc* keyFn_ = nullptr;
  bool frozen_ = false;
};

} // namespace Contara
