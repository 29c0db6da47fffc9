// The offset tool. Mode 0 (phases 0 to 2): two points whose distance is the offset distance, then a
// side point. Mode 1 (phase 3): every press is one action with a point the offset passes through
// (the record's three points are that point). The owner reads the mode when the action arrives.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolOffset : public virtual ICADTool {
public:
  // Null: kInvalidArg.
  virtual int32_t GetMode(uint32_t* out) = 0;
  // Above 1: kInvalidArg, nothing changed. Mode 0 goes to phase 0 and mode 1 to phase 3 (both
  // reported again); answers that ChangePhase's code.
  virtual int32_t SetMode(uint32_t mode) = 0;
};

}  // namespace Penvale
