// The interface of every CAD tool: a Gestra tool that reports collected points in an action-done
// notification and never changes a drawing itself. It adds no operation; each tool's own interface
// derives from it.
#pragma once

#include "Gestra/ITool.h"

namespace Penvale {

class ICADTool : public virtual Gestra::ITool {};

}  // namespace Penvale
