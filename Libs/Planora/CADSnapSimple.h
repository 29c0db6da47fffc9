// The simple snaps of the standard snapper, one function per family of kinds: points of one entity near
// the cursor (node, handle, end point, midpoint, quadrant, nearest, centre) and the foot of the reference
// point (perpendicular). Each takes the validated query of a kind operation, looks up the known element
// its mode needs and answers kOk with the result written, or kNo.
#pragma once

#include "Planora/TCADSnapQuery.h"

namespace Planora {

// Grip handles (0x200) of any kind, through the record's entity object.
int32_t SnapHandles(TCADSnapQuery& query);
// The point kind: node, end point and nearest at the point.
int32_t SnapPointKind(TCADSnapQuery& query);
// Kinds made of straight segments (line, polyline, rectangle, square, hatch; the text without
// perpendicular): node, end point, midpoint, nearest and perpendicular by the segment rules.
int32_t SnapSegmentKind(TCADSnapQuery& query, bool perpendicular);
int32_t SnapCircleKind(TCADSnapQuery& query);
int32_t SnapArcKind(TCADSnapQuery& query);
int32_t SnapXLineKind(TCADSnapQuery& query);
// Node, end point and midpoint on the control polygon, nearest and perpendicular on the computed curve.
int32_t SnapSplineKind(TCADSnapQuery& query);

} // namespace Planora
