/*
 * Offers a left press to the owner as a pick and, if the owner asks for it, drags out a selection
 * window. FMode says whether a window is in play and Phase() how far it is: 1 while the button is
 * held, 2 after a release too close to the first corner. Records are filled in FillRecord, which
 * takes the flag from pressFlag_ for feedback and works it out from the corners for the finished
 * window.
 */
#include "Penvale/ICADToolSelectImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"
#include "Penvale/TToolRecord.h"

#include <cstdlib>

namespace Penvale {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

constexpr int64_t kPickPixels = 4;
// The owner's answer to the press feedback that asks for a selection window.
constexpr int32_t kOpenWindow = 1;

}  // namespace

int32_t ICADToolSelectImp::GetMode(uint32_t* out) { return Gestra::CopyOut(FMode, out); }

int32_t ICADToolSelectImp::SetMode(uint32_t mode) {
  FMode = mode;
  return kOk;
}

int32_t ICADToolSelectImp::Activate() {
  const int32_t code = ICADToolImp::Activate();
  if (code == kOk && InWindowMode()) ChangePhase(0, 0);
  return code;
}

int32_t ICADToolSelectImp::Deactivate() {
  return InWindowMode() ? DeactivateHiding(0) : ICADToolImp::Deactivate();
}

int32_t ICADToolSelectImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk || !HandlesInput()) return code;
  if (Phase() == 0) {
    FP1 = FP2 = event.pt;
    if (FeedbackNotify(1, &event.hdr) == kOpenWindow) {
      FMode = 1;
      ChangePhase(1, 0);
      Show();
    } else {
      ChangePhase(0, 0);
    }
  } else if (Phase() == 2) {
    Hide();
    FP2 = event.pt;
    FeedbackNotify(0, &event.hdr);
    // A refusal keeps mode 1 and phase 2, so the next press posts the window again.
    if (PostWindow(event.hdr)) {
      ChangePhase(0, 0);
      FMode = 0;
    }
  }
  return kOk;
}

int32_t ICADToolSelectImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (InWindowMode() && (Phase() == 1 || Phase() == 2)) Track(event.hdr, [&] { FP2 = event.pt; });
  return kOk;
}

int32_t ICADToolSelectImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk || !InWindowMode() || Phase() != 1) return code;
  Hide();
  FP2 = event.pt;
  // Both extents must suffice: a wide but flat drag goes on to phase 2 and is left for the next
  // press or Escape.
  if (FarEnough(FP1, FP2, /*both=*/true)) {
    FeedbackNotify(0, &event.hdr);
    if (PostWindow(event.hdr)) ChangePhase(0, 0);
  } else {
    ChangePhase(2, 0);
    Show();
  }
  return kOk;
}

int32_t ICADToolSelectImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || !InWindowMode() || Phase() != 2) return PassKey(event);
  Hide();
  ChangePhase(0, 0);
  return kOk;
}

int32_t ICADToolSelectImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (!InWindowMode()) return kOk;
  if (Phase() == 0) return kNo;
  return DisplayForCode(event.code, event.code);
}

int32_t ICADToolSelectImp::FeedbackNotify(int32_t pressFlag, Gestra::ToolEventHdr* event) {
  // FillRecord reads the flag from this field because the base FeedbackNotify has no parameter for
  // it; clearing it afterwards limits it to this one call.
  pressFlag_ = pressFlag != 0 ? 1 : 0;
  const int32_t code = ICADToolImp::FeedbackNotify(event);
  pressFlag_ = 0;
  return code;
}

bool ICADToolSelectImp::PostWindow(Gestra::ToolEventHdr& event) {
  // Starts as a failure, so a send that leaves it unset does not count as accepted.
  int32_t answer = kFailed;
  return SendActionDone(reinterpret_cast<uintptr_t>(&event), &answer) == kOk && answer == kOk;
}

int32_t ICADToolSelectImp::PostFeedback(uint32_t reason) {
  // The owner draws the window whatever the flags say; the selection tool leaves bit 0 clear.
  ToolDrawTwoPoints request{{sizeof request, reason, kToolDrawWindow}, FP1, FP2, 0};
  return PostDrawRequest(&request.hdr);
}

void ICADToolSelectImp::FillRecord(TToolRecord& record, TRecordUse use) {
  uint32_t flag = pressFlag_;
  if (use == TRecordUse::kActionDone) {
    // Subtracts in 64 bits so that distant coordinates do not overflow. Corners (100,100) and
    // (103,97) differ by 3 and 3 and make a pick; (100,100) and (104,100) do not, as 4 is no
    // longer below the limit.
    const bool pick = std::llabs(int64_t(FP2.device.x) - FP1.device.x) < kPickPixels &&
                      std::llabs(int64_t(FP2.device.y) - FP1.device.y) < kPickPixels;
    flag = pick ? 1 : 0;
  }
  record.select = {{sizeof(ToolNotifySelect), 0, 0}, FP1, FP2, flag};
}

}  // namespace Penvale
