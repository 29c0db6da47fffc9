#include "VantorLib/IVantorRectificationGrid2Imp.h"

#include "Fundal/ResultCodes.h"

namespace VantorLib {

using namespace Fundal;

const char* const IVantorRectificationGrid2Imp::ClassID = "IVantorRectificationGrid2Imp";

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

// The pixel loops' form: the inverse polynomial straight, without a virtual call per point.
void IVantorRectificationGrid2Imp::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx,
                                                 double* sy) const {
  if (!f_.prepared) return TVantorGridFrame::MapDst2SrcRow(dy, dx0, count, sx, sy);
  const double y = dy * f_.pixelSize[1] + f_.origin[1];
  for (uint32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(dx0 + i) * f_.pixelSize[0] + f_.origin[0];
    RM_Georef(x, y, &sx[i], &sy[i], &coeffs_, 0);
  }
}

} // namespace VantorLib
