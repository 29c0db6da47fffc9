/*
 * Copies the two packed calibration records into one checked set of plain doubles, then maps
 * points with it in either direction. Load must succeed before a mapping does anything but fail.
 * World to image needs an iterative solution for the distorted radius, while image to world has it
 * in closed form and ends in a 2 x 2 linear system. The mappings assign their outputs as the last
 * step, after every check. The two free functions wrap this for a single point, loading the
 * records anew on each call.
 */
#include "Tsai/TsaiCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace TSAIns {

namespace {

// The records' doubles lie on 4-byte boundaries: every access goes through a copy.
template <class Record>
double Read(const Record& record, size_t offset) {
  double value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
  return value;
}

// The offset counts bytes and must be that of a double inside the record, as for Read.
template <class Record>
void Write(Record& record, size_t offset, double value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

// Caps the loop near the fold, where the slope of h nears 0 and a Newton step only about halves
// the error.
constexpr int kMaxNewtonSteps = 100;

bool AllFinite(const TTSAIModel& m) {
  const auto finite = [](double v) { return std::isfinite(v); };
  const double scalars[] = {m.dpx, m.dpy, m.sx, m.cx, m.cy, m.f, m.kappa1};
  return std::all_of(std::begin(scalars), std::end(scalars), finite) &&
         std::all_of(std::begin(m.t), std::end(m.t), finite) &&
         std::all_of(std::begin(m.r), std::end(m.r), finite);
}

}  // namespace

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
  // Cleared first, so a failed reload also disables a camera that worked before.
  loaded_ = false;
  // The sizes are checked before any other field is read; a size larger than the struct passes.
  if (params == nullptr || constants == nullptr || params->size < sizeof(*params) ||
      constants->size < sizeof(*constants)) {
    return false;
  }
  using P = TTSAICameraParameters;
  using C = TTSAICalibrationConstants;
  const TTSAICameraParameters& p = *params;
  const TTSAICalibrationConstants& c = *constants;
  TTSAIModel m;
  m.dpx = Read(p, offsetof(P, dpx)), m.dpy = Read(p, offsetof(P, dpy)), m.sx = Read(p, offsetof(P, sx));
  GetImageCentre(p, m.cx, m.cy);
  m.f = Read(c, offsetof(C, f)), m.kappa1 = Read(c, offsetof(C, kappa1));
  for (int i = 0; i < 3; ++i) m.t[i] = Read(c, offsetof(C, Tx) + i * sizeof(double));
  // r1 to r9 lie 8 bytes apart, so r5 is at 84 + 4 * 8 = 116 and row i, column j lands in m.r[3 *
  // i + j].
  for (int i = 0; i < 9; ++i) m.r[i] = Read(c, offsetof(C, r1) + i * sizeof(double));

  // The pixel sizes and sx are divisors in the mappings, and f = 0 would make the two equations of
  // ImageToWorld dependent. NaN passes a comparison with 0, hence the separate test for finite
  // values.
  if (m.dpx == 0 || m.dpy == 0 || m.sx == 0 || m.f == 0 || !AllFinite(m)) return false;
  m_ = m;
  loaded_ = true;
  return true;
}

// With q = Rd / Ru and a = kappa1 Ru^2 the radius equation Rd (1 + kappa1 Rd^2) = Ru becomes
// h(q) = q + a q^3 - 1 = 0. For a > 0, h is convex and rising on q > 0; for a < 0 it is concave and
// rising up to its fold q^2 = 1 / (3 |a|), and has a root below the fold only while a >= -4/27. From
// q = 1 (Rd = Ru) Newton's steps approach that root monotonically on both sides.
bool TTSAICamera::DistortionRatio(double ru, double& ratio) const {
  const double a = m_.kappa1 * ru * ru;
  if (a == 0) {
    ratio = 1.0;
    return true;
  }
  // At the fold h = 2q/3 - 1, which reaches 0 only if q >= 1.5, that is |a| <= 1 / (3 * 2.25) =
  // 4/27. Below the limit there is no root to find.
  if (a < kFoldLimit) return false;
  double q = 1.0;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    const double q2 = q * q;
    // h(q) / h'(q). With a = 1, q runs 1, 0.75, 0.686, 0.6823.
    const double step = (q + a * q2 * q - 1.0) / (1.0 + 3.0 * a * q2);
    q -= step;
    // Written as a negation so that a NaN step, from an overflowing radius for example, ends the
    // loop at once; the test after it then rejects q.
    if (!(std::fabs(step) > 1e-12)) break;
  }
  if (!(q > 0) || !std::isfinite(q)) return false;
  ratio = q;
  return true;
}

bool TTSAICamera::WorldToImage(double xw, double yw, double zw, double& xi, double& yi) const {
  if (!loaded_) return false;
  const double* r = m_.r;
  const double* t = m_.t;
  const double xc = r[0] * xw + r[1] * yw + r[2] * zw + t[0];
  const double yc = r[3] * xw + r[4] * yw + r[5] * zw + t[1];
  const double zc = r[6] * xw + r[7] * yw + r[8] * zw + t[2];
  // Also refuses NaN, which a plain zc <= 0 would let through.
  if (!(zc > 0)) return false;
  const double xu = m_.f * xc / zc, yu = m_.f * yc / zc;
  double q = 1.0;
  if (!DistortionRatio(std::sqrt(xu * xu + yu * yu), q)) return false;
  const double x = m_.sx * (xu * q) / m_.dpx + m_.cx;
  // Sensor y runs down but rows count from the bottom, hence the minus: 1 mm down at dpy = 0.005
  // is 200 rows below Cy.
  const double y = m_.cy - (yu * q) / m_.dpy;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  xi = x, yi = y;
  return true;
}

bool TTSAICamera::ImageToWorld(double xi, double yi, double zw, double& xw, double& yw) const {
  if (!loaded_) return false;
  const TTSAIModel& m = m_;
  const double xd = m.dpx * (xi - m.cx) / m.sx, yd = m.dpy * (m.cy - yi);
  const double rd2 = xd * xd + yd * yd;
  // Past the fold two distorted radii share one Ru, and WorldToImage would return the nearer. With
  // kappa1 = -0.01, Rd = 8 gives -1.92 and is refused: its Ru of 8 * 0.36 = 2.88 also belongs to
  // an Rd near 3.2.
  if (m.kappa1 < 0 && 3.0 * m.kappa1 * rd2 < -1.0) return false;
  const double factor = 1.0 + m.kappa1 * rd2;
  const double xu = xd * factor, yu = yd * factor;
  // The two collinearity equations f xc = Xu zc and f yc = Yu zc are linear in (xw, yw).
  const double* r = m.r;
  const double* t = m.t;
  const double f = m.f;
  // Terms in xw and yw go left, those in zw and T right, and Cramer's rule solves the pair. With R
  // the identity, T = (0, 0, 10), f = 35, zw = 0 and Xu = 3.5: a11 = a22 = 35, b1 = 35, det = 1225
  // and xw = 1.
  const double a11 = f * r[0] - xu * r[6], a12 = f * r[1] - xu * r[7];
  const double a21 = f * r[3] - yu * r[6], a22 = f * r[4] - yu * r[7];
  const double b1 = xu * (r[8] * zw + t[2]) - f * (r[2] * zw + t[0]);
  const double b2 = yu * (r[8] * zw + t[2]) - f * (r[5] * zw + t[1]);
  const double det = a11 * a22 - a12 * a21;
  if (det == 0) return false;
  const double x = (b1 * a22 - a12 * b2) / det, y = (a11 * b2 - b1 * a21) / det;
  // The equations hold just as well for a point behind the camera, where xc, yc and zc all change
  // sign, so the depth has to be checked on the solution.
  const double zc = r[6] * x + r[7] * y + r[8] * zw + t[2];
  if (!std::isfinite(x) || !std::isfinite(y) || !(zc > 0)) return false;
  xw = x, yw = y;
  return true;
}

// -- The library's calls ------------------------------------------------------------------------

int Image2WorldCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants,
                     double Xi, double Yi, double Zw, double* Xw, double* Yw) {
  TTSAICamera camera;
  // The output pointers are tested before they are dereferenced into references below. For many
  // points under the same records, one loaded TTSAICamera avoids repeating this work.
  if (Xw == nullptr || Yw == nullptr || !camera.Load(params, constants)) return 0;
  return camera.ImageToWorld(Xi, Yi, Zw, *Xw, *Yw) ? 1 : 0;
}

int World2ImageCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants,
                     double Xw, double Yw, double Zw, double* Xi, double* Yi) {
  TTSAICamera camera;
  if (Xi == nullptr || Yi == nullptr || !camera.Load(params, constants)) return 0;
  // To get back the world point that Image2WorldCoord found, pass the same Zw it was given.
  return camera.WorldToImage(Xw, Yw, Zw, *Xi, *Yi) ? 1 : 0;
}

}  // namespace TSAIns
