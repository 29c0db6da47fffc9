// The square tool: the rectangle tool whose second corner is squared on the first (SquareCorner) at
// every press, click and move in phase 1. The squared point is written back into the event, so the
// tool's friends, its feedback and later receivers see the corner actually used.
#pragma once

#include "Penvale/ICADToolSquare.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolSquareImp : public ICADToolSquare, public TTwoPointTool {
public:
  ICADToolSquareImp();

protected:
  void TakeSecond(Gestra::ToolEventCoords& point) override;
};

}  // namespace Penvale
