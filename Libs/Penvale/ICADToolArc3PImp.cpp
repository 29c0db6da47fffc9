/*
 * Configures the three-point pattern for arcs, with arcKnownPoints switched on.
 */
#include "Penvale/ICADToolArc3PImp.h"

namespace Penvale {

ICADToolArc3PImp::ICADToolArc3PImp() : TThreePointTool(kToolDrawArc3P, /*arcKnownPoints=*/true) {}

}  // namespace Penvale
