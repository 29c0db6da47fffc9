/*
 * Configures the shared two-point tool for lines; after a point too close, the phase is reported
 * before the feedback returns.
 */
#include "Penvale/ICADToolLineImp.h"

namespace Penvale {

ICADToolLineImp::ICADToolLineImp()
    : TTwoPointTool({.drawKind = kToolDrawLine,
                     .reasonIsDisplayCode = false,
                     .close = TCloseOrder::kPhaseShowNotify,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

}  // namespace Penvale
