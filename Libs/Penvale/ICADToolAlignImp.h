// The align tool on the four-point pattern, without minimum track: the first line FP1 to FP2 is shown
// in phases 1 to 3, the second FP3 to FP4 in phase 3 (after the first was drawn). Deactivation only
// resets the phase and leaves a shown rubber band to the owner.
#pragma once

#include "Penvale/ICADToolAlign.h"
#include "Penvale/TFourPointTool.h"

namespace Penvale {

class ICADToolAlignImp : public ICADToolAlign, public TFourPointTool {
public:
  ICADToolAlignImp() = default;

  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  // Escape steps back one phase, showing again unless it lands in phase 0.
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;

protected:
  int32_t PostFeedback(uint32_t reason) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;
};

}  // namespace Penvale
