/*
 * Presents a list of caller pointers through the IPtrList interface and leaves the work to one
 * member, list_. The plain list operations pass their arguments on and return its answer as it is,
 * so their behaviour and result codes are set there. What is decided here is the numbering of the
 * options, the tests on a source list in Copy and AppendEx, the way Concat recognises a list of
 * its own class, and the rule that Find and FindIndex match by address.
 */
#include "Contara/IPtrListImp.h"

#include "Contara/TNodeListBody.h"
#include "Contara/TRegionList.h"
#include "Fundal/ResultCodes.h"

namespace Contara {

namespace {
// Callers pass these numbers to GetOption and SetOption, so changing one changes the meaning of
// existing calls.
enum : uint32_t { kOptionPooling = 0, kOptionPoolLimit = 1 };
} // namespace

// Names the concrete class for NewListIn, so that callers of this function need to know only the
// interface.
IPtrList* NewPointerListIn(TNodeRegion& region) { return NewListIn<IPtrListImp>(region); }

const char* const IPtrListImp::ClassID = "IPtrListImp";

// The body is told the size of what this list stores, one pointer: 8 bytes on a 64-bit platform.
IPtrListImp::IPtrListImp() : list_(sizeof(void*)) {}

// Nothing is released by hand here; the members' own destructors do the teardown.
IPtrListImp::~IPtrListImp() = default;

void* IPtrListImp::CastTo(Fundal::ClassIdRef classId) {
  // As the result travels as void*, it must be converted to the interface first and read back by
  // the caller as an IPtrList*, not as an IPtrListImp*.
  if (classId == &ClassID) return static_cast<IPtrList*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Options and pool --------------------------------------------------------

int32_t IPtrListImp::GetOption(uint32_t option, int32_t* value) {
  // Each branch below writes through value, the one for an unknown option included, so null has to
  // be refused first.
  if (value == nullptr) return Fundal::kInvalidArg;
  switch (option) {
  case kOptionPooling: *value = list_.Pooling() ? 1 : 0; return Fundal::kOk;
  // The limit is unsigned in the body but signed in this call: one above 0x7FFFFFFF comes out
  // negative, and 0xFFFFFFFF reads as -1.
  case kOptionPoolLimit: *value = static_cast<int32_t>(list_.PoolLimit()); return Fundal::kOk;
  // An unknown option still sets *value to 0, so the caller is not left with an uninitialised
  // number, but only the result code tells this 0 from a real one.
  default: *value = 0; return Fundal::kInvalidArg;
  }
}

int32_t IPtrListImp::SetOption(uint32_t option, int32_t value) {
  switch (option) {
  // Any non-zero value switches pooling on, and GetOption then reports it as 1: setting 5 does not
  // read back as 5.
  case kOptionPooling: list_.SetPooling(value != 0); return Fundal::kOk;
  // A negative value wraps to a large limit: -1 becomes 4294967295.
  case kOptionPoolLimit: list_.SetPoolLimit(static_cast<uint32_t>(value)); return Fundal::kOk;
  default: return Fundal::kInvalidArg;
  }
}

int32_t IPtrListImp::ClearNodePool() { return list_.ClearNodePool(); }

// -- Insertion ---------------------------------------------------------------

int32_t IPtrListImp::Append(const void* pointer, Node** out) { return list_.Append(pointer, out); }

int32_t IPtrListImp::Prepend(const void* pointer, Node** out) { return list_.Prepend(pointer, out); }

int32_t IPtrListImp::InsertEx(const void* pointer, Node* after, Node** out) {
  return list_.InsertEx(pointer, after, out);
}

int32_t IPtrListImp::Insert(const void* pointer, uint32_t index, Node** out) {
  return list_.Insert(pointer, index, out);
}

int32_t IPtrListImp::InsertSorted(const void* pointer, TPtrListSortedInsertProc proc, const void* user,
                                  Node** out) {
  return list_.InsertSorted(pointer, proc, user, out);
}

// -- Moving node chains --------------------------------------------------------

int32_t IPtrListImp::ReleaseControl(Node** first, Node** last) { return list_.ReleaseControl(first, last); }

int32_t IPtrListImp::Concat(IPtrList* other) {
  // The cast gives null both for a null list and for one of another implementation. Only a list of
  // this same class can offer its list_ directly; in the other cases the body gets null there and
  // has just the interface pointer to work with.
  auto* otherImp = dynamic_cast<IPtrListImp*>(other);
  // The callable in the middle always answers kOk, so this class adds no condition of its own to
  // the joining.
  return list_.Concat(other, [] { return Fundal::kOk; }, otherImp != nullptr ? &otherImp->list_ : nullptr);
}

// -- Removal -------------------------------------------------------------------

int32_t IPtrListImp::Remove(const void* pointer, int32_t clear) {
  return list_.RemovePointer(pointer, clear);
}

int32_t IPtrListImp::RemoveRange(uint32_t start, uint32_t count, int32_t clear) {
  return list_.RemoveRange(start, count, clear);
}

int32_t IPtrListImp::RemoveLink(Node* node) { return list_.RemoveLink(node); }

int32_t IPtrListImp::RemoveNode(Node* node, int32_t clear) { return list_.RemoveNode(node, clear); }

// -- Whole-list operations -----------------------------------------------------------

int32_t IPtrListImp::Reverse() { return list_.Reverse(); }

int32_t IPtrListImp::Copy(IPtrList* source) {
  // A null source is refused even before the self test, so Copy never clears or changes this list
  // on that path.
  if (source == nullptr) return Fundal::kInvalidArg;
  // Clearing first would leave nothing to copy.
  if (source == this) return Fundal::kOk;
  return list_.CopyFrom(source);
}

int32_t IPtrListImp::AppendEx(IPtrList* source, uint32_t start, uint32_t count) {
  if (source == nullptr) return Fundal::kInvalidArg;
  // Only a null source is turned away here. The range, and a source that is this very list, are
  // left to AppendFrom.
  return list_.AppendFrom(source, start, count);
}

// -- Access --------------------------------------------------------------------

int32_t IPtrListImp::Get(uint32_t index, Node** out) { return list_.Get(index, out); }

int32_t IPtrListImp::GetNext(Node* node, Node** out) { return list_.GetNext(node, out); }

int32_t IPtrListImp::GetPrev(Node* node, Node** out) { return list_.GetPrev(node, out); }

// -- Search ----------------------------------------------------------------------

int32_t IPtrListImp::Find(const void* pointer, Node** out) {
  // The match is on the address itself and never looks at the object behind it, so the pointer may
  // be null or refer to something already freed.
  return list_.FindFirst([pointer](const void* stored) { return stored == pointer; }, out);
}

int32_t IPtrListImp::FindCustom(const void* key, TPtrListMatchProc proc, const void* user, uint32_t* index,
                                Node** out) {
  // Here the caller's procedure decides what matches, so unlike Find this can look inside the
  // stored objects; key and user are passed on untouched.
  return list_.FindCustom(key, proc, user, index, out);
}

int32_t IPtrListImp::FindIndex(const void* pointer, uint32_t* index) {
  // Uses the same address test as Find. The two should change together, or a pointer found by one
  // could be missed by the other.
  return list_.FindIndex([pointer](const void* stored) { return stored == pointer; }, index);
}

int32_t IPtrListImp::GetNodeIndex(Node* node, uint32_t* index) { return list_.GetNodeIndex(node, index); }

int32_t IPtrListImp::GetLast(Node** out) { return list_.GetLast(out); }

int32_t IPtrListImp::GetFirst(Node** out) { return list_.GetFirst(out); }

int32_t IPtrListImp::GetCount(uint32_t* count) { return list_.GetCount(count); }

int32_t IPtrListImp::CheckCount(uint32_t min, uint32_t max) { return list_.CheckCount(min, max); }

// -- Walks and ordering ---------------------------------------------------------------

int32_t IPtrListImp::ForEach(TPtrListVisitProc proc, void* user) { return list_.ForEach(proc, user); }

int32_t IPtrListImp::ForEachEx(TPtrListVisitExProc proc, void* user, void** slot) {
  // Shares its name in the body with the plain walk; the extra slot argument selects the other
  // overload.
  return list_.ForEach(proc, user, slot);
}

int32_t IPtrListImp::SwapNodes(Node* a, Node* b) { return list_.SwapNodes(a, b); }

int32_t IPtrListImp::Sort(TPtrListCompareProc proc, void* user) { return list_.Sort(proc, user); }

// -- Stored pointers ------------------------------------------------------------------

int32_t IPtrListImp::GetData(uint32_t index, void** pointer) { return list_.GetData(index, pointer); }

int32_t IPtrListImp::GetDataEx(Node* node, void** pointer) { return list_.GetDataEx(node, pointer); }

int32_t IPtrListImp::SetData(uint32_t index, const void* pointer) { return list_.SetData(index, pointer); }

int32_t IPtrListImp::SetDataEx(Node* node, const void* pointer) { return list_.SetDataEx(node, pointer); }

// -- Clearing and the cache ---------------------------------------------------------------

int32_t IPtrListImp::Clear(int32_t clear) { return list_.Clear(clear); }

int32_t IPtrListImp::IsEmpty() { return list_.IsEmpty(); }

int32_t IPtrListImp::Pack() { return list_.Pack(); }

int32_t IPtrListImp::GetClearProc(TPtrListClearProc* proc, void** user) {
  return list_.GetClearProc(proc, user);
}

int32_t IPtrListImp::SetClearProc(TPtrListClearProc proc, void* user) {
  // The procedure and its user pointer are handed over together, so a caller replacing one must
  // supply the other again; GetClearProc can fetch the present pair first.
  return list_.SetClearProc(proc, user);
}

int32_t IPtrListImp::GetLastAccess(Node** out, uint32_t* index) { return list_.GetLastAccess(out, index); }

int32_t IPtrListImp::MoveToHead(Node* node) { return list_.MoveToHead(node); }

int32_t IPtrListImp::MoveToTail(Node* node) { return list_.MoveToTail(node); }

} // namespace Contara
