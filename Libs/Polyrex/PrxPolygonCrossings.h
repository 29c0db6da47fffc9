// Where a polygon's closed outline meets a vertical line, as the split of a polygon into pieces needs
// it: every crossing inside an edge, and one event per place where the outline runs on the line (a
// vertex on it, or the ends of edges lying on it), decided by the sides of the neighbouring vertices
// and the side the polygon's inside lies on. Internal.
#pragma once

#include "Polyrex/PrxRayCrossings.h"

#include <vector>

namespace Polyrex {

// Appends the crossings of the vertical line at x with the closed outline `edges` (edge i runs from
// vertex i to vertex i + 1, the last back to the first), unsorted; a vertex within `epsilon` of the
// line lies on it. Equal points come in the order the split must meet them along the line. May throw
// bad_alloc.
void AddPolygonCrossings(const std::vector<PRX_EDGE>& edges, double x, double epsilon,
                         std::vector<TRayCrossing>* out);

} // namespace Polyrex
