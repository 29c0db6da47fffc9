// The triangle (kind 9): a closed outline of three free vertices. Handles 0 to 2 at the vertices, each
// joined to the other two; the box holds V[1] at Z + ZElevation and the others at Z. Move, scale, rotate,
// mirror and stretch (each vertex inside the window moves) are the family's; it has no offset.
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADPointKindImp.h"

#include <array>

namespace Planora {

// The triangle's vertices in record order.
inline std::array<Fundal::T_POINT2D*, 3> TrianglePoints(CADEntityData_Triangle& triangle) {
  return {&triangle.V[0], &triangle.V[1], &triangle.V[2]};
}

class ICADEntityTriangleImp : public ICADEntityTriangle,
                              public TCADPointKindImp<CADEntityData_Triangle, &TrianglePoints> {
public:
  // Answers the ICADEntityTriangle interface.
  static const char* const ClassID;

  ICADEntityTriangleImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  // SetPoint of the handle's index.
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t CalcBBox() override;
  // One path of three corners, V[0] to V[2].
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
};

} // namespace Planora
