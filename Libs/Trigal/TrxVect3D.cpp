/*
 * Computes the normal of three points from one shared cross product, normalised either unchecked
 * or with a zero test.
 */
#include "Trigal/TrxVect3D.h"

namespace Trigal {

namespace {
// Length is twice the triangle's area: (0,0,0), (2,0,0), (0,3,0) give (0,0,6).
T_VECTOR3D RawNormal(const T_VECTOR3D& p0, const T_VECTOR3D& p1, const T_VECTOR3D& p2) {
  return (p1 - p0).Cross(p2 - p0);
}
} // namespace

T_VECTOR3D NormalVector(const T_VECTOR3D& p0, const T_VECTOR3D& p1, const T_VECTOR3D& p2) {
  return RawNormal(p0, p1, p2).Normalized();
}

T_VECTOR3D NormalVector(const T_VECTOR3D* pts) { return NormalVector(pts[0], pts[1], pts[2]); }

bool NormalVector(const T_VECTOR3D& p0, const T_VECTOR3D& p1, const T_VECTOR3D& p2, T_VECTOR3D& out) {
  // The product is complete before out is written, so out may be one of the points.
  out = RawNormal(p0, p1, p2);
  return out.SafeNormalize();
}

bool NormalVector(const T_VECTOR3D* pts, T_VECTOR3D& out) {
  return NormalVector(pts[0], pts[1], pts[2], out);
}

} // namespace Trigal
