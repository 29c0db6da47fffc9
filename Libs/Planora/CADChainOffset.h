// The offset of an open or closed chain of points (the polyline's vertices, the spline's control polygon):
// every segment's line moves parallel to itself by one signed amount, each inner point goes where its two
// segments' moved lines meet, the ends of an open chain to their feet on their segments' moved lines, and
// the ends of a closed one where the closing segment's moved line meets the first and the last.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <span>

namespace Planora {

// byDistance false: the chain is to pass through p (passes are repeated, at most one per point, until p
// lies on a segment; a p on the chain from the start changes nothing); true: the distance p.x towards the
// side of q. The side and the through distance come from the segment whose *line* lies nearest (the
// earlier of equals; a point on that line counts as the left side). A point between parallel moved lines
// goes to its foot on the earlier one. Segments of two equal points have no line and are left out.
// Fewer than 2 points, or no segment with a line: kFailed, unchanged. Allocates: std::bad_alloc.
int32_t OffsetChain(std::span<Fundal::T_POINT2D> points, bool closed, const Fundal::T_POINT2D& p,
                    const Fundal::T_POINT2D& q, bool byDistance);

} // namespace Planora
