// The four-point pattern of the stretch and align tools: FP1 to FP2 in phase 1, FP3 to FP4 in phase
// 3. A press in phase 0 sets all four points; moves in phase 1 carry FP2 to FP4 along, in phase 3 FP4
// alone. Display events redraw outside phase 0 with their code as reason.
#pragma once

#include "Penvale/ICADToolImp.h"

namespace Penvale {

class TFourPointTool : public ICADToolImp {
public:
  int32_t Activate() override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  // The press in phase 0: every point takes it, ChangePhase(1, 0), show, notify.
  void FirstPress(Gestra::ToolEventMouseClick& event);
  uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]) override;

  Gestra::ToolEventCoords FP3{};
  Gestra::ToolEventCoords FP4{};
};

}  // namespace Penvale
