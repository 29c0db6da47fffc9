// Free graphics helpers on plane points. Angles are radians, counter-clockwise with y up.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Pictal {

// The length of the circular arc from points[0] to points[1] through points[2]. Null: kInvalidArg;
// collinear points (no circle): kFailed with *length untouched.
int32_t gfxuCalcArc3PLength(const Fundal::T_POINT2D* points, double* length);

// `point` rotated counter-clockwise by `angleRad` about `centre`, or about the origin when `centre`
// is null. `out` may be `point`. Null point or out: kInvalidArg.
int32_t gfxuSimpleRot(const Fundal::T_POINT2D* point, double angleRad, Fundal::T_POINT2D* out,
                      const Fundal::T_POINT2D* centre);

// Pulls the ends of segment a-b onto the box spanned by (x1, y1) and (x2, y2) (in any order), moving
// each end along the segment: first a's and b's x, then their y. A segment wholly outside is not
// rejected: its ends land on the border. kOk when an end moved (both written back), kNo when
// nothing did (nothing written). Null a or b: kInvalidArg.
int32_t gfxuClipLine2Box(double x1, double y1, double x2, double y2, Fundal::T_POINT2D* a,
                         Fundal::T_POINT2D* b);

} // namespace Pictal
