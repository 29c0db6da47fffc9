/*
 * Runs the two-point pattern with a distance as its value: points (1,1) and (4,5) give hypot(3,4),
 * which is 5.
 */
#include "Penvale/ICADToolScaleImp.h"

#include <cmath>

namespace Penvale {

ICADToolScaleImp::ICADToolScaleImp()
    : TTwoPointTool({.drawKind = kToolDrawScaling,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = false,
                     .leave = TLeave::kResetOnly,
                     .withValue = true}) {}

double ICADToolScaleImp::Value() const {
  return std::hypot(FP2.real.x - FP1.real.x, FP2.real.y - FP1.real.y);
}

}  // namespace Penvale
