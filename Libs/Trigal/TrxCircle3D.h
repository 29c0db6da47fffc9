// A circle in space, kept both as centre, radius and supporting plane and as three points on it.
//
// `valid` is set only when centre, radius and plane were derived from three points; a circle built
// from centre, radius and normal, or a default one, is not valid. Callers test `valid` before using
// centre, radius or normal.
#pragma once

#include "Trigal/TrxPlane.h"
#include "Trigal/TrxVect3D.h"

namespace Trigal {

class T_CIRCLE3D {
public:
  long double R = 0;
  T_VECTOR3D centre;
  // The supporting plane; its normal is the circle's normal.
  T_PLANE plane{0.0};
  T_VECTOR3D P1, P2, P3;
  bool valid = false;

  // Radius 0, centre and points at the origin, the horizontal plane at height 0, not valid.
  T_CIRCLE3D() = default;
  T_CIRCLE3D(const T_CIRCLE3D&) = default;
  T_CIRCLE3D& operator=(const T_CIRCLE3D&) = default;
  // Centre (rounded to double), radius and plane FromPtAndNormal(centre, *nrm), or the horizontal
  // plane at cz when nrm is null; not valid; then Calc3PFromCRN.
  T_CIRCLE3D(long double cx, long double cy, long double cz, long double radius,
             const Fundal::T_POINT3D* nrm);
  // P1, P2, P3 from nine coordinates (rounded to double), then CalcCRNFrom3P.
  T_CIRCLE3D(long double x1, long double y1, long double z1, long double x2, long double y2,
             long double z2, long double x3, long double y3, long double z3);
  // P1, P2, P3 = pts[0..2], then CalcCRNFrom3P.
  explicit T_CIRCLE3D(const Fundal::T_POINT3D* pts);
  // P1 = *a, P2 = *b, P3 = *c, then CalcCRNFrom3P.
  T_CIRCLE3D(const Fundal::T_POINT3D* a, const Fundal::T_POINT3D* b, const Fundal::T_POINT3D* c);

  // Centre, radius and plane (From3P of P1, P2, P3) from the three points and `valid` set; with
  // den = |P1 − P3|²·|P2 − P3|² − ((P1 − P3)·(P2 − P3))² below 1e-10 (collinear or coincident
  // points, measured on the squared double area of their triangle, so scale dependent) `valid` is
  // cleared and centre, radius and plane keep their values.
  void CalcCRNFrom3P();
  // P1, P2, P3 on the circle from centre, radius and normal: with (b, c) the in-plane unit frame of
  // T_VECTOR3D::OrthonormalBasis, P1 = centre + R·b, P2 = centre + R·c, P3 = centre − R·b, so that
  // CalcCRNFrom3P gives back centre, radius and the normal's direction. A zero normal puts all three
  // at the centre. `valid` is not changed.
  void Calc3PFromCRN();
};

} // namespace Trigal
