// Whether points a user gave lie apart, or off one line, by more than the precision they were given in:
// a typed coordinate is known to its rounding, a few spacings of doubles at the coordinates' magnitude; a
// clicked point to the screen pixel it fell in. Callers compare with the coarser precision of the points
// they judge, so a figure has a size exactly where it is larger than what its points can tell apart, and
// a 1 cm figure typed in metres on 2 cm pixels is as good as one typed in pixels.
#pragma once

#include "Fundal/PlaneSums.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Fundal {

// The rounding of typed coordinates up to |magnitude|: four spacings of doubles there, never fewer than at
// 1, so that coordinates near 0 are not told apart down to the smallest double.
inline double RoundingAt(double magnitude) {
  constexpr double kSpacings = 4;
  return kSpacings * SpacingAt(std::max(std::fabs(magnitude), 1.0));
}

// The largest absolute coordinate of the points.
template <class P>
double Magnitude(std::initializer_list<P> points) {
  double m = 0;
  for (const P& p : points) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
  return m;
}

// The precision of a click at a screen pixel of `screenPixel` drawing units: two clicks closer than a pixel
// fell in one pixel. The next pixel lies a pixel away give or take the rounding of the zoom's division,
// which this keeps from counting as the same.
inline double ClickPrecision(double screenPixel) {
  constexpr double kOnePixel = 0.999;
  return kOnePixel * screenPixel;
}

// Whether a and b lie within `tolerance` of each other.
template <class P>
bool Coincide(const P& a, const P& b, double tolerance) {
  return std::hypot(b.x - a.x, b.y - a.y) <= tolerance;
}

// Whether a, b and c lie within `tolerance` of one line: the height of their triangle over its longest
// side, which is 0 where two of them coincide.
template <class P>
bool OnOneLine(const P& a, const P& b, const P& c, double tolerance) {
  const double longest = std::max(
      {std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y), std::hypot(a.x - c.x, a.y - c.y)});
  if (longest <= tolerance) return true;
  return std::fabs(Cross(a, b, c)) / longest <= tolerance;
}

}  // namespace Fundal
