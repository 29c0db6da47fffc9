#include "VantorLib/VantorLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Samples along each side of the photo: corners, edges and the inside on a 9 x 9 grid. A bilinear map's
// Jacobian determinant is affine in x and y, so the corners alone decide whether it folds over the
// photo; the grid finds where a fit's uncertainty grows.
constexpr int kSamplesPerSide = 9;

// The design of each model: one row of `unknowns` terms that both coordinates share, or (similarity)
// two rows that tie x and y to one rotation and scale.
struct TDesign {
  uint32_t unknowns;
  bool coupled;
};

TDesign DesignOf(TLayoutModel model) {
  switch (model) {
    case TLayoutModel::kSimilarity: return {4, true};
    case TLayoutModel::kAffine: return {3, false};
    case TLayoutModel::kBilinear: return {4, false};
    case TLayoutModel::kPolynomial2: return {6, false};
    case TLayoutModel::kPolynomial3: return {10, false};
  }
  return {3, false};
}

// The rows of the design at the scaled point (u, v); `second` is used by a coupled design only.
void RowsAt(TLayoutModel model, double u, double v, double* first, double* second) {
  if (model == TLayoutModel::kSimilarity) {
    const double x[4] = {u, -v, 1.0, 0.0}, y[4] = {v, u, 0.0, 1.0};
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

// The largest eigenvalue of the covariance (in units of the noise's variance) the fit gives the map's
// position at the scaled point; infinity where it cannot be had.
double VarianceAt(const MtxLib::TGivensLeastSquares& fit, TLayoutModel model, double u, double v) {
  const TDesign design = DesignOf(model);
  double rowX[10], rowY[10], zx[10], zy[10];
  RowsAt(model, u, v, rowX, rowY);
  if (!fit.Whiten(design.unknowns, rowX, zx)) return kInfinity;
  double xx = 0, xy = 0, yy = 0;
  for (uint32_t k = 0; k < design.unknowns; ++k) xx += zx[k] * zx[k];
  if (!design.coupled) return xx;
  if (!fit.Whiten(design.unknowns, rowY, zy)) return kInfinity;
  for (uint32_t k = 0; k < design.unknowns; ++k) xy += zx[k] * zy[k], yy += zy[k] * zy[k];
  return (xx + yy) / 2 + std::hypot((xx - yy) / 2, xy);
}

// Calls visit(p) for each sample of the photo.
template <class Visit>
void ForEachSample(const TPhotoBox& photo, Visit&& visit) {
  for (int i = 0; i < kSamplesPerSide; ++i) {
    for (int j = 0; j < kSamplesPerSide; ++j) {
      const double s = double(i) / (kSamplesPerSide - 1), t = double(j) / (kSamplesPerSide - 1);
      visit(T_POINT2D{photo.min.x + s * (photo.max.x - photo.min.x), photo.min.y + t * (photo.max.y - photo.min.y)});
    }
  }
}

double Diagonal(const TPhotoBox& photo) {
  return std::hypot(photo.max.x - photo.min.x, photo.max.y - photo.min.y);
}

// Whether the fitted map folds over the photo or squeezes it to less than a click across: the
// Jacobian (central differences over half a pixel, exact for the bilinear map but for rounding) keeps
// one sign of its determinant, and its smaller singular value carries the photo's diagonal over at
// least a click at the larger one.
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
    bad = (sign != 0 && here != sign) || std::fabs(det) / largest * diagonal < largest * kClickNoiseFloorPx;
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

// The residuals' noise per coordinate, pixels: world to image of each pair's second point against its
// clicked pixel, over the degrees of freedom the fit leaves (0 where it leaves none); infinity where the
// map cannot take a point back.
double ResidualNoisePx(Pictal::IGfxRotoTrans& fitted, std::span<const Pictal::GfxRotoTransPoint> pairs,
                       TLayoutModel model) {
  const TDesign design = DesignOf(model);
  const double unknowns = design.coupled ? design.unknowns : 2.0 * design.unknowns;
  double sum = 0;
  for (const Pictal::GfxRotoTransPoint& pair : pairs) {
    T_POINT2D back{};
    if (fitted.ApplyRotoTransInv(&pair.second, &back) != kOk) return kInfinity;
    sum += (back.x - pair.first.x) * (back.x - pair.first.x) + (back.y - pair.first.y) * (back.y - pair.first.y);
  }
  const double freedom = 2.0 * double(pairs.size()) - unknowns;
  const double noise = freedom > 0 ? std::sqrt(sum / freedom) : 0.0;
  return std::isnan(noise) ? kInfinity : noise;
}

}  // namespace

TPhotoBox BoxAround(std::span<const T_POINT2D> points) {
  if (points.empty()) return {};
  TPhotoBox box{points[0], points[0]};
  for (const T_POINT2D& p : points) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

double MapUncertaintyPx(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                        double noisePx) {
  const TDesign design = DesignOf(model);
  const auto count = static_cast<uint32_t>(pixels.size());
  if ((design.coupled ? 2 * count : count) < design.unknowns) return kInfinity;
  const MtxLib::TPlaneScaling s = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return pixels[i]; });
  if (!s.Finite()) return kInfinity;
  MtxLib::TGivensLeastSquares fit(design.unknowns);
  for (const T_POINT2D& p : pixels) {
    double rowX[10], rowY[10];
    RowsAt(model, s.X(p.x), s.Y(p.y), rowX, rowY);
    fit.AddRow(rowX, {0.0, 0.0});
    if (design.coupled) fit.AddRow(rowY, {0.0, 0.0});
  }
  double worst = 0;
  ForEachSample(photo, [&](const T_POINT2D& p) {
    worst = std::max(worst, VarianceAt(fit, model, s.X(p.x), s.Y(p.y)));
  });
  const double uncertainty = noisePx * std::sqrt(worst);
  return std::isfinite(uncertainty) ? uncertainty : kInfinity;
}

namespace {

// JudgeLayout with the map's uncertainty at unit noise already known: the uncertainty grows with the
// noise alone, so one fit of the layout serves every noise it is judged at.
int32_t LayoutFault(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                    double unitUncertaintyPx, double noisePx, double* uncertaintyPx) {
  const double uncertainty = std::isfinite(unitUncertaintyPx) ? noisePx * unitUncertaintyPx : kInfinity;
  if (uncertaintyPx != nullptr) *uncertaintyPx = uncertainty;
  if (uncertainty <= kMaxMapUncertaintyPx) return kRotoTransSound;
  const bool bendFree = model == TLayoutModel::kBilinear &&
                        MapUncertaintyPx(TLayoutModel::kAffine, pixels, photo, noisePx) <= kMaxMapUncertaintyPx;
  return bendFree ? kRotoTransBendNotFixed : kRotoTransOnOneLine;
}

}  // namespace

int32_t JudgeLayout(TLayoutModel model, std::span<const T_POINT2D> pixels, const TPhotoBox& photo,
                    double* uncertaintyPx, double noisePx) {
  return LayoutFault(model, pixels, photo, MapUncertaintyPx(model, pixels, photo, 1.0), noisePx, uncertaintyPx);
}

int32_t JudgeFitOverPhoto(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, double* uncertaintyPx) {
  double ignored = 0;
  double& uncertainty = uncertaintyPx != nullptr ? *uncertaintyPx : ignored;
  uncertainty = 0;
  std::vector<Pictal::GfxRotoTransPoint> pairs;
  TLayoutModel model{};
  if (!PairsOf(fitted, pairs, model)) return kRotoTransSound;
  std::vector<T_POINT2D> pixels(pairs.size());
  std::transform(pairs.begin(), pairs.end(), pixels.begin(), [](const auto& pair) { return pair.first; });
  const double unit = MapUncertaintyPx(model, pixels, photo, 1.0);
  if (const int32_t fault = LayoutFault(model, pixels, photo, unit, kClickNoiseFloorPx, &uncertainty);
      fault != kRotoTransSound)
    return fault;
  if (FoldsOrCollapses(fitted, photo)) return kRotoTransMapsDisagree;
  const double noise = std::max(ResidualNoisePx(fitted, pairs, model), kClickNoiseFloorPx);
  return LayoutFault(model, pixels, photo, unit, noise, &uncertainty);
}

}  // namespace VantorLib
