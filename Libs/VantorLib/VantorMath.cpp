#include "VantorLib/VantorMath.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorCameraMatrix.h"

#include <cmath>

namespace VantorLib {

using namespace Fundal;

namespace {

bool Usable(const TVantorMathCameraCalibration* cc) { return cc != nullptr && cc->cbSize >= sizeof(*cc); }

// (a x + b y + c, d x + e y + f) / (g x + h y + i) for the rows or the columns of M.
T_POINT2D Project(const double (&m)[3][3], bool transposed, double x, double y) {
  auto at = [&](int r, int c) { return transposed ? m[c][r] : m[r][c]; };
  const double d = at(2, 0) * x + at(2, 1) * y + at(2, 2);
  return T_POINT2D{(at(0, 0) * x + at(0, 1) * y + at(0, 2)) / d, (at(1, 0) * x + at(1, 1) * y + at(1, 2)) / d};
}

// The plane of the photograph and the rectified plane meet the camera's rays at distance f: both maps
// scale by -1/f, turn the ray and project it back to distance f.
int32_t Convert(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc, bool toPlane) {
  if (in == nullptr || out == nullptr || !Usable(cc)) return kInvalidArg;
  const double f = cc->focalDist;
  const T_POINT2D p = Project(cc->mtx, toPlane, -in->x / f, -in->y / f);
  *out = T_POINT2D{-f * p.x, -f * p.y};
  return kOk;
}

int32_t ConvertTan(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc, bool toPlane) {
  if (in == nullptr || out == nullptr || !Usable(cc)) return kInvalidArg;
  *out = Project(cc->mtx, toPlane, in->x, in->y);
  return kOk;
}

} // namespace

// -- Camera record ----------------------------------------------------------------------------

int32_t VantorCalcCameraMtx(TVantorMathCameraCalibration* cc) {
  if (!Usable(cc)) return kInvalidArg;
  if (!std::isfinite(cc->omega) || !std::isfinite(cc->fi) || !std::isfinite(cc->kappa)) {
    cc->valid = 0;
    return kFailed;
  }
  CameraMatrix(TurnOf(cc->omega), TurnOf(cc->fi), TurnOf(cc->kappa), cc->mtx);
  cc->valid = 1;
  return kOk;
}

int32_t VantorCalcOmFiKaFromCameraMtx(TVantorMathCameraCalibration* cc) {
  if (!Usable(cc)) return kInvalidArg;
  if (cc->valid == 0 || !(std::abs(cc->mtx[2][0]) <= 1.0)) return kFailed;
  const double omega = std::atan2(-cc->mtx[2][1], cc->mtx[2][2]);
  const double fi = std::asin(-cc->mtx[2][0]);
  const double kappa = std::atan2(cc->mtx[1][0], cc->mtx[0][0]);
  if (!std::isfinite(omega) || !std::isfinite(fi) || !std::isfinite(kappa)) return kFailed;
  cc->omega = omega;
  cc->fi = fi;
  cc->kappa = kappa;
  return kOk;
}

int32_t VantorCopyCC(const TVantorMathCameraCalibration* source, TVantorMathCameraCalibration* destination) {
  if (!Usable(source) || destination == nullptr || destination->cbSize < source->cbSize) return kInvalidArg;
  const uint32_t size = destination->cbSize;
  *destination = *source;
  destination->cbSize = size;
  return kOk;
}

// -- Point conversions ------------------------------------------------------------------------

int32_t VantorPhoto2Rectified(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc) {
  return Convert(in, out, cc, /*toPlane=*/true);
}

int32_t VantorRectified2Photo(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc) {
  return Convert(in, out, cc, /*toPlane=*/false);
}

int32_t VantorPhoto2AbsTanDir(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc) {
  return ConvertTan(in, out, cc, /*toPlane=*/true);
}

int32_t VantorAbs2PhotoTanDir(const T_POINT2D* in, T_POINT2D* out, const TVantorMathCameraCalibration* cc) {
  return ConvertTan(in, out, cc, /*toPlane=*/false);
}

} // namespace VantorLib
