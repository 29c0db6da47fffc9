// The grip drag tool. Phase 1 waits: the press on the grip takes FP1 and FP2 and starts the drag in
// phase 0, where the grip request (kind 300) follows the cursor. A release far enough from the press,
// or the next press, posts the grip's new position. Escape drops the drag: back to phase 1 when the
// tool is cyclic, else the tool ends its cycle. Display events redraw in phase 0 with reason 4.
#pragma once

#include "Penvale/ICADToolHandleDrag.h"
#include "Penvale/ICADToolImp.h"

namespace Penvale {

class ICADToolHandleDragImp : public ICADToolHandleDrag, public ICADToolImp {
public:
  // Both references kNoHandleRef; clears bit 0 of the tool's option word.
  ICADToolHandleDragImp();

  int32_t GetHandleRefs(uint64_t* first, uint32_t* second) override;
  int32_t SetHandleRefs(uint64_t first, uint32_t second) override;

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
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;

private:
  uint64_t FHandleRef1 = kNoHandleRef1;
  uint32_t FHandleRef2 = kNoHandleRef2;
};

}  // namespace Penvale
