/*
 * Runs the rectangle pattern with a squared second corner. TakeSecond copies the point before
 * SquareCorner alters FP2 against FP1, then hands the result back through its reference argument.
 */
#include "Penvale/ICADToolSquareImp.h"

#include "Penvale/TToolGeometry.h"

namespace Penvale {

ICADToolSquareImp::ICADToolSquareImp()
    : TTwoPointTool({.drawKind = kToolDrawRectangle,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = true,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

void ICADToolSquareImp::TakeSecond(Gestra::ToolEventCoords& point) {
  FP2 = point;
  SquareCorner(FP1, FP2);
  point = FP2;
}

}  // namespace Penvale
