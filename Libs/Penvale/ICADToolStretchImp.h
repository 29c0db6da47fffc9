// The stretch tool on the four-point pattern: phase 1 drags the window (kind 0) from FP1 to FP2,
// phase 2 waits for the displacement's first point with nothing shown, phase 3 drags the displacement
// from FP3 to FP4 (kind 123, with the window). Deactivation only resets the phase and leaves a shown
// rubber band to the owner.
#pragma once

#include "Penvale/ICADToolStretch.h"
#include "Penvale/TFourPointTool.h"

namespace Penvale {

class ICADToolStretchImp : public ICADToolStretch, public TFourPointTool {
public:
  ICADToolStretchImp() = default;

  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  // Escape steps back one phase (hiding unless in phase 2, showing unless it lands in 0 or 2).
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;

protected:
  int32_t PostFeedback(uint32_t reason) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;
};

}  // namespace Penvale
