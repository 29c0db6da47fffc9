// Centred and scaled coordinates of one plane's points, for least-squares fits that must lose no
// digits to where the points lie: after (v - centre) / scale every point lies within [-1, 1], whatever
// the offset (a survey's 5e5, 5e6 metres) or the size (a millimetre to kilometres). One scale for both
// axes keeps a similarity a similarity and an affine or polynomial map one of the same order.
#pragma once

#include "Fundal/FundalTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace MtxLib {

struct TPlaneScaling {
  double cx = 0, cy = 0, scale = 1;

  double X(double x) const { return (x - cx) / scale; }
  double Y(double y) const { return (y - cy) / scale; }
  // False when the points' mean or spread passed the doubles' range.
  bool Finite() const { return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(scale); }
};

// The mean of the `count` points point(i) (i from 0) and their largest deviation from it along either
// axis (1 when all coincide). Not finite when the deviations overflow.
template <class Point>
TPlaneScaling PlaneScalingOf(uint32_t count, Point&& point) {
  double cx = 0, cy = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Fundal::T_POINT2D p = point(i);
    cx += p.x / count, cy += p.y / count;
  }
  double scale = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Fundal::T_POINT2D p = point(i);
    scale = std::max({scale, std::fabs(p.x - cx), std::fabs(p.y - cy)});
  }
  return {cx, cy, scale > 0 ? scale : 1.0};
}

// Adds to `raw` the coefficients of the raw monomials of factor * sum c[k] T_k(from.X(x), from.Y(y)),
// over the terms T of order `order` (1 to 3) in the order 1, x, y, x^2, xy, y^2, x^3, x^2 y, x y^2, y^3:
// each power of a centred coordinate expands binomially. `c` and `raw` hold the order's terms.
void ExpandCentredPolynomial(const double* c, uint32_t order, const TPlaneScaling& from, double factor,
                             double* raw);

}  // namespace MtxLib
