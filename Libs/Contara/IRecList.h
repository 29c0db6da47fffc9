// A doubly linked list of fixed-size records copied by value into the list's own nodes.
//
// Elements are reached by index (helped by a one-entry last-access cache), by opaque node handle and
// by callback. A record stays at the same address while its node is in the list: reordering relinks
// nodes and never moves records, so record pointers and node handles stay valid until the node is
// removed or the list is cleared. Node handles passed in must belong to this list; only GetNodeIndex
// checks. Callbacks must not change the list, except that a ForEach visit may remove its own node.
// Every operation answers a Fundal result code; kInvalidArg means a required pointer was null or an
// index was out of range.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

// Opaque node handle: the address of a node. Never dereferenced by callers.
struct TRecListNodeType_Dummy;

// Called for a record the list drops (Clear, RemoveNode, RemoveRange, Copy, the destructor).
using TRecListClearProc = void (*)(void* record, TRecListNodeType_Dummy* node, void* user);
// InsertSorted: >= 0 the new record goes after `record`; -1 (and any other negative but -2) before it;
// -2 do not insert. `isLast` is 1 when `record` is in the last node.
using TRecListSortedInsertProc = int32_t (*)(const void* newRecord, const void* record, const void* user,
                                             int32_t isLast);
// Sort: greater than 0 when `first` belongs after `second`.
using TRecListCompareProc = int32_t (*)(const void* first, const void* second, void* user);
// Find: 0 when `record` matches `key`.
using TRecListFindProc = int32_t (*)(void* key, const void* record, void* user);
// FindCustom and FindIndex: 0 match; -2 stop searching (FindCustom only); anything else go on.
using TRecListMatchProc = int32_t (*)(const void* record, const void* key, const void* user);
// ForEach: 0 stops the walk; anything else goes on.
using TRecListVisitProc = int32_t (*)(void* record, void* user, TRecListNodeType_Dummy* node);
// ForEachEx: as the visit procedure, with the caller's slot passed to every call.
using TRecListVisitExProc = int32_t (*)(void* record, void* user, TRecListNodeType_Dummy* node,
                                        void** slot);

class IRecList : public virtual Fundal::IStdDataInterface {
public:
  using Node = TRecListNodeType_Dummy;

  // -- Options and pool --------------------------------------------------------
  // Option 0 record size, 1 pooling flag (0 or 1), 2 pool limit. Other options: *value 0 and
  // kInvalidArg; null value: kInvalidArg.
  virtual int32_t GetOption(uint32_t option, int32_t* value) = 0;
  // Option 0: kFailed while the list holds elements; otherwise a new size (0 included, read as
  // unsigned) empties the pool. Option 1: pooling = (value != 0); off empties the pool. Option 2: the
  // pool limit (read as unsigned); spare nodes already pooled stay. Other options: kInvalidArg.
  virtual int32_t SetOption(uint32_t option, int32_t value) = 0;
  // Frees every spare node. kOk.
  virtual int32_t ClearNodePool() = 0;

  // -- Insertion ---------------------------------------------------------------
  // Nodes are zero-filled, so a null record leaves the new record all zeros. On kOutOfMemory the list
  // is unchanged; Append leaves *out as it was, the others set it to null.
  // New tail node; `out` (if given) receives it. The cache is kept.
  virtual int32_t Append(const void* record, Node** out) = 0;
  // New head node; a held cache index grows by one.
  virtual int32_t Prepend(const void* record, Node** out) = 0;
  // After `after`; null `after` prepends, the last node appends; in the middle the cache is dropped.
  virtual int32_t InsertEx(const void* record, Node* after, Node** out) = 0;
  // The new node takes position `index`: index == count appends, 0 prepends, index > count answers
  // kInvalidArg (out null). In the middle the cache becomes (new node, index).
  virtual int32_t Insert(const void* record, uint32_t index, Node** out) = 0;
  // Walks from the head while the procedure answers >= 0 and inserts where it stops; equal records
  // (answer 0) go after the existing ones. An empty list appends without calling the procedure.
  // -2 inserts nothing and answers kNo with out null. Null procedure: kInvalidArg.
  virtual int32_t InsertSorted(const void* record, TRecListSortedInsertProc proc, const void* user,
                               Node** out) = 0;

  // -- Moving node chains --------------------------------------------------------
  // Hands the whole chain to the caller: *first and *last receive its ends (null when empty) and the
  // list forgets them (count 0, cache dropped) without freeing or clearing anything. The nodes stay
  // in the list's node blocks: they remain valid while the list lives and go with it (never free one).
  // Either pointer null: kInvalidArg.
  virtual int32_t ReleaseControl(Node** first, Node** last) = 0;
  // Moves all elements of `other` to the end of this list without copying; `other` is left empty with
  // its options, pool and clear procedure. Record sizes differ: kFailed with both lists unchanged.
  // A list concatenated with itself is unchanged. Null, or a non-empty list of another implementation
  // (its nodes are not this library's): kInvalidArg. Nodes `other` unlinked or handed out before stay
  // valid while it lives; keeping them costs one small allocation, whose failure answers kOutOfMemory
  // with both lists unchanged.
  virtual int32_t Concat(IRecList* other) = 0;

  // -- Removal -------------------------------------------------------------------
  // Removes `count` elements from `start` (fewer when the list ends; 0xFFFFFFFF: all to the end), each
  // as RemoveNode(node, clear); drops the cache. start >= count: kInvalidArg.
  virtual int32_t RemoveRange(uint32_t start, uint32_t count, int32_t clear) = 0;
  // Unlinks the node without freeing or clearing it; its links become null and no later operation
  // reuses it: it stays valid, record and all, while the list lives and goes with it (never free it).
  // Null: kInvalidArg. Removing the cached node moves the cache to the
  // following node (same index), else the preceding one (index - 1); any other node drops it.
  virtual int32_t RemoveLink(Node* node) = 0;
  // As RemoveLink, then the clear procedure (when `clear` and one is set), then the node is given to
  // the pool or back to the list's node blocks.
  virtual int32_t RemoveNode(Node* node, int32_t clear) = 0;

  // -- Whole-list operations -----------------------------------------------------------
  // Reverses the order by relinking; drops the cache. kOk.
  virtual int32_t Reverse() = 0;
  // Replaces this list's elements (cleared with the clear procedure) by copies of `source`'s records.
  // Null: kInvalidArg; other record size: kFailed with this list unchanged. Copying the list itself
  // changes nothing. Answers the first failing step; the records copied before it stay.
  virtual int32_t Copy(IRecList* source) = 0;
  // Appends copies of `count` records of `source` from `start` (fewer when it ends; 0xFFFFFFFF: to
  // its end). Null: kInvalidArg; other record size: kFailed; start not an index of the source:
  // kInvalidArg. The range is fixed before copying, so the source may be this list.
  virtual int32_t AppendEx(IRecList* source, uint32_t start, uint32_t count) = 0;

  // -- Access --------------------------------------------------------------------
  // The node at `index`, walking from the nearest of the cache, the head and the tail; the cache
  // becomes (node, index). *out is set to null first; null out or index >= count: kInvalidArg.
  virtual int32_t Get(uint32_t index, Node** out) = 0;
  // Next node, null after the last. Either pointer null: kInvalidArg.
  virtual int32_t GetNext(Node* node, Node** out) = 0;
  // Previous node, null before the first. Either pointer null: kInvalidArg.
  virtual int32_t GetPrev(Node* node, Node** out) = 0;

  // -- Search ----------------------------------------------------------------------
  // First node from the head whose record the procedure, called with (key, record, user), answers 0
  // for: kOk and *out (if given) the node; none: kNo and *out null. Null procedure: kInvalidArg.
  virtual int32_t Find(TRecListFindProc proc, void* user, void* key, Node** out) = 0;
  // Walks from the head with (record, key, user): a match answers kOk, *index and *out (each if given)
  // its position and node, and the cache becomes that element. -2 stops: kOk with out null and index
  // 0xFFFFFFFF. No match: kNo, out null, index 0xFFFFFFFF. Null procedure: kInvalidArg.
  virtual int32_t FindCustom(const void* key, TRecListMatchProc proc, const void* user, uint32_t* index,
                             Node** out) = 0;
  // The cached element is tried first and answers the cache index when it matches, even if an earlier
  // one matches too; otherwise the first match from the head. None: kNo and 0xFFFFFFFF. The cache is
  // not set. Null procedure or index: kInvalidArg.
  virtual int32_t FindIndex(TRecListMatchProc proc, void* user, void* key, uint32_t* index) = 0;
  // Position of `node`: kOk; not in this list: kFailed and 0xFFFFFFFF. Either null: kInvalidArg.
  virtual int32_t GetNodeIndex(Node* node, uint32_t* index) = 0;
  // Last node (null when empty). Null out: kInvalidArg.
  virtual int32_t GetLast(Node** out) = 0;
  // First node (null when empty). Null out: kInvalidArg.
  virtual int32_t GetFirst(Node** out) = 0;
  // Null count: kInvalidArg.
  virtual int32_t GetCount(uint32_t* count) = 0;
  // kOk when min <= count <= max, else kNo.
  virtual int32_t CheckCount(uint32_t min, uint32_t max) = 0;

  // -- Walks and ordering ---------------------------------------------------------------
  // Calls the procedure for each record from head to tail; the next node is fetched before each call.
  // A procedure answer of 0 stops the walk: kNo. Null procedure: kInvalidArg.
  virtual int32_t ForEach(TRecListVisitProc proc, void* user) = 0;
  virtual int32_t ForEachEx(TRecListVisitExProc proc, void* user, void** slot) = 0;
  // Exchanges the positions of two nodes by relinking; drops the cache. Either null: kInvalidArg.
  virtual int32_t SwapNodes(Node* a, Node* b) = 0;
  // Stable merge sort that relinks nodes and allocates nothing; drops the cache. A null procedure
  // answers kInvalidArg, unsorted, when there are two or more elements; otherwise kOk.
  virtual int32_t Sort(TRecListCompareProc proc, void* user) = 0;

  // -- Record data ----------------------------------------------------------------------
  // Address of the record at `index` (through Get). *record is set to null first; null record or index
  // out of range: kInvalidArg.
  virtual int32_t GetData(uint32_t index, void** record) = 0;
  // Copies the record at `index` out (through Get). Index out of range: the destination is
  // zero-filled and kInvalidArg. Null destination: kInvalidArg.
  virtual int32_t CopyData(uint32_t index, void* destination) = 0;
  // Address of the node's record. Null out: kInvalidArg; null node: *record null, kInvalidArg.
  virtual int32_t GetDataEx(Node* node, void** record) = 0;
  // Copies the node's record out. Null destination: kInvalidArg; null node: destination zero-filled,
  // kInvalidArg.
  virtual int32_t CopyDataEx(Node* node, void* destination) = 0;
  // Copies record-size bytes into the element at `index` (through Get); the clear procedure is not
  // called. Null record or index out of range: kInvalidArg.
  virtual int32_t SetData(uint32_t index, const void* record) = 0;
  // As SetData, into the node's record. Null node or record: kInvalidArg.
  virtual int32_t SetDataEx(Node* node, const void* record) = 0;

  // -- Clearing and the cache ---------------------------------------------------------------
  // Frees every node (to the pool or the list's node blocks) from the head, calling the clear
  // procedure for each record when `clear` is non-zero and one is set; drops the cache. kOk.
  virtual int32_t Clear(int32_t clear) = 0;
  // kOk when the list is empty, kNo otherwise.
  virtual int32_t IsEmpty() = 0;
  // Fills whichever is given. Both null: kInvalidArg.
  virtual int32_t GetClearProc(TRecListClearProc* proc, void** user) = 0;
  // Sets both; a null procedure removes it. kOk.
  virtual int32_t SetClearProc(TRecListClearProc proc, void* user) = 0;
  // The cache (null and 0xFFFFFFFF when none); fills whichever is given. Both null: kInvalidArg.
  virtual int32_t GetLastAccess(Node** out, uint32_t* index) = 0;
  // Relinks the node at the head (the first node: no change). Null node or empty list: kInvalidArg.
  // Cache: as RemoveLink, then a held index grows by one.
  virtual int32_t MoveToHead(Node* node) = 0;
  // Relinks the node at the tail (the last node: no change). Null node or empty list: kInvalidArg.
  // Cache: as RemoveLink.
  virtual int32_t MoveToTail(Node* node) = 0;
};

} // namespace Contara
