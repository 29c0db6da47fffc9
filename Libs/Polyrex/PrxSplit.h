// Splitting a shape by a straight line, and finding the line that cuts off a given area.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

// Splits the shape by the line through a and b (directed from a to b) into a new set the caller owns.
// Mode 1 cuts a closed shape into closed pieces (those on one side of each chord, then the rest);
// any other mode cuts the outline into open pieces between the crossings. A vertex less than a billionth
// of the figure's extent off the line lies on it; a closed piece is kept when one of its vertices lies
// farther off, however thin it is. A line that misses the shape (or only runs along its outline), or a and
// b equal, gives an empty set. Null argument: kPrxInvalidArg; fewer than 2 vertices:
// kPrxTooFewForEdges; kPrxOutOfMemory. On failure *set is null.
int32_t PrxShpSplitByRay(PRX_HSHP shape, const PRX_XY* a, const PRX_XY* b, int32_t mode, PRX_HSHPSET* set);

// Moves the line p1-p2 sideways, keeping its direction, until the part of the closed shape on the
// requested side has the target area (mode 1: a fraction of the shape's area; other modes: an area);
// p1 and p2 receive the line. `side` non-zero: the part left of the line looking from p1 to p2; 0 the
// part right of it. *area (when given) the part's area. Bisection of at most max(limit, 2) steps, ending
// within 0.000001 of the target. A null argument, a target <= 0 or p1 equal to p2: kPrxInvalidArg;
// fewer than 3 vertices: kPrxTooFewVertices; an area below 0.000001: kPrxAreaTooSmall.
int32_t PrxShpFndSplitRay(PRX_HSHP shape, int32_t mode, PRX_XY* p1, PRX_XY* p2, double target, int32_t side,
                          double* area, uint32_t limit);

} // namespace Polyrex
