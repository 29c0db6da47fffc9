// A vertex: one point. Polygons keep their corners as vertex sub-entities; a top-level vertex writes
// no DMP record.
#pragma once

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityVertex : public virtual IEntity {
public:
  // kInvalidArg for a null pointer.
  virtual int32_t GetPoint(Fundal::T_POINT3D* out) = 0;
  virtual int32_t SetPoint(const Fundal::T_POINT3D* point) = 0;
};

} // namespace Dumpex
