#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolSplineImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kOk;

// Before the first vertex the request's list holds the tool's own first point for the time of the
// call; afterwards the list is empty again.
TEST(ICADToolSplineScript, OneSplineRequestWithTheListAndTheBand) {
  auto* spline = new ICADToolSplineImp();
  TToolBench bench(spline);
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +400{0,0}[0,0 0,0] F[0,0 0,0]", 1},
                {Move(5, 0), "-400{0,0}[0,0 0,0] +400{0,0}[0,0 5,0] F[0,0 5,0]", 1, "400{0,0}[0,0 5,0]"},
                {Press(5, 0), "-400{0,0}[0,0 5,0] P1 +400{0,0 5,0}[5,0 5,0] F[5,0 5,0]", 1},
                {Press(5, 5), "-400{0,0 5,0}[5,0 5,0] P1 +400{0,0 5,0 5,5}[5,5 5,5] F[5,5 5,5]", 1},
                {Escape(), "-400{0,0 5,0 5,5}[5,5 5,5] +400{0,0 5,0}[5,0 5,5] P1", 1},
                {Escape(), "-400{0,0 5,0}[5,0 5,5] +400{0,0}[0,0 5,5] P1", 1},
                // Removing the only vertex ends the spline with ChangePhase(0, 0).
                {Escape(), "-400{0,0}[0,0 5,5] P0", 0, ""},
                {Press(0, 0), "P1 +400{0,0}[0,0 0,0] F[0,0 0,0]", 1},
                {Press(5, 0), "-400{0,0}[0,0 0,0] P1 +400{0,0 5,0}[5,0 5,0] F[5,0 5,0]", 1},
                {DoubleClick(5, 0), "-400{0,0 5,0}[5,0 5,0] A{0,0 5,0} P0", 0, ""},
                {FinishAction(0), "", 0},
            });
  EXPECT_EQ(spline->VertexCount(), 0u);
}

TEST(ICADToolSplineDisplay, TemporaryEntryThatCannotBeMadeDrawsNothing) {
  auto* spline = new ICADToolSplineImp();
  TToolBench bench(spline);
  bench.Send(Activate());
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(bench.Step(Press(0, 0)), "P1 F[0,0 0,0]");
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(spline->VertexCount(), 0u);
}

}  // namespace
}  // namespace Penvale::testing
