// The complex snap of the standard snapper: the intersection (0x900) of the snapped entity with the first
// partner of the partner element that yields one, by the pair rule of the two kinds, taken in the order
// line, polyline, rectangle or square, circle, arc, construction line, with a spline always second. A
// proper intersection lies on both; an extension (when the mode table entry asks for them, and where no
// proper point lies within the aperture) on the line through a line's segment or an open polyline's first
// or last segment, or on an arc's full circle. Nothing is ranked by distance: the first qualifying point
// in the rule's order wins.
#pragma once

#include "Planora/TCADSnapQuery.h"

namespace Planora {

// kOk with the result written (PartnerID, and ExtKind and ExtPts for an extension), or kNo.
int32_t SnapIntersection(TCADSnapQuery& query);

} // namespace Planora
