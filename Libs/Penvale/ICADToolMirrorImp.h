// The mirror tool on the two-point pattern (TTwoPointTool): the rubber band is the mirror axis (kind 120).
#pragma once

#include "Penvale/ICADToolMirror.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolMirrorImp : public ICADToolMirror, public TTwoPointTool {
public:
  ICADToolMirrorImp();
};

}  // namespace Penvale
