// The point entity (kind 1): one point whose Z is the entity-wide Z. One handle at the point; the box is
// the point from Z to Z + ZElevation when the entity has Z (both Z bits), else the point at height 0.
#pragma once

#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityKinds.h"

namespace Planora {

class ICADEntityPointImp : public ICADEntityPoint, public virtual ICADEntityImp {
public:
  // Answers the ICADEntityPoint interface.
  static const char* const ClassID;

  ICADEntityPointImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  // The handle carries Z and ZElevation only when kCADFlagHasZ is set (else 0.0).
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  // Moves the point there, marks the entity modified and recomputes the box.
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t GetPtCount(uint32_t* count) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  int32_t CalcBBox() override;
  int32_t ApplyDelta(const Fundal::T_POINT2D* delta) override;
  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override;
  int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) override;
  int32_t ApplyMirror(const Fundal::T_POINT2D* axis) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;

private:
  // The record for an operation on point `index` (only 0; another index: kInvalidArg).
  int32_t PointRecord(uint32_t index, CADEntityData_Point*& point) const;
};

} // namespace Planora
