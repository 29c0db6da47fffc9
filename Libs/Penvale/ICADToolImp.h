// The common base of the CAD tools: the first two points of a cycle, the feedback show counter and
// the steps every tool is made of.
//
// Conventions every tool follows unless its class says otherwise:
// - A record smaller than its type needs answers kInvalidArg and changes nothing; presses, releases
//   and clicks are taken for the left button only (another answers kNo).
// - Feedback is drawn in exclusive-or mode: showing and hiding post identical requests, and only when
//   the show counter crosses between 0 and 1 (Display). The counter may go below 0: a hide without a
//   show takes it to -1 and the next show back to 0 without drawing. Activation resets it.
// - A finished cycle sends its feedback notification, posts the action-done record and, when the owner
//   accepts it (answer 0), returns to the starting phase with `again` 0. A refused action leaves the
//   tool in its last phase with the feedback hidden.
// - A point the tool takes is copied whole (56 bytes) from the event; tools never convert points.
#pragma once

#include "Gestra/IToolImp.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADTool.h"

#include <cstdint>
#include <initializer_list>

namespace Penvale {

union TToolRecord;

class ICADToolImp : public virtual ICADTool, public virtual Gestra::IToolImp {
public:
  static const char* const ClassID;

  // Both points zero (the view words too), the counter 0.
  ICADToolImp() = default;

  // Answers the tool's ICADTool for ICADToolImp::ClassID; hands other identifiers to Gestra.
  void* CastTo(Fundal::ClassIdRef classId) override;
  // Gestra's Activate; on kOk the show counter is reset. Tools then enter their starting phase.
  int32_t Activate() override;
  // Null out: kInvalidArg. An index the tool does not have: kInvalidArg; a point the tool does not
  // hold in its current phase: kNo; otherwise the point is copied and kOk. On every answer but kOk
  // the 56 bytes of *out are zeroed. A tool without points answers kNo for every index.
  int32_t GetKnownPt(uint32_t index, Gestra::ToolEventCoords* out) override;
  // Sends the tool's own action-done record; `inTN` must be null (a non-null record is a broken
  // invariant and stops the program). *answer as Gestra's NotifyToMgrActionDone.
  int32_t PostActionDone(Gestra::ToolNotificationHdr* inTN, int32_t* answer) override;
  // The tool's own DoMouseDown with the record and, when that answers kOk, its DoMouseUp; answers the
  // last code.
  int32_t DoMouseClick(Gestra::ToolEventMouseClick& event) override;

  // -- Show counter ----------------------------------------------------------------
  // Raises the counter; 1 when it was 0 before (the feedback must now be drawn), else 0.
  int32_t ShowInc();
  // Lowers the counter; 1 when it is now 0 (the feedback must now be removed), else 0.
  int32_t ShowDec();
  void ShowReset() { FShowCount = 0; }
  int32_t ShowCount() const { return FShowCount; }

protected:
  // The order of the steps after a point that is too close to the last one.
  enum class TCloseOrder {
    kPhaseShowNotify,  // ChangePhase(phase, 1), show, notify
    kShowNotifyPhase,  // show, notify, ChangePhase(phase, 1)
    kShowNotify,       // show, notify; the phase is not reported again
  };
  // Which record FillRecord builds.
  enum class TRecordUse { kFeedback, kActionDone };
  // One entry of a tool's known points: the point and whether it is held in the current phase.
  struct TKnownPoint {
    const Gestra::ToolEventCoords* point;
    bool held;
  };

  // -- Feedback ----------------------------------------------------------------------
  // `show` non-zero raises, 0 lowers the counter; when it crosses between 0 and 1 the requests of the
  // current phase are posted (PostFeedback) and the last code answered, otherwise kOk. No manager:
  // kFailed, the counter unchanged.
  int32_t Display(int32_t show, uint32_t reason);
  int32_t Show(uint32_t reason = Gestra::kToolDrawReasonInput) { return Display(1, reason); }
  int32_t Hide(uint32_t reason = Gestra::kToolDrawReasonInput) { return Display(0, reason); }
  // Posts the draw requests of the current phase; the base draws nothing.
  virtual int32_t PostFeedback(uint32_t reason);
  // Codes 0 and 2 hide, 1 and 3 show with `reason`; other codes answer kNo.
  int32_t DisplayForCode(uint32_t code, uint32_t reason);
  // Posts a request of `kind` with two, three or four points.
  int32_t PostPoints(uint32_t kind, uint32_t reason,
                     std::initializer_list<const Gestra::ToolEventCoords*> points);
  // Posts a request of `kind` with two points and a value (rotation, scaling).
  int32_t PostPointsValue(uint32_t kind, uint32_t reason, const Gestra::ToolEventCoords& p1,
                          const Gestra::ToolEventCoords& p2, double value);

  // -- Records -------------------------------------------------------------------------
  // Sends the feedback record (code 4) with the event's address; answers the owner's code unchanged.
  // No manager: kFailed.
  virtual int32_t FeedbackNotify(Gestra::ToolEventHdr* event);
  // Builds the payload and size of the tool's record; code and third word are filled by the caller.
  // The base builds a point record of RecordPoints.
  virtual void FillRecord(TToolRecord& record, TRecordUse use);
  // The points of the base's point record, 1 to 4; the base gives FP1 and FP2.
  virtual uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]);
  // Sends the tool's action-done record with `third` as its third word; as NotifyToMgrActionDone.
  int32_t SendActionDone(uint64_t third, int32_t* answer);
  // Posts the action-done record (PostActionDone); true when the owner accepted it.
  bool PostAction();
  // PostAction, and on acceptance ChangePhase(startPhase, again).
  bool Finish(int32_t startPhase, int32_t again = 0);

  // -- Steps -----------------------------------------------------------------------------
  // Gestra's Activate (the counter reset) and, when it answers kOk, ChangePhase(phase, 1).
  int32_t ActivateInPhase(int32_t phase);
  // Gestra's Deactivate and, when it answers kOk, ChangePhase(phase, again); shown feedback stays.
  int32_t DeactivateInPhase(int32_t phase, int32_t again);
  // Gestra's Deactivate and, when it answers kOk, a cycle in progress ends: outside `startPhase` the
  // feedback is hidden; ChangePhase(startPhase, 0) is answered.
  int32_t DeactivateHiding(int32_t startPhase);
  // The usual step into a phase: change the points, ChangePhase(phase, 0), show, notify.
  template <class Change>
  void Enter(Gestra::ToolEventHdr& event, int32_t phase, Change change) {
    change();
    ChangePhase(phase, 0);
    Show();
    FeedbackNotify(&event);
  }
  // The usual step of a moving point: hide, change the points, show, notify.
  template <class Change>
  void Track(Gestra::ToolEventHdr& event, Change change) {
    Hide();
    change();
    Show();
    FeedbackNotify(&event);
  }
  // After a point too close to the last: the phase reported again, the feedback shown and the
  // notification sent, in the given order.
  void CloseSteps(Gestra::ToolEventHdr& event, TCloseOrder close);
  // The last point of a cycle (the feedback already hidden): far enough from `from`, the tool notifies
  // and finishes back to `startPhase`; too close, it takes the close steps.
  void FinishOrClose(Gestra::ToolEventHdr& event, const Gestra::ToolEventCoords& from,
                     const Gestra::ToolEventCoords& to, TCloseOrder close, int32_t startPhase = 0);
  // kInvalidArg for a record shorter than its type, kNo for another button than the left, else kOk.
  static int32_t CheckPress(const Gestra::ToolEventMouseClick& event);
  static bool Holds(const Gestra::ToolEventHdr& event) { return Gestra::EventIsWhole(event); }
  // Gestra's key handling, for keys a tool does not take.
  int32_t PassKey(Gestra::ToolEventKeyDown& event) { return IToolImp::DoKeyDown(event); }
  // Whether b lies far enough from a: starting from (1, 1), the owner's minimum track size (through
  // ReqMinTrackSize) against the device distance, |dx| or |dy| reaching it, or both with `both`; a size
  // of zero compares the image points exactly (DeviceApart).
  bool FarEnough(const Gestra::ToolEventCoords& a, const Gestra::ToolEventCoords& b, bool both = false);
  // The tool's known point `index` (see GetKnownPt); the base has none.
  virtual int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out);
  static int32_t PickKnown(uint32_t index, std::initializer_list<TKnownPoint> table,
                           const Gestra::ToolEventCoords** out);

  Gestra::ToolEventCoords FP1{};
  Gestra::ToolEventCoords FP2{};
  int32_t FShowCount = 0;
};

}  // namespace Penvale
