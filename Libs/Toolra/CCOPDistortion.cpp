/*
 * Maps points by inverting one bilinear mapping and applying another. SetPoints stores both
 * quadrilaterals and derives the source's coefficients; Correct then solves one quadratic for u
 * and one for v through NearestRoot, and Bilinear evaluates the pair on the destination corners.
 */
#include "Toolra/CCOPDistortion.h"

#include "Toolra/NumericRoutines.h"

#include <cmath>

namespace Toolra {

using Fundal::T_POINT2D;

namespace {

using Extended = long double;

// The root of a*t^2 + b*t + c = 0 nearest to 0 (the larger on a tie); false when there is none.
bool NearestRoot(Extended a, Extended b, Extended c, double& root) {
  double roots[2];
  const int32_t count = QuadraticRealRoots(static_cast<double>(a), static_cast<double>(b),
                                           static_cast<double>(c), roots);
  if (count == 0) return false;
  root = roots[0];
  if (count == 2) {
    const double m0 = std::fabs(roots[0]);
    const double m1 = std::fabs(roots[1]);
    if (m1 < m0 || (m1 == m0 && roots[1] > roots[0])) root = roots[1];
  }
  return true;
}

// Interpolates along the edges 0-1 and 3-2 by u, then between them by v. Values outside 0 to 1
// extrapolate.
T_POINT2D Bilinear(const T_POINT2D (&k)[4], double u, double v) {
  const T_POINT2D a{k[0].x + u * (k[1].x - k[0].x), k[0].y + u * (k[1].y - k[0].y)};
  const T_POINT2D b{k[3].x + u * (k[2].x - k[3].x), k[3].y + u * (k[2].y - k[3].y)};
  return {a.x + v * (b.x - a.x), a.y + v * (b.y - a.y)};
}

constexpr T_POINT2D kUnit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

} // namespace

CCOPDistortion::CCOPDistortion() : CCOPDistortion(kUnit[0], kUnit[1], kUnit[2], kUnit[3]) {}

CCOPDistortion::CCOPDistortion(const T_POINT2D& p0, const T_POINT2D& p1, const T_POINT2D& p2,
                               const T_POINT2D& p3) {
  SetPoints(p0, p1, p2, p3, p0, p1, p2, p3);
}

void CCOPDistortion::SetPoints(const T_POINT2D& p0, const T_POINT2D& p1, const T_POINT2D& p2,
                               const T_POINT2D& p3, const T_POINT2D& q0, const T_POINT2D& q1,
                               const T_POINT2D& q2, const T_POINT2D& q3) {
  p_[0] = p0;
  p_[1] = p1;
  p_[2] = p2;
  p_[3] = p3;
  q_[0] = q0;
  q_[1] = q1;
  q_[2] = q2;
  q_[3] = q3;
  // With these, x - p0.x = e1*u + e2*v + e3*u*v, and likewise y with f. In a parallelogram e3, f3,
  // au and av are 0, so both equations are linear.
  e1_ = p1.x - p0.x;
  e2_ = p3.x - p0.x;
  e3_ = p0.x + p2.x - p1.x - p3.x;
  f1_ = p1.y - p0.y;
  f2_ = p3.y - p0.y;
  f3_ = p0.y + p2.y - p1.y - p3.y;
  au_ = f1_ * e3_ - e1_ * f3_;
  av_ = f2_ * e3_ - e2_ * f3_;
}

bool CCOPDistortion::Correct(const T_POINT2D& input, T_POINT2D& output) const {
  const Extended dx = Extended{input.x} - p_[0].x;
  const Extended dy = Extended{input.y} - p_[0].y;
  // Eliminating v gives the equation for u; eliminating u flips the sign of this term. For the
  // unit square and (0.25, 0.5), cross is -1, so -u + 0.25 = 0 and v - 0.5 = 0.
  const Extended cross = Extended{e2_} * f1_ - Extended{e1_} * f2_;
  const Extended linear = dx * f3_ - dy * e3_;
  double u, v;
  if (!NearestRoot(au_, linear + cross, dx * f2_ - dy * e2_, u)) return false;
  if (!NearestRoot(av_, linear - cross, dx * f1_ - dy * e1_, v)) return false;
  output = Bilinear(q_, u, v);
  return true;
}

} // namespace Toolra
