#include "StatLib/ChiSquare.h"

#include <cmath>
#include <limits>

namespace StatLib {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kEpsilon = 1e-16;
constexpr int kTerms = 1000;

// x^a e^-x / Gamma(a), the factor both expansions share.
double Front(double a, double x) { return std::exp(a * std::log(x) - x - std::lgamma(a)); }

// P(a, x) by its power series, which converges fast below x = a + 1.
double LowerSeries(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < kTerms && term > sum * kEpsilon; ++n) {
    term *= x / (a + n);
    sum += term;
  }
  return sum * Front(a, x);
}

// Q(a, x) = 1 - P(a, x) by its continued fraction (Lentz's evaluation), which converges fast above
// x = a + 1, where the series would lose its digits to the subtraction from 1.
double UpperFraction(double a, double x) {
  constexpr double kTiny = 1e-300;
  double b = x + 1.0 - a, c = 1.0 / kTiny, d = 1.0 / b, h = d;
  for (int i = 1; i < kTerms; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::abs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::abs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::abs(step - 1.0) < kEpsilon) break;
  }
  return h * Front(a, x);
}

bool UsableFreedom(double freedom) { return std::isfinite(freedom) && freedom > 0.0; }

}  // namespace

double ChiSquareCdf(double x, double freedom) {
  if (!UsableFreedom(freedom) || std::isnan(x)) return kNaN;
  if (x <= 0.0) return 0.0;
  if (x == kInfinity) return 1.0;
  const double a = freedom / 2, half = x / 2;
  return half < a + 1.0 ? LowerSeries(a, half) : 1.0 - UpperFraction(a, half);
}

double ChiSquareQuantile(double p, double freedom) {
  if (!UsableFreedom(freedom) || !(p >= 0.0 && p <= 1.0)) return kNaN;
  if (p == 0.0) return 0.0;
  if (p == 1.0) return kInfinity;
  // Bracketed by doubling and halving, then halved in the logarithm: the quantiles of a few degrees of
  // freedom at small p lie many decades below those at large p.
  double lo = freedom, hi = freedom;
  while (ChiSquareCdf(hi, freedom) < p && hi < 1e300) hi *= 2;
  while (ChiSquareCdf(lo, freedom) >= p && lo > 1e-300) lo /= 2;
  for (int i = 0; i < 200 && hi - lo > 1e-14 * hi; ++i) {
    const double middle = std::sqrt(lo * hi);
    (ChiSquareCdf(middle, freedom) < p ? lo : hi) = middle;
  }
  return std::sqrt(lo * hi);
}

}  // namespace StatLib
