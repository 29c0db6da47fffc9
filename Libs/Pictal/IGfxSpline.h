// Curve computers: they read control points from a point source and append the computed curve
// points to a point destination (both held by counted reference until replaced or until the
// computer is freed). Three kinds share the interface; each has a kind interface that adds nothing.
// Only the B-spline computes: the cubic spline and the smoothing cut keep their parameters and
// answer kNotImplemented to Compute.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Pictal {

class IGfxPtDestination3;
class IGfxPtSource3;

class IGfxSpline : public virtual Fundal::IStdInterface {
public:
  // The source with a reference added (null when there is none). Null out: kInvalidArg.
  virtual int32_t GetPtSource(IGfxPtSource3** source) = 0;
  // Keeps `source` (or none) with a reference added and releases the one held. kOk.
  virtual int32_t SetPtSource(IGfxPtSource3* source) = 0;
  virtual int32_t GetPtDestination(IGfxPtDestination3** destination) = 0;
  virtual int32_t SetPtDestination(IGfxPtDestination3* destination) = 0;
  // Writes each one given; both null: kInvalidArg.
  virtual int32_t GetDegreeRange(uint32_t* min, uint32_t* max) = 0;
  // A kind without a degree: kNotImplemented. Null: kInvalidArg.
  virtual int32_t GetDegree(uint32_t* degree) = 0;
  // Outside the degree range: kFailed with the degree kept. A kind without a degree: kNotImplemented.
  virtual int32_t SetDegree(uint32_t degree) = 0;
  // Samples per knot span. Null: kInvalidArg.
  virtual int32_t GetIntervals(uint32_t* intervals) = 0;
  // Outside the kind's range (2 to 128; the smoothing cut 0 to 7): kInvalidArg.
  virtual int32_t SetIntervals(uint32_t intervals) = 0;
  // Appends the curve to the destination (which is not cleared first).
  virtual int32_t Compute() = 0;
};

class IGfxBSpline : public IGfxSpline {};
class IGfxCubicSpline : public IGfxSpline {};
class IGfxLWSmoothingCut : public IGfxSpline {};

} // namespace Pictal
