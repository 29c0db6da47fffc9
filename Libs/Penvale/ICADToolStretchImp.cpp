/*
 * Takes four points in phases 0 to 3: the first two span a window, the last two a displacement. A
 * press finishes a step unless its two points lie too close together, and Escape goes one phase
 * back. What PostFeedback draws and KnownPoint offers depends on the phase.
 */
#include "Penvale/ICADToolStretchImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kOk;

int32_t ICADToolStretchImp::Deactivate() { return DeactivateInPhase(0, 1); }

int32_t ICADToolStretchImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  switch (Phase()) {
    case 0: FirstPress(event); break;
    case 1:
      Hide();
      FP2 = FP3 = FP4 = event.pt;
      if (FarEnough(FP1, FP2)) {
        ChangePhase(2, 0);
        FeedbackNotify(&event.hdr);
      } else {
        CloseSteps(event.hdr, TCloseOrder::kShowNotifyPhase);
      }
      break;
    case 2: Enter(event.hdr, 3, [&] { FP3 = FP4 = event.pt; }); break;
    case 3:
      Hide();
      FP4 = event.pt;
      FinishOrClose(event.hdr, FP3, FP4, TCloseOrder::kShowNotifyPhase);
      break;
  }
  return kOk;
}

int32_t ICADToolStretchImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || Phase() == 0) return PassKey(event);
  // Nothing is shown in phase 2.
  if (Phase() != 2) Hide();
  ChangePhase(Phase() - 1, 0);
  // From 3 to 2 nothing is drawn again, from 2 to 1 the window comes back.
  if (Phase() != 0 && Phase() != 2) Show();
  return kOk;
}

int32_t ICADToolStretchImp::PostFeedback(uint32_t reason) {
  if (Phase() == 1) return PostPoints(kToolDrawWindow, reason, {&FP1, &FP2});
  if (Phase() == 3) return PostPoints(kToolDrawStretch, reason, {&FP1, &FP2, &FP3, &FP4});
  return kOk;
}

int32_t ICADToolStretchImp::KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) {
  const int32_t phase = Phase();
  // FP3 and FP4 already hold values after the second corner but count as known only in phase 3,
  // once a press has set the displacement's start.
  return PickKnown(index, {{&FP1, phase >= 1}, {&FP2, phase >= 2}, {&FP3, phase == 3}, {&FP4, phase == 3}},
                   out);
}

}  // namespace Penvale
