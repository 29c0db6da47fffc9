// Typed helpers over a record list of `Rec` records for the libraries that keep their tables in
// one: count, make, index, walk and copy out. A null list counts as empty everywhere.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "Contara/IRecListImp.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

inline uint32_t RecordCount(IRecList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}

// A new empty list of `recordSize`-byte records made under the allocation guard; null when memory
// runs out. Free it through the base object model.
inline IRecList* NewRecordList(uint32_t recordSize) {
  // Swapping the handler is a full memory barrier, which waits for every store still in flight: a
  // loaded drawing makes a list per vector, so the swap is left out when there is no handler to clear.
  if (std::get_new_handler() == nullptr) return Toolra::NewNoThrow<IRecListImp>(recordSize);
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<IRecListImp>(recordSize);
}

// `list` as this library's record list, or null when it is another implementation (or null).
inline IRecListImp* OwnRecordList(IRecList* list) {
  if (list == nullptr) return nullptr;
  // The class answers its own identifier with its IRecList base.
  void* own = list->CastTo(&IRecListImp::ClassID);
  return own != nullptr ? static_cast<IRecListImp*>(static_cast<IRecList*>(own)) : nullptr;
}

// Room for `more` appended records in one block (cut from `region` when given) when `list` is this
// library's record list (see IRecListImp::Reserve); nothing otherwise.
inline void ReserveRecords(IRecList* list, uint32_t more, TNodeRegion* region = nullptr) {
  if (IRecListImp* own = OwnRecordList(list); own != nullptr) own->Reserve(more, region);
}

// A new last record of `list` for the caller to write whole at once, before any other call on the
// list: its bytes are left as they were when `list` is this library's record list (see
// IRecListImp::AppendUncleared), zero otherwise. `out` (when given) receives the node. Null when memory
// runs out (the list unchanged) or the list is null.
inline void* AppendRecordToFill(IRecList* list, TRecListNodeType_Dummy** out = nullptr) {
  if (IRecListImp* own = OwnRecordList(list); own != nullptr) return own->AppendUncleared(out);
  if (list == nullptr) return nullptr;
  TRecListNodeType_Dummy* node = nullptr;
  void* record = nullptr;
  if (list->Append(nullptr, &node) != Fundal::kOk || list->GetDataEx(node, &record) != Fundal::kOk)
    return nullptr;
  if (out != nullptr) *out = node;
  return record;
}

// The record at `index`, or null when there is none.
template <class Rec>
Rec* RecordAt(IRecList* list, uint32_t index) {
  void* record = nullptr;
  if (list == nullptr || list->GetData(index, &record) != Fundal::kOk) return nullptr;
  return static_cast<Rec*>(record);
}

// Calls fn(record) for every record from first to last, walking the links (the cache is not used).
template <class Rec, class Fn>
void ForEachRecord(IRecList* list, Fn&& fn) {
  if (list == nullptr) return;
  TRecListNodeType_Dummy* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* record = nullptr;
    list->GetDataEx(node, &record);
    fn(*static_cast<Rec*>(record));
  }
}

// A copy of every record in order, in contiguous memory for the loops that work on it. Compiled into the
// caller: like the vector it answers, it throws std::bad_alloc when memory runs out, and the caller's
// entry point turns that into its failure answer.
template <class Rec>
std::vector<Rec> RecordsOf(IRecList* list) {
  std::vector<Rec> records;
  records.reserve(RecordCount(list));
  ForEachRecord<Rec>(list, [&](const Rec& r) { records.push_back(r); });
  return records;
}

} // namespace Contara
