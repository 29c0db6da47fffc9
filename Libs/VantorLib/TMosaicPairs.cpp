#include "VantorLib/TMosaicPairs.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorDisagreement.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr int32_t kModeOneScale = 0, kModeTwoScales = 1;
// The fewest codes among which one whose leaving out makes the second scale of the others vanish is
// taken for slipped: the others then leave two scales checks.
constexpr size_t kLeastCodesForScaleSlips = 5;
// The most reference points a fit takes (IGfxRotoTrans::GetMaxRefPoints).
constexpr size_t kMostPairs = 256;

double Cross(const T_POINT2D& o, const T_POINT2D& a, const T_POINT2D& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the signed area of a polygon (positive counterclockwise in x right, y up).
double TwiceArea(std::span<const T_POINT2D> polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const T_POINT2D &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice;
}

// A convex polygon counterclockwise.
std::vector<T_POINT2D> Counterclockwise(std::span<const T_POINT2D> polygon) {
  std::vector<T_POINT2D> turned(polygon.begin(), polygon.end());
  if (TwiceArea(turned) < 0) std::reverse(turned.begin(), turned.end());
  return turned;
}

// `subject` clipped by the convex `window`, both counterclockwise (Sutherland and Hodgman).
std::vector<T_POINT2D> ClipConvex(std::vector<T_POINT2D> subject, std::span<const T_POINT2D> window) {
  for (size_t e = 0; e < window.size() && !subject.empty(); ++e) {
    const T_POINT2D &a = window[e], &b = window[(e + 1) % window.size()];
    std::vector<T_POINT2D> kept;
    for (size_t i = 0; i < subject.size(); ++i) {
      const T_POINT2D &p = subject[i], &q = subject[(i + 1) % subject.size()];
      const double sp = Cross(a, b, p), sq = Cross(a, b, q);
      if (sp >= 0) kept.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
      }
    }
    subject = std::move(kept);
  }
  return subject;
}

// `outline`, or where it has no area the corners of `box`.
std::vector<T_POINT2D> OutlineWithArea(std::span<const T_POINT2D> outline, const TPhotoBox& box) {
  if (outline.size() >= 3 && std::fabs(TwiceArea(outline)) > 0) return {outline.begin(), outline.end()};
  return CornersOf(box);
}

// The corners of a's `boxA` and of b's `boxB` carried back onto a by `link` (a's pixels to b's): what a
// pair's placement must hold over, b's far corners lying as far beyond the codes as a's. Empty where the
// link cannot carry them back.
std::vector<T_POINT2D> PairRegion(Pictal::IGfxRotoTrans& link, const TPhotoBox& boxA, const TPhotoBox& boxB) {
  std::vector<T_POINT2D> region = CornersOf(boxA);
  for (const T_POINT2D& corner : CornersOf(boxB)) {
    T_POINT2D back{};
    if (link.ApplyRotoTransInv(&corner, &back) != kOk || !FinitePoint(back)) return {};
    region.push_back(back);
  }
  return region;
}

// A fit of `pairs` but the one at `leftOut` (kNoPoint: all of them) by `mode` into `fit`, null where it
// cannot be fitted; kOutOfMemory.
int32_t FitPairs(std::span<const Pictal::GfxRotoTransPoint> pairs, int32_t mode,
                 Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp>& fit, uint32_t leftOut = kNoPoint) {
  fit.reset(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  if (fit == nullptr) return Fundal::kOutOfMemory;
  fit->SetOption(0, mode);
  for (uint32_t k = 0; k < pairs.size(); ++k)  // past 256 points: ignored
    if (k != leftOut) fit->AddRefPoint(&pairs[k], nullptr);
  if (fit->Compute() != kOk) fit.reset();
  return kOk;
}

// The variance of the code `leftOut`'s residual against the placement of the others, in a click's on
// b: its own click's, 1, and the placement's at its pixel of a, 1/m + d^T M^-1 d, d its offset from
// their centre and M the sum of theirs, d d^T (two scales), or |d|^2 over the sum of theirs, |d|^2 (one
// scale and a turn, alike in every direction). Infinity where they lie so that it has none.
double LeftOutVariance(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, uint32_t leftOut) {
  const double m = double(pairs.size() - 1);
  T_POINT2D centre{0, 0};
  for (uint32_t k = 0; k < pairs.size(); ++k)
    if (k != leftOut) centre.x += pairs[k].first.x / m, centre.y += pairs[k].first.y / m;
  double xx = 0, xy = 0, yy = 0;
  for (uint32_t k = 0; k < pairs.size(); ++k) {
    if (k == leftOut) continue;
    const double dx = pairs[k].first.x - centre.x, dy = pairs[k].first.y - centre.y;
    xx += dx * dx, xy += dx * dy, yy += dy * dy;
  }
  const double dx = pairs[leftOut].first.x - centre.x, dy = pairs[leftOut].first.y - centre.y;
  const double det = xx * yy - xy * xy;
  const double spread = model == TLayoutModel::kAffine ? (yy * dx * dx - 2 * xy * dx * dy + xx * dy * dy) / det
                                                       : (dx * dx + dy * dy) / (xx + yy);
  return std::isfinite(spread) && spread >= 0 ? 1 + 1 / m + spread : std::numeric_limits<double>::infinity();
}

// Each code's residual against `fit`: on a, its pixel of b carried back, and on b, its pixel of a
// carried over (infinity where the fit cannot carry it).
std::vector<TPointResidual> CodeResiduals(Pictal::IGfxRotoTrans& fit, std::span<const Pictal::GfxRotoTransPoint> pairs) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  std::vector<TPointResidual> residuals;
  for (uint32_t k = 0; k < pairs.size(); ++k) {
    T_POINT2D onA{}, onB{};
    const bool back = fit.ApplyRotoTransInv(&pairs[k].second, &onA) == kOk && FinitePoint(onA);
    const bool over = fit.ApplyRotoTrans(&pairs[k].first, &onB) == kOk && FinitePoint(onB);
    residuals.push_back({k, std::string(FieldText(pairs[k].name)),
                         back ? std::hypot(onA.x - pairs[k].first.x, onA.y - pairs[k].first.y) : kInfinite,
                         over ? std::hypot(onB.x - pairs[k].second.x, onB.y - pairs[k].second.y) : kInfinite});
  }
  return residuals;
}

// A pair refused for the code `slip` found: no link, its verdict that the codes disagree, the slipped
// code first (also the verdict on two scales where they were asked).
void NameTheSlip(TMosaicSlip slip, bool twoScales, TMosaicPlacement& placement) {
  placement.link.reset();
  placement.model = kMosaicNoModel;
  placement.slipped = slip.index;
  placement.verdict.reason = kRotoTransPointsDisagree;
  placement.verdict.wrongPoints = 1;
  placement.verdict.residuals = std::move(slip.residuals);
  if (twoScales) placement.asked = placement.verdict;
}

// A pair whose codes hold one that the others placed by `model` tell slipped (FindMosaicSlip) refused.
int32_t RefuseSlipped(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, bool twoScales,
                      TMosaicPlacement& placement) {
  TMosaicSlip slip;
  if (const int32_t code = FindMosaicSlip(pairs, model, slip); code != kOk) return code;
  if (slip.index != kNoPoint) NameTheSlip(std::move(slip), twoScales, placement);
  return kOk;
}

// The reference pairs a link was fitted to.
std::vector<Pictal::GfxRotoTransPoint> PairsOfLink(Pictal::IGfxRotoTrans& link) {
  uint32_t count = 0;
  link.GetNumRefPoints(&count);
  std::vector<Pictal::GfxRotoTransPoint> pairs;
  for (uint32_t i = 0; i < count; ++i) {
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    if (link.GetRefPointAt(i, &pair) == kOk) pairs.push_back(pair);
  }
  return pairs;
}

// The sum of the squares of the fit's residuals on b, pixels²: what its least squares make least.
double SquaresOnB(Pictal::IGfxRotoTrans& fit, std::span<const Pictal::GfxRotoTransPoint> pairs) {
  double squares = 0;
  for (const auto& pair : pairs) {
    T_POINT2D placed{};
    fit.ApplyRotoTrans(&pair.first, &placed);
    squares += (placed.x - pair.second.x) * (placed.x - pair.second.x) + (placed.y - pair.second.y) * (placed.y - pair.second.y);
  }
  return std::isfinite(squares) ? squares : std::numeric_limits<double>::infinity();
}

// The largest eigenvalue of the symmetric [[a, b], [b, d]].
double LargestEigen(double a, double b, double d) { return (a + d) / 2 + std::hypot((a - d) / 2, b); }

// The two departures from a one-scale `link` that one scale leaves out, a's pixels stretched along x
// about the codes' centre and x sheared along y, each per unit share: what a one-scale refit of the
// departed pairs leaves of each at the codes (the products of their residuals, M, pixels of b squared)
// and at each of `corners` (how far it misses them, pixels of b). The link's linear part L is a
// similarity, so the refit is the link plus L times the similarity fitted to the departure in a's
// pixels, and both follow from the codes' pixels of a in closed form. False where they fix no
// similarity.
struct TDepartures {
  double m00 = 0, m01 = 0, m11 = 0;
  std::vector<T_POINT2D> misses[2];
};
bool DeparturesOf(Pictal::IGfxRotoTrans& link, std::span<const Pictal::GfxRotoTransPoint> pairs,
                  std::span<const T_POINT2D> corners, TDepartures& departures) {
  departures = {};
  T_POINT2D centre{0, 0};
  for (const auto& pair : pairs) centre.x += pair.first.x / double(pairs.size()), centre.y += pair.first.y / double(pairs.size());
  T_POINT2D origin = centre, stepX{centre.x + 1, centre.y}, stepY{centre.x, centre.y + 1};
  link.ApplyRotoTrans(&origin, &origin), link.ApplyRotoTrans(&stepX, &stepX), link.ApplyRotoTrans(&stepY, &stepY);
  const T_POINT2D lx{stepX.x - origin.x, stepX.y - origin.y}, ly{stepY.x - origin.x, stepY.y - origin.y};
  const auto onB = [&](const T_POINT2D& r) { return T_POINT2D{lx.x * r.x + ly.x * r.y, lx.y * r.x + ly.y * r.y}; };
  double spread = 0, sums[2][2] = {};  // sums[k]: of the departure against (u, v) and against (-v, u)
  for (const auto& pair : pairs) {
    const double u = pair.first.x - centre.x, v = pair.first.y - centre.y;
    spread += u * u + v * v;
    sums[0][0] += u * u, sums[0][1] -= u * v;  // the stretch (u, 0)
    sums[1][0] += v * u, sums[1][1] -= v * v;  // the shear (v, 0)
  }
  if (!(spread > 0) || !FinitePoint(lx) || !FinitePoint(ly)) return false;
  // The departure k at (u, v) less the similarity fitted to it: [p -q; q p] (u, v).
  const auto left = [&](int k, double u, double v) {
    const double p = sums[k][0] / spread, q = sums[k][1] / spread;
    return T_POINT2D{(k == 0 ? u : v) - (p * u - q * v), -(q * u + p * v)};
  };
  for (const auto& pair : pairs) {
    const double u = pair.first.x - centre.x, v = pair.first.y - centre.y;
    const T_POINT2D r0 = onB(left(0, u, v)), r1 = onB(left(1, u, v));
    departures.m00 += r0.x * r0.x + r0.y * r0.y;
    departures.m01 += r0.x * r1.x + r0.y * r1.y;
    departures.m11 += r1.x * r1.x + r1.y * r1.y;
  }
  for (int k = 0; k < 2; ++k)
    for (const T_POINT2D& corner : corners) departures.misses[k].push_back(onB(left(k, corner.x - centre.x, corner.y - centre.y)));
  return true;
}

TSecondScaleTest TestSecondScale(std::span<const Pictal::GfxRotoTransPoint> pairs, Pictal::IGfxRotoTrans* one,
                                 Pictal::IGfxRotoTrans* two) {
  TSecondScaleTest test;
  const int32_t freedom = 2 * int32_t(std::min<size_t>(pairs.size(), kMostPairs)) - 6;
  const double twoSquares = two != nullptr ? SquaresOnB(*two, pairs) : 0.0;
  // Twice the quantile of F(2, freedom) times the noise two scales leave, or, where larger, the quantile
  // of chi-square(2) times the floor's noise, known.
  const double knownTail = -2 * std::log(1 - kSecondScaleLevel);
  const double clickHidden = knownTail * kMosaicClickFloorPx * kMosaicClickFloorPx;
  test.mostHiddenSquaresPx = clickHidden;
  if (freedom > 0) {
    const double tail = TailFactor(freedom, kSecondScaleLevel);
    test.noisePx = std::max(test.noisePx, std::sqrt(twoSquares / freedom));
    test.mostHiddenSquaresPx = std::max(test.mostHiddenSquaresPx, tail * tail * twoSquares / freedom);
  }
  if (one != nullptr && two != nullptr) test.excessSquaresPx = std::max(0.0, SquaresOnB(*one, pairs) - twoSquares);
  // A difference of scales t (stretch, shear) leaves t' M t at the codes beyond two scales; the noise
  // adds at most mostHidden to it, root to root.
  TDepartures departures;
  if (one != nullptr && DeparturesOf(*one, pairs.first(std::min<size_t>(pairs.size(), kMostPairs)), {}, departures)) {
    const double scales = kMostScalesApart * std::sqrt(LargestEigen(departures.m00, departures.m01, departures.m11));
    test.mostScalesSquaresPx = std::pow(scales + std::sqrt(test.mostHiddenSquaresPx), 2);
    test.canShow = scales * scales > clickHidden;
  }
  return test;
}

// FindMosaicSlip with the others' noise floored at `floorPx` (its own: kLeastSlipNoisePx), of the code
// `only` alone where given.
int32_t FindSlip(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, double floorPx, uint32_t only,
                 TMosaicSlip& slip);

// `pairs` but the one at `leftOut`.
std::vector<Pictal::GfxRotoTransPoint> PairsWithout(std::span<const Pictal::GfxRotoTransPoint> pairs, uint32_t leftOut) {
  std::vector<Pictal::GfxRotoTransPoint> others;
  for (uint32_t k = 0; k < pairs.size(); ++k)
    if (k != leftOut) others.push_back(pairs[k]);
  return others;
}

// Whether `pairs` show a second scale (TSecondScaleTest); kOutOfMemory.
int32_t ShowSecondScale(std::span<const Pictal::GfxRotoTransPoint> pairs, bool& shown) {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> one, two;
  if (FitPairs(pairs, kModeOneScale, one) != kOk || FitPairs(pairs, kModeTwoScales, two) != kOk)
    return Fundal::kOutOfMemory;
  shown = TestSecondScale(pairs, one.get(), two.get()).Shown();
  return kOk;
}

// A pair refused whose codes hold one that the others placed by one scale tell slipped. Where the codes
// show no second scale, one scale is their model and their residuals are clicks: the others' noise is
// floored at a click's (kMosaicClickFloorPx), which tells 20 px at the end of a column where a camera's
// floor hides it. Where they show one, at a camera's (kLeastSlipNoisePx: the residuals are the model's
// as much as the clicks'), and only where the others then show none, else the scales truly differ and
// by one scale any code may look slipped; or at a click's, where that code alone of them left out
// leaves the others (enough to check two scales) showing none: a slip that made the second scale.
int32_t RefuseSlippedByOneScale(std::span<const Pictal::GfxRotoTransPoint> pairs, bool twoScales,
                                TMosaicPlacement& placement) {
  const bool shown = placement.secondScale.Shown();
  const double floorPx = shown ? kLeastSlipNoisePx : kMosaicClickFloorPx;
  TMosaicSlip slip;
  if (FindSlip(pairs, TLayoutModel::kSimilarity, floorPx, kNoPoint, slip) != kOk) return Fundal::kOutOfMemory;
  bool othersShow = false;
  if (slip.index != kNoPoint && shown && ShowSecondScale(PairsWithout(pairs, slip.index), othersShow) != kOk)
    return Fundal::kOutOfMemory;
  if (slip.index != kNoPoint && !othersShow) {
    NameTheSlip(std::move(slip), twoScales, placement);
    placement.slipFloorPx = floorPx;
    return kOk;
  }
  if (!shown || pairs.size() < kLeastCodesForScaleSlips) return kOk;
  uint32_t alone = kNoPoint;
  for (uint32_t i = 0; i < pairs.size(); ++i) {
    bool show = true;
    if (ShowSecondScale(PairsWithout(pairs, i), show) != kOk) return Fundal::kOutOfMemory;
    if (show) continue;
    if (alone != kNoPoint) return kOk;
    alone = i;
  }
  if (alone == kNoPoint) return kOk;
  if (FindSlip(pairs, TLayoutModel::kSimilarity, kMosaicClickFloorPx, alone, slip) != kOk) return Fundal::kOutOfMemory;
  if (slip.index == kNoPoint) return kOk;
  NameTheSlip(std::move(slip), twoScales, placement);
  placement.slipFloorPx = kMosaicClickFloorPx;
  return kOk;
}

}  // namespace

int32_t FindMosaicSlip(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, TMosaicSlip& slip) {
  return FindSlip(pairs, model, kLeastSlipNoisePx, kNoPoint, slip);
}

namespace {

int32_t FindSlip(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, double floorPx, uint32_t only,
                 TMosaicSlip& slip) {
  slip = {};
  const int32_t unknowns = model == TLayoutModel::kAffine ? 6 : 4;
  const int32_t freedom = 2 * int32_t(pairs.size() - 1) - unknowns;
  if (pairs.size() > kMostCodesForSlips || freedom <= 0) return kOk;
  double worst = 0;
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> others;
  // BeyondOthersNoise with its floor at floorPx: both its bounds scale with the noise.
  const double toFloor = kLeastSlipNoisePx / floorPx;
  for (uint32_t i = 0; i < pairs.size(); ++i) {
    if (only != kNoPoint && i != only) continue;
    Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> fit;
    if (FitPairs(pairs, model == TLayoutModel::kAffine ? kModeTwoScales : kModeOneScale, fit, i) != kOk)
      return Fundal::kOutOfMemory;
    if (fit == nullptr) continue;
    double squares = 0, own = 0;
    for (uint32_t k = 0; k < pairs.size(); ++k) {
      T_POINT2D onB{};
      fit->ApplyRotoTrans(&pairs[k].first, &onB);
      const double dx = onB.x - pairs[k].second.x, dy = onB.y - pairs[k].second.y, d2 = dx * dx + dy * dy;
      (k == i ? own : squares) += d2;
    }
    const double studentised = own / LeftOutVariance(pairs, model, i), noisePx = std::sqrt(squares / freedom);
    if (!BeyondOthersNoise(studentised * toFloor * toFloor, noisePx * toFloor, freedom, pairs.size())) continue;
    // The code that passes by the most, against the larger of its bounds' noises.
    const double by = studentised / std::max(noisePx * noisePx, kLeastSlipNoisePx * kLeastSlipNoisePx);
    if (!(by > worst)) continue;
    worst = by;
    slip.index = i;
    others = std::move(fit);
  }
  if (others == nullptr) return kOk;
  slip.residuals = CodeResiduals(*others, pairs);
  std::stable_sort(slip.residuals.begin(), slip.residuals.end(), [&](const TPointResidual& a, const TPointResidual& b) {
    return (a.index == slip.index) != (b.index == slip.index) ? a.index == slip.index : a.pixels > b.pixels;
  });
  return kOk;
}

}  // namespace

std::vector<TMosaicPoint> MosaicPointsOf(IVantorRectifiedImage& image, uint32_t height) {
  std::vector<TMosaicPoint> points;
  uint32_t count = 0;
  image.GetGCPointCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorRctfdGCPoint point{};
    point.size = sizeof point;
    if (image.GetGCPoint(k, &point) != kOk || (point.flags & kGCPointNotUsed) != 0) continue;
    const double y = height > 0 ? height - 1.0 - point.photoPt.y : point.photoPt.y;
    points.push_back({std::string(FieldText(point.code)), {point.photoPt.x, y}});
  }
  std::stable_sort(points.begin(), points.end(), [](const TMosaicPoint& a, const TMosaicPoint& b) {
    return Vcl::AnsiUpperCase(a.code) < Vcl::AnsiUpperCase(b.code);
  });
  return points;
}

TPhotoBox MosaicImageBox(std::span<const TMosaicPoint> points, std::span<const T_POINT2D> outline) {
  std::vector<T_POINT2D> all(outline.begin(), outline.end());
  for (const TMosaicPoint& point : points) all.push_back(point.pixel);
  return BoxAround(all);
}

std::vector<Pictal::GfxRotoTransPoint> MosaicSharedPairs(std::span<const TMosaicPoint> a,
                                                         std::span<const TMosaicPoint> b) {
  std::vector<Pictal::GfxRotoTransPoint> pairs;
  for (const TMosaicPoint& p : a) {
    for (const TMosaicPoint& q : b) {
      if (!Vcl::SameText(p.code, q.code)) continue;
      Pictal::GfxRotoTransPoint pair{};
      pair.size = sizeof pair;
      pair.first = p.pixel;
      pair.second = q.pixel;
      std::snprintf(pair.name, sizeof pair.name, "%s", p.code.c_str());
      pairs.push_back(pair);
    }
  }
  return pairs;
}

TReachRule MosaicReachRule(const TPhotoBox& box) {
  TReachRule rule;
  rule.objectPx = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  rule.maxShare = kMosaicReach;
  rule.floorPx = kMosaicClickFloorPx;
  rule.surveyShare = 0;
  rule.reachAlone = true;
  return rule;
}

int32_t PlaceMosaicPair(std::span<const Pictal::GfxRotoTransPoint> pairs, const TPhotoBox& boxA, const TPhotoBox& boxB,
                        bool twoScales, TMosaicPlacement& placement) {
  placement = {};
  placement.verdict.reason = kRotoTransTooFewPoints;
  placement.codes = uint32_t(std::min<size_t>(pairs.size(), kMostPairs));
  if (pairs.size() < kMosaicLinkPoints) return kOk;
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> one, two;
  if (FitPairs(pairs, kModeOneScale, one) != kOk || FitPairs(pairs, kModeTwoScales, two) != kOk)
    return Fundal::kOutOfMemory;
  placement.secondScale = TestSecondScale(pairs, one.get(), two.get());
  // First whether the codes agree, before any verdict on scales, since a slip passes for a second scale.
  // Codes within a click's noise on two images (4 px) may still hold one that the others, clicked far
  // closer, tell slipped: by the scales asked, so that tiles whose scales truly differ do not make a
  // code look slipped, then by one scale, which tells a slip among codes that fix two scales loosely
  // or not at all (a column). Codes that could not show two scales are not searched by them: a second
  // scale fitted to a column's scatter follows a slipped code and leaves its neighbour off instead.
  if (!twoScales || placement.secondScale.canShow) {
    const TLayoutModel asked = twoScales ? TLayoutModel::kAffine : TLayoutModel::kSimilarity;
    if (const int32_t code = RefuseSlipped(pairs, asked, twoScales, placement); code != kOk || placement.slipped != kNoPoint)
      return code;
  }
  if (const int32_t code = RefuseSlippedByOneScale(pairs, twoScales, placement); code != kOk || placement.slipped != kNoPoint)
    return code;
  const TReachRule rule = MosaicReachRule(boxB);
  const auto judge = [&](Pictal::IGfxRotoTransImp* fit) {
    const std::vector<T_POINT2D> region = fit != nullptr ? PairRegion(*fit, boxA, boxB) : std::vector<T_POINT2D>();
    if (region.empty()) {
      TFitVerdict verdict;
      verdict.reason = kRotoTransOnOneLine;
      return verdict;
    }
    placement.region = BoxAround(region);
    return JudgeFit(*fit, placement.region, &rule);
  };
  if (twoScales) placement.asked = judge(two.get());
  // Codes that show a second scale and fix it are placed by two scales; one would not fit them.
  const bool shown = placement.secondScale.Shown();
  const bool byTwo = twoScales && shown && placement.asked.reason == kRotoTransSound;
  if (byTwo) {
    placement.verdict = placement.asked;
    placement.link = std::move(two);
    placement.model = 0;
    return kOk;
  }
  // Otherwise by one scale, which states what a difference of scales its codes do not show, or do show
  // but not fix, would do at the far corners. Where they show one, that placement stands only where all
  // it states lies within what a pair is accepted under; where they show none, the difference is one
  // they could hide, up to kMostHiddenScales, stated as such.
  placement.verdict = judge(one.get());
  if (placement.verdict.reason != kRotoTransSound) {
    // Codes enough to check two scales that show a second one and fix neither placement: why two scales
    // do not place them.
    if (shown && twoScales && !placement.ScalesUntold()) placement.verdict = placement.asked;
    return kOk;
  }
  placement.link = std::move(one);
  placement.model = twoScales ? 1 : 0;
  placement.verdict.reachPx += HiddenScalesMissPx(placement, placement.region);
  placement.verdict.reachShare = placement.verdict.reachPx / rule.objectPx;
  if (shown && !(placement.verdict.reachShare <= kMosaicReach)) {
    placement.link.reset();
    placement.model = kMosaicNoModel;
    placement.verdict.reason = kRotoTransMapLoose;
  }
  return kOk;
}

double PlacementReachPx(const TMosaicPlacement& placement, std::span<const T_POINT2D> where) {
  int32_t mode = -1;
  if (placement.link == nullptr || placement.link->GetOption(0, &mode) != kOk)
    return std::numeric_limits<double>::infinity();
  std::vector<T_POINT2D> clicked;
  for (const auto& pair : PairsOfLink(*placement.link)) clicked.push_back(pair.first);
  const TLayoutModel model = mode == kModeTwoScales ? TLayoutModel::kAffine : TLayoutModel::kSimilarity;
  const TPhotoBox box = BoxAround(where);
  const double reach = ClickCarry(model, clicked, box) * ReachNoisePx(placement.verdict.agreement, kMosaicClickFloorPx) +
                       HiddenScalesMissPx(placement, box);
  return std::isnan(reach) ? std::numeric_limits<double>::infinity() : reach;
}

double OneScaleMissPx(const TMosaicPlacement& placement, std::span<const Pictal::GfxRotoTransPoint> pairs,
                      const TPhotoBox& box, double share) {
  int32_t mode = -1;
  if (placement.link == nullptr || placement.link->GetOption(0, &mode) != kOk || mode != kModeOneScale) return 0;
  T_POINT2D centre{0, 0};
  for (const auto& pair : pairs) centre.x += pair.first.x / double(pairs.size()), centre.y += pair.first.y / double(pairs.size());
  double worst = 0;
  for (const T_POINT2D stretch : {T_POINT2D{1 + share, 1}, T_POINT2D{1, 1 + share}}) {
    // The truth: a's pixels stretched about the codes' centre, then the link.
    const auto truth = [&](const T_POINT2D& p) {
      T_POINT2D out{centre.x + stretch.x * (p.x - centre.x), centre.y + stretch.y * (p.y - centre.y)};
      placement.link->ApplyRotoTrans(&out, &out);
      return out;
    };
    std::vector<Pictal::GfxRotoTransPoint> stretched(pairs.begin(), pairs.end());
    for (auto& pair : stretched) pair.second = truth(pair.first);
    Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> refit;
    if (FitPairs(stretched, kModeOneScale, refit) != kOk || refit == nullptr) return std::numeric_limits<double>::infinity();
    // The two maps differ by an affine map: most at a corner.
    for (const T_POINT2D& corner : CornersOf(box)) {
      T_POINT2D placed{};
      refit->ApplyRotoTrans(&corner, &placed);
      const T_POINT2D exact = truth(corner);
      worst = std::max(worst, std::hypot(placed.x - exact.x, placed.y - exact.y));
    }
  }
  return worst;
}

double HiddenScalesMissPx(const TMosaicPlacement& placement, const TPhotoBox& box) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  int32_t mode = -1;
  if (placement.link == nullptr || placement.link->GetOption(0, &mode) != kOk || mode != kModeOneScale) return 0;
  const std::vector<Pictal::GfxRotoTransPoint> pairs = PairsOfLink(*placement.link);
  if (pairs.empty()) return 0;
  const std::vector<T_POINT2D> corners = CornersOf(box);
  TDepartures departures;
  if (!DeparturesOf(*placement.link, pairs, corners, departures)) return kInfinity;
  const double m00 = departures.m00, m01 = departures.m01, m11 = departures.m11;
  // Departures t = (stretch, shear) leave squared residuals t' M t; those within `most` of it are not
  // shown, and the most such a t carries a corner off is the root of `most` times the largest eigenvalue
  // of G M^-1 G' (G: the corner's misses per unit of each). Where none is shown, at most kMostHiddenScales
  // of each as well: the root of its square times the largest eigenvalue of G G'.
  const TSecondScaleTest& test = placement.secondScale;
  const double most = std::max(test.mostHiddenSquaresPx, test.excessSquaresPx);
  const double det = m00 * m11 - m01 * m01;
  const bool bounded = det > 1e-12 * m00 * m11;
  double worst = 0;
  for (size_t c = 0; c < corners.size(); ++c) {
    const T_POINT2D &s = departures.misses[0][c], &h = departures.misses[1][c];  // the corner's columns of G
    double squares = kInfinity;
    if (bounded) {
      // G M^-1 G' with M^-1 = [[m11, -m01], [-m01, m00]] / det.
      const auto form = [&](double u0, double u1, double v0, double v1) {
        return (u0 * (m11 * v0 - m01 * v1) + u1 * (m00 * v1 - m01 * v0)) / det;
      };
      squares = most * LargestEigen(form(s.x, h.x, s.x, h.x), form(s.x, h.x, s.y, h.y), form(s.y, h.y, s.y, h.y));
    }
    if (!test.Shown()) {
      const double cap = kMostHiddenScales * kMostHiddenScales *
                         LargestEigen(s.x * s.x + h.x * h.x, s.x * s.y + h.x * h.y, s.y * s.y + h.y * h.y);
      squares = std::min(squares, cap);
    }
    worst = std::max(worst, std::sqrt(squares));
  }
  return worst;
}

bool OverlapFixesTwoScales(const TMosaicPlacement& placement, std::span<const T_POINT2D> outlineA,
                           const TPhotoBox& boxA, std::span<const T_POINT2D> outlineB, const TPhotoBox& boxB) {
  if (placement.link == nullptr) return false;
  std::vector<T_POINT2D> onA;
  for (const T_POINT2D& corner : OutlineWithArea(outlineB, boxB)) {
    T_POINT2D back{};
    if (placement.link->ApplyRotoTransInv(&corner, &back) != kOk || !FinitePoint(back)) return false;
    onA.push_back(back);
  }
  const std::vector<T_POINT2D> window = Counterclockwise(onA);
  const std::vector<T_POINT2D> overlap = ClipConvex(Counterclockwise(OutlineWithArea(outlineA, boxA)), window);
  if (overlap.size() < 3 || !(std::fabs(TwiceArea(overlap)) > 0)) return false;
  const std::vector<T_POINT2D> region = PairRegion(*placement.link, boxA, boxB);
  if (region.empty()) return false;
  // Clicked as scattered as the codes the pair has now: codes already at both edges of a narrow overlap
  // say nothing new spread again.
  const TReachRule rule = MosaicReachRule(boxB);
  const double reach = ClickCarry(TLayoutModel::kAffine, overlap, BoxAround(region)) *
                       ReachNoisePx(placement.verdict.agreement, rule.floorPx);
  return reach <= rule.maxShare * rule.objectPx;
}

}  // namespace VantorLib
