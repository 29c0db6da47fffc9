#include "VantorLib/IVantorRectificationGridTSAIImp.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorRecordHelpers.h"

#include <cmath>
#include <limits>

namespace VantorLib {

using namespace Fundal;
using TSAIns::TTSAICalibrationConstants;
using TSAIns::TTSAICameraParameters;

const char* const IVantorRectificationGridTSAIImp::ClassID = "IVantorRectificationGridTSAIImp";

namespace {

// Source positions of the destination points (dx0 + i, y) through the folded map. The distortion's
// ratio q (q + a q^3 = 1, a = kappa1 Ru^2) starts from the root's series 1 - a + 3a^2 - 12a^3 and
// takes two Newton steps. Newton's error after a step of size s is about C s^2 with C = 3aq / (1 + 3aq^2)
// (below 0.5 away from the fold), so a second step below 1e-7 leaves q within 1e-14 of the root: 1e-10
// px at 10,000 px from the centre. A point behind the camera, past the fold or with a larger second
// step gets NaN, for the camera's own mapping to decide. The loop is made for the vector widths a
// processor has.
// Newton's step for q + a q^3 - 1 = 0 (written out twice below: a loop there keeps the row loop from
// being vectorized).
[[gnu::always_inline]] inline double NewtonStep(double a, double q) {
  const double q2 = q * q;
  return (q + a * q2 * q - 1.0) / (1.0 + 3.0 * a * q2);
}

// The map comes by value: a local copy cannot alias the outputs, which lets the loop be vectorized.
template <bool kDistorted>
[[gnu::always_inline]] inline void TsaiRowOf(const TVantorTsaiRowMap m, double y, uint32_t dx0,
                                             uint32_t count, double* sx, double* sy) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double bu = m.u[1] * y + m.u[2], bv = m.v[1] * y + m.v[2], bw = m.w[1] * y + m.w[2];
  for (uint32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(dx0 + i);
    const double w = m.w[0] * x + bw;
    const double rw = 1.0 / w;
    const double xu = (m.u[0] * x + bu) * rw, yu = (m.v[0] * x + bv) * rw;
    double q = 1.0, step = 0.0, a = 0.0;
    if constexpr (kDistorted) {
      a = m.kappa1 * (xu * xu + yu * yu);
      q = 1.0 + a * (-1.0 + a * (3.0 - 12.0 * a));
      q -= NewtonStep(a, q);
      step = NewtonStep(a, q);
      q -= step;
    }
    const bool mapped = (w > 0.0) & (a >= TSAIns::TTSAICamera::kFoldLimit) & (std::fabs(step) <= 1e-7);
    sx[i] = mapped ? m.cx + m.kx * (q * xu) : kNaN;
    sy[i] = mapped ? m.cy - m.ky * (q * yu) : kNaN;
  }
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void TsaiRow(const TVantorTsaiRowMap& m,
                                                                          double y, uint32_t dx0,
                                                                          uint32_t count, double* sx,
                                                                          double* sy) {
  if (m.kappa1 == 0.0) {
    TsaiRowOf<false>(m, y, dx0, count, sx, sy);
  } else {
    TsaiRowOf<true>(m, y, dx0, count, sx, sy);
  }
}

}  // namespace

IVantorRectificationGridTSAIImp::IVantorRectificationGridTSAIImp() { ClearModel(); }

void* IVantorRectificationGridTSAIImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorRectificationGridTSAI*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Centre and camera ---------------------------------------------------------------------------

int32_t IVantorRectificationGridTSAIImp::GetSourceImageCenter(T_POINT2D* centre) {
  if (centre == nullptr) return kInvalidArg;
  TSAIns::GetImageCentre(params_, centre->x, centre->y);
  return kOk;
}

int32_t IVantorRectificationGridTSAIImp::SetSourceImageCenter(const T_POINT2D* centre) {
  if (centre == nullptr) return kInvalidArg;
  TSAIns::SetImageCentre(params_, centre->x, centre->y);
  LoadCamera();
  f_.prepared = false;
  return kOk;
}

int32_t IVantorRectificationGridTSAIImp::GetCameraParameters(TTSAICameraParameters* params) {
  return CopySizedRecord(params, &params_);
}

int32_t IVantorRectificationGridTSAIImp::SetCameraParameters(const TTSAICameraParameters* params) {
  const int32_t code = CopySizedRecord(&params_, params);
  LoadCamera();
  return code;
}

int32_t IVantorRectificationGridTSAIImp::GetCameraCalibrationConstants(TTSAICalibrationConstants* constants) {
  return CopySizedRecord(constants, &constants_);
}

int32_t IVantorRectificationGridTSAIImp::SetCameraCalibrationConstants(
    const TTSAICalibrationConstants* constants) {
  const int32_t code = CopySizedRecord(&constants_, constants);
  LoadCamera();
  return code;
}

// -- Model --------------------------------------------------------------------------------------

int32_t IVantorRectificationGridTSAIImp::SourceToPlane(const T_POINT2D& source, T_POINT2D& plane) const {
  return camera_.ImageToWorld(source.x, source.y, 0.0, plane.x, plane.y) ? kOk : kInvalidArg;
}

int32_t IVantorRectificationGridTSAIImp::PlaneToSource(const T_POINT2D& plane, T_POINT2D& source) const {
  return camera_.WorldToImage(plane.x, plane.y, 0.0, source.x, source.y) ? kOk : kInvalidArg;
}

void IVantorRectificationGridTSAIImp::ClearModel() {
  params_ = TTSAICameraParameters{};
  params_.size = sizeof(params_);
  constants_ = TTSAICalibrationConstants{};
  constants_.size = sizeof(constants_);
  LoadCamera();
}

void IVantorRectificationGridTSAIImp::LoadCamera() {
  camera_.Load(&params_, &constants_);
  if (f_.prepared) Fold();
}

// Destination (x, y) -> world (x px + ox, y py + oy, 0) -> camera R world + T: the camera point is
// linear in (x, y, 1), its columns R's first two columns scaled and R (ox, oy, 0) + T.
void IVantorRectificationGridTSAIImp::Fold() {
  folded_ = camera_.Loaded();
  if (!folded_) return;
  const TSAIns::TTSAIModel& m = camera_.Model();
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    const double* row = m.r + 3 * r;
    rows[r][0] = row[0] * f_.pixelSize[0];
    rows[r][1] = row[1] * f_.pixelSize[1];
    rows[r][2] = row[0] * f_.origin[0] + row[1] * f_.origin[1] + m.t[r];
  }
  for (int j = 0; j < 3; ++j) {
    rowMap_.u[j] = m.f * rows[0][j];
    rowMap_.v[j] = m.f * rows[1][j];
    rowMap_.w[j] = rows[2][j];
  }
  rowMap_.kappa1 = m.kappa1;
  rowMap_.cx = m.cx, rowMap_.cy = m.cy;
  rowMap_.kx = m.sx / m.dpx, rowMap_.ky = 1.0 / m.dpy;
}

void IVantorRectificationGridTSAIImp::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx,
                                                    double* sy) const {
  if (!f_.prepared || !folded_) return TVantorGridFrame::MapDst2SrcRow(dy, dx0, count, sx, sy);
  TsaiRow(rowMap_, dy, dx0, count, sx, sy);
  for (uint32_t i = 0; i < count; ++i) {
    if (std::isnan(sx[i])) TVantorGridFrame::MapDst2SrcRow(dy, dx0 + i, 1, sx + i, sy + i);
  }
}

}  // namespace VantorLib
