// The spline kind's own interface: control points with an optional limit, the degree and the closed
// flag. Each operation answers a Fundal result code.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Planora {

class ICADEntitySpline : public virtual Fundal::IStdInterface {
public:
  virtual int32_t GetMaxPtCount(uint32_t* count) = 0;
  // Below 2: kInvalidArg.
  virtual int32_t SetMaxPtCount(uint32_t count) = 0;
  // Appends; *index (when given) the new point's index, 0xFFFFFFFF on failure.
  virtual int32_t AddPoint(const Fundal::T_POINT2D* point, uint32_t* index) = 0;
  // From `first` on, `count` points (0xFFFFFFFF or past the end: to the end).
  virtual int32_t DeletePoints(uint32_t first, uint32_t count) = 0;
  virtual int32_t GetDegree(uint32_t* degree) = 0;
  // 1 to 31, else kInvalidArg.
  virtual int32_t SetDegree(uint32_t degree) = 0;
  // kOk when closed, kNo when open.
  virtual int32_t CheckClosed() = 0;
  virtual int32_t SetClosed(int32_t closed) = 0;
};

} // namespace Planora
