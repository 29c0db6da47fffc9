/*
 * Checks the offset tool, which works in two modes. In mode 0 two points far enough apart give the
 * distance and lead to phase 2, where a third press picks the side and posts. In mode 1 the tool
 * stays in phase 3 and posts on each press, until Escape, a change of mode or a new activation
 * ends that.
 */
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Penvale/ICADToolOffsetImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// Handlers reach the offset tool's mode through its class identifier.
TEST(ICADToolOffsetCastTo, AnswersTheOffsetInterfaceForItsClassID) {
  // The tool answers both for its own interface and for the general CAD tool. The helper template
  // must give the same pointer as the direct call with the cast.
  Fundal::TOwnedPtr<ICADToolOffsetImp> tool(new ICADToolOffsetImp());
  Gestra::ITool* asTool = tool.get();
  auto* offset = static_cast<ICADToolOffset*>(asTool->CastTo(&ICADToolOffsetImp::ClassID));
  ASSERT_EQ(offset, static_cast<ICADToolOffset*>(tool.get()));
  EXPECT_NE(asTool->CastTo(&ICADToolImp::ClassID), nullptr);
  EXPECT_EQ((Fundal::CastTo<ICADToolOffset, ICADToolOffsetImp>(asTool)), offset);
}

// Feedback and action carry three points: base, second and side. A move to 5,0 changes only the
// second, whereas the press there sets the side point to 5,0 as well. Phase 2 has no band, so
// moves and repaints log nothing and Escape reports only P0.
TEST(ICADToolOffsetScript, DistanceThenSidePoint) {
  TToolBench bench(new ICADToolOffsetImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0 0,0]", 1},
                       // Moves carry the second point only.
                       {Move(5, 0), "-10[0,0 0,0] +10[0,0 5,0] F[0,0 5,0 0,0]", 1},
                       {Press(0, 0), "-10[0,0 5,0] P1 +10[0,0 0,0] F[0,0 0,0 0,0]", 1},
                       // Far enough: phase 2 with the line hidden.
                       {Press(5, 0), "-10[0,0 0,0] F[0,0 5,0 5,0] P2", 2, ""},
                       {Move(9, 9), "", 2},
                       {Display(Gestra::kToolDocAfterPaint), "", 2, ""},
                       {Press(3, 7), "F[0,0 5,0 3,7] A[0,0 5,0 3,7] P0", 0, ""},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0 0,0]", 1},
                       {Press(5, 0), "-10[0,0 0,0] F[0,0 5,0 5,0] P2", 2},
                       {Escape(), "P0", 0, ""},
                       // The next cycle shows its band normally.
                       {Press(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1 1,1]", 1, "10[1,1 1,1]"},
                       {Deactivate(), "OFF -10[1,1 1,1] P0", 0, ""},
                   });
}

// Each press in mode 1 puts the same point in all three places, posts it, reports P3 again and
// then sends feedback.
TEST(ICADToolOffsetMode, ThroughPointModeLivesInPhaseThree) {
  auto* offset = new ICADToolOffsetImp();
  TToolBench bench(offset);
  bench.Send(Activate());
  bench.owner.ClearCalls();
  EXPECT_EQ(offset->SetMode(1), kOk);
  EXPECT_EQ(bench.owner.Log(), "P3");
  RunScript(bench, {
                       {Press(2, 2), "A[2,2 2,2 2,2] P3 F[2,2 2,2 2,2]", 3},
                       {Press(4, 4), "A[4,4 4,4 4,4] P3 F[4,4 4,4 4,4]", 3, ""},
                       {Display(Gestra::kToolDocBeforeErase), "", 3},
                       {Escape(), "P0", 0},
                   });
  uint32_t mode = 9;
  EXPECT_EQ(offset->GetMode(&mode), kOk);
  EXPECT_EQ(mode, 1u);  // Escape keeps the mode
  EXPECT_EQ(offset->SetMode(2), kInvalidArg);
  EXPECT_EQ(offset->GetMode(nullptr), kInvalidArg);
  // Escape left phase 3 but kept mode 1, so setting the same mode again must still bring the tool
  // back to phase 3.
  offset->SetMode(1);
  bench.owner.ClearCalls();
  EXPECT_EQ(offset->SetMode(0), kOk);
  EXPECT_EQ(bench.owner.Log(), "P0");
  offset->SetMode(1);
  bench.Send(Deactivate());
  EXPECT_EQ(bench.Phase(), 3);  // deactivation leaves phase 3
  // Deactivation does not clean up phase 3, so the next activation has to reset both the mode and
  // the phase.
  bench.Send(Activate());
  offset->GetMode(&mode);
  EXPECT_EQ(mode, 0u);
  EXPECT_EQ(bench.Phase(), 0);
}

TEST(ICADToolOffsetMode, RefusedThroughPointStaysSilent) {
  TToolBench bench(new ICADToolOffsetImp());
  bench.Send(Activate());
  // The bench's pointer is first cast to the concrete class, through which the ICADToolOffset part
  // can be reached.
  static_cast<ICADToolOffset*>(dynamic_cast<ICADToolOffsetImp*>(bench.tool.get()))->SetMode(1);
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = Fundal::kFailed;
  // An accepted press would add P3 and feedback after the action. A refusal stops before both and
  // keeps the phase, so the user can press again.
  EXPECT_EQ(bench.Step(Press(2, 2)), "A[2,2 2,2 2,2]");
  EXPECT_EQ(bench.Phase(), 3);
}

TEST(ICADToolOffsetKnownPoints, FirstTwoInPhaseOne) {
  auto* offset = new ICADToolOffsetImp();
  TToolBench bench(offset);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  Gestra::ToolEventCoords point;
  EXPECT_EQ(offset->GetKnownPt(1, &point), kOk);
  EXPECT_EQ(offset->GetKnownPt(2, &point), kInvalidArg);
  // This press leads to phase 2, where even the base point is no longer offered.
  bench.Send(Press(5, 0));
  EXPECT_EQ(offset->GetKnownPt(0, &point), kNo);
}

}  // namespace
}  // namespace Penvale::testing
