/*
 * Runs the rectangle and two-point circle tools through scripted events on a bench and compares
 * what each event makes the owner receive. A script row holds the event, the expected log, the
 * phase afterwards and, in some rows, the drawing left on screen. Rows depend on one another,
 * since one tool keeps its phase and first point from row to row.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolCircle2PImp.h"
#include "Penvale/ICADToolRectangleImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kOk;

// The rectangle shows and notifies before it reports the phase again after a too-close press, but a
// click runs the press steps in the line tool's order and has no release.
TEST(ICADToolRectangleScript, PressAndClickOrderTheirStepsDifferently) {
  TToolBench bench(new ICADToolRectangleImp());
  // A press or click back on 0,0 is too close to finish, so the phase stays 1, while the click at
  // 6,4 is far enough to end the rectangle.
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +20[0,0 0,0] F[0,0 0,0]", 1},
                       {Move(5, 5), "-20[0,0 0,0] +20[0,0 5,5] F[0,0 5,5]", 1},
                       {Press(0, 0), "-20[0,0 5,5] +20[0,0 0,0] F[0,0 0,0] P1", 1},
                       {Click(0, 0), "-20[0,0 0,0] P1 +20[0,0 0,0] F[0,0 0,0]", 1},
                       {Display(Gestra::kToolDocBeforeErase), "-20[0,0 0,0]", 1, ""},
                       {Display(Gestra::kToolDocAfterErase), "+20[0,0 0,0]", 1},
                       {Click(6, 4), "-20[0,0 0,0] F[0,0 6,4] A[0,0 6,4] P0", 0, ""},
                       {Click(1, 1), "P1 +20[1,1 1,1] F[1,1 1,1]", 1},
                       {Escape(), "-20[1,1 1,1] P0", 0, ""},
                       {Press(2, 2), "P1 +20[2,2 2,2] F[2,2 2,2]", 1},
                       {Deactivate(), "OFF -20[2,2 2,2] P0", 0, ""},
                   });
}

TEST(ICADToolCircle2PScript, TooCloseShowsBeforeThePhaseAndClickReleases) {
  TToolBench bench(new ICADToolCircle2PImp());
  // The finishing press at 3,4 hides the band before feedback and action go out. Deactivation in
  // phase 1 hides it without an action.
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Click(0, 0), "P1 +30[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(0, 0), "-30[0,0 0,0] +30[0,0 0,0] F[0,0 0,0] P1", 1},
                       {Move(3, 4), "-30[0,0 0,0] +30[0,0 3,4] F[0,0 3,4]", 1},
                       {Press(3, 4), "-30[0,0 3,4] F[0,0 3,4] A[0,0 3,4] P0", 0, ""},
                       {Press(1, 1), "P1 +30[1,1 1,1] F[1,1 1,1]", 1},
                       {Deactivate(), "OFF -30[1,1 1,1] P0", 0, ""},
                   });
}

}  // namespace
}  // namespace Penvale::testing
