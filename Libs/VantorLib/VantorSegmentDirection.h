// Directions of segments on the rectified plane and their deviation from a target, shared by the
// orientation searches and their least-squares polish. Angles are measured from the plane's y axis
// towards its x axis, in radians.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Fundal/FundalTypes.h"
#include "Toolra/Angles.h"

namespace VantorLib {

// Direction of a -> b on the plane, in [0, 2 pi]. A segment whose dy is within 1e-12 of its length
// counts as horizontal: a dead zone measured in plane units would treat two cameras alike whenever
// the plane is small, and give them both an error of 0 on near-horizontal segments.
inline double SegmentAngle(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) {
  constexpr double kPi = std::numbers::pi;
  const double dx = b.x - a.x, dy = b.y - a.y;
  double angle;
  if (dy * dy > 1e-24 * (dx * dx + dy * dy)) {
    angle = std::atan(dx / dy);
    if (b.y < a.y) angle += kPi;
  } else {
    angle = dx >= 0.0 ? kPi / 2 : -kPi / 2;
  }
  if (angle < 0.0) angle += 2 * kPi;
  if (angle > 2 * kPi) angle -= 2 * kPi;
  return angle;
}

// How far a segment of direction `angle` is from the target, whichever its sense: [0, pi/2].
inline double Deviation(double target, double angle) {
  constexpr double kPi = std::numbers::pi;
  double b = Toolra::aeClampTo2PI(target - angle);
  if (b > kPi) b = 2 * kPi - b;
  const double c = std::abs(b);
  return std::min(c, std::abs(c - kPi));
}

// The deviation with its sign, in [-pi/2, pi/2]: a least-squares fit needs a residual that changes
// sign where the deviation touches zero.
inline double SignedDeviation(double target, double angle) { return std::remainder(target - angle, std::numbers::pi); }

} // namespace VantorLib
