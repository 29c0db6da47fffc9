// The Tsai rectifier: a rectifier over the Tsai camera (Platform/Tsai), mapping the photograph onto the
// world plane Zw = 0. Its principal point is the camera parameters' image centre: GetImageCenter and
// SetImageCenter read and write (Cx, Cy) there. There are no known measures: the scaling factors
// change only through SetScalingFactors. Destination pixels whose source position the camera cannot
// compute get the background colour.
#pragma once

#include <cstdint>

#include "Tsai/TsaiCamera.h"
#include "VantorLib/IVantorImageRectifierBase.h"

namespace VantorLib {

class IVantorImageRectifierTSAI : public IVantorImageRectifierBase {
public:
  // -- Camera -------------------------------------------------------------------------------------
  // kInvalidArg for null or a record shorter than sizeof; otherwise a size-safe copy (DSStructCopy)
  // out of or into the held record; kOk.
  virtual int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) = 0;
  virtual int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) = 0;
};

} // namespace VantorLib
