/*
 * Checks a tool that gathers a chain of vertices while the left button is dragged and posts the
 * whole chain on the space key. The band is the chain plus one more segment from the last vertex
 * to the current point, so it is hidden and shown segment by segment at each change. Escape takes
 * vertices back one at a time.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolFreeHandImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

// The release at 9,0 adds a last vertex but does not finish; the space key then posts all four.
TEST(ICADToolFreeHandScript, DragWithTheLeftButtonAddsPoints) {
  auto* freeHand = new ICADToolFreeHandImp();
  TToolBench bench(freeHand);
  RunScript(
      bench,
      {
          {Activate(), "ON P0", 0},
          {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
          // Without the button held the band stays.
          {Move(3, 0), "F[0,0 0,0]", 1},
          {Drag(5, 0), "-10[0,0 0,0] +10[0,0 5,0] +10[5,0 5,0] F[5,0 5,0]", 1},
          // The last vertex again is refused; the notification still goes out.
          {Drag(5, 0), "F[5,0 5,0]", 1},
          {Drag(6, 0), "-10[0,0 5,0] -10[5,0 5,0] +10[0,0 5,0] +10[5,0 6,0] +10[6,0 6,0] F[6,0 6,0]", 1},
          {Release(9, 0),
           "-10[0,0 5,0] -10[5,0 6,0] -10[6,0 6,0] +10[0,0 5,0] +10[5,0 6,0] +10[6,0 9,0] +10[9,0 9,0] "
           "F[9,0 9,0] P1",
           1},
          {Key(Gestra::kToolKeySpace),
           "-10[0,0 5,0] -10[5,0 6,0] -10[6,0 9,0] -10[9,0 9,0] A{0,0 5,0 6,0 9,0} P0", 0, ""},
          {Release(9, 0), "", 0},
      });
  // An accepted post must leave the list empty for the next chain.
  EXPECT_EQ(freeHand->VertexCount(), 0u);
}

// Escape drops a vertex but keeps the current point. With vertices at 0, 4 and 7 the first Escape
// still draws 4,0 to 7,0, the second draws 0,0 to 7,0, and the third ends the cycle.
TEST(ICADToolFreeHandScript, PressAddsWithoutReportingThePhaseAgain) {
  TToolBench bench(new ICADToolFreeHandImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +10[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(4, 0), "-10[0,0 0,0] +10[0,0 4,0] +10[4,0 4,0] F[4,0 4,0]", 1},
                       {Drag(7, 0),
                        "-10[0,0 4,0] -10[4,0 4,0] +10[0,0 4,0] +10[4,0 7,0] +10[7,0 7,0] F[7,0 7,0]", 1},
                       {Escape(), "-10[0,0 4,0] -10[4,0 7,0] -10[7,0 7,0] +10[0,0 4,0] +10[4,0 7,0] P1", 1},
                       {Escape(), "-10[0,0 4,0] -10[4,0 7,0] +10[0,0 7,0] P1", 1},
                       {Escape(), "-10[0,0 7,0] P0", 0, ""},
                   });
}

}  // namespace
}  // namespace Penvale::testing
