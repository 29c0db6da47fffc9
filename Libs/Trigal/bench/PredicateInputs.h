// Inputs shared by the predicate benchmark and the comparison with CGAL: random points, and points
// so close to degenerate that only the adaptive stages decide.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace Trigal::BenchInputs {

// v moved by n units in the last place (down for negative n).
inline double Ulps(double v, int n) {
  for (; n > 0; --n) v = std::nextafter(v, INFINITY);
  for (; n < 0; ++n) v = std::nextafter(v, -INFINITY);
  return v;
}

// `count` points uniform in [-1, 1]^2.
inline std::vector<Fundal::T_POINT2D> RandomPoints(size_t count) {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<Fundal::T_POINT2D> pts(count);
  for (Fundal::T_POINT2D& p : pts) p = {unit(rng), unit(rng)};
  return pts;
}

// Quadruples: three exact points of a circle of radius 6400 through the origin and a fourth on it
// near the origin, nudged by an ulp or two: their differences from it are not exact even in the
// working format, so the in-circle test runs its later stages.
inline std::vector<Fundal::T_POINT2D> NearCircleThroughOrigin(size_t count) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  const double m = 256, radius = 25 * m;
  std::vector<Fundal::T_POINT2D> pts(count);
  for (size_t i = 0; i + 3 < count; i += 4) {
    pts[i] = {24 * m, 32 * m};
    pts[i + 1] = {-20 * m, 40 * m};
    pts[i + 2] = {7 * m, 49 * m};
    const double x = unit(rng), q = x / radius;
    pts[i + 3] = {x, Ulps(x * q / 2 * (1 + q * q / 4), nudge(rng))};
  }
  return pts;
}

} // namespace Trigal::BenchInputs
