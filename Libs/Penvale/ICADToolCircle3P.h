// The three-point circle tool: three points on the circle.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolCircle3P : public virtual ICADTool {};

}  // namespace Penvale
