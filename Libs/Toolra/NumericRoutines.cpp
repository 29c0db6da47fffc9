/*
 * Holds four independent groups of numeric helpers: real roots of a quadratic, table
 * interpolation, a one-dimensional minimum search, and least-squares fitting of affine coordinate
 * transforms. None keeps state between calls. For the transforms, control points are allocated,
 * filled by the caller and fitted in both directions, and the resulting coefficient triples are
 * then applied point by point.
 */
#include "Toolra/NumericRoutines.h"

#include "Toolra/TMakeAllocSafe.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Toolra {

// -- Quadratic ----------------------------------------------------------------

int32_t QuadraticRealRoots(double a, double b, double c, double (&roots)[2]) {
  // The products are formed in long double so that less is lost when b*b and 4ac nearly cancel.
  const auto discriminant = static_cast<double>(static_cast<long double>(b) * b - 4.0L * a * c);
  if (discriminant < 0) {
    roots[0] = roots[1] = 0;
    return 0;
  }
  const double s = std::sqrt(discriminant);
  // The two roots are formed as q/a and c/q so that neither subtracts nearly equal numbers.
  const double q = -0.5 * (b + (b >= 0 ? s : -s));
  int32_t k = 0;
  // For 1, -3, 2 the discriminant is 1 and q is 2, giving 2 and 1, swapped into ascending order.
  // With a zero, only c/q remains: 0, 2, -4 gives q = -2 and the root 2. A double root is stored
  // twice unless it is 0, when q is 0 and only q/a counts. Entries beyond the returned count are
  // not written.
  if (a != 0) roots[k++] = q / a;
  if (q != 0) roots[k++] = c / q;
  if (k == 2 && roots[0] > roots[1]) std::swap(roots[0], roots[1]);
  return k;
}

// -- Interpolation ------------------------------------------------------------

namespace {

// Looks up one value by binary search; xs must be ascending and n at least 1. Method 1 is linear;
// otherwise the result is a fixed blend of the two neighbours, so ordinates 10 and 20 with f =
// 0.25 give 12.5 anywhere between them.
double Interpolate(const double* xs, const double* ys, uint32_t n, double v, uint32_t method, double f,
                   double below, double above) {
  if (!(v >= xs[0])) return below; // also for NaN
  if (v > xs[n - 1]) return above;
  uint32_t i = 0;
  uint32_t j = n - 1;
  // Throughout the loop xs[i] <= v <= xs[j], and it ends with i and j adjacent, or equal when n is
  // 1.
  while (i + 1 < j) {
    const uint32_t m = i + (j - i) / 2;
    if (v >= xs[m]) i = m;
    else j = m;
  }
  // Exact hits return the table's own ordinate, the last one where abscissas repeat. They also
  // keep the division below from meeting two equal abscissas.
  if (v == xs[j]) return ys[j];
  if (v == xs[i]) return ys[i];
  if (method == 1) return ys[i] + (ys[j] - ys[i]) * (v - xs[i]) / (xs[j] - xs[i]);
  return ys[i] * (1 - f) + ys[j] * f;
}

} // namespace

// Replaces each entry of values by its interpolated ordinate, in place. All arguments are checked
// before the first write, so an answer of 0 leaves values untouched; a count of 0 succeeds even
// with a null values pointer.
int32_t Approx(const double* abscissas, const double* ordinates, const uint32_t* n, double* values,
               const uint32_t* valueCount, const uint32_t* method, const double* below,
               const double* above, const double* f) {
  if (n == nullptr || valueCount == nullptr || method == nullptr || below == nullptr || above == nullptr)
    return 0;
  if (*method != 1 && *method != 2) return 0;
  double weight = 0;
  if (*method == 2) {
    // The negated range test also rejects NaN. Method 1 never reads f, so it may be null there.
    if (f == nullptr || !(*f >= 0 && *f <= 1)) return 0;
    weight = *f;
  }
  if (*n == 0 || abscissas == nullptr || ordinates == nullptr) return 0;
  if (*valueCount != 0 && values == nullptr) return 0;
  for (uint32_t k = 0; k < *valueCount; ++k)
    values[k] = Interpolate(abscissas, ordinates, *n, values[k], *method, weight, *below, *above);
  return 1;
}

// -- Minimum ------------------------------------------------------------------

namespace {

// Ends a search whose interval does not shrink to the tolerance; FnMinimum then answers NaN.
constexpr int kMaxMinimumSteps = 10000;

struct BrentPoint {
  double x;
  double fx;
};

} // namespace

// Brent's method: x is the best point so far, w the second best and v the earlier w, while a and b
// bracket the minimum. Each step calls the function once.
double FnMinimum(double a, double b, FnMinimumFunction function, void* user, double tolerance) {
  if (function == nullptr) return std::numeric_limits<double>::quiet_NaN();
  // The golden section fraction, about 0.381966: on the interval 0 to 1 the search starts there.
  const double c = (3 - std::sqrt(5.0)) / 2;
  const double eps = 1e-5; // sqrt(1e-10), in place of the square root of the machine epsilon
  const double tol3 = tolerance / 3;

  BrentPoint x{a + c * (b - a), 0};
  x.fx = function(x.x, user);
  BrentPoint w = x;
  BrentPoint v = x;
  double d = 0;
  double e = 0;
  for (int step = 0; step < kMaxMinimumSteps; ++step) {
    const double xm = (a + b) / 2;
    const double tol1 = eps * std::fabs(x.x) + tol3;
    const double t2 = 2 * tol1;
    // Equivalent to the farther end of the bracket lying within t2 of x.
    if (std::fabs(x.x - xm) <= t2 - (b - a) / 2) return x.x;

    double p = 0, q = 0, r = 0;
    if (std::fabs(e) > tol1) { // fit a parabola through x, w and v
      r = (x.x - w.x) * (x.fx - v.fx);
      q = (x.x - v.x) * (x.fx - w.fx);
      p = (x.x - v.x) * q - (x.x - w.x) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      else q = -q;
      r = e;
      e = d;
    }
    // The parabola's step is refused unless it is shorter than half the step before last and lands
    // inside the bracket. On the first pass p, q and r are all 0, so golden section is taken.
    if (std::fabs(p) >= std::fabs(q * r / 2) || q * (a - x.x) >= p || q * (b - x.x) <= p) {
      e = x.x < xm ? b - x.x : a - x.x; // golden section
      d = c * e;
    } else {
      d = p / q;
      const double u = x.x + d;
      if (u - a < t2 || b - u < t2) d = x.x >= xm ? -tol1 : tol1;
    }

    // A trial point stays at least tol1 away from x, since closer values would differ by little
    // more than rounding.
    BrentPoint u{std::fabs(d) >= tol1 ? x.x + d : (d > 0 ? x.x + tol1 : x.x - tol1), 0};
    u.fx = function(u.x, user);
    if (u.fx >= x.fx) {
      if (u.x < x.x) a = u.x;
      else b = u.x;
    }
    // Not an else: on a tie both blocks run and the bracket closes to the stretch between u and
    // the old x.
    if (u.fx <= x.fx) {
      if (u.x < x.x) b = x.x;
      else a = x.x;
      v = w;
      w = x;
      x = u;
    } else if (u.fx <= w.fx || w.x == x.x) {
      v = w;
      w = u;
    } else if (u.fx <= v.fx || v.x == x.x || v.x == w.x) {
      v = u;
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// -- Georeferencing -----------------------------------------------------------

grsControlPoints* grsAllocControlPoints(int32_t n) {
  if (n < 0) return nullptr;
  TMakeAllocSafe guard;
  grsControlPoints* set = NewNoThrow<grsControlPoints>();
  if (set == nullptr) return nullptr;
  set->count = n;
  set->x = NewArrayNoThrow<double>(n);
  // After the first failure every later pointer is set to null, so testing Y covers all four and
  // the cleanup never meets an unset pointer.
  set->y = set->x ? NewArrayNoThrow<double>(n) : nullptr;
  set->X = set->y ? NewArrayNoThrow<double>(n) : nullptr;
  set->Y = set->X ? NewArrayNoThrow<double>(n) : nullptr;
  if (set->Y == nullptr) {
    grsFreeControlPoints(set);
    return nullptr;
  }
  return set;
}

// Accepts a partly built set, because delete[] ignores null; the arrays go before the struct that
// holds their pointers.
void grsFreeControlPoints(grsControlPoints* set) {
  if (set == nullptr) return;
  delete[] set->x;
  delete[] set->y;
  delete[] set->X;
  delete[] set->Y;
  delete set;
}

namespace {

using Extended = long double;

// The 3x3 normal equations of value = c0 + c1*p + c2*q over the points; the right-hand sides are formed
// per fitted value.
class NormalEquations {
public:
  // The arrays are kept by pointer, not copied, so they must outlive this object: Solve reads them
  // again.
  NormalEquations(const double* p, const double* q, int32_t n) : p_(p), q_(q), n_(n) {
    Extended sp = 0, sq = 0, spp = 0, spq = 0, sqq = 0;
    for (int32_t k = 0; k < n; ++k) {
      sp += p[k];
      sq += q[k];
      spp += Extended{p[k]} * p[k];
      spq += Extended{p[k]} * q[k];
      sqq += Extended{q[k]} * q[k];
    }
    m_[0][0] = n;
    m_[0][1] = m_[1][0] = sp;
    m_[0][2] = m_[2][0] = sq;
    m_[1][1] = spp;
    m_[1][2] = m_[2][1] = spq;
    m_[2][2] = sqq;
    determinant_ = static_cast<double>(Determinant(m_));
  }

  // Must hold before Solve, which divides by the determinant; points on one line make it zero,
  // apart from rounding.
  bool Solvable() const { return determinant_ != 0; }

  // Cramer's rule for the values `v` at the points.
  void Solve(const double* v, double (&triple)[3]) const {
    Extended rhs[3] = {0, 0, 0};
    for (int32_t k = 0; k < n_; ++k) {
      rhs[0] += v[k];
      rhs[1] += Extended{p_[k]} * v[k];
      rhs[2] += Extended{q_[k]} * v[k];
    }
    // Points (0,0), (1,0), (0,1) with values 5, 7, 8 give determinant 1 and right-hand sides 20,
    // 7, 8, hence the triple 5, 2, 3.
    for (int column = 0; column < 3; ++column) {
      Extended replaced[3][3];
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) replaced[row][col] = col == column ? rhs[row] : m_[row][col];
      triple[column] = static_cast<double>(Determinant(replaced) / determinant_);
    }
  }

private:
  static Extended Determinant(const Extended (&m)[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }

  const double* p_;
  const double* q_;
  int32_t n_;
  Extended m_[3][3];
  double determinant_;
};

} // namespace

int32_t grsComputeGeoRefEquations(const grsControlPoints* set, grsGeoRefCoeffs* coeffs) {
  if (set == nullptr || coeffs == nullptr || set->count < 3) return -1;
  if (!set->x || !set->y || !set->X || !set->Y) return -1;
  const NormalEquations forward(set->x, set->y, set->count);
  if (!forward.Solvable()) return -1;
  forward.Solve(set->X, coeffs->XFromxy);
  forward.Solve(set->Y, coeffs->YFromxy);
  // The reverse direction is a fit of its own with the roles swapped, not the inverse of the
  // first, so a round trip is inexact when the points do not fit exactly. A failure here leaves
  // the forward coefficients already written.
  const NormalEquations backward(set->X, set->Y, set->count);
  if (!backward.Solvable()) return -1;
  backward.Solve(set->x, coeffs->xFromXY);
  backward.Solve(set->y, coeffs->yFromXY);
  return 0;
}

// The triples decide the direction: XFromxy and YFromxy carry x, y to X, Y. With the triple 5, 2,
// 3 the point (1, 1) gives 10. Since p and q are passed by value, the results may overwrite the
// caller's own coordinates.
int32_t grsGeoRef(double p, double q, double* result1, double* result2, const double (&t1)[3],
                  const double (&t2)[3]) {
  if (result1 == nullptr || result2 == nullptr) return -1;
  *result1 = t1[0] + t1[1] * p + t1[2] * q;
  *result2 = t2[0] + t2[1] * p + t2[2] * q;
  return 0;
}

} // namespace Toolra
