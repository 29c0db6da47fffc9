#include "Trimesa/TriTriIntersection.h"

#include "Trigal/TrxPlane.h"
#include "Trigal/TrxVect3D.h"

#include <algorithm>
#include <utility>

namespace Trimesa {

using Fundal::T_POINT3D;
using Trigal::T_PLANE;
using Trigal::T_VECTOR3D;

namespace {

constexpr double kSharedVertexSquared = 1e-8;
// A vertex this close to the other plane lies on it.
constexpr double kOnPlane = 1e-4;
// Pieces shorter than this (squared) along the common line are points.
constexpr double kDegenerateSquared = 1e-10;

enum class ESide { kAbove, kOn, kBelow };

ESide SideOf(const T_PLANE& plane, const T_POINT3D& p) {
  const long double d = plane.Distance(p);
  return d > kOnPlane ? ESide::kAbove : (d < -kOnPlane ? ESide::kBelow : ESide::kOn);
}

// 0 when the triangle's vertices straddle or touch the plane, 1 when all lie on it, 2 when all lie
// strictly on one side; `lone` gets the vertex alone on its side.
int Classify(const T_PLANE& plane, const T_POINT3D* t, int& lone) {
  const ESide s[3] = {SideOf(plane, t[0]), SideOf(plane, t[1]), SideOf(plane, t[2])};
  if (s[0] == ESide::kOn && s[1] == ESide::kOn && s[2] == ESide::kOn) return 1;
  if (s[0] == s[1] && s[1] == s[2]) return 2;
  lone = s[0] == s[2] ? 1 : (s[0] == s[1] ? 2 : 0);
  return 0;
}

// Where the lines from the lone vertex to the two others meet `plane`, as parameters along the
// common line (point, dir); false when a line is parallel to the plane.
bool Piece(const T_POINT3D* t, int lone, const T_PLANE& plane, const T_VECTOR3D& point, const T_VECTOR3D& dir,
           long double* along) {
  for (int k = 0; k < 2; ++k) {
    const T_VECTOR3D origin(t[lone]);
    const T_VECTOR3D toward = T_VECTOR3D(t[(lone + 1 + k) % 3]) - origin;
    if (toward.Len2() == 0) return false;
    T_POINT3D met;
    if (!plane.Intersect(Trigal::T_RAY3D{origin, toward.Normalized()}, met, /*bothWays=*/1)) return false;
    along[k] = (T_VECTOR3D(met) - point).Dot(dir);
  }
  if (along[0] > along[1]) std::swap(along[0], along[1]);
  const long double length = along[1] - along[0];
  return length * length >= kDegenerateSquared;
}

} // namespace

int32_t TriTriIntersection(const T_POINT3D* t1, int32_t* crossing, const T_POINT3D* t2, T_POINT3D* segment) {
  if (crossing != nullptr) *crossing = 0;
  if (t1 == nullptr || t2 == nullptr || segment == nullptr) return 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if ((T_VECTOR3D(t1[i]) - T_VECTOR3D(t2[j])).Len2() < kSharedVertexSquared) return 0;
    }
  }
  const T_PLANE plane1(t1[0], t1[1], t1[2]), plane2(t2[0], t2[1], t2[2]);
  if (!plane1.IsOK() || !plane2.IsOK()) return 0;
  int lone1 = 0, lone2 = 0;
  const int c2 = Classify(plane1, t2, lone2);
  if (c2 != 0) return c2 == 1 ? 1 : 0;
  const int c1 = Classify(plane2, t1, lone1);
  if (c1 != 0) return c1 == 1 ? 1 : 0;
  T_VECTOR3D point, dir;
  if (!plane1.Intersect(plane2, point, dir)) return 0;
  long double a[2], b[2];
  if (!Piece(t1, lone1, plane2, point, dir, a) || !Piece(t2, lone2, plane1, point, dir, b)) return 0;
  const long double lo = std::max(a[0], b[0]), hi = std::min(a[1], b[1]);
  if (!(lo < hi)) return 0;
  segment[0] = point + dir * static_cast<double>(lo);
  segment[1] = point + dir * static_cast<double>(hi);
  if (crossing != nullptr) *crossing = 1;
  return 2;
}

} // namespace Trimesa
