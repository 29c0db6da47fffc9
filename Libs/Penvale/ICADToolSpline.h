// The spline tool: the control points of a spline, finished by a double click or the space key.
// The action-done record carries the tool's own vertex list (ToolEventCoords records), which the tool
// empties once the owner has accepted the action: a receiver copies what it needs during the call.
#pragma once

#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolSpline : public virtual ICADTool {
public:
  // The fewest vertices the tool finishes with (2 at construction). Null: kInvalidArg.
  virtual int32_t GetMinPtCount(uint32_t* out) = 0;
  // Below 2: kInvalidArg, nothing changed.
  virtual int32_t SetMinPtCount(uint32_t count) = 0;
};

}  // namespace Penvale
