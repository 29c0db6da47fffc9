// The mirror tool: two points of the mirror axis.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolMirror : public virtual ICADTool {};

}  // namespace Penvale
