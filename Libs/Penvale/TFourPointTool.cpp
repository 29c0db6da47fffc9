/*
 * Moves the points not yet taken along with the cursor, so that the four always form a complete
 * record. The phase is advanced here only from 0 to 1, through FirstPress; later presses are for a
 * derived tool to handle.
 */
#include "Penvale/TFourPointTool.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

int32_t TFourPointTool::Activate() { return ActivateInPhase(0); }

int32_t TFourPointTool::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 1) {
    // FP3 and FP4 follow as well, so they hold no point of an earlier cycle when phase 3 begins.
    // In phase 2 a move changes nothing.
    Track(event.hdr, [&] { FP2 = FP3 = FP4 = event.pt; });
  } else if (Phase() == 3) {
    Track(event.hdr, [&] { FP4 = event.pt; });
  }
  return kOk;
}

int32_t TFourPointTool::DoMouseUp(Gestra::ToolEventMouseClick& event) { return CheckPress(event); }

int32_t TFourPointTool::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 0) return kNo;
  return DisplayForCode(event.code, event.code);
}

void TFourPointTool::FirstPress(Gestra::ToolEventMouseClick& event) {
  Enter(event.hdr, 1, [&] { FP1 = FP2 = FP3 = FP4 = event.pt; });
}

uint32_t TFourPointTool::RecordPoints(const Gestra::ToolEventCoords* points[4]) {
  points[0] = &FP1;
  points[1] = &FP2;
  points[2] = &FP3;
  points[3] = &FP4;
  return 4;
}

}  // namespace Penvale
