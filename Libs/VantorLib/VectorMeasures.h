// Area and length of a vector on the world points' x and y, by kind and vertex count:
//   kinds 1, 2, 3 with exactly 4 vertices: polygon area, closed perimeter
//   polygon (4): area with more than 2 vertices, closed perimeter with more than 1
//   circle (5) with exactly 2: pi r^2 and 2 pi r, r from the centre to the rim point
//   arc (6) with exactly 3 (ends, then a point on the arc): the arc's length
//   polyline (7) with more than 1: the sum of its edges; line (11) with exactly 2: its length
// Anything else, a straight arc included, has no measure: -1.0 and kNo.
#pragma once

#include "VantorLib/VantorVectorRecords.h"

#include <cstdint>

namespace VantorLib {

int32_t VectorArea(const VS_VANTORVECTOR& record, double& area);
int32_t VectorLength(const VS_VANTORVECTOR& record, double& length);

}  // namespace VantorLib
