// The conventions every tool shares, checked over the whole catalog where they apply to all.
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolDrag2PImp.h"
#include "Penvale/ICADToolHandPanImp.h"
#include "Penvale/ICADToolImp.h"
#include "Penvale/ICADToolLineImp.h"
#include "Penvale/ICADToolZoomImp.h"
#include "PenvaleFixtures.h"
#include "ToolCatalog.h"

#include <algorithm>
#include <cstring>

namespace Penvale::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using GestraTesting::TOwnerCall;

// Activates the entry's tool and brings it to a phase with feedback on screen.
void ShowFeedback(TToolBench& bench, const TToolEntry& entry) {
  // The entry's own events lead to its feedback, so activation must come first. For entries that
  // need it, the owner answers feedback notifications with 1 while these events run. The answer
  // goes back to 0 at the end, so that the checks that follow do not depend on it.
  bench.Send(Activate());
  if (entry.feedbackOpens) bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
  for (const TEvent& event : entry.toFeedback) bench.Send(event);
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 0;
}

TEST(ICADToolDisplay, RedrawAroundARepaintCarriesTheCodeOrFour) {
  for (const TToolEntry& entry : ToolCatalog()) {
    // Entries without events that lead to feedback have nothing to redraw.
    if (entry.toFeedback.empty()) continue;
    SCOPED_TRACE(entry.name);
    TToolBench bench(entry.make());
    ShowFeedback(bench, entry);
    ASSERT_FALSE(bench.owner.Visible().empty());
    for (uint32_t code : {Gestra::kToolDocBeforePaint, Gestra::kToolDocAfterPaint}) {
      // Clearing the log leaves only the calls caused by this display event, so every record read
      // below must be a draw request.
      bench.owner.ClearCalls();
      EXPECT_EQ(bench.Send(Display(code)), kOk);
      // Without this check a tool that redraws nothing would pass, because the loop would have no
      // calls to look at.
      ASSERT_FALSE(bench.owner.Calls().empty());
      for (const TOwnerCall& call : bench.owner.Calls()) {
        Gestra::ToolDrawRequestHdr hdr;
        std::memcpy(&hdr, call.bytes.data(), sizeof hdr);
        EXPECT_EQ(hdr.reason, entry.reasonIsDisplayCode ? code : Gestra::kToolDrawReasonInput);
      }
    }
    // The hide before painting and the show after it must balance, so the feedback is on screen
    // again.
    EXPECT_FALSE(bench.owner.Visible().empty());
  }
}

// An 83-byte press, a 79-byte move ...: the record is refused with 10 before anyone sees it.
TEST(ICADToolHandleEvent, ShortRecordsAnswerInvalidArgAndChangeNothing) {
  for (const TToolEntry& entry : ToolCatalog()) {
    SCOPED_TRACE(entry.name);
    TToolBench bench(entry.make());
    ShowFeedback(bench, entry);
    const int32_t phase = bench.Phase();
    const std::string visible = bench.owner.VisibleText();
    bench.owner.ClearCalls();
    for (uint32_t type = 0; type < Gestra::kToolEventTypeCount; ++type) {
      SCOPED_TRACE(type);
      // The buffer has the full size and only the size in the header is one byte short. The
      // refusal must therefore come from the header, and a tool that read the record anyway would
      // still stay inside the buffer.
      std::vector<uint8_t> bytes(Gestra::EventRecordSize(type), 0);
      auto* event = reinterpret_cast<Gestra::ToolEventHdr*>(bytes.data());
      *event = {Gestra::EventRecordSize(type) - 1, type};
      EXPECT_EQ(bench.manager->HandleEvent(event), kInvalidArg);
    }
    // The log is compared after all types have been sent, so none of them may have caused a draw
    // request, a notification or a phase change.
    EXPECT_EQ(bench.owner.Log(), "");
    EXPECT_EQ(bench.Phase(), phase);
    EXPECT_EQ(bench.owner.VisibleText(), visible);
  }
}

// ShowInc answers 1 only for the step from 0 to 1 and ShowDec only for the step from 1 to 0; these
// are the moments when feedback has to appear or vanish. The calls below take the count through
// -1, 0, 1, 2, 1 and 0, and only the third and the last of these steps answer 1.
TEST(ICADToolShowCounter, CrossingsBetweenZeroAndOneOnly) {
  Fundal::TOwnedPtr<ICADToolLineImp> tool(new ICADToolLineImp());
  EXPECT_EQ(tool->ShowCount(), 0);
  // A hide without a show goes below 0; the next show only brings it back.
  EXPECT_EQ(tool->ShowDec(), 0);
  EXPECT_EQ(tool->ShowCount(), -1);
  EXPECT_EQ(tool->ShowInc(), 0);
  EXPECT_EQ(tool->ShowInc(), 1);
  EXPECT_EQ(tool->ShowInc(), 0);
  EXPECT_EQ(tool->ShowDec(), 0);
  EXPECT_EQ(tool->ShowDec(), 1);
  tool->ShowInc();
  tool->ShowReset();
  EXPECT_EQ(tool->ShowCount(), 0);
}

// Feedback an interrupted cycle left on screen stays the owner's: the new cycle does not remove it.
TEST(ICADToolActivate, ResetsTheShowCounter) {
  auto* drag = new ICADToolDrag2PImp();
  TToolBench bench(drag);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Deactivate());
  // This tool leaves its band on screen when deactivated, so the count is still 1. Without the
  // reset on activation the next show would go from 1 to 2 and request no drawing.
  EXPECT_EQ(drag->ShowCount(), 1);
  RunScript(bench, {
                       {Activate(), "ON P0", 0, "90[0,0 0,0]"},
                       {Press(1, 1), "P1 +90[1,1 1,1] F[1,1 1,1]", 1, "90[0,0 0,0] 90[1,1 1,1]"},
                   });
  // Two bands are visible, but the count covers only the one from the new cycle.
  EXPECT_EQ(drag->ShowCount(), 1);
}

// The caller has to pass a null record and let the tool build its own. The threadsafe style runs
// the statement in a fresh child process, so the abort does not end the test program.
TEST(ICADToolPostActionDone, GivenRecordIsABrokenInvariant) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Fundal::TOwnedPtr<ICADToolLineImp> tool(new ICADToolLineImp());
  Gestra::ToolNotificationHdr record{sizeof record, Gestra::kToolNotifyActionDone, 0};
  int32_t answer = 0;
  EXPECT_DEATH(tool->PostActionDone(&record, &answer), "inTN == NULL");
}

// The tool was never given to a manager, so there is no one to post to. The answer starts as kOk
// to show that the failure is written there as well as returned. A null answer pointer is refused
// with a different code.
TEST(ICADToolPostActionDone, WithoutManagerAnswersFailed) {
  Fundal::TOwnedPtr<ICADToolLineImp> tool(new ICADToolLineImp());
  int32_t answer = kOk;
  EXPECT_EQ(tool->PostActionDone(nullptr, &answer), kFailed);
  EXPECT_EQ(answer, kFailed);
  EXPECT_EQ(tool->PostActionDone(nullptr, nullptr), kInvalidArg);
}

// CastTo returns a void pointer, so it must already point at the ICADTool part of the object; the
// cast back to ICADTool makes no adjustment. A class identifier the tool does not implement gives
// null.
TEST(ICADToolCastTo, AnswersTheCADToolForItsClassID) {
  Fundal::TOwnedPtr<ICADToolLineImp> line(new ICADToolLineImp());
  Gestra::ITool* tool = line.get();
  auto* cad = static_cast<ICADTool*>(tool->CastTo(&ICADToolImp::ClassID));
  EXPECT_EQ(cad, static_cast<ICADTool*>(line.get()));
  EXPECT_EQ(tool->CastTo(&Gestra::IToolImp::ClassID), static_cast<void*>(tool));
  EXPECT_EQ(tool->CastTo(&Gestra::IToolManagerImp::ClassID), nullptr);
}

// A zoom window interrupts a line; the line's band goes off screen while the zoom runs and comes
// back when the line resumes. A middle-button pan ends its own cycle; the owner then resumes the
// interrupted tool.
TEST(ICADToolSuspension, InterruptedBandComesBackBalanced) {
  TToolBench bench(new ICADToolLineImp(), "_v_line");
  Fundal::TOwnedPtr<ICADToolZoomImp> zoom(new ICADToolZoomImp());
  Fundal::TOwnedPtr<ICADToolHandPanImp> pan(new ICADToolHandPanImp());
  zoom->SetMode(1);
  bench.registry->AddTool(zoom.get(), -1);
  bench.registry->AddTool(pan.get(), -1);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Move(5, 5));
  ASSERT_EQ(bench.owner.VisibleText(), "10[0,0 5,5]");

  bench.owner.ClearCalls();
  bench.manager->ActivateTool(zoom.get(), 1);
  // The line's band is hidden before the zoom tool reports its own activation. The line gets no
  // OFF and no P0, because it is suspended in phase 1 and not deactivated.
  EXPECT_EQ(bench.owner.Log(), "-10[0,0 5,5] ON P0");
  bench.Send(Press(1, 1));
  bench.Send(Move(3, 3));
  EXPECT_EQ(bench.owner.VisibleText(), "0[1,1 3,3]");
  bench.owner.ClearCalls();
  EXPECT_EQ(bench.manager->ResumeSuspendedTool(), kOk);
  // The zoom is deactivated and cleans up first, and only then does the line's band return. There
  // is no ON for the line, since a new activation would reset its cycle.
  EXPECT_EQ(bench.owner.Log(), "OFF -0[1,1 3,3] P0 +10[0,0 5,5]");
  EXPECT_EQ(bench.manager->IsActiveTool(bench.tool.get()), kOk);

  // The owner resumes the line from inside the notification, while the manager is still handling
  // the pan's release. That is why OFF, P0 and the returning band follow END in the log of that
  // single event.
  bench.owner.onCall = [&](TOwnerCall& call) {
    if (call.kind == TOwnerCall::Kind::kNotification && call.code == Gestra::kToolNotifyEndOfCycle) {
      bench.manager->ResumeSuspendedTool();
    }
  };
  bench.manager->ActivateTool(pan.get(), 1);
  bench.Send(Press(2, 2, Gestra::kToolButtonMiddle));
  bench.Send(Move(9, 9));
  bench.owner.ClearCalls();
  bench.Send(Release(9, 9, Gestra::kToolButtonMiddle));
  // The handler is removed so that a later end of cycle does not resume a tool again.
  bench.owner.onCall = nullptr;
  EXPECT_EQ(bench.owner.Log(), "F[2,2 9,9] A END OFF P0 +10[0,0 5,5]");
  EXPECT_EQ(bench.manager->IsActiveTool(bench.tool.get()), kOk);
  EXPECT_EQ(bench.owner.VisibleText(), "10[0,0 5,5]");
  // The first point, 0,0, must have survived both interruptions, so one press is enough to
  // complete the line.
  EXPECT_EQ(bench.Step(Press(5, 5)), "-10[0,0 5,5] F[0,0 5,5] A[0,0 5,5] P0");
  EXPECT_EQ(bench.owner.VisibleText(), "");
}

}  // namespace
}  // namespace Penvale::testing
