// The camera-calibration rectifier: a rectifier over the central-perspective camera of VantorMath.h.
// Known linear measures on the photograph, when given, fix the ratio between the x and y scales of
// the result: Compute first fits the scaling factors to them.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorImageRectifierBase.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib {

// One known measure: a segment on the photograph (source pixels, rows from the bottom) and its
// length, with its direction on the object when bit 0 of `flags` is set.
struct VantorImgRectifiedKMs {
  uint32_t cbSize; // sizeof
  Fundal::T_POINT2D p1;
  Fundal::T_POINT2D p2;
  double length;
  double direction; // radians
  uint32_t flags;
};

inline constexpr uint32_t kKnownMeasureHasDirection = 1;
inline constexpr uint32_t kKnownMeasureCapacity = 512;

class IVantorImageRectifierCC : public IVantorImageRectifierBase {
public:
  // -- Camera -----------------------------------------------------------------------------------
  // VantorCopyCC out of or into the held record, with its answer. Null: kInvalidArg.
  virtual int32_t GetCameraCalibration(TVantorMathCameraCalibration* cc) = 0;
  virtual int32_t SetCameraCalibration(const TVantorMathCameraCalibration* cc) = 0;

  // -- Known measures ---------------------------------------------------------------------------
  // Every slot back to a cleared record; kOk.
  virtual int32_t ClearMeasures() = 0;
  // A size-safe copy into the next slot; *index (optional) gets its position. kInvalidArg for a null or
  // short record; with the table full *index = 0xFFFFFFFF and kFailed.
  virtual int32_t AddKnownMeasure(const VantorImgRectifiedKMs* measure, uint32_t* index) = 0;
  // kInvalidArg for a null or short out; an index past the count clears the out and answers kFailed.
  virtual int32_t GetKnownMeasure(uint32_t index, VantorImgRectifiedKMs* measure) = 0;
  // Count and capacity, each where given; both null: kInvalidArg.
  virtual int32_t GetKnowmMeasureCount(uint32_t* count, uint32_t* capacity) = 0;
  // Fits the x and y scales of the result to the measures (through a grid of the current setting; a
  // direction counts without its sense, so -90 and +90 degrees are one axis) and
  // keeps their ratio as the scaling factors, the larger axis at 1.0; a ratio below 0.0001 (or none
  // at all) counts as 1.0. Without measures (1.0, 1.0) and kOk. kFailed without source, destination or
  // a valid camera; kOutOfMemory when the fitting transform cannot be made; else the last answer of
  // the grid and the fit.
  virtual int32_t ComputeScalingFactors() = 0;
};

} // namespace VantorLib
