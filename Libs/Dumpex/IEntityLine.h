// A straight line between two points, index 0 and 1.
#pragma once

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityLine : public virtual IEntity {
public:
  // Point 0 or 1. kInvalidArg for a null out; any other index clears *out to the origin and answers
  // kInvalidArg.
  virtual int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* out) = 0;
  // Stores point 0 or 1; a null point or any other index answers kInvalidArg and changes nothing.
  virtual int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) = 0;
};

} // namespace Dumpex
