// The square tool: two opposite corners, the second squared on the first.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolSquare : public virtual ICADTool {};

}  // namespace Penvale
