/*
 * Projects points onto the line a * x + b * y + c = 0, measures their distance from it and fits
 * such a line to a set of points. Mode 3 of the projection and of the distance divides by nothing,
 * so it needs a and b scaled to a * a + b * b = 1, as the fit leaves them.
 */
#include "Trigal/TrxVect2D.h"

#include <cmath>
#include <cstddef>

namespace Trigal {

// A vector is used wherever a point is expected.
static_assert(sizeof(T_VECTOR2D) == sizeof(T_POINT2D) &&
              offsetof(T_VECTOR2D, y) == offsetof(T_POINT2D, y));

bool T_LINE2D::ProjectPoint(T_POINT2D& p, int mode) const {
  switch (mode) {
  case 1:
    if (a == 0.0L)
      return false;
    p.x = static_cast<double>(-(b * p.y + c) / a);
    return true;
  case 2:
    if (b == 0.0L)
      return false;
    p.y = static_cast<double>(-(a * p.x + c) / b);
    return true;
  case 3: {
    // Both coordinates are copied first because p.x is overwritten before p.y is computed. For the
    // line y = 2 (0, 1, -2), the point (3,5) lands on (3,2).
    const long double x = p.x;
    const long double y = p.y;
    p.x = static_cast<double>(x * b * b - a * b * y - a * c);
    p.y = static_cast<double>(y * a * a - a * b * x - b * c);
    return true;
  }
  default:
    return false;
  }
}

bool T_LINE2D::PtDistance(const T_POINT2D& p, int mode, long double& d) const {
  constexpr int kAbsoluteFlag = 8;
  // The sign tells the side of the line, and d is written even when the answer is false. Adding 8
  // to the mode drops the sign, so 11 is the absolute perpendicular distance.
  d = a * p.x + b * p.y + c;
  switch (mode & ~kAbsoluteFlag) {
  case 1:
    if (a == 0.0L)
      return false;
    d /= a;
    break;
  case 2:
    if (b == 0.0L)
      return false;
    d /= b;
    break;
  case 3:
    break;
  default:
    return false;
  }
  if ((mode & kAbsoluteFlag) != 0 && d < 0.0L)
    d = -d;
  return true;
}

// Reads points[0] at once, so n must be at least 1.
TLineSums::TLineSums(unsigned n, const T_POINT2D* points) : x0(points[0].x), y0(points[0].y), count(n) {
  for (unsigned i = 0; i < n; ++i) {
    const long double x = points[i].x - x0, y = points[i].y - y0;
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
  }
}

bool T_LINE2D::CalcFromPointsLeastSquares(unsigned n, const T_POINT2D* points) {
  a = b = c = 0.0L;
  if (n == 0)
    return false;
  // Points on one vertical line have no regression of y on x: from the first point their x are all
  // exactly 0, and so is the spread.
  const TLineSums sums(n, points);
  if (sums.SpreadX() == 0.0L)
    return false;
  const long double slope = sums.Slope();
  const long double intercept = sums.Intercept(slope);
  if (!std::isfinite(slope) || !std::isfinite(intercept))
    return false;
  // Turns y = slope * x + intercept into the unit-normal form, with b positive. Slope 1 and
  // intercept 1 give about -0.707, 0.707, -0.707. The failing returns above leave all three at 0.
  const long double s = std::sqrt(static_cast<double>(slope * slope + 1.0L));
  a = -slope / s;
  b = 1.0L / s;
  c = -intercept / s;
  return true;
}

} // namespace Trigal
