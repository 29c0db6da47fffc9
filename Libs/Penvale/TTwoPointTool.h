// The two-point pattern shared by the line, construction-line, rectangle, square, two-point circle,
// text, mirror, rotate, scale and move tools. Phase 0: no point; phase 1: the first point is taken and
// the rubber band follows the cursor to the second.
//
// Press in phase 0: both points take the point, ChangePhase(1, 0), show, notify. Move in phase 1:
// hide, second point, show, notify. Press in phase 1: hide, second point; far enough: notify and
// finish; too close: the style's order of ChangePhase(1, 1), show and notify. Release answers kOk.
// Escape in phase 1: hide, ChangePhase(0, 0). Display events in phase 1 hide (0, 2) and show (1, 3).
// Known points 0 and 1 in phase 1.
#pragma once

#include "Penvale/ICADToolImp.h"

namespace Penvale {

class TTwoPointTool : public ICADToolImp {
protected:
  // What deactivation does.
  enum class TLeave {
    kHideAndReset,  // in phase 1: hide and ChangePhase(0, 0), whose code is answered
    kResetOnly,     // ChangePhase(0, 1) in any phase; shown feedback stays on screen
  };
  struct TStyle {
    uint32_t drawKind;
    bool reasonIsDisplayCode;  // display events redraw with their code as reason, else with 4
    TCloseOrder close;
    bool clickIsPress;  // a click runs the press steps in the line's order, and no release
    TLeave leave;
    bool withValue;  // records and requests carry Value() after the two points
  };

  explicit TTwoPointTool(const TStyle& style) : style_(style) {}

public:
  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseClick(Gestra::ToolEventMouseClick& event) override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  // The press in phase 0 takes the first point (and with it the second).
  virtual void TakeFirst(const Gestra::ToolEventCoords& point);
  // Takes a second point; a tool that adjusts it may write it back into the event.
  virtual void TakeSecond(Gestra::ToolEventCoords& point);
  // The second point as records and requests show it.
  virtual const Gestra::ToolEventCoords& Second() const { return FP2; }
  // The value of records and requests with withValue.
  virtual double Value() const { return 0.0; }
  // A press in phase 1.
  virtual int32_t SecondPress(Gestra::ToolEventMouseClick& event, TCloseOrder close);

  int32_t PostFeedback(uint32_t reason) override;
  void FillRecord(TToolRecord& record, TRecordUse use) override;
  uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;

  int32_t Press(Gestra::ToolEventMouseClick& event, TCloseOrder close);
  uint32_t DisplayReason(uint32_t code) const {
    return style_.reasonIsDisplayCode ? code : Gestra::kToolDrawReasonInput;
  }

private:
  TStyle style_;
};

}  // namespace Penvale
