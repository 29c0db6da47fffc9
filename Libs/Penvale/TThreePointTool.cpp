/*
 * Leads a circle or arc through three presses, with the phase telling how many points are fixed.
 * Points not yet fixed repeat the latest one, so a record always has three usable points.
 * PostFeedback picks the shape from the phase, which is why feedback is hidden before the phase
 * changes.
 */
#include "Penvale/TThreePointTool.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Gestra::ToolEventCoords;

int32_t TThreePointTool::Activate() { return ActivateInPhase(0); }

int32_t TThreePointTool::Deactivate() { return DeactivateHiding(0); }

int32_t TThreePointTool::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  switch (Phase()) {
    case 0: Enter(event.hdr, 1, [&] { FP1 = FP2 = FP3 = event.pt; }); break;
    case 1:
      Hide();
      FP2 = FP3 = event.pt;
      if (FarEnough(FP1, FP2)) {
        // The step is empty because FP2 and FP3 were already set above, where FarEnough needed
        // them.
        Enter(event.hdr, 2, [] {});
      } else {
        CloseSteps(event.hdr, TCloseOrder::kShowNotifyPhase);
      }
      break;
    case 2:
      Hide();
      FP3 = event.pt;
      // The distance runs from FP2, so a third point on top of the first is accepted if the second
      // is far enough away.
      FinishOrClose(event.hdr, FP2, FP3, TCloseOrder::kShowNotifyPhase);
      break;
  }
  return kOk;
}

int32_t TThreePointTool::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 1) {
    Track(event.hdr, [&] { FP2 = FP3 = event.pt; });
  } else if (Phase() == 2) {
    Track(event.hdr, [&] { FP3 = event.pt; });
  }
  return kOk;
}

int32_t TThreePointTool::DoMouseUp(Gestra::ToolEventMouseClick& event) { return CheckPress(event); }

int32_t TThreePointTool::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || Phase() == 0) return PassKey(event);
  // Hiding comes first, while the phase still selects the shape on screen; after the change to
  // phase 1 the request would name a line instead of the curve.
  Hide();
  if (Phase() == 1) {
    ChangePhase(0, 0);
  } else {
    // Going back to phase 1 drops the second point, so FP2 takes the cursor's last place and the
    // line ends there. FP1 stays fixed.
    FP2 = FP3;
    ChangePhase(1, 0);
    Show();
  }
  return kOk;
}

int32_t TThreePointTool::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 0) return kNo;
  return DisplayForCode(event.code, event.code);
}

int32_t TThreePointTool::PostFeedback(uint32_t reason) {
  if (Phase() == 2) return PostPoints(curveKind_, reason, {&FP1, &FP2, &FP3});
  return PostPoints(kToolDrawLine, reason, {&FP1, &FP2});
}

uint32_t TThreePointTool::RecordPoints(const ToolEventCoords* points[4]) {
  points[0] = &FP1;
  points[1] = &FP2;
  points[2] = &FP3;
  return 3;
}

int32_t TThreePointTool::KnownPoint(uint32_t index, const ToolEventCoords** out) {
  // In phase 2 the arc offers all three points, the circle only 1 and 2. In phase 1 the arc offers
  // 0 and 1, the circle only 0.
  const int32_t phase = Phase();
  if (arcKnownPoints_)
    return PickKnown(index, {{&FP1, phase >= 1}, {&FP2, phase >= 1}, {&FP3, phase >= 2}}, out);
  return PickKnown(index, {{&FP1, phase == 1}, {&FP2, phase == 2}, {&FP3, phase == 2}}, out);
}

}  // namespace Penvale
