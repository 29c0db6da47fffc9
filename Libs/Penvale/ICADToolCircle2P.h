// The two-point circle tool: the centre and a point on the circle.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolCircle2P : public virtual ICADTool {};

}  // namespace Penvale
