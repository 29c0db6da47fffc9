// The uniform B-spline of degree 2 or 3 (default 3) at 2 to 128 samples per knot span (default 4):
// open (clamped knots, from the first control point to the last) or, when the source has flag
// kGfxPtClosed, closed (periodic). With n control points the degree is cut to n - 1 (two points
// give a straight segment). Curve points are (x, y, 0); source z values are ignored.
// Constructed with `new IGfxBSplineImp()`, freed through the base object model.
#pragma once

#include "Pictal/TGfxSplineBase.h"

namespace Pictal {

class IGfxBSplineImp : public TGfxSplineBase<IGfxBSpline> {
public:
  static const char* const ClassID;

  IGfxBSplineImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Appends (m - d) * intervals + 1 points, m = n (open) or n + d (closed), the last one at the end
  // of the parameter range less 1e-5, and sets the destination's kGfxPtClosed flag to the source's.
  // No source or destination, fewer than 2 points or a destination that cannot grow: kFailed.
  // Failures of the source or the destination are answered; what was appended stays.
  int32_t Compute() override;

private:
  int32_t Approximate(uint32_t degree, bool closed);
};

} // namespace Pictal
