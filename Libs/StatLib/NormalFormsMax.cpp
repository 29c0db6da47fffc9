#include "StatLib/NormalFormsMax.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace StatLib {

namespace {

using TVector = std::array<double, kMaxNormalDimensions>;

// Directions over the sphere: enough that the integral's own error stays well under the noise bounds'.
constexpr int kDirections = 4096;
constexpr uint64_t kSeed = 0x6f72746976657821;
// The forms shorter than this share of the longest are taken as lying in the span of the others.
constexpr double kSpanTolerance = 1e-10;

// P(|x| > r) for x standard normal in `dimensions` dimensions and its derivative by r (less the chi
// distribution's density), in closed form: a Poisson sum for an even number, erfc with a sum for an odd
// one. The density is the sum's last term times r (times e^(-r^2/2)).
struct TLengthTail {
  double beyond = 0, slope = 0;
};
TLengthTail LengthBeyond(double r, int dimensions) {
  // Past this length every tail taken underflows.
  if (!(r < 40)) return {};
  const double h = r * r / 2, density = std::exp(-h);
  if (dimensions % 2 == 0) {
    double term = 1, last = 0, sum = 0;
    for (int k = 0; k < dimensions / 2; ++k) sum += term, last = term, term *= h / (k + 1);
    return {density * sum, -density * last * r};
  }
  double term = r * std::sqrt(2 / std::numbers::pi), last = std::sqrt(2 / std::numbers::pi) / r, sum = 0;
  for (int k = 1; k < dimensions; k += 2) sum += term, last = term, term *= r * r / (k + 2);
  return {std::erfc(r / std::numbers::sqrt2) + density * sum, -density * last * r};
}

// A standard normal number from two uniform ones (Box-Muller), by the bits of a generator whose
// sequence the language fixes, so every platform takes the same directions.
double Normal(std::mt19937_64& bits) {
  const auto uniform = [&] { return (static_cast<double>(bits() >> 11) + 0.5) * 0x1p-53; };
  const double u = uniform(), v = uniform();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
}

double Length(const double* v, int dimensions) {
  double squares = 0;
  for (int d = 0; d < dimensions; ++d) squares += v[d] * v[d];
  return std::sqrt(squares);
}

// The forms written in an orthonormal basis of the space they span (Gram-Schmidt, twice for
// orthogonality): the vector's part outside that span moves no form, and fewer dimensions leave the
// integral over directions less to average. A form whose part outside the others' span is shorter than
// kSpanTolerance of `longest` adds no dimension.
int InTheirSpan(std::span<const double> forms, int dimensions, double longest, std::vector<TVector>& coordinates) {
  const size_t count = forms.size() / dimensions;
  std::vector<TVector> basis;
  for (size_t p = 0; p < count; ++p) {
    TVector rest{};
    std::copy_n(forms.begin() + p * dimensions, dimensions, rest.begin());
    for (int pass = 0; pass < 2; ++pass)
      for (const TVector& b : basis) {
        double along = 0;
        for (int d = 0; d < dimensions; ++d) along += rest[d] * b[d];
        for (int d = 0; d < dimensions; ++d) rest[d] -= along * b[d];
      }
    const double length = Length(rest.data(), dimensions);
    if (!(length > kSpanTolerance * longest)) continue;
    for (int d = 0; d < dimensions; ++d) rest[d] /= length;
    basis.push_back(rest);
  }
  coordinates.assign(count, TVector{});
  for (size_t p = 0; p < count; ++p)
    for (size_t b = 0; b < basis.size(); ++b)
      for (int d = 0; d < dimensions; ++d) coordinates[p][b] += forms[p * dimensions + d] * basis[b][d];
  return static_cast<int>(basis.size());
}

}  // namespace

double NormalFormsMaxQuantile(std::span<const double> forms, int dimensions, double share) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!(share > 0 && share < 1) || dimensions < 1 || dimensions > kMaxNormalDimensions ||
      forms.size() % dimensions != 0 || forms.size() / dimensions > kMaxNormalForms)
    return kNaN;
  if (!std::all_of(forms.begin(), forms.end(), [](double f) { return std::isfinite(f); })) return kNaN;
  // The longest form, whose tail alone is known in closed form.
  size_t longest = 0;
  double longestLength = 0;
  for (size_t p = 0; p < forms.size() / dimensions; ++p)
    if (const double length = Length(forms.data() + p * dimensions, dimensions); length > longestLength)
      longestLength = length, longest = p;
  std::vector<TVector> coordinates;
  const int rank = InTheirSpan(forms, dimensions, longestLength, coordinates);
  if (rank == 0) return 0.0;
  // Along each direction u the largest form is |x| m(u); P(max > t) is the mean over directions of
  // P(|x| > t / m(u)), the length's tail taken exactly. The longest form alone carries most of it:
  // only what the others add beyond it is averaged (a control variate), which keeps the answer at or
  // above that form's own quantile, as the true one is.
  std::mt19937_64 bits(kSeed);
  // The directions where some other form passes the longest (only they add to its tail): the largest
  // form's reach there and the longest's.
  std::vector<std::array<double, 2>> reach;
  for (int k = 0; k < kDirections; ++k) {
    TVector u{};
    double length = 0;
    while (!(length > 0)) {
      length = 0;
      for (int d = 0; d < rank; ++d) u[d] = Normal(bits), length += u[d] * u[d];
    }
    length = std::sqrt(length);
    double m = 0, alone = 0;
    for (size_t p = 0; p < coordinates.size(); ++p) {
      double along = 0;
      for (int d = 0; d < rank; ++d) along += coordinates[p][d] * u[d];
      m = std::max(m, std::abs(along) / length);
      if (p == longest) alone = std::abs(along) / length;
    }
    if (m > alone) reach.push_back({m, alone});
  }
  // P(max > t) - share and its derivative by t.
  const auto excess = [&](double t) {
    const TLengthTail own = LengthBeyond(t / longestLength, 1);
    double beyond = 0, slope = 0;
    for (const auto& [m, alone] : reach) {
      const TLengthTail most = LengthBeyond(t / m, rank);
      const TLengthTail single = alone > 0 ? LengthBeyond(t / alone, rank) : TLengthTail{};
      beyond += most.beyond - single.beyond;
      slope += most.slope / m - (alone > 0 ? single.slope / alone : 0.0);
    }
    return TLengthTail{own.beyond + beyond / kDirections - share, own.slope / longestLength + slope / kDirections};
  };
  // Newton's steps kept within a bracket found by doubling from the longest form's length, halving
  // it where a step would leave it.
  double low = 0, high = longestLength;
  while (excess(high).beyond > 0) low = high, high *= 2;
  double t = high;
  for (int k = 0; k < 100; ++k) {
    const TLengthTail at = excess(t);
    (at.beyond > 0 ? low : high) = t;
    double next = t - at.beyond / at.slope;
    if (!(next > low && next < high)) next = (low + high) / 2;
    const bool arrived = std::abs(next - t) <= 1e-10 * t;
    t = next;
    if (arrived) break;
  }
  return t;
}

}  // namespace StatLib
