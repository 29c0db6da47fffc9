// The point entity (kind 1): one point whose Z is the entity-wide Z. One handle at the point; the box is
// the point from Z to Z + ZElevation when the entity has Z (both Z bits), else the point at height 0.
// Move, scale, rotate, mirror and stretch are the family's (TCADPointKindImp).
#pragma once

#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADPointKindImp.h"

namespace Planora {

// The point's points in record order.
inline std::array<Fundal::T_POINT2D*, 1> PointPoints(CADEntityData_Point& point) { return {&point.Pt}; }

class ICADEntityPointImp : public ICADEntityPoint,
                           public TCADPointKindImp<CADEntityData_Point, &PointPoints> {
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
  int32_t CalcBBox() override;
};

} // namespace Planora
