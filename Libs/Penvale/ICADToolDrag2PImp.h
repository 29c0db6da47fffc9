// The move and copy tool: press, drag, release. A press in phase 0 takes the first point; the release
// far enough from it posts the displacement (two points); a release too close keeps the rubber band
// (kind 90), so the second point may also be given by a second press and release. Presses never
// post. Deactivation only resets the phase and leaves a shown rubber band to the owner.
#pragma once

#include "Penvale/ICADToolDrag2P.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolDrag2PImp : public ICADToolDrag2P, public TTwoPointTool {
public:
  ICADToolDrag2PImp();

  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;

protected:
  int32_t SecondPress(Gestra::ToolEventMouseClick& event, TCloseOrder close) override;
};

}  // namespace Penvale
