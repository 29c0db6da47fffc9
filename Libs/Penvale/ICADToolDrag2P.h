// The move and copy tool: a displacement dragged from a first to a second point.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolDrag2P : public virtual ICADTool {};

}  // namespace Penvale
