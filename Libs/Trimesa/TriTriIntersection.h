// Where two triangles in space cross, for the intersection of two TINs.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace Trimesa {

// The crossing of the triangles t1 and t2 (three points each). Answers 2 when they cross, with
// *crossing (optional) 1 and `segment` (two points) the overlap of the two pieces the triangles cut
// from the line where their planes meet; 1 when they are coplanar (every vertex of t2 within 1e-4 of
// t1's plane); 0 otherwise: a vertex of one within squared distance 1e-8 of a vertex of the other,
// one wholly on one side of the other's plane, a degenerate piece or no overlap.
int32_t TriTriIntersection(const Fundal::T_POINT3D* t1, int32_t* crossing, const Fundal::T_POINT3D* t2,
                           Fundal::T_POINT3D* segment);

} // namespace Trimesa
