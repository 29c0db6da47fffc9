/*
 * Keeps one Tsai camera as two records and lends them to a rectification grid, which the shared
 * rectifier state then drives over the images. The setters only store, so SetupGridder and Compute
 * each work from whatever the records hold when they are called. The principal point has no field
 * of its own but lives inside params_, so SetCameraParameters can replace a centre given earlier
 * through SetImageCenter.
 */
#include "VantorLib/IVantorImageRectifierTSAIImp.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorRectificationGridTSAIImp.h"
#include "VantorLib/VantorRecordHelpers.h"

#include <algorithm>

namespace VantorLib {

using namespace Fundal;
using TSAIns::TTSAICalibrationConstants;
using TSAIns::TTSAICameraParameters;

const char* const IVantorImageRectifierTSAIImp::ClassID = "IVantorImageRectifierTSAIImp";

// Both records start zeroed, size word included, so the sizes must be set before either record
// reaches CopySizedRecord or a grid.
IVantorImageRectifierTSAIImp::IVantorImageRectifierTSAIImp() {
  params_.size = sizeof(params_);
  constants_.size = sizeof(constants_);
}

void* IVantorImageRectifierTSAIImp::CastTo(ClassIdRef classId) {
  // Identifiers are compared by address, not by text. The cast to the interface comes before the
  // conversion to void*, because the bases of this object can lie at different addresses.
  if (classId == &ClassID) return static_cast<IVantorImageRectifierTSAI*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Principal point ----------------------------------------------------------------------------

T_POINT2D IVantorImageRectifierTSAIImp::Centre() const {
  T_POINT2D centre;
  TSAIns::GetImageCentre(params_, centre.x, centre.y);
  return centre;
}

int32_t IVantorImageRectifierTSAIImp::GetImageCenter(T_POINT2D* centre) {
  if (centre == nullptr) return kInvalidArg;
  *centre = Centre();
  return kOk;
}

int32_t IVantorImageRectifierTSAIImp::SetImageCenter(const T_POINT2D* centre) {
  if (centre == nullptr) return kInvalidArg;
  TSAIns::SetImageCentre(params_, centre->x, centre->y);
  return kOk;
}

// -- Grid and run -------------------------------------------------------------------------------

// The grid takes its source centre from the parameters: none is set apart.
auto IVantorImageRectifierTSAIImp::SetRecords() const {
  // The lambda passes addresses of this object's own records, so it must not outlive the
  // rectifier. The deduced return type also keeps this definition above its two users.
  return [this](IVantorRectificationGridTSAIImp& grid) {
    grid.SetCameraParameters(&params_);
    grid.SetCameraCalibrationConstants(&constants_);
  };
}

int32_t IVantorImageRectifierTSAIImp::SetupGridder(IVantorRectificationGrid** grid) {
  return state_.SetupGrid<IVantorRectificationGridTSAIImp>(grid, SetRecords(), Centre(),
                                                           /*setSourceCentre=*/false);
}

int32_t IVantorImageRectifierTSAIImp::Compute(TVantorProgressProc callback, void* user, T_POINT2D* corners) {
  // The caller must give room for four points; they are zeroed first so that they are defined even
  // when the run ends early.
  if (corners != nullptr) std::fill_n(corners, 4, T_POINT2D{0, 0});
  return state_.Run<IVantorRectificationGridTSAIImp>(SetRecords(), Centre(), /*setSourceCentre=*/false,
                                                     callback, user, corners);
}

// -- Camera -------------------------------------------------------------------------------------

int32_t IVantorImageRectifierTSAIImp::GetCameraParameters(TTSAICameraParameters* params) {
  // The destination comes first: here the held record is the source, in the setters it is the
  // target.
  return CopySizedRecord(params, &params_);
}

int32_t IVantorImageRectifierTSAIImp::SetCameraParameters(const TTSAICameraParameters* params) {
  return CopySizedRecord(&params_, params);
}

int32_t IVantorImageRectifierTSAIImp::GetCameraCalibrationConstants(TTSAICalibrationConstants* constants) {
  return CopySizedRecord(constants, &constants_);
}

int32_t IVantorImageRectifierTSAIImp::SetCameraCalibrationConstants(
    const TTSAICalibrationConstants* constants) {
  return CopySizedRecord(&constants_, constants);
}

}  // namespace VantorLib
