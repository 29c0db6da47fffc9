// The two-point circle tool on the two-point pattern (TTwoPointTool): the rubber band is a circle about the
// first point (kind 30).
#pragma once

#include "Penvale/ICADToolCircle2P.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolCircle2PImp : public ICADToolCircle2P, public TTwoPointTool {
public:
  ICADToolCircle2PImp();
};

}  // namespace Penvale
