// The pan tool: a press of the left or middle button in phase 0 takes the point (feedback sent while
// still in phase 0), moves in phase 1 follow whatever the buttons, the release posts Gestra's bare
// action-done record. After the left button the tool returns to phase 0; after the middle button it
// ends its cycle. Feedback records carry the press point and the current point; nothing is drawn.
#pragma once

#include "Penvale/ICADToolHandPan.h"
#include "Penvale/ICADToolImp.h"

#include <array>

namespace Penvale {

class ICADToolHandPanImp : public ICADToolHandPan, public ICADToolImp {
public:
  ICADToolHandPanImp() = default;

  int32_t GetAppData(uint32_t index, uint32_t* out) override;
  int32_t SetAppData(uint32_t index, uint32_t value) override;

  int32_t Activate() override;
  int32_t Deactivate() override;
  // Gestra's bare record: the pan has no record of its own.
  int32_t PostActionDone(Gestra::ToolNotificationHdr* given, int32_t* answer) override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

private:
  // kInvalidArg for a short record, kNo for a button other than left and middle.
  static int32_t CheckPanButton(const Gestra::ToolEventMouseClick& event);

  std::array<uint32_t, 4> appData_{};
};

}  // namespace Penvale
