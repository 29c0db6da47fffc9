// The line tool: the two ends of a line.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolLine : public virtual ICADTool {};

}  // namespace Penvale
