// The three-point arc tool: start, a point on the arc and end (kind 40 in phase 2).
#pragma once

#include "Penvale/ICADToolArc3P.h"
#include "Penvale/TThreePointTool.h"

namespace Penvale {

class ICADToolArc3PImp : public ICADToolArc3P, public TThreePointTool {
public:
  ICADToolArc3PImp();
};

}  // namespace Penvale
