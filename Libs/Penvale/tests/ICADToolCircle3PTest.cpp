/*
 * Scripts the three-point circle and arc tools on a bench, where each row gives an event, the
 * calls it must cause, the phase after it and, in some rows, what remains on screen. The last test
 * puts both tools through the same presses and compares which points GetKnownPt answers in each
 * phase.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolArc3PImp.h"
#include "Penvale/ICADToolCircle3PImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// A press too close to the previous point still updates the drawing and the feedback, but the
// phase is announced again unchanged. Phase 1 draws a line (10) and phase 2 the circle (31).
// Escape goes back one phase, so after it the second point is taken anew at (10,10). An accepted
// third point takes the circle off before the action is sent, and deactivation in phase 2 clears
// the screen without any action.
TEST(ICADToolCircle3PScript, ThirdPointMustLeaveTheSecond) {
  TToolBench bench(new ICADToolCircle3PImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0 0,0]", 1},
                       {Move(5, 0), "-10[0,0 0,0] +10[0,0 5,0] F[0,0 5,0 5,0]", 1},
                       {Press(0, 0), "-10[0,0 5,0] +10[0,0 0,0] F[0,0 0,0 0,0] P1", 1},
                       {Press(10, 0), "-10[0,0 0,0] P2 +31[0,0 10,0 10,0] F[0,0 10,0 10,0]", 2},
                       {Move(5, 5), "-31[0,0 10,0 10,0] +31[0,0 10,0 5,5] F[0,0 10,0 5,5]", 2},
                       // On the second point's pixel: too close, although far from the first.
                       {Press(10, 0), "-31[0,0 10,0 5,5] +31[0,0 10,0 10,0] F[0,0 10,0 10,0] P2", 2},
                       {Escape(), "-31[0,0 10,0 10,0] P1 +10[0,0 10,0]", 1, "10[0,0 10,0]"},
                       {Press(10, 10), "-10[0,0 10,0] P2 +31[0,0 10,10 10,10] F[0,0 10,10 10,10]", 2},
                       {Display(Gestra::kToolDocBeforeErase), "-31[0,0 10,10 10,10]", 2, ""},
                       {Display(Gestra::kToolDocAfterErase), "+31[0,0 10,10 10,10]", 2},
                       {Press(5, 5), "-31[0,0 10,10 10,10] F[0,0 10,10 5,5] A[0,0 10,10 5,5] P0", 0, ""},
                       {Press(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1 1,1]", 1},
                       {Escape(), "-10[1,1 1,1] P0", 0, ""},
                       {Press(1, 1), "P1 +10[1,1 1,1] F[1,1 1,1 1,1]", 1},
                       {Press(2, 2), "-10[1,1 1,1] P2 +31[1,1 2,2 2,2] F[1,1 2,2 2,2]", 2},
                       {Deactivate(), "OFF -31[1,1 2,2 2,2] P0", 0, ""},
                   });
}

// The arc shares the line of phase 1 but draws kind 40 in phase 2. The last point is taken by a
// click instead of a press, with the same ending: drawing off, feedback, action, phase 0.
TEST(ICADToolArc3PScript, DrawsTheArcInPhaseTwo) {
  TToolBench bench(new ICADToolArc3PImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0 0,0]", 1},
                       {Press(5, 5), "-10[0,0 0,0] P2 +40[0,0 5,5 5,5] F[0,0 5,5 5,5]", 2},
                       {Move(10, 0), "-40[0,0 5,5 5,5] +40[0,0 5,5 10,0] F[0,0 5,5 10,0]", 2},
                       {Click(10, 0), "-40[0,0 5,5 10,0] F[0,0 5,5 10,0] A[0,0 5,5 10,0] P0", 0, ""},
                   });
}

// The circle knows each point in one phase only; the arc keeps its points from the phase they were
// taken in.
TEST(ICADToolThreePointKnownPoints, CircleAndArcRules) {
  struct Case {
    const char* name;
    int presses;        // presses before the query: 0, 1 or 2
    int32_t circle[3];  // answers for indexes 0, 1, 2
    int32_t arc[3];
  };
  // The arc answers one index more than the number of presses once it has begun: after one press
  // index 1 is known already, and after two presses index 2. The circle gives up index 0 in phase
  // 2.
  const Case cases[] = {{"Phase0", 0, {kNo, kNo, kNo}, {kNo, kNo, kNo}},
                        {"Phase1", 1, {kOk, kNo, kNo}, {kOk, kOk, kNo}},
                        {"Phase2", 2, {kNo, kOk, kOk}, {kOk, kOk, kOk}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* circle = new ICADToolCircle3PImp();
    auto* arc = new ICADToolArc3PImp();
    // Each bench takes over its tool, and both are created inside the loop, so every case starts
    // from fresh tools.
    TToolBench circleBench(circle), arcBench(arc);
    for (TToolBench* bench : {&circleBench, &arcBench}) {
      bench->Send(Activate());
      // Presses fall on (0,0) and (10,0), far enough apart for each to advance the phase.
      for (int i = 0; i < c.presses; ++i) bench->Send(Press(10 * i, 0));
    }
    Gestra::ToolEventCoords point;
    for (uint32_t index = 0; index < 3; ++index) {
      EXPECT_EQ(circle->GetKnownPt(index, &point), c.circle[index]) << index;
      EXPECT_EQ(arc->GetKnownPt(index, &point), c.arc[index]) << index;
    }
    // Bad arguments are refused in every phase. In phase 0 the null pointer gives kInvalidArg
    // where a valid one gives kNo, so the argument check takes precedence.
    EXPECT_EQ(circle->GetKnownPt(3, &point), kInvalidArg);
    EXPECT_EQ(arc->GetKnownPt(0, nullptr), kInvalidArg);
  }
}

}  // namespace
}  // namespace Penvale::testing
