// The order in which the builder takes its points: along a Hilbert curve over their box, so that
// points taken one after another lie close together and their triangles close together in memory.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <vector>

namespace Trimesa {

class ITINPointsImp;

// The position of (x, y), scaled into a 2^16 by 2^16 grid over the box, along the Hilbert curve.
uint64_t HilbertIndex(double x, double y, const Fundal::T_POINT3D& minimum, const Fundal::T_POINT3D& maximum);
// Orders point handles along the Hilbert curve over the box (a stable order). Throws std::bad_alloc.
void SortAlongHilbertCurve(std::vector<void*>& handles, const ITINPointsImp& points,
                           const Fundal::T_POINT3D& minimum, const Fundal::T_POINT3D& maximum);

} // namespace Trimesa
