// The three-point arc tool: start, a point on the arc and end.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolArc3P : public virtual ICADTool {};

}  // namespace Penvale
