// Plane vectors and infinite lines in implicit form a*x + b*y + c = 0. Both are plain values,
// defined inline so that every user compiles its own identical copy; the library exports one too.
// Arithmetic rule: scalars and line coefficients are 80-bit extended; values stored into a vector
// or a point are rounded to double; every square root is the double square root of its argument
// rounded to double, so all copies answer bit for bit alike.
#pragma once

#include <cmath>

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxExport.h"

namespace Trigal {

using Fundal::T_POINT2D;

// A 2D vector with the layout of T_POINT2D.
struct T_VECTOR2D {
  double x;
  double y;

  TRX_EXPORTED_INLINE T_VECTOR2D() : x(0.0), y(0.0) {}
  TRX_EXPORTED_INLINE T_VECTOR2D(long double vx, long double vy)
      : x(static_cast<double>(vx)), y(static_cast<double>(vy)) {}
  TRX_EXPORTED_INLINE T_VECTOR2D(const T_POINT2D& p) : x(p.x), y(p.y) {}
  T_VECTOR2D(const T_VECTOR2D&) = default;
  T_VECTOR2D& operator=(const T_VECTOR2D&) = default;

  TRX_EXPORTED_INLINE T_VECTOR2D operator+(T_VECTOR2D v) const { return {x + v.x, y + v.y}; }
  TRX_EXPORTED_INLINE T_VECTOR2D operator-(T_VECTOR2D v) const { return {x - v.x, y - v.y}; }
  TRX_EXPORTED_INLINE T_VECTOR2D& operator+=(const T_VECTOR2D& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  TRX_EXPORTED_INLINE T_VECTOR2D& operator*=(long double f) {
    x = static_cast<double>(x * f);
    y = static_cast<double>(y * f);
    return *this;
  }
  // No test of zero: a zero divisor gives infinities or NaN.
  TRX_EXPORTED_INLINE T_VECTOR2D& operator/=(long double f) {
    x = static_cast<double>(x / f);
    y = static_cast<double>(y / f);
    return *this;
  }
  TRX_EXPORTED_INLINE long double Dot(const T_VECTOR2D& v) const {
    return static_cast<long double>(x) * v.x + static_cast<long double>(y) * v.y;
  }
  TRX_EXPORTED_INLINE long double Len() const { return std::sqrt(static_cast<double>(Dot(*this))); }
  TRX_EXPORTED_INLINE long double Distance(const T_VECTOR2D& v) const { return (*this - v).Len(); }
};

// The line a*x + b*y + c = 0. Lines built from points have a unit normal (a, b) pointing to the
// left of the direction p1 -> p2, so a*x + b*y + c is the signed distance, positive on the left.
// The all-zero line is the result of a failed construction: every point evaluates to 0 on it.
struct T_LINE2D {
  long double a;
  long double b;
  long double c;

  TRX_EXPORTED_INLINE T_LINE2D() : a(0.0L), b(0.0L), c(0.0L) {}
  TRX_EXPORTED_INLINE T_LINE2D(const T_POINT2D& p1, const T_POINT2D& p2) { From2P(p1, p2); }
  T_LINE2D(const T_LINE2D&) = default;
  T_LINE2D& operator=(const T_LINE2D&) = default;

  // The normalised line through p1 and p2; false with the zero line when they coincide.
  TRX_EXPORTED_INLINE bool From2P(const T_POINT2D& p1, const T_POINT2D& p2) {
    a = static_cast<long double>(p1.y) - p2.y;
    b = static_cast<long double>(p2.x) - p1.x;
    c = std::sqrt(static_cast<double>(a * a + b * b));
    if (c == 0.0L) {
      a = b = 0.0L;
      return false;
    }
    a /= c;
    b /= c;
    c = -(a * p1.x + b * p1.y);
    return true;
  }

  // +1 left of the line, -1 right, 0 exactly on it (no tolerance band).
  TRX_EXPORTED_INLINE int PointPos(const T_POINT2D& p) const {
    const long double v = a * p.x + b * p.y + c;
    return v > 0.0L ? 1 : (v < 0.0L ? -1 : 0);
  }

  // 0 the lines meet in *out; 1 parallel and distinct; 2 the same line (out untouched for 1, 2).
  // No tolerance: nearly parallel lines meet far away.
  TRX_EXPORTED_INLINE int Intersect(const T_LINE2D& other, T_POINT2D* out) const {
    const long double det = a * other.b - other.a * b;
    const long double nx = other.c * b - c * other.b;
    const long double ny = c * other.a - other.c * a;
    if (det == 0.0L)
      return (nx == 0.0L && ny == 0.0L) ? 2 : 1;
    out->x = static_cast<double>(nx / det);
    out->y = static_cast<double>(ny / det);
    return 0;
  }

  // As Intersect, but 3 instead of 0 when the point also lies in the closed box of q1, q2.
  TRX_EXPORTED_INLINE int IntersectEx(const T_LINE2D& other, const T_POINT2D& q1,
                                      const T_POINT2D& q2, T_POINT2D* out) const {
    const int code = Intersect(other, out);
    return (code == 0 && CheckPtInRect(q1, q2, *out)) ? 3 : code;
  }

  // Whether p lies in the closed axis-parallel box spanned by q1 and q2 (corners in any order).
  TRX_EXPORTED_INLINE static bool CheckPtInRect(const T_POINT2D& q1, const T_POINT2D& q2,
                                                const T_POINT2D& p) {
    return std::fmin(q1.x, q2.x) <= p.x && p.x <= std::fmax(q1.x, q2.x) &&
           std::fmin(q1.y, q2.y) <= p.y && p.y <= std::fmax(q1.y, q2.y);
  }

  // Turns the line into its perpendicular through p; always true.
  TRX_EXPORTED_INLINE bool PerpendicularFromP(const T_POINT2D& p) {
    const long double oldA = a;
    a = -b;
    b = oldA;
    c = -(a * p.x + b * p.y);
    return true;
  }

  // Moves p onto the line: mode 1 along x (keeps p.y; false when a is 0), mode 2 along y (keeps
  // p.x; false when b is 0), mode 3 to the orthogonal foot (for a normalised line). Any other
  // mode, or a refusal, answers false with p unchanged.
  bool ProjectPoint(T_POINT2D& p, int mode) const;
  // d = a*p.x + b*p.y + c first, whatever follows. Mode 1 the signed x offset of p from the line
  // (false when a is 0), 2 the signed y offset (false when b is 0), 3 the signed orthogonal
  // distance; adding 8 makes d absolute. Any other mode answers false.
  bool PtDistance(const T_POINT2D& p, int mode, long double& d) const;
  // The regression line of y on x through n points; false with the zero line when it does not
  // exist (fewer than two distinct x values, or a non-finite slope or intercept).
  bool CalcFromPointsLeastSquares(unsigned n, const T_POINT2D* points);
};

// The sums of a least-squares line of y on x through n > 0 points, over coordinates from the first:
// over absolute ones, points a few centimetres apart 5e6 from the origin lose their spread to rounding.
// Internal: every line fit of the library takes them from here, so that all fits round alike.
struct TLineSums {
  long double x0, y0; // the first point
  long double count;
  long double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;

  TLineSums(unsigned n, const T_POINT2D* points);
  // count times the variance of x (of y): exactly 0 when all x (all y) are equal.
  long double SpreadX() const { return sxx - sx * sx / count; }
  long double SpreadY() const { return syy - sy * sy / count; }
  long double Slope() const { return (sxy - sx * sy / count) / SpreadX(); }
  long double Intercept(long double slope) const {
    return (sxx * sy - sx * sxy) / count / SpreadX() + y0 - slope * x0;
  }
};

} // namespace Trigal
