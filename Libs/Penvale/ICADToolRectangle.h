// The rectangle tool: two opposite corners of an axis-parallel rectangle.
// It adds no operation to ICADTool.
#pragma once

#include "Penvale/ICADTool.h"

namespace Penvale {

class ICADToolRectangle : public virtual ICADTool {};

}  // namespace Penvale
