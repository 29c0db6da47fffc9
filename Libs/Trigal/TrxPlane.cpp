/*
 * Builds planes from points, a height or a normal, and answers distance, projection, intersection
 * and vertex-list questions about them. The queries read the normal and the offset d, never the
 * defining points, so a construction must keep those two in step. Projection, the ray intersection
 * and the two vertex-list tests go through Distance, while the line of two planes is solved
 * directly from both normals and offsets. Intermediate sums run in long double and are rounded to
 * double when stored.
 */
#include "Trigal/TrxPlane.h"

#include "Trigal/TrxVList3D.h"

#include <cmath>

namespace Trigal {

namespace {
using L = long double;

// Squared components above this mark a usable axis of the common line of two planes.
constexpr L kMinAxisWeight = 1e-8L;
// |n·dir| below this makes a ray parallel to the plane.
constexpr L kMinRayDen = 1e-10L;
} // namespace

T_PLANE::T_PLANE(double z) { FromZ(z); }

T_PLANE::T_PLANE(const T_PLANE* other) {
  // A null pointer is the one case in which FromOther fails, so the plane is valid here even
  // though nothing was copied.
  if (!FromOther(other)) FromZ(0.0);
}

T_PLANE::T_PLANE(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b, const Fundal::T_POINT3D& c) {
  From3P(a, b, c);
}

// Touches bit 0 alone, so reserved bits that came with a copied plane survive a later rebuild.
void T_PLANE::SetValid(bool valid) { flags = valid ? (flags | kValid) : (flags & ~kValid); }

// -- Construction ---------------------------------------------------------------

bool T_PLANE::FromOther(const T_PLANE* other) {
  if (other == nullptr) return false;
  *this = *other;
  return true;
}

bool T_PLANE::From3P(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b, const Fundal::T_POINT3D& c) {
  pts[0] = a;
  pts[1] = b;
  pts[2] = c;
  const bool valid = NormalVector(pts[0], pts[1], pts[2], normal);
  SetValid(valid);
  // After a failure d still belongs to the earlier plane and does not match the new normal, so
  // IsOK has to be tested before d is used.
  if (valid) d = static_cast<double>(normal.Dot(pts[0]));
  return valid;
}

bool T_PLANE::From3P(const Fundal::T_POINT3D* pts3) { return From3P(pts3[0], pts3[1], pts3[2]); }

bool T_PLANE::From3P(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                     double y3, double z3) {
  return From3P({x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3});
}

bool T_PLANE::FromZ(double z) {
  pts[0] = {0.0, 0.0, z};
  pts[1] = {1.0, 0.0, z};
  pts[2] = {0.0, 1.0, z};
  normal = {0.0, 0.0, 1.0};
  // With the unit normal along z, n·p is simply the height of p, so the offset is z itself.
  d = z;
  SetValid(true);
  return true;
}

bool T_PLANE::FromPtAndNormal(const Fundal::T_POINT3D& q, const Fundal::T_POINT3D& nrm) {
  normal = nrm;
  d = static_cast<double>(normal.Dot(q));
  // A NaN squared length fails this comparison too and leaves the plane not valid.
  const bool valid = normal.Len2() > 0;
  SetValid(valid);
  return valid;
}

// -- Queries --------------------------------------------------------------------

long double T_PLANE::Distance(const Fundal::T_POINT3D& p) const { return d - normal.Dot(p); }

long double T_PLANE::ZFromXY(double x, double y) const {
  // The casts carry the products out in long double. With n = (1, 0, 1) and d = 5, x = 2 gives (5
  // − 2) / 1 = 3.
  return (d - L(normal.x) * x - L(normal.y) * y) / normal.z;
}

bool T_PLANE::IsParallelTo(const T_PLANE& other, double tol) const {
  // The length of the cross product is |n1|·|n2|·sin of the angle, so for unit normals tol bounds
  // the sine, and opposite normals count as parallel.
  return normal.Cross(other.normal).Len() < tol;
}

T_VECTOR3D T_PLANE::PrjPtOnPlane(const T_VECTOR3D& p) const {
  // Distance is positive opposite to the normal, hence the plus signs below: for the plane z = 5
  // and a point at height 8 it is −3, and 8 + 1·(−3) = 5.
  const L dist = Distance(p);
  return {static_cast<double>(p.x + normal.x * dist), static_cast<double>(p.y + normal.y * dist),
          static_cast<double>(p.z + normal.z * dist)};
}

// -- Intersections --------------------------------------------------------------

bool T_PLANE::Intersect(const T_PLANE& other, T_VECTOR3D& point, T_VECTOR3D& dir) const {
  if (!IsOK() || !other.IsOK()) return false;
  const T_VECTOR3D& n1 = normal;
  const T_VECTOR3D& n2 = other.normal;
  const L d1 = d, d2 = other.d;
  // The raw components are also the divisors of the two-equation systems below, so dir may be
  // brought to unit length only after point is computed.
  dir = n1.Cross(n2);
  const L sx = L(dir.x) * dir.x, sy = L(dir.y) * dir.y, sz = L(dir.z) * dir.z;
  // Ties go to the earlier axis (x before y before z): only a strictly larger weight wins.
  if (sz > sy && sz > sx && sz > kMinAxisWeight) {
    point = {static_cast<double>((n2.y * d1 - n1.y * d2) / dir.z),
             static_cast<double>((n1.x * d2 - n2.x * d1) / dir.z), 0.0};
  } else if (sy > sx && sy > kMinAxisWeight) {
    // For z = 5 and x = 2 the cross product is (0, 1, 0), and this gives (1·2 / 1, 0, 1·5 / 1) =
    // (2, 0, 5).
    point = {static_cast<double>((n1.z * d2 - n2.z * d1) / dir.y), 0.0,
             static_cast<double>((n2.x * d1 - n1.x * d2) / dir.y)};
  } else if (sx > kMinAxisWeight) {
    point = {0.0, static_cast<double>((n2.z * d1 - n1.z * d2) / dir.x),
             static_cast<double>((n1.y * d2 - n2.y * d1) / dir.x)};
  } else {
    return false;
  }
  // One squared component exceeded kMinAxisWeight to get here, so the length is not zero.
  const L len = std::sqrt(sx + sy + sz);
  dir = {static_cast<double>(dir.x / len), static_cast<double>(dir.y / len),
         static_cast<double>(dir.z / len)};
  return true;
}

bool T_PLANE::Intersect(const T_RAY3D& ray, Fundal::T_POINT3D& out, int bothWays) const {
  // Cleared before the ray is read, so out must not refer to the ray's own origin or direction.
  out = {0.0, 0.0, 0.0};
  if (!IsOK()) return false;
  const L den = normal.Dot(ray.dir);
  if (std::fabs(den) < kMinRayDen) return false;
  // Measured from the offset rather than from the first defining point: a plane built from a point
  // and a normal keeps stale defining points, while d always belongs to the current plane.
  const L t = Distance(ray.origin) / den;
  // t counts multiples of ray.dir: for the plane z = 5, an origin at height 1 and dir (0, 0, 2),
  // it is 4 / 2 = 2, which leads to 1 + 2·2 = 5.
  if (bothWays == 0 && t < 0) return false;
  out = {static_cast<double>(ray.origin.x + ray.dir.x * t), static_cast<double>(ray.origin.y + ray.dir.y * t),
         static_cast<double>(ray.origin.z + ray.dir.z * t)};
  return true;
}

// -- Vertex lists ---------------------------------------------------------------

bool T_PLANE::AllPtsOnPlane(const T_V3DLIST* list, double tol) const {
  const unsigned count = list == nullptr ? 0 : list->GetCount();
  for (unsigned i = 0; i < count; ++i) {
    if (std::fabs(Distance(*list->GetVertex(i))) > tol) return false;
  }
  return true;
}

int T_PLANE::AllPtsOnSemiSpace(const T_V3DLIST* list, double tol) const {
  const unsigned count = list == nullptr ? 0 : list->GetCount();
  int kind = pssrAbovePlane;
  for (unsigned i = 0; i < count; ++i) {
    const double b = static_cast<double>(Distance(*list->GetVertex(i)));
    const int k = b > tol ? pssrAbovePlane : (b < -tol ? pssrBelowPlane : pssrOnPlane);
    // The first vertex sets the kind the others must match. With tol 0.1, distances 0.5 and 0.05
    // are above and on the plane, which already makes the list mixed.
    if (i == 0) {
      kind = k;
    } else if (k != kind) {
      return pssrMixed;
    }
  }
  return kind;
}

void T_PLANE::RecomputeV3DListZs(T_V3DLIST* list) const {
  const unsigned count = list == nullptr ? 0 : list->GetCount();
  for (unsigned i = 0; i < count; ++i) {
    T_VECTOR3D p = *list->GetVertex(i);
    p.z = static_cast<double>(ZFromXY(p.x, p.y));
    list->SetVertex(i, &p);
  }
}

} // namespace Trigal
