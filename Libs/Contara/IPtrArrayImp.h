// The pointer array. Construct it with `new IPtrArrayImp()` (or with a first capacity) and free it
// through the base object model (StdClassFree or the final Release).
#pragma once

#include "Contara/IPtrArray.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

class IPtrArrayImp : public IPtrArray, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // Capacity 0, count 0, growth step 4, no clear procedure.
  IPtrArrayImp();
  // As above, then room for `capacity` pointers; when that allocation fails the capacity stays 0.
  explicit IPtrArrayImp(uint32_t capacity);
  // Hands every pointer in use to the clear procedure and frees the slot block.
  ~IPtrArrayImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  uint32_t GetCapacity() override;
  int32_t SetCapacity(uint32_t capacity, int32_t clear) override;
  uint32_t GetCount() override;
  int32_t SetCount(uint32_t count, int32_t clear) override;
  uint32_t GetDeltaAlloc() override;
  int32_t SetDeltaAlloc(uint32_t step) override;
  int32_t Get(uint32_t index, void** pointer) override;
  void* GetEx(uint32_t index) override;
  int32_t Append(const void* pointer, uint32_t* index) override;
  int32_t AppendEx(const void* pointer, uint32_t n, uint32_t* first) override;
  int32_t Insert(uint32_t index, const void* pointer) override;
  int32_t InsertEx(uint32_t index, const void* pointer, uint32_t n) override;
  int32_t Replace(uint32_t index, const void* pointer, int32_t clear) override;
  int32_t Remove(uint32_t index, int32_t clear) override;
  int32_t RemoveEx(uint32_t index, uint32_t n, int32_t clear) override;
  int32_t Swap(uint32_t i, uint32_t j) override;
  int32_t Clear(int32_t clear) override;
  int32_t InvertOrder() override;
  int32_t InvertOrderEx(uint32_t first, uint32_t n) override;
  int32_t Sort(TPtrArrayCompareProc proc) override;
  int32_t Clone(IPtrArray** copy) override;
  int32_t CloneEx(uint32_t first, uint32_t n, IPtrArray** copy) override;
  int32_t GetClearProc(TPtrArrayClearProc* proc, void** user) override;
  int32_t SetClearProc(TPtrArrayClearProc proc, void* user) override;
  int32_t Pack() override;
  int32_t IndexOf(const void* pointer, uint32_t* index) override;

  // The slots themselves, for this library's own structures whose inner loops must not make a
  // virtual call per element (the heaps). Valid until the array's block next changes.
  void** Slots() { return slots_; }

private:
  // Makes room for `extra` more pointers beyond the count, growing the block by `slack` slots when it
  // is too small. Capacities are computed in 64 bits: one beyond 32 bits answers kOutOfMemory, as a
  // failed allocation does, with nothing changed.
  int32_t Reserve(uint64_t extra, uint64_t slack);
  // Reallocates the block to exactly `capacity` (>= count) slots; the new slots are null.
  int32_t Reallocate(uint64_t capacity);
  // Opens n slots at `index` (moving the rest up, growing by `slack` if needed) and fills them.
  int32_t InsertRun(uint32_t index, const void* pointer, uint32_t n, uint64_t slack);
  // Passes the pointers at [from, to) to the clear procedure when `clear` and one is set.
  void ClearRange(uint32_t from, uint32_t to, int32_t clear);

  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  uint32_t step_ = 4;
  void** slots_ = nullptr;
  TPtrArrayClearProc clearProc_ = nullptr;
  void* clearUser_ = nullptr;
};

} // namespace Contara
