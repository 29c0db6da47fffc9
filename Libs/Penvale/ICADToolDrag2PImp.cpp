/*
 * Drags out a displacement: a second press and a release both update the second point, but only
 * the release can finish.
 */
#include "Penvale/ICADToolDrag2PImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kOk;

ICADToolDrag2PImp::ICADToolDrag2PImp()
    : TTwoPointTool({.drawKind = kToolDrawDisplacement,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kShowNotifyPhase,
                     .clickIsPress = false,
                     .leave = TLeave::kResetOnly,
                     .withValue = false}) {}

// The close order is ignored because no press closes here; the tool stays in phase 1 and waits for
// the release.
int32_t ICADToolDrag2PImp::SecondPress(Gestra::ToolEventMouseClick& event, TCloseOrder) {
  Hide();
  TakeSecond(event.pt);
  if (FarEnough(FP1, FP2)) ChangePhase(1, 0);
  Show();
  FeedbackNotify(&event.hdr);
  return kOk;
}

int32_t ICADToolDrag2PImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  // A release outside phase 1 changes nothing.
  if (code != kOk || Phase() != 1) return code;
  Hide();
  TakeSecond(event.pt);
  FinishOrClose(event.hdr, FP1, FP2, TCloseOrder::kShowNotify);
  return kOk;
}

}  // namespace Penvale
