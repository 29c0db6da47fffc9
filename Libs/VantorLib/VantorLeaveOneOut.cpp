#include "VantorLib/VantorLeaveOneOut.h"

#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/VantorDisagreement.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

// The bound is shrunk by this much for the rounding of the fit and the hat matrix: far more than
// either makes on a layout the fit accepts, far less than a slipped point's residuals pass the test by.
constexpr double kRoundingMargin = 0.99;
// And each residual by this much of the pixels' spread (the planes are scaled to it): the rounding of a
// fit that leaves no check, whose residuals are rounding alone; a thousandth of a pixel on a photo of
// 1000 px, where the test allows pixels.
constexpr double kRoundingFloor = 1e-6;
// The most rows left out: two pairs of a similarity.
constexpr uint32_t kMostRows = 4;

double Dot(const std::array<double, 4>& a, const std::array<double, 4>& b, uint32_t n) {
  double sum = 0;
  for (uint32_t j = 0; j < n; ++j) sum += a[j] * b[j];
  return sum;
}

// The length of (x, y), without hypot's care: the planes are scaled to about 1, and a sum that
// overflows leaves the bound not finite, which decides nothing.
double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// The largest singular value of a 2 x 2 matrix.
double LargestStretch(const std::array<std::array<double, 2>, 2>& j) {
  return (Length(j[0][0] + j[1][1], j[1][0] - j[0][1]) + Length(j[0][0] - j[1][1], j[1][0] + j[0][1])) / 2;
}

// The least length of d with f(p + d) = f(p) - e, where f's Jacobian at p stretches at most `stretch`
// and changes by at most `bend` per unit of length (a bilinear map: f(p + d) - f(p) is its Jacobian at
// p + d / 2 times d, within stretch + bend |d| / 2 of p's): the root of bend d^2 / 2 + stretch d = |e|.
double LeastStep(double residual, double stretch, double bend) {
  return 2 * residual / (stretch + std::sqrt(stretch * stretch + 2 * bend * residual));
}

// Solves m y = rhs[c] for each side c by Cholesky's factors of the s x s matrix m, in place; false where
// a pivot (the share of a left-out row's error its residual shows, given the rows before it) falls
// under kLeastRedundancy: the others hardly check those rows, and the refit decides.
bool SolveRedundant(double (&m)[kMostRows][kMostRows], uint32_t s, double (&rhs)[2][kMostRows], uint32_t sides) {
  for (uint32_t k = 0; k < s; ++k) {
    for (uint32_t j = 0; j < k; ++j) m[k][k] -= m[k][j] * m[k][j];
    if (!(m[k][k] >= kLeastRedundancy)) return false;
    m[k][k] = std::sqrt(m[k][k]);
    for (uint32_t i = k + 1; i < s; ++i) {
      for (uint32_t j = 0; j < k; ++j) m[i][k] -= m[i][j] * m[k][j];
      m[i][k] /= m[k][k];
    }
  }
  for (uint32_t c = 0; c < sides; ++c) {
    double* y = rhs[c];
    for (uint32_t i = 0; i < s; ++i) {
      for (uint32_t j = 0; j < i; ++j) y[i] -= m[i][j] * y[j];
      y[i] /= m[i][i];
    }
    for (uint32_t i = s; i-- > 0;) {
      for (uint32_t j = i + 1; j < s; ++j) y[i] -= m[j][i] * y[j];
      y[i] /= m[i][i];
    }
  }
  return true;
}

}  // namespace

TLeaveOutBound::TLeaveOutBound(TLayoutModel model, std::span<const Pictal::GfxRotoTransPoint> pairs) : model_(model) {
  const bool similarity = model == TLayoutModel::kSimilarity, bilinear = model == TLayoutModel::kBilinear;
  if (!similarity && !bilinear && model != TLayoutModel::kAffine) return;
  const auto count = uint32_t(pairs.size());
  const MtxLib::TPlaneScaling pixel = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return pairs[i].first; });
  const MtxLib::TPlaneScaling world = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return pairs[i].second; });
  if (!pixel.Finite() || !world.Finite()) return;
  pixelScale_ = pixel.scale;
  unknowns_ = similarity ? 4 : bilinear ? 4 : 3;
  rows_ = similarity ? 2 : 1;
  const uint32_t m = unknowns_;
  // The layout judge's rows: a similarity's for world x and for y, the others' one row for both.
  const auto rowOf = [&](const T_POINT2D& p, uint32_t r) {
    TTerms rows[2] = {};
    RowsAt(model, p.x, p.y, rows[0].data(), rows[1].data());
    return rows[r];
  };
  std::vector<T_POINT2D> uv(count), target(count);
  MtxLib::TGivensLeastSquares fit(m);
  for (uint32_t i = 0; i < count; ++i) {
    uv[i] = {pixel.X(pairs[i].first.x), pixel.Y(pairs[i].first.y)};
    target[i] = {world.X(pairs[i].second.x), world.Y(pairs[i].second.y)};
    if (similarity) {
      fit.AddRow(rowOf(uv[i], 0).data(), {target[i].x, 0.0});
      fit.AddRow(rowOf(uv[i], 1).data(), {target[i].y, 0.0});
    } else {
      fit.AddRow(rowOf(uv[i], 0).data(), {target[i].x, target[i].y});
    }
  }
  if (!fit.Solve(0, beta_[0].data()) || (!similarity && !fit.Solve(1, beta_[1].data()))) return;
  const TTerms unitA{1.0, 0.0, 0.0, 0.0}, unitB{0.0, 1.0, 0.0, 0.0}, unitBend{0.0, 0.0, 0.0, 1.0};
  if (similarity && (!fit.Whiten(m, unitA.data(), zA_.data()) || !fit.Whiten(m, unitB.data(), zB_.data()))) return;
  if (bilinear && !fit.Whiten(m, unitBend.data(), zBend_.data())) return;
  fits_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    TPairFit& f = fits_[i];
    const T_POINT2D& p = uv[i];
    for (uint32_t r = 0; r < rows_; ++r)
      if (!fit.Whiten(m, rowOf(p, r).data(), f.z[r].data())) return;
    if (similarity) {
      f.residual = {Dot(beta_[0], rowOf(p, 0), m) - target[i].x, Dot(beta_[0], rowOf(p, 1), m) - target[i].y};
      continue;
    }
    const TTerms t = rowOf(p, 0), du{0.0, 1.0, 0.0, p.y}, dv{0.0, 0.0, 1.0, p.x};
    if (!fit.Whiten(m, du.data(), f.zu.data()) || !fit.Whiten(m, dv.data(), f.zv.data())) return;
    f.residual = {Dot(beta_[0], t, m) - target[i].x, Dot(beta_[1], t, m) - target[i].y};
    for (int c = 0; c < 2; ++c) f.jacobian[c] = {Dot(beta_[c], du, m), Dot(beta_[c], dv, m)};
  }
  valid_ = true;
}

double TLeaveOutBound::SquaresWithout(std::span<const uint32_t> leftOut, double enough) const {
  const uint32_t s = uint32_t(leftOut.size()) * rows_, m = unknowns_;
  if (!valid_ || leftOut.empty() || leftOut.size() > 2) return 0;
  for (const uint32_t k : leftOut)
    if (k >= fits_.size()) return 0;
  // The left-out rows' whitened terms and residuals by side (a similarity's one side: x rows, then y).
  const bool similarity = rows_ == 2;
  const uint32_t sides = similarity ? 1 : 2;
  const TTerms* z[kMostRows];
  double rhs[2][kMostRows] = {}, h[kMostRows][kMostRows] = {};
  for (uint32_t q = 0; q < s; ++q) {
    const TPairFit& f = fits_[leftOut[q / rows_]];
    const uint32_t r = q % rows_;
    z[q] = &f.z[r];
    const T_POINT2D& e = f.residual;
    if (similarity) {
      rhs[0][q] = r == 0 ? e.x : e.y;
    } else {
      rhs[0][q] = e.x, rhs[1][q] = e.y;
    }
  }
  for (uint32_t a = 0; a < s; ++a)
    for (uint32_t b = 0; b <= a; ++b) h[a][b] = (a == b ? 1.0 : 0.0) - Dot(*z[a], *z[b], m);
  if (!SolveRedundant(h, s, rhs, sides)) return 0;
  // Without the rows, each side's coefficients move by R^-1 w: the others' residuals by z_i . w.
  TTerms w[2] = {};
  for (uint32_t c = 0; c < sides; ++c)
    for (uint32_t q = 0; q < s; ++q)
      for (uint32_t j = 0; j < m; ++j) w[c][j] += (*z[q])[j] * rhs[c][q];
  const double bend = model_ == TLayoutModel::kBilinear
                          ? Length(beta_[0][3] + Dot(zBend_, w[0], m), beta_[1][3] + Dot(zBend_, w[1], m))
                          : 0.0;
  // A similarity stretches every direction alike, by |(a, b)|.
  const double evenStretch = similarity ? Length(beta_[0][0] + Dot(zA_, w[0], m), beta_[0][1] + Dot(zB_, w[0], m)) : 0.0;
  // An affine map's Jacobian is one over the image: its stretch is had once.
  double stretch = similarity ? evenStretch : -1.0;
  const double toPixels = pixelScale_ * pixelScale_ * kRoundingMargin;
  double squares = 0;
  for (uint32_t i = 0; i < fits_.size() && !(squares * toPixels > enough); ++i) {
    if (std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end()) continue;
    const TPairFit& f = fits_[i];
    double e = 0;
    if (similarity) {
      e = Length(f.residual.x + Dot(f.z[0], w[0], m), f.residual.y + Dot(f.z[1], w[0], m));
    } else {
      e = Length(f.residual.x + Dot(f.z[0], w[0], m), f.residual.y + Dot(f.z[0], w[1], m));
      if (model_ == TLayoutModel::kBilinear || stretch < 0) {
        const double ux = Dot(f.zu, w[0], m), vx = Dot(f.zv, w[0], m), uy = Dot(f.zu, w[1], m), vy = Dot(f.zv, w[1], m);
        const TJacobian j{{{f.jacobian[0][0] + ux, f.jacobian[0][1] + vx}, {f.jacobian[1][0] + uy, f.jacobian[1][1] + vy}}};
        stretch = LargestStretch(j);
      }
    }
    const double step = std::max(LeastStep(e, stretch, bend) - kRoundingFloor, 0.0);
    squares += step * step;
  }
  const double bound = squares * toPixels;
  return std::isfinite(bound) ? bound : 0.0;
}

}  // namespace VantorLib
