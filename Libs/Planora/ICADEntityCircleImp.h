// The circle (kind 6): its centre and one point on it; the radius is their distance, computed afresh
// wherever it is needed. Five handles without neighbours: 0 at the centre (drags the circle), 1 to 4 at
// the quadrant points below, left of, above and right of the centre (each makes the dragged point the
// new RadiusPt). The box spans the circle in x and y and the header's Z to Z + ZElevation. Move, scale,
// rotate and mirror are the family's on both points; a stretch moves the circle only when both points lie
// in the window.
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADPointKindImp.h"

#include <array>

namespace Planora {

// The circle's points in record order.
inline std::array<Fundal::T_POINT2D*, 2> CirclePoints(CADEntityData_Circle& circle) {
  return {&circle.Center, &circle.RadiusPt};
}

class ICADEntityCircleImp : public ICADEntityCircle,
                            public TCADPointKindImp<CADEntityData_Circle, &CirclePoints> {
public:
  // Answers the ICADEntityCircle interface.
  static const char* const ClassID;

  ICADEntityCircleImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t CalcBBox() override;
  // One path of two vertices of kind kCADPathCircleCentre: Center, then RadiusPt.
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;
  // The concentric circle: through p (RadiusPt becomes p), or with the radius grown by p.x towards a q on
  // or outside the circle and shrunk by it towards a q inside; RadiusPt then lies right of the centre (a
  // shrink past the centre puts it left, at the radius it went past).
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;
};

} // namespace Planora
