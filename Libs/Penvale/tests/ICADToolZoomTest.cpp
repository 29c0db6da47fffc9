/*
 * Tests three tools whose course depends on more than the phase. The zoom tool follows its mode,
 * the select tool asks the owner through the answer to its feedback whether a press opens a
 * window, and the hand pan tool ends differently for the left and the middle button. Scripts
 * compare log, phase and screen row by row, and the owner's answers are changed between scripts to
 * steer the select tool.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolHandPanImp.h"
#include "Penvale/ICADToolSelectImp.h"
#include "Penvale/ICADToolZoomImp.h"
#include "PenvaleFixtures.h"

#include <cstring>

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using GestraTesting::TOwnerCall;

TEST(ICADToolZoomScript, ClickModePostsEveryPress) {
  TToolBench bench(new ICADToolZoomImp());
  // In mode 0, which the tool starts in, a press is complete in itself: feedback and action carry
  // the same point twice, and phase 0 is reported again. Nothing is drawn, so display events log
  // nothing.
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(3, 4), "F[m0 3,4 3,4] A[m0 3,4 3,4] P0", 0},
                       {Release(3, 4), "", 0},
                       {Move(1, 1), "", 0},
                       {Display(Gestra::kToolDocAfterPaint), "", 0},
                       {Click(5, 5), "F[m0 5,5 5,5] A[m0 5,5 5,5] P0", 0},
                       {Deactivate(), "OFF P0", 0},
                   });
  EXPECT_EQ(bench.Send(Escape()), kNo);
}

TEST(ICADToolZoomScript, WindowModeNeedsBothDirections) {
  auto* zoom = new ICADToolZoomImp();
  TToolBench bench(zoom);
  zoom->SetMode(1);
  // The first press opens the window without feedback; moves send it. A press that is too small in
  // one direction hides the window, reports phase 1 and shows it again, whereas 5,5 is large
  // enough both ways and finishes.
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +0[0,0 0,0]", 1},
                       {Move(5, 0), "-0[0,0 0,0] +0[0,0 5,0] F[m1 0,0 5,0]", 1},
                       // 5 pixels in x and 0 in y is too small: no notification.
                       {Press(5, 0), "-0[0,0 5,0] P1 +0[0,0 5,0]", 1, "0[0,0 5,0]"},
                       {Press(5, 5), "-0[0,0 5,0] F[m1 0,0 5,5] A[m1 0,0 5,5] P0", 0, ""},
                       {Display(Gestra::kToolDocBeforeErase), "", 0},
                       {Press(1, 1), "P1 +0[1,1 1,1]", 1},
                       {Display(Gestra::kToolDocBeforeErase), "-0[1,1 1,1]", 1, ""},
                       {Display(Gestra::kToolDocAfterErase), "+0[1,1 1,1]", 1},
                       {Escape(), "-0[1,1 1,1] P0", 0, ""},
                       {Press(1, 1), "P1 +0[1,1 1,1]", 1},
                       {Deactivate(), "OFF -0[1,1 1,1] P0", 0, ""},
                   });
}

TEST(ICADToolZoomScript, OtherModesIgnoreInput) {
  auto* zoom = new ICADToolZoomImp();
  TToolBench bench(zoom);
  // The setter accepts mode 2 and the getter returns it, but no input has an effect in it. Even
  // activation reports no phase, unlike modes 0 and 1.
  zoom->SetMode(2);
  RunScript(bench, {
                       {Activate(), "ON", 0},
                       {Press(0, 0), "", 0},
                       {Move(5, 5), "", 0},
                       {Display(Gestra::kToolDocAfterPaint), "", 0},
                       {Deactivate(), "OFF", 0},
                   });
  uint32_t mode = 0;
  EXPECT_EQ(zoom->GetMode(&mode), kOk);
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(zoom->GetMode(nullptr), kInvalidArg);
}

TEST(ICADToolSelectScript, PickWindowAndOpenWindow) {
  auto* select = new ICADToolSelectImp();
  TToolBench bench(select);
  // This is a reference to the owner's stored answer, so an assignment takes effect at the next
  // feedback. With 0 a press stays a plain pick; with 1 it opens a window.
  auto& feedbackAnswer = bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback];
  RunScript(bench, {
                       {Activate(), "ON", 0},
                       // The owner handled the pick itself.
                       {Press(0, 0), "F[0,0 0,0 f1]", 0, ""},
                   });
  feedbackAnswer = 1;  // the owner asks for a window
  // The pick feedback has to come first, since its answer decides whether phase 1 and the window
  // follow.
  RunScript(bench, {{Press(0, 0), "F[0,0 0,0 f1] P1 +0[0,0 0,0]", 1, "0[0,0 0,0]"}});
  feedbackAnswer = 0;
  // The answer is back to 0 so that only the first press opens a window. While the button is held,
  // a further press at 9,9 is ignored, and the release at 2,2 finishes.
  RunScript(bench, {
                       {Move(2, 2), "-0[0,0 0,0] +0[0,0 2,2] F[0,0 2,2 f0]", 1},
                       {Press(9, 9), "", 1},
                       // Far enough in both directions under (1, 1), and still a pick.
                       {Release(2, 2), "-0[0,0 2,2] F[0,0 2,2 f0] A[0,0 2,2 f1] P0", 0, ""},
                       {Press(0, 0), "F[0,0 0,0 f1]", 0},
                   });
  uint32_t mode = 0;
  select->GetMode(&mode);
  EXPECT_EQ(mode, 1u);  // the window mode stays after a dragged window
  feedbackAnswer = 1;
  // With the window mode still set, a press goes through the same question to the owner and opens
  // a window only on the answer 1.
  RunScript(bench, {{Press(0, 0), "F[0,0 0,0 f1] P1 +0[0,0 0,0]", 1}});
  feedbackAnswer = 0;
  // Phase 2 is the window without a held button: moves still stretch it, and the next press closes
  // it instead of a release. At 10,10 it is too large for a pick, so the action has f0.
  RunScript(bench, {
                       // A release on the press pixel leaves the window open without the button.
                       {Release(0, 0), "-0[0,0 0,0] P2 +0[0,0 0,0]", 2},
                       {Move(10, 10), "-0[0,0 0,0] +0[0,0 10,10] F[0,0 10,10 f0]", 2},
                       {Display(Gestra::kToolDocBeforePaint), "-0[0,0 10,10]", 2, ""},
                       {Display(Gestra::kToolDocAfterPaint), "+0[0,0 10,10]", 2},
                       {Press(10, 10), "-0[0,0 10,10] F[0,0 10,10 f0] A[0,0 10,10 f0] P0", 0, ""},
                   });
  select->GetMode(&mode);
  EXPECT_EQ(mode, 0u);  // a window closed by a press returns to picking
}

TEST(ICADToolSelectScript, EscapeClosesAnOpenWindowAndDeactivationHidesIt) {
  auto* select = new ICADToolSelectImp();
  TToolBench bench(select);
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 0;
  // Escape works only once the release has moved the window to phase 2. It then hides the window
  // and returns to phase 0 without an action. Activating the tool again logs OFF before ON.
  RunScript(bench, {
                       {Escape(), "", 1},  // not in phase 1
                       {Release(0, 0), "-0[0,0 0,0] P2 +0[0,0 0,0]", 2},
                       {Escape(), "-0[0,0 0,0] P0", 0, ""},
                       {Activate(), "OFF ON", 0},
                   });
  // This time the window is still in phase 1 when the tool is deactivated, and it has to be hidden
  // there too.
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
  bench.Send(Press(3, 3));
  EXPECT_EQ(bench.Step(Deactivate()), "OFF -0[3,3 3,3] P0");
  EXPECT_EQ(bench.owner.VisibleText(), "");
}

// The selection window is drawn with bit 0 of its flags clear; the action-done record's third word is
// the event that finished the window, readable during the call.
TEST(ICADToolSelectRecords, WindowFlagsAndFinishingEvent) {
  auto* select = new ICADToolSelectImp();
  TToolBench bench(select);
  std::vector<uint32_t> finishingTypes;
  // The event behind the third word can be read only during the call, so its type is collected
  // here and not from the recorded calls afterwards.
  bench.owner.onCall = [&](TOwnerCall& call) {
    if (call.kind != TOwnerCall::Kind::kNotification || call.code != Gestra::kToolNotifyActionDone) return;
    ToolNotifySelect record;
    std::memcpy(&record, call.bytes.data(), sizeof record);
    finishingTypes.push_back(reinterpret_cast<const Gestra::ToolEventHdr*>(record.hdr.third)->type);
  };
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  ToolDrawTwoPoints window;
  // The draw request is the last call of a press that opens a window, after the feedback and the
  // phase, so back() is the window's record.
  std::memcpy(&window, bench.owner.Calls().back().bytes.data(), sizeof window);
  EXPECT_EQ(window.flags, 0u);
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 0;
  // The first window is finished by its release at 8,8. The second is released on its press pixel,
  // stays open and is finished by the press at 1,1, which gives the mouse-up and then the
  // mouse-down type.
  bench.Send(Release(8, 8));
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
  bench.Send(Press(0, 0));
  bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 0;
  bench.Send(Release(0, 0));
  bench.Send(Press(1, 1));
  // The handler refers to finishingTypes, which is destroyed before the bench, so it is removed
  // before the bench can make further calls while shutting down.
  bench.owner.onCall = nullptr;
  EXPECT_EQ(finishingTypes, (std::vector<uint32_t>{Gestra::kToolEventMouseUp, Gestra::kToolEventMouseDown}));
}

TEST(ICADToolSelectRecords, PickFlagNeedsLessThanFourPixelsBothWays) {
  struct Case {
    int32_t dx;
    int32_t dy;
    const char* action;
  };
  // The limit applies to the absolute distance on each axis: 3,3 and -3,2 stay below 4 on both,
  // while 4,1 fails on x alone and 1,-4 on y alone.
  const Case cases[] = {
      {3, 3, "A[0,0 3,3 f1]"}, {4, 1, "A[0,0 4,1 f0]"}, {1, -4, "A[0,0 1,-4 f0]"}, {-3, 2, "A[0,0 -3,2 f1]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    TToolBench bench(new ICADToolSelectImp());
    bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 1;
    bench.Send(Activate());
    bench.Send(Press(0, 0));
    bench.owner.notificationAnswers[Gestra::kToolNotifyFeedback] = 0;
    // Dropping the calls of the opening press leaves only those of the release to look at.
    bench.owner.ClearCalls();
    bench.Send(Release(c.dx, c.dy));
    const auto actions = bench.owner.ActionsDone();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(RenderCall(actions[0]), c.action);
  }
}

TEST(ICADToolHandPanScript, LeftDragStaysMiddleDragEndsTheCycle) {
  TToolBench bench(new ICADToolHandPanImp());
  // A right press does nothing, and a second press during a drag is ignored. Both drags send
  // feedback and an action on release, but the left one returns to phase 0 for another drag, while
  // the middle one sends END and stays in phase 1.
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0, Gestra::kToolButtonRight), "", 0},
                       // The feedback of the press goes out while the phase is still 0.
                       {Press(0, 0), "F[0,0 0,0] P1", 1},
                       {Press(9, 9), "", 1},
                       {Move(5, 5), "F[0,0 5,5]", 1},
                       {Drag(6, 5), "F[0,0 6,5]", 1},
                       {Display(Gestra::kToolDocAfterPaint), "", 1},
                       {Release(7, 7), "F[0,0 7,7] A P0", 0, ""},
                       {Press(1, 1, Gestra::kToolButtonMiddle), "F[1,1 1,1] P1", 1},
                       {Release(3, 3, Gestra::kToolButtonMiddle), "F[1,1 3,3] A END", 1},
                   });
  // Escape is not taken even though the middle drag left the tool in phase 1.
  EXPECT_EQ(bench.Send(Escape()), kNo);
}

TEST(ICADToolHandPanAppData, FourWords) {
  Fundal::TOwnedPtr<ICADToolHandPanImp> pan(new ICADToolHandPanImp());
  // Starting at 9 shows that the getter really writes the initial 0.
  uint32_t value = 9;
  EXPECT_EQ(pan->GetAppData(3, &value), kOk);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(pan->SetAppData(3, 77), kOk);
  pan->GetAppData(3, &value);
  EXPECT_EQ(value, 77u);
  // Indexes 0 to 3 are valid, so 4 is the first one refused by both calls. A null target is
  // refused even with a valid index.
  EXPECT_EQ(pan->GetAppData(4, &value), kInvalidArg);
  EXPECT_EQ(pan->SetAppData(4, 1), kInvalidArg);
  EXPECT_EQ(pan->GetAppData(0, nullptr), kInvalidArg);
}

}  // namespace
}  // namespace Penvale::testing
