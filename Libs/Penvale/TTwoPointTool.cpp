/*
 * Runs the two-press cycle and leaves the differences between tools to the style and to the
 * virtual hooks. Presses and moves store points through TakeFirst and TakeSecond, while requests
 * and records read the second one back through Second(), so a tool can show an adjusted point and
 * still keep the raw one in FP2. Press and SecondPress carry the closing order as an argument,
 * because a click may use another order than a button press.
 */
#include "Penvale/TTwoPointTool.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/TToolRecord.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Gestra::ToolEventCoords;
using Gestra::ToolEventMouseClick;

int32_t TTwoPointTool::Activate() { return ActivateInPhase(0); }

int32_t TTwoPointTool::Deactivate() {
  return style_.leave == TLeave::kResetOnly ? DeactivateInPhase(0, 1) : DeactivateHiding(0);
}

int32_t TTwoPointTool::DoMouseDown(ToolEventMouseClick& event) { return Press(event, style_.close); }

int32_t TTwoPointTool::DoMouseClick(ToolEventMouseClick& event) {
  // The order is fixed here and the style's own `close` is not consulted. Tools without this flag
  // leave the click to the base.
  if (style_.clickIsPress) return Press(event, TCloseOrder::kPhaseShowNotify);
  return ICADToolImp::DoMouseClick(event);
}

int32_t TTwoPointTool::Press(ToolEventMouseClick& event, TCloseOrder close) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  if (Phase() == 1) return SecondPress(event, close);
  // A derived tool may use further phases; a press in one of them is accepted without effect.
  if (Phase() != 0) return kOk;
  Enter(event.hdr, 1, [&] { TakeFirst(event.pt); });
  return kOk;
}

int32_t TTwoPointTool::SecondPress(ToolEventMouseClick& event, TCloseOrder close) {
  Hide();
  // The event's own point is passed, not a copy, so an adjustment written back by TakeSecond is in
  // the event for the steps that follow.
  TakeSecond(event.pt);
  // The distance is measured to FP2, not Second(): an adjusted point does not decide whether the
  // press was far enough.
  FinishOrClose(event.hdr, FP1, FP2, close);
  return kOk;
}

int32_t TTwoPointTool::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 1) Track(event.hdr, [&] { TakeSecond(event.pt); });
  return kOk;
}

int32_t TTwoPointTool::DoMouseUp(ToolEventMouseClick& event) { return CheckPress(event); }

int32_t TTwoPointTool::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  // Outside phase 1 there is nothing to cancel, so Escape is passed on like any other key.
  if (event.key != Gestra::kToolKeyEscape || Phase() != 1) return PassKey(event);
  Hide();
  ChangePhase(0, 0);
  return kOk;
}

int32_t TTwoPointTool::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != 1) return kNo;
  return DisplayForCode(event.code, DisplayReason(event.code));
}

void TTwoPointTool::TakeFirst(const ToolEventCoords& point) {
  FP1 = point;
  FP2 = point;
}

void TTwoPointTool::TakeSecond(ToolEventCoords& point) { FP2 = point; }

int32_t TTwoPointTool::PostFeedback(uint32_t reason) {
  if (style_.withValue) return PostPointsValue(style_.drawKind, reason, FP1, Second(), Value());
  return PostPoints(style_.drawKind, reason, {&FP1, &Second()});
}

void TTwoPointTool::FillRecord(TToolRecord& record, TRecordUse use) {
  if (!style_.withValue) return ICADToolImp::FillRecord(record, use);
  record.twoValue = {{sizeof(ToolNotifyTwoPointsValue), 0, 0}, FP1, Second(), Value()};
}

uint32_t TTwoPointTool::RecordPoints(const ToolEventCoords* points[4]) {
  points[0] = &FP1;
  // The address outlives this call, so an override of Second() must return a reference to a
  // member, not to a local object.
  points[1] = &Second();
  return 2;
}

int32_t TTwoPointTool::KnownPoint(uint32_t index, const ToolEventCoords** out) {
  const bool held = Phase() == 1;
  // FP2 is offered here, not Second(), so a tool that snaps hands out the unsnapped point.
  return PickKnown(index, {{&FP1, held}, {&FP2, held}}, out);
}

}  // namespace Penvale
