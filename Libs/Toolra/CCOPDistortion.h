// A four-point distortion correction: maps a point of a source quadrilateral to the point with the same
// bilinear coordinates (u, v) in a destination quadrilateral. Corner order as in FourCornerMappings.h.
// Read-only after SetPoints, so readers may share one object.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Toolra {

class CCOPDistortion {
public:
  CCOPDistortion(); // source and destination are the unit square
  CCOPDistortion(const Fundal::T_POINT2D& p0, const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2,
                 const Fundal::T_POINT2D& p3); // source and destination are these corners
  ~CCOPDistortion() = default;

  void SetPoints(const Fundal::T_POINT2D& p0, const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2,
                 const Fundal::T_POINT2D& p3, const Fundal::T_POINT2D& q0, const Fundal::T_POINT2D& q1,
                 const Fundal::T_POINT2D& q2, const Fundal::T_POINT2D& q3);

  // True with `output` written; false, `output` untouched, when the input has no real bilinear
  // coordinates in the source quadrilateral. Of two candidate coordinates the one nearer to 0 is taken.
  bool Correct(const Fundal::T_POINT2D& input, Fundal::T_POINT2D& output) const;

private:
  Fundal::T_POINT2D p_[4];
  // The source's bilinear coefficients.
  double e1_, e2_, e3_, f1_, f2_, f3_, au_, av_;
  Fundal::T_POINT2D q_[4];
};

} // namespace Toolra
