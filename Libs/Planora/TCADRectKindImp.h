// What the rectangle (kind 4) and the square (kind 5) share over their four vertices V[0] to V[3] (edge k
// runs from V[k] to V[k + 1], indexes modulo 4; either sense of rotation): nine handles (0 to 3 at the
// vertices, 4 at the centre, 5 to 8 at the edge midpoints), the box (V[1] at Z + ZElevation, the others at
// Z), the four-corner hatch path, the stretch (the outline moves whole when any vertex lies in the window)
// and the offset, which moves every edge parallel to itself by one signed amount; the new vertex k is where
// the moved edges k and k + 1 meet, so the numbering advances by one. Move, scale, rotate and mirror are
// the family's. The two kinds differ only in how the vertex and edge handles drag (HandleMoved).
#pragma once

#include "Planora/TCADPointKindImp.h"

#include <array>

namespace Planora {

// The four vertices in record order.
inline std::array<Fundal::T_POINT2D*, 4> RectPoints(CADEntityData_Rect& rect) {
  return {&rect.V[0], &rect.V[1], &rect.V[2], &rect.V[3]};
}

class TCADRectKindImp : public TCADPointKindImp<CADEntityData_Rect, &RectPoints> {
public:
  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  int32_t CalcBBox() override;
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;
  // Through p (byDistance 0): the edge whose line lies nearest to p moves onto it, and every edge with it,
  // until p lies on the outline (at most four passes; a p on the outline from the start changes no
  // vertex). By the distance p.x: inwards when q lies inside the outline, outwards otherwise. A vertex
  // whose two moved edges are parallel keeps its position. Always marks the entity modified.
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;

protected:
  TCADRectKindImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  // The drags of HandleMoved, `square` making the square's. Vertex handle i: the outline stays centred with
  // its sides' directions, the dragged corner lands on `to` (the square's on the smaller of the two half
  // sides) and the ring's sense of rotation reverses. Edge handle 5 + i: the rectangle's edge i moves
  // parallel through `to` with its ends sliding along the neighbouring edges; the square's four sides move
  // to the distance of `to` from the centre. The centre handle moves the outline whole.
  int32_t DragHandle(const CADEntityHandleInfo* info, bool square);
};

} // namespace Planora
