/*
 * Configures the three-point pattern for circles, with arcKnownPoints switched off.
 */
#include "Penvale/ICADToolCircle3PImp.h"

namespace Penvale {

ICADToolCircle3PImp::ICADToolCircle3PImp() : TThreePointTool(kToolDrawCircle3P, /*arcKnownPoints=*/false) {}

}  // namespace Penvale
