// The two points of a line or a text, behind their shared indexed access rule.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Dumpex {

class TPointPair {
public:
  // Point `index` (0 or 1). A null out answers kInvalidArg; any other index clears *out to the
  // origin and answers kInvalidArg.
  int32_t Get(uint32_t index, Fundal::T_POINT3D* out) const;
  // Stores point `index` (0 or 1); a null point or any other index answers kInvalidArg.
  int32_t Set(uint32_t index, const Fundal::T_POINT3D* point);

private:
  Fundal::T_POINT3D points_[2] = {{0.0, 0.0, 0.0}, {100.0, 100.0, 100.0}};
};

} // namespace Dumpex
