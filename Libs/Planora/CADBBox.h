// Growing the entity and drawing boxes (Trigal's T_BBOX3D) point by point.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxBBox3D.h"

namespace Planora {

// Empty: every coordinate 0.0 and the empty flag set.
void EmptyBBox(Trigal::T_BBOX3D& box);
// An empty box becomes the point; otherwise each axis widens to take the point in.
void AddPointToBBox(Trigal::T_BBOX3D& box, const Fundal::T_POINT3D& point);

} // namespace Planora
