/*
 * Keeps a drawing's records in one pointer list and serves creation, deletion, display, selection,
 * snapping and copying from it. A record's runtime id is its list node, so finding one by id needs
 * no search. Whole-drawing work walks the list through `order_`, while picks and snaps ask the box
 * index first and fall back on the walk. Entity objects are made around a record on demand and
 * released after use. Changes to the list go through InsertRecord and DeleteNode, or repeat their
 * steps, to keep walk order, index and box in step.
 */
#include "Planora/ICADDrawingImp.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/DSStruct.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADBBox.h"
#include "Planora/CADHolding.h"
#include "Planora/CADIndexQuestions.h"
#include "Planora/CADPickOrder.h"
#include "Planora/CADSnapIntersect.h"
#include "Planora/CADSnapOrdering.h"
#include "Planora/ICADDrawTarget.h"
#include "Planora/ICADEntityBlockListImp.h"
#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntitySelector.h"
#include "Planora/ICADEntitySnapper.h"
#include "Planora/ICADLayersImp.h"
#include "Planora/ICADStdDrawingRendererImp.h"
#include "Planora/ICADStdEntityCreatorImp.h"
#include "Planora/ICADStdEntitySelectorImp.h"
#include "Planora/ICADStdEntitySnapperImp.h"
#include "Stripel/IHatchRegistry.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <strings.h>
#include <typeinfo>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;
using Node = Contara::TPtrListNodeType_Dummy;

const char* const ICADDrawingImp::ClassID = "ICADDrawing";
const char* const ICADDrawingImp::ImpClassID = "ICADDrawingImp";

namespace {

constexpr int32_t kEntityNodePool = 256;
// A walk's visit answers this to end the walk with kOk.
constexpr int32_t kWalkStop = -1;

CADEntityDataHdr* RecordOf(Contara::IPtrList* list, Node* node) {
  void* record = nullptr;
  list->GetDataEx(node, &record);
  return static_cast<CADEntityDataHdr*>(record);
}

// The reverse of InsertRecord's cast: the runtime id is the node pointer itself, so this holds
// only while the record is in the list.
Node* NodeOf(const CADEntityDataHdr* record) { return reinterpret_cast<Node*>(record->RuntimeID); }

// Longer records pass too: the kinds put their own fields after the common header, so Size is a
// minimum to check and not an exact value.
bool IsHeader(const CADEntityDataHdr* record) {
  return record != nullptr && record->Size >= sizeof(CADEntityDataHdr);
}

bool IsSelectable(const CADEntityDataHdr& record) { return (record.Flags & kCADFlagsUnselectable) == 0; }

bool IsSelected(const CADEntityDataHdr& record) { return (record.Flags & kCADFlagSelected) != 0; }

// Visible and neither excluded from hit tests nor locked.
bool IsPickable(uint32_t status) {
  // Masks three bits and compares with one of them: visible alone passes, visible plus locked does
  // not, and any other status bit is ignored.
  return (status & (kCADLayerVisible | kCADLayerNoHitTest | kCADLayerLocked)) == kCADLayerVisible;
}

// Calls visit(record) in drawing order (see TCADRecordOrder::ForEach); kWalkStop ends the walk with kOk.
template <class Visit>
int32_t ForEachRecord(TCADRecordOrder& order, Contara::IPtrList* list, Visit visit) {
  const Toolra::TMakeAllocSafe guard; // one for the entity objects of every record
  return order.ForEach(list, kWalkStop, visit);
}

// Makes an object without throwing: null stands for lack of memory, so the caller or a later
// method has to test the pointer. The arguments are passed by value.
template <class T, class... Args>
T* Make(Args... args) {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<T>(args...);
}

// Stands a standard renderer in for one display call when the drawing has none, and frees it after.
class TStandInRenderer {
public:
  explicit TStandInRenderer(ICADDrawingRenderer*& renderer) : renderer_(renderer) {
    if (renderer_ != nullptr) return;
    standIn_ = Make<ICADStdDrawingRendererImp>();
    renderer_ = standIn_;
  }
  ~TStandInRenderer() {
    // A renderer installed during the call has already released the stand-in.
    if (standIn_ == nullptr || renderer_ != standIn_) return;
    renderer_ = nullptr;
    standIn_->Release();
  }
  TStandInRenderer(const TStandInRenderer&) = delete;
  TStandInRenderer& operator=(const TStandInRenderer&) = delete;

  bool Missing() const { return renderer_ == nullptr; }

private:
  ICADDrawingRenderer*& renderer_;
  ICADDrawingRenderer* standIn_ = nullptr;
};

void CopyStyle(char* to, const char* from) { std::memcpy(to, from, kCADLineStyleChars); }

// The window of a select, as the standard selector reads it.
TCADIndexBox WindowOf(const CADSelectParams& params) {
  // The two corners may come in any order: Pt1 (8, 2) and Pt2 (3, 6) give the box from (3, 2) to
  // (8, 6).
  return {std::min(params.Pt1.x, params.Pt2.x), std::min(params.Pt1.y, params.Pt2.y),
          std::max(params.Pt1.x, params.Pt2.x), std::max(params.Pt1.y, params.Pt2.y)};
}

// Whether the standard selector's window test of the record tests only points its box was made of, so
// that a box within the window is a hit: a triangle's window grows by the tolerance, a circle's radius
// and an arc's square are computed anew, a hatch's lone centre is not in its box, texts and construction
// lines are not filed by their box.
bool WindowDecidedByBox(const CADEntityDataHdr& record, double tolerance) {
  if (record.Size < CADEntityRecordSize(record.Type)) return false; // the selector refuses it
  switch (record.Type) {
  case kCADKindPoint:
  case kCADKindLine:
  case kCADKindPolyline:
  case kCADKindRect:
  case kCADKindSquare:
  case kCADKindSpline: return true;
  // A negative tolerance would shrink a triangle's window instead of growing it, and a box within
  // the unshrunk window would then prove nothing.
  case kCADKindTriangle: return tolerance >= 0.0;
  default: return false;
  }
}

// Asks for the lines of a candidate's head that a hit reads and writes (the flags, the selection links,
// the layer: two lines or three, as the record lies), and for the kind's fields when its box does not
// decide.
void PrefetchCandidate(const TCADIndexCandidate& candidate) {
  const auto* bytes = reinterpret_cast<const char*>(candidate.record);
  // Prefetches are hints and do not fault on a bad address. The second argument 1 asks for the
  // line for writing, as a hit changes the flags and links; the layer is only read.
  __builtin_prefetch(bytes, 1);
  __builtin_prefetch(bytes + offsetof(CADEntityDataHdr, SelPrev), 1);
  __builtin_prefetch(bytes + offsetof(CADEntityDataHdr, Layer));
  if (!candidate.boxWithin) __builtin_prefetch(bytes + sizeof(CADEntityDataHdr));
}

} // namespace

// -- Construction ---------------------------------------------------------------------------------

ICADDrawingImp::ICADDrawingImp() {
  // Any of these may stay null for lack of memory. The constructor cannot answer a code, so the
  // methods test the members they need. The creator and selector are told their drawing, the
  // snapper is not.
  creator_ = Make<ICADStdEntityCreatorImp>(static_cast<ICADDrawing*>(this));
  selector_ = Make<ICADStdEntitySelectorImp>(static_cast<ICADDrawing*>(this));
  snapper_ = Make<ICADStdEntitySnapperImp>();
  entities_ = Make<Contara::IPtrListImp>();
  if (entities_ != nullptr) {
    entities_->SetOption(0, 1);
    entities_->SetOption(1, kEntityNodePool);
    // With this procedure set, Clear(1) and a node removal with flag 1 end in FreeRecord for the
    // record concerned.
    entities_->SetClearProc(ClearProc_EntLst, this);
  }
  blocks_ = Make<ICADEntityBlockListImp>(static_cast<ICADDrawing*>(this));
  layers_ = Make<ICADLayersImp>(static_cast<ICADDrawing*>(this));
  if (layers_ != nullptr) layers_->SetOwner(this);
}

ICADDrawingImp::~ICADDrawingImp() {
  // Records go first: FreeRecord still needs the creator to free them, and may have to make an
  // entity for the delete procedure.
  ICADDrawingImp::Clear();
  ReplaceHeld<ICADDrawingRenderer>(renderer_, nullptr);
  ReplaceHeld<ICADEntitySnapper>(snapper_, nullptr);
  ReplaceHeld<ICADEntitySelector>(selector_, nullptr);
  ReplaceHeld<ICADEntityCreator>(creator_, nullptr);
  Fundal::StdClassFree(entities_);
  Fundal::StdClassFree(blocks_);
  ReplaceHeld<Stripel::IHatchRegistry>(hatchRegistry_, nullptr);
  // A caller may still hold the table: it must not tell a drawing that is gone.
  if (layers_ != nullptr) layers_->SetOwner(nullptr);
  Fundal::StdClassFree(layers_);
}

void* ICADDrawingImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADDrawing*>(this);
  if (classId == &ImpClassID) return this;
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Strategies -----------------------------------------------------------------------------------

int32_t ICADDrawingImp::GetEntityCreator(ICADEntityCreator** creator) {
  return Fundal::HandOutHeld(creator_, creator);
}
int32_t ICADDrawingImp::SetEntityCreator(ICADEntityCreator* creator) {
  return Fundal::ReplaceHeld(creator_, creator);
}
int32_t ICADDrawingImp::GetEntitySelector(ICADEntitySelector** selector) {
  return Fundal::HandOutHeld(selector_, selector);
}
int32_t ICADDrawingImp::SetEntitySelector(ICADEntitySelector* selector) {
  return Fundal::ReplaceHeld(selector_, selector);
}
int32_t ICADDrawingImp::GetEntitySnapper(ICADEntitySnapper** snapper) {
  return Fundal::HandOutHeld(snapper_, snapper);
}
int32_t ICADDrawingImp::SetEntitySnapper(ICADEntitySnapper* snapper) {
  return Fundal::ReplaceHeld(snapper_, snapper);
}

int32_t ICADDrawingImp::GetHatchRegistry(Stripel::IHatchRegistry** registry) {
  return Fundal::HandOutHeld(hatchRegistry_, registry);
}

int32_t ICADDrawingImp::SetHatchRegistry(Stripel::IHatchRegistry* registry) {
  return Fundal::ReplaceHeld(hatchRegistry_, registry);
}

int32_t ICADDrawingImp::GetDeleteProc(CADEntityDeleteProc proc, void* user) {
  return deleteProc_.Install(proc, user);
}

int32_t ICADDrawingImp::SetDeleteProc(CADEntityDeleteProc* proc, void** user) {
  return deleteProc_.Read(proc, user);
}

int32_t ICADDrawingImp::GetDrawingRenderer(ICADDrawingRenderer** renderer) {
  return Fundal::HandOutHeld(renderer_, renderer);
}
int32_t ICADDrawingImp::SetDrawingRenderer(ICADDrawingRenderer* renderer) {
  return Fundal::ReplaceHeld(renderer_, renderer);
}

// -- Records and layers -----------------------------------------------------------------------------

int32_t ICADDrawingImp::Clear() {
  // Every record goes: the references go with them, and a walk over a list being cleared is no walk.
  hatchReferences_.Clear();
  // While this is set, ForgetHatchReferences returns at once for the records being freed; mending
  // the boundary lists of hatches that are going too would be wasted work.
  clearing_ = true;
  boxIndex_.Forget();
  order_.Forget();
  if (entities_ != nullptr) entities_->Clear(1);
  // A delete procedure may have walked the drawing during the clear, and an order noted then would
  // name records that are gone.
  order_.Forget();
  clearing_ = false;
  if (layers_ != nullptr) layers_->Clear();
  bboxValid_ = false;
  return kOk;
}

int32_t ICADDrawingImp::GetLayers(ICADLayers** layers) {
  if (layers != nullptr && layers_ == nullptr) {
    *layers = nullptr;
    return kOutOfMemory;
  }
  return Fundal::HandOutHeld(layers_, layers);
}

int32_t ICADDrawingImp::RemapLayerIndex(uint32_t from, uint32_t to, int32_t selectedOnly) {
  if (entities_ == nullptr) return kInvalidArg;
  // Works on the bare records, without entity objects. `to` is not checked against the table; a
  // record moved past its end reads as visible and printable in WalkLayerStatus.
  ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    if (record->Layer == from && (selectedOnly == 0 || IsSelected(*record))) record->Layer = to;
    return kOk;
  });
  SetModified(1);
  return kOk;
}

int32_t ICADDrawingImp::GetEntityCountOnLayer(uint32_t layer, uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 0;
  if (entities_ == nullptr) return kInvalidArg;
  return ForEachRecord(order_, entities_, [&](const CADEntityDataHdr* record) {
    if (record->Layer == layer) ++*count;
    return kOk;
  });
}

int32_t ICADDrawingImp::GetEntityCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 0;
  return entities_ == nullptr ? kOk : entities_->GetCount(count);
}

int32_t ICADDrawingImp::NewEntity(uint32_t kind, uint32_t appId, ICADEntity** entity, uint32_t flags) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr) return kFailed;
  CADEntityDataHdr* record = nullptr;
  // The creator's kNo means it does not make this kind, which callers see as kInvalidArg. On
  // success the record comes with its entity object, whose reference passes to the caller.
  if (const int32_t answer = creator_->NewEntity(kind, appId, &record); answer != kOk)
    return answer == kNo ? kInvalidArg : answer;
  if (const int32_t answer = InsertRecord(record, flags); answer != kOk) {
    // The entity object goes before the record it works on, so it is not left pointing at freed
    // memory.
    record->EntityIntf->Release();
    creator_->FreeEntityData(record);
    return answer;
  }
  *entity = record->EntityIntf;
  return kOk;
}

int32_t ICADDrawingImp::GetEntityAt(uint32_t index, ICADEntity** entity) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (entities_ == nullptr) return kOutOfMemory;
  Node* node = nullptr;
  if (const int32_t answer = entities_->Get(index, &node); answer != kOk) return answer;
  return HandOutEntity(RecordOf(entities_, node), entity);
}

int32_t ICADDrawingImp::GetEntityByID(CADEntityRuntimeID_Dummy* id, ICADEntity** entity) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (id == nullptr) return kInvalidArg;
  if (entities_ == nullptr) return kOutOfMemory;
  // The id is the node pointer stored by InsertRecord and is used without a search, so it must
  // come from a record still in this drawing.
  return HandOutEntity(RecordOf(entities_, reinterpret_cast<Node*>(id)), entity);
}

int32_t ICADDrawingImp::DeleteEntityAt(uint32_t index) {
  if (entities_ == nullptr) return kInvalidArg;
  Node* node = nullptr;
  if (const int32_t answer = entities_->Get(index, &node); answer != kOk) return answer;
  if (RecordOf(entities_, node)->EntityIntf != nullptr) return kFailed;
  DeleteNode(node);
  return kOk;
}

int32_t ICADDrawingImp::DeleteThisEntity(ICADEntity* entity) {
  if (entity == nullptr || entities_ == nullptr) return kInvalidArg;
  // Only a record of this drawing has its node in this entity list.
  ICADDrawing* drawing = nullptr;
  entity->GetDrawing(&drawing);
  const bool ours = drawing == static_cast<ICADDrawing*>(this);
  if (drawing != nullptr) drawing->Release();
  CADEntityDataHdr* record = nullptr;
  entity->GetEntityData(&record);
  if (!ours || record == nullptr) return kInvalidArg;
  // `record` was read before this, because the release may destroy the entity. On the refusals
  // above the caller keeps its reference.
  entity->Release();
  DeleteNode(NodeOf(record));
  return kOk;
}

int32_t ICADDrawingImp::EnumEntities(uint32_t flags, CADEntityEnumProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  if (entities_ == nullptr) return kOk;
  if (creator_ == nullptr) return kFailed;
  uint32_t index = 0;
  return ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    uint32_t status = 0;
    if (const int32_t answer = WalkLayerStatus(record, status); answer != kOk) return answer;
    if ((flags & kCADEnumVisibleOnly) != 0 && (status & kCADLayerVisible) == 0) return kOk;
    EntityRef entity;
    if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
    // `index` rises only for entities handed over: with three records and the second hidden under
    // kCADEnumVisibleOnly, the procedure sees 0 and 1. Its answer 0 becomes kNo, which ends the
    // walk and is returned.
    return proc(entity.get(), index++, user) == 0 ? kNo : kOk;
  });
}

// -- Display ----------------------------------------------------------------------------------------

int32_t ICADDrawingImp::DisplayEntityTo(ICADEntity* entity, ICADDrawTarget* target) {
  if (entity == nullptr || target == nullptr || entities_ == nullptr) return kInvalidArg;
  if (creator_ == nullptr) return kFailed;
  const TStandInRenderer standIn(renderer_);
  if (standIn.Missing()) return kOutOfMemory;
  CADEntityDataHdr* record = nullptr;
  entity->GetEntityData(&record);
  const int32_t answer = InternalDisplayEntity(entity, record, target);
  return answer == kNo ? kOk : answer;
}

int32_t ICADDrawingImp::DisplayTo(ICADDrawTarget* target) {
  if (target == nullptr || entities_ == nullptr) return kInvalidArg;
  if (creator_ == nullptr) return kFailed;
  const TStandInRenderer standIn(renderer_);
  if (standIn.Missing()) return kOutOfMemory;
  return DisplayWalk(target);
}

// Makes an entity for each record, draws it and drops it before the next. The renderer's kNo is
// turned into kOk, as otherwise one entity would end the walk and hide those after it; another
// code does end it.
int32_t ICADDrawingImp::DisplayWalk(ICADDrawTarget* target) {
  return ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    EntityRef entity;
    if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
    const int32_t answer = InternalDisplayEntity(entity.get(), record, target);
    return answer == kNo ? kOk : answer;
  });
}

int32_t ICADDrawingImp::InternalDisplayEntity(ICADEntity* entity, CADEntityDataHdr* record,
                                              ICADDrawTarget* target) {
  if (record == nullptr || target == nullptr) return kInvalidArg;
  if (renderer_ == nullptr) return kFailed;
  uint32_t status = 0;
  if (const int32_t answer = WalkLayerStatus(record, status); answer != kOk) return answer;
  if ((status & kCADLayerVisible) == 0) return kOk;
  // Only the answer 1 marks a screen. For any other target, a layer that is visible but not
  // printable is left out here.
  if (target->IsScreenTarget() != 1 && (status & kCADLayerPrintable) == 0) return kOk;
  renderer_->SetDrawTarget(target);
  const int32_t answer = renderer_->RenderOneEntity(entity, record);
  // Cleared also after a failed render, so the renderer does not keep a target that may be gone by
  // the next call.
  renderer_->SetDrawTarget(nullptr);
  return answer;
}

// -- Selection ----------------------------------------------------------------------------------------

int32_t ICADDrawingImp::Select(CADSelectParams* params) {
  if (params == nullptr || params->size < sizeof(CADSelectParams)) return kInvalidArg;
  if (entities_ == nullptr) return kOutOfMemory;
  // Emptying the selection first is folded into the walk, so each record is touched once: the set is
  // forgotten and every record drops its old membership as the walk passes it, also after an early end.
  const bool keep = params->KeepSelection != 0;
  int32_t answer = kOk;
  // On a false answer the method has changed neither the selection nor the request, so the walk
  // below can start afresh.
  if (SelectIndexed(params, keep, answer)) return answer;
  if (!keep) selection_.Forget();
  const bool allCandidates = params->AllCandidates != 0;
  // AllCandidates is both input and output: the request is saved in `allCandidates`, then the
  // field is zeroed and turns 1 when a hit record ends up selected.
  params->AllCandidates = 0;
  const bool makeEntity =
      selector_ == nullptr || selector_->CastTo(&ICADEntitySelector::ReadsRecordsOnlyID) == nullptr;
  ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    // Must come before the test: with the old mark still set, TestCandidate would take a hit for
    // already selected and not add it to the new set.
    if (!keep) TCADSelection::ClearMembership(record);
    if (answer == kOk) answer = TestCandidate(record, params, allCandidates, makeEntity, /*hitByBox=*/false);
    // When the old selection is dropped, the walk goes on after an end or a failure just to clear
    // the marks still left; otherwise `answer` stops it at once.
    return keep ? answer : kOk;
  });
  return answer == kWalkStop ? kOk : answer;
}

// Does the work of the walk in Select for only the records the index offers. True means the select
// is done and `answer` holds its code; false means the index does not suit the selector or the
// question, or could not be built, and the caller walks instead.
bool ICADDrawingImp::SelectIndexed(CADSelectParams* params, bool keep, int32_t& answer) {
  // Another selector may hit records beyond their boxes: only the standard one is asked by the index.
  if (selector_ == nullptr || selector_->CastTo(&ICADStdEntitySelectorImp::ClassID) == nullptr) return false;
  const bool window = params->Window != 0;
  // The standard selector's window tests the very points the box of some kinds is made of, so a box
  // within the window is a hit; a subclass may test a kind otherwise.
  const bool byBox = window && typeid(*selector_) == typeid(ICADStdEntitySelectorImp);
  // Without the shortcut the box is turned inside out, from plus infinity to minus infinity, so no
  // candidate's box can lie within it.
  const TCADIndexBox within =
      byBox ? WindowOf(*params) : TCADIndexBox{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  TCADIndexBox question{};
  std::span<const TCADIndexCandidate> candidates;
  if (!SelectQuestion(*params, question) || !BuildIndex() ||
      !boxIndex_.QueryWithin(question, within, SelectWantsLoose, params, candidates))
    return false;
  if (!keep) selection_.ClearAll(); // what the walk does as it passes each record
  const bool allCandidates = params->AllCandidates != 0;
  params->AllCandidates = 0;
  const Toolra::TMakeAllocSafe guard; // one for the entity objects of every candidate
  const uint64_t generation = boxIndex_.Generation();
  answer = kOk;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // The candidates lie anywhere in memory: the records a few places ahead are fetched meanwhile, their
    // head for every one and the kind's fields for those their box does not decide.
    constexpr size_t kLookAhead = 16;
    if (i + kLookAhead < candidates.size()) PrefetchCandidate(candidates[i + kLookAhead]);
    CADEntityDataHdr* record = candidates[i].record;
    // A change during the walk (none of the standard strategies makes one) leaves only the records still
    // in the drawing to visit.
    if (boxIndex_.Generation() != generation && !boxIndex_.Holds(record)) continue;
    // All three must hold: the exact standard selector with a window, a box within that window,
    // and a kind whose window test adds nothing to its box. The layer is still checked in
    // TestCandidate.
    const bool hitByBox = byBox && candidates[i].boxWithin && WindowDecidedByBox(*record, params->Tolerance);
    // The standard selector reads every kind in place but the picked spline, whose curve it computes
    // through the entity.
    const bool makeEntity = !window && record->Type == kCADKindSpline;
    answer = TestCandidate(record, params, allCandidates, makeEntity, hitByBox);
    if (answer != kOk) break;
  }
  if (answer == kWalkStop) answer = kOk;
  return true;
}

// Lists the selectable figures on pickable layers that a click hits, ordered by OrderPickHits,
// without changing the selection itself. `order` is filled only at the very end, so on failure it
// is empty.
int32_t ICADDrawingImp::PickOrder(const CADSelectParams& params, double sameNear,
                                  std::vector<CADEntityDataHdr*>& order) {
  order.clear();
  // Written as !(x >= 0.0) so that a NaN is refused too; an infinite tolerance needs the separate
  // isfinite test.
  if (params.size < sizeof(CADSelectParams) || params.Window != 0 || !(sameNear >= 0.0) ||
      !(params.Tolerance >= 0.0) || !std::isfinite(params.Tolerance))
    return kInvalidArg;
  if (entities_ == nullptr) return kOutOfMemory;
  if (selector_ == nullptr) return kFailed;
  std::vector<TCADPickHit> hits;
  CADSelectParams probe = params;
  // A test that ran out of memory is no miss: the list would leave out a figure the click hits.
  int32_t shortOfMemory = kOk;
  const auto hitAt = [&](CADEntityDataHdr* record, double tolerance) {
    probe.Tolerance = tolerance;
    const int32_t answer = selector_->SelectEntity(record, &probe);
    if (answer == kOutOfMemory) shortOfMemory = answer;
    return answer == kOk;
  };
  // The standard selector (and a subclass of it) reads every kind in its record but the spline, and hits
  // nothing beyond a record's box: the index offers the candidates. Any other one is asked of every
  // record, with its entity object unless it reads records only.
  const bool standard = selector_->CastTo(&ICADStdEntitySelectorImp::ClassID) != nullptr;
  const bool recordsOnly = standard || selector_->CastTo(&ICADEntitySelector::ReadsRecordsOnlyID) != nullptr;
  const auto visit = [&](CADEntityDataHdr* record, int64_t position) {
    if (!IsSelectable(*record) || LayerPickable(record) != kOk) return kOk;
    EntityRef entity;
    if (!recordsOnly || (standard && record->Type == kCADKindSpline)) {
      if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
    }
    // On an ordinary miss `shortOfMemory` is still kOk and the search goes on; after a failed
    // allocation the same line ends it.
    if (!hitAt(record, params.Tolerance)) return shortOfMemory;
    // The distance comes from the selector's own hit test, handed over as a function of the
    // tolerance, so no distance formula per kind is needed here.
    const double distance = PickDistance(params.Tolerance, [&](double t) { return hitAt(record, t); });
    const auto* hatch = record->Type == kCADKindHatch ? reinterpret_cast<const CADEntityData_Hatch*>(record) : nullptr;
    const double edge = hatch != nullptr ? HatchEdgeDistance(*hatch, params.Pt1) : HUGE_VAL;
    hits.push_back({record, position, distance, PickRank(record->Type), edge});
    return shortOfMemory;
  };
  int32_t answer = kOk;
  try {
    TCADIndexBox question{};
    std::span<const TCADIndexCandidate> candidates;
    const Toolra::TMakeAllocSafe guard; // for the entity objects
    if (standard && SelectQuestion(params, question) && BuildIndex() &&
        boxIndex_.QueryWithin(question, {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, SelectWantsLoose, &params,
                              candidates)) {
      for (size_t i = 0; i < candidates.size() && answer == kOk; ++i)
        answer = visit(candidates[i].record, candidates[i].key);
    } else {
      int64_t position = 0;
      // `position` rises for skipped records too, so it is the record's true place in drawing
      // order.
      answer = ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) { return visit(record, position++); });
    }
    if (answer != kOk) return answer;
    OrderPickHits(hits, sameNear);
    order.reserve(hits.size());
    for (const TCADPickHit& hit : hits) order.push_back(hit.record);
  } catch (const std::bad_alloc&) {
    order.clear();
    return kOutOfMemory;
  }
  return kOk;
}

// Builds the index on first need by staging the records in drawing order. False when FinishBuild
// cannot complete it, and callers then walk the records. The caller must have checked that the
// list exists.
bool ICADDrawingImp::BuildIndex() {
  if (boxIndex_.Built()) return true;
  boxIndex_.BeginBuild();
  order_.ForEach(entities_, kWalkStop, [&](CADEntityDataHdr* record) {
    boxIndex_.Stage(record);
    return kOk;
  });
  return boxIndex_.FinishBuild();
}

bool ICADDrawingImp::IndexCandidates(const TCADIndexBox& question, TCADBoxIndex::LooseFilter loose,
                                     const void* user, bool forSnap, std::span<CADEntityDataHdr* const>& found) {
  return BuildIndex() && boxIndex_.Query(question, loose, user, forSnap, found);
}

// Tests one record and changes its selection. kOk lets the walk go on, also after a miss;
// kWalkStop ends it after a hit with StopAtFirst; another code is a failure to make the entity. If
// the selection is being replaced, the record's old mark must be cleared beforehand.
inline int32_t ICADDrawingImp::TestCandidate(CADEntityDataHdr* record, CADSelectParams* params, bool allCandidates,
                                      bool makeEntity, bool hitByBox) {
  if (!IsSelectable(*record)) return kOk;
  const bool selecting = params->SelectMode != 0;
  const bool wasSelected = IsSelected(*record);
  // Skips records already in the wanted state. Selecting with StopAtFirst where two stacked
  // records are hit and the first is already selected thus takes the second; with AllCandidates
  // set the walk stops at the first.
  if (!allCandidates && wasSelected == selecting) return kOk;
  EntityRef entity;
  if (makeEntity) {
    if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
  }
  if ((hitByBox ? LayerPickable(record) : InternalSelectEntity(record, params)) != kOk) return kOk;
  if (selecting) {
    if (!wasSelected) {
      AddEntityToSelection(record);
      // Counts real changes only and adds to what the caller left in the field; nothing here
      // resets it.
      ++params->ChangedCount;
    }
    // Also reached for a hit that was selected before, so the field tells of a selected hit and
    // not of a change.
    if (IsSelected(*record)) params->AllCandidates = 1;
  } else if (wasSelected) {
    RemoveEntityFromSelection(record, 1);
    ++params->ChangedCount;
  }
  return params->StopAtFirst != 0 ? kWalkStop : kOk;
}

// Checks the layer before the selector, so no geometry is computed for records on hidden, locked
// or hit-test-free layers. TestCandidate treats the layer's kNo and the selector's refusal alike.
int32_t ICADDrawingImp::InternalSelectEntity(CADEntityDataHdr* record, CADSelectParams* params) {
  if (!IsHeader(record) || params == nullptr) return kInvalidArg;
  if (const int32_t answer = LayerPickable(record); answer != kOk) return answer;
  if (selector_ == nullptr) return kFailed;
  return selector_->SelectEntity(record, params);
}

inline int32_t ICADDrawingImp::LayerPickable(const CADEntityDataHdr* record) {
  uint32_t status = kCADLayerStatusOfMissing;
  if (const int32_t answer = WalkLayerStatus(record, status); answer != kOk) return answer;
  return IsPickable(status) ? kOk : kNo;
}

int32_t ICADDrawingImp::SelectAll(CADEntityFilterProc filter, void* user) {
  // The set is emptied first, so a walk that fails halfway leaves the records added up to then,
  // not the former selection.
  if (const int32_t answer = UnselectAll(nullptr, nullptr); answer != kOk) return answer;
  if (creator_ == nullptr) return kFailed;
  return ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    if (!IsSelectable(*record)) return kOk;
    uint32_t status = 0;
    if (const int32_t answer = WalkLayerStatus(record, status); answer != kOk) return answer;
    if (!IsPickable(status)) return kOk;
    if (filter != nullptr) {
      EntityRef entity;
      if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
      if (filter(entity.get(), user) == 0) return kOk;
    }
    AddEntityToSelection(record);
    return kOk;
  });
}

int32_t ICADDrawingImp::UnselectAll(CADEntityFilterProc filter, void* user) {
  if (entities_ == nullptr) return kOutOfMemory;
  if (filter != nullptr && creator_ == nullptr) return kFailed;
  return UnselectMembers(filter, user);
}

int32_t ICADDrawingImp::UnselectMembers(CADEntityFilterProc filter, void* user) {
  if (filter == nullptr) {
    selection_.ClearAll();
    return kOk;
  }
  CADEntityDataHdr* next = nullptr;
  for (CADEntityDataHdr* record = selection_.Oldest(); record != nullptr; record = next) {
    // Read before the record is removed, because the removal takes it out of the chain.
    next = record->SelNext;
    if (filter != nullptr) {
      EntityRef entity;
      if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
      if (filter(entity.get(), user) == 0) continue;
    }
    RemoveEntityFromSelection(record, 1);
  }
  return kOk;
}

int32_t ICADDrawingImp::UnselectRange(uint32_t from, uint32_t end) {
  if (entities_ == nullptr) return kOutOfMemory;
  CADEntityDataHdr* next = nullptr;
  uint32_t position = 0;
  // `position` counts places in the selection as it was at the start. With five entries, `from` 1
  // and `end` 3, the second and third are removed; an `end` past the count stops after the last
  // record.
  for (CADEntityDataHdr* record = selection_.Oldest(); record != nullptr && position < end;
       record = next, ++position) {
    next = record->SelNext;
    if (position >= from) RemoveEntityFromSelection(record, 1);
  }
  return kOk;
}

int32_t ICADDrawingImp::InvertSelection(CADEntityFilterProc filter, void* user) {
  if (entities_ == nullptr) return kOutOfMemory;
  if (filter != nullptr && creator_ == nullptr) return kFailed;
  // The set is rebuilt in drawing order: every record is met, so a selected record that is not toggled
  // (unselectable, refused by the filter, or met after a failure) goes back into the set.
  selection_.Forget();
  int32_t answer = kOk;
  ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    const bool wasSelected = IsSelected(*record);
    bool toggle = false;
    // Unlike in SelectAll, no layer is consulted: selectable entities on hidden or locked layers
    // are toggled too.
    if (answer == kOk && IsSelectable(*record)) {
      toggle = true;
      if (filter != nullptr) {
        EntityRef entity;
        answer = ObtainEntity(record, entity);
        // If the entity cannot be made, its record is not toggled, and since `answer` is no longer
        // kOk, neither are those after it. Toggles made before stay.
        toggle = answer == kOk && filter(entity.get(), user) != 0;
      }
    }
    TCADSelection::ClearMembership(record);
    // Selected afterwards when exactly one of the two is true: selected and not toggled stays,
    // unselected and toggled comes in, selected and toggled drops out.
    if (wasSelected != toggle) selection_.Append(record);
    return kOk;
  });
  return answer;
}

int32_t ICADDrawingImp::GetSelectedCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = selection_.Count();
  return kOk;
}

int32_t ICADDrawingImp::GetSelectedEntity(uint32_t index, ICADEntity** entity) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (index >= selection_.Count()) return kInvalidArg;
  if (creator_ == nullptr) return kFailed;
  return HandOutEntity(selection_.At(index), entity);
}

int32_t ICADDrawingImp::EnumSelectedEntities(CADEntityFilterProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  if (creator_ == nullptr) return kFailed;
  CADEntityDataHdr* next = nullptr;
  for (CADEntityDataHdr* record = selection_.Oldest(); record != nullptr; record = next) {
    // Saved before the call, so the procedure may unselect the entity it is given; the record
    // after it must stay in the selection.
    next = record->SelNext;
    EntityRef entity;
    if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
    if (proc(entity.get(), user) == 0) return kNo;
  }
  return kOk;
}

int32_t ICADDrawingImp::DeleteSelectedEntities() {
  if (selection_.Count() == 0) return kOk;
  if (entities_ == nullptr) return kOutOfMemory;
  CADEntityDataHdr* next = nullptr;
  for (CADEntityDataHdr* record = selection_.Oldest(); record != nullptr; record = next) {
    next = record->SelNext;
    if (record->EntityIntf != nullptr) return kFailed;
    DeleteNode(NodeOf(record));
  }
  return kOk;
}

int32_t ICADDrawingImp::GetSelectionInfos(CADSelectionInfos* infos) {
  if (infos == nullptr || infos->size < sizeof(CADSelectionInfos)) return kInvalidArg;
  Fundal::DSStructInit(infos);
  infos->count = selection_.Count();
  if (infos->count == 0) return kOk;
  const CADEntityDataHdr& oldest = *selection_.Oldest();
  const CADEntityDataHdr& newest = *selection_.Newest();
  infos->oldestLayer = oldest.Layer;
  infos->newestLayer = newest.Layer;
  infos->oldestColor = oldest.Color;
  infos->newestColor = newest.Color;
  CopyStyle(infos->oldestLineStyle, oldest.LineStyle);
  CopyStyle(infos->newestLineStyle, newest.LineStyle);
  infos->oldestWidth = oldest.LineWidth;
  infos->newestWidth = newest.LineWidth;
  bool sameLayer = true, sameColor = true, sameStyle = true, sameWidth = true;
  // Starts with the oldest itself, so a single selected entity yields 1 in all the `same` fields.
  // Once a value differs, the && keeps its flag false and skips further comparisons.
  for (const CADEntityDataHdr* record = &oldest; record != nullptr; record = record->SelNext) {
    sameLayer = sameLayer && record->Layer == oldest.Layer;
    sameColor = sameColor && record->Color == oldest.Color;
    // The bound keeps the comparison inside the fixed field even if a name fills it without a
    // terminator.
    sameStyle = sameStyle && strncasecmp(record->LineStyle, oldest.LineStyle, kCADLineStyleChars) == 0;
    sameWidth = sameWidth && record->LineWidth == oldest.LineWidth;
  }
  infos->sameLayer = sameLayer ? 1 : 0;
  infos->sameColor = sameColor ? 1 : 0;
  infos->sameLineStyle = sameStyle ? 1 : 0;
  infos->sameWidth = sameWidth ? 1 : 0;
  return kOk;
}

// Answers kOk for a record already selected without appending it again, which would link it into
// the chain twice, and kNo for an unselectable one.
int32_t ICADDrawingImp::AddEntityToSelection(CADEntityDataHdr* record) {
  if (!IsHeader(record)) return kInvalidArg;
  if (IsSelected(*record)) return kOk;
  if (!IsSelectable(*record)) return kNo;
  selection_.Append(record);
  return kOk;
}

int32_t ICADDrawingImp::RemoveEntityFromSelection(CADEntityDataHdr* record, int32_t unlink) {
  if (!IsHeader(record)) return kInvalidArg;
  // `unlink` 0 only wipes the record's own marks and leaves the set as it is, which suits a set
  // that is forgotten as a whole.
  if (unlink != 0 && IsSelected(*record))
    selection_.Remove(record);
  else
    TCADSelection::ClearMembership(record);
  return kOk;
}

int32_t ICADDrawingImp::SelectThisEntity(CADEntityDataHdr* record, int32_t exclusive) {
  if (!IsHeader(record)) return kInvalidArg;
  if (exclusive != 0) {
    if (const int32_t answer = UnselectAll(nullptr, nullptr); answer != kOk) return answer;
  }
  if (IsSelectable(*record)) AddEntityToSelection(record);
  return kOk;
}

int32_t ICADDrawingImp::UnselectThisEntity(CADEntityDataHdr* record) {
  return RemoveEntityFromSelection(record, 1);
}

// -- Blocks, search and snapping ------------------------------------------------------------------------

int32_t ICADDrawingImp::CreateBlockFromSelection(int32_t, ICADEntityBlock** block) {
  if (block == nullptr) return kInvalidArg;
  *block = nullptr;
  return selection_.Count() == 0 ? kOk : kNotImplemented;
}

int32_t ICADDrawingImp::GetBlockList(ICADEntityBlockList** blocks) {
  if (blocks != nullptr && blocks_ == nullptr) {
    *blocks = nullptr;
    return kOutOfMemory;
  }
  return Fundal::HandOutHeld(blocks_, blocks);
}

int32_t ICADDrawingImp::GetEntityByTypeAndAppData(uint32_t kind, uint32_t appId, uintptr_t appData0,
                                                  ICADEntity** entity) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr) return kFailed;
  CADEntityDataHdr* found = nullptr;
  ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    if (record->Type != kind || record->AppID != appId || record->AppData[0] != appData0) return kOk;
    found = record;
    return kWalkStop;
  });
  return found == nullptr ? kNo : HandOutEntity(found, entity);
}

int32_t ICADDrawingImp::GetEntityByType(uint32_t kind, uint32_t appId, ICADEntity** entity,
                                        uint32_t* position) {
  if (entity == nullptr) return kInvalidArg;
  *entity = nullptr;
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr) return kFailed;
  // A position of 4 starts the search at 5; kCADPositionNone or no position starts it at 0.
  const uint32_t start = position != nullptr && *position != kCADPositionNone ? *position + 1 : 0;
  Node* node = nullptr;
  // The list keeps the node it reached last, so calls that go on from the returned position walk on
  // from there instead of from the head.
  if (entities_->Get(start, &node) != kOk) return kNo;
  uint32_t at = start;
  for (; node != nullptr; entities_->GetNext(node, &node), ++at) {
    CADEntityDataHdr* record = RecordOf(entities_, node);
    if (record->Type != kind || (appId != kCADAnyAppID && record->AppID != appId)) continue;
    if (position != nullptr) *position = at;
    return HandOutEntity(record, entity);
  }
  // After a walk to the end `at` equals the number of records; passing it back in starts beyond
  // the end and gives kNo.
  if (position != nullptr) *position = at;
  return kNo;
}

namespace {

// Checks pointers for null before reading the sizes behind them. A table without entries may have
// a null `Entries`, and MaxResults may equal the list's capacity but not pass it.
bool IsFindSnapQuery(const CADFindSnapParms* parms) {
  if (parms == nullptr || parms->size < sizeof(CADFindSnapParms) || parms->KnownElems == nullptr ||
      parms->EnableParms == nullptr || parms->Results == nullptr)
    return false;
  const CADSnapEnableParms& table = *parms->EnableParms;
  const CADSnapResultList& list = *parms->Results;
  // Results past the list's capacity would be written past its end.
  return parms->KnownElems->size >= sizeof(CADSnapKnownElems) && table.size >= sizeof(CADSnapEnableParms) &&
         (table.Entries != nullptr || table.Count == 0) && list.Capacity != 0 &&
         parms->MaxResults <= list.Capacity;
}

// Snapped to: visible and hit-tested; a locked layer is.
bool IsSnappable(uint32_t status) {
  return (status & (kCADLayerVisible | kCADLayerNoHitTest)) == kCADLayerVisible;
}

// The standard snapper learns what it needs for the intersections once for a whole search, not once for
// every candidate that pairs with a figure, and looks for none the search would not keep.
class TSnapSearchScope {
public:
  // The cast answers void*, so it goes back to ICADEntitySnapper before it goes down to the
  // implementation. A snapper that does not answer to the standard class id yields null, and the
  // scope then does nothing.
  TSnapSearchScope(ICADEntitySnapper& snapper, const TCADSnapKeeper& keeper)
      : standard_(static_cast<ICADStdEntitySnapperImp*>(
            static_cast<ICADEntitySnapper*>(snapper.CastTo(&ICADStdEntitySnapperImp::ClassID)))),
        search_(&keeper) {
    if (standard_ != nullptr) standard_->SetSearch(&search_);
  }
  ~TSnapSearchScope() {
    // `search_` ends with this object, so the snapper must not keep its address.
    if (standard_ != nullptr) standard_->SetSearch(nullptr);
  }
  TSnapSearchScope(const TSnapSearchScope&) = delete;
  TSnapSearchScope& operator=(const TSnapSearchScope&) = delete;

private:
  ICADStdEntitySnapperImp* standard_;
  TCADSnapSearch search_;
};

} // namespace

int32_t ICADDrawingImp::FindSnap(CADFindSnapParms* parms) {
  if (!IsFindSnapQuery(parms)) return kInvalidArg;
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr || snapper_ == nullptr) return kFailed;
  CADSnapResultList& list = *parms->Results;
  list.Count = 0;
  // Every result is offered to the keeper, which keeps the best whatever the order found: a walk that
  // stopped at MaxResults left the nearest candidate unasked whenever ten others came first.
  TCADSnapKeeper keeper(*parms->EnableParms, parms->MaxResults);
  // Declared after the keeper it points to, so it is detached from the snapper before the keeper
  // goes.
  const TSnapSearchScope search(*snapper_, keeper);
  CADSnapParms query{sizeof(CADSnapParms), nullptr, 0, parms->EnableParms, parms->KnownElems, nullptr};
  CADSnapResult place{};
  query.Result = &place;
  // Every mode of the table on one candidate.
  const auto snapCandidate = [&](CADEntityDataHdr* record, ICADEntity* entity) -> int32_t {
    uint32_t status = 0;
    if (parms->OnlySelected != 0 && !IsSelected(*record)) return kOk;
    if (const int32_t answer = WalkLayerStatus(record, status); answer != kOk) return answer;
    if (!IsSnappable(status)) return kOk;
    for (uint32_t i = 0; i < parms->EnableParms->Count; ++i) {
      query.Entity = record;
      query.EnableIndex = i;
      const int32_t answer = snapper_->SnapEntity(&query);
      // kNo only means that this mode found nothing, so the next one is tried; other codes end the
      // search.
      if (answer != kOk && answer != kNo) return answer;
      if (answer != kOk || place.Mode == 0) continue;
      entity->GetID(&place.EntityID);
      place.EnableIndex = i;
      if (!Fundal::AnswerOnOutOfMemory(false, [&] {
            keeper.Offer(place);
            return true;
          }))
        return kOutOfMemory;
    }
    return kOk;
  };
  // Wraps a record in an entity object while its modes are tried; entities from the caller's own
  // list go to `snapCandidate` directly.
  const auto snapRecord = [&](CADEntityDataHdr* record) {
    EntityRef entity;
    if (const int32_t answer = ObtainEntity(record, entity); answer != kOk) return answer;
    return snapCandidate(record, entity.get());
  };
  int32_t failure = kOk;
  TCADIndexBox question{};
  std::span<CADEntityDataHdr* const> candidates;
  // There are three ways to the candidates: the index for a whole-drawing search with the standard
  // snapper, the full walk when the index cannot serve, or the caller's own list.
  if (parms->UseEntities == 0 && snapper_->CastTo(&ICADStdEntitySnapperImp::ClassID) != nullptr &&
      SnapQuestion(*parms, question) && IndexCandidates(question, SnapWantsLoose, parms, /*forSnap=*/true, candidates)) {
    const Toolra::TMakeAllocSafe guard;
    const uint64_t generation = boxIndex_.Generation();
    for (CADEntityDataHdr* record : candidates) {
      // After a change to the index a candidate may have left the drawing; Holds sorts those out
      // before their records are read.
      if (boxIndex_.Generation() != generation && !boxIndex_.Holds(record)) continue;
      if (const int32_t answer = snapRecord(record); answer != kOk) {
        failure = answer;
        break;
      }
    }
  } else if (parms->UseEntities == 0) {
    failure = ForEachRecord(order_, entities_, snapRecord);
  } else if (parms->Entities != nullptr) {
    Node* node = nullptr;
    // The loop ends by itself at the first failure. The list's entities are used without adding
    // references, so they must live through the call.
    for (parms->Entities->GetFirst(&node); node != nullptr && failure == kOk; parms->Entities->GetNext(node, &node)) {
      void* item = nullptr;
      parms->Entities->GetDataEx(node, &item);
      auto* entity = static_cast<ICADEntity*>(item);
      CADEntityDataHdr* record = nullptr;
      if (entity == nullptr)
        failure = kInvalidArg;
      else if (const int32_t answer = entity->GetEntityData(&record); answer != kOk)
        failure = answer;
      else
        failure = record == nullptr ? kFailed : snapCandidate(record, entity);
    }
  }
  // Written also after a failure, so the results found up to then reach the caller beside the
  // error code.
  list.Count = keeper.Write(SnapResultsOf(&list));
  uint32_t mode = 0, referenceIndex = kCADSnapNoIndex;
  CADSnapKnownElement* reference = nullptr;
  // The ortho result only fills a free place, and needs an ortho mode in the table and a known
  // reference point. With MaxResults 10 and ten results written it is left out.
  if (list.Count < parms->MaxResults && ChooseOrthoMode(*snapper_, parms->EnableParms, mode) &&
      snapper_->GetKElent(parms->KnownElems, CADSNAP_KEY_REFPOINT, &reference, &referenceIndex) == kOk)
    AddOrthoResult(list, mode, reference->Value.Point, referenceIndex, parms->KnownElems->CursorPt);
  return failure;
}

// -- Box and copies ----------------------------------------------------------------------------------------

int32_t ICADDrawingImp::EntityBBoxChanged(ICADEntity* entity) {
  CADEntityDataHdr* record = nullptr;
  if (entity != nullptr && entity->GetEntityData(&record) == kOk && record != nullptr) {
    RecordBBoxChanged(record);
    return kOk;
  }
  bboxValid_ = false;
  boxIndex_.Forget(); // which record changed is not known
  return kOk;
}

int32_t ICADDrawingImp::GetBBox(T_POINT3D* min, T_POINT3D* max) {
  if (min == nullptr && max == nullptr) return kInvalidArg;
  // Computed on demand: changes just clear `bboxValid_`, so many edits in a row cost one walk at
  // the next call.
  if (!bboxValid_) RecalcBBox();
  if (min != nullptr) *min = bbox_.min;
  if (max != nullptr) *max = bbox_.max;
  return kOk;
}

int32_t ICADDrawingImp::RecalcBBox() {
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr) return kFailed;
  // Set before the walk: should an entity report a changed box while it is being asked,
  // RecordBBoxChanged clears the flag again and the next GetBBox starts over.
  bboxValid_ = true;
  EmptyBBox(bbox_);
  return ForEachRecord(order_, entities_, [&](CADEntityDataHdr* record) {
    EntityRef entity;
    if (ObtainEntity(record, entity) != kOk) return kOk;
    T_POINT3D min{}, max{};
    entity->GetBBox(&min, &max);
    AddPointToBBox(bbox_, min);
    AddPointToBBox(bbox_, max);
    return kOk;
  });
}

// Brings the users of a record's box up to date: the drawing's box is marked, the selection's is
// widened if the record is in it, and the index is updated. The record's BBox must already hold
// the new values.
void ICADDrawingImp::RecordBBoxChanged(CADEntityDataHdr* record) {
  bboxValid_ = false;
  if ((record->Flags & kCADFlagSelected) != 0) selection_.Widen(record->BBox);
  boxIndex_.Update(record);
}

int32_t ICADDrawingImp::CloneEntity(ICADEntity* entity, ICADEntity** copy, uint32_t flags) {
  if (entity == nullptr || copy == nullptr) return kInvalidArg;
  *copy = nullptr;
  if (entities_ == nullptr) return kOutOfMemory;
  if (creator_ == nullptr) return kFailed;
  CADEntityDataHdr* source = nullptr;
  entity->GetEntityData(&source);
  CADEntityDataHdr* record = nullptr;
  // The copy is a bare record at first; it gets its entity object last, when its list place and
  // hatch references are settled.
  if (const int32_t answer = creator_->CloneEntityData(source, &record); answer != kOk) return answer;
  if (const int32_t answer = InsertRecord(record, flags); answer != kOk) {
    creator_->FreeEntityData(record);
    return answer;
  }
  ICADDrawing* owner = nullptr;
  entity->GetDrawing(&owner);
  // Decides whether the boundary ids in a copied hatch mean anything here, as they are nodes of
  // the source drawing's list.
  const bool sourceIsOurs = owner == static_cast<ICADDrawing*>(this);
  if (owner != nullptr) owner->Release();
  int32_t answer = AdoptHatchReferences(record, sourceIsOurs);
  if (answer == kOk) answer = creator_->AllocEntityIntf(record);
  if (answer != kOk) {
    ForgetHatchReferences(record);
    boxIndex_.Remove(record);
    order_.Forget();
    // Flag 0 takes the node out without the clear procedure, so the delete procedure is not told
    // of a copy the caller did not get.
    entities_->RemoveNode(NodeOf(record), 0);
    order_.Forget();
    creator_->FreeEntityData(record);
    return answer;
  }
  *copy = record->EntityIntf;
  return kOk;
}

// -- Hatch boundary references ------------------------------------------------------------------------

namespace {

CADEntityData_Hatch* AsHatch(CADEntityDataHdr* record) {
  // Null for other kinds, short records and hatches without a boundary list, so callers need just
  // one test before they use PathEntities.
  if (record->Type != kCADKindHatch || record->Size < sizeof(CADEntityData_Hatch)) return nullptr;
  auto* hatch = reinterpret_cast<CADEntityData_Hatch*>(record);
  return hatch->PathEntities == nullptr ? nullptr : hatch;
}

// Calls visit(id) for every entry of a hatch's boundary entity list until it answers false.
template <class Visit>
bool ForEachBoundaryId(Contara::IPtrList* ids, Visit visit) {
  Node* node = nullptr;
  for (ids->GetFirst(&node); node != nullptr; ids->GetNext(node, &node)) {
    void* id = nullptr;
    ids->GetDataEx(node, &id);
    if (!visit(static_cast<CADEntityRuntimeID_Dummy*>(id))) return false;
  }
  return true;
}

} // namespace

int32_t ICADDrawingImp::AddHatchReference(CADEntityRuntimeID_Dummy* id, CADEntityData_Hatch* hatch) {
  return hatchReferences_.Add(id, hatch);
}

void ICADDrawingImp::DropHatchReference(CADEntityRuntimeID_Dummy* id, CADEntityData_Hatch* hatch) {
  hatchReferences_.Drop(id, hatch);
}

// Drops one reference per list entry, matching the way AdoptHatchReferences adds them: an id
// listed twice is dropped twice.
void ICADDrawingImp::DropHatchReferences(CADEntityData_Hatch* hatch) {
  if (hatch == nullptr || hatch->PathEntities == nullptr) return;
  ForEachBoundaryId(hatch->PathEntities, [&](CADEntityRuntimeID_Dummy* id) {
    DropHatchReference(id, hatch);
    return true;
  });
}

// Cuts a record's ties in both directions: as a hatch it gives up the references to its boundary,
// and as a boundary it is struck from the hatches that name it. Otherwise a hatch would keep an id
// whose node is gone.
void ICADDrawingImp::ForgetHatchReferences(CADEntityDataHdr* record) {
  if (clearing_) return;
  if (CADEntityData_Hatch* hatch = AsHatch(record); hatch != nullptr) DropHatchReferences(hatch);
  if (record->RuntimeID == nullptr) return;
  const void* id = record->RuntimeID;
  // The removal is repeated until it finds nothing more, as a boundary may name an id twice: two
  // calls succeed and the third ends the loop.
  for (CADEntityData_Hatch* hatch : hatchReferences_.Take(id))
    while (hatch->PathEntities->Remove(id, 0) == kOk) {
    }
}

// Registers a copied hatch with the entities of its boundary. A copy from another drawing loses
// its boundary ids and still gives kOk, because they name nodes of the other list.
int32_t ICADDrawingImp::AdoptHatchReferences(CADEntityDataHdr* copy, bool sourceIsOurs) {
  CADEntityData_Hatch* hatch = AsHatch(copy);
  if (hatch == nullptr) return kOk;
  uint32_t counted = 0;
  const bool all = sourceIsOurs && ForEachBoundaryId(hatch->PathEntities, [&](CADEntityRuntimeID_Dummy* id) {
                     if (AddHatchReference(id, hatch) != kOk) return false;
                     ++counted;
                     return true;
                   });
  if (all) return kOk;
  // Undoes only the references that were added: if the third of five ids fails, `counted` is 2 and
  // the first two are dropped. For a copy from another drawing it is 0 and the loop ends at once.
  ForEachBoundaryId(hatch->PathEntities, [&](CADEntityRuntimeID_Dummy* id) {
    if (counted == 0) return false;
    --counted;
    DropHatchReference(id, hatch);
    return true;
  });
  // Emptied so that ForgetHatchReferences, which CloneEntity calls on failure, finds no id to drop
  // a second time.
  hatch->PathEntities->Clear(0);
  return sourceIsOurs ? kOutOfMemory : kOk;
}

// -- Helpers
// ---------------------------------------------------------------------------------------------------

int32_t ICADDrawingImp::ObtainEntity(CADEntityDataHdr* record, EntityRef& entity) {
  if (creator_ == nullptr) return kFailed;
  if (const int32_t answer = creator_->AllocEntityIntf(record); answer != kOk) return answer;
  // AllocEntityIntf has added a reference; Adopt takes it over without adding another, and the
  // EntityRef gives it back at the end of its scope.
  entity = EntityRef::Adopt(record->EntityIntf);
  return kOk;
}

// Like ObtainEntity, but the added reference passes to the caller, who has to release it. `*out`
// is written only on success.
int32_t ICADDrawingImp::HandOutEntity(CADEntityDataHdr* record, ICADEntity** out) {
  if (creator_ == nullptr) return kFailed;
  if (const int32_t answer = creator_->AllocEntityIntf(record); answer != kOk) return answer;
  *out = record->EntityIntf;
  return kOk;
}

inline int32_t ICADDrawingImp::WalkLayerStatus(const CADEntityDataHdr* record, uint32_t& status) {
  // Set first, so it holds on the early returns and for a layer past the status table: with 4
  // layers and Layer 7 it stays at kCADLayerStatusOfMissing.
  status = kCADLayerStatusOfMissing;
  if (layers_ == nullptr) return kOk;
  // The drawing made the table itself: its flat status table spares a list lookup per record.
  uint32_t count = 0;
  if (const uint32_t* table = static_cast<ICADLayersImp*>(layers_)->StatusTable(count); table != nullptr) {
    if (record->Layer < count) status = table[record->Layer];
    return kOk;
  }
  const int32_t answer = layers_->FastGetLayerStatus(record->Layer, &status);
  // A layer past the table reads as visible and printable; ending the walk there hid every entity after it.
  return answer == kInvalidArg ? kOk : answer;
}

// Puts the record in the list and gives it its id. If the list refuses it, nothing has changed and
// the record is still the caller's to free.
int32_t ICADDrawingImp::InsertRecord(CADEntityDataHdr* record, uint32_t flags) {
  Node* node = nullptr;
  const int32_t answer =
      (flags & kCADInsertFirst) != 0 ? entities_->Prepend(record, &node) : entities_->Append(record, &node);
  if (answer != kOk) return answer;
  order_.Forget();
  record->RuntimeID = reinterpret_cast<CADEntityRuntimeID_Dummy*>(node);
  boxIndex_.Add(record, (flags & kCADInsertFirst) != 0);
  bboxValid_ = false;
  return kOk;
}

void ICADDrawingImp::DeleteNode(Node* node) {
  // Forgotten before too: the clear procedure runs while the node is being taken out, and a walk it
  // makes must not record that state.
  order_.Forget();
  // Flag 1 runs ClearProc_EntLst, so the record has been through FreeRecord when this returns and
  // must not be used afterwards.
  entities_->RemoveNode(node, 1);
  order_.Forget();
  bboxValid_ = false;
}

// Takes a record out of what points to it, tells the delete procedure, then has the creator free
// it. The index and hatch references go first, so a pick made by that procedure does not get the
// record from the index.
void ICADDrawingImp::FreeRecord(CADEntityDataHdr* record) {
  pickCycle_.Forget(record);
  boxIndex_.Remove(record);
  ForgetHatchReferences(record);
  if (deleteProc_.proc != nullptr) {
    // The block ends before the test below, so this temporary reference is given back and does not
    // pass for an outside holder.
    EntityRef entity;
    if (ObtainEntity(record, entity) == kOk) deleteProc_.proc(entity.get(), deleteProc_.user);
  }
  if (record->EntityIntf != nullptr) {
    // Somebody still holds the record's entity: it must not reach the freed record or this drawing.
    Fundal::ReportStdClassFreeFailed(record->EntityIntf);
    auto* entity = static_cast<ICADEntityImp*>(record->EntityIntf->CastTo(&ICADEntityImp::ImpClassID));
    if (entity != nullptr) entity->DetachFromDrawing();
    record->EntityIntf = nullptr;
  }
  if (creator_ != nullptr)
    creator_->FreeEntityData(record);
  else
    RemoveEntityFromSelection(record, 1); // without its maker the record cannot be freed
}

// `user` must be the ICADDrawingImp pointer given to SetClearProc, since a void* carries no type
// to adjust it from a base.
void ICADDrawingImp::ClearProc_EntLst(void* record, Node*, void* user) {
  static_cast<ICADDrawingImp*>(user)->FreeRecord(static_cast<CADEntityDataHdr*>(record));
}

void ICADDrawingImp::ClearProc_BlockLst(void*, Node*, void*) {}

} // namespace Planora
