// The line tool on the two-point pattern (TTwoPointTool): the rubber band is a line (kind 10), redrawn around
// repaints with reason 4.
#pragma once

#include "Penvale/ICADToolLine.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolLineImp : public ICADToolLine, public TTwoPointTool {
public:
  ICADToolLineImp();
};

}  // namespace Penvale
