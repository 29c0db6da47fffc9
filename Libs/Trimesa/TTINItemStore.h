// The storage behind the point, edge and triangle lists: a doubly linked list of stored records (core
// record and absolute index, TINRecords.h) whose nodes are carved from blocks, and the handle
// operations the three lists share.
//
// A handle is a node: its two links followed by the record, the layout of a Contara list node
// (Contara/TNodeList.h). Nodes come from blocks of growing size, handed out in address order from the
// newest block; a node whose item is deleted goes to a free list and is handed out first again, so a
// handle may be reused; the blocks are freed when the store is cleared
// or destroyed. Under AddressSanitizer a free node is poisoned, so a stale handle still shows.
//
// Without storage (its creation failed for want of memory) every operation answers kInvalidArg with
// handle outputs null and index outputs kTINNoIndex, except GetCount, which reports 0 and answers kOk.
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
  using TLinks = Contara::TListLinks;

  // A list of `recordSize`-byte records holding the absolute index at `indexOffset`; `clearProc` is
  // called with `user` for every record freed.
  TTINItemStore(uint32_t recordSize, uint32_t indexOffset, Contara::TRecListClearProc clearProc, void* user);
  ~TTINItemStore();
  TTINItemStore(const TTINItemStore&) = delete;
  TTINItemStore& operator=(const TTINItemStore&) = delete;

  bool HasStorage() const { return list_ != nullptr; }

  // -- Handle operations --------------------------------------------------------
  int32_t GetCount(uint32_t* out) const;
  uint32_t Count() const { return list_ != nullptr ? list_->count : 0; }
  // The handle at a position, walking from the nearest of the head, the tail and the last position
  // asked for. kInvalidArg (*out null) past the end.
  int32_t HandleByIndex(uint32_t index, void** out) const;
  // kFailed (kTINNoIndex) for a handle not in this list.
  int32_t IndexByHandle(void* handle, uint32_t* out) const;
  int32_t GetPrevByHandle(void* handle, void** out) const;
  int32_t GetNextByHandle(void* handle, void** out) const;
  // Removes the item; the clear procedure frees its record.
  int32_t Delete(void* handle);
  // Appends every handle in list order; stops at the first failing append with its code. No storage:
  // kOk with nothing appended.
  int32_t CopyHandlesToList(Contara::IPtrList* destination) const;

  // -- Changing the list ------------------------------------------------------------
  // A new node at the tail (head) holding a copy of `record`, or zeros for null. kOutOfMemory (*out
  // null) when no node can be had; kInvalidArg without storage.
  int32_t Append(const void* record, void** out);
  int32_t Prepend(const void* record, void** out);
  // A new node at the tail (head) holding `record`, a whole stored record of this store written in
  // place: the node is not zeroed first. Codes as Append; kInvalidArg for a record of another size.
  template <class Rec>
  int32_t AppendRecord(const Rec& record, void** out, bool atHead = false) {
    if (out != nullptr) *out = nullptr;
    if (list_ == nullptr || sizeof(Rec) != recordSize_) return Fundal::kInvalidArg;
    TLinks* node = TakeNode();
    if (node == nullptr) return Fundal::kOutOfMemory;
    ::new (static_cast<void*>(node + 1)) Rec(record);
    if (atHead) {
      LinkFirst(node);
    } else {
      LinkLast(node);
    }
    if (out != nullptr) *out = node;
    return Fundal::kOk;
  }
  void MoveToHead(void* handle);
  // Removes every item, the clear procedure freeing each record, and frees the blocks.
  void Clear();
  // Stable sort of the records: `proc` answers above 0 when its first record belongs after the second.
  // Handles stay. kOutOfMemory when the working table cannot be made.
  int32_t Sort(Contara::TRecListCompareProc proc, void* user);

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
  void* RecordOf(void* handle) const {
    if (handle == nullptr || list_ == nullptr) return nullptr;
    return static_cast<TLinks*>(handle) + 1;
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

  // Fetches the node of a handle into the cache, for a read a little later: the whole node, whose
  // record may reach into a second cache line.
  void Prefetch(const void* handle) const {
    const auto* node = static_cast<const char*>(handle);
    __builtin_prefetch(node);
    __builtin_prefetch(node + nodeSize_ - 1);
  }

  void* First() const { return list_ != nullptr ? list_->first : nullptr; }
  void* Last() const { return list_ != nullptr ? list_->last : nullptr; }
  static void* Next(void* handle) { return handle != nullptr ? static_cast<TLinks*>(handle)->next : nullptr; }
  static void* Prev(void* handle) { return handle != nullptr ? static_cast<TLinks*>(handle)->prev : nullptr; }

 private:
  struct TBlock {
    TBlock* next;
    uint32_t nodes;
    uint32_t header;  // bytes from the block's start to its first node
  };
  struct TList {
    TLinks* first = nullptr;
    TLinks* last = nullptr;
    uint32_t count = 0;
    TLinks* spare = nullptr;  // freed nodes, linked through `next`
    TBlock* blocks = nullptr;
    uint32_t nextBlockNodes;
    // The newest block's nodes not yet handed out: a new block is not walked node by node.
    unsigned char* fresh = nullptr;
    unsigned char* freshEnd = nullptr;
    // The last position HandleByIndex reached, so that walks in order stay short.
    mutable TLinks* cached = nullptr;
    mutable uint32_t cachedIndex = 0;
  };

  // A node off the free list or the newest block, links null, record unwritten; null when no block
  // can be had.
  TLinks* TakeNode();
  TLinks* NewNode(const void* record);
  void FreeNode(TLinks* node);
  bool Grow();
  void Unlink(TLinks* node);
  void LinkFirst(TLinks* node);
  void LinkLast(TLinks* node);

  TList* list_ = nullptr;
  uint32_t recordSize_;
  uint32_t nodeSize_;
  uint32_t indexOffset_;
  Contara::TRecListClearProc clearProc_;
  void* user_;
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
