// Exact-sign orientation and in-circle tests: Shewchuk's adaptive-precision predicates (1997),
// carried out in the x87 80-bit extended format, with the T_POINT2D entries the rest of the system
// calls. Exactness rests on every addition, subtraction and multiplication being rounded once, to
// nearest, to the 64-bit significand: the build uses -ffp-contract=off and never fast-math, and the
// floating-point environment is never changed. The bounds are measured once, when the library is
// loaded; after that everything is read-only and reentrant. Nothing here allocates.
//
// Expansions are arrays of working numbers, nonoverlapping and ordered by increasing magnitude,
// standing for their exact sum; outputs must have room for the lengths each routine states.
#pragma once

#include <cfloat>
#include <cmath>

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxExport.h"

static_assert(LDBL_MANT_DIG == 64, "the predicates need the 80-bit extended format");

namespace Trigal {

using Fundal::T_POINT2D;

namespace detail {
// orient2d's first-stage bound as InitPredicateBounds measured it; read-only after loading.
extern long double gOrientationBound;
// orient2d of the points, rounded to double: what PtOrientation answers. And InCircleTest by incircle.
double PtOrientationFull(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3);
// The sign of orient2d in the working format, whose range holds every product of two doubles: the
// rounding to double above turns a determinant below the double range (points a few denormals apart)
// into 0.
int PtOrientationFullSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3);
int InCircleTestExact(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3, const T_POINT2D* p4);

// The value rounded to double; beyond the double range an infinity of its sign (stated, not left to
// the conversion, whose out-of-range result the language does not define).
inline double ToDouble(long double v) {
  if (v > DBL_MAX) return HUGE_VAL;
  if (v < -DBL_MAX) return -HUGE_VAL;
  return static_cast<double>(v);
}

// The orientation in plain double arithmetic, and whether that proves the answer: the double error
// of the first stage is at most 3.3e-16 (|left| + |right|) (Shewchuk), plus 2^-1074 per product
// that underflows. When `decided`, the exact value is nonzero with the sign of `value`, orient2d's
// first stage in the working format clears its own bound by a wide margin, so it answers its own
// determinant, and that lies well inside the double range.
struct TOrientationFilter {
  double value;
  bool decided;
};
inline constexpr double kOrientationBound = 1e-15;
inline constexpr double kOrientationTiny = 0x1p-900;
inline constexpr double kOrientationHuge = 1e300;
inline TOrientationFilter FilterOrientation(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  const double left = (p1->x - p3->x) * (p2->y - p3->y);
  const double right = (p1->y - p3->y) * (p2->x - p3->x);
  const double det = left - right, size = std::fabs(det);
  // An overflow leaves an infinity or NaN, which fails the second test.
  return {det, size >= kOrientationBound * (std::fabs(left) + std::fabs(right)) + kOrientationTiny &&
                   size <= kOrientationHuge};
}

// Shewchuk's first-stage bound of incircle for doubles, (10 + 96 eps) eps with eps = 2^-53, rounded
// up; and a bound, relative to the sum of the lifts, on what underflow may add to the error.
inline constexpr double kInCircleBound = 1.2e-15;
inline constexpr double kInCircleUnderflow = 0x1p-1000;
} // namespace detail

// -- Point tests ------------------------------------------------------------
// The first stages are here, inline: most calls end in them. Everything after them is in the library.
//
// Twice the signed area of p1 p2 p3: positive when they turn counterclockwise (y axis up), negative
// clockwise, exactly 0 when collinear (coincident points included). The sign is exact; the value
// is orient2d's, rounded to double, so a nonzero value below the double range may come back as 0.
TRX_EXPORTED_INLINE inline double PtOrientation(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  if (!detail::FilterOrientation(p1, p2, p3).decided) return detail::PtOrientationFull(p1, p2, p3);
  // orient2d's first-stage determinant, on the points widened to the working format. The empty asm
  // only makes the compiler load the coordinates into the x87 unit from memory again, instead of
  // moving the copies it holds in SSE registers over through the stack.
  asm("" : "+r"(p1), "+r"(p2), "+r"(p3));
  const long double detleft = (static_cast<long double>(p1->x) - p3->x) * (static_cast<long double>(p2->y) - p3->y);
  const long double detright = (static_cast<long double>(p1->y) - p3->y) * (static_cast<long double>(p2->x) - p3->x);
  return static_cast<double>(detleft - detright);
}
// -1, 0, +1 by the sign of v.
TRX_EXPORTED_INLINE inline int PtOrientationSign(double v) { return v < 0.0 ? -1 : (v > 0.0 ? 1 : 0); }
// -1 when v < -|tol|, +1 when v > |tol|, 0 inside the closed band. tol is an area, not a length.
TRX_EXPORTED_INLINE inline int PtOrientationSign(double v, double tol) {
  const double t = tol < 0.0 ? -tol : tol;
  return v < -t ? -1 : (v > t ? 1 : 0);
}
TRX_EXPORTED_INLINE inline int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  const detail::TOrientationFilter f = detail::FilterOrientation(p1, p2, p3);
  if (f.decided) return f.value > 0 ? 1 : -1;
  return detail::PtOrientationFullSign(p1, p2, p3);
}
TRX_EXPORTED_INLINE inline int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                                                 double tol) {
  return PtOrientationSign(PtOrientation(p1, p2, p3), tol);
}
// 0 when p4 lies strictly inside the circle through a counterclockwise p1 p2 p3 (strictly outside
// for a clockwise one); 1 otherwise, also on the circle and for p4 equal to one of the three. Only
// incircle's sign counts, so a plain double evaluation decides wherever its error bound allows.
TRX_EXPORTED_INLINE inline int InCircleTest(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                                            const T_POINT2D* p4) {
  const double adx = p1->x - p4->x, ady = p1->y - p4->y;
  const double bdx = p2->x - p4->x, bdy = p2->y - p4->y;
  const double cdx = p3->x - p4->x, cdy = p3->y - p4->y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  // An overflow leaves an infinity or NaN in det or permanent, and no comparison below holds.
  const double bound = detail::kInCircleBound * permanent + detail::kInCircleUnderflow * (alift + blift + clift);
  if (det > bound) return 0;
  if (-det > bound) return 1;
  return detail::InCircleTestExact(p1, p2, p3, p4);
}

// -- Bounds ------------------------------------------------------------------
// The splitter and the error bounds of the staged tests, derived from the machine epsilon.
struct TPredicateBounds {
  long double splitter;
  long double resultErrBound;
  long double ccwErrBoundA, ccwErrBoundB, ccwErrBoundC;
  long double o3dErrBoundA, o3dErrBoundB, o3dErrBoundC;
  long double iccErrBoundA, iccErrBoundB, iccErrBoundC;
  long double ispErrBoundA, ispErrBoundB, ispErrBoundC;
};

// Measures the arithmetic in force and sets the bounds; the library runs it once at load.
void InitPredicateBounds();
// The bounds in force (read-only).
const TPredicateBounds& PredicateBounds();

// -- Expansion arithmetic -----------------------------------------------------
// Each answers the length of h. The plain forms may leave zero components in h; the _zeroelim
// forms drop them (a zero sum is one zero component).
// h = e + b; h has room for elen + 1.
int grow_expansion(int elen, const long double* e, long double b, long double* h);
int grow_expansion_zeroelim(int elen, const long double* e, long double b, long double* h);
// h = e + f by repeated growing; h has room for elen + flen. h must not alias e or f.
int expansion_sum(int elen, const long double* e, int flen, const long double* f, long double* h);
int expansion_sum_zeroelim1(int elen, const long double* e, int flen, const long double* f,
                            long double* h);
int expansion_sum_zeroelim2(int elen, const long double* e, int flen, const long double* f,
                            long double* h);
// h = e + f by one merge by magnitude; keeps the strongly nonoverlapping property.
int fast_expansion_sum(int elen, const long double* e, int flen, const long double* f,
                       long double* h);
int fast_expansion_sum_zeroelim(int elen, const long double* e, int flen, const long double* f,
                                long double* h);
// h = e + f by a merge carrying a two-component partial sum; keeps nonoverlapping.
int linear_expansion_sum(int elen, const long double* e, int flen, const long double* f,
                         long double* h);
int linear_expansion_sum_zeroelim(int elen, const long double* e, int flen,
                                  const long double* f, long double* h);
// h = e * b; h has room for 2 * elen.
int scale_expansion(int elen, const long double* e, long double b, long double* h);
int scale_expansion_zeroelim(int elen, const long double* e, long double b, long double* h);
// A copy of e with at most elen components whose largest approximates the sum well.
int compress(int elen, const long double* e, long double* h);
// The floating sum of e's components.
long double estimate(int elen, const long double* e);

// -- Predicates -----------------------------------------------------------------
// Points are arrays of two (2D) or three (3D) working numbers. Every variant but `fast` answers
// with the exact sign of its determinant; `adapt` takes the magnitude bound of the first stage.
// orient2d > 0: pa, pb, pc counterclockwise.
long double orient2dfast(const long double* pa, const long double* pb, const long double* pc);
long double orient2dexact(const long double* pa, const long double* pb, const long double* pc);
long double orient2dslow(const long double* pa, const long double* pb, const long double* pc);
long double orient2dadapt(const long double* pa, const long double* pb, const long double* pc,
                          long double detsum);
long double orient2d(const long double* pa, const long double* pb, const long double* pc);
// orient3d > 0: pd lies below the plane of pa, pb, pc (the side from which they appear clockwise).
long double orient3dfast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd);
long double orient3dexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd);
long double orient3dslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd);
long double orient3dadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, long double permanent);
long double orient3d(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd);
// incircle > 0: pd inside the circle through counterclockwise pa, pb, pc.
long double incirclefast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd);
long double incircleexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd);
long double incircleslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd);
long double incircleadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, long double permanent);
long double incircle(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd);
// insphere > 0: pe inside the sphere through pa, pb, pc, pd of positive orient3d. The exact and
// slow variants keep large expansions on the stack (the slow one about 1.5 megabytes).
long double inspherefast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd, const long double* pe);
long double insphereexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, const long double* pe);
long double insphereslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd, const long double* pe);
long double insphereadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, const long double* pe, long double permanent);
long double insphere(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd, const long double* pe);

// -- Random test values -----------------------------------------------------------
// Drawn from the C library's rand(), three draws a, b, c per call.
long double uniformdoublerand();
long double doublerand();
long double narrowdoublerand();
float uniformfloatrand();
float floatrand();
float narrowfloatrand();

} // namespace Trigal
