/*
 * Checks the stretch and align tools, which both collect four points over phases 0 to 3. Scripts
 * send events to one tool instance and compare the log, the phase and what stays on screen, so
 * each row starts from the state the row before it left. Feedback carries four points from the
 * first press on; points not yet taken repeat the latest one, as in 0,0 10,10 10,10 10,10.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolAlignImp.h"
#include "Penvale/ICADToolStretchImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

TEST(ICADToolStretchScript, WindowThenDisplacement) {
  TToolBench bench(new ICADToolStretchImp());
  // The first two points span the window and the last two the displacement, here from 3,3 to 8,3.
  // Nothing is drawn in phase 2, so a move there logs nothing. Both pairs refuse a second press on
  // their first point and report the same phase again.
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +0[0,0 0,0] F[0,0 0,0 0,0 0,0]", 1},
                {Move(10, 10), "-0[0,0 0,0] +0[0,0 10,10] F[0,0 10,10 10,10 10,10]", 1},
                {Press(0, 0), "-0[0,0 10,10] +0[0,0 0,0] F[0,0 0,0 0,0 0,0] P1", 1},
                {Press(10, 10), "-0[0,0 0,0] P2 F[0,0 10,10 10,10 10,10]", 2, ""},
                {Move(7, 7), "", 2},
                {Press(3, 3), "P3 +123[0,0 10,10 3,3 3,3] F[0,0 10,10 3,3 3,3]", 3},
                {Move(6, 3), "-123[0,0 10,10 3,3 3,3] +123[0,0 10,10 3,3 6,3] F[0,0 10,10 3,3 6,3]", 3},
                // Back to phase 2 with nothing shown, then to phase 1 with the window again.
                {Escape(), "-123[0,0 10,10 3,3 6,3] P2", 2, ""},
                {Escape(), "P1 +0[0,0 10,10]", 1, "0[0,0 10,10]"},
                {Press(10, 10), "-0[0,0 10,10] P2 F[0,0 10,10 10,10 10,10]", 2},
                {Press(3, 3), "P3 +123[0,0 10,10 3,3 3,3] F[0,0 10,10 3,3 3,3]", 3},
                {Press(3, 3), "-123[0,0 10,10 3,3 3,3] +123[0,0 10,10 3,3 3,3] F[0,0 10,10 3,3 3,3] P3", 3},
                {Press(8, 3), "-123[0,0 10,10 3,3 3,3] F[0,0 10,10 3,3 8,3] A[0,0 10,10 3,3 8,3] P0", 0, ""},
                {Press(1, 1), "P1 +0[1,1 1,1] F[1,1 1,1 1,1 1,1]", 1},
                {Deactivate(), "OFF P0", 0, "0[1,1 1,1]"},
            });
}

TEST(ICADToolStretchKnownPoints, PointsFromThePhaseTheyAreTakenIn) {
  auto* stretch = new ICADToolStretchImp();
  TToolBench bench(stretch);
  bench.Send(Activate());
  // Rows are phases and columns are point indexes. In phase 3 the fourth point already counts as
  // known although no press has fixed it, whereas in phase 1 the moving second point does not.
  const int32_t expected[4][4] = {{kNo, kNo, kNo, kNo},   // phase 0
                                  {kOk, kNo, kNo, kNo},   // phase 1
                                  {kOk, kOk, kNo, kNo},   // phase 2
                                  {kOk, kOk, kOk, kOk}};  // phase 3
  Gestra::ToolEventCoords point;
  for (int phase = 0; phase < 4; ++phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(bench.Phase(), phase);
    for (uint32_t index = 0; index < 4; ++index)
      EXPECT_EQ(stretch->GetKnownPt(index, &point), expected[phase][index]);
    // An index past the fourth point is a bad argument in each phase, unlike kNo, which means a
    // valid point that is not known yet.
    EXPECT_EQ(stretch->GetKnownPt(4, &point), kInvalidArg);
    // Presses at 0,0, 10,10 and 20,20 each advance one phase; the last, at 30,30, comes after all
    // checks are done.
    bench.Send(Press(10 * phase, 10 * phase));
  }
}

TEST(ICADToolAlignScript, TwoLinesWithoutMinimumTrack) {
  TToolBench bench(new ICADToolAlignImp());
  // From phase 3 on, each redraw hides and shows the fixed first line together with the second.
  // Escape there drops only the second line and returns to phase 2.
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0 0,0 0,0]", 1},
                {Move(5, 0), "-10[0,0 0,0] +10[0,0 5,0] F[0,0 5,0 5,0 5,0]", 1},
                {Press(5, 0), "-10[0,0 5,0] P2 +10[0,0 5,0] F[0,0 5,0 5,0 5,0]", 2, "10[0,0 5,0]"},
                {Move(9, 9), "", 2},
                {Press(0, 3), "-10[0,0 5,0] P3 +10[0,0 5,0] +10[0,3 0,3] F[0,0 5,0 0,3 0,3]", 3,
                 "10[0,0 5,0] 10[0,3 0,3]"},
                {Move(4, 3), "-10[0,0 5,0] -10[0,3 0,3] +10[0,0 5,0] +10[0,3 4,3] F[0,0 5,0 0,3 4,3]", 3},
                {Escape(), "-10[0,0 5,0] -10[0,3 4,3] P2 +10[0,0 5,0]", 2, "10[0,0 5,0]"},
                {Press(0, 3), "-10[0,0 5,0] P3 +10[0,0 5,0] +10[0,3 0,3] F[0,0 5,0 0,3 0,3]", 3},
                // No minimum track: the same pixel finishes.
                {Press(0, 3), "-10[0,0 5,0] -10[0,3 0,3] F[0,0 5,0 0,3 0,3] A[0,0 5,0 0,3 0,3] P0", 0, ""},
                {Press(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1 1,1 1,1]", 1},
                {Escape(), "-10[1,1 1,1] P0", 0, ""},
                {Press(2, 2), "P1 +10[2,2 2,2] F[2,2 2,2 2,2 2,2]", 1},
                {Deactivate(), "OFF P0", 0, "10[2,2 2,2]"},
            });
}

TEST(ICADToolAlignDisplay, SecondLineOnlyAfterTheFirstWasDrawn) {
  TToolBench bench(new ICADToolAlignImp());
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  bench.Send(Press(0, 3));
  // In phase 3 two lines are on screen, but once the owner fails the request for the first, the
  // second is not requested, so the log holds a single entry.
  bench.owner.drawAnswer = Fundal::kFailed;
  EXPECT_EQ(bench.Step(Display(Gestra::kToolDocBeforePaint)), "~10[0,0 5,0]");
}

}  // namespace
}  // namespace Penvale::testing
