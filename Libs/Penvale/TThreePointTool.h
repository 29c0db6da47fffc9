// The three-point pattern of the circle and arc tools. Phase 0: no point; phase 1: the first point is
// taken and a line follows the cursor; phase 2: two points are taken and the curve through the
// three follows it. The third point must lie apart from the second (not the first).
#pragma once

#include "Penvale/ICADToolImp.h"

namespace Penvale {

class TThreePointTool : public ICADToolImp {
protected:
  // `curveKind` is the request of phase 2; `arcKnownPoints` selects the arc's known-point rule (points
  // kept from the phase they were taken in) over the circle's (each point in one phase only).
  TThreePointTool(uint32_t curveKind, bool arcKnownPoints)
      : curveKind_(curveKind), arcKnownPoints_(arcKnownPoints) {}

public:
  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  int32_t PostFeedback(uint32_t reason) override;
  uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;

  Gestra::ToolEventCoords FP3{};

private:
  uint32_t curveKind_;
  bool arcKnownPoints_;
};

}  // namespace Penvale
