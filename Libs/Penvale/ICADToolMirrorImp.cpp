/*
 * Configures the shared two-point tool for a mirror axis; after a point too close, the phase is
 * reported last.
 */
#include "Penvale/ICADToolMirrorImp.h"

namespace Penvale {

ICADToolMirrorImp::ICADToolMirrorImp()
    : TTwoPointTool({.drawKind = kToolDrawMirror,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

}  // namespace Penvale
