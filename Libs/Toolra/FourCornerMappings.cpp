/*
 * Carries points both ways between a rectangle and a quadrilateral. The forward mapping intersects
 * two straight lines drawn at the point's fractions, and the inverse calls it repeatedly, moving a
 * trial point until its image meets the target. No state outlives a call; everything travels in
 * the caller's records.
 */
#include "Toolra/FourCornerMappings.h"

#include <cmath>

namespace Toolra {

namespace {

using Extended = long double;
using Fundal::T_POINT2D;

constexpr int kMaxCorrections = 1000;

T_POINT2D PointAt(const T_POINT2D& from, const T_POINT2D& to, double t) {
  return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
}

// The normalised line a*x + b*y + c = 0 through two points; all zero when they coincide.
struct ImplicitLine {
  Extended a = 0, b = 0, c = 0;

  ImplicitLine(const T_POINT2D& p, const T_POINT2D& q) {
    const Extended a0 = Extended{p.y} - q.y;
    const Extended b0 = Extended{q.x} - p.x;
    const Extended length = std::sqrt(a0 * a0 + b0 * b0);
    // Keeping the zeros avoids a division by zero here and makes the determinant in
    // dsutMapRect2Quadril zero, which reports the failure.
    if (length == 0) return;
    a = a0 / length;
    b = b0 / length;
    c = -(a * p.x + b * p.y);
  }
};

} // namespace

bool dsutMapRect2Quadril(TMapRect2QuadrilParams& params) {
  if (params.rectWidth == 0 || params.rectHeight == 0) return false;
  const double u = (params.input.x - params.rectX) / params.rectWidth;
  const double v = (params.input.y - params.rectY) / params.rectHeight;
  const T_POINT2D* k = params.corners;
  const ImplicitLine alongV(PointAt(k[0], k[1], u), PointAt(k[3], k[2], u));
  const ImplicitLine alongU(PointAt(k[0], k[3], v), PointAt(k[1], k[2], v));
  const Extended det = alongV.b * alongU.a - alongV.a * alongU.b;
  if (det == 0 || !std::isfinite(det)) {
    params.output = {0, 0};
    params.outputU = params.outputV = 0;
    return false;
  }
  // Cramer's rule: for corners (0,0), (2,0), (2,2), (0,2) and fractions 0.5 and 0.25 the lines are
  // -x + 1 = 0 and y - 0.5 = 0, det is 1 and the output is (1, 0.5).
  params.output.x = static_cast<double>((alongV.c * alongU.b - alongV.b * alongU.c) / det);
  params.output.y = static_cast<double>((alongV.a * alongU.c - alongV.c * alongU.a) / det);
  params.outputU = u;
  params.outputV = v;
  return true;
}

bool dsutMapQuadril2Rect(TMapQuadril2RectParams& params) {
  TMapRect2QuadrilParams forward{};
  forward.rectX = params.rectX;
  forward.rectY = params.rectY;
  forward.rectWidth = params.rectWidth;
  forward.rectHeight = params.rectHeight;
  for (int k = 0; k < 4; ++k) forward.corners[k] = params.corners[k];
  double a = 0.5;
  double b = 0.5;
  for (int step = 0; step <= kMaxCorrections; ++step) {
    forward.input = {params.rectX + a * params.rectWidth, params.rectY + b * params.rectHeight};
    if (!dsutMapRect2Quadril(forward)) return false;
    const double ex = forward.output.x - params.target.x;
    const double ey = forward.output.y - params.target.y;
    if (std::sqrt(ex * ex + ey * ey) < params.tolerance) {
      params.result = forward.input;
      return true;
    }
    // For an unrotated quadrilateral scaled by s, each pass multiplies the error by 1 - s: 1.5
    // halves it with alternating sign, while 2 only flips it. Zero sizes never get here because
    // the forward mapping refuses them.
    a -= ex / params.rectWidth;
    b -= ey / params.rectHeight;
  }
  return false;
}

} // namespace Toolra
