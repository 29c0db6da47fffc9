// The rotate tool: a centre and a direction point; the records carry the angle.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolRotate : public virtual ICADTool {};

}  // namespace Penvale
