// The three-point circle tool: three points on the circle (kind 31 in phase 2).
#pragma once

#include "Penvale/ICADToolCircle3P.h"
#include "Penvale/TThreePointTool.h"

namespace Penvale {

class ICADToolCircle3PImp : public ICADToolCircle3P, public TThreePointTool {
public:
  ICADToolCircle3PImp();
};

}  // namespace Penvale
