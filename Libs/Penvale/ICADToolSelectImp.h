// The selection tool. A left press in phase 0 is sent as feedback with the press flag 1; an owner
// answer of 1 opens a window (mode 1, phase 1, kind 0 drawn with its flags bit 0 clear). A release far
// enough in both directions posts the window; a shorter one leaves it open in phase 2, closed by the
// next press, which also returns the tool to mode 0. The action-done record's third word is the
// event that finished the window; its flag is the pick flag (the corners lie less than 4 pixels
// apart in x and in y).
#pragma once

#include "Penvale/ICADToolImp.h"
#include "Penvale/ICADToolSelect.h"

namespace Penvale {

class ICADToolSelectImp : public ICADToolSelect, public ICADToolImp {
public:
  ICADToolSelectImp() = default;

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
  // Sends the feedback record with `pressFlag`; answers the owner's code.
  int32_t FeedbackNotify(int32_t pressFlag, Gestra::ToolEventHdr* event);
  int32_t FeedbackNotify(Gestra::ToolEventHdr* event) override { return FeedbackNotify(0, event); }
  int32_t PostFeedback(uint32_t reason) override;
  void FillRecord(TToolRecord& record, TRecordUse use) override;

private:
  bool InWindowMode() const { return FMode == 1; }
  bool HandlesInput() const { return FMode <= 1; }
  // Posts the window with the finishing event as third word; true when accepted.
  bool PostWindow(Gestra::ToolEventHdr& event);

  uint32_t FMode = 0;
  uint32_t pressFlag_ = 0;
};

}  // namespace Penvale
