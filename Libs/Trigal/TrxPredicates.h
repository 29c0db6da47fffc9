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

#include "Fundal/FundalTypes.h"

static_assert(LDBL_MANT_DIG == 64, "the predicates need the 80-bit extended format");

namespace Trigal {

using Fundal::T_POINT2D;

// -- Point tests ------------------------------------------------------------
// Twice the signed area of p1 p2 p3: positive when they turn counterclockwise (y axis up), negative
// clockwise, exactly 0 when collinear (coincident points included). The sign is exact; the value
// is rounded to double, so a nonzero value below the double range may come back as 0.
double PtOrientation(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3);
// -1, 0, +1 by the sign of v.
int PtOrientationSign(double v);
// -1 when v < -|tol|, +1 when v > |tol|, 0 inside the closed band. tol is an area, not a length.
int PtOrientationSign(double v, double tol);
int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3);
int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3, double tol);
// 0 when p4 lies strictly inside the circle through a counterclockwise p1 p2 p3 (strictly outside
// for a clockwise one); 1 otherwise, also on the circle and for p4 equal to one of the three.
int InCircleTest(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                 const T_POINT2D* p4);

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
