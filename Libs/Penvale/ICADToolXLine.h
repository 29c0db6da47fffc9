// The construction-line tool: a point and a direction point, snapped to 5 degrees on request.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolXLine : public virtual ICADTool {};

}  // namespace Penvale
