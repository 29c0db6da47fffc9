#include "VantorLib/VantorCameraSlips.h"

#include "VantorLib/VantorPlaneMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// The most noise two points swapped back may leave, as a share of the others' alone, to be a swap.
constexpr double kSwapNoiseRatio = 1.25;
// Focal lengths over the photo's diagonal of a wide, a normal and a long lens (28, 50 and 135 mm on a
// 35-mm frame's 43 mm).
constexpr double kLensesOverDiagonal[] = {0.65, 1.16, 3.1};

T_POINT2D MiddleOf(std::span<const T_POINT2D> points) {
  T_POINT2D middle{0, 0};
  for (const T_POINT2D& p : points) middle.x += p.x / points.size(), middle.y += p.y / points.size();
  return middle;
}

// The points but those at `leftOut` (indices, increasing), and where each kept one was.
struct TKept {
  std::vector<T_POINT2D> photo, object;
  std::vector<uint32_t> index;

  TCameraPoints Points(const TCameraPoints& all) const { return {photo, object, all.pixel, all.frame}; }
};

TKept Without(const TCameraPoints& points, std::span<const uint32_t> leftOut) {
  TKept kept;
  for (uint32_t i = 0, next = 0; i < points.photo.size(); ++i) {
    if (next < leftOut.size() && leftOut[next] == i) {
      ++next;
      continue;
    }
    kept.photo.push_back(points.photo[i]);
    kept.object.push_back(points.object[i]);
    kept.index.push_back(i);
  }
  return kept;
}

// The point whose object point, swapped with the slip's, lets all the points fit one camera with no
// more noise than the others alone (kSwapNoiseRatio): the partner of a swap. None where no point does.
std::optional<uint32_t> SwapPartner(const TCameraPoints& points, bool focalSearched, const TCameraSlip& slip) {
  const uint32_t i = slip.wrong[0];
  std::vector<Fundal::T_POINT2D> swapped(points.object.begin(), points.object.end());
  std::optional<uint32_t> partner;
  double least = kSwapNoiseRatio * std::max(slip.agreement.noisePx, kLeastNoisePx);
  for (uint32_t j = 0; j < points.object.size(); ++j) {
    if (j == i) continue;
    std::swap(swapped[i], swapped[j]);
    const TCameraPoints back{points.photo, swapped, points.pixel, points.frame};
    const TCameraFit fit = FitCameraToPoints(slip.others.camera, focalSearched, back);
    std::swap(swapped[i], swapped[j]);
    if (fit.camera.valid != 1) continue;
    const TAgreement agreement = AgreementOf(fit, back);
    if (!agreement.disagree && agreement.noisePx < least) least = agreement.noisePx, partner = j;
  }
  return partner;
}

// Past this many points each single removal is first screened (ScreeningSquares), and only the
// kFullyFitted removals leaving the least squares so are fitted from every start: the slip's removal
// leaves the others a plane map that is theirs, any other a map bent by the slip, so the screening keeps
// it among the first.
constexpr size_t kScreenedPast = 16;
constexpr size_t kFullyFitted = 4;

// A cheap look at how well points fit one camera: the sum of squares of the fit from the camera of their
// own plane map, the focal distance held at `focal` (0: the map's); where the map calls for none, the
// best of CameraFits without a near camera.
double ScreeningSquares(const TCameraPoints& points, bool focalSearched, double focal) {
  const TPlaneMap map = FitPlaneMap(points.photo, points.object);
  const double mapFocal = focal > 0 ? focal : FocalOfPlaneMap(map);
  const TVantorMathCameraCalibration none{};
  if (!(mapFocal > 0)) return BestCameraFit(points, focalSearched, none, focal).squares;
  const TVantorMathCameraCalibration own = CameraOfPlaneMap(map, mapFocal);
  return own.valid == 1 ? FitCameraToPoints(own, false, points).squares : kInfinite;
}

// The fewest unknowns a camera has: a fit of four points or more of the others, with a check left.
bool LeavesACheck(size_t kept, bool focalSearched) { return kept >= 4 && 2 * kept > (focalSearched ? 7u : 6u); }

}  // namespace

std::vector<TCameraFit> CameraFits(const TCameraPoints& points, bool focalSearched, const TVantorMathCameraCalibration& near,
                                   double focal) {
  std::vector<TVantorMathCameraCalibration> starts;
  const T_POINT2D middle = MiddleOf(points.photo);
  if (near.valid == 1) starts.push_back(near), starts.push_back(OtherPose(near, middle));
  const TPlaneMap map = FitPlaneMap(points.photo, points.object);
  const double mapFocal = focal > 0 ? focal : FocalOfPlaneMap(map);
  // A map that calls for no focal distance (a view nearly square to the plane) is tried at the one near
  // has and at lenses of a wide, a normal and a long focal length for the photo's size.
  std::vector<double> focals{mapFocal};
  if (!(mapFocal > 0)) {
    const double diagonal = std::hypot(points.frame.max.x - points.frame.min.x, points.frame.max.y - points.frame.min.y);
    focals = {near.focalDist};
    for (const double lens : kLensesOverDiagonal) focals.push_back(lens * diagonal);
  }
  const size_t fromTheMap = starts.size();
  for (const double f : focals)
    if (const TVantorMathCameraCalibration own = CameraOfPlaneMap(map, f); own.valid == 1)
      starts.push_back(own), starts.push_back(OtherPose(own, middle));
  std::vector<TCameraFit> fits;
  for (size_t k = 0; k < starts.size(); ++k) {
    if (starts[k].valid != 1) continue;
    // The map's cameras have the focal distance only as a start: their angles are fitted to it first,
    // so that the focal distance searched moves from a camera that sees the points where they are.
    TVantorMathCameraCalibration start = starts[k];
    if (focalSearched && k >= fromTheMap)
      if (const TCameraFit held = FitCameraToPoints(start, false, points); held.camera.valid == 1) start = held.camera;
    TCameraFit fit = FitCameraToPoints(start, focalSearched, points);
    if (fit.camera.valid == 1 && std::isfinite(fit.squares)) fits.push_back(std::move(fit));
  }
  return fits;
}

TCameraFit BestCameraFit(const TCameraPoints& points, bool focalSearched, const TVantorMathCameraCalibration& near,
                         double focal) {
  std::vector<TCameraFit> fits = CameraFits(points, focalSearched, near, focal);
  const auto best = std::min_element(fits.begin(), fits.end(), [](const TCameraFit& a, const TCameraFit& b) { return a.squares < b.squares; });
  return best != fits.end() ? std::move(*best) : TCameraFit{};
}

std::vector<TCameraResidual> ResidualsAgainst(const TCameraFit& fit, const TCameraPoints& points) {
  std::vector<TCameraResidual> residuals;
  for (uint32_t i = 0; i < points.photo.size(); ++i) {
    const T_POINT2D photo = PhotoOfObject(fit, points.object[i]), object = ObjectOfPhoto(fit, points.photo[i]);
    const double pixels = std::hypot(photo.x - points.photo[i].x, photo.y - points.photo[i].y) / points.pixel;
    const double units = std::hypot(object.x - points.object[i].x, object.y - points.object[i].y);
    residuals.push_back({i, std::isfinite(pixels) ? pixels : kInfinite, std::isfinite(units) ? units : kInfinite});
  }
  return residuals;
}

std::vector<TCameraResidual> RankedResiduals(std::vector<TCameraResidual> residuals, std::span<const uint32_t> named) {
  const auto first = [&](const TCameraResidual& r) { return std::find(named.begin(), named.end(), r.index) != named.end(); };
  std::stable_sort(residuals.begin(), residuals.end(), [&](const TCameraResidual& a, const TCameraResidual& b) {
    return first(a) != first(b) ? first(a) : a.pixels > b.pixels;
  });
  return residuals;
}

TAgreement AgreementOf(const TCameraFit& fit, const TCameraPoints& points) {
  std::vector<T_POINT2D> pixels;
  for (const T_POINT2D& p : points.photo) pixels.push_back({p.x / points.pixel, p.y / points.pixel});
  return JudgeAgreement(pixels, fit.pixels, fit.freedom, fit.redundancy);
}

std::optional<TCameraSlip> FindCameraSlip(const TCameraPoints& points, bool focalSearched,
                                          const TVantorMathCameraCalibration& near, double focal) {
  const size_t n = points.photo.size();
  std::optional<TCameraSlip> best;
  double bestNoise = kInfinite;
  const auto consider = [&](std::vector<uint32_t> leftOut) {
    if (!LeavesACheck(n - leftOut.size(), focalSearched)) return;
    const TKept kept = Without(points, leftOut);
    const TCameraPoints others = kept.Points(points);
    TCameraFit fit = BestCameraFit(others, focalSearched, near, focal);
    if (fit.camera.valid != 1) return;
    const TAgreement agreement = AgreementOf(fit, others);
    if (agreement.disagree || !(agreement.noisePx < bestNoise)) return;
    bestNoise = agreement.noisePx;
    best = TCameraSlip{std::move(leftOut), std::move(fit), agreement, {}};
  };
  if (n <= kScreenedPast) {
    for (uint32_t i = 0; i < n; ++i) consider({i});
  } else if (n > kMostPointsForSlips && LeavesACheck(n - 1, focalSearched)) {
    // Among many points a slip bends the camera of all little: its residual left out of that fit
    // stands out, and only the few largest are fitted without.
    const TCameraFit all = FitCameraToPoints(near, focalSearched, points);
    std::vector<std::pair<double, uint32_t>> screened;
    for (uint32_t i = 0; i < all.deleted.size(); ++i) screened.emplace_back(-all.deleted[i], i);
    const size_t kept = std::min(kFullyFitted, screened.size());
    std::partial_sort(screened.begin(), screened.begin() + kept, screened.end());
    for (size_t k = 0; k < kept; ++k) consider({screened[k].second});
  } else if (LeavesACheck(n - 1, focalSearched)) {
    std::vector<std::pair<double, uint32_t>> screened;
    for (uint32_t i = 0; i < n; ++i) {
      const TKept kept = Without(points, std::span(&i, 1));
      screened.emplace_back(ScreeningSquares(kept.Points(points), focalSearched, focal), i);
    }
    const size_t kept = std::min(kFullyFitted, screened.size());
    std::partial_sort(screened.begin(), screened.begin() + kept, screened.end());
    for (size_t k = 0; k < kept; ++k) consider({screened[k].second});
  }
  // A point whose removal leaves the others agreeing may have swapped its code with one of them, left
  // close enough to agree by the size the points span: where the two swapped back fit the camera as
  // well as the others alone, the pair is named.
  if (best && best->wrong.size() == 1 && n <= kMostPointsForSwaps)
    if (const std::optional<uint32_t> partner = SwapPartner(points, focalSearched, *best)) {
      const std::vector<uint32_t> pair{std::min(best->wrong[0], *partner), std::max(best->wrong[0], *partner)};
      best.reset();
      bestNoise = kInfinite;
      consider(pair);
    }
  if (!best && n <= kMostPointsForSwaps)
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = i + 1; j < n; ++j) consider({i, j});
  if (best) best->residuals = RankedResiduals(ResidualsAgainst(best->others, points), best->wrong);
  return best;
}

namespace {

// Point `index` left out as FindHiddenSlip weighs it: the slip where it lies off the camera of the
// others beyond what `how` allows.
std::optional<TCameraSlip> HiddenSlipAt(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit,
                                        double focal, TSlipNoise how, double noisePx, uint32_t index) {
  const size_t n = points.photo.size();
  const double bound = SlipBound(n);
  const TKept kept = Without(points, std::span(&index, 1));
  const TCameraPoints others = kept.Points(points);
  // The others fitted afresh from every start: the camera of all, bent towards the slip, may lead a fit
  // of the others to a minimum that spreads it over them.
  TCameraFit othersFit = BestCameraFit(others, focalSearched, fit.camera, focal);
  if (othersFit.camera.valid != 1) return std::nullopt;
  const double squares = PredictionSquares(othersFit, focalSearched, others, points.photo[index], points.object[index]);
  const auto beyond = [&](double noise, double factor) { return squares > factor * factor * noise * noise; };
  const bool slipped = how == TSlipNoise::kSuspect
                           ? beyond(othersFit.NoisePx(), std::sqrt(SlipBound(n, kSuspectLevel)))
                       : how == TSlipNoise::kOthersBound
                           ? beyond(othersFit.NoiseBoundPx(), std::sqrt(bound))
                           : beyond(noisePx, std::sqrt(bound)) ||
                                 BeyondOthersNoise(squares, othersFit.NoisePx(), othersFit.freedom, n);
  if (!slipped) return std::nullopt;
  TCameraSlip slip{{index}, std::move(othersFit), {}, {}};
  slip.agreement = AgreementOf(slip.others, others);
  slip.residuals = RankedResiduals(ResidualsAgainst(slip.others, points), slip.wrong);
  return slip;
}

// Whether the points are few enough to be weighed one left out at a time, and leave a check without one.
bool WeighedOneOut(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit) {
  const size_t n = points.photo.size();
  return n <= kMostPointsForSlips && fit.deleted.size() == n && LeavesACheck(n - 1, focalSearched);
}

}  // namespace

std::optional<TCameraSlip> FindHiddenSlip(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit,
                                          double focal, TSlipNoise how, double noisePx) {
  if (!WeighedOneOut(points, focalSearched, fit)) return std::nullopt;
  // No noise either way is below a click's least: a residual within it is no slip, and needs no fit.
  const auto worst = std::max_element(fit.deleted.begin(), fit.deleted.end());
  if (!(*worst > SlipBound(points.photo.size()) * kLeastNoisePx * kLeastNoisePx)) return std::nullopt;
  return HiddenSlipAt(points, focalSearched, fit, focal, how, noisePx, static_cast<uint32_t>(worst - fit.deleted.begin()));
}

std::vector<TCameraSlip> FindHiddenSlips(const TCameraPoints& points, bool focalSearched, const TCameraFit& fit,
                                         double focal, TSlipNoise how) {
  std::vector<TCameraSlip> slips;
  if (!WeighedOneOut(points, focalSearched, fit)) return slips;
  const size_t n = points.photo.size();
  // Left out, a point's residual is about its deleted one and the others' squares are the fit's less
  // it (exactly so for a fit linear in its unknowns): a point within half the suspects' level of that
  // needs no fit of the others.
  const double floor = SlipBound(n) * kLeastNoisePx * kLeastNoisePx;
  const double freedom = std::max(1.0, fit.freedom - 2.0);
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return fit.deleted[a] > fit.deleted[b]; });
  for (const uint32_t i : order) {
    const double deleted = fit.deleted[i];
    if (!(deleted > floor)) break;
    const bool worst = i == order.front();
    if (!worst && !(deleted > SlipBound(n, kSuspectLevel) / 2 * std::max(fit.squares - deleted, 0.0) / freedom)) continue;
    if (std::optional<TCameraSlip> slip = HiddenSlipAt(points, focalSearched, fit, focal, how, 0.0, i))
      slips.push_back(std::move(*slip));
  }
  return slips;
}

}  // namespace VantorLib
