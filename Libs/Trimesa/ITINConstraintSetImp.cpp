/*
 * Keeps each constraint as a heap record behind a node of one pointer list, so the node itself
 * serves as the public handle and a handle is valid only while its constraint is stored. Records
 * are copied field by field between the public form and the stored form, and each stored record
 * owns one reference to its point list. Deleting, clearing and destroying all end in the list's
 * clear procedure, which gives that reference back and frees the record. The list may be null
 * after construction, so the public operations test it before use.
 */
#include "Trimesa/ITINConstraintSetImp.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Trimesa {

using Contara::TPtrListNodeType_Dummy;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

bool ShortRecord(const TTINConstraintData* record) {
  // A size word larger than needed passes; only a record too small to hold the fields copied below
  // is refused, and null is tested before the size is read.
  return record == nullptr || Fundal::DSStructSize(record) < sizeof(TTINConstraintData);
}

TPtrListNodeType_Dummy* AsNode(void* handle) { return static_cast<TPtrListNodeType_Dummy*>(handle); }

template <class From, class To>
void CopyConstraintFields(const From& from, To& to) {
  // The point list pointer is copied without touching its count, so callers must pair this with
  // AddRefTo or merely lend the list. The target's size word stays as it was.
  to.value1 = from.value1;
  to.points = from.points;
  to.kind = from.kind;
  to.value2 = from.value2;
}

void AddRefTo(Contara::IPtrList* points) {
  if (points != nullptr) points->AddRef();
}

void ReleaseOf(Contara::IPtrList* points) {
  if (points != nullptr) points->Release();
}

// A node-returning list call made into a handle output: null first, null on failure.
template <class Call>
int32_t NodeOut(Contara::IPtrList* list, void** out, Call call) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (list == nullptr) return kInvalidArg;
  TPtrListNodeType_Dummy* node = nullptr;
  const int32_t result = call(&node);
  *out = node;
  return result;
}

} // namespace

const char* const ITINConstraintSetImp::ClassID = "ITINConstraintSetImp";

ITINConstraintSetImp::ITINConstraintSetImp() {
  Toolra::TMakeAllocSafe guard;
  list_ = Toolra::NewNoThrow<Contara::IPtrListImp>();
  if (list_ != nullptr) list_->SetClearProc(&CsSetClearProc, this);
}

ITINConstraintSetImp::~ITINConstraintSetImp() {
  Clear();
  Fundal::StdClassFree(list_);
}

void* ITINConstraintSetImp::CastTo(Fundal::ClassIdRef classId) {
  // Classes are told apart by the address of ClassID, not by its text. The void pointer must be
  // turned back into exactly this interface type, since virtual bases shift addresses.
  if (classId == &ClassID) return static_cast<ITINConstraintSet*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Conversions and the clear procedure ---------------------------------------------------

void ITINConstraintSetImp::CvtCsData(const TTINConstraintData& from, TTINCoreConstraintData& to) {
  CopyConstraintFields(from, to);
}

void ITINConstraintSetImp::CvtCsData(const TTINCoreConstraintData& from, TTINConstraintData& to) {
  CopyConstraintFields(from, to);
}

void ITINConstraintSetImp::CsSetClearProc(void* record, TPtrListNodeType_Dummy*, void*) {
  auto* core = static_cast<TTINCoreConstraintData*>(record);
  if (core == nullptr) return;
  ReleaseOf(core->points);
  delete core;
}

// Tests neither the list nor the handle; callers do so first.
TTINCoreConstraintData* ITINConstraintSetImp::Core(void* handle) const {
  void* record = nullptr;
  list_->GetDataEx(AsNode(handle), &record);
  return static_cast<TTINCoreConstraintData*>(record);
}

// -- Whole set and handles -----------------------------------------------------------------

int32_t ITINConstraintSetImp::Clear() {
  if (list_ != nullptr) list_->Clear(/*clear=*/1);
  return kOk;
}

int32_t ITINConstraintSetImp::GetCount(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = 0;
  if (list_ == nullptr) return kOutOfMemory;
  return list_->GetCount(out);
}

int32_t ITINConstraintSetImp::HandleByIndex(uint32_t index, void** out) {
  return NodeOut(list_, out, [&](TPtrListNodeType_Dummy** node) { return list_->Get(index, node); });
}

int32_t ITINConstraintSetImp::IndexByHandle(void* handle, uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = kTINNoIndex;
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  return list_->GetNodeIndex(AsNode(handle), out);
}

int32_t ITINConstraintSetImp::GetPrevByHandle(void* handle, void** out) {
  return NodeOut(list_, out, [&](TPtrListNodeType_Dummy** node) {
    return handle == nullptr ? kInvalidArg : list_->GetPrev(AsNode(handle), node);
  });
}

int32_t ITINConstraintSetImp::GetNextByHandle(void* handle, void** out) {
  return NodeOut(list_, out, [&](TPtrListNodeType_Dummy** node) {
    return handle == nullptr ? kInvalidArg : list_->GetNext(AsNode(handle), node);
  });
}

// -- Items ----------------------------------------------------------------------------

int32_t ITINConstraintSetImp::AddConstraint(const TTINConstraintData* record, void** out) {
  if (out != nullptr) *out = nullptr;
  if (ShortRecord(record)) return kInvalidArg;
  if (list_ == nullptr) return kOutOfMemory;
  Toolra::TMakeAllocSafe guard;
  auto* core = Toolra::NewNoThrow<TTINCoreConstraintData>();
  if (core == nullptr) return kOutOfMemory;
  TPtrListNodeType_Dummy* node = nullptr;
  // The record is appended empty and filled afterwards, so a failed append can delete it with no
  // reference to give back.
  const int32_t result = list_->Append(core, &node);
  if (result != kOk) {
    delete core;
    return result;
  }
  CvtCsData(*record, *core);
  AddRefTo(core->points);
  if (out != nullptr) *out = node;
  return kOk;
}

int32_t ITINConstraintSetImp::GetConstraint(void* handle, TTINConstraintData* record) {
  if (ShortRecord(record)) return kInvalidArg;
  // Cleared before the handle is tested, so a null handle leaves the caller with a null point list
  // and nothing to release.
  Fundal::DSStructInit(record);
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  CvtCsData(*Core(handle), *record);
  AddRefTo(record->points);
  return kOk;
}

int32_t ITINConstraintSetImp::SetConstraint(void* handle, TTINConstraintData* record) {
  if (handle == nullptr || ShortRecord(record) || list_ == nullptr) return kInvalidArg;
  TTINCoreConstraintData& stored = *Core(handle);
  // The new reference first: the new list may be the old one, held by nobody else.
  AddRefTo(record->points);
  // When both pointers name the same list with a single reference, its count goes 1, 2, 1;
  // releasing first would take it to 0 before the new reference is added.
  ReleaseOf(stored.points);
  CvtCsData(*record, stored);
  return kOk;
}

int32_t ITINConstraintSetImp::DelConstraint(void* handle) {
  if (handle == nullptr || list_ == nullptr) return kInvalidArg;
  return list_->RemoveNode(AsNode(handle), /*clear=*/1);
}

int32_t ITINConstraintSetImp::EnumConstraints(TTINEnumConstraintsProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  if (list_ == nullptr) return kOk;
  TPtrListNodeType_Dummy* node = nullptr;
  for (list_->GetFirst(&node); node != nullptr;) {
    TPtrListNodeType_Dummy* next = nullptr;
    // The successor is fetched before the call, so proc may delete the constraint it is given, but
    // not the following one.
    list_->GetNext(node, &next);
    TTINConstraintData record{};
    record.size = sizeof record;
    CvtCsData(*Core(node), record);
    proc(&record, node, user);
    node = next;
  }
  return kOk;
}

} // namespace Trimesa
