// Member definitions of TNodeList, included only by the record list and the pointer list.
#pragma once

#include "Contara/TNodeList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {

// The memory ahead of a walk. A list filled by appends lies in memory in its own order, one block
// after another: asking early for the cache lines ahead of the node being visited lets the misses of a
// whole short list (a polyline's vertices) overlap instead of coming one link at a time, and keeps a
// long walk a window ahead. The lines asked for stay within the bytes such a list would span from its
// first node. Hints only (never read), so a list laid out otherwise costs nothing but the fetches.
class TListPrefetch {
public:
  // `bytes`: the list's nodes (count times node bytes); their blocks' headers are allowed for.
  TListPrefetch(const void* first, size_t bytes)
      : ahead_(reinterpret_cast<uintptr_t>(first)), end_(ahead_ + bytes + bytes / 2) {
    Pass(first);
  }
  // Asks for the lines up to the window ahead of `node` (null: none).
  void Pass(const void* node) {
    // An empty list passes null as its first node, which leaves `ahead_` and `end_` at 0, and the
    // null follower of the last node ends here too.
    const auto at = reinterpret_cast<uintptr_t>(node);
    if (at == 0) return;
    // `ahead_` moves forward only. A node lying behind it has no lines asked for twice, and a node
    // further ahead skips the lines in between.
    ahead_ = std::max(ahead_, at);
    // A first node at address A asks for 16 lines, up to A + 1024, if the list spans that much; a
    // next node at A + 64 then adds just one. Once a node lies at or past `end_`, the rest of the
    // walk asks for nothing.
    for (const uintptr_t until = std::min(at + kWindowBytes, end_); ahead_ < until; ahead_ += kLineBytes)
      __builtin_prefetch(reinterpret_cast<const void*>(ahead_));
  }

private:
  static constexpr uintptr_t kLineBytes = 64;
  static constexpr uintptr_t kWindowBytes = 1024;
  // The first address not asked for yet.
  uintptr_t ahead_;
  // One past the last byte worth asking for: 4800 bytes of nodes put it 7200 past the first node,
  // the extra half being the allowance for block headers.
  uintptr_t end_;
};

// -- Construction ----------------------------------------------------------------

template <class Traits>
TNodeList<Traits>::~TNodeList() {
  // The order matters: clearing may put the freed nodes into the pool, so the pool is emptied
  // after it. The argument 1 lets the clear procedure see each remaining element.
  Clear(1);
  ClearNodePool();
}

// -- Options and pool ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::SetPayloadSize(uint32_t size) {
  // Linked nodes were made for the old size, and Store and the copy methods go by `payloadSize_`
  // alone, so the size is fixed while the list holds elements.
  if (count_ != 0) return Fundal::kFailed;
  if (size != payloadSize_) {
    // Every spare node must have the current size.
    ClearNodePool();
    // Runs after the pool was emptied, because that step hands the spare nodes, still of the old
    // size, to the arena.
    arena_.DropGivenBack();
    payloadSize_ = size;
  }
  return Fundal::kOk;
}

template <class Traits>
void TNodeList<Traits>::SetPooling(bool on) {
  pooling_ = on;
  if (!on) ClearNodePool();
}

// Gives each spare node to the arena. The exchange moves `poolHead_` to the follower before the
// arena receives the node, so a node's link is not read once it has been given away.
template <class Traits>
int32_t TNodeList<Traits>::ClearNodePool() {
  while (poolHead_ != nullptr) arena_.Give(std::exchange(poolHead_, poolHead_->next));
  pooledCount_ = 0;
  return Fundal::kOk;
}

// Links plus payload, rounded up to the node alignment. With 16 bytes of links, a 20-byte payload
// and an alignment of 16, (16 + 20 + 15) / 16 is 3, so a node takes 48 bytes. The payload size is
// widened first so that the sum is made in size_t.
template <class Traits>
size_t TNodeList<Traits>::NodeBytes() const {
  constexpr size_t kAlign = TNodeArena::kNodeAlign;
  return (sizeof(TListLinks) + size_t{payloadSize_} + kAlign - 1) / kAlign * kAlign;
}

template <class Traits>
bool TNodeList<Traits>::Reserve(uint32_t more, TNodeRegion* region) {
  return arena_.Reserve(more, NodeBytes(), region);
}

// Answers a node that is not linked or counted yet, or null when memory runs out. Its payload
// holds whatever bytes were there before, so the caller must fill it before anything reads it.
template <class Traits>
TListLinks* TNodeList<Traits>::AllocNode() {
  TListLinks* node = nullptr;
  if (pooling_ && poolHead_ != nullptr) {
    node = std::exchange(poolHead_, poolHead_->next);
    --pooledCount_;
  } else {
    // Asked once per node, where the list used to call the heap, so that the "out of memory" paths of
    // every caller fail at the same allocation as before. The arena calls malloc, which never calls the
    // new-handler, so no allocation guard either.
    if (Fundal::AllocationShouldFail()) return nullptr;
    node = static_cast<TListLinks*>(arena_.Take(NodeBytes()));
    if (node == nullptr) return nullptr;
  }
  // Store fills the payload right after, so only the links are cleared here: clearing the whole node
  // first wrote every appended record twice.
  std::memset(static_cast<void*>(node), 0, sizeof(TListLinks));
  return node;
}

// Takes a node that is already out of the list: its links are overwritten here, so a caller that
// walks on must have read `next` beforehand. The pool works as a stack and takes nodes up to
// `poolLimit_`; the others go to the arena.
template <class Traits>
void TNodeList<Traits>::FreeNode(TListLinks* node) {
  if (pooling_ && pooledCount_ < poolLimit_) {
    node->prev = nullptr;
    node->next = poolHead_;
    poolHead_ = node;
    ++pooledCount_;
    return;
  }
  arena_.Give(node);
}

// Puts `spare` new nodes into the pool for Concat. Running out of memory just ends the loop with
// fewer spares, since AllocNode asks the arena whenever the pool is empty.
template <class Traits>
void TNodeList<Traits>::RefillPool(uint32_t spare) {
  for (; spare > 0; --spare) {
    auto* node = static_cast<TListLinks*>(arena_.Take(NodeBytes()));
    if (node == nullptr) return;
    node->prev = nullptr;
    node->next = poolHead_;
    poolHead_ = node;
    ++pooledCount_;
  }
}

// -- Element payload ----------------------------------------------------------------

template <class Traits>
void* TNodeList<Traits>::Element(TListLinks* node) const {
  // For a pointer list the element is the pointer kept in the payload; for a record list it is the
  // address of the payload itself, so writing through it changes the record in place. The copy
  // reads the pointer without assuming that the payload bytes are a pointer object.
  if constexpr (Traits::kStoresPointer) {
    void* pointer;
    std::memcpy(&pointer, Payload(node), sizeof pointer);
    return pointer;
  } else {
    return Payload(node);
  }
}

// The reverse of Element. A pointer list keeps the value of `element` itself, null included, and
// so needs a payload with room for a pointer. A record list copies `payloadSize_` bytes from it,
// or zeroes the record when it is null.
template <class Traits>
void TNodeList<Traits>::Store(TListLinks* node, const void* element) {
  if constexpr (Traits::kStoresPointer) {
    std::memcpy(Payload(node), &element, sizeof element);
  } else if (element != nullptr) {
    std::memcpy(Payload(node), element, payloadSize_);
  } else {
    std::memset(Payload(node), 0, payloadSize_);
  }
}

// -- Links and the cache ----------------------------------------------------------------

template <class Traits>
void TNodeList<Traits>::InvalidateLastAccess() {
  lastNode_ = nullptr;
  lastIndex_ = kNoListIndex;
}

// The two fields change together: `lastIndex_` must be the position of `lastNode_` counted from
// the head. Nothing checks this, so code that shifts positions has to correct the index or drop
// the cache.
template <class Traits>
void TNodeList<Traits>::SetLastAccess(TListLinks* node, uint32_t index) {
  lastNode_ = node;
  lastIndex_ = index;
}

// Needs `index` below `count_`, which the callers check. The walk starts at the head, the tail or
// the cached node, as the plan says, and leaves the cache on the node found, so that a request for
// a nearby index can start from there.
template <class Traits>
TListLinks* TNodeList<Traits>::NodeAt(uint32_t index) {
  const TListWalkPlan plan = PlanListWalk(count_, HasLastAccess(), lastIndex_, index);
  TListLinks* node = plan.origin == EListWalkOrigin::kFirst  ? first_
                     : plan.origin == EListWalkOrigin::kLast ? last_
                                                             : lastNode_;
  for (uint32_t step = 0; step < plan.steps; ++step) node = plan.forward ? node->next : node->prev;
  SetLastAccess(node, index);
  return node;
}

// In an empty list the node becomes `last_` as well. Every position moves up by one, and the
// callers correct the cached index.
template <class Traits>
void TNodeList<Traits>::LinkFirst(TListLinks* node) {
  node->prev = nullptr;
  node->next = first_;
  (first_ != nullptr ? first_->prev : last_) = node;
  first_ = node;
  ++count_;
}

// In an empty list the node becomes `first_` as well. No existing position changes, so the cache
// stays valid without help from the caller.
template <class Traits>
void TNodeList<Traits>::LinkLast(TListLinks* node) {
  node->next = nullptr;
  node->prev = last_;
  (last_ != nullptr ? last_->next : first_) = node;
  last_ = node;
  ++count_;
}

// `before` must be in this list. Its old `prev` is used for the new node and for the predecessor's
// link before it is overwritten, so the assignments cannot be reordered freely. The caller looks
// after the cache.
template <class Traits>
void TNodeList<Traits>::LinkBefore(TListLinks* node, TListLinks* before) {
  node->next = before;
  node->prev = before->prev;
  (before->prev != nullptr ? before->prev->next : first_) = node;
  before->prev = node;
  ++count_;
}

// Mirror of LinkBefore: the old `after->next` is needed until the follower, or `last_`, points to
// the new node.
template <class Traits>
void TNodeList<Traits>::LinkAfter(TListLinks* node, TListLinks* after) {
  node->prev = after;
  node->next = after->next;
  (after->next != nullptr ? after->next->prev : last_) = node;
  after->next = node;
  ++count_;
}

// Unlinks without touching the cache; the caller keeps it valid.
template <class Traits>
void TNodeList<Traits>::Detach(TListLinks* node) {
  (node->prev != nullptr ? node->prev->next : first_) = node->next;
  (node->next != nullptr ? node->next->prev : last_) = node->prev;
  node->prev = nullptr;
  node->next = nullptr;
  --count_;
}

// Unlinks with the cache rule of a removal: the cached node hands the cache to its follower (same
// index) or else its predecessor (index - 1); removing any other node drops the cache.
template <class Traits>
void TNodeList<Traits>::DetachKeepingCache(TListLinks* node) {
  // The position of a node other than the cached one is unknown here, so there is no telling
  // whether the cached index would shift.
  if (node != lastNode_) {
    InvalidateLastAccess();
  } else if (node->next != nullptr) {
    lastNode_ = node->next;
  } else if (node->prev != nullptr) {
    // With five nodes and the last one cached at index 4, the cache moves to the node at index 3.
    SetLastAccess(node->prev, lastIndex_ - 1);
  } else {
    InvalidateLastAccess();
  }
  // Comes last, because Detach clears the links that the cache rule has just followed.
  Detach(node);
}

// Called after the node has left the list and before FreeNode, so the procedure can still read the
// element. A `clear` of 0 skips it even when a procedure is set.
template <class Traits>
void TNodeList<Traits>::CallClear(TListLinks* node, int32_t clear) {
  if (clear != 0 && clearProc_ != nullptr) clearProc_(Element(node), ToHandle(node), clearUser_);
}

// Frees a chain already taken out of the list, so a clear procedure never sees a half-freed list.
template <class Traits>
void TNodeList<Traits>::FreeChain(TListLinks* node, int32_t clear) {
  while (node != nullptr) {
    // Read first, because FreeNode either reuses this link for the pool or gives the node away.
    TListLinks* next = node->next;
    CallClear(node, clear);
    FreeNode(node);
    node = next;
  }
}

// -- Insertion ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::Append(const void* element, Handle** out) {
  Handle* made = nullptr;
  // On failure the list is unchanged and `out` is not written, unlike Prepend, Insert and
  // InsertEx, which set it to null first.
  if (const int32_t answer = AppendUncleared(&made); answer != Fundal::kOk) return answer;
  Store(ToNode(made), element);
  if (out != nullptr) *out = made;
  return Fundal::kOk;
}

// The node is linked and counted while its payload is still unset; a pooled node even holds the
// bytes of an earlier element. The caller must write the payload before anything reads the list.
template <class Traits>
int32_t TNodeList<Traits>::AppendUncleared(Handle** out) {
  TListLinks* node = AllocNode();
  if (node == nullptr) return Fundal::kOutOfMemory;
  LinkLast(node);
  if (out != nullptr) *out = ToHandle(node);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::Prepend(const void* element, Handle** out) {
  if (out != nullptr) *out = nullptr;
  TListLinks* node = AllocNode();
  if (node == nullptr) return Fundal::kOutOfMemory;
  Store(node, element);
  LinkFirst(node);
  // The cached node has moved one place from the head: index 3 becomes 4.
  if (HasLastAccess()) ++lastIndex_;
  if (out != nullptr) *out = ToHandle(node);
  return Fundal::kOk;
}

// A null `after` means the front of the list. The two ends go through Prepend and Append, which
// keep the cache valid.
template <class Traits>
int32_t TNodeList<Traits>::InsertEx(const void* element, Handle* after, Handle** out) {
  if (out != nullptr) *out = nullptr;
  if (after == nullptr) return Prepend(element, out);
  if (ToNode(after) == last_) return Append(element, out);
  TListLinks* node = AllocNode();
  if (node == nullptr) return Fundal::kOutOfMemory;
  Store(node, element);
  LinkAfter(node, ToNode(after));
  // The position of `after` is not known, so the cached index may or may not have shifted.
  InvalidateLastAccess();
  if (out != nullptr) *out = ToHandle(node);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::Insert(const void* element, uint32_t index, Handle** out) {
  if (out != nullptr) *out = nullptr;
  if (index > count_) return Fundal::kInvalidArg;
  if (index == count_) return Append(element, out);
  if (index == 0) return Prepend(element, out);
  TListLinks* node = AllocNode();
  if (node == nullptr) return Fundal::kOutOfMemory;
  Store(node, element);
  // NodeAt finds the node now at `index` and caches it there, but the insertion pushes that node
  // to `index` + 1. The cache is therefore set to the new node right after.
  LinkBefore(node, NodeAt(index));
  SetLastAccess(node, index);
  if (out != nullptr) *out = ToHandle(node);
  return Fundal::kOk;
}

// Asks `proc` about the new element against each stored one from the head, with a last argument of
// 1 at the tail node. An answer of 0 or more moves on, -2 refuses the insertion with kNo, and any
// other negative answer inserts before the node asked about. With 10, 20, 30 stored, a new 25 that
// gets 1, 1, -1 goes before 30.
template <class Traits>
template <class Proc>
int32_t TNodeList<Traits>::InsertSorted(const void* element, Proc proc, const void* user, Handle** out) {
  if (out != nullptr) *out = nullptr;
  if (proc == nullptr) return Fundal::kInvalidArg;
  if (count_ == 0) return Append(element, out);
  void* newElement = const_cast<void*>(element);
  auto ask = [&](TListLinks* node) {
    return proc(newElement, Element(node), user, node == last_ ? 1 : 0);
  };
  TListLinks* node = first_;
  int32_t answer = ask(node);
  while (node->next != nullptr && answer >= 0) {
    node = node->next;
    answer = ask(node);
  }
  // Tested first, because -2 ends the walk like any other negative answer.
  if (answer == -2) return Fundal::kNo;
  // The walk stopped at the tail without a negative answer, so the new element belongs behind
  // everything; an equal element thus lands after the stored ones.
  if (node == last_ && answer >= 0) return Append(element, out);
  if (node == first_ && answer == -1) return Prepend(element, out);
  TListLinks* fresh = AllocNode();
  if (fresh == nullptr) return Fundal::kOutOfMemory;
  InvalidateLastAccess();
  Store(fresh, element);
  LinkBefore(fresh, node);
  if (out != nullptr) *out = ToHandle(fresh);
  return Fundal::kOk;
}

// -- Node chains ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::ReleaseControl(Handle** first, Handle** last) {
  // Hands the whole chain to the caller without freeing nodes or calling the clear procedure. The
  // nodes still lie in this list's arena, which is why Concat adopts that arena before taking the
  // chain. An empty list answers two null ends and kOk.
  if (first == nullptr || last == nullptr) return Fundal::kInvalidArg;
  *first = ToHandle(std::exchange(first_, nullptr));
  *last = ToHandle(std::exchange(last_, nullptr));
  count_ = 0;
  InvalidateLastAccess();
  return Fundal::kOk;
}

// Moves the nodes of `other` to the end of this list without copying elements; `other` is left
// empty. The null checks, the compatibility check and the adoption come before its chain is
// released, so a failure in any of them leaves both lists with their elements.
template <class Traits>
template <class List, class Check>
int32_t TNodeList<Traits>::Concat(List* other, Check compatible, TNodeList* otherNodes) {
  if (other == nullptr) return Fundal::kInvalidArg;
  uint32_t otherCount = 0;
  if (int32_t rc = other->GetCount(&otherCount); rc != Fundal::kOk) return rc;
  if (otherCount == 0) return Fundal::kOk;
  if (otherNodes == nullptr) return Fundal::kInvalidArg;
  if (int32_t rc = compatible(); rc != Fundal::kOk) return rc;
  if (otherNodes != this) {
    // The moved nodes live in the other list's blocks, which must live as long as this list now, and
    // as long as the other list too while nodes it unlinked live there. Its spare nodes live there as
    // well: the other list gets as many new ones.
    const uint32_t spare = otherNodes->pooledCount_;
    otherNodes->ClearNodePool();
    // What is out of the arena beyond the listed nodes are nodes unlinked but not freed, as after
    // RemoveLink. With 12 out and 10 in the list, 2 remain. The pool had to be emptied first, or
    // its spares would be counted too.
    const bool adopted = arena_.Adopt(otherNodes->arena_, otherNodes->arena_.Out() - otherCount);
    // Done even when the adoption failed, so the other list gets its spares back either way.
    otherNodes->RefillPool(spare);
    if (!adopted) return Fundal::kOutOfMemory;
  }
  Handle* chainFirst = nullptr;
  Handle* chainLast = nullptr;
  if (int32_t rc = other->ReleaseControl(&chainFirst, &chainLast); rc != Fundal::kOk) return rc;
  // Checked only now: when `other` is this list, its chain has just been released and this list is
  // empty, so the chain simply becomes the whole list again.
  if (count_ != 0) {
    // The old tail keeps its position after the join, so it makes a valid cache entry next to the
    // seam.
    SetLastAccess(last_, count_ - 1);
    last_->next = ToNode(chainFirst);
    ToNode(chainFirst)->prev = last_;
  } else {
    InvalidateLastAccess();
    first_ = ToNode(chainFirst);
  }
  last_ = ToNode(chainLast);
  // When a list of 4 is joined to itself, releasing the chain has set `count_` to 0, and this
  // brings it back to 4.
  count_ += otherCount;
  return Fundal::kOk;
}

// -- Removal ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::RemovePointer(const void* pointer, int32_t clear) {
  TListLinks* node = nullptr;
  // The cached node is tried before the walk, so when the same pointer is stored more than once,
  // the cached occurrence goes and not necessarily the first.
  if (HasLastAccess() && Element(lastNode_) == pointer) {
    node = lastNode_;
    DetachKeepingCache(node);
  } else {
    uint32_t position = 0;
    for (node = first_; node != nullptr && Element(node) != pointer; node = node->next) ++position;
    if (node == nullptr) return Fundal::kFailed;
    // Plain Detach is enough, since the walk has counted the position and the cache can be
    // corrected instead of dropped.
    Detach(node);
    // The cached node is another one; it stays, one place nearer the head when the removal was
    // before it.
    if (HasLastAccess() && position < lastIndex_) --lastIndex_;
  }
  CallClear(node, clear);
  FreeNode(node);
  return Fundal::kOk;
}

// Removes up to `count` nodes, stopping at the tail; kNoListIndex as the count means all the rest.
// A `start` past the end is an error, so an empty list answers kInvalidArg.
template <class Traits>
int32_t TNodeList<Traits>::RemoveRange(uint32_t start, uint32_t count, int32_t clear) {
  if (start >= count_) return Fundal::kInvalidArg;
  TListLinks* node = NodeAt(start);
  for (uint32_t removed = 0; node != nullptr && (count == kNoListIndex || removed < count); ++removed) {
    // Held while the clear procedure runs, so that procedure must not free the following node.
    TListLinks* next = node->next;
    RemoveNode(ToHandle(node), clear);
    node = next;
  }
  InvalidateLastAccess();
  return Fundal::kOk;
}

// Takes the node out without freeing it or calling the clear procedure; its payload stays readable
// through the handle. The node must belong to this list, which is not checked.
template <class Traits>
int32_t TNodeList<Traits>::RemoveLink(Handle* node) {
  if (node == nullptr) return Fundal::kInvalidArg;
  DetachKeepingCache(ToNode(node));
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::RemoveNode(Handle* node, int32_t clear) {
  if (int32_t rc = RemoveLink(node); rc != Fundal::kOk) return rc;
  CallClear(ToNode(node), clear);
  FreeNode(ToNode(node));
  return Fundal::kOk;
}

// -- Whole list ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::Reverse() {
  // After the swap the old `next` sits in `prev`, so stepping through `prev` still goes towards
  // the old tail.
  for (TListLinks* node = first_; node != nullptr; node = node->prev) std::swap(node->prev, node->next);
  std::swap(first_, last_);
  InvalidateLastAccess();
  return Fundal::kOk;
}

// Appends `n` elements starting at `from`. An error stops it midway, and the elements appended so
// far stay in the list. Each element goes through Append, so this list makes its own nodes.
template <class Traits>
template <class List>
int32_t TNodeList<Traits>::AppendRun(List* source, Handle* from, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    void* element = nullptr;
    if (int32_t rc = source->GetDataEx(from, &element); rc != Fundal::kOk) return rc;
    if (int32_t rc = Append(element, nullptr); rc != Fundal::kOk) return rc;
    if (int32_t rc = source->GetNext(from, &from); rc != Fundal::kOk) return rc;
  }
  return Fundal::kOk;
}

// This list is emptied, with the clear procedure, before the source is asked for anything, so a
// later failure leaves it empty or partly filled and not as it was.
template <class Traits>
template <class List>
int32_t TNodeList<Traits>::CopyFrom(List* source) {
  Clear(1);
  uint32_t n = 0;
  if (int32_t rc = source->GetCount(&n); rc != Fundal::kOk) return rc;
  Handle* from = nullptr;
  if (int32_t rc = source->GetFirst(&from); rc != Fundal::kOk) return rc;
  return AppendRun(source, from, n);
}

template <class Traits>
template <class List>
int32_t TNodeList<Traits>::AppendFrom(List* source, uint32_t start, uint32_t count) {
  uint32_t n = 0;
  if (int32_t rc = source->GetCount(&n); rc != Fundal::kOk) return rc;
  Handle* from = nullptr;
  // The lookup comes before the subtraction below, which relies on it to turn down a `start`
  // beyond the source's count. With 10 elements, a start of 7 and a count of 5, 3 are appended.
  if (int32_t rc = source->Get(start, &from); rc != Fundal::kOk) return rc;
  // The run is fixed before anything is appended, so appending a list to itself ends.
  return AppendRun(source, from, std::min(count, n - start));
}

// -- Access and search ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::Get(uint32_t index, Handle** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = nullptr;
  if (index >= count_) return Fundal::kInvalidArg;
  *out = ToHandle(NodeAt(index));
  return Fundal::kOk;
}

// The last node answers a null handle with kOk, so a walk ends on the handle and not on the code.
// The cache is neither used nor changed.
template <class Traits>
int32_t TNodeList<Traits>::GetNext(Handle* node, Handle** out) {
  if (node == nullptr || out == nullptr) return Fundal::kInvalidArg;
  *out = ToHandle(ToNode(node)->next);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::GetPrev(Handle* node, Handle** out) {
  if (node == nullptr || out == nullptr) return Fundal::kInvalidArg;
  *out = ToHandle(ToNode(node)->prev);
  return Fundal::kOk;
}

// No match answers kNo and a null handle. Unlike FindCustom, a match is not cached.
template <class Traits>
template <class Pred>
int32_t TNodeList<Traits>::FindFirst(Pred matches, Handle** out) {
  TListLinks* node = first_;
  while (node != nullptr && !matches(Element(node))) node = node->next;
  if (out != nullptr) *out = ToHandle(node);
  return node != nullptr ? Fundal::kOk : Fundal::kNo;
}

// `proc` answers 0 for a match and -2 to give up; any other value goes on to the next node. A
// match is cached at its position, so a following access by index can start there.
template <class Traits>
template <class Proc>
int32_t TNodeList<Traits>::FindCustom(const void* key, Proc proc, const void* user, uint32_t* index,
                                      Handle** out) {
  if (proc == nullptr) return Fundal::kInvalidArg;
  auto answer = [&](TListLinks* node, uint32_t position, int32_t code) {
    if (index != nullptr) *index = position;
    if (out != nullptr) *out = ToHandle(node);
    return code;
  };
  uint32_t position = 0;
  for (TListLinks* node = first_; node != nullptr; node = node->next, ++position) {
    const int32_t verdict = proc(Element(node), key, user);
    if (verdict == 0) {
      SetLastAccess(node, position);
      return answer(node, position, Fundal::kOk);
    }
    // Giving up answers kOk like a match, but with a null node and kNoListIndex, so callers have
    // to look at those and not at the code alone.
    if (verdict == -2) return answer(nullptr, kNoListIndex, Fundal::kOk);
  }
  return answer(nullptr, kNoListIndex, Fundal::kNo);
}

template <class Traits>
template <class Pred>
int32_t TNodeList<Traits>::FindIndex(Pred matches, uint32_t* index) {
  if (index == nullptr) return Fundal::kInvalidArg;
  // The cached element is tried first, so with several matches the answer can be a later one than
  // the first.
  if (HasLastAccess() && matches(Element(lastNode_))) {
    *index = lastIndex_;
    return Fundal::kOk;
  }
  uint32_t position = 0;
  for (TListLinks* node = first_; node != nullptr; node = node->next, ++position) {
    if (matches(Element(node))) {
      *index = position;
      return Fundal::kOk;
    }
  }
  *index = kNoListIndex;
  return Fundal::kNo;
}

// Costs a walk from the head unless the node is the cached one. A node that is not in the list
// answers kFailed and kNoListIndex.
template <class Traits>
int32_t TNodeList<Traits>::GetNodeIndex(Handle* node, uint32_t* index) {
  if (node == nullptr || index == nullptr) return Fundal::kInvalidArg;
  if (ToNode(node) == lastNode_) {
    *index = lastIndex_;
    return Fundal::kOk;
  }
  uint32_t position = 0;
  for (TListLinks* walk = first_; walk != nullptr; walk = walk->next, ++position) {
    if (walk == ToNode(node)) {
      *index = position;
      return Fundal::kOk;
    }
  }
  *index = kNoListIndex;
  return Fundal::kFailed;
}

template <class Traits>
int32_t TNodeList<Traits>::GetLast(Handle** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = ToHandle(last_);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::GetFirst(Handle** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = ToHandle(first_);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::GetCount(uint32_t* count) const {
  if (count == nullptr) return Fundal::kInvalidArg;
  *count = count_;
  return Fundal::kOk;
}

// Both bounds are included: with 3 elements, 3 to 5 answers kOk and 4 to 5 answers kNo.
template <class Traits>
int32_t TNodeList<Traits>::CheckCount(uint32_t min, uint32_t max) const {
  return min <= count_ && count_ <= max ? Fundal::kOk : Fundal::kNo;
}

// -- Walks and ordering ----------------------------------------------------------------

template <class Traits>
template <class Proc, class... Extra>
int32_t TNodeList<Traits>::ForEach(Proc proc, void* user, Extra... extra) {
  // An answer of 0 from the procedure ends the walk, and ForEach then answers kNo; an empty list
  // answers kOk.
  if (proc == nullptr) return Fundal::kInvalidArg;
  TListPrefetch ahead(first_, size_t{count_} * NodeBytes());
  for (TListLinks* node = first_; node != nullptr;) {
    // Fetched first: the procedure may remove the node it is given.
    TListLinks* next = node->next;
    ahead.Pass(next);
    if (proc(Element(node), user, ToHandle(node), extra...) == 0) return Fundal::kNo;
    node = next;
  }
  return Fundal::kOk;
}

// Exchanges the places of two nodes by their links only, so each handle keeps its element.
template <class Traits>
int32_t TNodeList<Traits>::SwapNodes(Handle* a, Handle* b) {
  if (a == nullptr || b == nullptr) return Fundal::kInvalidArg;
  InvalidateLastAccess();
  TListLinks* x = ToNode(a);
  TListLinks* y = ToNode(b);
  if (x == y) return Fundal::kOk;
  // Puts neighbours in list order, leaving one adjacent case to handle.
  if (y->next == x) std::swap(x, y);
  if (x->next == y) {
    // Neighbours: x y becomes y x.
    y->prev = std::exchange(x->prev, y);
    x->next = std::exchange(y->next, x);
  } else {
    // Nodes that are not adjacent can trade links directly. For neighbours this would leave a node
    // pointing to itself.
    std::swap(x->prev, y->prev);
    std::swap(x->next, y->next);
  }
  // Both nodes now have their final links; this makes the nodes around them, or the list's ends,
  // point back.
  for (TListLinks* node : {x, y}) {
    (node->prev != nullptr ? node->prev->next : first_) = node;
    (node->next != nullptr ? node->next->prev : last_) = node;
  }
  return Fundal::kOk;
}

namespace detail {

// A singly linked queue of nodes threaded through `next`, for the merge sort.
struct TNodeQueue {
  TListLinks* head = nullptr;
  TListLinks* tail = nullptr;

  bool Empty() const { return head == nullptr; }
  // Cuts the node's `next`, so a caller walking a chain must have read it before.
  void Push(TListLinks* node) {
    node->next = nullptr;
    (tail != nullptr ? tail->next : head) = node;
    tail = node;
  }
  // Needs a queue that is not empty. The tail is reset with the last node, or the next Push would
  // link behind a node that has left.
  TListLinks* Pop() {
    TListLinks* node = head;
    head = node->next;
    if (head == nullptr) tail = nullptr;
    return node;
  }
};

} // namespace detail

// Bottom-up merge of runs dealt alternately into two queues. Queue 0 always holds the earlier
// elements and wins ties, which makes the sort stable; only links change.
template <class Traits>
template <class Compare>
int32_t TNodeList<Traits>::Sort(Compare proc, void* user) {
  InvalidateLastAccess();
  // Tested before `proc`, so a list of fewer than two elements answers kOk even without a
  // procedure.
  if (count_ < 2) return Fundal::kOk;
  if (proc == nullptr) return Fundal::kInvalidArg;
  using detail::TNodeQueue;
  TNodeQueue in[2];
  int which = 0;
  // Deals runs of one: 4, 1, 3, 2 gives 4, 3 in queue 0 and 1, 2 in queue 1. From here until the
  // end of the sort, `prev`, `first_` and `last_` are out of date, so the compare procedure must
  // not use this list.
  for (TListLinks* node = first_; node != nullptr; which ^= 1) {
    TListLinks* next = node->next;
    in[which].Push(node);
    node = next;
  }
  // Each pass doubles the run length, and everything is one run when queue 1 stays empty. In the
  // example, run 1 gives 1, 4 and 2, 3, and run 2 gives 1, 2, 3, 4. The 64-bit length cannot wrap
  // for a 32-bit count.
  for (uint64_t run = 1; !in[1].Empty(); run *= 2) {
    TNodeQueue out[2];
    // Queue 0 gets the first run of every pass and so never has fewer runs than queue 1; when it
    // is empty, both are.
    for (int target = 0; !in[0].Empty(); target ^= 1) {
      uint64_t takenA = 0;
      uint64_t takenB = 0;
      while (takenA < run && takenB < run && !in[0].Empty() && !in[1].Empty()) {
        if (proc(Element(in[0].head), Element(in[1].head), user) > 0) {
          out[target].Push(in[1].Pop());
          ++takenB;
        } else {
          out[target].Push(in[0].Pop());
          ++takenA;
        }
      }
      // One side has used up its run or its queue; the rest of the other side's run follows in
      // order.
      for (; takenA < run && !in[0].Empty(); ++takenA) out[target].Push(in[0].Pop());
      for (; takenB < run && !in[1].Empty(); ++takenB) out[target].Push(in[1].Pop());
    }
    in[0] = out[0];
    in[1] = out[1];
  }
  // The merge kept only `next` up to date, so the backward links are rebuilt in one walk.
  TListLinks* previous = nullptr;
  for (TListLinks* node = in[0].head; node != nullptr; node = node->next) {
    node->prev = previous;
    previous = node;
  }
  first_ = in[0].head;
  last_ = in[0].tail;
  return Fundal::kOk;
}

// -- Element data ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::GetData(uint32_t index, void** element) {
  if (element == nullptr) return Fundal::kInvalidArg;
  *element = nullptr;
  if (index >= count_) return Fundal::kInvalidArg;
  *element = Element(NodeAt(index));
  return Fundal::kOk;
}

// A bad index still writes `payloadSize_` zero bytes, so the destination needs that room in either
// case. In a pointer list the stored pointer is copied, not what it points to.
template <class Traits>
int32_t TNodeList<Traits>::CopyData(uint32_t index, void* destination) {
  if (destination == nullptr) return Fundal::kInvalidArg;
  if (index >= count_) {
    std::memset(destination, 0, payloadSize_);
    return Fundal::kInvalidArg;
  }
  std::memcpy(destination, Payload(NodeAt(index)), payloadSize_);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::GetDataEx(Handle* node, void** element) {
  if (element == nullptr) return Fundal::kInvalidArg;
  *element = node != nullptr ? Element(ToNode(node)) : nullptr;
  return node != nullptr ? Fundal::kOk : Fundal::kInvalidArg;
}

template <class Traits>
int32_t TNodeList<Traits>::CopyDataEx(Handle* node, void* destination) {
  if (destination == nullptr) return Fundal::kInvalidArg;
  if (node == nullptr) {
    std::memset(destination, 0, payloadSize_);
    return Fundal::kInvalidArg;
  }
  std::memcpy(destination, Payload(ToNode(node)), payloadSize_);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::SetData(uint32_t index, const void* element) {
  // A record list needs bytes to copy; a pointer list stores null like any pointer.
  if (!Traits::kStoresPointer && element == nullptr) return Fundal::kInvalidArg;
  if (index >= count_) return Fundal::kInvalidArg;
  Store(NodeAt(index), element);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::SetDataEx(Handle* node, const void* element) {
  if (node == nullptr) return Fundal::kInvalidArg;
  if (!Traits::kStoresPointer && element == nullptr) return Fundal::kInvalidArg;
  Store(ToNode(node), element);
  return Fundal::kOk;
}

// -- Clearing and the cache ----------------------------------------------------------------

template <class Traits>
int32_t TNodeList<Traits>::Clear(int32_t clear) {
  // The list is already empty when the clear procedures run, so one that looks at it finds no
  // half-freed nodes. Freed nodes may stay in the pool for later insertions.
  InvalidateLastAccess();
  TListLinks* chain = std::exchange(first_, nullptr);
  last_ = nullptr;
  count_ = 0;
  FreeChain(chain, clear);
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::IsEmpty() const {
  return count_ == 0 ? Fundal::kOk : Fundal::kNo;
}

// Removes the null entries of a pointer list without calling the clear procedure. In a record list
// the element is the payload's own address, so no node goes.
template <class Traits>
int32_t TNodeList<Traits>::Pack() {
  InvalidateLastAccess();
  for (TListLinks* node = first_; node != nullptr;) {
    TListLinks* next = node->next;
    if (Element(node) == nullptr) RemoveNode(ToHandle(node), 0);
    node = next;
  }
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::GetClearProc(ClearProc* proc, void** user) const {
  if (proc == nullptr && user == nullptr) return Fundal::kInvalidArg;
  if (proc != nullptr) *proc = clearProc_;
  if (user != nullptr) *user = clearUser_;
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::SetClearProc(ClearProc proc, void* user) {
  clearProc_ = proc;
  clearUser_ = user;
  return Fundal::kOk;
}

// Without a cached access this answers a null node and kNoListIndex, still with kOk.
template <class Traits>
int32_t TNodeList<Traits>::GetLastAccess(Handle** out, uint32_t* index) const {
  if (out == nullptr && index == nullptr) return Fundal::kInvalidArg;
  if (out != nullptr) *out = ToHandle(lastNode_);
  if (index != nullptr) *index = lastIndex_;
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::MoveToHead(Handle* node) {
  if (node == nullptr || count_ == 0) return Fundal::kInvalidArg;
  if (ToNode(node) == first_) return Fundal::kOk;
  DetachKeepingCache(ToNode(node));
  LinkFirst(ToNode(node));
  // If the cached node at index 2 was the one moved, the cache went to its follower at index 2,
  // and that follower is now at 3. If another node was moved, the cache was dropped and nothing
  // needs shifting.
  if (HasLastAccess()) ++lastIndex_;
  return Fundal::kOk;
}

template <class Traits>
int32_t TNodeList<Traits>::MoveToTail(Handle* node) {
  if (node == nullptr || count_ == 0) return Fundal::kInvalidArg;
  if (ToNode(node) == last_) return Fundal::kOk;
  DetachKeepingCache(ToNode(node));
  // No correction of the index is needed: a cached node that was moved had a follower, which took
  // over its index, and linking at the tail shifts nothing.
  LinkLast(ToNode(node));
  return Fundal::kOk;
}

} // namespace Contara
