/*
 * Guards an array of two points: the index is checked before the array is touched, so 0 and 1 pass
 * and 2 or more is refused.
 */
#include "Dumpex/TPointPair.h"

#include "Fundal/ResultCodes.h"

namespace Dumpex {

int32_t TPointPair::Get(uint32_t index, Fundal::T_POINT3D* out) const {
  if (out == nullptr) return Fundal::kInvalidArg;
  if (index > 1) {
    *out = {0.0, 0.0, 0.0};
    return Fundal::kInvalidArg;
  }
  *out = points_[index];
  return Fundal::kOk;
}

int32_t TPointPair::Set(uint32_t index, const Fundal::T_POINT3D* point) {
  if (point == nullptr || index > 1) return Fundal::kInvalidArg;
  points_[index] = *point;
  return Fundal::kOk;
}

} // namespace Dumpex
