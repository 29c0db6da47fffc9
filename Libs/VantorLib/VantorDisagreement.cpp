#include "VantorLib/VantorDisagreement.h"

#include "StatLib/ChiSquare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

double Cross(const T_POINT2D& o, const T_POINT2D& a, const T_POINT2D& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull's corners (Andrew's monotone chain): the two farthest points are among them.
std::vector<T_POINT2D> HullOf(std::vector<T_POINT2D> points) {
  std::sort(points.begin(), points.end(), [](const T_POINT2D& a, const T_POINT2D& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  if (points.size() < 3) return points;
  std::vector<T_POINT2D> hull(2 * points.size());
  size_t k = 0;
  for (const T_POINT2D& p : points) {  // lower chain
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// StatLib::ChiSquareQuantile(p, freedom), each worked out once a thread: the judge asks for the same few
// (the level over all residuals at each freedom, each point's bound at each count of points) again and
// again, once for every fit it judges and refit it tries while it looks for a slip, and a quantile is
// some hundred evaluations of the distribution, more than the rest of a judgement.
double RememberedQuantile(double p, int32_t freedom) {
  struct TKnown {
    double p;
    int32_t freedom;
    double quantile;
  };
  // Far more than a judge asks for; the list stays short to search.
  constexpr size_t kMostKnown = 256;
  thread_local std::vector<TKnown> known;
  for (const TKnown& k : known)
    if (k.p == p && k.freedom == freedom) return k.quantile;
  const double quantile = StatLib::ChiSquareQuantile(p, freedom);
  if (known.size() >= kMostKnown) known.clear();
  known.push_back({p, freedom, quantile});
  return quantile;
}

}  // namespace

double SpanOf(std::span<const T_POINT2D> pixels) {
  std::vector<T_POINT2D> finite;
  for (const T_POINT2D& p : pixels)
    if (std::isfinite(p.x) && std::isfinite(p.y)) finite.push_back(p);
  const std::vector<T_POINT2D> hull = HullOf(std::move(finite));
  double widest = 0;
  for (size_t i = 0; i < hull.size(); ++i)
    for (size_t j = i + 1; j < hull.size(); ++j)
      widest = std::max(widest, std::hypot(hull[j].x - hull[i].x, hull[j].y - hull[i].y));
  return widest;
}

double AgreedNoisePx(double spanPx) {
  return std::isfinite(spanPx) ? std::max(kClickNoisePx, kSurveyShare * spanPx) : kClickNoisePx;
}

TAgreement JudgeAgreement(std::span<const T_POINT2D> pixels, std::span<const double> residualsPx, int32_t freedom,
                          std::span<const double> redundancies) {
  TAgreement agreement;
  agreement.spanPx = SpanOf(pixels);
  agreement.agreedNoisePx = AgreedNoisePx(agreement.spanPx);
  double squares = 0;
  for (const double residual : residualsPx) squares += residual * residual;
  if (!std::isfinite(squares)) squares = std::numeric_limits<double>::infinity();
  if (freedom <= 0) return agreement;
  agreement.noisePx = std::sqrt(squares / freedom);
  const double variance = agreement.agreedNoisePx * agreement.agreedNoisePx;
  agreement.disagree = !(squares <= RememberedQuantile(kAgreementLevel, freedom) * variance);
  if (redundancies.size() != residualsPx.size()) return agreement;
  const double pointBound = RememberedQuantile(1.0 - (1.0 - kAgreementLevel) / double(residualsPx.size()), 2);
  for (size_t i = 0; i < residualsPx.size() && !agreement.disagree; ++i) {
    if (!(redundancies[i] >= kLeastRedundancy)) continue;
    agreement.disagree = residualsPx[i] * residualsPx[i] > pointBound * variance * redundancies[i];
  }
  return agreement;
}

}  // namespace VantorLib
