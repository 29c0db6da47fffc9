#include "Pictal/GfxUtils.h"

#include "Fundal/ResultCodes.h"
#include "Trigal/TrxCircle2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

// The direction of (x, y) in (-pi, pi]; straight up or down when x is 0.
double Direction(double x, double y) {
  if (x == 0.0) return y >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(y, x);
}

// Moves `end` along the segment to coordinate `axis` == `limit`, the other coordinate following
// the line through `end` and `other` (unless the segment is parallel to that axis).
void MoveAlong(T_POINT2D& end, const T_POINT2D& other, double T_POINT2D::*axis, double T_POINT2D::*across,
               double limit) {
  const double span = other.*axis - end.*axis;
  if (span != 0.0) end.*across += (limit - end.*axis) / span * (other.*across - end.*across);
  end.*axis = limit;
}

// Steps of gfxuClipLine2Box for one end and one axis; true when the end moved.
bool PullInside(T_POINT2D& end, const T_POINT2D& other, double T_POINT2D::*axis, double T_POINT2D::*across,
                double low, double high) {
  if (end.*axis < low) {
    MoveAlong(end, other, axis, across, low);
    return true;
  }
  if (end.*axis > high) {
    MoveAlong(end, other, axis, across, high);
    return true;
  }
  return false;
}

} // namespace

int32_t gfxuCalcArc3PLength(const T_POINT2D* points, double* length) {
  if (points == nullptr || length == nullptr) return kInvalidArg;
  T_POINT2D p1 = points[0], p2 = points[1];
  const T_POINT2D p3 = points[2];
  // Orders the ends so that the counter-clockwise sweep from p1 to p2 passes p3.
  if ((p1.x - p3.x) * (p2.y - p3.y) - (p1.y - p3.y) * (p2.x - p3.x) > 0.0) std::swap(p1, p2);
  const Trigal::T_CIRCLE2D circle(p1, p2, p3);
  if (!circle.Valid) return kFailed;
  const double a1 = Direction(p1.x - circle.Center.x, p1.y - circle.Center.y);
  const double a2 = Direction(p2.x - circle.Center.x, p2.y - circle.Center.y);
  double sweep = a2 - a1;
  if (sweep < 0.0) sweep += 2 * std::numbers::pi;
  *length = sweep * static_cast<double>(circle.R);
  return kOk;
}

int32_t gfxuSimpleRot(const T_POINT2D* point, double angleRad, T_POINT2D* out, const T_POINT2D* centre) {
  if (point == nullptr || out == nullptr) return kInvalidArg;
  const T_POINT2D origin = centre != nullptr ? *centre : T_POINT2D{0.0, 0.0};
  const double dx = point->x - origin.x, dy = point->y - origin.y;
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  *out = {dx * c - dy * s, dx * s + dy * c};
  if (centre != nullptr) {
    out->x += origin.x;
    out->y += origin.y;
  }
  return kOk;
}

int32_t gfxuClipLine2Box(double x1, double y1, double x2, double y2, T_POINT2D* a, T_POINT2D* b) {
  if (a == nullptr || b == nullptr) return kInvalidArg;
  const double xMin = std::min(x1, x2), xMax = std::max(x1, x2);
  const double yMin = std::min(y1, y2), yMax = std::max(y1, y2);
  T_POINT2D p = *a, q = *b;
  bool moved = PullInside(p, q, &T_POINT2D::x, &T_POINT2D::y, xMin, xMax);
  moved |= PullInside(q, p, &T_POINT2D::x, &T_POINT2D::y, xMin, xMax);
  moved |= PullInside(p, q, &T_POINT2D::y, &T_POINT2D::x, yMin, yMax);
  moved |= PullInside(q, p, &T_POINT2D::y, &T_POINT2D::x, yMin, yMax);
  if (!moved) return kNo;
  *a = p;
  *b = q;
  return kOk;
}

} // namespace Pictal
