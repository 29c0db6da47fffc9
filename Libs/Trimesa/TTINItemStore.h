// The storage behind the point, edge and triangle lists: a Contara record list of stored records
// (core record and absolute index, TINRecords.h), and the handle operations the three lists share.
//
// A handle is a node of the record list. Without storage (its creation failed for want of memory)
// every operation answers kInvalidArg with handle outputs null and index outputs kTINNoIndex, except
// GetCount, which reports 0 and answers kOk.
#pragma once

#include "Contara/IRecList.h"
#include "Contara/TNodeList.h"
#include "Fundal/ResultCodes.h"

#include <cstdint>
#include <new>
#include <vector>

namespace Contara {
class IPtrList;
}

namespace Trimesa {

class TTINItemStore {
public:
  // A list of `recordSize`-byte records holding the absolute index at `indexOffset`; pooling on, 256
  // spare nodes at most, `clearProc` called with `user` for every record freed.
  TTINItemStore(uint32_t recordSize, uint32_t indexOffset, Contara::TRecListClearProc clearProc, void* user);
  ~TTINItemStore();
  TTINItemStore(const TTINItemStore&) = delete;
  TTINItemStore& operator=(const TTINItemStore&) = delete;

  bool HasStorage() const { return list_ != nullptr; }
  Contara::IRecList* List() const { return list_; }

  // -- Handle operations --------------------------------------------------------
  int32_t GetCount(uint32_t* out) const;
  uint32_t Count() const;
  int32_t HandleByIndex(uint32_t index, void** out) const;
  int32_t IndexByHandle(void* handle, uint32_t* out) const;
  int32_t GetPrevByHandle(void* handle, void** out) const;
  int32_t GetNextByHandle(void* handle, void** out) const;
  // Removes the item; the clear procedure frees its record.
  int32_t Delete(void* handle);
  // Appends every handle in list order; stops at the first failing append with its code. No storage:
  // kOk with nothing appended.
  int32_t CopyHandlesToList(Contara::IPtrList* destination) const;

  // -- Absolute index map ----------------------------------------------------------
  // Numbers the records 0, 1, 2 ... from the head; kOutOfMemory without storage.
  int32_t BuildAbsoluteIndexMap();
  // The stored number; kInvalidArg (and kTINNoIndex) for a null handle or no storage.
  int32_t AbsIndexByHandle(void* handle, uint32_t* out) const;

  // -- Direct access -------------------------------------------------------------------
  // The stored record of a handle (null for a null handle or without storage).
  template <class Rec>
  Rec* Record(void* handle) const {
    return static_cast<Rec*>(RecordOf(handle));
  }
  // A Contara list node is its two links followed by the record (Contara/TNodeList.h): the record of
  // a handle is found without a call, which the walks and splits do millions of times.
  void* RecordOf(void* handle) const {
    if (handle == nullptr || list_ == nullptr) return nullptr;
    return static_cast<Contara::TListLinks*>(handle) + 1;
  }
  // The enumeration of the three lists: calls proc(record, handle, user) for every item from the head
  // with a fresh public record of type Public that `fill(handle, record)` fills, then runs
  // `after(handle, record)`. The successor is read before the call, so the callback may delete its own
  // item. kInvalidArg for a null procedure; kOk without calls when there is no storage.
  template <class Public, class Proc, class Fill, class After>
  int32_t Enumerate(Proc proc, void* user, Fill fill, After after) const {
    if (proc == nullptr) return Fundal::kInvalidArg;
    for (void* h = First(); h != nullptr;) {
      void* const next = Next(h);
      Public record{};
      record.size = sizeof record;
      fill(h, record);
      proc(&record, h, user);
      after(h, record);
      h = next;
    }
    return Fundal::kOk;
  }

  void* First() const;
  void* Last() const;
  void* Next(void* handle) const;
  void* Prev(void* handle) const;

private:
  Contara::IRecList* list_ = nullptr;
  uint32_t indexOffset_;
};

// The handles of any TIN list (points, edges, triangles) in its order, read through its positional
// HandleByIndex, which walks on from the last position; kOutOfMemory when the table cannot grow.
template <class List>
int32_t PositionalHandles(List* list, std::vector<void*>& out) {
  uint32_t count = 0;
  list->GetCount(&count);
  try {
    out.assign(count, nullptr);
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
  for (uint32_t i = 0; i < count; ++i) list->HandleByIndex(i, &out[i]);
  return Fundal::kOk;
}

// Indexed clones keep absolute indices in their handle fields until they are resolved.
inline void* IndexAsHandle(uint32_t index) { return reinterpret_cast<void*>(uintptr_t{index}); }
// The handle a stored index names in a table of handles; null for an index past its end.
inline void* HandleOfIndex(const std::vector<void*>& table, const void* index) {
  const uintptr_t i = reinterpret_cast<uintptr_t>(index);
  return i < table.size() ? table[i] : nullptr;
}

// A handle as the Contara node it is.
inline Contara::TRecListNodeType_Dummy* AsNode(void* handle) {
  return static_cast<Contara::TRecListNodeType_Dummy*>(handle);
}

} // namespace Trimesa
