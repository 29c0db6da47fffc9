// The drawing. The program constructs it with `new ICADDrawingImp()` (or derives from it) and frees it
// through the base object model. The constructor makes the standard creator, selector and snapper,
// which the drawing holds as their first holder, the entity list, the block list and the layer table;
// an object that cannot be made leaves its member null, and the operations that need it answer kFailed
// (creator) or kOutOfMemory (entity list). Entities reach the operations added here through
// CastTo(&ImpClassID).
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADHolding.h"
#include "Planora/ICADDrawing.h"
#include "Planora/TCADBoxIndex.h"
#include "Planora/TCADHatchBoundaryIndex.h"
#include "Planora/TCADPickCycle.h"
#include "Planora/TCADRecordOrder.h"
#include "Planora/TCADSelection.h"
#include "Trigal/TrxBBox3D.h"

#include <vector>

namespace Planora {

class ICADLayers;

class ICADDrawingImp : public ICADDrawing, public virtual Fundal::IStdDataInterfaceImp {
public:
  // Answers the ICADDrawing interface.
  static const char* const ClassID;
  // Answers the ICADDrawingImp object.
  static const char* const ImpClassID;

  ICADDrawingImp();
  // Clear (records freed while the creator is installed), then the strategies are released, the lists
  // freed, the hatch registry released and the layer table freed.
  ~ICADDrawingImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetEntityCreator(ICADEntityCreator** creator) override;
  int32_t SetEntityCreator(ICADEntityCreator* creator) override;
  int32_t GetEntitySelector(ICADEntitySelector** selector) override;
  int32_t SetEntitySelector(ICADEntitySelector* selector) override;
  int32_t GetEntitySnapper(ICADEntitySnapper** snapper) override;
  int32_t SetEntitySnapper(ICADEntitySnapper* snapper) override;
  int32_t GetHatchRegistry(Stripel::IHatchRegistry** registry) override;
  int32_t SetHatchRegistry(Stripel::IHatchRegistry* registry) override;
  int32_t GetDeleteProc(CADEntityDeleteProc proc, void* user) override;
  int32_t SetDeleteProc(CADEntityDeleteProc* proc, void** user) override;
  int32_t Clear() override;
  int32_t GetLayers(ICADLayers** layers) override;
  int32_t RemapLayerIndex(uint32_t from, uint32_t to, int32_t selectedOnly) override;
  int32_t GetEntityCountOnLayer(uint32_t layer, uint32_t* count) override;
  int32_t GetEntityCount(uint32_t* count) override;
  int32_t NewEntity(uint32_t kind, uint32_t appId, ICADEntity** entity, uint32_t flags) override;
  int32_t GetEntityAt(uint32_t index, ICADEntity** entity) override;
  int32_t GetEntityByID(CADEntityRuntimeID_Dummy* id, ICADEntity** entity) override;
  int32_t DeleteEntityAt(uint32_t index) override;
  int32_t DeleteThisEntity(ICADEntity* entity) override;
  int32_t EnumEntities(uint32_t flags, CADEntityEnumProc proc, void* user) override;
  int32_t GetDrawingRenderer(ICADDrawingRenderer** renderer) override;
  int32_t SetDrawingRenderer(ICADDrawingRenderer* renderer) override;
  int32_t DisplayEntityTo(ICADEntity* entity, ICADDrawTarget* target) override;
  int32_t DisplayTo(ICADDrawTarget* target) override;
  int32_t Select(CADSelectParams* params) override;
  int32_t SelectAll(CADEntityFilterProc filter, void* user) override;
  int32_t UnselectAll(CADEntityFilterProc filter, void* user) override;
  int32_t UnselectRange(uint32_t from, uint32_t end) override;
  int32_t InvertSelection(CADEntityFilterProc filter, void* user) override;
  int32_t GetSelectedCount(uint32_t* count) override;
  int32_t GetSelectedEntity(uint32_t index, ICADEntity** entity) override;
  int32_t EnumSelectedEntities(CADEntityFilterProc proc, void* user) override;
  int32_t DeleteSelectedEntities() override;
  int32_t GetSelectionInfos(CADSelectionInfos* infos) override;
  int32_t CreateBlockFromSelection(int32_t reserved, ICADEntityBlock** block) override;
  int32_t GetBlockList(ICADEntityBlockList** blocks) override;
  int32_t GetEntityByTypeAndAppData(uint32_t kind, uint32_t appId, uintptr_t appData0,
                                    ICADEntity** entity) override;
  int32_t GetEntityByType(uint32_t kind, uint32_t appId, ICADEntity** entity, uint32_t* position) override;
  // The candidates (the entities of parms->Entities with UseEntities, else every record in drawing order;
  // only selected ones with OnlySelected; none on a hidden layer or one without hit tests) each asked by
  // the snapper for every mode of the table until MaxResults results exist; the results ordered, and the
  // ortho constraint put at the head when the table has one, a reference point is known and the list is
  // not full. kInvalidArg for an incomplete or short query, a list without capacity or a MaxResults above
  // it. A failure fetching a candidate, reading its layer or snapping ends the walk: what was found is
  // still ordered and constrained, and the failure answered.
  int32_t FindSnap(CADFindSnapParms* parms) override;
  int32_t EntityBBoxChanged(ICADEntity* entity) override;
  int32_t GetBBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;
  int32_t CloneEntity(ICADEntity* entity, ICADEntity** copy, uint32_t flags) override;

  // -- Operations for the entities and for subclasses --------------------------------------------
  // Draws one entity through the renderer when its layer is visible (and printable, unless the
  // target is a screen): the renderer's answer, or kOk with nothing drawn. Null record or target:
  // kInvalidArg; no renderer: kFailed; a failing layer-status read other than a missing layer.
  virtual int32_t InternalDisplayEntity(ICADEntity* entity, CADEntityDataHdr* record, ICADDrawTarget* target);
  // Null or short record: kInvalidArg. Already selected: kOk, nothing changes. Suppressed or not
  // selectable: kNo. Else the record becomes the newest member.
  virtual int32_t AddEntityToSelection(CADEntityDataHdr* record);
  // With unlink != 0 a member leaves the set; in every case its selection bit and links are cleared
  // (unlink 0 is for callers that rebuild the set). Null or short record: kInvalidArg.
  virtual int32_t RemoveEntityFromSelection(CADEntityDataHdr* record, int32_t unlink);
  // kOk when the record's layer is visible, hit-tested and unlocked and the selector hits it.
  virtual int32_t InternalSelectEntity(CADEntityDataHdr* record, CADSelectParams* params);
  // exclusive != 0 empties the selection first; an unselectable record then changes nothing (kOk).
  virtual int32_t SelectThisEntity(CADEntityDataHdr* record, int32_t exclusive);
  virtual int32_t UnselectThisEntity(CADEntityDataHdr* record);
  // Recomputes the box from every entity's stored box (suppressed ones included).
  virtual int32_t RecalcBBox();
  // What EntityBBoxChanged does for the entity of `record` (not null), for an edit of the record that
  // made no entity object.
  void RecordBBoxChanged(CADEntityDataHdr* record);
  // Files the box of `record` (not null) anew in the index of boxes and tells nothing else: for a box
  // that changed while the entity was suppressed, which no listener hears of.
  void RefileRecordBox(CADEntityDataHdr* record) { boxIndex_.Update(record); }

  // -- Reading the selection without entity objects --------------------------------------------
  // Where the selected records have reached since the selection was last emptied (TCADSelection::TReach):
  // a box that holds every selected record's box, for an edit that judges its result before it walks.
  const TCADSelection::TReach& SelectionReach() const { return selection_.Reach(); }
  // Calls visit(record) for each selected record, oldest first, until it answers false: what
  // EnumSelectedEntities walks, for a reader of the headers that needs no interface object per
  // entity (a walk over 10^6 selected entities would make and free as many). The records must not
  // change during the walk, but for the points and box of the record visited (its box change
  // announced through RecordBBoxChanged). kFailed without a creator, as EnumSelectedEntities; kNo
  // when stopped.
  template <class Visit>
  int32_t ForEachSelectedRecord(Visit&& visit) const {
    if (creator_ == nullptr) return Fundal::kFailed;
    CADEntityDataHdr* next = nullptr;
    for (CADEntityDataHdr* record = selection_.Oldest(); record != nullptr; record = next) {
      // The members lie anywhere in memory: the next one is fetched while this one is visited.
      next = record->SelNext;
      __builtin_prefetch(next);
      if (!visit(*record)) return Fundal::kNo;
    }
    return Fundal::kOk;
  }

  // -- One figure a click ---------------------------------------------------------------------------
  // The figures a pick hits, in the order clicks at that place take them (CADPickOrder.h): every
  // selectable entity on a visible, hit-tested, unlocked layer that the selector hits (params: a pick,
  // Window 0, at Pt1 within Tolerance, texts measured through TextTarget; nothing else is read), each
  // hit's distance the least tolerance at which the selector still hits it. Two hits within `sameNear`
  // (drawing units) count as equally near. `order` is emptied first. kInvalidArg for a short record, a
  // window, or a Tolerance or `sameNear` that is not a finite number of 0 or more; kOutOfMemory; the
  // failure to obtain an entity object a test needs. On a failure `order` is empty.
  int32_t PickOrder(const CADSelectParams& params, double sameNear, std::vector<CADEntityDataHdr*>& order);
  // The selection tool's clicks on this drawing, one figure a click.
  TCADPickCycle& PickCycle() { return pickCycle_; }

  // -- Hatch boundary references -------------------------------------------------------------------
  // A hatch keeps the RuntimeID of each boundary entity; the drawing keeps, per id, the hatches whose
  // list holds it, so that deleting a record drops its id from just those hatches, and deleting any
  // other record costs one lookup. Each call stands for one entry of `id` in the hatch's list.
  // kOutOfMemory leaves the references unchanged.
  int32_t AddHatchReference(CADEntityRuntimeID_Dummy* id, CADEntityData_Hatch* hatch);
  void DropHatchReference(CADEntityRuntimeID_Dummy* id, CADEntityData_Hatch* hatch);
  // Drops the reference of each entry of the hatch's list (the list itself is left as it is).
  void DropHatchReferences(CADEntityData_Hatch* hatch);

  // The entity list's clear procedure: the delete procedure, then an entity object still held is
  // reported and detached, then the creator frees the record. `user` is the drawing.
  static void ClearProc_EntLst(void* record, Contara::TPtrListNodeType_Dummy* node, void* user);
  // Nothing is kept in a block list: does nothing, and nothing installs it.
  static void ClearProc_BlockLst(void* block, Contara::TPtrListNodeType_Dummy* node, void* user);

private:
  using EntityRef = Fundal::TRefPtr<ICADEntity>;

  // The record's entity through the creator's AllocEntityIntf, held by `entity` until it goes.
  int32_t ObtainEntity(CADEntityDataHdr* record, EntityRef& entity);
  // Hands the entity of `record` to the caller through *out (null on failure).
  int32_t HandOutEntity(CADEntityDataHdr* record, ICADEntity** out);
  // The layer status a walk uses: a layer past the table reads as kCADLayerStatusOfMissing.
  int32_t WalkLayerStatus(const CADEntityDataHdr* record, uint32_t& status);
  // Inserts a record made by the creator first or last and writes its node into RuntimeID.
  int32_t InsertRecord(CADEntityDataHdr* record, uint32_t flags);
  // Removes the node's record through the clear procedure; marks the box.
  void DeleteNode(Contara::TPtrListNodeType_Dummy* node);
  void FreeRecord(CADEntityDataHdr* record);
  // Select's test of one record, with its entity held during the test when makeEntity is set, and hit
  // without asking the selector when hitByBox is set (then only its layer is read): kOk to go on,
  // kWalkStop after the first hit with StopAtFirst, or the failure to obtain the entity.
  int32_t TestCandidate(CADEntityDataHdr* record, CADSelectParams* params, bool allCandidates,
                        bool makeEntity, bool hitByBox);
  // kOk when the record's layer is visible, hit-tested and unlocked, kNo when not, or the failure to
  // read its status.
  int32_t LayerPickable(const CADEntityDataHdr* record);
  // Builds the box index when it is not; false when it cannot be.
  bool BuildIndex();
  // The records the index offers for a question, in drawing order; false when the walk must ask every
  // record (the index cannot be built, or the selector or snapper is not the standard one).
  bool IndexCandidates(const TCADIndexBox& question, TCADBoxIndex::LooseFilter loose, const void* user,
                       bool forSnap, std::span<CADEntityDataHdr* const>& found);
  // Select over the index's candidates; false (nothing done) when the question needs the walk.
  bool SelectIndexed(CADSelectParams* params, bool keep, int32_t& answer);
  // Unselects every member the filter accepts (every one without a filter).
  int32_t UnselectMembers(CADEntityFilterProc filter, void* user);
  int32_t DisplayWalk(ICADDrawTarget* target);
  // A record leaves the drawing: a hatch gives back its boundary references, and the record's own id
  // leaves every hatch that keeps it.
  void ForgetHatchReferences(CADEntityDataHdr* record);
  // The boundary ids of a fresh copy of a hatch: counted when the source is of this drawing, else
  // dropped (they name records of another drawing). kOutOfMemory leaves the copy without ids.
  int32_t AdoptHatchReferences(CADEntityDataHdr* copy, bool sourceIsOurs);

  ICADEntityCreator* creator_ = nullptr;
  ICADEntitySelector* selector_ = nullptr;
  ICADEntitySnapper* snapper_ = nullptr;
  ICADDrawingRenderer* renderer_ = nullptr;
  Stripel::IHatchRegistry* hatchRegistry_ = nullptr;
  TCADCallback<CADEntityDeleteProc> deleteProc_;
  Contara::IPtrList* entities_ = nullptr; // CADEntityDataHdr pointers in drawing order
  TCADRecordOrder order_;                  // forgotten around every change of entities_
  TCADBoxIndex boxIndex_;                  // kept current on every insertion, removal and box change
  ICADEntityBlockList* blocks_ = nullptr;
  ICADLayers* layers_ = nullptr;
  TCADSelection selection_;
  Trigal::T_BBOX3D bbox_;
  bool bboxValid_ = false;
  TCADHatchBoundaryIndex hatchReferences_;
  bool clearing_ = false; // Clear frees every record: no reference needs keeping
  TCADPickCycle pickCycle_{*this};
};

} // namespace Planora
