#include "Planora/CADBBox.h"

#include <algorithm>

namespace Planora {

void EmptyBBox(Trigal::T_BBOX3D& box) { box = Trigal::T_BBOX3D(); }

void AddPointToBBox(Trigal::T_BBOX3D& box, const Fundal::T_POINT3D& point) {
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
