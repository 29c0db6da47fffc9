// The scale tool: a base point and a point whose distance from it is the value.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolScale : public virtual ICADTool {};

}  // namespace Penvale
