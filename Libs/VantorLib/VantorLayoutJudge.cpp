#include "VantorLib/VantorLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorLeaveOneOut.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr uint32_t kMaxUnknowns = MtxLib::TGivensLeastSquares::kMaxUnknowns;
// Samples along each side of the image: corners, edges and the inside on a 9 x 9 grid. A bilinear map's
// Jacobian determinant is affine in x and y, so the corners alone decide whether it folds over the
// image; the grid finds where a fit's uncertainty grows.
constexpr int kSamplesPerSide = 9;

TClickDesign DesignOf(TLayoutModel model) {
  switch (model) {
    case TLayoutModel::kSimilarity: return {4, false};
    case TLayoutModel::kAffine: return {3, true};
    case TLayoutModel::kBilinear: return {4, true};
    case TLayoutModel::kPolynomial2: return {6, true};
    case TLayoutModel::kPolynomial3: return {10, true};
    case TLayoutModel::kPlaneCamera: return {8, false};
  }
  return {3, true};
}

// Observations less unknowns of `clicks` points under `design`.
int32_t FreedomOf(TClickDesign design, size_t clicks) {
  const auto unknowns = int32_t(design.shared ? 2 * design.unknowns : design.unknowns);
  return 2 * int32_t(clicks) - unknowns;
}

// The largest eigenvalue of the covariance (in units of the noise's variance) a fit gives a position
// whose Jacobian rows these are; infinity where it cannot be had.
double VarianceAt(const MtxLib::TGivensLeastSquares& fit, TClickDesign design, const double* rowX,
                  const double* rowY) {
  double zx[kMaxUnknowns], zy[kMaxUnknowns];
  if (!fit.Whiten(design.unknowns, rowX, zx)) return kInfinity;
  double xx = 0, xy = 0, yy = 0;
  for (uint32_t k = 0; k < design.unknowns; ++k) xx += zx[k] * zx[k];
  if (design.shared) return xx;
  if (!fit.Whiten(design.unknowns, rowY, zy)) return kInfinity;
  for (uint32_t k = 0; k < design.unknowns; ++k) xy += zx[k] * zy[k], yy += zy[k] * zy[k];
  return (xx + yy) / 2 + std::hypot((xx - yy) / 2, xy);
}

// Calls visit(p) for each sample of the image.
template <class Visit>
void ForEachSample(const TPhotoBox& photo, Visit&& visit) {
  for (int i = 0; i < kSamplesPerSide; ++i) {
    for (int j = 0; j < kSamplesPerSide; ++j) {
      const double s = double(i) / (kSamplesPerSide - 1), t = double(j) / (kSamplesPerSide - 1);
      visit(T_POINT2D{photo.min.x + s * (photo.max.x - photo.min.x), photo.min.y + t * (photo.max.y - photo.min.y)});
    }
  }
}

std::vector<T_POINT2D> SamplesOf(const TPhotoBox& photo) {
  std::vector<T_POINT2D> samples;
  ForEachSample(photo, [&](const T_POINT2D& p) { samples.push_back(p); });
  return samples;
}

double Diagonal(const TPhotoBox& photo) {
  return std::hypot(photo.max.x - photo.min.x, photo.max.y - photo.min.y);
}

// The ClickCarry of `model` over `photo` (0 without one) and each click's redundancy (left empty where
// the clicks' coordinates are not finite).
double CarryAndRedundancy(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox* photo,
                          std::vector<double>* redundancy) {
  const auto count = static_cast<uint32_t>(pixels.size());
  const MtxLib::TPlaneScaling s = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return pixels[i]; });
  if (!s.Finite()) return kInfinity;
  const std::vector<T_POINT2D> samples = photo != nullptr ? SamplesOf(*photo) : std::vector<T_POINT2D>();
  const auto rowsOf = [&](std::span<const T_POINT2D> points) {
    return [&, points](uint32_t i, double* rowX, double* rowY) { RowsAt(model, s.X(points[i].x), s.Y(points[i].y), rowX, rowY); };
  };
  return UncertaintyPerClick(DesignOf(model), count, rowsOf(pixels), uint32_t(samples.size()), rowsOf(samples),
                             redundancy);
}

// Whether the fitted map folds over the image or squeezes it to less than a pixel across: the
// Jacobian (central differences over half a pixel, exact for the bilinear map but for rounding) keeps
// one sign of its determinant, and its smaller singular value carries the image's diagonal over at
// least a pixel at the larger one.
bool FoldsOrCollapses(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo) {
  constexpr double kStep = 0.5;
  const double diagonal = std::max(Diagonal(photo), 1.0);
  int sign = 0;
  bool bad = false;
  ForEachSample(photo, [&](const T_POINT2D& p) {
    if (bad) return;
    T_POINT2D ends[4] = {{p.x + kStep, p.y}, {p.x - kStep, p.y}, {p.x, p.y + kStep}, {p.x, p.y - kStep}};
    for (T_POINT2D& end : ends) bad = bad || fitted.ApplyRotoTrans(&end, &end) != kOk;
    const double j00 = (ends[0].x - ends[1].x) / (2 * kStep), j10 = (ends[0].y - ends[1].y) / (2 * kStep);
    const double j01 = (ends[2].x - ends[3].x) / (2 * kStep), j11 = (ends[2].y - ends[3].y) / (2 * kStep);
    const double det = j00 * j11 - j01 * j10;
    const double largest = std::max(std::hypot(j00, j10), std::hypot(j01, j11));
    if (bad || !std::isfinite(det) || !std::isfinite(largest) || det == 0.0) {
      bad = true;
      return;
    }
    const int here = det > 0 ? 1 : -1;
    // |det| / largest is within a factor sqrt(2) of the smaller singular value.
    bad = (sign != 0 && here != sign) || std::fabs(det) / largest * diagonal < largest;
    sign = here;
  });
  return bad;
}

// The reference points of a fitted map and its model; false for a map not fitted from point pairs.
bool PairsOf(Pictal::IGfxRotoTrans& fitted, std::vector<Pictal::GfxRotoTransPoint>& pairs, TLayoutModel& model) {
  int32_t mode = -1;
  fitted.GetOption(0, &mode);
  constexpr TLayoutModel kModels[] = {TLayoutModel::kSimilarity, TLayoutModel::kAffine, TLayoutModel::kAffine,
                                      TLayoutModel::kBilinear};
  if (mode != 0 && mode != 1 && mode != 3) return false;
  model = kModels[mode];
  uint32_t count = 0;
  fitted.GetNumRefPoints(&count);
  pairs.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    pairs[i].size = sizeof pairs[i];
    if (fitted.GetRefPointAt(i, &pairs[i]) != kOk) return false;
  }
  return true;
}

// Each pair's residuals, in the pairs' order: world to image of its second point against its
// clicked pixel, image to world of the pixel against its second point; infinity where the map cannot
// take a point.
std::vector<TPointResidual> ResidualsOf(Pictal::IGfxRotoTrans& fitted, std::span<const Pictal::GfxRotoTransPoint> pairs) {
  std::vector<TPointResidual> residuals;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pictal::GfxRotoTransPoint& pair = pairs[i];
    T_POINT2D back{}, ahead{};
    const bool mapped = fitted.ApplyRotoTransInv(&pair.second, &back) == kOk &&
                        fitted.ApplyRotoTrans(&pair.first, &ahead) == kOk;
    const double pixels = mapped ? std::hypot(back.x - pair.first.x, back.y - pair.first.y) : kInfinity;
    const double world = mapped ? std::hypot(ahead.x - pair.second.x, ahead.y - pair.second.y) : kInfinity;
    residuals.push_back({uint32_t(i), std::string(pair.name, strnlen(pair.name, sizeof pair.name)),
                         std::isnan(pixels) ? kInfinity : pixels, std::isnan(world) ? kInfinity : world});
  }
  return residuals;
}

// The pixels of each pair's residual, in the pairs' order.
std::vector<double> ResidualsPx(Pictal::IGfxRotoTrans& fitted, std::span<const Pictal::GfxRotoTransPoint> pairs) {
  std::vector<double> pixels;
  for (const TPointResidual& residual : ResidualsOf(fitted, pairs)) pixels.push_back(residual.pixels);
  return pixels;
}

// Whether one click alone fixes the map in some direction: where no point is checked (as many as the
// map's unknowns) each fixes the map alike; where the others are, a lone unchecked point is a layout
// the user takes for a checked one.
bool LoneUnchecked(TLayoutModel model, std::span<const double> redundancy) {
  const auto lone = std::min_element(redundancy.begin(), redundancy.end());
  return FreedomOf(DesignOf(model), redundancy.size()) > 0 && lone != redundancy.end() && *lone < kLeastRedundancy;
}

// JudgeLayout, with each click's redundancy.
int32_t JudgeLayoutAndRedundancy(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                                 std::vector<double>& redundancy, double* clickCarry, uint32_t* unchecked) {
  const double carry = CarryAndRedundancy(model, pixels, &photo, &redundancy);
  if (clickCarry != nullptr) *clickCarry = carry;
  if (unchecked != nullptr) *unchecked = kNoPoint;
  const auto lone = std::min_element(redundancy.begin(), redundancy.end());
  const bool loneUnchecked = LoneUnchecked(model, redundancy);
  const bool fixes = LayoutCarry(carry, pixels.size()) <= kMaxClickCarry;
  if (fixes && !loneUnchecked) return kRotoTransSound;
  // A bilinear map whose points fix an affine one: they leave its bend free.
  if (model == TLayoutModel::kBilinear && JudgeLayout(TLayoutModel::kAffine, pixels, photo) == kRotoTransSound)
    return kRotoTransBendNotFixed;
  if (fixes && unchecked != nullptr) *unchecked = uint32_t(lone - redundancy.begin());
  return kRotoTransOnOneLine;
}

// The most points among which the pair of points whose removal leaves the others agreeing is looked
// for (C(32, 2) = 496 refits); past it, single points only.
constexpr size_t kMostPointsForPairs = 32;

// The agreement of the pairs refitted without those at `leftOut` (indices, increasing); none where the
// others leave nothing to check or cannot be fitted.
std::optional<TAgreement> AgreementWithout(int32_t mode, TLayoutModel model,
                                           std::span<const Pictal::GfxRotoTransPoint> pairs,
                                           std::span<const uint32_t> leftOut) {
  const int32_t freedom = FreedomOf(DesignOf(model), pairs.size() - leftOut.size());
  if (freedom < 1) return std::nullopt;
  Pictal::IGfxRotoTransImp refit;
  refit.SetOption(0, mode);
  std::vector<Pictal::GfxRotoTransPoint> kept;
  std::vector<T_POINT2D> pixels;
  for (uint32_t i = 0, next = 0; i < pairs.size(); ++i) {
    if (next < leftOut.size() && leftOut[next] == i) {
      ++next;
      continue;
    }
    kept.push_back(pairs[i]);
    pixels.push_back(pairs[i].first);
    if (refit.AddRefPoint(&pairs[i], nullptr) != kOk) return std::nullopt;
  }
  if (refit.Compute() != kOk) return std::nullopt;
  std::vector<double> redundancy;
  CarryAndRedundancy(model, pixels, nullptr, &redundancy);
  return JudgeAgreement(pixels, ResidualsPx(refit, kept), freedom, redundancy);
}

// The fewest points (one, or two among kMostPointsForPairs) whose removal leaves the others agreeing,
// the others' residuals smallest where more than one removal does; empty where none does (the others
// then leave nothing to check, or disagree as well). With `agreeing` false, the one point whose removal
// leaves the others' residuals smallest, whether they agree or not. `spanPx` is the span of all the
// clicked pixels: points whose removal surely leaves the others disagreeing by what the fit of them all
// tells (TLeaveOutBound) are not refitted.
std::vector<uint32_t> WrongPoints(int32_t mode, TLayoutModel model, std::span<const Pictal::GfxRotoTransPoint> pairs,
                                  double spanPx, bool agreeing = true) {
  const auto n = uint32_t(pairs.size());
  std::vector<uint32_t> best;
  double bestNoise = kInfinity;
  const TLeaveOutBound bound(model, pairs);
  const auto consider = [&](std::vector<uint32_t> leftOut) {
    if (agreeing) {
      const double most = MostAgreeingSquaresPx(FreedomOf(DesignOf(model), n - leftOut.size()), spanPx);
      if (bound.SquaresWithout(leftOut, most) > most) return;
    }
    const std::optional<TAgreement> agreement = AgreementWithout(mode, model, pairs, leftOut);
    if (agreement && !(agreeing && agreement->disagree) && agreement->noisePx < bestNoise)
      best = std::move(leftOut), bestNoise = agreement->noisePx;
  };
  for (uint32_t i = 0; i < n; ++i) consider({i});
  if (!best.empty() || !agreeing || n > kMostPointsForPairs) return best;
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i + 1; j < n; ++j) consider({i, j});
  return best;
}

// Whether points the shape rule refuses are spread (TReachRule): neither near one line nor crowded.
bool Spread(std::span<const T_POINT2D> pixels, const TPhotoBox& photo) {
  return BandShareOf(pixels) >= kSpreadBand && SpanOf(pixels) >= kSpreadSpan * Diagonal(photo);
}

// The reason of a layout whose shape the rule judged `shape`, under `rule`, its reach in the verdict.
// A lone point unchecked (`lone`) is a layout's fault however little the map reaches: a slip there
// would not show.
int32_t ReachReason(int32_t shape, bool lone, const TFitVerdict& verdict, const TReachRule& rule,
                    std::span<const T_POINT2D> pixels, const TPhotoBox& photo) {
  const bool within = verdict.reachShare <= rule.maxShare;
  if (shape == kRotoTransSound) return within || !rule.reachAlone ? kRotoTransSound : kRotoTransMapLoose;
  if (shape != kRotoTransOnOneLine || lone || !std::isfinite(verdict.clickCarry)) return shape;
  if (rule.reachAlone) return within ? kRotoTransSound : shape;
  if (!Spread(pixels, photo)) return shape;
  return within ? kRotoTransSound : kRotoTransMapLoose;
}

}  // namespace

void RowsAt(TLayoutModel model, double u, double v, double* first, double* second) {
  if (model == TLayoutModel::kSimilarity) {
    const double x[4] = {u, -v, 1.0, 0.0}, y[4] = {v, u, 0.0, 1.0};
    std::copy(std::begin(x), std::end(x), first);
    std::copy(std::begin(y), std::end(y), second);
    return;
  }
  if (model == TLayoutModel::kPlaneCamera) {
    const double x[8] = {u, v, 1.0, 0.0, 0.0, 0.0, -u * u, -u * v}, y[8] = {0.0, 0.0, 0.0, u, v, 1.0, -u * v, -v * v};
    std::copy(std::begin(x), std::end(x), first);
    std::copy(std::begin(y), std::end(y), second);
    return;
  }
  if (model == TLayoutModel::kBilinear) {
    const double bilinear[4] = {1.0, u, v, u * v};
    std::copy(std::begin(bilinear), std::end(bilinear), first);
    return;
  }
  const double terms[10] = {1.0, u, v, u * u, u * v, v * v, u * u * u, u * u * v, u * v * v, v * v * v};
  std::copy_n(terms, DesignOf(model).unknowns, first);
}

std::vector<uint32_t> SpreadWidest(std::span<const T_POINT2D> pixels, size_t count) {
  std::vector<uint32_t> taken;
  if (pixels.size() <= count) {
    for (uint32_t i = 0; i < pixels.size(); ++i) taken.push_back(i);
    return taken;
  }
  T_POINT2D centre{0, 0};
  for (const T_POINT2D& p : pixels) centre.x += p.x / double(pixels.size()), centre.y += p.y / double(pixels.size());
  // Each point's distance (squared) to the nearest taken, the centre standing in before the first.
  std::vector<double> nearest(pixels.size());
  const auto squared = [](const T_POINT2D& a, const T_POINT2D& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  for (size_t i = 0; i < pixels.size(); ++i) nearest[i] = squared(pixels[i], centre);
  std::vector<bool> in(pixels.size(), false);
  while (taken.size() < count) {
    size_t farthest = 0;
    double most = -1;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (!in[i] && nearest[i] > most) most = nearest[i], farthest = i;
    in[farthest] = true;
    taken.push_back(uint32_t(farthest));
    for (size_t i = 0; i < pixels.size(); ++i) nearest[i] = std::min(nearest[i], squared(pixels[i], pixels[farthest]));
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

TPhotoBox BoxAround(std::span<const T_POINT2D> points) {
  if (points.empty()) return {};
  TPhotoBox box{points[0], points[0]};
  for (const T_POINT2D& p : points) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

std::vector<T_POINT2D> CornersOf(const TPhotoBox& box) {
  return {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
}

TReachRule FramingReachRule(const TPhotoBox& photo) {
  TReachRule rule;
  rule.objectPx = std::max(photo.max.x - photo.min.x, photo.max.y - photo.min.y);
  rule.maxShare = kMaxFramingReach;
  rule.slipTest = true;
  return rule;
}

TReachRule CarriedFramingReachRule(const TPhotoBox& photo) {
  TReachRule rule = FramingReachRule(photo);
  rule.floorPx = 0;
  rule.carried = true;
  return rule;
}

TSlippedPoint FindSlippedPoint(int32_t mode, TLayoutModel model, std::span<const Pictal::GfxRotoTransPoint> pairs,
                               std::span<const double> redundancy, int32_t extraUnknowns) {
  TSlippedPoint slipped;
  const size_t n = pairs.size();
  if (n < 2 || redundancy.size() != n) return slipped;
  const int32_t freedom = FreedomOf(DesignOf(model), n - 1) - extraUnknowns;
  if (freedom <= 0) return slipped;
  double worst = 0;
  std::vector<Pictal::GfxRotoTransPoint> others;
  others.reserve(n - 1);
  for (uint32_t i = 0; i < n; ++i) {
    // A point the others hardly check leaves them nothing to weigh it against (LoneUnchecked).
    if (!(redundancy[i] >= kLeastRedundancy)) continue;
    Pictal::IGfxRotoTransImp refit;
    refit.SetOption(0, mode);
    others.clear();
    for (uint32_t k = 0; k < n; ++k)
      if (k != i && refit.AddRefPoint(&pairs[k], nullptr) == kOk) others.push_back(pairs[k]);
    if (others.size() != n - 1 || refit.Compute() != kOk) continue;
    double othersSquares = 0;
    for (const double residual : ResidualsPx(refit, others)) othersSquares += residual * residual;
    const double own = ResidualsPx(refit, std::span(&pairs[i], 1)).front();
    // Left out, its residual's variance is a click's over its redundancy (1 less its leverage).
    const double squares = own * own * redundancy[i], noisePx = std::sqrt(othersSquares / freedom);
    if (!std::isfinite(noisePx) || !BeyondOthersNoise(squares, noisePx, freedom, n)) continue;
    const double by = squares / std::max(noisePx * noisePx, kLeastSlipNoisePx * kLeastSlipNoisePx);
    if (by > worst) worst = by, slipped = {i, own, noisePx};
  }
  return slipped;
}

double UncertaintyPerClick(TClickDesign design, uint32_t clicks, const TJacobianRows& atClick, uint32_t samples,
                           const TJacobianRows& atSample, std::vector<double>* redundancy) {
  if (redundancy != nullptr) redundancy->assign(clicks, 0.0);
  if (design.unknowns == 0 || design.unknowns > kMaxUnknowns || FreedomOf(design, clicks) < 0) return kInfinity;
  MtxLib::TGivensLeastSquares fit(design.unknowns);
  std::vector<double> rows(std::size_t{2} * clicks * design.unknowns);
  for (uint32_t i = 0; i < clicks; ++i) {
    double* rowX = &rows[std::size_t{2} * i * design.unknowns];
    double* rowY = rowX + design.unknowns;
    atClick(i, rowX, rowY);
    fit.AddRow(rowX, {0.0, 0.0});
    if (!design.shared) fit.AddRow(rowY, {0.0, 0.0});
  }
  for (uint32_t i = 0; redundancy != nullptr && i < clicks; ++i) {
    const double* rowX = &rows[std::size_t{2} * i * design.unknowns];
    (*redundancy)[i] = 1.0 - VarianceAt(fit, design, rowX, rowX + design.unknowns);
  }
  double worst = 0;
  for (uint32_t i = 0; i < samples; ++i) {
    double rowX[kMaxUnknowns] = {}, rowY[kMaxUnknowns] = {};
    atSample(i, rowX, rowY);
    worst = std::max(worst, VarianceAt(fit, design, rowX, rowY));
  }
  const double uncertainty = std::sqrt(worst);
  return std::isfinite(uncertainty) ? uncertainty : kInfinity;
}

double ClickCarry(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo) {
  return CarryAndRedundancy(model, pixels, &photo, nullptr);
}

double LayoutCarry(double carry, size_t points) {
  return points > kLayoutPoints ? carry * std::sqrt(double(points) / kLayoutPoints) : carry;
}

double MapUncertaintyPx(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                        double noisePx) {
  const double uncertainty = noisePx * ClickCarry(model, pixels, photo);
  return std::isfinite(uncertainty) ? uncertainty : kInfinity;
}

int32_t JudgeLayout(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                    double* clickCarry, uint32_t* unchecked) {
  std::vector<double> redundancy;
  return JudgeLayoutAndRedundancy(model, pixels, photo, redundancy, clickCarry, unchecked);
}

TFitVerdict JudgeFit(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, const TReachRule* reach) {
  TFitVerdict verdict;
  std::vector<Pictal::GfxRotoTransPoint> pairs;
  TLayoutModel model{};
  if (!PairsOf(fitted, pairs, model)) return verdict;
  std::vector<T_POINT2D> pixels(pairs.size());
  std::transform(pairs.begin(), pairs.end(), pixels.begin(), [](const auto& pair) { return pair.first; });
  std::vector<double> redundancy;
  const int32_t shape = JudgeLayoutAndRedundancy(model, pixels, photo, redundancy, &verdict.clickCarry, &verdict.unchecked);
  verdict.freedom = FreedomOf(DesignOf(model), pairs.size());
  verdict.residuals = ResidualsOf(fitted, pairs);
  std::vector<double> residualsPx(pairs.size());
  std::transform(verdict.residuals.begin(), verdict.residuals.end(), residualsPx.begin(),
                 [](const TPointResidual& residual) { return residual.pixels; });
  verdict.agreement = JudgeAgreement(pixels, residualsPx, verdict.freedom, redundancy,
                                     reach != nullptr ? reach->surveyShare : kSurveyShare);
  verdict.reason = shape;
  const int32_t extraUnknowns = reach != nullptr && reach->carried ? kCarriedUnknowns : 0;
  if (extraUnknowns > 0) {
    TAgreement& agreement = verdict.agreement;
    const double squares = agreement.noisePx * agreement.noisePx * agreement.freedom;
    agreement.freedom = std::max(agreement.freedom - extraUnknowns, 0);
    agreement.noisePx = agreement.freedom > 0 ? std::sqrt(squares / agreement.freedom) : 0.0;
  }
  if (reach != nullptr) {
    // Carried points lie where the rectification's camera of the plane put them: a click of theirs
    // carries as that camera's fit carries it.
    const TPhotoBox region = BoxAround(pixels);
    const bool carried = extraUnknowns > 0;
    const double carry = carried ? ClickCarry(TLayoutModel::kPlaneCamera, pixels, photo) : verdict.clickCarry;
    const double regionCarry = ClickCarry(carried ? TLayoutModel::kPlaneCamera : model, pixels, region);
    const double reachPx = carry * ReachNoisePx(verdict.agreement, reach->floorPx);
    verdict.reachPx = std::isnan(reachPx) ? kInfinity : reachPx;
    verdict.reachShare = verdict.reachPx / reach->objectPx;
    verdict.reason = ReachReason(shape, LoneUnchecked(model, redundancy), verdict, *reach, pixels, photo);
    verdict.byReach = shape != kRotoTransSound && verdict.reason == kRotoTransSound;
    const double regionPx = regionCarry * ReachNoisePx(verdict.agreement, reach->floorPx);
    verdict.regionReachPx = std::isnan(regionPx) ? kInfinity : regionPx;
    verdict.regionReachShare =
        verdict.regionReachPx / std::max(region.max.x - region.min.x, region.max.y - region.min.y);
  }
  int32_t mode = 0;
  fitted.GetOption(0, &mode);
  std::vector<uint32_t> wrong;
  // Points that disagree are named before the map they bend is judged: a map fitted to codes swapped
  // far apart may fold or collapse as well. Where the reach alone judges the layout, before the layout
  // too: a slipped code scatters the residuals the reach is counted for.
  const bool agreementFirst = reach != nullptr && reach->reachAlone && !LoneUnchecked(model, redundancy);
  // A slip within the noise the points may show is judged against the others' own: it scatters the
  // residuals a loose map's reach is counted for as well.
  const bool disagree = verdict.agreement.disagree && !(reach != nullptr && reach->carried);
  const bool slipTested = reach != nullptr && reach->slipTest && !disagree &&
                          (verdict.reason == kRotoTransSound || verdict.reason == kRotoTransMapLoose);
  if (slipTested) verdict.slip = FindSlippedPoint(mode, model, pairs, redundancy, extraUnknowns);
  if ((verdict.reason == kRotoTransSound || agreementFirst) && disagree) {
    verdict.reason = kRotoTransPointsDisagree;
    wrong = WrongPoints(mode, model, pairs, verdict.agreement.spanPx);
  } else if (verdict.slip.index != kNoPoint) {
    verdict.reason = kRotoTransPointsDisagree;
    wrong = {verdict.slip.index};
  } else if (verdict.reason == kRotoTransMapLoose) {
    wrong = WrongPoints(mode, model, pairs, verdict.agreement.spanPx, /*agreeing=*/false);
  } else if (verdict.reason == kRotoTransSound && FoldsOrCollapses(fitted, photo)) {
    verdict.reason = kRotoTransMapsDisagree;
  }
  verdict.wrongPoints = uint32_t(wrong.size());
  // The points named first, then the largest residuals.
  const auto rank = [&](const TPointResidual& residual) {
    return std::find(wrong.begin(), wrong.end(), residual.index) != wrong.end();
  };
  std::stable_sort(verdict.residuals.begin(), verdict.residuals.end(), [&](const TPointResidual& a, const TPointResidual& b) {
    return rank(a) != rank(b) ? rank(a) : a.pixels > b.pixels;
  });
  return verdict;
}

int32_t JudgeFitOverPhoto(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, double* clickCarry) {
  const TFitVerdict verdict = JudgeFit(fitted, photo);
  if (clickCarry != nullptr) *clickCarry = verdict.clickCarry;
  return verdict.reason;
}

}  // namespace VantorLib
