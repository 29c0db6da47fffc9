/*
 * Turns presses into zoom notifications, and picks its path from FMode anew on each event. In mode
 * 0 a press fills both points, notifies and finishes in one go. In mode 1 the first press fixes
 * FP1, moves carry FP2, and the second press either finishes or leaves the window open for another
 * try. PostFeedback and FillRecord read the same FP1 and FP2, so these must be set before anything
 * is shown or notified.
 */
#include "Penvale/ICADToolZoomImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"
#include "Penvale/TToolRecord.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

constexpr uint32_t kZoomClick = 0;
constexpr uint32_t kZoomWindow = 1;

}  // namespace

int32_t ICADToolZoomImp::GetMode(uint32_t* out) { return Gestra::CopyOut(FMode, out); }

int32_t ICADToolZoomImp::SetMode(uint32_t mode) {
  FMode = mode;
  return kOk;
}

int32_t ICADToolZoomImp::Activate() {
  const int32_t code = ICADToolImp::Activate();
  // The phase is touched only after the base has activated; with an unknown mode the activation
  // still succeeds, but no phase change is made.
  if (code == kOk && (FMode == kZoomClick || FMode == kZoomWindow)) ChangePhase(0, 1);
  return code;
}

int32_t ICADToolZoomImp::Deactivate() {
  if (FMode == kZoomClick) return DeactivateInPhase(0, 1);
  if (FMode == kZoomWindow) return DeactivateHiding(0);
  return ICADToolImp::Deactivate();
}

int32_t ICADToolZoomImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  // CheckPress runs before the mode is looked at, so an event it refuses gets its code in every
  // mode.
  if (FMode == kZoomWindow) return WindowPress(event);
  if (FMode != kZoomClick) return kOk;
  FP1 = FP2 = event.pt;
  FeedbackNotify(&event.hdr);
  Finish(0, 1);
  return kOk;
}

int32_t ICADToolZoomImp::WindowPress(Gestra::ToolEventMouseClick& event) {
  if (Phase() == 0) {
    FP1 = FP2 = event.pt;
    ChangePhase(1, 0);
    Show();
    return kOk;
  }
  // Hide comes before FP2 changes, because PostFeedback sends whatever the points hold: the window
  // has to be taken away with the corner it was shown with.
  Hide();
  FP2 = event.pt;
  // Both directions count, since a flat window has no usable area: with a minimum of 4 by 4, a
  // window of 50 by 2 is refused. FP1 is then kept, and the next press tries again.
  if (FarEnough(FP1, FP2, /*both=*/true)) {
    FeedbackNotify(&event.hdr);
    Finish(0);
  } else {
    ChangePhase(1, 1);
    Show();
  }
  return kOk;
}

int32_t ICADToolZoomImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (FMode == kZoomWindow && Phase() == 1) Track(event.hdr, [&] { FP2 = event.pt; });
  return kOk;
}

int32_t ICADToolZoomImp::DoMouseUp(Gestra::ToolEventMouseClick& event) { return CheckPress(event); }

int32_t ICADToolZoomImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || FMode != kZoomWindow || Phase() != 1) return PassKey(event);
  Hide();
  ChangePhase(0, 0);
  return kOk;
}

int32_t ICADToolZoomImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (FMode != kZoomWindow) return kOk;
  // No window is open in phase 0, so there is nothing to redraw.
  if (Phase() == 0) return kNo;
  return DisplayForCode(event.code, Gestra::kToolDrawReasonInput);
}

int32_t ICADToolZoomImp::PostFeedback(uint32_t reason) {
  return PostPoints(kToolDrawWindow, reason, {&FP1, &FP2});
}

void ICADToolZoomImp::FillRecord(TToolRecord& record, TRecordUse) {
  record.zoom = {{sizeof(ToolNotifyZoom), 0, 0}, FMode, FP1, FP2};
}

}  // namespace Penvale
