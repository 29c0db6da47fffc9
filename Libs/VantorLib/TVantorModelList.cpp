/*
 * Typed access to records held in an untyped pointer list, with an identifier counter beside it.
 * Records enter through Add and Set, where Kept normalises size word, flags and code, and leave
 * through Get as copies. Access by position goes through ElementAt, while searches by identifier
 * or code walk the list with ForEach. Successful changes end in Mark. The list pointer is tested
 * before the counter is used, because a default-made view has null for both.
 */
#include "VantorLib/TVantorModelList.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/VantorCodes.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"

#include <string_view>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Stands for no position, for no identifier and, in the counter, for exhausted, so Add never
// stores it as an identifier.
constexpr uint32_t kNone = 0xFFFFFFFF;

// The list holds plain void pointers, so the record type is fixed here to make the delete match
// the allocation in Add.
template <class Record>
void DeleteElement(void* element, Contara::TPtrListNodeType_Dummy*, void*) {
  delete static_cast<Record*>(element);
}

}  // namespace

template <class Record>
Contara::IPtrList* TVantorModelList<Record>::NewList() {
  Toolra::TMakeAllocSafe guard;
  Contara::IPtrList* list = Toolra::NewNoThrow<Contara::IPtrListImp>();
  if (list != nullptr) list->SetClearProc(&DeleteElement<Record>, nullptr);
  return list;
}

template <class Record>
void TVantorModelList<Record>::Mark() const {
  if (marker_ != nullptr) marker_->SetModified(1);
}

// The code is read from `record` and written to `kept`, so source and target never overlap. With
// the mask 0x7, flags 0x1D are kept as 0x5.
template <class Record>
Record TVantorModelList<Record>::Kept(const Record& record) const {
  Record kept = record;
  kept.size = sizeof(Record);
  kept.flags &= rules_.keptFlags;
  FillField(kept.code, FieldText(record.code));
  return kept;
}

template <class Record>
int32_t TVantorModelList<Record>::ElementAt(uint32_t index, Record** element) const {
  void* data = nullptr;
  const int32_t answer = list_->GetData(index, &data);
  *element = static_cast<Record*>(data);
  return answer;
}

template <class Record>
int32_t TVantorModelList<Record>::Count(uint32_t* count) const {
  if (list_ == nullptr) return kFailed;
  if (count == nullptr) return kInvalidArg;
  return list_->GetCount(count);
}

template <class Record>
int32_t TVantorModelList<Record>::Add(Record* record, uint32_t* index) {
  // Preset before the checks, so an early return leaves no stale position with the caller.
  SetIfGiven(index, kNone);
  if (list_ == nullptr) return kFailed;
  if (ShortRecord(record) || !IsUtf8(FieldText(record->code))) return kInvalidArg;
  uint32_t count = 0;
  list_->GetCount(&count);
  if (count >= rules_.limit) return kFailed;
  const bool numbered = rules_.alwaysNextId || record->id == kNone;
  if (numbered && *nextId_ == kNone) return kFailed;  // every identifier was handed out
  Record kept = Kept(*record);
  // Where the family accepts chosen identifiers and the counter is 5, a chosen 7 moves the counter
  // to 8, a chosen 3 leaves it at 5, and 0xFFFFFFFF takes 5 and moves it to 6. The kept identifier
  // is never 0xFFFFFFFF, so adding 1 below cannot wrap.
  kept.id = numbered ? *nextId_ : record->id;
  Toolra::TMakeAllocSafe guard;
  Record* element = Toolra::NewNoThrow<Record>(kept);
  if (element == nullptr) return kOutOfMemory;
  // Until Append succeeds the element still belongs to this method and has to be freed here.
  if (const int32_t answer = list_->Append(element, nullptr); answer != kOk) {
    delete element;
    return answer;
  }
  // The counter moves only once the element is in: a failed Add takes no identifier.
  if (kept.id >= *nextId_) *nextId_ = kept.id + 1;
  record->id = kept.id;
  // The count taken before the append is the position of the new last element.
  SetIfGiven(index, count);
  Mark();
  return kOk;
}

template <class Record>
int32_t TVantorModelList<Record>::Get(uint32_t index, Record* record) const {
  if (list_ == nullptr) return kFailed;
  if (ShortRecord(record)) return kInvalidArg;
  Record* element = nullptr;
  if (const int32_t answer = ElementAt(index, &element); answer != kOk) return answer;
  Fundal::DSStructInit(record);
  Fundal::DSStructCopy(record, element);
  return kOk;
}

template <class Record>
int32_t TVantorModelList<Record>::Set(uint32_t index, const Record* record) {
  if (list_ == nullptr) return kFailed;
  if (ShortRecord(record) || !IsUtf8(FieldText(record->code))) return kInvalidArg;
  Record* element = nullptr;
  // The lookup comes before the write, so a bad index neither changes an element nor marks
  // anything modified.
  if (const int32_t answer = ElementAt(index, &element); answer != kOk) return answer;
  *element = Kept(*record);
  Mark();
  return kOk;
}

template <class Record>
int32_t TVantorModelList<Record>::Delete(uint32_t index) {
  if (list_ == nullptr) return kFailed;
  // Removal needs a node, so the index is resolved first. The counter is not lowered, so numbering
  // does not go back to a deleted element's identifier.
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  if (const int32_t answer = list_->Get(index, &node); answer != kOk) return answer;
  list_->RemoveNode(node, 1);
  Mark();
  return kOk;
}

template <class Record>
int32_t TVantorModelList<Record>::IndexById(uint32_t id, uint32_t* index) const {
  SetIfGiven(index, kNone);
  if (list_ == nullptr) return kFailed;
  if (index == nullptr) return kInvalidArg;
  uint32_t at = 0;
  // The walk has no early exit; testing *index against kNone keeps the first match when an
  // identifier occurs twice.
  ForEach([&](const Record& element) {
    if (element.id == id && *index == kNone) *index = at;
    ++at;
  });
  return *index != kNone ? kOk : kFailed;
}

template <class Record>
int32_t TVantorModelList<Record>::IdByIndex(uint32_t index, uint32_t* id) const {
  SetIfGiven(id, kNone);
  if (list_ == nullptr) return kFailed;
  if (id == nullptr) return kInvalidArg;
  Record* element = nullptr;
  if (const int32_t answer = ElementAt(index, &element); answer != kOk) return answer;
  *id = element->id;
  return kOk;
}

template <class Record>
int32_t TVantorModelList<Record>::IndexByCode(const char* code, uint32_t* index) const {
  SetIfGiven(index, kNone);
  if (list_ == nullptr) return kFailed;
  if (code == nullptr) return kInvalidArg;
  // `index` may be null here, so the match is gathered in a local and handed over at the end.
  uint32_t found = kNone, at = 0;
  ForEach([&](const Record& element) {
    if (found == kNone && Vcl::SameText(FieldText(element.code), code)) found = at;
    ++at;
  });
  SetIfGiven(index, found);
  return found != kNone ? kOk : kNo;
}

template <class Record>
int32_t TVantorModelList<Record>::NewCode(const char* prefix, char* buffer) const {
  if (buffer != nullptr) buffer[0] = '\0';
  if (list_ == nullptr) return kFailed;
  uint32_t count = 0;
  list_->GetCount(&count);
  const auto taken = [&](std::string_view code) {
    bool found = false;
    ForEach([&](const Record& element) { found = found || Vcl::SameText(FieldText(element.code), code); });
    return found;
  };
  // With 3 elements the numbers 4 down to 1 give four candidates for at most three taken codes, so
  // one is free. Widening to 64 bits before adding 1 keeps the sum from wrapping.
  return ProposeFreeCode(prefix != nullptr ? prefix : "", int64_t{count} + 1, taken, buffer);
}

// The method bodies are visible only in this source file, so a further record type needs its own
// line here or its users fail to link.
template class TVantorModelList<VantorSrcCadente>;
template class TVantorModelList<VantorSrcGCPoint>;
template class TVantorModelList<VantorRctfdGCPoint>;
template class TVantorModelList<VantorRctfdMeasure>;

}  // namespace VantorLib
