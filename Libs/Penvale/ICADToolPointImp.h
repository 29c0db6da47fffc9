// The point tool: a left press in phase 0 takes the point and arms the tool, the release posts it
// (one-point record). Activation and deactivation arm it too, so a release right after activation posts
// the stored point. It draws nothing and has no known points.
#pragma once

#include "Penvale/ICADToolImp.h"
#include "Penvale/ICADToolPoint.h"

namespace Penvale {

class ICADToolPointImp : public ICADToolPoint, public ICADToolImp {
public:
  ICADToolPointImp() = default;

  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]) override;

private:
  bool FArmed = false;
};

}  // namespace Penvale
