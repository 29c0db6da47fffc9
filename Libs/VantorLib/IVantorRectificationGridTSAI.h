// The Tsai mapping grid: a mapping grid whose model is the Tsai camera (Platform/Tsai) over the world
// plane Zw = 0. The source centre is the camera parameters' image centre (Cx, Cy): the centre's getter
// and setter read and write it there. A point the camera cannot map answers kInvalidArg from the
// single-point mappings, with nothing written; a corner it cannot map makes Prepare answer kFailed.
#pragma once

#include <cstdint>

#include "Tsai/TsaiCamera.h"
#include "VantorLib/IVantorRectificationGrid.h"

namespace VantorLib {

class IVantorRectificationGridTSAI : public IVantorRectificationGrid {
public:
  // -- Camera -------------------------------------------------------------------------------------
  // kInvalidArg for null or a record shorter than sizeof; otherwise a size-safe copy (DSStructCopy)
  // out of or into the grid's record. The setters keep the grid prepared, with the frame of the last
  // Prepare; the mappings use the new records from then on.
  virtual int32_t GetCameraParameters(TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t SetCameraParameters(const TSAIns::TTSAICameraParameters* params) = 0;
  virtual int32_t GetCameraCalibrationConstants(TSAIns::TTSAICalibrationConstants* constants) = 0;
  virtual int32_t SetCameraCalibrationConstants(const TSAIns::TTSAICalibrationConstants* constants) = 0;
};

} // namespace VantorLib
