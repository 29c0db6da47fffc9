#include "VantorLib/VantorOrientationModel.h"

#include "Fundal/ResultCodes.h"
#include "StatLib/ChiSquare.h"
#include "Toolra/Minpack.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorSearchProgress.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

// Positive for a photo point whose ray meets the plane in front of the camera; the sign flips across
// the plane's horizon.
double Depth(const T_POINT2D& p, const TVantorMathCameraCalibration& cc) {
  const double u = -p.x / cc.focalDist, v = -p.y / cc.focalDist;
  return cc.mtx[0][2] * u + cc.mtx[1][2] * v + cc.mtx[2][2];
}

// The distance of a segment's ends from the line through the vanishing point of its target under `cc`
// that fits it best, signed (a least-squares fit needs a residual that changes sign where it touches
// zero): with the segment as its middle m and half vector h and its line l = (-hy, hx, hy mx - hx my),
// l . v / sqrt(|v.xy - m v.z|^2 + |h v.z|^2) for the homogeneous vanishing point v, to first order in
// the turn that fits the line (as the lines' own scatter is measured).
double EndDistance(const TVantorMathCadente& s, const TVantorMathCameraCalibration& cc) {
  const double d0 = std::sin(s.targetAngle), d1 = std::cos(s.targetAngle);
  const double c0 = cc.mtx[0][0] * d0 + cc.mtx[0][1] * d1, c1 = cc.mtx[1][0] * d0 + cc.mtx[1][1] * d1;
  const double vx = -cc.focalDist * c0, vy = -cc.focalDist * c1, vz = cc.mtx[2][0] * d0 + cc.mtx[2][1] * d1;
  const double mx = (s.p1.x + s.p2.x) / 2, my = (s.p1.y + s.p2.y) / 2, hx = (s.p2.x - s.p1.x) / 2,
               hy = (s.p2.y - s.p1.y) / 2;
  const double along = -hy * vx + hx * vy + (hy * mx - hx * my) * vz;
  const double rx = vx - mx * vz, ry = vy - my * vz;
  const double reach2 = rx * rx + ry * ry + (hx * hx + hy * hy) * vz * vz;
  return reach2 > 0.0 ? along / std::sqrt(reach2) : 0.0;
}

} // namespace

TVantorMathCameraCalibration CameraOf(const TCandidate& c) {
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.focalDist = c.focal, cc.omega = c.omega, cc.fi = c.fi, cc.kappa = c.kappa;
  VantorCalcCameraMtx(&cc);
  return cc;
}

double TFocalWindow::Clamp(double f) const { return free ? std::clamp(f, lo, hi) : f; }

TFocalWindow FocalWindowOf(const TVantorMathRectifCalcParms& p) {
  const bool free = p.focalStep > 0.0 && p.focalMax > p.focalMin;
  const double lo = p.focalMin > 0.0 ? p.focalMin : p.focalMax * 1e-6;
  return {lo, p.focalMax, free && lo > 0.0 && p.focalMax > lo};
}

bool InFront(const TVantorMathRectifCalcParms& p, const TVantorMathCameraCalibration& cc) {
  return cc.valid == 1 && std::all_of(p.cadenti, p.cadenti + p.cadentiCount, [&](const TVantorMathCadente* s) {
           return Depth(s->p1, cc) > 0.0 && Depth(s->p2, cc) > 0.0;
         });
}

// -- The lines' sums ------------------------------------------------------------------------------

TLinesModel::TLinesModel(const TVantorMathRectifCalcParms& parms, double pixel)
    : p_(parms), extent_(VantorLib::Extent(parms)) {
  const std::vector<double> shares = SegmentShares(parms, kSameLinePixels * pixel);
  for (uint32_t i = 0; i < parms.cadentiCount; ++i) weights_ += std::max(parms.cadenti[i]->weight, 0.0) * shares[i];
  // Weights that sum to nothing leave every segment its own.
  const bool plain = !(weights_ > 0.0) && std::isfinite(weights_);
  if (plain) weights_ = 0.0;
  low_ = high_ = parms.cadenti[0]->p1;
  for (uint32_t i = 0; i < parms.cadentiCount; ++i) {
    const double w = plain ? shares[i] : std::max(parms.cadenti[i]->weight, 0.0) * shares[i];
    factors_.push_back(std::sqrt(2 * w));
    if (plain) weights_ += w;
    lines_ += shares[i];
    const TVantorMathCadente& s = *parms.cadenti[i];
    for (const T_POINT2D& e : {s.p1, s.p2}) {
      centre_.x += e.x / (2 * parms.cadentiCount), centre_.y += e.y / (2 * parms.cadentiCount);
      low_ = {std::min(low_.x, e.x), std::min(low_.y, e.y)}, high_ = {std::max(high_.x, e.x), std::max(high_.y, e.y)};
    }
  }
  noise_ = LinesNoiseBound(parms, pixel);
}

double TLinesModel::Allowance(int parameters) const {
  const double meanWeight = lines_ > 0.0 ? weights_ / lines_ : 1.0;
  return StatLib::ChiSquareQuantile(kRegionLevel, parameters) * noise_ * noise_ * meanWeight;
}

std::array<T_POINT2D, 4> TLinesModel::Corners(const TVantorMathCameraCalibration& cc) const {
  double nearest = kInfinity;
  for (uint32_t i = 0; i < p_.cadentiCount; ++i)
    nearest = std::min({nearest, Depth(p_.cadenti[i]->p1, cc), Depth(p_.cadenti[i]->p2, cc)});
  // The depth is affine on the photograph and the mean lies no nearer the horizon than the nearest end
  // point, so the corner reaches that depth on its way to the mean.
  const double centre = Depth(centre_, cc);
  std::array<T_POINT2D, 4> corners{{{low_.x, low_.y}, {high_.x, low_.y}, {high_.x, high_.y}, {low_.x, high_.y}}};
  for (T_POINT2D& c : corners) {
    const double depth = Depth(c, cc);
    if (depth >= nearest || !(centre > depth)) continue;
    const double t = std::min(1.0, (nearest - depth) / (centre - depth));
    c = {c.x + t * (centre_.x - c.x), c.y + t * (centre_.y - c.y)};
  }
  return corners;
}

bool TLinesModel::Residuals(const TVantorMathCameraCalibration& cc, double* out) const {
  if (!InFront(p_, cc)) return false;
  for (uint32_t i = 0; i < p_.cadentiCount; ++i) out[i] = factors_[i] * EndDistance(*p_.cadenti[i], cc);
  return true;
}

double TLinesModel::SumOfSquares(const TVantorMathCameraCalibration& cc) const {
  if (!(cc.focalDist > 0.0) || !std::isfinite(cc.focalDist) || !InFront(p_, cc)) return kInfinity;
  double sum = 0.0;
  for (uint32_t i = 0; i < p_.cadentiCount; ++i) {
    const double r = factors_[i] * EndDistance(*p_.cadenti[i], cc);
    sum += r * r;
  }
  return std::isfinite(sum) ? sum : kInfinity;
}

double TLinesModel::Deviation(double sumOfSquares) const { return std::sqrt(sumOfSquares / (2 * weights_)); }

// -- Levenberg-Marquardt --------------------------------------------------------------------------

TPolish::TPolish(const TLinesModel& model, TSearchProgress* progress)
    : model_(model), progress_(progress), m_(static_cast<int>(model.Count())), fvec_(m_), fjac_(static_cast<std::size_t>(m_) * 4),
      wa4_(m_) {}

TCandidate TPolish::Run(TCandidate start, const TFocalWindow& window) {
  if (progress_ != nullptr) progress_->Step();
  window_ = window;
  n_ = window.free ? 4 : 3;
  start.focal = window.Clamp(start.focal);
  start.error = model_.SumOfSquares(start);
  focal_ = start.focal;
  double x[4] = {start.omega, start.fi, start.kappa, start.focal};
  double diag[4], qtf[4], wa1[4], wa2[4], wa3[4];
  int ipvt[4], evaluations = 0;
  const int info = Toolra::lmdif_(&Residuals, this, m_, n_, x, fvec_.data(), 1e-15, 1e-15, 0.0, 200 * (n_ + 1), 0.0,
                                  diag, 1, 100.0, 0, &evaluations, fjac_.data(), m_, ipvt, qtf, wa1, wa2, wa3,
                                  wa4_.data());
  if (info < 1 || info > 8) return start;
  TCandidate polished{x[0], x[1], x[2], n_ == 4 ? x[3] : focal_};
  polished.error = model_.SumOfSquares(polished);
  return polished.error < start.error ? polished : start;
}

bool TPolish::Place(const double* x) {
  const double f = n_ == 4 ? x[3] : focal_;
  if (!std::isfinite(f) || !(f > 0.0) || (window_.free && (f < window_.lo || f > window_.hi))) return false;
  camera_ = CameraOf({x[0], x[1], x[2], f});
  return camera_.valid == 1;
}

// A trial step the camera cannot take (a focal distance outside the window or not finite, an end point
// behind the camera) gets residuals larger than any segment can give, so the fit rejects the step and
// goes on; answering the minimiser's stop code instead would end the whole fit there.
int TPolish::Residuals(void* user, int m, int, const double* x, double* fvec, int) {
  TPolish& self = *static_cast<TPolish*>(user);
  const double bad = 10 * self.model_.Extent();
  if (!self.Place(x) || !self.model_.Residuals(self.camera_, fvec)) {
    std::fill_n(fvec, m, bad);
    return 0;
  }
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(fvec[i])) fvec[i] = bad;
  return 0;
}

} // namespace VantorLib
