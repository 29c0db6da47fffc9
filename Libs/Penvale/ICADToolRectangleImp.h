// The rectangle tool on the two-point pattern (TTwoPointTool): the rubber band is a rectangle (kind 20); a
// too-close second point shows and notifies before it reports the phase again, and a click is a press only.
#pragma once

#include "Penvale/ICADToolRectangle.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolRectangleImp : public ICADToolRectangle, public TTwoPointTool {
public:
  ICADToolRectangleImp();
};

}  // namespace Penvale
