// Small numeric tools: real roots of a quadratic, table interpolation, the minimum of a function of one
// variable, and an affine georeferencing between two plane systems fitted to control points.
// Sums that feed a single result are formed in 80-bit extended precision.
#pragma once

#include <cstdint>

namespace Toolra {

// The real roots of a*t^2 + b*t + c = 0; answers how many were stored (0, 1 or 2). Two roots come in
// ascending order and a double root is reported twice; a = 0 gives the root of the linear equation,
// a = b = 0 none. A negative discriminant sets both places to 0; otherwise places not filled keep their
// old contents.
int32_t QuadraticRealRoots(double a, double b, double c, double (&roots)[2]);

// Interpolates the table (abscissas ascending, *n points) at each of the *valueCount entries of `values`,
// overwriting them. Method 1 is linear; method 2 a step weighted by *f (in [0, 1]): y[i]*(1-f) + y[j]*f.
// Entries below the first abscissa, and entries that are not numbers, become *below; entries above the
// last *above. Answers 1 when done; 0, with the values untouched, for another method, for method 2 with
// f outside [0, 1], for an empty table or for a missing pointer.
int32_t Approx(const double* abscissas, const double* ordinates, const uint32_t* n, double* values,
               const uint32_t* valueCount, const uint32_t* method, const double* below,
               const double* above, const double* f);

using FnMinimumFunction = double (*)(double x, void* user);

// Brent's minimum search without derivatives on [a, b] (Forsythe, Malcolm and Moler's fmin with a
// relative accuracy of 1e-5). Answers the abscissa of the minimum found, or NaN for a null function and
// when the search has not converged after 10,000 evaluations (a function that answers NaN, or a zero
// tolerance with the minimum at 0).
double FnMinimum(double a, double b, FnMinimumFunction function, void* user, double tolerance);

// Control points known in two plane systems: (x[k], y[k]) in the first, (X[k], Y[k]) in the second.
struct grsControlPoints {
  int32_t count;
  double* x;
  double* y;
  double* X;
  double* Y;
};

// Each triple (c0, c1, c2) means value = c0 + c1*p + c2*q.
struct grsGeoRefCoeffs {
  double XFromxy[3];
  double YFromxy[3];
  double xFromXY[3];
  double yFromXY[3];
};

// A new set with count n and four zeroed arrays of n doubles; null when memory runs out or n < 0.
grsControlPoints* grsAllocControlPoints(int32_t n);
// Frees a set made by grsAllocControlPoints; null is allowed.
void grsFreeControlPoints(grsControlPoints* set);

// Least-squares fit of the four triples. 0 when all four were computed; -1 for a null pointer, fewer
// than three points, or points that do not determine the fit (all on one line). When the second system's
// points alone are degenerate, XFromxy and YFromxy are already written.
int32_t grsComputeGeoRefEquations(const grsControlPoints* set, grsGeoRefCoeffs* coeffs);

// result1 := t1 applied to (p, q), result2 := t2 applied to (p, q). Answers 0; -1 for a null pointer.
int32_t grsGeoRef(double p, double q, double* result1, double* result2, const double (&t1)[3],
                  const double (&t2)[3]);

} // namespace Toolra
