#include "VantorLib/IVantorRectificationGridTSAIImp.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorRecordHelpers.h"

#include <limits>

namespace VantorLib {

using namespace Fundal;
using TSAIns::TTSAICalibrationConstants;
using TSAIns::TTSAICameraParameters;

const char* const IVantorRectificationGridTSAIImp::ClassID = "IVantorRectificationGridTSAIImp";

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
  camera_.Load(&params_, &constants_);
  f_.prepared = false;
  return kOk;
}

int32_t IVantorRectificationGridTSAIImp::GetCameraParameters(TTSAICameraParameters* params) {
  return CopySizedRecord(params, &params_);
}

int32_t IVantorRectificationGridTSAIImp::SetCameraParameters(const TTSAICameraParameters* params) {
  const int32_t code = CopySizedRecord(&params_, params);
  camera_.Load(&params_, &constants_);
  return code;
}

int32_t IVantorRectificationGridTSAIImp::GetCameraCalibrationConstants(TTSAICalibrationConstants* constants) {
  return CopySizedRecord(constants, &constants_);
}

int32_t IVantorRectificationGridTSAIImp::SetCameraCalibrationConstants(const TTSAICalibrationConstants* constants) {
  const int32_t code = CopySizedRecord(&constants_, constants);
  camera_.Load(&params_, &constants_);
  return code;
}

// -- Model --------------------------------------------------------------------------------------

int32_t IVantorRectificationGridTSAIImp::SourceToPlane(const T_POINT2D& source, T_POINT2D& plane) const {
  return camera_.ImageToWorld(source.x, source.y, 0.0, plane.x, plane.y) ? kOk : kInvalidArg;
}

int32_t IVantorRectificationGridTSAIImp::PlaneToSource(const T_POINT2D& plane, T_POINT2D& source) const {
  double ratio = 1.0;
  return camera_.WorldToImage(plane.x, plane.y, 0.0, source.x, source.y, ratio) ? kOk : kInvalidArg;
}

void IVantorRectificationGridTSAIImp::ClearModel() {
  params_ = TTSAICameraParameters{};
  params_.size = sizeof(params_);
  constants_ = TTSAICalibrationConstants{};
  constants_.size = sizeof(constants_);
  camera_.Load(&params_, &constants_);
}

void IVantorRectificationGridTSAIImp::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx,
                                                    double* sy) const {
  if (!f_.prepared) return TVantorGridFrame::MapDst2SrcRow(dy, dx0, count, sx, sy);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double yw = dy * f_.pixelSize[1] + f_.origin[1];
  double ratio = 1.0;
  for (uint32_t i = 0; i < count; ++i) {
    const double xw = static_cast<double>(dx0 + i) * f_.pixelSize[0] + f_.origin[0];
    if (!camera_.WorldToImage(xw, yw, 0.0, sx[i], sy[i], ratio)) sx[i] = sy[i] = kNaN;
  }
}

} // namespace VantorLib
