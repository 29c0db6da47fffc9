#include "VantorLib/IVantorRectificationGrid2Imp.h"

#include "Fundal/ResultCodes.h"

namespace VantorLib {

using namespace Fundal;

const char* const IVantorRectificationGrid2Imp::ClassID = "IVantorRectificationGrid2Imp";

namespace {

// Along a row (plane y fixed) a polynomial of the ten terms is a cubic in the plane x:
// (c0 + c2 y + c5 y^2 + c9 y^3) + (c1 + c4 y + c8 y^2) x + (c3 + c7 y) x^2 + c6 x^3.
struct TCubic {
  double a[4];
};

TCubic CubicOfRow(const double (&c)[10], double y) {
  return TCubic{
      {c[0] + y * (c[2] + y * (c[5] + y * c[9])), c[1] + y * (c[4] + y * c[8]), c[3] + y * c[7], c[6]}};
}

// Values of the two cubics at the plane x of the destination points dx0 + i; the loop is made for
// the vector widths a processor has.
__attribute__((target_clones("avx512f", "avx2", "default"))) void CubicRow(const TCubic& px, const TCubic& py,
                                                                           double scale, double origin,
                                                                           uint32_t dx0, uint32_t count,
                                                                           double* sx, double* sy) {
  for (uint32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(dx0 + i) * scale + origin;
    sx[i] = ((px.a[3] * x + px.a[2]) * x + px.a[1]) * x + px.a[0];
    sy[i] = ((py.a[3] * x + py.a[2]) * x + py.a[1]) * x + py.a[0];
  }
}

}  // namespace

void* IVantorRectificationGrid2Imp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorRectificationGrid2*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Coefficients -------------------------------------------------------------------------------

int32_t IVantorRectificationGrid2Imp::GetTransformCoeffs(RM_RectifyEqCoeffs* coeffs) {
  if (coeffs == nullptr) return kInvalidArg;
  *coeffs = coeffs_;
  return kOk;
}

int32_t IVantorRectificationGrid2Imp::SetTransformCoeffs(const RM_RectifyEqCoeffs* coeffs) {
  if (coeffs == nullptr) return kInvalidArg;
  coeffs_ = *coeffs;
  f_.prepared = false;
  return kOk;
}

// -- Model --------------------------------------------------------------------------------------

// An order RM_Georef refuses would leave every mapping unanswered: such coefficients are not usable.
bool IVantorRectificationGrid2Imp::ModelReady() const {
  return coeffs_.valid != 0 && coeffs_.order >= 1 && coeffs_.order <= 3;
}

int32_t IVantorRectificationGrid2Imp::SourceToPlane(const T_POINT2D& source, T_POINT2D& plane) const {
  return RM_Georef(source.x, source.y, &plane.x, &plane.y, &coeffs_, 1) == kGeorefOk ? kOk : kFailed;
}

int32_t IVantorRectificationGrid2Imp::PlaneToSource(const T_POINT2D& plane, T_POINT2D& source) const {
  return RM_Georef(plane.x, plane.y, &source.x, &source.y, &coeffs_, 0) == kGeorefOk ? kOk : kFailed;
}

void IVantorRectificationGrid2Imp::ClearModel() { coeffs_ = RM_RectifyEqCoeffs{}; }

void IVantorRectificationGrid2Imp::FramePrepared() {
  const uint32_t terms = (coeffs_.order + 1) * (coeffs_.order + 2) / 2;
  for (uint32_t j = 0; j < 10; ++j) {
    inverse_[0][j] = j < terms ? coeffs_.invX[j] : 0.0;
    inverse_[1][j] = j < terms ? coeffs_.invY[j] : 0.0;
  }
}

void IVantorRectificationGrid2Imp::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx,
                                                 double* sy) const {
  if (!f_.prepared) return TVantorGridFrame::MapDst2SrcRow(dy, dx0, count, sx, sy);
  const double y = dy * f_.pixelSize[1] + f_.origin[1];
  CubicRow(CubicOfRow(inverse_[0], y), CubicOfRow(inverse_[1], y), f_.pixelSize[0], f_.origin[0], dx0, count,
           sx, sy);
}

}  // namespace VantorLib
