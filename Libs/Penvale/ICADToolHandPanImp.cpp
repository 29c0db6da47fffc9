/*
 * Tracks a drag from press to release and sends feedback at each step, leaving the scrolling to
 * its owner. FP1 keeps the press position while FP2 follows the cursor. Phase 1 marks a running
 * pan, so moves and releases have no effect outside it.
 */
#include "Penvale/ICADToolHandPanImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"

namespace Penvale {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

int32_t ICADToolHandPanImp::GetAppData(uint32_t index, uint32_t* out) {
  return index < appData_.size() ? Gestra::CopyOut(appData_[index], out) : kInvalidArg;
}

int32_t ICADToolHandPanImp::SetAppData(uint32_t index, uint32_t value) {
  if (index >= appData_.size()) return kInvalidArg;
  appData_[index] = value;
  return kOk;
}

int32_t ICADToolHandPanImp::Activate() { return ActivateInPhase(0); }

int32_t ICADToolHandPanImp::Deactivate() { return DeactivateInPhase(0, 1); }

int32_t ICADToolHandPanImp::PostActionDone(Gestra::ToolNotificationHdr* given, int32_t* answer) {
  return IToolImp::PostActionDone(given, answer);
}

int32_t ICADToolHandPanImp::CheckPanButton(const Gestra::ToolEventMouseClick& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  return event.button == Gestra::kToolButtonLeft || event.button == Gestra::kToolButtonMiddle ? kOk : kNo;
}

int32_t ICADToolHandPanImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPanButton(event);
  // A second press during a pan returns kOk but leaves FP1 where the pan began.
  if (code != kOk || Phase() != 0) return code;
  FP1 = FP2 = event.pt;
  FeedbackNotify(&event.hdr);
  ChangePhase(1, 0);
  return kOk;
}

int32_t ICADToolHandPanImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != 1) return kOk;
  FP2 = event.pt;
  FeedbackNotify(&event.hdr);
  return kOk;
}

int32_t ICADToolHandPanImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPanButton(event);
  if (code != kOk || Phase() != 1) return code;
  FP2 = event.pt;
  FeedbackNotify(&event.hdr);
  // Starting from kFailed makes an owner that never writes the answer count as refusing; the tool
  // then stays in phase 1 and keeps following moves.
  int32_t answer = kFailed;
  if (PostActionDone(nullptr, &answer) != kOk || answer != kOk) return kOk;
  if (event.button == Gestra::kToolButtonMiddle) {
    NotifyToMgrEndOfCycle();
  } else {
    ChangePhase(0, 0);
  }
  return kOk;
}

int32_t ICADToolHandPanImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  // The tool has no rubber band to restore, so only the header is checked.
  return Holds(event.hdr) ? kOk : kInvalidArg;
}

}  // namespace Penvale
