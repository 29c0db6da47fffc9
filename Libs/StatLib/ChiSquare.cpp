#include "StatLib/ChiSquare.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace StatLib {

namespace {

static_assert(LDBL_MANT_DIG == 64, "the sums are carried in the x87 extended format");

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr long double kEpsilon = LDBL_EPSILON;

// Both expansions need terms up to a few square roots of `a` past their start: their terms near
// x = a shrink like exp(-n^2 / 2a). This bound leaves them room at every degree of freedom accepted.
long double MaxTerms(long double a) { return 1000.0L + 40.0L * std::sqrt(a); }

// log(1 + d) - d, whose two terms cancel for small d.
long double Log1pMinus(long double d) {
  if (std::fabs(d) >= 0.1L) return std::log1p(d) - d;
  long double power = d * d, sum = 0.0L;
  for (int k = 2; k < 40 && std::fabs(power) > kEpsilon * std::fabs(sum) / 4; ++k, power *= -d)
    sum -= power / k;
  return sum;
}

// Stirling's series for log Gamma(a) - ((a - 1/2) log a - a + log(2 pi) / 2), a >= 20: the last term
// kept is below 1e-21 there.
long double StirlingRemainder(long double a) {
  static constexpr long double kCoefficients[] = {1.0L / 12,    -1.0L / 360,         1.0L / 1260,
                                                  -1.0L / 1680, 1.0L / 1188,         -691.0L / 360360,
                                                  1.0L / 156,   -3617.0L / 122400};
  const long double inverse2 = 1.0L / (a * a);
  long double power = 1.0L / a, sum = 0.0L;
  for (const long double c : kCoefficients) {
    sum += c * power;
    power *= inverse2;
  }
  return sum;
}

// x^a e^-x / Gamma(a), the factor both expansions share. For larger a its logarithm is a difference of
// terms of size a log a, whose rounding would cost digits: it is taken about x = a instead, where only
// a * (log(1 + d) - d), d = (x - a) / a, and Stirling's small remainder are rounded.
long double Front(long double a, long double x) {
  if (a < 20) return std::exp(a * std::log(x) - x - std::lgamma(a));
  const long double d = (x - a) / a;
  const long double shape = d < -0.5L ? std::log(x / a) - d : Log1pMinus(d);
  return std::sqrt(a / (2 * std::numbers::pi_v<long double>)) * std::exp(a * shape - StirlingRemainder(a));
}

// P(a, x) by its power series, which converges fast below x = a + 1.
long double LowerSeries(long double a, long double x) {
  long double term = 1.0L / a, sum = term;
  const long double terms = MaxTerms(a);
  for (long double n = 1; n < terms && term > sum * kEpsilon; ++n) {
    term *= x / (a + n);
    sum += term;
  }
  return sum * Front(a, x);
}

// Q(a, x) = 1 - P(a, x) by its continued fraction (Lentz's evaluation), which converges fast above
// x = a + 1, where the series would lose its digits to the subtraction from 1.
long double UpperFraction(long double a, long double x) {
  constexpr long double kTiny = 1e-4000L;
  long double b = x + 1.0L - a, c = 1.0L / kTiny, d = 1.0L / b, h = d;
  const long double terms = MaxTerms(a);
  for (long double i = 1; i < terms; ++i) {
    const long double an = -i * (i - a);
    b += 2.0L;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0L / d;
    const long double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0L) < kEpsilon) break;
  }
  return h * Front(a, x);
}

bool UsableFreedom(double freedom) { return freedom > 0.0 && freedom <= kMaxChiSquareFreedom; }

// P(a, x), or Q(a, x) = 1 - P(a, x) when `upper`: each is taken from the expansion that holds its
// digits there, so a tail near 0 keeps its relative precision.
long double Tail(long double a, long double x, bool upper) {
  if (x < a + 1) {
    const long double lower = LowerSeries(a, x);
    return upper ? 1.0L - lower : lower;
  }
  const long double fraction = UpperFraction(a, x);
  return upper ? fraction : 1.0L - fraction;
}

}  // namespace

double ChiSquareCdf(double x, double freedom) {
  if (!UsableFreedom(freedom) || std::isnan(x)) return kNaN;
  if (x <= 0.0) return 0.0;
  if (x == kInfinity) return 1.0;
  return static_cast<double>(Tail(freedom / 2.0L, x / 2.0L, /*upper=*/false));
}

double ChiSquareQuantile(double p, double freedom) {
  if (!UsableFreedom(freedom) || !(p >= 0.0 && p <= 1.0)) return kNaN;
  if (p == 0.0) return 0.0;
  if (p == 1.0) return kInfinity;
  // Above the median the upper tail is matched, 1 - p exactly (p >= 0.5): the lower one, near 1 there,
  // would hide the digits of the difference.
  const bool upper = p > 0.5;
  const long double a = freedom / 2.0L, target = upper ? 1.0 - p : p;
  const auto below = [&](long double x) {
    const long double tail = Tail(a, x / 2, upper);
    return upper ? tail > target : tail < target;
  };
  // The search runs in extended precision, whose range holds the quantiles of the smallest degrees of
  // freedom (at 0.001 of them most lie far below the doubles): bracketed by doubling above and by
  // squared factors below, then halved in the logarithm.
  constexpr long double kSmallest = std::numeric_limits<double>::denorm_min();
  if (!below(kSmallest)) return static_cast<double>(kSmallest);
  long double lo = freedom, hi = freedom;
  while (below(hi) && hi < 1e300L) hi *= 2;
  for (long double factor = 0.5L; !below(lo); factor *= factor) lo = std::max(lo * factor, kSmallest);
  for (int i = 0; i < 200 && hi - lo > 1e-17L * hi; ++i) {
    const long double middle = std::sqrt(lo * hi);
    (below(middle) ? lo : hi) = middle;
  }
  return static_cast<double>(std::sqrt(lo * hi));
}

}  // namespace StatLib
