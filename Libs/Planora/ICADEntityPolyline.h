// The polyline kind's own interface: its vertices with an optional limit and the closed flag. Each
// operation answers a Fundal result code.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Planora {

class ICADEntityPolyline : public virtual Fundal::IStdInterface {
public:
  virtual int32_t GetMaxPtCount(uint32_t* count) = 0;
  // Below 2: kInvalidArg. A changed limit marks the entity modified; vertices past a lowered one stay.
  virtual int32_t SetMaxPtCount(uint32_t count) = 0;
  // Appends (InsertPoint at 0xFFFFFFFF); *index (when given) the new vertex's index, 0xFFFFFFFF on
  // failure. A polyline holding MaxPtCount vertices: kFailed.
  virtual int32_t AddPoint(const Fundal::T_POINT2D* point, uint32_t* index) = 0;
  // From `first` on, `count` vertices (0xFFFFFFFF or past the end: to the end); `first` past the last
  // vertex: kInvalidArg, unchanged. Two or fewer vertices left open the polyline.
  virtual int32_t DeletePoints(uint32_t first, uint32_t count) = 0;
  // kOk when closed, kNo when open.
  virtual int32_t CheckClosed() = 0;
  // Marks the entity modified; the box is not touched.
  virtual int32_t SetClosed(int32_t closed) = 0;
};

} // namespace Planora
