// The list machinery shared by the record list and the pointer list: node blocks with a pool of spare
// nodes, the one-entry last-access cache and its upkeep, indexed walks, sorted insertion, the stable
// merge sort and the hand-over of node chains. The two lists differ only in what a node carries, which
// `Traits` states:
//   Handle          the opaque node handle type of the list's interface;
//   ClearProc       its clear procedure type (element, handle, user);
//   kStoresPointer  false: the payload is a record and callbacks get its address; true: the payload
//                   is one pointer and callbacks get the pointer itself.
// The operations carry the contracts of IRecList / IPtrList; the member definitions live in
// TNodeListBody.h, which only the two list implementations include.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Contara/TNodeArena.h"

namespace Contara {

// The links at the start of every node block; the payload follows them.
struct TListLinks {
  TListLinks* prev;
  TListLinks* next;
};

// Index reported for "no cache" and "not found".
inline constexpr uint32_t kNoListIndex = 0xFFFFFFFF;

// Where an indexed walk starts, and how many links it follows from there.
enum class EListWalkOrigin { kFirst, kCache, kLast };
struct TListWalkPlan {
  EListWalkOrigin origin;
  uint32_t steps;
  bool forward;
  bool operator==(const TListWalkPlan&) const = default;
};

// The shortest walk to `index` (< count). With a cache the walk starts at the nearest of the cached
// node, the first and the last node; a tie beyond the cache goes back from the last node and a tie
// before it forward from the first. Without a cache the nearer end is taken, ties from the first.
constexpr TListWalkPlan PlanListWalk(uint32_t count, bool hasCache, uint32_t cacheIndex, uint32_t index) {
  const uint32_t fromLast = count - 1 - index;
  if (!hasCache) {
    if (fromLast < index) return {EListWalkOrigin::kLast, fromLast, false};
    return {EListWalkOrigin::kFirst, index, true};
  }
  if (index == cacheIndex) return {EListWalkOrigin::kCache, 0, true};
  if (index > cacheIndex) {
    if (count - index > index - cacheIndex) return {EListWalkOrigin::kCache, index - cacheIndex, true};
    return {EListWalkOrigin::kLast, fromLast, false};
  }
  if (cacheIndex - index < index) return {EListWalkOrigin::kCache, cacheIndex - index, false};
  return {EListWalkOrigin::kFirst, index, true};
}

template <class Traits>
class TNodeList {
public:
  using Handle = typename Traits::Handle;
  using ClearProc = typename Traits::ClearProc;

  explicit TNodeList(uint32_t payloadSize) : payloadSize_(payloadSize) {}
  // Clears with the clear procedure called for every element, then frees the pool.
  ~TNodeList();
  TNodeList(const TNodeList&) = delete;
  TNodeList& operator=(const TNodeList&) = delete;

  // -- Options and pool
  uint32_t PayloadSize() const { return payloadSize_; }
  int32_t SetPayloadSize(uint32_t size);
  bool Pooling() const { return pooling_; }
  void SetPooling(bool on);
  uint32_t PoolLimit() const { return poolLimit_; }
  void SetPoolLimit(uint32_t limit) { poolLimit_ = limit; }
  int32_t ClearNodePool();
  // Room for `more` appended nodes in one block (see TNodeArena::Reserve); a hint: false when the heap
  // had no such block, and every node still asks the allocation hook when it is taken.
  bool Reserve(uint32_t more, TNodeRegion* region);

  // -- Insertion
  int32_t Append(const void* element, Handle** out);
  // As Append, but the new node's payload keeps whatever bytes its memory held: for a caller that
  // writes the whole element at once, before any other call on the list.
  int32_t AppendUncleared(Handle** out);
  int32_t Prepend(const void* element, Handle** out);
  int32_t InsertEx(const void* element, Handle* after, Handle** out);
  int32_t Insert(const void* element, uint32_t index, Handle** out);
  template <class Proc>
  int32_t InsertSorted(const void* element, Proc proc, const void* user, Handle** out);

  // -- Node chains; `List` is the list's own interface
  // The chain stays in this list's blocks: valid while the list lives.
  int32_t ReleaseControl(Handle** first, Handle** last);
  // `compatible()` answers kOk when the nodes of a non-empty `other` may join this list; `otherNodes`
  // is the machinery behind `other` (null: another implementation, whose nodes cannot join, kInvalidArg).
  // The blocks of `other` come along with its nodes (shared with `other` while nodes it unlinked live
  // there); its spare nodes are cut anew from fresh blocks.
  template <class List, class Check>
  int32_t Concat(List* other, Check compatible, TNodeList* otherNodes);

  // -- Removal
  int32_t RemovePointer(const void* pointer, int32_t clear);
  int32_t RemoveRange(uint32_t start, uint32_t count, int32_t clear);
  // The unlinked node stays valid while the list lives; the list frees its memory with its blocks.
  int32_t RemoveLink(Handle* node);
  int32_t RemoveNode(Handle* node, int32_t clear);

  // -- Whole list
  int32_t Reverse();
  template <class List>
  int32_t CopyFrom(List* source);
  template <class List>
  int32_t AppendFrom(List* source, uint32_t start, uint32_t count);

  // -- Access and search
  int32_t Get(uint32_t index, Handle** out);
  int32_t GetNext(Handle* node, Handle** out);
  int32_t GetPrev(Handle* node, Handle** out);
  // First element from the head for which `matches(element)` holds; the cache is not touched.
  template <class Pred>
  int32_t FindFirst(Pred matches, Handle** out);
  template <class Proc>
  int32_t FindCustom(const void* key, Proc proc, const void* user, uint32_t* index, Handle** out);
  // The cached element first, then the first from the head for which `matches(element)` holds.
  template <class Pred>
  int32_t FindIndex(Pred matches, uint32_t* index);
  int32_t GetNodeIndex(Handle* node, uint32_t* index);
  int32_t GetLast(Handle** out);
  int32_t GetFirst(Handle** out);
  int32_t GetCount(uint32_t* count) const;
  int32_t CheckCount(uint32_t min, uint32_t max) const;

  // -- Walks and ordering
  template <class Proc, class... Extra>
  int32_t ForEach(Proc proc, void* user, Extra... extra);
  int32_t SwapNodes(Handle* a, Handle* b);
  template <class Compare>
  int32_t Sort(Compare proc, void* user);

  // -- Element data
  int32_t GetData(uint32_t index, void** element);
  int32_t CopyData(uint32_t index, void* destination);
  int32_t GetDataEx(Handle* node, void** element);
  int32_t CopyDataEx(Handle* node, void* destination);
  int32_t SetData(uint32_t index, const void* element);
  int32_t SetDataEx(Handle* node, const void* element);

  // -- Clearing and the cache
  int32_t Clear(int32_t clear);
  int32_t IsEmpty() const;
  int32_t Pack();
  int32_t GetClearProc(ClearProc* proc, void** user) const;
  int32_t SetClearProc(ClearProc proc, void* user);
  int32_t GetLastAccess(Handle** out, uint32_t* index) const;
  int32_t MoveToHead(Handle* node);
  int32_t MoveToTail(Handle* node);

private:
  static TListLinks* ToNode(Handle* handle) { return reinterpret_cast<TListLinks*>(handle); }
  static Handle* ToHandle(TListLinks* node) { return reinterpret_cast<Handle*>(node); }
  static unsigned char* Payload(TListLinks* node) { return reinterpret_cast<unsigned char*>(node + 1); }

  // Bytes of a node: the links and the payload, rounded up to the arena's alignment.
  size_t NodeBytes() const;
  void* Element(TListLinks* node) const;
  void Store(TListLinks* node, const void* element);

  TListLinks* AllocNode();
  void FreeNode(TListLinks* node);
  // Pools `spare` nodes cut from the arena, without asking the allocation hook; fewer when the heap
  // runs out (a smaller pool only costs later allocations).
  void RefillPool(uint32_t spare);
  void InvalidateLastAccess();
  void SetLastAccess(TListLinks* node, uint32_t index);
  bool HasLastAccess() const { return lastNode_ != nullptr; }

  TListLinks* NodeAt(uint32_t index);
  void LinkFirst(TListLinks* node);
  void LinkLast(TListLinks* node);
  void LinkBefore(TListLinks* node, TListLinks* before);
  void LinkAfter(TListLinks* node, TListLinks* after);
  void Detach(TListLinks* node);
  void DetachKeepingCache(TListLinks* node);
  void CallClear(TListLinks* node, int32_t clear);
  void FreeChain(TListLinks* node, int32_t clear);
  template <class List>
  int32_t AppendRun(List* source, Handle* from, uint32_t n);

  // Declared first, so that it is destroyed last, after the destructor cleared the list.
  TNodeArena arena_;
  uint32_t payloadSize_;
  bool pooling_ = false;
  uint32_t poolLimit_ = 64;
  uint32_t pooledCount_ = 0;
  TListLinks* poolHead_ = nullptr;
  TListLinks* first_ = nullptr;
  TListLinks* last_ = nullptr;
  uint32_t count_ = 0;
  TListLinks* lastNode_ = nullptr;
  uint32_t lastIndex_ = kNoListIndex;
  ClearProc clearProc_ = nullptr;
  void* clearUser_ = nullptr;
};

} // namespace Contara
