/*
 * Keeps the two descriptions of a circle in space in step. The constructors that take three points
 * derive centre, radius and plane through CalcCRNFrom3P; the one that takes centre and radius
 * derives three points through Calc3PFromCRN. Both methods read the object's own fields, so those
 * must be filled in first: the plane, for instance, before Calc3PFromCRN asks for its normal.
 */
#include "Trigal/TrxCircle3D.h"

#include <cmath>

namespace Trigal {

namespace {
using L = long double;

// Below this the squared double area of the three points' triangle makes no circle.
constexpr L kMinAreaSquared = 1e-10L;

T_VECTOR3D Rounded(L x, L y, L z) {
  return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

// base + dir·f, each component formed in extended precision.
T_VECTOR3D Along(const T_VECTOR3D& base, const T_VECTOR3D& dir, L f) {
  return Rounded(base.x + dir.x * f, base.y + dir.y * f, base.z + dir.z * f);
}
} // namespace

T_CIRCLE3D::T_CIRCLE3D(L cx, L cy, L cz, L radius, const Fundal::T_POINT3D* nrm)
    : R(radius), centre(Rounded(cx, cy, cz)) {
  if (nrm != nullptr) {
    plane.FromPtAndNormal(centre, *nrm);
  } else {
    plane.FromZ(static_cast<double>(cz));
  }
  Calc3PFromCRN();
}

T_CIRCLE3D::T_CIRCLE3D(L x1, L y1, L z1, L x2, L y2, L z2, L x3, L y3, L z3)
    : P1(Rounded(x1, y1, z1)), P2(Rounded(x2, y2, z2)), P3(Rounded(x3, y3, z3)) {
  CalcCRNFrom3P();
}

T_CIRCLE3D::T_CIRCLE3D(const Fundal::T_POINT3D* pts) : P1(pts[0]), P2(pts[1]), P3(pts[2]) {
  CalcCRNFrom3P();
}

T_CIRCLE3D::T_CIRCLE3D(const Fundal::T_POINT3D* a, const Fundal::T_POINT3D* b,
                       const Fundal::T_POINT3D* c)
    : P1(*a), P2(*b), P3(*c) {
  CalcCRNFrom3P();
}

void T_CIRCLE3D::CalcCRNFrom3P() {
  const T_VECTOR3D u = P1 - P3;
  const T_VECTOR3D v = P2 - P3;
  const double a = static_cast<double>(u.Dot(u));
  const double b = static_cast<double>(u.Dot(v));
  const double c = static_cast<double>(v.Dot(v));
  const L den = L(a) * c - L(b) * b;
  if (std::fabs(den) < kMinAreaSquared) {
    valid = false;
    return;
  }
  // The centre is P3 + s·u + t·v, with s and t chosen so that w·u = a/2 and w·v = c/2. For P3 at
  // the origin, P1 = (2, 0, 0) and P2 = (0, 2, 0): a = c = 4, b = 0, den = 16, s = t = 0.5 and w =
  // (1, 1, 0).
  const L k = 0.5L / den;
  const L s = k * c * (a - L(b));
  const L t = k * a * (c - L(b));
  const T_VECTOR3D w = Rounded(u.x * s + v.x * t, u.y * s + v.y * t, u.z * s + v.z * t);
  centre = P3 + w;
  R = w.Len();
  plane.From3P(P1, P2, P3);
  valid = true;
}

void T_CIRCLE3D::Calc3PFromCRN() {
  T_VECTOR3D n, b, c;
  if (!plane.Normal().OrthonormalBasis(n, b, c)) {
    P1 = P2 = P3 = centre;
    return;
  }
  // P1 and P3 end one diameter and P2 lies a quarter turn from both, so the three are not
  // collinear unless R is 0.
  P1 = Along(centre, b, R);
  P2 = Along(centre, c, R);
  P3 = Along(centre, b, -R);
}

} // namespace Trigal
