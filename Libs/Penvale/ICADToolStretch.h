// The stretch tool: two window corners, then a displacement from a third to a fourth point.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolStretch : public virtual ICADTool {};

}  // namespace Penvale
