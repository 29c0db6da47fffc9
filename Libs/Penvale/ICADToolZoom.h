// The zoom tool: in mode 0 every left press is one action at that point (zoom in or out); in mode 1
// two corners of a window, which must reach the minimum track size in both directions. Other modes
// make the tool ignore input.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolZoom : public virtual ICADTool {
public:
  // Null: kInvalidArg.
  virtual int32_t GetMode(uint32_t* out) = 0;
  // Stores any mode without a check; it takes effect at once, whatever the phase. kOk.
  virtual int32_t SetMode(uint32_t mode) = 0;
};

}  // namespace Penvale
