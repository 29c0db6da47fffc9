/*
 * Sets the two-point pattern up for a rectangle through constructor options alone; points, drawing
 * and records are left to TTwoPointTool.
 */
#include "Penvale/ICADToolRectangleImp.h"

namespace Penvale {

ICADToolRectangleImp::ICADToolRectangleImp()
    : TTwoPointTool({.drawKind = kToolDrawRectangle,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = true,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

}  // namespace Penvale
