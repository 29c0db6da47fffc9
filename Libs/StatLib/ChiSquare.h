// The chi-square distribution for up to ten million degrees of freedom, whole or not: what a
// least-squares fit needs for the confidence region of its parameters (the sum of squares may grow by
// a quantile times the noise's variance) and for a confidence bound on a variance estimated from a sum
// of squares with few degrees of freedom.
#pragma once

namespace StatLib {

// The most degrees of freedom the functions take: their cost grows with the square root of the
// number (a quantile at the most takes some milliseconds), and no fit has more observations.
inline constexpr double kMaxChiSquareFreedom = 1e7;

// P(X <= x) for X chi-square distributed with `freedom` degrees of freedom, the regularised lower
// incomplete gamma function P(freedom / 2, x / 2), to a few units of the last place of a double
// (relative) at every degree of freedom taken. 0 for x <= 0, 1 for x = infinity; NaN when freedom is
// not positive or exceeds kMaxChiSquareFreedom, or x is NaN.
double ChiSquareCdf(double x, double freedom);

// The x where ChiSquareCdf(x, freedom) = p, to about 1e-13 relative, as the double holds it: a
// quantile below the smallest normal double is a subnormal one (few degrees of freedom put most
// quantiles there), and one below the smallest positive double (4.9e-324) answers that double, so a
// positive p never answers 0. 0 for p = 0, infinity for p = 1; NaN when p lies outside [0, 1] or
// freedom is not positive or exceeds kMaxChiSquareFreedom. Some hundred evaluations of the
// distribution function.
double ChiSquareQuantile(double p, double freedom);

}  // namespace StatLib
