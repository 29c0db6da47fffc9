// Growing the entity and drawing boxes (Trigal's T_BBOX3D) point by point.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxBBox3D.h"

#include <algorithm>

namespace Planora {

// Empty: every coordinate 0.0 and the empty flag set.
void EmptyBBox(Trigal::T_BBOX3D& box);
// An empty box becomes the point; otherwise each axis widens to take the point in. Inline: the vertex
// walks of every transformation call it twice a vertex.
inline void AddPointToBBox(Trigal::T_BBOX3D& box, const Fundal::T_POINT3D& point) {
  if (box.empty) {
    box.min = point;
    box.max = point;
    box.empty = false;
    return;
  }
  box.min = {std::min(box.min.x, point.x), std::min(box.min.y, point.y), std::min(box.min.z, point.z)};
  box.max = {std::max(box.max.x, point.x), std::max(box.max.y, point.y), std::max(box.max.z, point.z)};
}

} // namespace Planora
