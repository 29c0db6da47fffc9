// Whether a closed ring of points is simple in the strict sense: two edges meet only when they
// follow each other on the ring, and then only in their shared vertex. So no vertex repeats, no
// vertex touches another edge, no edge folds back over its neighbour and no two edges cross.
#pragma once

#include <span>

#include "Fundal/FundalTypes.h"

namespace Trigal {

// Decided with the signs of the exact orientation predicate by a sweep over the vertices in (x, y)
// order, checking only edges that become neighbours in the sweep: O(n log n). The answer is exact
// for coordinates whose orientation values do not underflow the double range; a ring of fewer than
// three points is not simple. False too when memory runs out.
bool IsSimpleRing(std::span<const Fundal::T_POINT2D> ring);

} // namespace Trigal
