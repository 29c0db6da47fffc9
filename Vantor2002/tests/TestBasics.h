// Values and point helpers many of the program's tests use, defined once: the tests compile in batches of
// several sources, where two definitions of one name would clash.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "Fundal/FundalTypes.h"

namespace Vantor {

inline constexpr double kHalfPi = std::numbers::pi / 2;
inline constexpr double kDegree = std::numbers::pi / 180;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Opaque white as a draw target's and Qt's 32-bit pixels hold it.
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Metres: far below a survey's millimetre, far above the rounding of coordinates of 5e6 m.
inline constexpr double kWorldTolerance = 1e-6;

inline Fundal::T_POINT2D Minus(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) {
  return {a.x - b.x, a.y - b.y};
}
inline double Distance(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace Vantor
