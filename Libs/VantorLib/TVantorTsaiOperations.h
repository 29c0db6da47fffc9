// The operations the Tsai rectifier and the Tsai grid add to their base interface, in their slot
// order: the two records of the Tsai camera (Platform/Tsai).
#pragma once

#include "Tsai/TsaiCamera.h"

#include <cstdint>

namespace VantorLib {

template <class Base>
class TVantorTsaiOperations : public Base {
 public:
  // -- Camera -------------------------------------------------------------------------------------
  // kInvalidArg for null or a record shorter than sizeof; otherwise a size-safe copy (DSStructCopy)
  // out of or into the held record; kOk.
  virtual int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) = 0;
  virtual int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) = 0;
};

}  // namespace VantorLib
