// The zoom tool. Mode 0: each left press posts its point (both record points) and the tool stays in
// phase 0. Mode 1: a window (kind 0) from the first press to the cursor; the second press posts it
// when it reaches the minimum track size in both directions. Records carry the mode.
#pragma once

#include "Penvale/ICADToolImp.h"
#include "Penvale/ICADToolZoom.h"

namespace Penvale {

class ICADToolZoomImp : public ICADToolZoom, public ICADToolImp {
public:
  ICADToolZoomImp() = default;

  int32_t GetMode(uint32_t* out) override;
  int32_t SetMode(uint32_t mode) override;

  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  int32_t PostFeedback(uint32_t reason) override;
  void FillRecord(TToolRecord& record, TRecordUse use) override;

private:
  int32_t WindowPress(Gestra::ToolEventMouseClick& event);

  uint32_t FMode = 0;
};

}  // namespace Penvale
