// The three-point arc (kind 7): start P1, end P2 and P3, a point of the arc between them. Centre and radius
// are never stored: each operation that needs them builds the circle through the three points, and
// points on one line (the creator's default) have none. Handles 0 to 2 at the three points (types 7 to 9),
// each joined to the other two; the box is that of the full circle at height 0. Move, scale, rotate,
// mirror and stretch (each point inside the window moves) are the family's.
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADPointKindImp.h"

#include <array>

namespace Planora {

// The arc's points in record order.
inline std::array<Fundal::T_POINT2D*, 3> ArcPoints(CADEntityData_Arc& arc) {
  return {&arc.P1, &arc.P2, &arc.P3};
}

class ICADEntityArcImp : public ICADEntityArc, public TCADPointKindImp<CADEntityData_Arc, &ArcPoints> {
public:
  // Answers the ICADEntityArc interface.
  static const char* const ClassID;

  ICADEntityArcImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  // SetPoint of the handle's index.
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  // Without a circle through the points the box stays as it was and the drawing is not told (kOk).
  int32_t CalcBBox() override;
  // An arc gives no hatch boundary: kNo (null: kInvalidArg).
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  // The concentric arc: every point moves along its ray from the centre to the new radius (the distance
  // of the through point p from the centre, or the radius less the distance when q lies strictly inside
  // the circle, plus it otherwise). A new radius below zero puts the points across the centre. Without a
  // circle nothing moves; the entity is marked modified either way.
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;
};

} // namespace Planora
