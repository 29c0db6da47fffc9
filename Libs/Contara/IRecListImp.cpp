/*
 * Implements the record list as a thin layer over `list_`, the node list that does the storing,
 * linking and caching; most calls pass straight through with their answers unchanged. What is
 * added here is the work that depends on the interface: numbering the options, adapting search
 * procedures with different argument orders, and comparing record sizes before records or nodes
 * pass between two lists. That comparison goes through the public `GetOption`, so copying accepts
 * a source of any implementation, while joining chains needs the other object's own `list_`.
 */
#include "Contara/IRecListImp.h"

#include "Contara/TNodeListBody.h"
#include "Contara/TRegionList.h"
#include "Fundal/ResultCodes.h"

namespace Contara {

namespace {
// Replaces a zero size in the constructor only; `SetOption` hands a 0 to `list_` as it is.
constexpr uint32_t kDefaultRecordSize = 4;
// These numbers are part of the interface: callers pass them raw, and `CheckSameRecordSize` sends
// 0 to lists of other implementations, so they must not be renumbered.
enum : uint32_t { kOptionRecordSize = 0, kOptionPooling = 1, kOptionPoolLimit = 2 };
} // namespace

IRecList* NewRecordListIn(uint32_t recordSize, TNodeRegion& region) {
  return NewListIn<IRecListImp>(region, recordSize);
}

void PrefetchListHead(const IRecList* list) {
  if (list == nullptr) return;
  // The interface's table (a walk starts with a call) and the list's fields behind it, as this class
  // lays them out; another implementation only gets useless fetches.
  constexpr uintptr_t kLineBytes = 64;
  // Counts the interface part and `list_`, but not the fields the implementation base may add, so
  // this is an estimate of the useful head and not the object's size.
  constexpr size_t kHeadBytes = sizeof(IRecList) + sizeof(TNodeList<TRecListTraits>);
  const auto begin = reinterpret_cast<uintptr_t>(list);
  // Rounding down to a line start keeps the last line from being missed. With begin 0x1030 and 100
  // bytes the end is 0x1094, so 0x1000, 0x1040 and 0x1080 are fetched; stepping from 0x1030 itself
  // would stop after 0x1070 and skip the line at 0x1080.
  for (uintptr_t line = begin & ~(kLineBytes - 1); line < begin + kHeadBytes; line += kLineBytes)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

const char* const IRecListImp::ClassID = "IRecListImp";

IRecListImp::IRecListImp(uint32_t recordSize) : list_(recordSize == 0 ? kDefaultRecordSize : recordSize) {}

// The records are cleared when `list_` is destroyed as a member, which happens before the base
// classes are torn down.
IRecListImp::~IRecListImp() = default;

void* IRecListImp::CastTo(Fundal::ClassIdRef classId) {
  // Identity is the address of `ClassID`, not its text. The cast to `IRecList*` comes before the
  // conversion to `void*` because the bases may lie at different addresses, and the caller turns
  // the result back into an `IRecList*`.
  if (classId == &ClassID) return static_cast<IRecList*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

bool IRecListImp::Reserve(uint32_t more, TNodeRegion* region) { return list_.Reserve(more, region); }

// `other` must not be null, since it is called at once; `Copy` and `AppendEx` test it first.
int32_t IRecListImp::CheckSameRecordSize(IRecList* other) {
  int32_t otherSize = 0;
  if (int32_t rc = other->GetOption(kOptionRecordSize, &otherSize); rc != Fundal::kOk) return rc;
  // The size travels as a signed value, so it is turned back before comparing: 0x80000000 arrives
  // negative and still equals the same unsigned size.
  return static_cast<uint32_t>(otherSize) == list_.PayloadSize() ? Fundal::kOk : Fundal::kFailed;
}

// -- Options and pool --------------------------------------------------------

int32_t IRecListImp::GetOption(uint32_t option, int32_t* value) {
  if (value == nullptr) return Fundal::kInvalidArg;
  switch (option) {
  case kOptionRecordSize: *value = static_cast<int32_t>(list_.PayloadSize()); return Fundal::kOk;
  case kOptionPooling: *value = list_.Pooling() ? 1 : 0; return Fundal::kOk;
  case kOptionPoolLimit: *value = static_cast<int32_t>(list_.PoolLimit()); return Fundal::kOk;
  default: *value = 0; return Fundal::kInvalidArg;
  }
}

int32_t IRecListImp::SetOption(uint32_t option, int32_t value) {
  switch (option) {
  case kOptionRecordSize: return list_.SetPayloadSize(static_cast<uint32_t>(value));
  case kOptionPooling: list_.SetPooling(value != 0); return Fundal::kOk;
  case kOptionPoolLimit: list_.SetPoolLimit(static_cast<uint32_t>(value)); return Fundal::kOk;
  default: return Fundal::kInvalidArg;
  }
}

int32_t IRecListImp::ClearNodePool() { return list_.ClearNodePool(); }

// -- Insertion ---------------------------------------------------------------

int32_t IRecListImp::Append(const void* record, Node** out) { return list_.Append(record, out); }

void* IRecListImp::AppendUncleared(Node** out) {
  Node* node = nullptr;
  // `out` is written only after success, so a failed call leaves the caller's variable alone, as
  // `Append` does.
  if (list_.AppendUncleared(&node) != Fundal::kOk) return nullptr;
  if (out != nullptr) *out = node;
  void* record = nullptr;
  // The answer can be ignored: the node comes from a successful append and the output pointer is
  // not null.
  list_.GetDataEx(node, &record);
  return record;
}

int32_t IRecListImp::Prepend(const void* record, Node** out) { return list_.Prepend(record, out); }

int32_t IRecListImp::InsertEx(const void* record, Node* after, Node** out) {
  return list_.InsertEx(record, after, out);
}

int32_t IRecListImp::Insert(const void* record, uint32_t index, Node** out) {
  return list_.Insert(record, index, out);
}

int32_t IRecListImp::InsertSorted(const void* record, TRecListSortedInsertProc proc, const void* user,
                                  Node** out) {
  return list_.InsertSorted(record, proc, user, out);
}

// -- Moving node chains --------------------------------------------------------

int32_t IRecListImp::ReleaseControl(Node** first, Node** last) { return list_.ReleaseControl(first, last); }

int32_t IRecListImp::Concat(IRecList* other) {
  // Nodes of another size would be read past their end and would spoil the pool.
  auto* otherImp = dynamic_cast<IRecListImp*>(other);
  // The size check is handed over as a callable because `other` has not been tested for null here,
  // and the check would dereference it. The last argument is null when `other` is null or of
  // another class, which tells `list_` that there is no chain it can relink.
  return list_.Concat(other, [&] { return CheckSameRecordSize(other); },
                      otherImp != nullptr ? &otherImp->list_ : nullptr);
}

// -- Removal -------------------------------------------------------------------

int32_t IRecListImp::RemoveRange(uint32_t start, uint32_t count, int32_t clear) {
  return list_.RemoveRange(start, count, clear);
}

int32_t IRecListImp::RemoveLink(Node* node) { return list_.RemoveLink(node); }

int32_t IRecListImp::RemoveNode(Node* node, int32_t clear) { return list_.RemoveNode(node, clear); }

// -- Whole-list operations -----------------------------------------------------------

int32_t IRecListImp::Reverse() { return list_.Reverse(); }

int32_t IRecListImp::Copy(IRecList* source) {
  if (source == nullptr) return Fundal::kInvalidArg;
  // Must come before `CopyFrom`, which drops the present elements, so that a mismatch leaves this
  // list as it was.
  if (int32_t rc = CheckSameRecordSize(source); rc != Fundal::kOk) return rc;
  // Clearing first would leave nothing to copy.
  if (source == this) return Fundal::kOk;
  return list_.CopyFrom(source);
}

int32_t IRecListImp::AppendEx(IRecList* source, uint32_t start, uint32_t count) {
  if (source == nullptr) return Fundal::kInvalidArg;
  if (int32_t rc = CheckSameRecordSize(source); rc != Fundal::kOk) return rc;
  // The list itself is let through, unlike in `Copy`, because appending clears nothing: a, b
  // appended to itself from 0 with count 0xFFFFFFFF gives a, b, a, b.
  return list_.AppendFrom(source, start, count);
}

// -- Access --------------------------------------------------------------------

int32_t IRecListImp::Get(uint32_t index, Node** out) { return list_.Get(index, out); }

int32_t IRecListImp::GetNext(Node* node, Node** out) { return list_.GetNext(node, out); }

int32_t IRecListImp::GetPrev(Node* node, Node** out) { return list_.GetPrev(node, out); }

// -- Search ----------------------------------------------------------------------

int32_t IRecListImp::Find(TRecListFindProc proc, void* user, void* key, Node** out) {
  // Tested here because the lambda below hides the procedure from `list_`; a null one is thus
  // refused even on an empty list.
  if (proc == nullptr) return Fundal::kInvalidArg;
  return list_.FindFirst([&](const void* record) { return proc(key, record, user) == 0; }, out);
}

int32_t IRecListImp::FindCustom(const void* key, TRecListMatchProc proc, const void* user, uint32_t* index,
                                Node** out) {
  // The procedure is passed unwrapped because its -2 must stay distinct from an ordinary mismatch.
  return list_.FindCustom(key, proc, user, index, out);
}

int32_t IRecListImp::FindIndex(TRecListMatchProc proc, void* user, void* key, uint32_t* index) {
  if (proc == nullptr) return Fundal::kInvalidArg;
  // Reducing the answer to a match or no match makes -2 an ordinary miss, so the search goes on.
  // The record comes first here, while `Find` passes the key first.
  return list_.FindIndex([&](const void* record) { return proc(record, key, user) == 0; }, index);
}

int32_t IRecListImp::GetNodeIndex(Node* node, uint32_t* index) { return list_.GetNodeIndex(node, index); }

int32_t IRecListImp::GetLast(Node** out) { return list_.GetLast(out); }

int32_t IRecListImp::GetFirst(Node** out) { return list_.GetFirst(out); }

int32_t IRecListImp::GetCount(uint32_t* count) { return list_.GetCount(count); }

int32_t IRecListImp::CheckCount(uint32_t min, uint32_t max) { return list_.CheckCount(min, max); }

// -- Walks and ordering ---------------------------------------------------------------

int32_t IRecListImp::ForEach(TRecListVisitProc proc, void* user) { return list_.ForEach(proc, user); }

int32_t IRecListImp::ForEachEx(TRecListVisitExProc proc, void* user, void** slot) {
  // The slot travels as an extra argument of the same walk `ForEach` uses, so visits can share
  // state through it.
  return list_.ForEach(proc, user, slot);
}

int32_t IRecListImp::SwapNodes(Node* a, Node* b) { return list_.SwapNodes(a, b); }

int32_t IRecListImp::Sort(TRecListCompareProc proc, void* user) { return list_.Sort(proc, user); }

// -- Record data ----------------------------------------------------------------------

int32_t IRecListImp::GetData(uint32_t index, void** record) { return list_.GetData(index, record); }

int32_t IRecListImp::CopyData(uint32_t index, void* destination) {
  return list_.CopyData(index, destination);
}

int32_t IRecListImp::GetDataEx(Node* node, void** record) { return list_.GetDataEx(node, record); }

int32_t IRecListImp::CopyDataEx(Node* node, void* destination) { return list_.CopyDataEx(node, destination); }

// The old bytes are overwritten in place, so anything the old record owns must be released by the
// caller beforehand.
int32_t IRecListImp::SetData(uint32_t index, const void* record) { return list_.SetData(index, record); }

int32_t IRecListImp::SetDataEx(Node* node, const void* record) { return list_.SetDataEx(node, record); }

// -- Clearing and the cache ---------------------------------------------------------------

int32_t IRecListImp::Clear(int32_t clear) { return list_.Clear(clear); }

int32_t IRecListImp::IsEmpty() { return list_.IsEmpty(); }

int32_t IRecListImp::GetClearProc(TRecListClearProc* proc, void** user) {
  return list_.GetClearProc(proc, user);
}

// The procedure and `user` must stay usable until replaced or until the list is destroyed, since
// the destructor still calls the procedure for the remaining records.
int32_t IRecListImp::SetClearProc(TRecListClearProc proc, void* user) {
  return list_.SetClearProc(proc, user);
}

// The pair is a snapshot: later lookups, insertions and removals can move or drop the cache.
int32_t IRecListImp::GetLastAccess(Node** out, uint32_t* index) { return list_.GetLastAccess(out, index); }

// Example for the cache: in a, b, c, d, e with d cached at 3, unlinking d moves the cache to e at
// 3; relinking d in front makes that 4, which is e's place in d, a, b, c, e.
int32_t IRecListImp::MoveToHead(Node* node) { return list_.MoveToHead(node); }

int32_t IRecListImp::MoveToTail(Node* node) { return list_.MoveToTail(node); }

} // namespace Contara
