#include "VantorLib/IVantorRectificationGridCCImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/Units.h"

namespace VantorLib {

using namespace Fundal;

const char* const IVantorRectificationGridCCImp::ClassID = "IVantorRectificationGridCCImp";

namespace {

using Toolra::kMetresPerInch;

// Source positions of the destination points (dx0 + i, y) through the homography h; the loop is made
// for the vector widths a processor has (each lane computes the same IEEE operations).
__attribute__((target_clones("avx512f", "avx2", "default"))) void HomographyRow(const double (&h)[3][3], double y,
                                                                                   uint32_t dx0, uint32_t count,
                                                                                   double* sx, double* sy) {
  const double bx = h[0][1] * y + h[0][2], by = h[1][1] * y + h[1][2], bw = h[2][1] * y + h[2][2];
  for (uint32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(dx0 + i);
    const double rw = 1.0 / (h[2][0] * x + bw);
    sx[i] = (h[0][0] * x + bx) * rw;
    sy[i] = (h[1][0] * x + by) * rw;
  }
}

} // namespace

IVantorRectificationGridCCImp::IVantorRectificationGridCCImp() { camera_.cbSize = sizeof(camera_); }

void* IVantorRectificationGridCCImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorRectificationGrid*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Camera -------------------------------------------------------------------------------------

int32_t IVantorRectificationGridCCImp::GetCameraCalibration(TVantorMathCameraCalibration* cc) {
  if (cc == nullptr || cc->cbSize < sizeof(*cc)) return kInvalidArg;
  DSStructCopy(cc, &camera_);
  return kOk;
}

int32_t IVantorRectificationGridCCImp::SetCameraCalibration(const TVantorMathCameraCalibration* cc) {
  if (cc == nullptr || cc->cbSize < sizeof(*cc)) return kInvalidArg;
  DSStructCopy(&camera_, cc);
  f_.prepared = false;
  return kOk;
}

// -- Model --------------------------------------------------------------------------------------

bool IVantorRectificationGridCCImp::ModelReady() const { return camera_.valid != 0; }

int32_t IVantorRectificationGridCCImp::SourceToPlane(const T_POINT2D& source, T_POINT2D& plane) const {
  const T_POINT2D photo{(source.x - f_.sourceCentre.x) * kMetresPerInch / f_.sourceDpi[0],
                        (source.y - f_.sourceCentre.y) * kMetresPerInch / f_.sourceDpi[1]};
  return VantorPhoto2Rectified(&photo, &plane, &camera_);
}

int32_t IVantorRectificationGridCCImp::PlaneToSource(const T_POINT2D& plane, T_POINT2D& source) const {
  T_POINT2D photo;
  if (const int32_t code = VantorRectified2Photo(&plane, &photo, &camera_); code != kOk) return code;
  source = T_POINT2D{f_.sourceDpi[0] * Toolra::kInchesPerMetre * photo.x + f_.sourceCentre.x,
                     f_.sourceDpi[1] * Toolra::kInchesPerMetre * photo.y + f_.sourceCentre.y};
  return kOk;
}

void IVantorRectificationGridCCImp::ClearModel() {
  camera_.cbSize = sizeof(camera_);
  camera_.valid = 0;
}

// CalcDst2Src chains affine and projective steps: destination pixel -> plane (scale and shift),
// plane -> -plane / f, the camera's projective map, photo -> source pixel (scale and shift). Their
// product is one homography H; per camera row r, L_r(x, y) = A_r x + B_r y + C_r is the matrix row
// applied to the scaled plane point, and source = (-f k L_0 + c L_2) / L_2 per axis.
void IVantorRectificationGridCCImp::FramePrepared() {
  const double f = camera_.focalDist;
  const double au = -f_.pixelSize[0] / f, bu = -f_.origin[0] / f;
  const double av = -f_.pixelSize[1] / f, bv = -f_.origin[1] / f;
  double l[3][3]; // A_r, B_r, C_r
  for (int r = 0; r < 3; ++r) {
    const double* m = camera_.mtx[r];
    l[r][0] = m[0] * au;
    l[r][1] = m[1] * av;
    l[r][2] = m[0] * bu + m[1] * bv + m[2];
  }
  const double k[2] = {-f * f_.sourceDpi[0] * Toolra::kInchesPerMetre, -f * f_.sourceDpi[1] * Toolra::kInchesPerMetre};
  const double c[2] = {f_.sourceCentre.x, f_.sourceCentre.y};
  for (int j = 0; j < 3; ++j) {
    for (int a = 0; a < 2; ++a) homography_[a][j] = k[a] * l[a][j] + c[a] * l[2][j];
    homography_[2][j] = l[2][j];
  }
}

void IVantorRectificationGridCCImp::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx,
                                                  double* sy) const {
  if (!f_.prepared) return TVantorGridFrame::MapDst2SrcRow(dy, dx0, count, sx, sy);
  HomographyRow(homography_, dy, dx0, count, sx, sy);
}

} // namespace VantorLib
