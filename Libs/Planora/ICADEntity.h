// One entity: a view on one data record of one drawing, made by the drawing's creator when somebody
// asks for it and destroyed with its last reference, which clears the record's EntityIntf. It never
// frees its record.
//
// Every operation answers a Fundal result code. "2 without record": the entity is linked to no record
// (never linked, or its record left the drawing while the object was still held). Setters store,
// mark the entity modified (SetModified(1), which reaches the drawing) and answer kOk; a value already
// stored is not marked. Geometric changes mark the entity modified and then recompute the box
// (CalcBBox), which tells the drawing unless a suppression bit is set. Check... operations answer kOk
// for yes and kNo for no.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADDrawing;
class ICADDrawTarget;
class ICADEntityHatch;

// Grip handle types (CADEntityHandleInfo::type).
inline constexpr uint32_t kCADHandleVertex = 0; // end point or vertex
inline constexpr uint32_t kCADHandleMidpoint = 1;
inline constexpr uint32_t kCADHandleCentre = 2;
// CADEntityHandleInfo::flags.
inline constexpr uint8_t kCADHandleFirstNeighbour = 0x1;
inline constexpr uint8_t kCADHandleSecondNeighbour = 0x2;
inline constexpr uint8_t kCADHandleOfKind = 0x4; // set by every kind

// One grip handle and the up to two handles a rubber band joins it to.
struct CADEntityHandleInfo {
  uint32_t size;
  CADEntityRuntimeID_Dummy* runtimeID;
  uint32_t index;
  Fundal::T_POINT2D position;
  double Z;
  double ZElevation;
  uint32_t type;
  uint8_t flags;
  uint32_t firstIndex;
  Fundal::T_POINT2D firstPosition;
  uint32_t firstType;
  uint32_t secondIndex;
  Fundal::T_POINT2D secondPosition;
  uint32_t secondType;
};

class ICADEntity : public virtual Fundal::IStdDataInterface {
public:
  // -- Record and identity -----------------------------------------------------------------------
  // The drawing with a reference added (null when the entity has none). Null out: kInvalidArg.
  virtual int32_t GetDrawing(ICADDrawing** drawing) = 0;
  // The linked record, not copied (null when none). Null out: kInvalidArg.
  virtual int32_t GetEntityData(CADEntityDataHdr** record) = 0;
  // copy 0 or a null record: links this object to `record` (or to none); the EntityIntf fields are left
  // as they are. copy != 0: overwrites the linked record byte for byte with `record`, which must be an
  // image of that very record: equal size, runtime id, interface link, selection bit and links, and
  // owned list and text pointers; anything else (or no linked record) answers kInvalidArg. The box the
  // image brings is then announced as by NotifyBBoxModified. A record whose size word is below the
  // header is refused in both modes.
  virtual int32_t SetEntityData(CADEntityDataHdr* record, int32_t copy) = 0;
  // RuntimeID. Null out: kInvalidArg; 2 without record (out null).
  virtual int32_t GetID(CADEntityRuntimeID_Dummy** id) = 0;
  // The kind code. Null out: kInvalidArg; 2 without record.
  virtual int32_t GetIntfID(uint16_t* kind) = 0;
  virtual int32_t GetAppID(uint32_t* appId) = 0;
  // Stores AppID without marking the entity modified.
  virtual int32_t SetAppID(uint32_t appId) = 0;
  // Entry 0-3 of AppData. Index above 3: out 0 and kInvalidArg; 2 without record (out 0).
  virtual int32_t GetAppData(uint32_t index, uintptr_t* value) = 0;
  // Marks the entity modified only when `mark` is non-zero. Index above 3: kInvalidArg.
  virtual int32_t SetAppData(uint32_t index, uintptr_t value, int32_t mark) = 0;

  // -- Flags and selection ---------------------------------------------------------------------------
  // kCADFlagsSuppressed: kOk when any of its bits is set; any other mask: kOk when all its bits are set.
  virtual int32_t CheckFlag(uint32_t mask) = 0;
  // Sets (set != 0) or clears the mask's bits, bit 0 excepted; then clears kCADFlagEntityZ and
  // kCADFlagHasZ when kCADFlagWithoutZ is set, else sets kCADFlagEntityZ. Setting a suppression bit or
  // kCADFlagNotSelectable unselects a selected entity first; clearing the last suppression bit announces
  // the box (NotifyBBoxModified), which may have changed unheard. Never marks the entity modified.
  virtual int32_t ChangeFlag(uint32_t mask, int32_t set) = 0;
  // kOk when selected, kNo when not.
  virtual int32_t CheckSelected() = 0;
  // The drawing's SelectThisEntity / UnselectThisEntity for the record.
  virtual int32_t Select(int32_t exclusive) = 0;
  virtual int32_t Unselect() = 0;

  // -- Layer, colour, line style and width -------------------------------------------------------------
  virtual int32_t GetLayerIndex(uint32_t* layer) = 0;
  virtual int32_t SetLayerIndex(uint32_t layer) = 0;
  virtual int32_t GetColor(uint32_t* color) = 0;
  virtual int32_t SetColor(uint32_t color) = 0;
  // The colour to draw with: the layer's for kCADColorByLayer (a layer index past the table reads as
  // a zeroed layer: 0), kCADColorOfBlock for kCADColorByBlock, else the stored value. When the
  // drawing cannot hand out its layer table its failure is answered with *color 255.
  virtual int32_t ResolveColorValue(uint32_t* color) = 0;
  // The stored name into `buffer` (256 characters) and/or its length. Both null: kInvalidArg.
  virtual int32_t GetLineStyle(char* buffer, uint32_t* length) = 0;
  // Stores at most 255 characters when the name differs without regard to case. Null: kInvalidArg.
  virtual int32_t SetLineStyle(const char* name) = 0;
  // The name to draw with: the layer's for "BYLAYER", "CONTINUOUS" for "BYBLOCK" (any case), else the
  // stored one. A failure to reach the layer table is answered with the outs untouched.
  virtual int32_t ResolveLineStyle(char* buffer, uint32_t* length) = 0;
  virtual int32_t GetLineWidth(int16_t* width) = 0;
  virtual int32_t SetLineWidth(int16_t width) = 0;
  // The layer's width for kCADWidthByLayer, 1 for kCADWidthByBlock, else the stored one.
  virtual int32_t ResolveLineWidth(int16_t* width) = 0;

  // -- Grip handles ------------------------------------------------------------------------------------
  virtual int32_t GetNumHandles(uint32_t* count) = 0;
  // Clears `info` after its size word and fills it. A null record or a size word below the record:
  // kInvalidArg; an index past the handles: kInvalidArg, nothing written.
  virtual int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) = 0;
  // The handle of info->index was dragged to info->position; only these two fields are read.
  virtual int32_t HandleMoved(const CADEntityHandleInfo* info) = 0;
  // Nothing to free: kOk (kInvalidArg for a null or short record).
  virtual int32_t ReleaseHandleInfo(CADEntityHandleInfo* info) = 0;

  // -- Z ---------------------------------------------------------------------------------------------------
  // Z while kCADFlagEntityZ and kCADFlagHasZ are set; otherwise *z 0.0 and kFailed.
  virtual int32_t GetZ(double* z) = 0;
  // Gives the entity its Z: sets both Z bits and stores the value, then marks modified and recomputes
  // the box; nothing happens when the entity has Z with this very value.
  virtual int32_t SetZ(double z) = 0;
  // Without kCADFlagEntityZ: kFailed. Clears kCADFlagHasZ (marking and recomputing when it was set).
  virtual int32_t SetNoZ() = 0;
  // Without kCADFlagEntityZ: kFailed; else kOk when kCADFlagHasZ is set, kNo when not.
  virtual int32_t HasZ() = 0;
  virtual int32_t GetZElevation(double* elevation) = 0;
  virtual int32_t SetZElevation(double elevation) = 0;

  // -- Points ------------------------------------------------------------------------------------------
  // The common entity has no points: kNotImplemented, and so every per-point Z operation below.
  virtual int32_t GetPtCount(uint32_t* count) = 0;
  virtual int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) = 0;
  virtual int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) = 0;
  // Common rule: the index is checked against GetPtCount (kInvalidArg past it), then the entity-wide
  // Z is used: GetPointZ as GetZ; SetPointZ and SetPointNoZ need kCADFlagEntityZ (else kFailed);
  // PointHasZ as HasZ.
  virtual int32_t GetPointZ(uint32_t index, double* z) = 0;
  virtual int32_t SetPointZ(uint32_t index, double z) = 0;
  virtual int32_t SetPointNoZ(uint32_t index) = 0;
  virtual int32_t PointHasZ(uint32_t index) = 0;
  virtual int32_t InsertPoint(uint32_t index, const Fundal::T_POINT2D* point) = 0;

  // -- Drawing and box -----------------------------------------------------------------------------------
  // The drawing's DisplayEntityTo(this, target).
  virtual int32_t DisplayTo(ICADDrawTarget* target) = 0;
  // The stored box corners (either out may be null; both null: kInvalidArg).
  virtual int32_t GetBBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) = 0;
  // Rebuilds the box from the kind's geometry and tells the drawing; the common entity: kNotImplemented.
  virtual int32_t CalcBBox() = 0;
  // Tells the drawing the box changed (EntityBBoxChanged), unless a suppression bit is set: then only
  // the drawing's index of boxes files it anew, so that picks, windows and snaps find the entity where
  // it is once it shows again.
  virtual int32_t NotifyBBoxModified() = 0;
  // Appends the entity's outline to the hatch as a new path; the common entity gives none: kNo.
  virtual int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) = 0;

  // -- Transformations (the common entity: kNotImplemented) ------------------------------------------------
  virtual int32_t ApplyDelta(const Fundal::T_POINT2D* delta) = 0;
  // Scales about `base` by factors->x along x and factors->y along y.
  virtual int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) = 0;
  // Counter-clockwise about `centre` for a positive angle.
  virtual int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) = 0;
  // Reflects across the line through axis[0] and axis[1].
  virtual int32_t ApplyMirror(const Fundal::T_POINT2D* axis) = 0;
  // Moves by `delta` what lies in the window of the two corners (borders included), by the kind's rule.
  virtual int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                               const Fundal::T_POINT2D* delta) = 0;
  // byDistance 0: `p` is a point the result passes through (`q` must be given, is not read); otherwise
  // p->x is the distance and `q` a point on the side to offset towards.
  virtual int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) = 0;
  // The common entity joins nothing: kFailed.
  virtual int32_t UnionWith(ICADEntity* other, uint32_t reserved) = 0;
};

} // namespace Planora
