// The common entity: everything the kinds share over the record header. The creator constructs it (or a
// kind class derived from it, with ICADEntityImp as a virtual base) for a drawing and a record and
// gives it the drawing as its data owner. The record is neither copied nor owned.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntity.h"

#include <initializer_list>

namespace Planora {

class ICADDrawingImp;

class ICADEntityImp : public ICADEntity, public virtual Fundal::IStdDataInterfaceImp {
public:
  // Answers the ICADEntity interface.
  static const char* const ClassID;
  // Answers the ICADEntityImp object; the drawing uses it to detach an object from a record it frees.
  static const char* const ImpClassID;

  // `drawing` is reached through its ICADDrawingImp part (null when it has none); no reference is held.
  ICADEntityImp(ICADDrawing* drawing, CADEntityDataHdr* record);
  // Clears the record's EntityIntf when it points to this object.
  ~ICADEntityImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetDrawing(ICADDrawing** drawing) override;
  int32_t GetEntityData(CADEntityDataHdr** record) override;
  int32_t SetEntityData(CADEntityDataHdr* record, int32_t copy) override;
  int32_t GetID(CADEntityRuntimeID_Dummy** id) override;
  int32_t GetIntfID(uint16_t* kind) override;
  int32_t GetAppID(uint32_t* appId) override;
  int32_t SetAppID(uint32_t appId) override;
  int32_t GetAppData(uint32_t index, uintptr_t* value) override;
  int32_t SetAppData(uint32_t index, uintptr_t value, int32_t mark) override;
  int32_t CheckFlag(uint32_t mask) override;
  int32_t ChangeFlag(uint32_t mask, int32_t set) override;
  int32_t CheckSelected() override;
  int32_t Select(int32_t exclusive) override;
  int32_t Unselect() override;
  int32_t GetLayerIndex(uint32_t* layer) override;
  int32_t SetLayerIndex(uint32_t layer) override;
  int32_t GetColor(uint32_t* color) override;
  int32_t SetColor(uint32_t color) override;
  int32_t ResolveColorValue(uint32_t* color) override;
  int32_t GetLineStyle(char* buffer, uint32_t* length) override;
  int32_t SetLineStyle(const char* name) override;
  int32_t ResolveLineStyle(char* buffer, uint32_t* length) override;
  int32_t GetLineWidth(int16_t* width) override;
  int32_t SetLineWidth(int16_t width) override;
  int32_t ResolveLineWidth(int16_t* width) override;
  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t ReleaseHandleInfo(CADEntityHandleInfo* info) override;
  int32_t GetZ(double* z) override;
  int32_t SetZ(double z) override;
  int32_t SetNoZ() override;
  int32_t HasZ() override;
  int32_t GetZElevation(double* elevation) override;
  int32_t SetZElevation(double elevation) override;
  int32_t GetPtCount(uint32_t* count) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  int32_t GetPointZ(uint32_t index, double* z) override;
  int32_t SetPointZ(uint32_t index, double z) override;
  int32_t SetPointNoZ(uint32_t index) override;
  int32_t PointHasZ(uint32_t index) override;
  int32_t InsertPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  int32_t DisplayTo(ICADDrawTarget* target) override;
  int32_t GetBBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;
  int32_t CalcBBox() override;
  int32_t NotifyBBoxModified() override;
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  int32_t ApplyDelta(const Fundal::T_POINT2D* delta) override;
  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override;
  int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) override;
  int32_t ApplyMirror(const Fundal::T_POINT2D* axis) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;
  int32_t UnionWith(ICADEntity* other, uint32_t reserved) override;

  // Reflects `point` across the line through p1 and p2. Coincident p1 and p2: kFailed, point unchanged.
  static int32_t DoMirrorPt(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2,
                            Fundal::T_POINT2D& point);

  // The neighbour handles a rubber band joins the dragged handle to (flag bit and fields).
  static void SetFirstNeighbour(CADEntityHandleInfo& info, uint32_t index, const Fundal::T_POINT2D& position,
                                uint32_t type);
  static void SetSecondNeighbour(CADEntityHandleInfo& info, uint32_t index, const Fundal::T_POINT2D& position,
                                 uint32_t type);
  // *out = n and kOk; a null out: kInvalidArg. The fixed counts of the kinds (handles, points).
  static int32_t CountOut(uint32_t* out, uint32_t n) {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = n;
    return Fundal::kOk;
  }
  // A handle record the kinds read: given and not shorter than the record.
  static bool IsHandleInfo(const CADEntityHandleInfo* info) {
    return info != nullptr && info->size >= sizeof(CADEntityHandleInfo);
  }

  // The drawing frees the record under this object: from now on it has no record, drawing or owner,
  // answers kFailed where it needs them, and its destructor touches nothing.
  void DetachFromDrawing();

protected:
  CADEntityDataHdr* Record() const { return record_; }

  // The record as the kind's record: kFailed without a record, kInvalidArg when its size word is below
  // the kind's record.
  template <class Kind>
  int32_t KindRecord(Kind*& kind) const {
    if (record_ == nullptr) return Fundal::kFailed;
    if (record_->Size < sizeof(Kind)) return Fundal::kInvalidArg;
    kind = reinterpret_cast<Kind*>(record_);
    return Fundal::kOk;
  }

  // Runs `edit` on the kind's record when the arguments are given (else kInvalidArg) and the record is
  // there (else KindRecord's answer); the change sequence follows when `edit` answers true.
  template <class Kind, class Edit>
  int32_t EditKind(bool argumentsGiven, Edit edit) {
    Kind* kind = nullptr;
    if (!argumentsGiven) return Fundal::kInvalidArg;
    if (const int32_t answer = KindRecord(kind); answer != Fundal::kOk) return answer;
    return edit(*kind) ? Changed() : Fundal::kOk;
  }

  // The change sequence of every geometric edit: marks the entity modified, then CalcBBox. kOk.
  int32_t Changed();
  // Checks `info` and index < count, clears it after its size word and fills what every handle of a
  // kind carries: runtime id, index, type, kCADHandleOfKind, position, Z and ZElevation.
  int32_t BeginHandleInfo(uint32_t index, uint32_t count, uint32_t type, const Fundal::T_POINT2D& position,
                          CADEntityHandleInfo* info) const;
  // Rebuilds the box from the given corners, then NotifyBBoxModified. kOk.
  int32_t SetBoxOf(std::initializer_list<Fundal::T_POINT3D> corners);

private:
  // The index against GetPtCount, then the entity-wide Z bits: the common per-point Z rule.
  int32_t CheckPointIndex(uint32_t index);
  // Stores a setter's value: marks modified only when it changes.
  template <class T>
  int32_t Store(T CADEntityDataHdr::*field, T value);

  ICADDrawingImp* drawing_;
  CADEntityDataHdr* record_;
};

} // namespace Planora
