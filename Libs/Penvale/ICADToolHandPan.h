// The pan tool: a drag with the left or the middle button. It draws nothing; the owner scrolls on its
// feedback. After a middle-button drag the tool ends its cycle, so the owner resumes the tool the pan
// interrupted.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolHandPan : public virtual ICADTool {
public:
  // Four words the tool keeps for its owner and never reads. Index 4 or more, or null: kInvalidArg.
  virtual int32_t GetAppData(uint32_t index, uint32_t* out) = 0;
  // Index 4 or more: kInvalidArg.
  virtual int32_t SetAppData(uint32_t index, uint32_t value) = 0;
};

}  // namespace Penvale
