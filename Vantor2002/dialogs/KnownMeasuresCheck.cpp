#include "dialogs/KnownMeasuresCheck.h"

#include "StatLib/ChiSquare.h"
#include "dialogs/KnownLengths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace Vantor {

namespace {

// The fit works on logarithms of lengths, so each residual is a relative misfit and its spread the
// relative spread of its measure, whatever the image's scale.
struct TSegment {
  std::size_t index = 0;  // among the measures given
  double logMetres = 0, logPixels = 0;
  double shareX = 0;  // cos^2 of the segment's angle to the x axis: its squared extent's share along x
  double weight = 0;  // 1 / its relative variance
};

std::optional<TSegment> SegmentOf(const VantorLib::VantorRctfdMeasure& m, std::size_t index) {
  const double dx = m.p2.x - m.p1.x, dy = m.p2.y - m.p1.y, pixels = std::hypot(dx, dy);
  if (!(pixels > 0) || !std::isfinite(pixels) || !(m.length > 0) || !std::isfinite(m.length))
    return std::nullopt;
  const double clicks = std::sqrt(2.0) * kMeasureClickPixels / pixels,
               measuring = kLengthMeasuringMetres / m.length;
  const double variance = clicks * clicks + measuring * measuring;
  const double shareX = std::clamp(dx * dx / (pixels * pixels), 0.0, 1.0);
  return TSegment{index, std::log(m.length), std::log(pixels), shareX, 1 / variance};
}

// The scales fitted to a set of segments: sx^2 = exp(logA), sy^2 = exp(logB), equal where the
// segments do not fix each axis on its own.
struct TScaleFit {
  int params = 0;
  double logA = 0, logB = 0;
  double misfit = 0;  // the weighted sum of squared residuals
  int freedom = 0;    // segments less parameters

  void SetScales(double newLogA, double newLogB) {
    logA = newLogA, logB = newLogB;
    a_ = std::exp(logA), b_ = std::exp(logB);
  }
  // The logarithm of the metres the scales give `s`, and its slopes along logA and logB.
  double LogMetres(const TSegment& s, double* slopeA = nullptr, double* slopeB = nullptr) const {
    const double alongX = a_ * s.shareX, alongY = b_ * (1 - s.shareX);
    if (slopeA != nullptr) *slopeA = 0.5 * alongX / (alongX + alongY);
    if (slopeB != nullptr) *slopeB = 0.5 * alongY / (alongX + alongY);
    return s.logPixels + 0.5 * std::log(alongX + alongY);
  }
  double Residual(const TSegment& s) const { return s.logMetres - LogMetres(s); }

 private:
  double a_ = 1, b_ = 1;  // the squared scales, kept beside their logarithms for the many lengths
};

double Misfit(const TScaleFit& fit, std::span<const TSegment> segments) {
  double sum = 0;
  for (const TSegment& s : segments) sum += s.weight * std::pow(fit.Residual(s), 2);
  return sum;
}

// Whether the segments fix each axis scale to kLoosestAxisScale under `fit`'s scales. The information on
// (log sx^2, log sy^2) is a quarter of sum w [u^2, u v; u v, v^2], u a segment's share of its squared
// length along x under the scales and v = 1 - u, whose determinant is a sixteenth of W V: W the weights'
// sum, V their weighted spread of u about its mean. The variance of log sx is then sum w v^2 / (W V),
// of log sy likewise.
bool FixesBothAxes(std::span<const TSegment> segments, const TScaleFit& fit) {
  const auto shareOf = [&fit](const TSegment& s) {
    double alongX = 0, alongY = 0;
    fit.LogMetres(s, &alongX, &alongY);
    return 2 * alongX;
  };
  double total = 0, mean = 0;
  for (const TSegment& s : segments) total += s.weight, mean += s.weight * shareOf(s);
  if (!(total > 0)) return false;
  mean /= total;
  double spread = 0, alongX = 0, alongY = 0;
  for (const TSegment& s : segments) {
    const double u = shareOf(s);
    spread += s.weight * (u - mean) * (u - mean);
    alongX += s.weight * u * u;
    alongY += s.weight * (1 - u) * (1 - u);
  }
  const double bound = kLoosestAxisScale * kLoosestAxisScale * total * spread;
  return spread > 0 && alongY <= bound && alongX <= bound;
}

TScaleFit OneScale(std::span<const TSegment> segments) {
  double total = 0, sum = 0;
  for (const TSegment& s : segments) total += s.weight, sum += s.weight * (s.logMetres - s.logPixels);
  TScaleFit fit;
  fit.params = 1;
  fit.freedom = static_cast<int>(segments.size()) - 1;
  if (!(total > 0)) return fit;
  fit.SetScales(2 * sum / total, 2 * sum / total);
  fit.misfit = Misfit(fit, segments);
  return fit;
}

// The squared lengths are linear in the squared scales: their least-squares fit, each length's misfit
// relative, starts Gauss-Newton on the logarithms, which then settles in a step or two. Where that fit
// asks for a scale that is not positive, no two scales give the lengths: Gauss-Newton from the one scale
// then heads for the least misfit they can have, one scale near zero.
TScaleFit TwoScales(std::span<const TSegment> segments, const TScaleFit& one) {
  TScaleFit fit = one;
  fit.params = 2;
  fit.freedom -= 1;
  double n00 = 0, n01 = 0, n11 = 0, g0 = 0, g1 = 0;
  for (const TSegment& s : segments) {
    const double relative = std::exp(2 * (s.logPixels - s.logMetres)), x = relative * s.shareX,
                 y = relative * (1 - s.shareX);
    n00 += s.weight * x * x, n01 += s.weight * x * y, n11 += s.weight * y * y;
    g0 += s.weight * x, g1 += s.weight * y;
  }
  if (const double det = n00 * n11 - n01 * n01; det > 0) {
    const double a = (n11 * g0 - n01 * g1) / det, b = (n00 * g1 - n01 * g0) / det;
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b)) {
      TScaleFit linear = fit;
      linear.SetScales(std::log(a), std::log(b));
      linear.misfit = Misfit(linear, segments);
      if (linear.misfit <= fit.misfit) fit = linear;
    }
  }
  for (int iteration = 0; iteration < 50; ++iteration) {
    n00 = n01 = n11 = g0 = g1 = 0;
    for (const TSegment& s : segments) {
      double ja = 0, jb = 0;
      const double r = s.logMetres - fit.LogMetres(s, &ja, &jb);
      n00 += s.weight * ja * ja, n01 += s.weight * ja * jb, n11 += s.weight * jb * jb;
      g0 += s.weight * ja * r, g1 += s.weight * jb * r;
    }
    const double det = n00 * n11 - n01 * n01;
    if (!(det > 0)) break;
    double stepA = (n11 * g0 - n01 * g1) / det, stepB = (n00 * g1 - n01 * g0) / det;
    TScaleFit next = fit;
    for (int halving = 0; halving < 30; ++halving, stepA /= 2, stepB /= 2) {
      next.SetScales(fit.logA + stepA, fit.logB + stepB);
      next.misfit = Misfit(next, segments);
      if (next.misfit <= fit.misfit) break;
    }
    if (!(next.misfit <= fit.misfit)) break;
    const bool settled = std::abs(stepA) + std::abs(stepB) < 1e-12;
    fit = next;
    if (settled) break;
  }
  return fit;
}

// Two scales where the segments fix both, judged at one scale and again at the two fitted: lengths a
// tenth apart on nearly parallel segments fit two scales thousands of times apart, where the segments
// fix nothing.
TScaleFit FitScales(std::span<const TSegment> segments) {
  const TScaleFit one = OneScale(segments);
  if (!FixesBothAxes(segments, one)) return one;
  const TScaleFit two = TwoScales(segments, one);
  return FixesBothAxes(segments, two) ? two : one;
}

// The leverage of each segment on `fit`: how much of its own residual the fit takes up.
std::vector<double> Leverages(const TScaleFit& fit, std::span<const TSegment> segments) {
  std::vector<double> leverages;
  leverages.reserve(segments.size());
  double n00 = 0, n01 = 0, n11 = 0;
  std::vector<std::pair<double, double>> slopes;
  slopes.reserve(segments.size());
  for (const TSegment& s : segments) {
    double ja = 1, jb = 0;  // one scale: the slope along its logarithm
    if (fit.params == 2) fit.LogMetres(s, &ja, &jb);
    slopes.emplace_back(ja, jb);
    n00 += s.weight * ja * ja, n01 += s.weight * ja * jb, n11 += s.weight * jb * jb;
  }
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const auto [ja, jb] = slopes[k];
    const double w = segments[k].weight;
    if (fit.params == 1) {
      leverages.push_back(w / n00);
      continue;
    }
    const double det = n00 * n11 - n01 * n01;
    leverages.push_back(det > 0 ? w * (n11 * ja * ja - 2 * n01 * ja * jb + n00 * jb * jb) / det : 1.0);
  }
  return leverages;
}

// The most misfit the segments may show at `freedom` and still agree; the quantiles of the sets users
// give are kept.
double Bound(int freedom) {
  static const std::array<double, 65> kBounds = [] {
    std::array<double, 65> bounds{};
    for (std::size_t f = 1; f < bounds.size(); ++f)
      bounds[f] = StatLib::ChiSquareQuantile(kMeasuresLevel, static_cast<double>(f));
    return bounds;
  }();
  if (freedom < 1) return 0.0;
  return static_cast<std::size_t>(freedom) < kBounds.size()
             ? kBounds[static_cast<std::size_t>(freedom)]
             : StatLib::ChiSquareQuantile(kMeasuresLevel, freedom);
}

// Segments that only just fix the scales agree, unless no positive scales give them: their misfit is
// then judged as a length to spare would be.
bool Agree(const TScaleFit& fit) { return fit.misfit <= Bound(std::max(fit.freedom, 1)); }

std::vector<TSegment> Without(std::span<const TSegment> segments, std::size_t k) {
  std::vector<TSegment> rest(segments.begin(), segments.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
  return rest;
}

// The next segments to name from `segments`, which disagree under `fit`: their positions in
// `segments`, each with the metres the rest make of it, and the fit of the rest where it is known.
struct TNaming {
  std::vector<std::pair<std::size_t, double>> named;
  std::optional<TScaleFit> rest;
};
TNaming NextToName(const TScaleFit& fit, std::span<const TSegment> segments) {
  const std::vector<double> leverages = Leverages(fit, segments);
  // Leaving a segment out lowers the misfit by about w r^2 / (1 - h) under the same model (exactly where
  // the model is linear), so only a segment that lowers it by half of what the rest must lose is fitted
  // again without it; and a segment of high leverage, which may change the model the rest take.
  const double passing = 0.5 * (fit.misfit - Bound(fit.freedom - 1));
  TNaming next;
  std::size_t worst = segments.size();
  double worstDrop = -1;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const double free = 1 - leverages[k];
    const double drop =
        free > 1e-9 ? segments[k].weight * std::pow(fit.Residual(segments[k]), 2) / free : 0.0;
    if (free > 1e-9 && drop > worstDrop) worst = k, worstDrop = drop;
    if (leverages[k] <= 0.5 && drop < passing) continue;
    const TScaleFit restFit = FitScales(Without(segments, k));
    if (!Agree(restFit)) continue;
    next.named.emplace_back(k, std::exp(restFit.LogMetres(segments[k])));
    next.rest = restFit;
  }
  if (next.named.size() > 1) next.rest.reset();
  if (next.named.empty() && worst < segments.size()) {
    next.rest = FitScales(Without(segments, worst));
    next.named.emplace_back(worst, std::exp(next.rest->LogMetres(segments[worst])));
  }
  return next;
}

}  // namespace

std::vector<TDisagreeingMeasure> DisagreeingMeasures(
    std::span<const VantorLib::VantorRctfdMeasure> measures) {
  std::vector<TSegment> segments;
  for (std::size_t k = 0; k < measures.size(); ++k)
    if (const std::optional<TSegment> segment = SegmentOf(measures[k], k)) segments.push_back(*segment);
  std::vector<TDisagreeingMeasure> named;
  for (TScaleFit fit = FitScales(segments); !Agree(fit);) {
    const TNaming next = NextToName(fit, segments);
    if (next.named.empty()) break;
    for (const auto& [position, othersMetres] : next.named)
      named.push_back({segments[position].index, othersMetres});
    // Positions from the back, so each erase leaves the others' in place.
    for (auto it = next.named.rbegin(); it != next.named.rend(); ++it)
      segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(it->first));
    fit = next.rest ? *next.rest : FitScales(segments);
  }
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  return named;
}

}  // namespace Vantor
