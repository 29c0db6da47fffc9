/*
 * Collects an offset either as two distance points and a side point, or as single through points.
 * Presses advance the phases; moves only stretch the line of phase 1, and releases are merely
 * checked. Drawing hangs on phase 1: PostFeedback posts nothing elsewhere, so Show must follow the
 * change into that phase and Hide must precede the change out of it. FMode records the choice for
 * the owner, while Phase() steers the events.
 */
#include "Penvale/ICADToolOffsetImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

constexpr int32_t kThroughPointPhase = 3;

}  // namespace

const char* const ICADToolOffsetImp::ClassID = "ICADToolOffsetImp";

void* ICADToolOffsetImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADToolOffset*>(this);
  return ICADToolImp::CastTo(classId);
}

int32_t ICADToolOffsetImp::GetMode(uint32_t* out) { return Gestra::CopyOut(FMode, out); }

int32_t ICADToolOffsetImp::SetMode(uint32_t mode) {
  if (mode > 1) return kInvalidArg;
  FMode = mode;
  return ChangePhase(mode == 0 ? 0 : kThroughPointPhase, 1);
}

int32_t ICADToolOffsetImp::Activate() {
  const int32_t code = ICADToolImp::Activate();
  if (code != kOk) return code;
  FMode = 0;
  ChangePhase(0, 1);
  return kOk;
}

int32_t ICADToolOffsetImp::Deactivate() {
  const int32_t code = ICADToolImp::Deactivate();
  // Only phase 1 has a line to remove; in phases 2 and 3 the phase is left as it is.
  if (code != kOk || Phase() != 1) return code;
  Hide();
  return ChangePhase(0, 0);
}

int32_t ICADToolOffsetImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  switch (Phase()) {
    case 0: Enter(event.hdr, 1, [&] { FP1 = FP2 = FP3 = event.pt; }); break;
    case 1:
      Hide();
      FP2 = FP3 = event.pt;
      // A second press on the spot of the first fails this test, so the line comes back and phase
      // 1 goes on.
      if (FarEnough(FP1, FP2)) {
        FeedbackNotify(&event.hdr);
        ChangePhase(2, 0);
      } else {
        CloseSteps(event.hdr, TCloseOrder::kPhaseShowNotify);
      }
      break;
    case 2:
      // The line was hidden on leaving phase 1, so no Hide is needed. If the owner refuses, phase
      // 2 stays and another side point can be given.
      FP3 = event.pt;
      FeedbackNotify(&event.hdr);
      Finish(0);
      break;
    case kThroughPointPhase:
      FP1 = FP2 = FP3 = event.pt;
      // Here the action goes first, and the notification follows only an accepted one.
      if (Finish(kThroughPointPhase, 1)) FeedbackNotify(&event.hdr);
      break;
  }
  return kOk;
}

int32_t ICADToolOffsetImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 1) Track(event.hdr, [&] { FP2 = event.pt; });
  return kOk;
}

int32_t ICADToolOffsetImp::DoMouseUp(Gestra::ToolEventMouseClick& event) { return CheckPress(event); }

int32_t ICADToolOffsetImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || Phase() == 0) return PassKey(event);
  // Only phase 1 has something on screen.
  if (Phase() == 1) Hide();
  ChangePhase(0, 0);
  return kOk;
}

int32_t ICADToolOffsetImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != 1) return kNo;
  return DisplayForCode(event.code, Gestra::kToolDrawReasonInput);
}

int32_t ICADToolOffsetImp::PostFeedback(uint32_t reason) {
  return Phase() == 1 ? PostPoints(kToolDrawLine, reason, {&FP1, &FP2}) : kOk;
}

uint32_t ICADToolOffsetImp::RecordPoints(const Gestra::ToolEventCoords* points[4]) {
  points[0] = &FP1;
  points[1] = &FP2;
  points[2] = &FP3;
  return 3;
}

int32_t ICADToolOffsetImp::KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) {
  // FP3 has no index, so index 2 answers kInvalidArg in each phase.
  const bool held = Phase() == 1;
  return PickKnown(index, {{&FP1, held}, {&FP2, held}}, out);
}

}  // namespace Penvale
