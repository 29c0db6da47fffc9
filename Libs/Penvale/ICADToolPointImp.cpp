/*
 * Takes a point on the press and posts it on the release. FArmed links the two: a press sets it
 * and a release uses it up, so further releases answer kNo. Nothing is drawn, so moves and display
 * events are only checked for size.
 */
#include "Penvale/ICADToolPointImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

int32_t ICADToolPointImp::Activate() {
  FArmed = true;
  return ActivateInPhase(0);
}

int32_t ICADToolPointImp::Deactivate() {
  FArmed = true;
  return DeactivateInPhase(0, 1);
}

int32_t ICADToolPointImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk || Phase() != 0) return code;
  FArmed = true;
  FP1 = event.pt;
  ChangePhase(0, 0);
  FeedbackNotify(&event.hdr);
  return kOk;
}

int32_t ICADToolPointImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  if (!FArmed) return kNo;
  // Cleared before the post, so a refused point is not posted again by a further release.
  FArmed = false;
  if (PostAction()) ChangePhase(0, 1);
  return kOk;
}

int32_t ICADToolPointImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  return Holds(event.hdr) ? kOk : kInvalidArg;
}

int32_t ICADToolPointImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  return Holds(event.hdr) ? kOk : kInvalidArg;
}

uint32_t ICADToolPointImp::RecordPoints(const Gestra::ToolEventCoords* points[4]) {
  points[0] = &FP1;
  return 1;
}

}  // namespace Penvale
