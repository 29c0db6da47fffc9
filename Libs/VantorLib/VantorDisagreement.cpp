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

// The convex hull's corners of the finite points (Andrew's monotone chain): the two farthest points are
// among them, and a side of the narrowest band that holds them lies along one of its edges.
std::vector<T_POINT2D> HullOf(std::span<const T_POINT2D> pixels) {
  std::vector<T_POINT2D> points;
  for (const T_POINT2D& p : pixels)
    if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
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
  const std::vector<T_POINT2D> hull = HullOf(pixels);
  double widest = 0;
  for (size_t i = 0; i < hull.size(); ++i)
    for (size_t j = i + 1; j < hull.size(); ++j)
      widest = std::max(widest, std::hypot(hull[j].x - hull[i].x, hull[j].y - hull[i].y));
  return widest;
}

double BandShareOf(std::span<const T_POINT2D> pixels) {
  const std::vector<T_POINT2D> hull = HullOf(pixels);
  if (hull.size() < 3) return 0;
  double narrowest = std::numeric_limits<double>::infinity(), share = 0;
  for (size_t e = 0; e < hull.size(); ++e) {
    const T_POINT2D &a = hull[e], &b = hull[(e + 1) % hull.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const T_POINT2D along{(b.x - a.x) / length, (b.y - a.y) / length};
    double width = 0, low = 0, high = 0;
    for (const T_POINT2D& p : hull) {
      const double dx = p.x - a.x, dy = p.y - a.y, t = dx * along.x + dy * along.y;
      width = std::max(width, std::fabs(dx * along.y - dy * along.x));
      low = std::min(low, t), high = std::max(high, t);
    }
    if (width < narrowest) narrowest = width, share = width / (high - low);
  }
  return share;
}

double AgreedNoisePx(double spanPx, double surveyShare) {
  return std::isfinite(spanPx) ? std::max(kClickNoisePx, surveyShare * spanPx) : kClickNoisePx;
}

double MostAgreeingSquaresPx(int32_t freedom, double spanPx, double surveyShare) {
  if (freedom <= 0) return std::numeric_limits<double>::infinity();
  const double noise = AgreedNoisePx(spanPx, surveyShare);
  return RememberedQuantile(kAgreementLevel, freedom) * (noise * noise);
}

TAgreement JudgeAgreement(std::span<const T_POINT2D> pixels, std::span<const double> residualsPx, int32_t freedom,
                          std::span<const double> redundancies, double surveyShare) {
  TAgreement agreement;
  agreement.spanPx = SpanOf(pixels);
  agreement.agreedNoisePx = AgreedNoisePx(agreement.spanPx, surveyShare);
  agreement.freedom = freedom;
  double squares = 0;
  for (const double residual : residualsPx) squares += residual * residual;
  if (!std::isfinite(squares)) squares = std::numeric_limits<double>::infinity();
  if (freedom <= 0) return agreement;
  agreement.noisePx = std::sqrt(squares / freedom);
  const double variance = agreement.agreedNoisePx * agreement.agreedNoisePx;
  agreement.disagree = !(squares <= MostAgreeingSquaresPx(freedom, agreement.spanPx, surveyShare));
  if (redundancies.size() != residualsPx.size()) return agreement;
  const double pointBound = RememberedQuantile(1.0 - (1.0 - kAgreementLevel) / double(residualsPx.size()), 2);
  for (size_t i = 0; i < residualsPx.size() && !agreement.disagree; ++i) {
    if (!(redundancies[i] >= kLeastRedundancy)) continue;
    agreement.disagree = residualsPx[i] * residualsPx[i] > pointBound * variance * redundancies[i];
  }
  return agreement;
}

double TailFactor(int32_t freedom, double level) {
  if (freedom <= 0) return std::numeric_limits<double>::infinity();
  const double f = freedom;
  return std::sqrt(f * (std::pow(1.0 - level, -2.0 / f) - 1.0));
}

double KnownNoiseTailFactor() { return std::sqrt(-2.0 * std::log(1.0 - kReachLevel)); }

double ReachNoisePx(const TAgreement& agreement, double floorPx) {
  if (agreement.freedom <= 0 || !std::isfinite(agreement.noisePx)) return std::numeric_limits<double>::infinity();
  return std::max(agreement.noisePx * TailFactor(agreement.freedom), floorPx * KnownNoiseTailFactor());
}

double SlipLevel(size_t points, double level) { return 1.0 - (1.0 - level) / double(std::max<size_t>(points, 1)); }

double SlipBound(size_t points, double level) { return RememberedQuantile(SlipLevel(points, level), 2); }

bool BeyondOthersNoise(double squares, double othersNoisePx, int32_t othersFreedom, size_t points) {
  if (othersFreedom <= 0) return false;
  const double student = TailFactor(othersFreedom, SlipLevel(points)) * othersNoisePx;
  return squares > SlipBound(points) * kLeastSlipNoisePx * kLeastSlipNoisePx && squares > student * student;
}

}  // namespace VantorLib
