/*
 * Runs the two-point pattern with an angle as its value, computed from the current points at the
 * time of the call.
 */
#include "Penvale/ICADToolRotateImp.h"

#include "Penvale/TToolGeometry.h"

namespace Penvale {

ICADToolRotateImp::ICADToolRotateImp()
    : TTwoPointTool({.drawKind = kToolDrawRotation,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = true}) {}

double ICADToolRotateImp::CalcAngle() const {
  // Points (2,2) and (2,7) give dx 0 and dy 5, so pi/2.
  const double dx = FP2.logic.x - FP1.logic.x;
  const double dy = FP2.logic.y - FP1.logic.y;
  if (dx == 0.0 && dy == 0.0) return 0.0;
  return DirectionAngle(dx, dy);
}

}  // namespace Penvale
