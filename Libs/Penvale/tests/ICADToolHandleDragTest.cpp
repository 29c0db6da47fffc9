/*
 * Checks the tool that drags a grip identified by two reference numbers, which travel in its draw
 * requests, feedback and actions. Its phases run the other way round from the two-point tools:
 * activation leads to phase 1, where it waits, and a press leads to phase 0, where it drags. A
 * release away from the press point or a second press posts and returns to phase 1.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolHandleDragImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

TEST(ICADToolHandleDragScript, PressOnTheGripDragsUntilReleaseOrNextPress) {
  auto* drag = new ICADToolHandleDragImp();
  TToolBench bench(drag);
  // The first number needs more than 32 bits: 0x1234567890 is 78187493520 in the log. Cut to 32
  // bits it would read 878082192, so the script also proves that the full width survives.
  drag->SetHandleRefs(0x1234567890, 3);
  RunScript(
      bench,
      {
          {Activate(), "ON P1", 1},
          {Move(2, 2), "", 1},
          {Press(0, 0), "F[0,0 #78187493520/3] P0 +300[0,0 #78187493520/3]", 0},
          {Move(4, 0), "-300[0,0 #78187493520/3] +300[4,0 #78187493520/3] F[4,0 #78187493520/3]", 0},
          // A release on the press pixel keeps dragging until the next press.
          {Release(0, 0), "-300[4,0 #78187493520/3] +300[0,0 #78187493520/3] F[0,0 #78187493520/3]", 0},
          {Press(6, 0), "-300[0,0 #78187493520/3] F[6,0 #78187493520/3] A[6,0 #78187493520/3] P1", 1, ""},
          {Press(0, 0), "F[0,0 #78187493520/3] P0 +300[0,0 #78187493520/3]", 0},
          {Release(9, 0), "-300[0,0 #78187493520/3] F[9,0 #78187493520/3] A[9,0 #78187493520/3] P1", 1, ""},
          {Escape(), "", 1},
          {Press(0, 0), "F[0,0 #78187493520/3] P0 +300[0,0 #78187493520/3]", 0},
          {Display(Gestra::kToolDocBeforeErase), "-300[0,0 #78187493520/3]", 0, ""},
          {Display(Gestra::kToolDocAfterErase), "+300[0,0 #78187493520/3]", 0},
          {Escape(), "-300[0,0 #78187493520/3] P1", 1, ""},
          {Press(0, 0), "F[0,0 #78187493520/3] P0 +300[0,0 #78187493520/3]", 0},
          {Deactivate(), "OFF -300[0,0 #78187493520/3] P1", 1, ""},
      });
}

// A cyclic tool answers Escape during a drag with P1 and waits for the next press. With cycling
// off it hides the band and reports the end of the cycle instead, and the phase stays at 0.
TEST(ICADToolHandleDragEscape, NonCyclicToolEndsItsCycle) {
  auto* drag = new ICADToolHandleDragImp();
  TToolBench bench(drag);
  drag->SetIsCyclic(0);
  drag->SetHandleRefs(7, 1);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  EXPECT_EQ(bench.Step(Escape()), "-300[0,0 #7/1] END");
  EXPECT_EQ(bench.Phase(), 0);
}

TEST(ICADToolHandleDragRefs, NewToolHasNoGripAndClearsOptionBitZero) {
  Fundal::TOwnedPtr<ICADToolHandleDragImp> drag(new ICADToolHandleDragImp());
  uint64_t first = 0;
  uint32_t second = 0;
  EXPECT_EQ(drag->GetHandleRefs(&first, &second), kOk);
  // Until references are set, both read as all ones in 32 bits, even though the first is a 64-bit
  // number.
  EXPECT_EQ(first, 0xFFFFFFFFu);
  EXPECT_EQ(second, 0xFFFFFFFFu);
  EXPECT_EQ(drag->GetHandleRefs(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(drag->SetHandleRefs(5, 6), kOk);
  // Either output may be null as long as the other is given; only two null pointers are refused.
  EXPECT_EQ(drag->GetHandleRefs(nullptr, &second), kOk);
  EXPECT_EQ(second, 6u);
  // The bit starts out set, so finding it clear proves that the call wrote to it.
  uint32_t options = 1;
  drag->GetOption(0, &options);
  EXPECT_EQ(options & 1u, 0u);
  int32_t phase = -1;
  drag->GetPhase(&phase);
  EXPECT_EQ(phase, 0);  // a new tool; activation takes it to phase 1
}

// The first point is known even before a press, unlike in the two-point tools, and the second only
// while dragging. Index 2 is refused as out of range.
TEST(ICADToolHandleDragKnownPoints, FirstAlwaysSecondWhileDragging) {
  auto* drag = new ICADToolHandleDragImp();
  TToolBench bench(drag);
  bench.Send(Activate());
  Gestra::ToolEventCoords point;
  EXPECT_EQ(drag->GetKnownPt(0, &point), kOk);
  EXPECT_EQ(drag->GetKnownPt(1, &point), kNo);
  bench.Send(Press(3, 3));
  EXPECT_EQ(drag->GetKnownPt(1, &point), kOk);
  EXPECT_EQ(drag->GetKnownPt(2, &point), kInvalidArg);
}

}  // namespace
}  // namespace Penvale::testing
