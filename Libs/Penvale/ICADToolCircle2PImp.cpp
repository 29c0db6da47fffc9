/*
 * Configures the two-point pattern for a circle: it carries no value, and leaving hides the band
 * as well as resetting.
 */
#include "Penvale/ICADToolCircle2PImp.h"

namespace Penvale {

ICADToolCircle2PImp::ICADToolCircle2PImp()
    : TTwoPointTool({.drawKind = kToolDrawCircle,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

}  // namespace Penvale
