/*
 * Checks the line tool, which takes a first point on one press and posts on a later press that is
 * far enough away. The scripts follow the band through phase 1, around repaints and out again by
 * posting, Escape or deactivation. Other tests cover the distance the owner sets, the owner's
 * answer to the action, friends that change an event before the tool sees it, and the points other
 * code may ask for.
 */
#include "Fundal/ResultCodes.h"
#include "Gestra/testing/TRecordingFriend.h"
#include "Penvale/ICADToolLineImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;

// A press that is too close hides the band, reports P1 again and then shows the band at the new
// point. Releases mean nothing to this tool. Display events redraw only in phase 1, and the code 7
// is ignored even there.
TEST(ICADToolLineScript, CycleWithTooCloseEscapeAndDeactivation) {
  TToolBench bench(new ICADToolLineImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0, ""},
                       {Move(3, 3), "", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1, "10[0,0 0,0]"},
                       {Move(5, 0), "-10[0,0 0,0] +10[0,0 5,0] F[0,0 5,0]", 1, "10[0,0 5,0]"},
                       // The same pixel as the first point is too close under the size (1, 1).
                       {Press(0, 0), "-10[0,0 5,0] P1 +10[0,0 0,0] F[0,0 0,0]", 1, "10[0,0 0,0]"},
                       {Press(10, 0), "-10[0,0 0,0] F[0,0 10,0] A[0,0 10,0] P0", 0, ""},
                       {Release(10, 0), "", 0},
                       {Press(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1]", 1},
                       {Display(Gestra::kToolDocBeforePaint), "-10[1,1 1,1]", 1, ""},
                       {Display(Gestra::kToolDocAfterPaint), "+10[1,1 1,1]", 1, "10[1,1 1,1]"},
                       {Display(7), "", 1},
                       {Escape(), "-10[1,1 1,1] P0", 0, ""},
                       {Display(Gestra::kToolDocAfterErase), "", 0, ""},
                       {Press(2, 2), "P1 +10[2,2 2,2] F[2,2 2,2]", 1},
                       {Deactivate(), "OFF -10[2,2 2,2] P0", 0, ""},
                   });
}

// The press at 10,0 has already posted and brought the tool back to phase 0. The double click that
// follows counts as a plain press, so it sets the first point of the next line at 10,0.
TEST(ICADToolLineScript, DoubleClickOnTheSecondPointStartsANewLine) {
  TToolBench bench(new ICADToolLineImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(10, 0), "-10[0,0 0,0] F[0,0 10,0] A[0,0 10,0] P0", 0},
                       {Release(10, 0), "", 0},
                       {DoubleClick(10, 0), "P1 +10[10,0 10,0] F[10,0 10,0]", 1, "10[10,0 10,0]"},
                   });
}

// kNo tells the caller that the tool did not use the key. Escape is used only while there is a
// first point to give up, and other keys are passed on even then.
TEST(ICADToolLineKeys, EscapeInPhaseZeroGoesToGestra) {
  TToolBench bench(new ICADToolLineImp());
  bench.Send(Activate());
  EXPECT_EQ(bench.Send(Escape()), kNo);
  bench.Send(Press(0, 0));
  EXPECT_EQ(bench.Send(Key('A')), kNo);
  EXPECT_EQ(bench.Send(Escape()), kOk);
}

// The other buttons must leave neither a log entry nor a phase change behind, not just answer kNo.
TEST(ICADToolLineButtons, OnlyTheLeftButtonCounts) {
  TToolBench bench(new ICADToolLineImp());
  bench.Send(Activate());
  bench.owner.ClearCalls();
  EXPECT_EQ(bench.Send(Press(0, 0, Gestra::kToolButtonRight)), kNo);
  EXPECT_EQ(bench.Send(Release(0, 0, Gestra::kToolButtonMiddle)), kNo);
  EXPECT_EQ(bench.owner.Log(), "");
  EXPECT_EQ(bench.Phase(), 0);
}

TEST(ICADToolLineMinTrack, OwnersSizeDecides) {
  TToolBench bench(new ICADToolLineImp());
  // Reaching the size on one axis is enough. The point 4,-4 stays below 5 on both axes and is too
  // close, while 0,-5 reaches 5 on y and posts although x has not moved.
  bench.owner.minTrack = {5.0, 5.0, 0.0};
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(4, -4), "-10[0,0 0,0] P1 +10[0,0 4,-4] F[0,0 4,-4]", 1},
                       {Press(0, -5), "-10[0,0 4,-4] F[0,0 0,-5] A[0,0 0,-5] P0", 0},
                   });
}

// Only a failure counts as a refusal. With kNo the tool still goes back to phase 0, just as with
// kOk.
TEST(ICADToolLineActionDone, OwnerAnswerOneCountsAsAccepted) {
  TToolBench bench(new ICADToolLineImp());
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kNo;
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(3, 0), "-10[0,0 0,0] F[0,0 3,0] A[0,0 3,0] P0", 0},
                   });
}

// A refused action leaves the tool in phase 1 with nothing shown: each hide takes the counter below 0
// and the following show only back to 0, until the press is evaluated again.
TEST(ICADToolLineActionDone, RefusedActionStaysWithFeedbackHidden) {
  // The counter explains the log. The first press takes it to 1, and the refused press hides the
  // band and takes it to 0. The move then goes to -1 and back to 0, and neither step crosses
  // between 0 and 1, so only the feedback is logged.
  auto* line = new ICADToolLineImp();
  TToolBench bench(line);
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kFailed;
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(3, 0), "-10[0,0 0,0] F[0,0 3,0] A[0,0 3,0]", 1, ""},
                       {Move(4, 0), "F[0,0 4,0]", 1, ""},
                   });
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kOk;
  RunScript(bench, {{Press(5, 0), "F[0,0 5,0] A[0,0 5,0] P0", 0, ""}});
  // The accepted press hid once more from 0, and nothing was shown after that.
  EXPECT_EQ(line->ShowCount(), -1);
}

// A friend may move the point in its first pass (as the snap tool does); the tool takes the moved one.
class TSnapTo : public GestraTesting::TRecordingFriend {
public:
  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                       int32_t* answer) override {
    // The event type must be checked before the cast, because only a mouse click record is known
    // to have the point at that place. The point is replaced before the base class is called, so
    // the recording still happens and its answer is kept.
    if (pass == 1 && event->type == Gestra::kToolEventMouseDown) {
      reinterpret_cast<Gestra::ToolEventMouseClick*>(event)->pt = MakePoint(50, 60);
    }
    return TRecordingFriend::PreviewEvent(tool, pass, event, answer);
  }
};

// The press comes in at 1,1 but the band and the feedback start at 50,60, so the friend's change
// reaches the tool through the same record.
TEST(ICADToolLineFriends, PointMovedByAFriendIsTheOneTaken) {
  TToolBench bench(new ICADToolLineImp());
  Fundal::TOwnedPtr<TSnapTo> snap(new TSnapTo());
  bench.manager->AddFriendTool(bench.tool.get(), snap.get(), 0);
  bench.Send(Activate());
  EXPECT_EQ(bench.Step(Press(1, 1)), "P1 +10[50,60 50,60] F[50,60 50,60]");
  // The friend is destroyed before the bench, because it was declared later, so it is taken off
  // the manager while both still exist.
  bench.manager->RemoveFriendTool(bench.tool.get(), snap.get());
}

TEST(ICADToolLineKnownPoints, BothPointsInPhaseOneOnly) {
  auto* line = new ICADToolLineImp();
  TToolBench bench(line);
  bench.Send(Activate());
  Gestra::ToolEventCoords point{};
  EXPECT_EQ(line->GetKnownPt(0, &point), kNo);
  bench.Send(Press(4, 5));
  bench.Send(Move(6, 7));
  EXPECT_EQ(line->GetKnownPt(0, &point), kOk);
  EXPECT_EQ(RenderPoint(point), "4,5");
  EXPECT_EQ(line->GetKnownPt(1, &point), kOk);
  EXPECT_EQ(RenderPoint(point), "6,7");
  EXPECT_EQ(line->GetKnownPt(2, &point), Fundal::kInvalidArg);
  // The refused index also clears the output: the point held 6,7 from the call before.
  EXPECT_EQ(RenderPoint(point), "0,0");
}

}  // namespace
}  // namespace Penvale::testing
