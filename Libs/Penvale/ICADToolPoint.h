// The point tool: one point per click, posted on the release.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolPoint : public virtual ICADTool {};

}  // namespace Penvale
