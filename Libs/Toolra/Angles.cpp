#include "Toolra/Angles.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Toolra {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Beyond this many turns the stepwise reduction is first shortened with a remainder, so the loops end
// even where adding 2*pi no longer changes the value. Smaller angles keep the stepwise rounding.
constexpr double kStepwiseLimit = 64 * kTwoPi;
} // namespace

double aeClampTo2PI(double angleRad) {
  if (!std::isfinite(angleRad)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(angleRad) > kStepwiseLimit) angleRad = std::fmod(angleRad, kTwoPi);
  while (angleRad < 0) angleRad += kTwoPi;
  while (angleRad > kTwoPi) angleRad -= kTwoPi;
  return angleRad;
}

double aeAngle2Azimuth(double thetaRad) { return aeClampTo2PI(kHalfPi - thetaRad); }

double aeCalcAzimut(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  if (dx == 0) return dy >= 0 ? 0.0 : kPi;
  return aeAngle2Azimuth(std::atan2(dy, dx));
}

double aeCalcLeftAngle(double x1, double y1, double xv, double yv, double x2, double y2) {
  const Fundal::T_POINT2D vertex{xv, yv};
  return aeClampTo2PI(aeCalcAzimut(vertex, {x2, y2}) - aeCalcAzimut(vertex, {x1, y1}));
}

double aeCalcRightAngle(double x1, double y1, double xv, double yv, double x2, double y2) {
  const Fundal::T_POINT2D vertex{xv, yv};
  return aeClampTo2PI(aeCalcAzimut(vertex, {x1, y1}) - aeCalcAzimut(vertex, {x2, y2}));
}

void auCalcTrgAngles(double xa, double ya, double xb, double yb, double xc, double yc, double& alpha,
                     double& beta, double& gamma) {
  alpha = aeCalcLeftAngle(xc, yc, xa, ya, xb, yb);
  if (alpha > kPi) alpha = kTwoPi - alpha;
  beta = aeCalcLeftAngle(xa, ya, xb, yb, xc, yc);
  if (beta > kPi) beta = kTwoPi - beta;
  // gamma is not measured: it takes up the rounding of the other two, so the sum stays pi.
  gamma = kPi - alpha - beta;
}

TCosSin CosSinOf(double angleRad) {
  struct TMemo {
    uint64_t bits;
    TCosSin value;
  };
  thread_local TMemo last{std::bit_cast<uint64_t>(0.0), {1.0, 0.0}};
  const auto bits = std::bit_cast<uint64_t>(angleRad);
  if (bits != last.bits) last = {bits, {std::cos(angleRad), std::sin(angleRad)}};
  return last.value;
}

} // namespace Toolra
