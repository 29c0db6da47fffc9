// The grip drag tool: drags one grip of one entity to a new position. Phase 1 waits for the press on
// the grip, phase 0 drags; the owner finds the entity by the first reference (its runtime id) and
// uses the second as the grip's index.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolHandleDrag : public virtual ICADTool {
public:
  // Each non-null pointer gets its reference (kNoHandleRef1 and kNoHandleRef2 until set). Both null:
  // kInvalidArg.
  virtual int32_t GetHandleRefs(uint64_t* first, uint32_t* second) = 0;
  virtual int32_t SetHandleRefs(uint64_t first, uint32_t second) = 0;
};

}  // namespace Penvale
