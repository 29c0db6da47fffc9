/*
 * Collects four points for two lines: each press after the first fixes one point and moves on a
 * phase, until the press in phase 3 sends feedback and finishes. A press also copies its point
 * into the ones still to come. Escape walks back through the same phases.
 */
#include "Penvale/ICADToolAlignImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kOk;

int32_t ICADToolAlignImp::Deactivate() { return DeactivateInPhase(0, 0); }

int32_t ICADToolAlignImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  switch (Phase()) {
    case 0: FirstPress(event); break;
    case 1:
      Track(event.hdr, [&] {
        FP2 = FP3 = FP4 = event.pt;
        ChangePhase(2, 0);
      });
      break;
    case 2:
      Track(event.hdr, [&] {
        FP3 = FP4 = event.pt;
        ChangePhase(3, 0);
      });
      break;
    case 3:
      Hide();
      FP4 = event.pt;
      FeedbackNotify(&event.hdr);
      Finish(0);
      break;
  }
  return kOk;
}

int32_t ICADToolAlignImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || Phase() == 0) return PassKey(event);
  Hide();
  ChangePhase(Phase() - 1, 0);
  if (Phase() != 0) Show();
  return kOk;
}

int32_t ICADToolAlignImp::PostFeedback(uint32_t reason) {
  if (Phase() < 1 || Phase() > 3) return kOk;
  const int32_t code = PostPoints(kToolDrawLine, reason, {&FP1, &FP2});
  // A failed first request returns here too, so its code is not masked by the second line.
  if (code != kOk || Phase() != 3) return code;
  return PostPoints(kToolDrawLine, reason, {&FP3, &FP4});
}

int32_t ICADToolAlignImp::KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) {
  const int32_t phase = Phase();
  // FP3 and FP4 count only from phase 3, as the press that leads to phase 2 just fills them with
  // FP2's position.
  return PickKnown(index, {{&FP1, phase >= 1}, {&FP2, phase >= 1}, {&FP3, phase == 3}, {&FP4, phase == 3}},
                   out);
}

}  // namespace Penvale
