// The tail of the largest of several linear forms of one standard normal vector taken at once: how far
// a fit's errors may carry the worst of the quantities a user gets from it. The forms share the
// vector, so their tails overlap; summing them (Bonferroni) overstates the tail by up to their number.
#pragma once

#include <span>

namespace StatLib {

// The most forms and the most dimensions the function takes.
inline constexpr int kMaxNormalForms = 64;
inline constexpr int kMaxNormalDimensions = 8;

// The t at which P(max_p |forms[p] . x| > t) = share, for x standard normal in `dimensions` dimensions;
// `forms` holds the forms one after another, `dimensions` numbers each. To a few thousandths
// relative (exact for forms along one line): the vector's length is integrated exactly over directions
// taken by a fixed sequence, so the answer is the same on every run, and never below the longest
// form's own quantile. About a millisecond. 0 where every form is 0; NaN where share lies outside (0, 1), a form is
// not finite, or the counts exceed the limits above.
double NormalFormsMaxQuantile(std::span<const double> forms, int dimensions, double share);

}  // namespace StatLib
