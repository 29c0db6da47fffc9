// A point stream that can be written and grown: where curve computers put their results.
#pragma once

#include "Pictal/IGfxPtSource3.h"

namespace Pictal {

class IGfxPtDestination3 : public IGfxPtSource3 {
public:
  // kOk (yes) when the destination can grow.
  virtual int32_t IsDynamic() = 0;
  // 0 removes every point; a larger count appends (0, 0, 0) points; a smaller one removes the points
  // from that index on. kOk, also when appending runs out of memory (GetCount tells).
  virtual int32_t SetCount(uint32_t count) = 0;
  // Index out of range or null point: kInvalidArg.
  virtual int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) = 0;
  // Appends a copy. Null: kInvalidArg; kOutOfMemory.
  virtual int32_t AddPoint(const Fundal::T_POINT3D* point) = 0;
  // SetCount(count + n); kFailed when the destination cannot grow.
  virtual int32_t Grow(uint32_t n) = 0;
  // Takes the source's points and its flag bits 0 and 1; other bits stay. The first failure of the
  // source or of writing is answered. Null: kInvalidArg.
  virtual int32_t CopyFrom(IGfxPtSource3* source) = 0;
};

} // namespace Pictal
