#include "Tsai/TsaiCamera.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace TSAIns {

namespace {

// The records' doubles lie on 4-byte boundaries: every access goes through a copy.
template <class Record>
double Read(const Record& record, size_t offset) {
  double value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
  return value;
}

template <class Record>
void Write(Record& record, size_t offset, double value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

constexpr int kMaxNewtonSteps = 100;

} // namespace

void GetImageCentre(const TTSAICameraParameters& params, double& cx, double& cy) {
  cx = Read(params, offsetof(TTSAICameraParameters, Cx));
  cy = Read(params, offsetof(TTSAICameraParameters, Cy));
}

void SetImageCentre(TTSAICameraParameters& params, double cx, double cy) {
  Write(params, offsetof(TTSAICameraParameters, Cx), cx);
  Write(params, offsetof(TTSAICameraParameters, Cy), cy);
}

// -- TTSAICamera --------------------------------------------------------------------------------

bool TTSAICamera::Load(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants) {
  loaded_ = false;
  if (params == nullptr || constants == nullptr || params->size < sizeof(*params) ||
      constants->size < sizeof(*constants)) {
    return false;
  }
  using P = TTSAICameraParameters;
  using C = TTSAICalibrationConstants;
  const TTSAICameraParameters& p = *params;
  const TTSAICalibrationConstants& c = *constants;
  dpx_ = Read(p, offsetof(P, dpx)), dpy_ = Read(p, offsetof(P, dpy)), sx_ = Read(p, offsetof(P, sx));
  GetImageCentre(p, cx_, cy_);
  f_ = Read(c, offsetof(C, f)), kappa1_ = Read(c, offsetof(C, kappa1));
  for (int i = 0; i < 3; ++i) t_[i] = Read(c, offsetof(C, Tx) + i * sizeof(double));
  for (int i = 0; i < 9; ++i) r_[i] = Read(c, offsetof(C, r1) + i * sizeof(double));

  if (dpx_ == 0 || dpy_ == 0 || sx_ == 0 || f_ == 0) return false;
  for (const double v : {dpx_, dpy_, sx_, cx_, cy_, f_, kappa1_}) {
    if (!std::isfinite(v)) return false;
  }
  for (const double v : t_) {
    if (!std::isfinite(v)) return false;
  }
  for (const double v : r_) {
    if (!std::isfinite(v)) return false;
  }
  loaded_ = true;
  return true;
}

// With q = Rd / Ru and a = kappa1 Ru^2 the radius equation Rd (1 + kappa1 Rd^2) = Ru becomes
// h(q) = q + a q^3 - 1 = 0. For a > 0, h is convex and rising on q > 0; for a < 0 it is concave and
// rising up to its fold q^2 = 1 / (3 |a|), and has a root below the fold only while a >= -4/27. On either
// side Newton's steps approach the root monotonically once one step has been taken, so a start near
// the root (a neighbour's ratio) needs two or three steps.
bool TTSAICamera::DistortionRatio(double ru, double start, double& ratio) const {
  const double a = kappa1_ * ru * ru;
  if (a == 0) {
    ratio = 1.0;
    return true;
  }
  if (a < -4.0 / 27.0) return false;
  const bool startUsable = start > 0 && std::isfinite(start) && (a > 0 || 3.0 * a * start * start > -1.0);
  double q = startUsable ? start : 1.0;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    const double q2 = q * q;
    const double step = (q + a * q2 * q - 1.0) / (1.0 + 3.0 * a * q2);
    q -= step;
    if (!(std::fabs(step) > 1e-12)) break;
  }
  if (!(q > 0) || !std::isfinite(q)) return false;
  ratio = q;
  return true;
}

bool TTSAICamera::WorldToImage(double xw, double yw, double zw, double& xi, double& yi, double& ratio) const {
  if (!loaded_) return false;
  const double* r = r_;
  const double xc = r[0] * xw + r[1] * yw + r[2] * zw + t_[0];
  const double yc = r[3] * xw + r[4] * yw + r[5] * zw + t_[1];
  const double zc = r[6] * xw + r[7] * yw + r[8] * zw + t_[2];
  if (!(zc > 0)) return false;
  const double xu = f_ * xc / zc, yu = f_ * yc / zc;
  double q = ratio;
  if (!DistortionRatio(std::sqrt(xu * xu + yu * yu), ratio, q)) return false;
  const double x = sx_ * (xu * q) / dpx_ + cx_;
  const double y = cy_ - (yu * q) / dpy_;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  xi = x, yi = y, ratio = q;
  return true;
}

bool TTSAICamera::ImageToWorld(double xi, double yi, double zw, double& xw, double& yw) const {
  if (!loaded_) return false;
  const double xd = dpx_ * (xi - cx_) / sx_, yd = dpy_ * (cy_ - yi);
  const double rd2 = xd * xd + yd * yd;
  if (kappa1_ < 0 && 3.0 * kappa1_ * rd2 < -1.0) return false;
  const double factor = 1.0 + kappa1_ * rd2;
  const double xu = xd * factor, yu = yd * factor;
  // The two collinearity equations f xc = Xu zc and f yc = Yu zc are linear in (xw, yw).
  const double* r = r_;
  const double a11 = f_ * r[0] - xu * r[6], a12 = f_ * r[1] - xu * r[7];
  const double a21 = f_ * r[3] - yu * r[6], a22 = f_ * r[4] - yu * r[7];
  const double b1 = xu * (r[8] * zw + t_[2]) - f_ * (r[2] * zw + t_[0]);
  const double b2 = yu * (r[8] * zw + t_[2]) - f_ * (r[5] * zw + t_[1]);
  const double det = a11 * a22 - a12 * a21;
  if (det == 0) return false;
  const double x = (b1 * a22 - a12 * b2) / det, y = (a11 * b2 - b1 * a21) / det;
  const double zc = r[6] * x + r[7] * y + r[8] * zw + t_[2];
  if (!std::isfinite(x) || !std::isfinite(y) || !(zc > 0)) return false;
  xw = x, yw = y;
  return true;
}

// -- The library's calls ------------------------------------------------------------------------

int Image2WorldCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants, double Xi,
                     double Yi, double Zw, double* Xw, double* Yw) {
  TTSAICamera camera;
  if (Xw == nullptr || Yw == nullptr || !camera.Load(params, constants)) return 0;
  return camera.ImageToWorld(Xi, Yi, Zw, *Xw, *Yw) ? 1 : 0;
}

int World2ImageCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants, double Xw,
                     double Yw, double Zw, double* Xi, double* Yi) {
  TTSAICamera camera;
  double ratio = 1.0;
  if (Xi == nullptr || Yi == nullptr || !camera.Load(params, constants)) return 0;
  return camera.WorldToImage(Xw, Yw, Zw, *Xi, *Yi, ratio) ? 1 : 0;
}

} // namespace TSAIns
