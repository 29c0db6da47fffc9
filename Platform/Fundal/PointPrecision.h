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

// Points within this many pixels of each other cannot be told apart on a screen, a print, in a file or by
// a survey: a copy that near its figure would be a second figure no one sees, which the next pick takes
// for the first, and a stored world point that near the map of its pixel agrees with the map.
inline constexpr double kIndistinctPixels = 1e-3;

// How far apart (in units of which a pixel is `pixel`: 1 in the image) two points within kIndistinctPixels
// of each other may be found: the thousandth itself included, whichever side of it `rounding` (the last
// bits the points' computation leaves, in the same units) puts them. A copy typed a thousandth of a pixel
// away is not made, one two thousandths away is.
inline double IndistinctWithin(double rounding, double pixel = 1.0) { return kIndistinctPixels * pixel + rounding; }

// Whether a distance a user gave (a circle's radius, an offset's distance, a copy's or a move's
// displacement) makes a figure that cannot be told from a point or from its source: `pixels` long in the
// image within kIndistinctPixels give or take `imageRounding`, or `world` long in the world within the
// world's length of as many pixels (`pixel`: the world length of one there) give or take `worldRounding`.
// The distance is judged as given, never by what it moves a figure's corner (an offset moves a square's
// corner 1.4 times as far).
inline bool IndistinctDistance(double pixels, double world, double pixel, double imageRounding, double worldRounding) {
  return pixels <= IndistinctWithin(imageRounding) || world <= IndistinctWithin(worldRounding, pixel);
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
