/*
 * Moves a grip by either of two gestures: press, drag and release, or press, release nearby and
 * press again. The press in phase 1 sets both points, moves replace FP2, and the release or second
 * press posts it with the two references. FP1 stays at the first press as the origin for the
 * distance test on release. During the drag, Hide must come before each change of FP2, since
 * erasing repeats the last request.
 */
#include "Penvale/ICADToolHandleDragImp.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/TToolRecord.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

namespace {

constexpr int32_t kWaitPhase = 1;
constexpr int32_t kDragPhase = 0;

}  // namespace

ICADToolHandleDragImp::ICADToolHandleDragImp() {
  // Reads the word first so that only bit 0 changes: 7 becomes 6, and 6 stays 6.
  uint32_t options = 0;
  GetOption(0, &options);
  SetOption(0, options & ~1u);
}

int32_t ICADToolHandleDragImp::GetHandleRefs(uint64_t* first, uint32_t* second) {
  if (first == nullptr && second == nullptr) return kInvalidArg;
  if (first != nullptr) *first = FHandleRef1;
  if (second != nullptr) *second = FHandleRef2;
  return kOk;
}

int32_t ICADToolHandleDragImp::SetHandleRefs(uint64_t first, uint32_t second) {
  FHandleRef1 = first;
  FHandleRef2 = second;
  return kOk;
}

int32_t ICADToolHandleDragImp::Activate() { return ActivateInPhase(kWaitPhase); }

int32_t ICADToolHandleDragImp::Deactivate() { return DeactivateHiding(kWaitPhase); }

int32_t ICADToolHandleDragImp::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  if (Phase() == kWaitPhase) {
    // Both points start equal, so a release on the same spot measures no distance. The
    // notification goes out while the tool is still in phase 1.
    FP1 = FP2 = event.pt;
    FeedbackNotify(&event.hdr);
    ChangePhase(kDragPhase, 0);
    Show();
  } else if (Phase() == kDragPhase) {
    Hide();
    FP2 = event.pt;
    FeedbackNotify(&event.hdr);
    Finish(kWaitPhase);
  }
  return kOk;
}

int32_t ICADToolHandleDragImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == kDragPhase) Track(event.hdr, [&] { FP2 = event.pt; });
  return kOk;
}

int32_t ICADToolHandleDragImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk || Phase() != kDragPhase) return code;
  Hide();
  FP2 = event.pt;
  // A release too close to FP1 shows the grip again and stays in phase 0, so the next press ends
  // the drag.
  FinishOrClose(event.hdr, FP1, FP2, TCloseOrder::kShowNotify, kWaitPhase);
  return kOk;
}

int32_t ICADToolHandleDragImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyEscape || Phase() != kDragPhase) return PassKey(event);
  Hide();
  if (IsCyclic() == kOk) {
    ChangePhase(kWaitPhase, 0);
  } else {
    NotifyToMgrEndOfCycle();
  }
  return kOk;
}

int32_t ICADToolHandleDragImp::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != kDragPhase) return kNo;
  return DisplayForCode(event.code, Gestra::kToolDrawReasonInput);
}

int32_t ICADToolHandleDragImp::PostFeedback(uint32_t reason) {
  ToolDrawHandleDrag request{
      {sizeof request, reason, kToolDrawGrip}, FP2, FHandleRef1, FHandleRef2, Gestra::kToolDrawFlagDraw};
  return PostDrawRequest(&request.hdr);
}

void ICADToolHandleDragImp::FillRecord(TToolRecord& record, TRecordUse) {
  record.handleDrag = {{sizeof(ToolNotifyHandleDrag), 0, 0}, FP2, FHandleRef1, FHandleRef2};
}

int32_t ICADToolHandleDragImp::KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) {
  // FP1 can be asked for in both phases; index 1 answers kNo while waiting, and index 2 answers
  // kInvalidArg.
  return PickKnown(index, {{&FP1, true}, {&FP2, Phase() == kDragPhase}}, out);
}

}  // namespace Penvale
