// Sums over plane points that several libraries compute alike: the turn at three points, twice a ring's
// signed area and the spacing of doubles at a value. Each is written in one operand order, so every
// caller rounds the same way; T is the type the differences and products are taken in.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace Fundal {

// Twice the signed area of the triangle o, p, q: positive when q lies left of the direction o -> p.
template <class T = double, class P>
T Cross(const P& o, const P& p, const P& q) {
  return (T(p.x) - T(o.x)) * (T(q.y) - T(o.y)) - (T(p.y) - T(o.y)) * (T(q.x) - T(o.x));
}

// Twice the signed area (positive counterclockwise) of the ring of n points at(0) .. at(n - 1), summed
// edge by edge from at(0): a sum over absolute coordinates cancels away for a small figure far from the
// origin (a 1 cm figure 5e6 out rounds to nothing), one from a vertex keeps the precision of the figure's
// own size. The edges at at(0) add exact zeros for finite coordinates; 0 for an empty ring.
template <class T = double, class At>
T TwiceSignedArea(std::size_t n, At at) {
  T sum = 0;
  if (n == 0) return sum;
  const auto& o = at(0);
  for (std::size_t i = 0; i < n; ++i) sum += Cross<T>(o, at(i), at(i + 1 == n ? 0 : i + 1));
  return sum;
}

// The distance from v to the next double above it: what a value computed near v may be off by.
inline double SpacingAt(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()) - v; }

} // namespace Fundal
