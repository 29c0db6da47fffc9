/*
 * Gives the tools their shared steps: counted feedback, records for the owner, and the start, end
 * and near miss of a cycle. Tools hide, change their points and show again; Display moves
 * FShowCount and calls the tool's PostFeedback only at a crossing. Records take their payload from
 * the virtual FillRecord or RecordPoints and get the remaining header words afterwards.
 * PostActionDone carries the result out, and Finish changes the phase only if the owner accepts
 * it.
 */
#include "Penvale/ICADToolImp.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/TToolGeometry.h"
#include "Penvale/TToolRecord.h"

#include <cstddef>
#include <cstring>

namespace Penvale {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Gestra::ToolEventCoords;
using Gestra::ToolEventHdr;
using Gestra::ToolEventMouseClick;

const char* const ICADToolImp::ClassID = "ICADToolImp";

void* ICADToolImp::CastTo(Fundal::ClassIdRef classId) {
  // Class identifiers are compared by address, not by text. The cast must name ICADTool, because a
  // virtual base may lie at another address than this and a void pointer loses the type.
  if (classId == &ClassID) return static_cast<ICADTool*>(this);
  return IToolImp::CastTo(classId);
}

int32_t ICADToolImp::Activate() {
  const int32_t code = IToolImp::Activate();
  if (code == kOk) ShowReset();
  return code;
}

int32_t ICADToolImp::GetKnownPt(uint32_t index, ToolEventCoords* out) {
  if (out == nullptr) return kInvalidArg;
  const ToolEventCoords* point = nullptr;
  // The pointer may still be null on any code but kOk, so it is followed only then.
  const int32_t code = KnownPoint(index, &point);
  *out = code == kOk ? *point : ToolEventCoords{};
  return code;
}

int32_t ICADToolImp::PostActionDone(Gestra::ToolNotificationHdr* inTN, int32_t* answer) {
  ORTIVEX_ASSERT(inTN == NULL);
  return SendActionDone(ID(), answer);
}

int32_t ICADToolImp::DoMouseClick(ToolEventMouseClick& event) {
  const int32_t code = DoMouseDown(event);
  return code == kOk ? DoMouseUp(event) : code;
}

// -- Show counter --------------------------------------------------------------------------

int32_t ICADToolImp::ShowInc() { return FShowCount++ == 0 ? 1 : 0; }

int32_t ICADToolImp::ShowDec() { return --FShowCount == 0 ? 1 : 0; }

// -- Feedback ---------------------------------------------------------------------------------

int32_t ICADToolImp::Display(int32_t show, uint32_t reason) {
  if (Manager() == nullptr) return kFailed;
  const int32_t crossed = show != 0 ? ShowInc() : ShowDec();
  return crossed != 0 ? PostFeedback(reason) : kOk;
}

int32_t ICADToolImp::PostFeedback(uint32_t) { return kOk; }

int32_t ICADToolImp::DisplayForCode(uint32_t code, uint32_t reason) {
  // Before and after codes pair up, and nested pairs draw once: from 1, two hides give 0 (drawn)
  // and -1 (not drawn), then two shows give 0 (not drawn) and 1 (drawn).
  switch (code) {
    case Gestra::kToolDocBeforeErase:
    case Gestra::kToolDocBeforePaint: return Hide(reason);
    case Gestra::kToolDocAfterErase:
    case Gestra::kToolDocAfterPaint: return Show(reason);
    default: return kNo;
  }
}

int32_t ICADToolImp::PostPoints(uint32_t kind, uint32_t reason,
                                std::initializer_list<const ToolEventCoords*> points) {
  const ToolEventCoords* const* p = points.begin();
  // Each count has its own record type, so sizeof gives the true size of what is sent; any other
  // count posts nothing.
  switch (points.size()) {
    case 2: {
      ToolDrawTwoPoints request{{sizeof request, reason, kind}, *p[0], *p[1], Gestra::kToolDrawFlagDraw};
      return PostDrawRequest(&request.hdr);
    }
    case 3: {
      ToolDrawThreePoints request{
          {sizeof request, reason, kind}, *p[0], *p[1], *p[2], Gestra::kToolDrawFlagDraw};
      return PostDrawRequest(&request.hdr);
    }
    case 4: {
      ToolDrawFourPoints request{{sizeof request, reason, kind}, *p[0], *p[1], *p[2], *p[3],
                                 Gestra::kToolDrawFlagDraw};
      return PostDrawRequest(&request.hdr);
    }
    default: return kInvalidArg;
  }
}

int32_t ICADToolImp::PostPointsValue(uint32_t kind, uint32_t reason, const ToolEventCoords& p1,
                                     const ToolEventCoords& p2, double value) {
  ToolDrawTwoPointsValue request{{sizeof request, reason, kind}, p1, p2, 0, value,
                                 Gestra::kToolDrawFlagDraw,      0};
  return PostDrawRequest(&request.hdr);
}

// -- Records ------------------------------------------------------------------------------------

int32_t ICADToolImp::FeedbackNotify(ToolEventHdr* event) {
  if (Manager() == nullptr) return kFailed;
  TToolRecord record;
  // Clears the whole union, so bytes beyond a smaller record start out as zero too.
  std::memset(&record, 0, sizeof record);
  FillRecord(record, TRecordUse::kFeedback);
  // Code and third word are set after FillRecord, because its assignment of the whole record puts
  // 0 in both.
  record.hdr.code = Gestra::kToolNotifyFeedback;
  record.hdr.third = reinterpret_cast<uintptr_t>(event);
  return SendNotification(&record.hdr);
}

void ICADToolImp::FillRecord(TToolRecord& record, TRecordUse) {
  const ToolEventCoords* p[4] = {};
  switch (RecordPoints(p)) {
    case 1: record.one = {{sizeof(ToolNotifyOnePoint), 0, 0}, *p[0]}; break;
    case 2: record.two = {{sizeof(ToolNotifyTwoPoints), 0, 0}, *p[0], *p[1]}; break;
    case 3: record.three = {{sizeof(ToolNotifyThreePoints), 0, 0}, *p[0], *p[1], *p[2]}; break;
    case 4: record.four = {{sizeof(ToolNotifyFourPoints), 0, 0}, *p[0], *p[1], *p[2], *p[3]}; break;
    default: ORTIVEX_ASSERT(!"a point record holds one to four points");
  }
}

uint32_t ICADToolImp::RecordPoints(const ToolEventCoords* points[4]) {
  points[0] = &FP1;
  points[1] = &FP2;
  return 2;
}

int32_t ICADToolImp::SendActionDone(uint64_t third, int32_t* answer) {
  if (answer == nullptr) return kInvalidArg;
  TToolRecord record;
  std::memset(&record, 0, sizeof record);
  FillRecord(record, TRecordUse::kActionDone);
  record.hdr.third = third;
  return NotifyToMgrActionDone(&record.hdr, answer);
}

bool ICADToolImp::PostAction() {
  // Starts as kFailed, so a post that answers kOk without writing the answer does not count as
  // accepted.
  int32_t answer = kFailed;
  return PostActionDone(nullptr, &answer) == kOk && answer == kOk;
}

bool ICADToolImp::Finish(int32_t startPhase, int32_t again) {
  if (!PostAction()) return false;
  ChangePhase(startPhase, again);
  return true;
}

// -- Steps ---------------------------------------------------------------------------------------

int32_t ICADToolImp::CheckPress(const ToolEventMouseClick& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  return event.button == Gestra::kToolButtonLeft ? kOk : kNo;
}

int32_t ICADToolImp::ActivateInPhase(int32_t phase) {
  // The qualified name avoids virtual dispatch: a tool's Activate override calls this helper, and
  // a virtual call would recurse without end.
  const int32_t code = ICADToolImp::Activate();
  if (code == kOk) ChangePhase(phase, 1);
  return code;
}

int32_t ICADToolImp::DeactivateInPhase(int32_t phase, int32_t again) {
  const int32_t code = ICADToolImp::Deactivate();
  return code == kOk ? ChangePhase(phase, again) : code;
}

int32_t ICADToolImp::DeactivateHiding(int32_t startPhase) {
  const int32_t code = ICADToolImp::Deactivate();
  if (code != kOk) return code;
  // Hides before the phase changes, because PostFeedback may depend on the phase. In the starting
  // phase a hide without a show would only take the counter to -1.
  if (Phase() != startPhase) Hide();
  return ChangePhase(startPhase, 0);
}

void ICADToolImp::FinishOrClose(ToolEventHdr& event, const ToolEventCoords& from, const ToolEventCoords& to,
                                TCloseOrder close, int32_t startPhase) {
  if (FarEnough(from, to)) {
    // The owner gets the final point while the tool is still in the old phase; Finish may then
    // change it.
    FeedbackNotify(&event);
    Finish(startPhase);
  } else {
    CloseSteps(event, close);
  }
}

void ICADToolImp::CloseSteps(ToolEventHdr& event, TCloseOrder close) {
  if (close == TCloseOrder::kPhaseShowNotify) ChangePhase(Phase(), 1);
  Show();
  FeedbackNotify(&event);
  if (close == TCloseOrder::kShowNotifyPhase) ChangePhase(Phase(), 1);
}

bool ICADToolImp::FarEnough(const ToolEventCoords& a, const ToolEventCoords& b, bool both) {
  // The owner may replace this starting size. With 1 by 1, points one device unit apart in x alone
  // are far enough, but not when `both` is set.
  Fundal::T_POINT3D size{1.0, 1.0, 0.0};
  ReqMinTrackSize(&size);
  return DeviceApart(a, b, size.x, size.y, both);
}

int32_t ICADToolImp::KnownPoint(uint32_t, const ToolEventCoords**) { return kNo; }

int32_t ICADToolImp::PickKnown(uint32_t index, std::initializer_list<TKnownPoint> table,
                               const ToolEventCoords** out) {
  // The range is checked before the phase, so a bad index answers kInvalidArg even when no point
  // is held. The pointer handed out leads to the point itself, not into the temporary table.
  if (index >= table.size()) return kInvalidArg;
  const TKnownPoint& entry = table.begin()[index];
  if (!entry.held) return kNo;
  *out = entry.point;
  return kOk;
}

}  // namespace Penvale
