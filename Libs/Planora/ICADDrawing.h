// One drawing: the entity records of an image window in drawing order, its layer table, block list and
// selection set, and its pluggable creator, selector, snapper, renderer, hatch registry and delete
// procedure.
//
// Counting: an entity handed out carries one reference the caller gives back with Release; a callback
// gets an entity the drawing holds for the call. Getters of strategies and tables add a reference the
// caller releases; setters add a reference to the new object and release the old one, so the maker of
// an object handed to a setter drops its own hold afterwards. Walks stop at the first failure and
// answer its code; what earlier steps did stays done. Each operation answers a Fundal result code.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Stripel {
class IHatchRegistry;
}

namespace Planora {

class ICADDrawingRenderer;
class ICADDrawTarget;
class ICADEntityBlock;
class ICADEntityBlockList;
class ICADEntityCreator;
class ICADEntitySelector;
class ICADEntitySnapper;
class ICADLayers;
struct CADFindSnapParms;
struct CADSelectParams;

// Called for every record that leaves the entity list; its answer is ignored.
using CADEntityDeleteProc = int32_t (*)(ICADEntity* entity, void* user);
// `index` counts the entities handed to the procedure; 0 stops the walk.
using CADEntityEnumProc = int32_t (*)(ICADEntity* entity, uint32_t index, void* user);
// Non-zero: act on this entity (SelectAll, UnselectAll, InvertSelection) or go on
// (EnumSelectedEntities).
using CADEntityFilterProc = int32_t (*)(ICADEntity* entity, void* user);

// The summary of the selection. Stored values are compared as they are (BYLAYER and BYBLOCK included).
struct CADSelectionInfos {
  uint32_t size;
  uint32_t count;
  uint32_t oldestLayer;
  uint32_t newestLayer;
  uint32_t sameLayer; // 1 when every selected entity has the oldest one's value, else 0
  uint32_t oldestColor;
  uint32_t newestColor;
  uint32_t sameColor;
  char oldestLineStyle[kCADLineStyleChars];
  char newestLineStyle[kCADLineStyleChars];
  uint32_t sameLineStyle; // compared without regard to case
  int32_t oldestWidth;
  int32_t newestWidth;
  uint32_t sameWidth;
};

// EnumEntities flag: only entities on layers with kCADLayerVisible.
inline constexpr uint32_t kCADEnumVisibleOnly = 0x1;
// NewEntity and CloneEntity flag: the entity goes first in drawing order instead of last.
inline constexpr uint32_t kCADInsertFirst = 0x1;
// GetEntityByType: the position that starts a walk, and the application id that matches every id.
inline constexpr uint32_t kCADPositionNone = 0xFFFFFFFF;
inline constexpr uint32_t kCADAnyAppID = 0xFFFE;

class ICADDrawing : public virtual Fundal::IStdDataInterface {
public:
  // -- Strategies -----------------------------------------------------------------------------------
  // With a reference added (null when none is installed). Null out: kInvalidArg.
  virtual int32_t GetEntityCreator(ICADEntityCreator** creator) = 0;
  // Adds a reference to the new one (null allowed), releases the old one.
  virtual int32_t SetEntityCreator(ICADEntityCreator* creator) = 0;
  virtual int32_t GetEntitySelector(ICADEntitySelector** selector) = 0;
  virtual int32_t SetEntitySelector(ICADEntitySelector* selector) = 0;
  virtual int32_t GetEntitySnapper(ICADEntitySnapper** snapper) = 0;
  virtual int32_t SetEntitySnapper(ICADEntitySnapper* snapper) = 0;
  virtual int32_t GetHatchRegistry(Stripel::IHatchRegistry** registry) = 0;
  virtual int32_t SetHatchRegistry(Stripel::IHatchRegistry* registry) = 0;
  // Installs the delete procedure and its user pointer (a null procedure removes it). The names of
  // this pair are the other way round from what they do.
  virtual int32_t GetDeleteProc(CADEntityDeleteProc proc, void* user) = 0;
  // Reads back the installed procedure and user pointer into whichever out is given; both null:
  // kInvalidArg.
  virtual int32_t SetDeleteProc(CADEntityDeleteProc* proc, void** user) = 0;

  // -- Records and layers ------------------------------------------------------------------------------
  // Removes every record (each through the delete procedure, in drawing order) and every layer.
  virtual int32_t Clear() = 0;
  virtual int32_t GetLayers(ICADLayers** layers) = 0;
  // Moves the records on layer `from` (only the selected ones when selectedOnly != 0) to `to`, then
  // marks the drawing modified.
  virtual int32_t RemapLayerIndex(uint32_t from, uint32_t to, int32_t selectedOnly) = 0;
  virtual int32_t GetEntityCountOnLayer(uint32_t layer, uint32_t* count) = 0;
  virtual int32_t GetEntityCount(uint32_t* count) = 0;
  // A new record of the kind with its entity, last in drawing order (first with kCADInsertFirst). A
  // kind the creator does not make: kInvalidArg; on any failure *entity is null and the drawing is
  // unchanged.
  virtual int32_t NewEntity(uint32_t kind, uint32_t appId, ICADEntity** entity, uint32_t flags) = 0;
  // Position in drawing order; past the end: kInvalidArg. Reading positions 0 to n-1 in turn costs
  // O(n) in all.
  virtual int32_t GetEntityAt(uint32_t index, ICADEntity** entity) = 0;
  // O(1). Null id or out: kInvalidArg.
  virtual int32_t GetEntityByID(CADEntityRuntimeID_Dummy* id, ICADEntity** entity) = 0;
  // kFailed, nothing deleted, while an entity object of the record exists.
  virtual int32_t DeleteEntityAt(uint32_t index) = 0;
  // Releases the caller's reference, then deletes the record whatever references remain: an object
  // still held is reported (Fundal::ReportStdClassFreeFailed) and detached from its record (it then
  // answers kFailed where it needs a record).
  virtual int32_t DeleteThisEntity(ICADEntity* entity) = 0;
  // Every entity in drawing order (only those on visible layers with kCADEnumVisibleOnly); a
  // procedure answer of 0 stops the walk with kNo. A layer index past the table counts as visible.
  virtual int32_t EnumEntities(uint32_t flags, CADEntityEnumProc proc, void* user) = 0;

  // -- Display ---------------------------------------------------------------------------------------------
  virtual int32_t GetDrawingRenderer(ICADDrawingRenderer** renderer) = 0;
  virtual int32_t SetDrawingRenderer(ICADDrawingRenderer* renderer) = 0;
  // Draws one entity / every entity in drawing order: entities on layers without kCADLayerVisible are
  // skipped, and so are those on layers without kCADLayerPrintable unless the target is a screen. A
  // layer index past the table counts as visible and printable. Without an installed renderer a
  // standard one serves for the call. kOutOfMemory when it cannot be made.
  virtual int32_t DisplayEntityTo(ICADEntity* entity, ICADDrawTarget* target) = 0;
  virtual int32_t DisplayTo(ICADDrawTarget* target) = 0;

  // -- Selection -------------------------------------------------------------------------------------------
  // Selects or unselects what the selector hits (see CADSelectParams); entities on hidden, locked or
  // hit-test-free layers are skipped, a layer index past the table counts as visible. A short record:
  // kInvalidArg.
  virtual int32_t Select(CADSelectParams* params) = 0;
  // Replaces the selection with every selectable entity on a visible, hit-tested, unlocked layer that
  // the filter accepts (every one without a filter), in drawing order.
  virtual int32_t SelectAll(CADEntityFilterProc filter, void* user) = 0;
  // Unselects every selected entity the filter accepts (every one without a filter).
  virtual int32_t UnselectAll(CADEntityFilterProc filter, void* user) = 0;
  // Unselects the entries at positions from (inclusive) to end (exclusive) of the selection order.
  virtual int32_t UnselectRange(uint32_t from, uint32_t end) = 0;
  // Toggles every selectable entity the filter accepts. The selection is rebuilt in drawing order:
  // the entities turned on and the selected ones it does not toggle.
  virtual int32_t InvertSelection(CADEntityFilterProc filter, void* user) = 0;
  virtual int32_t GetSelectedCount(uint32_t* count) = 0;
  // Position in selection order (0 the oldest); not below the count: kInvalidArg. Reading positions
  // 0 to n-1 in turn costs O(n) in all.
  virtual int32_t GetSelectedEntity(uint32_t index, ICADEntity** entity) = 0;
  // Oldest first; a procedure answer of 0 stops the walk with kNo.
  virtual int32_t EnumSelectedEntities(CADEntityFilterProc proc, void* user) = 0;
  // Oldest first; stops with kFailed at the first record whose entity object is still held.
  virtual int32_t DeleteSelectedEntities() = 0;
  // Clears the record after its size word and fills it. A short record: kInvalidArg.
  virtual int32_t GetSelectionInfos(CADSelectionInfos* infos) = 0;

  // -- Blocks -----------------------------------------------------------------------------------------------
  // Empty selection: *block null and kOk; otherwise kNotImplemented.
  virtual int32_t CreateBlockFromSelection(int32_t reserved, ICADEntityBlock** block) = 0;
  virtual int32_t GetBlockList(ICADEntityBlockList** blocks) = 0;

  // -- Search and snapping
  // ------------------------------------------------------------------------------------- The first entity in
  // drawing order with this kind, application id and AppData[0]; none: kNo.
  virtual int32_t GetEntityByTypeAndAppData(uint32_t kind, uint32_t appId, uintptr_t appData0,
                                            ICADEntity** entity) = 0;
  // The next entity of a kind and application id (kCADAnyAppID matches all) after *position
  // (kCADPositionNone or a null position: from the start); *position (when given) receives its
  // position, or where the walk ended. Repeated calls visit every such entity in drawing order, then
  // answer kNo.
  virtual int32_t GetEntityByType(uint32_t kind, uint32_t appId, ICADEntity** entity, uint32_t* position) = 0;
  virtual int32_t FindSnap(CADFindSnapParms* parms) = 0;

  // -- Box and copies
  // ---------------------------------------------------------------------------------------- Marks the
  // drawing's box for recomputation.
  virtual int32_t EntityBBoxChanged(ICADEntity* entity) = 0;
  // The box over every entity's stored box, recomputed first when marked; zeros without entities.
  // Either out may be null; both null: kInvalidArg.
  virtual int32_t GetBBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) = 0;
  // Copies an entity (of this or another drawing) into this drawing, last (first with
  // kCADInsertFirst), and hands out the copy. On failure *copy is null and the drawing is unchanged.
  virtual int32_t CloneEntity(ICADEntity* entity, ICADEntity** copy, uint32_t flags) = 0;
};

} // namespace Planora
