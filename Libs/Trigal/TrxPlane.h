// A plane in space, kept both as three defining points and as normal n and offset d (n·p = d), and
// the plain ray record.
//
// The signed distance used throughout is Distance(p) = d − n·p: zero on the plane, positive on the
// side opposite to the normal ("above"), negative on the side the normal points to. Distance,
// ZFromXY, PrjPtOnPlane, IsParallelTo and the vertex-list operations do not test validity: callers
// test IsOK first.
#pragma once

#include <cstdint>

#include "Trigal/TrxVect3D.h"

namespace Trigal {

class T_V3DLIST;

// A ray: origin and a direction of any non-zero length.
struct T_RAY3D {
  T_VECTOR3D origin;
  T_VECTOR3D dir;
};

class T_PLANE {
public:
  // Semi-space results of AllPtsOnSemiSpace.
  static constexpr int pssrAbovePlane = 0;
  static constexpr int pssrOnPlane = 1;
  static constexpr int pssrBelowPlane = 2;
  static constexpr int pssrMixed = 3;

  // flags: bit 0 is `valid`; bits 1 to 31 are reserved, never set, copied with the plane.
  static constexpr uint32_t kValid = 1u;

  T_VECTOR3D pts[3];
  T_VECTOR3D normal;
  double d = 0.0;
  uint32_t flags = 0;

  // The horizontal plane at height z.
  explicit T_PLANE(double z);
  // A copy of *other; a null other gives the horizontal plane at height 0.
  explicit T_PLANE(const T_PLANE* other);
  T_PLANE(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b, const Fundal::T_POINT3D& c);
  T_PLANE(const T_PLANE&) = default;
  // Copies points, normal, offset and the whole flags word.
  T_PLANE& operator=(const T_PLANE&) = default;

  // -- Construction ------------------------------------------------------------
  // Each construction overwrites normal, offset and validity. A failed one leaves `valid` clear,
  // the normal as computed and the previous offset.

  // The same copy as operator=; false (nothing changed) for a null other.
  bool FromOther(const T_PLANE* other);
  // P0..P2 = a, b, c; valid when their cross product is not exactly zero, the normal then of unit
  // length and d = n·P0; a failed plane has a zero normal. Answers validity.
  bool From3P(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b, const Fundal::T_POINT3D& c);
  bool From3P(const Fundal::T_POINT3D* pts3);
  bool From3P(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
              double z3);
  // P0 = (0, 0, z), P1 = (1, 0, z), P2 = (0, 1, z), n = (0, 0, 1), d = z. Answers true.
  bool FromZ(double z);
  // n = nrm unchanged (not normalised), d = nrm·q; valid when nrm is not zero. The defining points
  // keep their previous values. Answers validity.
  bool FromPtAndNormal(const Fundal::T_POINT3D& q, const Fundal::T_POINT3D& nrm);

  // -- Queries -----------------------------------------------------------------
  bool IsOK() const { return (flags & kValid) != 0; }
  const T_VECTOR3D& Normal() const { return normal; }
  // d − n·p in extended precision.
  long double Distance(const Fundal::T_POINT3D& p) const;
  // (d − nx·x − ny·y) / nz: the height of the plane above (x, y). A vertical plane (nz = 0) divides
  // by zero; the caller must not ask.
  long double ZFromXY(double x, double y) const;
  // Len of (n × other.n) < tol, strict: tol 0 is always false.
  bool IsParallelTo(const T_PLANE& other, double tol) const;
  // p + n·Distance(p): the foot of p on the plane when n has unit length.
  T_VECTOR3D PrjPtOnPlane(const T_VECTOR3D& p) const;

  // -- Intersections -----------------------------------------------------------
  // The line common to both planes: dir the unit direction n1 × n2, point the point of the line whose
  // coordinate on dir's dominant axis is 0. False with point and dir untouched when either plane is
  // not valid; false with dir = the raw cross product and point untouched when the planes are
  // parallel (no squared component of the cross product above 1e-8).
  bool Intersect(const T_PLANE& other, T_VECTOR3D& point, T_VECTOR3D& dir) const;
  // The point where the ray meets the plane. False with out = (0, 0, 0) when the plane is not valid,
  // when |n·dir| < 1e-10 (the ray is parallel to it) or, with bothWays 0, when the plane lies behind
  // the origin (a plane through the origin is met).
  bool Intersect(const T_RAY3D& ray, Fundal::T_POINT3D& out, int bothWays) const;

  // -- Vertex lists ------------------------------------------------------------
  // A null list counts as a list without vertices.

  // True when every vertex p has |Distance(p)| ≤ tol (also for no vertex).
  bool AllPtsOnPlane(const T_V3DLIST* list, double tol) const;
  // Each vertex is above when Distance rounded to double is > tol, below when < −tol, on the plane
  // otherwise. Answers pssrAbovePlane, pssrBelowPlane or pssrOnPlane when every vertex is of that
  // kind (pssrAbovePlane for no vertex), else pssrMixed.
  int AllPtsOnSemiSpace(const T_V3DLIST* list, double tol) const;
  // Replaces every vertex's z by ZFromXY of its x and y through the list's vertex replacement.
  void RecomputeV3DListZs(T_V3DLIST* list) const;

private:
  void SetValid(bool valid);
};

} // namespace Trigal
