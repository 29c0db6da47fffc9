/*
 * Does the arithmetic on points that carry device, logic and real coordinates side by side. The
 * functions keep no state, and those that move a point work out each frame from its own values
 * rather than mapping one frame to another. Device results go through doubles and ClampToInt32, so
 * large coordinates saturate instead of overflowing.
 */
#include "Penvale/TToolGeometry.h"

#include "Gestra/TypedPoints.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Penvale {

using Gestra::ToolEventCoords;

int32_t ClampToInt32(double value) {
  // NaN has to be caught first: both comparisons below are false for it, and casting it to an
  // integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (value <= kMin) return std::numeric_limits<int32_t>::min();
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

bool DeviceApart(const ToolEventCoords& a, const ToolEventCoords& b, double minX, double minY, bool both) {
  // A typed point's device point is its image point truncated: two points typed within one pixel would
  // share it, and a zero track would take a point typed twice as a second one.
  if (minX == 0.0 && minY == 0.0) {
    const bool differX = a.logic.x != b.logic.x, differY = a.logic.y != b.logic.y;
    return both ? differX && differY : differX || differY;
  }
  // Converting before subtracting avoids int32 overflow for points at opposite ends of the range.
  const double dx = std::fabs(double(b.device.x) - double(a.device.x));
  const double dy = std::fabs(double(b.device.y) - double(a.device.y));
  // When just one minimum is zero, that axis passes even at distance 0; without `both` the answer
  // is then true for any two points.
  const bool apartX = dx >= minX;
  const bool apartY = dy >= minY;
  return both ? apartX && apartY : apartX || apartY;
}

double DirectionAngle(double dx, double dy) {
  // For dx = 0 this differs from atan2 only when dy is 0 too.
  if (dx == 0.0) return dy >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

// In degrees with a step of 5: 47 leaves r = 2 and turns by -2 to 45; 48 leaves 3 and turns by 2
// to 50; -48 leaves -3 and turns by -2 to -50. A tie goes away from zero: 47.5 turns to 50.
double SnapTurn(double angle, double step) {
  const double r = std::fmod(angle, step);
  if (std::fabs(r) < step / 2) return -r;
  return r >= 0.0 ? step - r : -step - r;
}

// `out` may be the same object as `point`, because both differences of a frame are read before
// that frame is written. A quarter turn of (10, 0) about (0, 0) gives dx = -10, dy = 0 and so the
// point (0, 10).
void TurnAbout(const ToolEventCoords& anchor, const ToolEventCoords& point, double turnRad,
               ToolEventCoords& out) {
  const double c = std::cos(turnRad);
  const double s = std::sin(turnRad);
  double dx = anchor.real.x - point.real.x;
  double dy = anchor.real.y - point.real.y;
  out.real.x = anchor.real.x - (c * dx - s * dy);
  out.real.y = anchor.real.y - (s * dx + c * dy);
  dx = anchor.logic.x - point.logic.x;
  dy = anchor.logic.y - point.logic.y;
  out.logic.x = anchor.logic.x - (c * dx - s * dy);
  out.logic.y = anchor.logic.y - (s * dx + c * dy);
  dx = double(anchor.device.x) - double(point.device.x);
  dy = double(anchor.device.y) - double(point.device.y);
  // Cutting the offset before subtracting affects the result: an offset of 2.7 from an anchor at
  // 10 gives 8, while cutting 7.3 would give 7.
  out.device.x = ClampToInt32(double(anchor.device.x) - double(ClampToInt32(c * dx - s * dy)));
  out.device.y = ClampToInt32(double(anchor.device.y) - double(ClampToInt32(s * dx + c * dy)));
}

namespace {

// Zero counts as positive, so a frame with no extent on this axis still gets a full side rather
// than none.
double SignOf(double d) { return d >= 0.0 ? 1.0 : -1.0; }

// The coordinate `to` squared on `from`: |extent| away from it, on the side `to` lies.
double Squared(double from, double to, double extent) { return from + SignOf(to - from) * std::fabs(extent); }

// The same for device coordinates, clamped to the int32 range.
int32_t SquaredDevice(int32_t from, int32_t to, int32_t extentFrom, int32_t extentTo) {
  return ClampToInt32(Squared(from, to, double(extentTo) - double(extentFrom)));
}

}  // namespace

// The axis is chosen once, in one frame, and applied to all three, so the frames cannot disagree
// on which side was replaced. The shorter side wins and the direction is kept: from (0, 0), a
// corner at (30, -50) becomes (30, -30).
void SquareCorner(const ToolEventCoords& first, ToolEventCoords& second) {
  const bool real = Gestra::TypedInReal(second);
  const double dx = real ? second.real.x - first.real.x : second.logic.x - first.logic.x;
  const double dy = real ? second.real.y - first.real.y : second.logic.y - first.logic.y;
  if (std::fabs(dx) < std::fabs(dy)) {
    second.device.y = SquaredDevice(first.device.y, second.device.y, first.device.x, second.device.x);
    second.logic.y = Squared(first.logic.y, second.logic.y, second.logic.x - first.logic.x);
    second.real.y = Squared(first.real.y, second.real.y, second.real.x - first.real.x);
  } else {
    second.device.x = SquaredDevice(first.device.x, second.device.x, first.device.y, second.device.y);
    second.logic.x = Squared(first.logic.x, second.logic.x, second.logic.y - first.logic.y);
    second.real.x = Squared(first.real.x, second.real.x, second.real.y - first.real.y);
  }
}

}  // namespace Penvale
