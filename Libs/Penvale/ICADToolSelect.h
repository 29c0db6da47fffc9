// The selection tool: a left press is offered to the owner as a pick (feedback with the press flag 1);
// an owner answer of 1 opens a selection window, which a release closes when it reaches the minimum
// track size in both directions, or else the next press. Mode 0 picks, mode 1 is a window open or
// about to open; the tool changes the mode itself. Other modes make the tool ignore input.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolSelect : public virtual ICADTool {
public:
  // Null: kInvalidArg.
  virtual int32_t GetMode(uint32_t* out) = 0;
  // Stores any mode without a check. kOk.
  virtual int32_t SetMode(uint32_t mode) = 0;
};

}  // namespace Penvale
