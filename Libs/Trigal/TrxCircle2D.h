// Planar circles defined by three points (or fitted to many), three-point arcs, and the common
// tangents of two circles. Circles and arcs are values on their users' stacks, copied freely (an
// arc may be copied into a plain circle when only its circle is wanted). Lengths are in the
// caller's units; angles in radians, counterclockwise with the y axis up.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxExport.h"
#include "Trigal/TrxVect2D.h"

namespace Trigal {

using Fundal::T_POINT2D;

// A circle through P1, P2, P3. R and Center may be used only while Valid is 1. The intersection
// operations write at most two points into a caller array of two.
class T_CIRCLE2D {
public:
  long double R;
  T_POINT2D Center;
  T_POINT2D P1;
  T_POINT2D P2;
  T_POINT2D P3;
  uint8_t Valid;

  TRX_EXPORTED_INLINE T_CIRCLE2D() : R(0.0L), Center{}, P1{}, P2{}, P3{}, Valid(0) {}
  TRX_EXPORTED_INLINE T_CIRCLE2D(const T_POINT2D& p1, const T_POINT2D& p2, const T_POINT2D& p3)
      : R(0.0L), Center{}, P1(p1), P2(p2), P3(p3), Valid(0) {
    CalcCRFrom3P();
  }
  // Three consecutive points.
  TRX_EXPORTED_INLINE explicit T_CIRCLE2D(const T_POINT2D* points)
      : T_CIRCLE2D(points[0], points[1], points[2]) {}

  // 0 no point (or this circle not valid, or p equal to q); 1 the line touches the circle at
  // out[0]; 2 two points, out[0] before out[1] along the direction p -> q.
  virtual int CalcLineIntersection(const T_POINT2D* p, const T_POINT2D* q, T_POINT2D* out);
  // 0 no point (either circle not valid, the circles apart, or one inside the other); 1 the same
  // centre (nothing written); 2 touching at one point (in out[0] and out[1]); 3 two points.
  virtual int CalcCircleIntersection(T_CIRCLE2D& other, T_POINT2D* out);

  // R and Center from P1, P2, P3, Valid 1. Collinear points (coincident ones included) have no
  // circle: Valid becomes 0 and R, Center are left as they were.
  void CalcCRFrom3P();
  // P1 = (cx - R, cy), P2 = (cx + R, cy), P3 = (cx, cy + R); Valid 1.
  void Calc3PFromCR();
  // The geometric least-squares circle of n points (at most 100 refinement rounds), then
  // Calc3PFromCR. n = 0 changes nothing.
  void CalcFromPointsLeastSquares(unsigned n, const T_POINT2D* points);
};

// The arc from P1 through P2 to P3: the part of the circle on P2's side of the chord P1-P3. It
// covers the angles from StartAngle to EndAngle (at most 2 pi more) counterclockwise; Direction
// is 1.0 when P1 -> P2 -> P3 runs counterclockwise (StartAngle is then P1's angle), else 0.0
// (StartAngle is P3's). A point within 1e-8 (as an orientation value) of the chord's line counts
// as on the arc, and so does every point when P2 itself is that close to it.
class T_ARC3P2D : public T_CIRCLE2D {
public:
  double StartAngle;
  double EndAngle;
  double Direction;

  TRX_EXPORTED_INLINE T_ARC3P2D() : T_CIRCLE2D(), StartAngle(0.0), EndAngle(0.0), Direction(1.0) {}
  TRX_EXPORTED_INLINE T_ARC3P2D(const T_POINT2D& p1, const T_POINT2D& p2, const T_POINT2D& p3)
      : T_CIRCLE2D(p1, p2, p3), StartAngle(0.0), EndAngle(0.0), Direction(1.0) {
    CalcAngles();
  }
  TRX_EXPORTED_INLINE explicit T_ARC3P2D(const T_POINT2D* points)
      : T_ARC3P2D(points[0], points[1], points[2]) {}

  // The circle's answers limited to the arc: 0 none on the arc; 1 the touching point lies on
  // it; 2 both points lie on it; 3 one of two points lies on it and is in out[0].
  int CalcLineIntersection(const T_POINT2D* p, const T_POINT2D* q, T_POINT2D* out) override;
  // 0 none; 1 the same centre; 2 the touching point lies on the arc; 3 both points lie on it;
  // 4 one of two points lies on it and is in out[0].
  int CalcCircleIntersection(T_CIRCLE2D& other, T_POINT2D* out) override;
  // The codes of CalcCircleIntersection, every point lying on both arcs.
  virtual int CalcArcIntersection(T_ARC3P2D& other, T_POINT2D* out);

  // StartAngle, EndAngle and Direction from the points; an invalid circle gives 0, 0 and 1.0.
  void CalcAngles();

private:
  bool OnArc(const T_POINT2D& x) const;
  int KeepOne(int code, T_POINT2D* out) const;
  int KeepTwo(int bothCode, int oneOfTwoCode, T_POINT2D* out) const;
};

// One common tangent of two circles. Kind: 0 no tangent here, 1 outer (both circles on the same
// side), 2 crossing. Pt1 and Pt2 are the points where it touches the first and second circle.
struct TOneTangent {
  uint8_t Kind;
  T_LINE2D Line;
  T_POINT2D Pt1;
  T_POINT2D Pt2;
};

// The common tangents of the circles (c1, r1) and (c2, r2); radii are taken absolute and raised
// to 1e-5 when smaller. Answers -1 when the first circle lies within the second (coincident
// centres included), -2 when the second lies within the first (no tangent, all entries cleared);
// 2 when they overlap: the outer tangents in out[0] (on the right of the direction c1 -> c2) and
// out[1] (on the left); 4 when they are apart: the same, and the crossing tangents in out[2],
// out[3]. With answer 2, out[2] and out[3] hold no tangent.
int Calc2CircleTangents(const T_POINT2D& c1, double r1, const T_POINT2D& c2, double r2,
                        TOneTangent (&out)[4]);

} // namespace Trigal
