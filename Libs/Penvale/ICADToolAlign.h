// The align tool: two lines, from the first to the second and the third to the fourth point.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolAlign : public virtual ICADTool {};

}  // namespace Penvale
