/*
 * Keeps the vectors of one drawing as records in a linked list and hands out interface objects
 * over them, one per record, made on request. The address of a record's node serves as its runtime
 * identifier. Two side tables follow the list: liveNodes_ tells whether such an identifier is
 * valid, codes_ counts the codes in use. Additions pass through AppendBlank; RemoveAt and
 * ClearRecords have the list call VectorsListClearProc, which frees what a record owns. The list
 * is made at the first addition, so methods that can run earlier must cope with a null records_.
 */
#include "VantorLib/IVantorVectorsImp.h"

#include "Contara/IPtrListImp.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/HeldReference.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorArcPlusExporterImp.h"
#include "VantorLib/IVantorACADExporterImp.h"
#include "VantorLib/IVantorLayersImp.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/TVectorEdit.h"
#include "VantorLib/VantorCodes.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLib/VectorVertices.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Node = IVantorVectorsImp::Node;

namespace {

// Spare record nodes the list keeps for new vectors.
constexpr int32_t kRecordPoolLimit = 200;
// Record list options.
constexpr uint32_t kOptionPooling = 1;
constexpr uint32_t kOptionPoolLimit = 2;

// The layer a new collection starts with. Value initialisation comes first, so fields not named
// here are zero.
VantorLayerSettings DefaultLayer() {
  VantorLayerSettings layer{};
  layer.size = sizeof layer;
  FillField(layer.name, "0");
  layer.flags = kLayerVisible | kLayerPrintable;
  FillField(layer.lineStyle, kLineStyleContinuous);
  layer.lineStyleScale = 1.0;
  return layer;
}

// The identifier is the node's address, so turning one into the other needs no table. A null node
// must come out as kNoVectorRuntimeID: RuntimeIDByUniqueID and the neighbour lookups pass null
// here for "none".
VantorVectorRuntimeID_Dymmy RuntimeIdOf(const Node* node) {
  return reinterpret_cast<VantorVectorRuntimeID_Dymmy>(node);
}

bool SameKind(const VantorVectorKind& a, const VantorVectorKind& b) {
  return a.kind == b.kind && a.subKind == b.subKind;
}

// A copy of `text` from the C heap, or null.
char* CopyText(const char* text) {
  // One byte more for the terminator: "abc" takes 4. Free_VS_VANTORVECTOR releases the copy with
  // std::free, which rules out new for it.
  const size_t bytes = std::strlen(text) + 1;
  char* copy = static_cast<char*>(Toolra::AllocNoThrow(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

}  // namespace

// CastTo compares the addresses of these two variables, not their text, so equal text in another
// class would not match.
const char* const IVantorVectorsImp::ClassID = "IVantorVectorsImp";
const char* const IVantorVectorsImp::InterfaceID = "IVantorVectors";

// A constructor has no result code, so a failure to make the layer table or its first layer shows
// as a null layers_, which GetLayers reports as kOutOfMemory. The vector list is left to
// NeedVectorsList.
IVantorVectorsImp::IVantorVectorsImp() : layers_(IVantorLayersImp::Create(this)) {
  if (layers_ == nullptr) return;
  const VantorLayerSettings layer = DefaultLayer();
  if (layers_->AddLayer(&layer, nullptr) != kOk) {
    layers_.reset();
    return;
  }
  layers_->SetModified(0);  // a new collection is unchanged
  // Linked last, so a modified mark made while the table was being set up does not travel to the
  // collection over this link.
  layers_->SetOwner(this);
}

IVantorVectorsImp::~IVantorVectorsImp() {
  // Done in the body, while the members still exist: the list hands `this` to the clear proc for
  // each record.
  ClearRecords();
  // The table was made with a pointer to this collection and can outlive it in the hands of a
  // GetLayers caller, so it has to be told that the vectors are gone.
  if (layers_ != nullptr) layers_->ForgetVectors();
}

void* IVantorVectorsImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  if (classId == &InterfaceID) return static_cast<IVantorVectors*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Record operations ------------------------------------------------------------------------

VS_VANTORVECTOR& IVantorVectorsImp::RecordAt(Node* node) const {
  // The node must be one of this list, and the list must exist; neither is tested here. Interface
  // objects keep the address of the record, so a record has to stay where it is until its node is
  // removed.
  void* record = nullptr;
  records_->GetDataEx(node, &record);
  return *static_cast<VS_VANTORVECTOR*>(record);
}

// Callers such as GetCount and Clear come here without testing records_, so a list not yet made
// has to count as 0.
uint32_t IVantorVectorsImp::Count() const { return Contara::RecordCount(records_.get()); }

Node* IVantorVectorsImp::NodeAt(uint32_t index) const {
  // Stays null for a missing list or a bad index, which the callers turn into kInvalidArg; the
  // answer of Get itself is not used.
  Node* node = nullptr;
  if (records_ != nullptr) records_->Get(index, &node);
  return node;
}

// Looks the address up in liveNodes_ before anything is read through it, so a number that is no
// node of this collection, or one whose vector was deleted, is refused without being followed.
Node* IVantorVectorsImp::LiveNode(VantorVectorRuntimeID_Dymmy id) const {
  const Node* node = reinterpret_cast<const Node*>(id);
  return id != kNoVectorRuntimeID && liveNodes_.Contains(node) ? const_cast<Node*>(node) : nullptr;
}

// Null means LiveNode refused the identifier, so the result must be tested before use.
VS_VANTORVECTOR* IVantorVectorsImp::LiveRecord(VantorVectorRuntimeID_Dymmy id) const {
  Node* node = LiveNode(id);
  return node != nullptr ? &RecordAt(node) : nullptr;
}

// Visits records from `from` on, or from the first when `from` is null, and returns the node at
// which `visit` answered true, or null after the last. `index` is a plain counter begun by the
// caller: starting at the fifth node with 4, the next visit gets 5.
template <class Visit>
Node* IVantorVectorsImp::Walk(Node* from, uint32_t index, Visit&& visit) const {
  if (records_ == nullptr) return nullptr;
  Node* node = from;
  if (node == nullptr) records_->GetFirst(&node);
  // The step to the next node comes after the visit, so `visit` must not remove the node it was
  // given. Loops that delete fetch the next node first instead.
  for (; node != nullptr; records_->GetNext(node, &node), ++index)
    if (visit(RecordAt(node), index)) return node;
  return nullptr;
}

// Runs for each record the list drops with clearing asked for. The code is taken out of the counts
// while the record still holds it, and the contents are freed last.
void IVantorVectorsImp::VectorsListClearProc(void* record, Node* node, void* user) {
  auto* self = static_cast<IVantorVectorsImp*>(user);
  auto* vector = static_cast<VS_VANTORVECTOR*>(record);
  // ClearRecords has already emptied both tables in one go, so taking entries out one by one would
  // be wasted work.
  if (!self->clearingAll_) {
    self->codes_.Remove(FieldText(vector->code));
    self->liveNodes_.Erase(node);
  }
  Free_VS_VANTORVECTOR(vector);
}

// Empties the tables, then has the list free every record with clearingAll_ raised. The list
// object and the identifier counter stay. Nothing is marked modified here, since the destructor
// uses this too; Clear does the marking.
void IVantorVectorsImp::ClearRecords() {
  if (records_ == nullptr) return;
  codes_.Clear();
  liveNodes_.Clear();
  clearingAll_ = true;
  records_->Clear(1);
  clearingAll_ = false;
}

// Makes room in both side tables and in the list, so that a run of `more` additions need not grow
// them step by step. Running out of memory becomes an answer instead of an exception.
int32_t IVantorVectorsImp::Reserve(uint32_t more) {
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    liveNodes_.Reserve(more);
    codes_.Reserve(more);
    Contara::ReserveRecords(records_.get(), more);
    return kOk;
  });
}

// Makes the list on first need and returns at once when it exists. AppendBlank calls it, so each
// addition may be the first.
int32_t IVantorVectorsImp::NeedVectorsList() {
  if (records_ != nullptr) return kOk;
  records_.reset(Contara::NewRecordList(sizeof(VS_VANTORVECTOR)));
  if (records_ == nullptr) return kOutOfMemory;
  records_->SetOption(kOptionPooling, 1);
  records_->SetOption(kOptionPoolLimit, kRecordPoolLimit);
  // Must be set before the first record goes in: without it, removing a node would leak the lists,
  // text and font of its record and leave stale entries in the tables.
  records_->SetClearProc(&VectorsListClearProc, this);
  // Set together with the list, which Clear keeps, so clearing the drawing does not restart the
  // numbering.
  nextUniqueId_ = 1;
  return kOk;
}

// Adds a node at the end and enters it in liveNodes_. With `cleared` false the record's bytes are
// unset, and the caller must fill the whole record before anything reads or frees it, as
// AppendRecord does through Init_VS_VANTORVECTOR.
int32_t IVantorVectorsImp::AppendBlank(Node** node, bool cleared) {
  if (const int32_t answer = NeedVectorsList(); answer != kOk) return answer;
  // More vectors than one list of the project file holds would save a project that never opens again.
  if (Count() >= PrjFormat::kMaxVectors) return kFailed;
  if (cleared) {
    if (const int32_t answer = records_->Append(nullptr, node); answer != kOk) return answer;
  } else if (Contara::AppendRecordToFill(records_.get(), node) == nullptr) {
    return kOutOfMemory;
  }
  const bool listed = Fundal::AnswerOnOutOfMemory(false, [&] { return liveNodes_.Insert(*node); });
  if (!listed) {
    // The 0 leaves out the clear proc: an unfilled record holds arbitrary bytes, and
    // Free_VS_VANTORVECTOR would free whatever its pointers happen to contain.
    records_->RemoveNode(*node, 0);
    return kOutOfMemory;
  }
  RecordAt(*node).runtimeId = RuntimeIdOf(*node);
  return kOk;
}

// Appends a record with the defaults of its kind. It has no unique identifier and no code yet; the
// caller gives both, as NewVector does. With a region, the record's lists are placed there.
int32_t IVantorVectorsImp::AppendRecord(const VantorVectorKind& kind, VS_VANTORVECTOR** record, Node** node,
                                        Contara::TNodeRegion* region) {
  Node* made = nullptr;
  // Init_VS_VANTORVECTOR writes the whole record: clearing it first would write it twice.
  if (const int32_t answer = AppendBlank(&made, false); answer != kOk) return answer;
  VS_VANTORVECTOR& fresh = RecordAt(made);
  if (const int32_t answer = Init_VS_VANTORVECTOR(kind, &fresh, region); answer != kOk) {
    // A failed Init_VS_VANTORVECTOR leaves null pointers behind, so the clear proc can run over
    // the record here.
    RemoveAt(made);
    return answer;
  }
  // Init_VS_VANTORVECTOR reset the whole record, so the identifier stored by AppendBlank has to be
  // written again.
  fresh.runtimeId = RuntimeIdOf(made);
  SetIfGiven(record, &fresh);
  SetIfGiven(node, made);
  return kOk;
}

// Cuts the code to what the field holds beside its terminator, then swaps the old code for the new
// one in the counts. Counting comes before writing because it can run out of memory, and the
// record then still shows its old code.
int32_t IVantorVectorsImp::SetRecordCode(VS_VANTORVECTOR& record, const char* code) {
  const std::string_view kept = CutOnCharBoundary(code, sizeof record.code - 1);
  const bool counted = Fundal::AnswerOnOutOfMemory(false, [&] {
    codes_.Change(FieldText(record.code), kept);
    return true;
  });
  if (!counted) return kOutOfMemory;
  FillField(record.code, kept);
  return kOk;
}

// The bulk form of SetRecordCode. It adds the new codes to the counts without taking old ones out,
// so it is meant for records that have no code yet, such as those fresh from AppendRecord.
int32_t IVantorVectorsImp::SetRecordCodes(std::span<VS_VANTORVECTOR* const> records,
                                          std::span<const std::string_view> codes) {
  if (records.size() != codes.size()) return kInvalidArg;
  constexpr size_t kMaxBytes = sizeof VS_VANTORVECTOR::code - 1;
  const bool fit = std::all_of(codes.begin(), codes.end(), [](std::string_view c) { return c.size() <= kMaxBytes; });
  std::vector<std::string_view> cut;  // only for codes that must be cut
  const bool counted = Fundal::AnswerOnOutOfMemory(false, [&] {
    // When all codes fit, the caller's views are used as they are; one code that is too long makes
    // a list of cut views for the whole set.
    if (!fit) {
      cut.assign(codes.begin(), codes.end());
      for (std::string_view& code : cut) code = CutOnCharBoundary(code, kMaxBytes);
    }
    codes_.AddAll(fit ? codes : std::span<const std::string_view>(cut));
    return true;
  });
  // Built after the counting step, because `cut` is filled inside it.
  const std::span<const std::string_view> kept = fit ? codes : std::span<const std::string_view>(cut);
  // No record has been written to so far, so all of them keep the codes they had.
  if (!counted) return kOutOfMemory;
  // Only written, never read: the records lie apart in memory, and a read would wait for each.
  for (size_t i = 0; i < records.size(); ++i) FillField(records[i]->code, kept[i]);
  return kOk;
}

int32_t IVantorVectorsImp::NeedVectorInterface(Node* node, IVantorVector** vector) {
  *vector = nullptr;
  VS_VANTORVECTOR& record = RecordAt(node);
  // The link in the record is not a reference of its own. The object clears it when it is
  // destroyed, so a non-null link means a living object, and sharing that object keeps one per
  // record.
  if (record.object != nullptr) {
    record.object->AddRef();
    *vector = record.object;
    return kOk;
  }
  Toolra::TMakeAllocSafe guard;
  IVantorVectorImp* object = nullptr;
  // The class is chosen once, from the kind at the first request. A later change of kind does not
  // change the class of an object that already exists.
  switch (record.kind.kind) {
    case kVectorSpline:
      object = Toolra::NewNoThrow<IVantorVectorSplineImp>(this, &record, node);
      break;
    case kVectorHatch:
      object = Toolra::NewNoThrow<IVantorVectorHatchImp>(this, &record, node);
      break;
    default:
      object = Toolra::NewNoThrow<IVantorVectorImp>(this, &record, node);
      break;
  }
  if (object == nullptr) return kOutOfMemory;
  // Through the owner a modified mark set on the vector reaches the collection, which MarkEdited
  // counts on.
  object->SetOwner(this);
  record.object = object;
  *vector = object;
  return kOk;
}

// Appends a blank record, copies the source into it and gives it its own identifiers and code. An
// interface object is made when the caller asks for one. The modified mark is not touched.
int32_t IVantorVectorsImp::CloneAt(Node* node, IVantorVector** clone, Node** cloneNode) {
  if (clone != nullptr) *clone = nullptr;
  Node* made = nullptr;
  if (const int32_t answer = AppendBlank(&made); answer != kOk) return answer;
  VS_VANTORVECTOR& target = RecordAt(made);
  int32_t answer = CloneVectorData(RecordAt(node), &target);
  if (answer == kOk) {
    // CloneVectorData reset the record and copied the source's unique identifier, so both
    // identifiers are replaced here.
    target.runtimeId = RuntimeIdOf(made);
    target.uniqueId = nextUniqueId_;
    char code[sizeof target.code];
    NewVectorCode(kCodeForListedVector, "V", code);
    answer = SetRecordCode(target, code);
  }
  IVantorVector* object = nullptr;
  if (answer == kOk && clone != nullptr) answer = NeedVectorInterface(made, &object);
  if (answer != kOk) {
    // Also correct after a failed CloneVectorData, which has freed the copy and set its pointers
    // to null: the clear proc then finds nothing left to free.
    RemoveAt(made);
    return answer;
  }
  // Moved on once nothing can fail any more, so a failed clone uses up no identifier.
  ++nextUniqueId_;
  SetIfGiven(clone, object);
  SetIfGiven(cloneNode, made);
  return kOk;
}

// The 1 asks the list to run VectorsListClearProc on the record. Marking modified is left to the
// callers, since failed additions are undone through here and must not mark.
int32_t IVantorVectorsImp::RemoveAt(Node* node) { return records_->RemoveNode(node, 1); }

// Deletes the vectors whose parent is `id`, one level deep: children of those children stay. `id`
// must be a real identifier, because kNoVectorUniqueID is the parent value of vectors that have no
// parent. Marking modified is left to the caller.
int32_t IVantorVectorsImp::DeleteChildVectors(VantorVectorUniqueID_Dymmy id) {
  int32_t answer = kOk;
  Node* node = nullptr;
  if (records_ != nullptr) records_->GetFirst(&node);
  while (node != nullptr) {
    Node* next = nullptr;
    // Fetched before the removal, after which the node can no longer be asked for its neighbour.
    records_->GetNext(node, &next);
    const VS_VANTORVECTOR& record = RecordAt(node);
    // A vector that names itself as its parent is spared.
    if (record.parentUniqueId == id && record.uniqueId != id) answer = RemoveAt(node);
    node = next;
  }
  return answer;
}

// Overwrites the record without freeing anything in it, so it must be a fresh one or one already
// freed. The vertex list is made for every kind, the boundary list for hatches.
int32_t IVantorVectorsImp::Init_VS_VANTORVECTOR(const VantorVectorKind& kind, VS_VANTORVECTOR* record,
                                                Contara::TNodeRegion* region) {
  *record = {};
  record->kind = kind;
  record->uniqueId = kNoVectorUniqueID;
  record->parentUniqueId = kNoVectorUniqueID;
  record->layer = kNoLayer;
  record->lineWidth = -1;
  FillField(record->lineStyle, kLineStyleContinuous);
  record->lineStyleScale = 1.0;
  record->vertices = region != nullptr ? Contara::NewRecordListIn(sizeof(VS_VANTORVECTORVERTEX), *region)
                                       : Contara::NewRecordList(sizeof(VS_VANTORVECTORVERTEX));
  if (record->vertices == nullptr) return kOutOfMemory;
  // The default degree goes into the degree bits and the rest of the byte stays zero, so a new
  // spline is open.
  if (kind.kind == kVectorSpline) record->splineFlags = uint8_t(kSplineDefaultDegree << kSplineDegreeShift);
  if (kind.kind == kVectorHatch) {
    record->hatch.scale = 1.0;
    if (region != nullptr) {
      record->hatch.boundary = Contara::NewPointerListIn(*region);
    } else {
      Toolra::TMakeAllocSafe guard;
      record->hatch.boundary = Toolra::NewNoThrow<Contara::IPtrListImp>();
    }
    if (record->hatch.boundary == nullptr) {
      // Drops the vertex list made above and leaves null pointers, so the caller can remove the
      // record in the usual way.
      Free_VS_VANTORVECTOR(record);
      return kOutOfMemory;
    }
  }
  return kOk;
}

// Frees what the record owns, not the record, which is part of its list node. Each pointer is set
// to null, so a second call finds nothing to do; undoing a failed addition relies on that. The
// font comes from new and the text from the C heap, hence delete for one and std::free for the
// other.
int32_t IVantorVectorsImp::Free_VS_VANTORVECTOR(VS_VANTORVECTOR* record) {
  delete record->font;
  record->font = nullptr;
  std::free(record->text);
  record->text = nullptr;
  // A holder may keep the object after the record is gone: it answers kFailed from then on.
  if (record->object != nullptr) record->object->Detach();
  record->object = nullptr;
  Fundal::StdClassFree(record->vertices);
  record->vertices = nullptr;
  Fundal::StdClassFree(record->hatch.boundary);
  record->hatch.boundary = nullptr;
  return kOk;
}

int32_t IVantorVectorsImp::CloneVectorData(const VS_VANTORVECTOR& source, VS_VANTORVECTOR* target) {
  // Gives the target empty lists of its own, so the copies below share none with the source. The
  // target must own nothing at this point.
  if (const int32_t answer = Init_VS_VANTORVECTOR(source.kind, target); answer != kOk) return answer;
  // The code is not copied: a clone gets a fresh one, and codes are kept unique.
  target->uniqueId = source.uniqueId;
  target->appRef = source.appRef;
  target->parentUniqueId = source.parentUniqueId;
  target->layer = source.layer;
  target->color = source.color;
  target->lineWidth = source.lineWidth;
  std::memcpy(target->lineStyle, source.lineStyle, sizeof target->lineStyle);
  target->lineStyleScale = source.lineStyleScale;
  target->flags = source.flags;
  target->z = source.z;
  target->elevation = source.elevation;
  // Just the closed flag and the degree are taken over; other bits of the byte end up zero.
  target->splineFlags = uint8_t(source.splineFlags & (kSplineClosed | kSplineDegreeMask));
  const VantorHatchPart& hatch = source.hatch;
  std::memcpy(target->hatch.name, hatch.name, sizeof hatch.name);
  target->hatch.angle = hatch.angle;
  target->hatch.scale = hatch.scale;
  target->hatch.fillMode = hatch.fillMode;
  target->hatch.flags = hatch.flags;

  Toolra::TMakeAllocSafe guard;
  int32_t answer = kOk;
  // From here on each step runs while `answer` is still kOk, so the first failure skips the rest
  // and the single free at the end drops whatever was copied.
  if (source.text != nullptr && (target->text = CopyText(source.text)) == nullptr) answer = kOutOfMemory;
  if (answer == kOk && source.font != nullptr &&
      (target->font = Toolra::NewNoThrow<Pictal::GfxDrawTargetText2PFontSettings>(*source.font)) == nullptr)
    answer = kOutOfMemory;
  // With no vertices to copy, the target keeps the empty list it was given.
  if (answer == kOk && Contara::RecordCount(source.vertices) > 0)
    answer = target->vertices->AppendEx(source.vertices, 0, 0xFFFFFFFF);
  if (answer == kOk && hatch.boundary != nullptr) answer = target->hatch.boundary->Copy(hatch.boundary);
  if (answer != kOk) Free_VS_VANTORVECTOR(target);
  return answer;
}

// -- Count and creation -----------------------------------------------------------------------

int32_t IVantorVectorsImp::GetCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = Count();
  return kOk;
}

int32_t IVantorVectorsImp::NewVector(const VantorVectorKind* kind, IVantorVector** vector,
                                     VantorVectorUniqueID_Dymmy* uniqueId,
                                     VantorVectorRuntimeID_Dymmy* runtimeId) {
  // The outputs are reset before the arguments are tested, so every failing path leaves them at
  // their "none" values.
  SetIfGiven(vector, static_cast<IVantorVector*>(nullptr));
  SetIfGiven(uniqueId, kNoVectorUniqueID);
  SetIfGiven(runtimeId, kNoVectorRuntimeID);
  if (kind == nullptr || vector == nullptr) return kInvalidArg;
  VS_VANTORVECTOR* record = nullptr;
  Node* node = nullptr;
  if (const int32_t answer = AppendRecord(*kind, &record, &node); answer != kOk) return answer;
  // The identifier is used here, but the counter moves on further down, after the last step that
  // can fail.
  record->uniqueId = nextUniqueId_;
  char code[sizeof record->code];
  NewVectorCode(kCodeForListedVector, "V", code);
  int32_t answer = SetRecordCode(*record, code);
  if (answer == kOk) answer = NeedVectorInterface(node, vector);
  if (answer != kOk) {
    // Undoes all of it: the clear proc takes the code and the node out of the tables and frees the
    // lists.
    RemoveAt(node);
    return answer;
  }
  ++nextUniqueId_;
  SetIfGiven(uniqueId, record->uniqueId);
  SetIfGiven(runtimeId, RuntimeIdOf(node));
  SetModified(1);
  return kOk;
}

// -- Lookups -------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::GetVectorByIndex(uint32_t index, IVantorVector** vector) {
  if (vector == nullptr) return kInvalidArg;
  *vector = nullptr;
  Node* node = NodeAt(index);
  return node != nullptr ? NeedVectorInterface(node, vector) : kInvalidArg;
}

int32_t IVantorVectorsImp::GetVectorByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** vector) {
  if (vector == nullptr) return kInvalidArg;
  *vector = nullptr;
  VantorVectorRuntimeID_Dymmy runtimeId = kNoVectorRuntimeID;
  if (const int32_t answer = RuntimeIDByUniqueID(id, &runtimeId); answer != kOk) return answer;
  // An unknown identifier arrives here as kNoVectorRuntimeID with kOk; the call refuses it, and
  // the answer becomes kInvalidArg.
  return GetVectorByRuntimeID(runtimeId, vector);
}

int32_t IVantorVectorsImp::GetVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** vector) {
  if (vector == nullptr) return kInvalidArg;
  *vector = nullptr;
  Node* node = LiveNode(id);
  return node != nullptr ? NeedVectorInterface(node, vector) : kInvalidArg;
}

int32_t IVantorVectorsImp::UniqueIDByIndex(uint32_t index, VantorVectorUniqueID_Dymmy* id) {
  if (id == nullptr) return kInvalidArg;
  *id = kNoVectorUniqueID;
  Node* node = NodeAt(index);
  if (node == nullptr) return kInvalidArg;
  *id = RecordAt(node).uniqueId;
  return kOk;
}

int32_t IVantorVectorsImp::RuntimeIDByIndex(uint32_t index, VantorVectorRuntimeID_Dymmy* id) {
  if (id == nullptr) return kInvalidArg;
  *id = kNoVectorRuntimeID;
  Node* node = NodeAt(index);
  if (node == nullptr) return kInvalidArg;
  *id = RuntimeIdOf(node);
  return kOk;
}

int32_t IVantorVectorsImp::IndexByUniqueID(VantorVectorUniqueID_Dymmy id, uint32_t* index) {
  if (index == nullptr || records_ == nullptr) return kInvalidArg;
  *index = kNoVectorIndex;
  Walk(nullptr, 0, [&](const VS_VANTORVECTOR& record, uint32_t at) {
    if (record.uniqueId != id) return false;
    *index = at;
    return true;
  });
  return kOk;
}

int32_t IVantorVectorsImp::IndexByRuntimeID(VantorVectorRuntimeID_Dymmy id, uint32_t* index) {
  if (index == nullptr || records_ == nullptr) return kInvalidArg;
  *index = kNoVectorIndex;
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  return records_->GetNodeIndex(node, index);
}

int32_t IVantorVectorsImp::RuntimeIDByUniqueID(VantorVectorUniqueID_Dymmy id,
                                               VantorVectorRuntimeID_Dymmy* runtimeId) {
  if (runtimeId == nullptr || records_ == nullptr) return kInvalidArg;
  *runtimeId = RuntimeIdOf(
      Walk(nullptr, 0, [&](const VS_VANTORVECTOR& record, uint32_t) { return record.uniqueId == id; }));
  return kOk;
}

int32_t IVantorVectorsImp::UniqueIDByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                               VantorVectorUniqueID_Dymmy* uniqueId) {
  if (uniqueId == nullptr || records_ == nullptr) return kInvalidArg;
  *uniqueId = kNoVectorUniqueID;
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  *uniqueId = RecordAt(node).uniqueId;
  return kOk;
}

int32_t IVantorVectorsImp::PrevVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                                 VantorVectorRuntimeID_Dymmy* prev) {
  if (prev == nullptr || records_ == nullptr) return kInvalidArg;
  *prev = kNoVectorRuntimeID;
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  Node* neighbour = nullptr;
  // Before the first vector there is no neighbour: the pointer stays null and comes out as
  // kNoVectorRuntimeID.
  records_->GetPrev(node, &neighbour);
  *prev = RuntimeIdOf(neighbour);
  return kOk;
}

int32_t IVantorVectorsImp::NextVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                                 VantorVectorRuntimeID_Dymmy* next) {
  if (next == nullptr || records_ == nullptr) return kInvalidArg;
  *next = kNoVectorRuntimeID;
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  Node* neighbour = nullptr;
  records_->GetNext(node, &neighbour);
  *next = RuntimeIdOf(neighbour);
  return kOk;
}

// -- Deletion ------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::DeleteVectorByIndex(uint32_t index) {
  Node* node = NodeAt(index);
  if (node == nullptr) return kInvalidArg;
  if (const int32_t answer = RemoveAt(node); answer != kOk) return answer;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorsImp::DeleteVectorByUniqueID(VantorVectorUniqueID_Dymmy id) {
  uint32_t index = kNoVectorIndex;
  if (const int32_t answer = IndexByUniqueID(id, &index); answer != kOk) return answer;
  // When no vector has the identifier, the index is still kNoVectorIndex, which is out of range
  // and gives kInvalidArg.
  return DeleteVectorByIndex(index);
}

int32_t IVantorVectorsImp::DeleteVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id) {
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  if (const int32_t answer = RemoveAt(node); answer != kOk) return answer;
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorsImp::Clear() {
  if (Count() == 0) return kOk;
  ClearRecords();
  SetModified(1);
  return kOk;
}

// -- Codes ---------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::IndexOfVectorByCode(const char* code, uint32_t* index) {
  SetIfGiven(index, kNoVectorIndex);
  if (code == nullptr) return kInvalidArg;
  // Most asked-for codes are either taken or not at all: the counts answer "not at all" at once.
  if (code[0] != '\0' && !codes_.Contains(code)) return kNo;
  // The counts tell that a code is in use but not by which vector, so the walk finds the first
  // holder. An empty code skips the counts and is looked for by the walk alone.
  const Node* found = Walk(nullptr, 0, [&](const VS_VANTORVECTOR& record, uint32_t at) {
    if (!Vcl::SameText(FieldText(record.code), code)) return false;
    SetIfGiven(index, at);
    return true;
  });
  return found != nullptr ? kOk : kNo;
}

int32_t IVantorVectorsImp::UniqueIDOfVectorByCode(const char* code, VantorVectorUniqueID_Dymmy* id) {
  if (code == nullptr || id == nullptr) return kInvalidArg;
  *id = kNoVectorUniqueID;
  uint32_t index = kNoVectorIndex;
  // A code that no vector has passes through as kNo, with the identifier still at its "none"
  // value.
  if (const int32_t answer = IndexOfVectorByCode(code, &index); answer != kOk) return answer;
  return UniqueIDByIndex(index, id);
}

int32_t IVantorVectorsImp::RuntimeIDOfVectorByCode(const char* code, VantorVectorRuntimeID_Dymmy* id) {
  if (code == nullptr || id == nullptr) return kInvalidArg;
  *id = kNoVectorRuntimeID;
  uint32_t index = kNoVectorIndex;
  if (const int32_t answer = IndexOfVectorByCode(code, &index); answer != kOk) return answer;
  return RuntimeIDByIndex(index, id);
}

int32_t IVantorVectorsImp::NewVectorCode(uint32_t flags, const char* prefix, char* buffer) {
  // The number to try first. Without a list it is 1; with 4 vectors it is 4 when the new one is
  // among them and 5 when it is not. The sum is made in 64 bits, so adding 1 cannot wrap. Whether
  // a candidate is taken is asked of codes_, which saves a walk for each one.
  const int64_t first =
      records_ == nullptr ? 1 : int64_t{Count()} + ((flags & kCodeForListedVector) != 0 ? 0 : 1);
  return ProposeFreeCode(
      prefix != nullptr ? prefix : "", first, [&](std::string_view code) { return codes_.Contains(code); },
      buffer);
}

// -- Search by kind --------------------------------------------------------------------------------

int32_t IVantorVectorsImp::FindByKind(const VantorVectorKind& kind, Node* from, uint32_t fromIndex,
                                      Node** found, uint32_t* index) const {
  *found = Walk(from, fromIndex, [&](const VS_VANTORVECTOR& record, uint32_t at) {
    if (!SameKind(record.kind, kind)) return false;
    *index = at;
    return true;
  });
  // `*index` is written on a match alone, so callers start it with the value they want for "none".
  return *found != nullptr ? kOk : kFailed;
}

int32_t IVantorVectorsImp::GetFirstVectorIndexByKind(const VantorVectorKind* kind, uint32_t* index) {
  if (kind == nullptr || index == nullptr) return kInvalidArg;
  *index = kNoVectorIndex;
  if (records_ == nullptr) return kFailed;
  Node* found = nullptr;
  uint32_t at = kNoVectorIndex;
  const int32_t answer = FindByKind(*kind, nullptr, 0, &found, &at);
  if (answer == kOk) *index = at;
  return answer;
}

int32_t IVantorVectorsImp::GetNextVectorIndexByKind(const VantorVectorKind* kind, uint32_t after,
                                                    uint32_t* index) {
  if (kind == nullptr || index == nullptr) return kInvalidArg;
  *index = kNoVectorIndex;
  if (records_ == nullptr) return kFailed;
  // Tested first, so `after` + 1 below cannot wrap round to 0.
  if (after >= Count()) return kInvalidArg;
  Node* from = NodeAt(after + 1);
  // Has to be caught here: Walk takes a null start as "from the first" and would search the
  // vectors before `after` again.
  if (from == nullptr) return kFailed;  // `after` is the last
  Node* found = nullptr;
  uint32_t at = kNoVectorIndex;
  const int32_t answer = FindByKind(*kind, from, after + 1, &found, &at);
  if (answer == kOk) *index = at;
  return answer;
}

int32_t IVantorVectorsImp::GetFirstVectorRuntimeIDByKind(const VantorVectorKind* kind,
                                                         VantorVectorRuntimeID_Dymmy* id) {
  if (kind == nullptr || id == nullptr) return kInvalidArg;
  *id = kNoVectorRuntimeID;
  if (records_ == nullptr) return kFailed;
  Node* found = nullptr;
  uint32_t at = 0;
  const int32_t answer = FindByKind(*kind, nullptr, 0, &found, &at);
  *id = RuntimeIdOf(found);
  return answer;
}

int32_t IVantorVectorsImp::GetNextVectorRuntimeIDByKind(const VantorVectorKind* kind,
                                                        VantorVectorRuntimeID_Dymmy after,
                                                        VantorVectorRuntimeID_Dymmy* id) {
  if (kind == nullptr || id == nullptr) return kInvalidArg;
  *id = kNoVectorRuntimeID;
  if (records_ == nullptr) return kFailed;
  Node* node = LiveNode(after);
  if (node == nullptr) return kInvalidArg;
  Node* from = nullptr;
  records_->GetNext(node, &from);
  // The same rule as in the search by index: a null start would send Walk back to the first
  // vector.
  if (from == nullptr) return kFailed;
  Node* found = nullptr;
  uint32_t at = 0;
  // Counting starts at 0 because the node alone is wanted; what `at` receives is no position in
  // the list.
  const int32_t answer = FindByKind(*kind, from, 0, &found, &at);
  *id = RuntimeIdOf(found);
  return answer;
}

// -- Export --------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::ExportToFile(const VantorVectorsExportParms* parms) {
  if (ShortRecord(parms)) return kInvalidArg;
  switch (parms->format) {
    case kExportArcPlus:
      return IVantorArcPlusExporterImp(parms, this, Records()).Export();
    case kExportDXF:
    case kExportDWG: {
      // The search stops at the end of the field, so a name that fills it without a terminator is
      // refused before the exporter could read past it.
      if (std::memchr(parms->fileName, '\0', sizeof parms->fileName) == nullptr) return kInvalidArg;
      Toolra::TMakeAllocSafe guard;
      const Fundal::TOwnedPtr<IVantorACADExporterImp> exporter(
          Toolra::NewNoThrow<IVantorACADExporterImp>(parms, this, Records()));
      return exporter == nullptr ? kOutOfMemory : exporter->Export();
    }
    case kExportFBK:  // field books take no vectors
      return kNotImplemented;
    default:
      return kInvalidArg;
  }
}

// -- Clones --------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::MakeVectorCloneByIndex(uint32_t index, IVantorVector** clone,
                                                  uint32_t* cloneIndex) {
  SetIfGiven(clone, static_cast<IVantorVector*>(nullptr));
  SetIfGiven(cloneIndex, kNoVectorIndex);
  Node* node = NodeAt(index);
  if (node == nullptr) return kInvalidArg;
  if (const int32_t answer = CloneAt(node, clone, nullptr); answer != kOk) return answer;
  // The clone was appended, so it is the last one: cloning in a drawing of 3 vectors gives index
  // 3.
  SetIfGiven(cloneIndex, Count() - 1);
  return kOk;
}

int32_t IVantorVectorsImp::MakeVectorCloneByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** clone,
                                                     VantorVectorUniqueID_Dymmy* cloneId) {
  SetIfGiven(clone, static_cast<IVantorVector*>(nullptr));
  SetIfGiven(cloneId, kNoVectorUniqueID);
  VantorVectorRuntimeID_Dymmy source = kNoVectorRuntimeID;
  if (const int32_t answer = RuntimeIDByUniqueID(id, &source); answer != kOk) return answer;
  VantorVectorRuntimeID_Dymmy made = kNoVectorRuntimeID;
  // An identifier that no vector has leaves `source` at kNoVectorRuntimeID, which this call
  // answers with kInvalidArg.
  if (const int32_t answer = MakeVectorCloneByRuntimeID(source, clone, &made); answer != kOk) return answer;
  if (cloneId != nullptr) UniqueIDByRuntimeID(made, cloneId);
  return kOk;
}

int32_t IVantorVectorsImp::MakeVectorCloneByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** clone,
                                                      VantorVectorRuntimeID_Dymmy* cloneId) {
  SetIfGiven(clone, static_cast<IVantorVector*>(nullptr));
  SetIfGiven(cloneId, kNoVectorRuntimeID);
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  Node* made = nullptr;
  if (const int32_t answer = CloneAt(node, clone, &made); answer != kOk) return answer;
  SetIfGiven(cloneId, RuntimeIdOf(made));
  return kOk;
}

// -- Layers -------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::GetLayers(IVantorLayers** layers) {
  // Covers a table the constructor could not make. A null `layers` goes on to HandOutHeld.
  if (layers != nullptr && layers_ == nullptr) {
    *layers = nullptr;
    return kOutOfMemory;
  }
  return Fundal::HandOutHeld<IVantorLayers>(layers_.get(), layers);
}

int32_t IVantorVectorsImp::EmptyALayer(uint32_t layer) {
  if (records_ == nullptr) return kInvalidArg;
  Node* node = nullptr;
  records_->GetFirst(&node);
  while (node != nullptr) {
    Node* next = nullptr;
    records_->GetNext(node, &next);
    // Deletes through the public call, which marks modified for each vector, so a layer without
    // vectors leaves the mark alone.
    if (RecordAt(node).layer == layer)
      if (const int32_t answer = DeleteVectorByRuntimeID(RuntimeIdOf(node)); answer != kOk) return answer;
    node = next;
  }
  return kOk;
}

int32_t IVantorVectorsImp::RemapLayerIndex(uint32_t from, uint32_t to) {
  if (records_ == nullptr) return kInvalidArg;
  Contara::ForEachRecord<VS_VANTORVECTOR>(records_.get(), [&](VS_VANTORVECTOR& record) {
    if (record.layer == from) record.layer = to;
  });
  // Set whether or not a vector was on the layer.
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorsImp::RemapLayersAboveIndex(uint32_t from, uint32_t to) {
  if (records_ == nullptr) return kInvalidArg;
  // Vectors on no layer stay there: as an index, "none" would count as above every layer.
  Contara::ForEachRecord<VS_VANTORVECTOR>(records_.get(), [&](VS_VANTORVECTOR& record) {
    // Unsigned arithmetic wraps, so moving down works as well: with `from` 5 and `to` 3 the
    // difference is 4294967294, and layer 7 becomes 5.
    if (record.layer != kNoLayer && record.layer >= from) record.layer += to - from;
  });
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorsImp::GetVectorCountOnLayer(uint32_t layer, uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 0;
  if (records_ == nullptr) return kInvalidArg;
  Contara::ForEachRecord<VS_VANTORVECTOR>(records_.get(), [&](const VS_VANTORVECTOR& record) {
    if (record.layer == layer) ++*count;
  });
  return kOk;
}

// -- Walks ---------------------------------------------------------------------------------------

int32_t IVantorVectorsImp::EnumVectors(TEnumVectorsProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  if (records_ == nullptr) return kOk;
  Node* node = nullptr;
  records_->GetFirst(&node);
  while (node != nullptr) {
    Node* next = nullptr;
    records_->GetNext(node, &next);
    IVantorVector* vector = nullptr;
    if (const int32_t answer = NeedVectorInterface(node, &vector); answer != kOk) return answer;
    const int32_t goOn = proc(vector, user);
    // Gives back the reference NeedVectorInterface added. Until then the object stays valid even
    // if `proc` deleted its vector, though it is detached from the record.
    vector->Release();
    if (goOn == 0) return kNo;
    node = next;
  }
  return kOk;
}

int32_t IVantorVectorsImp::ApplyGeometricFx(const VantorVectorGFx* fx) {
  if (ShortRecord(fx)) return kInvalidArg;
  int32_t answer = kOk;
  // Works on the records directly, without making interface objects. Nothing is rolled back: when
  // the third vector fails, the first two stay transformed.
  const Node* stopped = Walk(nullptr, 0, [&](VS_VANTORVECTOR& record, uint32_t) {
    answer = ApplyFxTo(record, *fx);
    return answer != kOk;
  });
  return stopped != nullptr ? answer : kOk;
}

int32_t IVantorVectorsImp::ApplyGeometricFxByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                                       const VantorVectorGFx* fx) {
  Node* node = LiveNode(id);
  if (node == nullptr) return kInvalidArg;
  if (ShortRecord(fx)) return kInvalidArg;
  return ApplyFxTo(RecordAt(node), *fx);
}

// An existing object takes the mark, so that the vector shows it too and passes it on to the
// collection. Without one, the collection is marked directly.
int32_t IVantorVectorsImp::MarkEdited(VS_VANTORVECTOR& record) {
  if (record.object != nullptr) return record.object->SetModified(1);  // reaches the collection
  return SetModified(1);
}

int32_t IVantorVectorsImp::ApplyFxTo(VS_VANTORVECTOR& record, const VantorVectorGFx& fx) {
  // The object pointer lies lines away from what the edit reads: asked for now, it comes while the edit works.
  __builtin_prefetch(&record.object);
  TVectorEdit edit(record);
  const int32_t answer = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return edit.Apply(fx); });
  // Asked whatever the answer was, so an edit that failed after changing the record can still mark
  // it.
  if (edit.Marked()) MarkEdited(record);
  return answer;
}

}  // namespace VantorLib
