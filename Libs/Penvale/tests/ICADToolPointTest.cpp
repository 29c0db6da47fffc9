/*
 * Checks the tool that takes a single point: a press stores it and sends feedback, and the release
 * posts it. The tool stays in phase 0 throughout and has no band, so whether a release posts
 * depends on whether the tool is armed.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolPointImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;

// Activation and each press arm the tool, and a release that posts disarms it, so the second
// release at 7,7 is silent.
TEST(ICADToolPointScript, ReleasePostsThePointActivationArms) {
  TToolBench bench(new ICADToolPointImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       // Activation arms the tool: a release without a press posts the stored (zero) point.
                       {Release(7, 7), "A[0,0] P0", 0},
                       {Release(7, 7), "", 0},
                       {Press(3, 4), "F[3,4]", 0},
                       {Move(9, 9), "", 0},
                       {Display(Gestra::kToolDocBeforePaint), "", 0},
                       {Release(3, 4), "A[3,4] P0", 0},
                       {Click(5, 6), "F[5,6] A[5,6] P0", 0, ""},
                       {Deactivate(), "OFF P0", 0},
                   });
}

// The refused release logs no P0, and the next one answers kNo because the tool is disarmed all
// the same.
TEST(ICADToolPointActionDone, RefusedPointDisarms) {
  TToolBench bench(new ICADToolPointImp());
  bench.Send(Activate());
  bench.owner.notificationAnswers[Gestra::kToolNotifyActionDone] = kFailed;
  EXPECT_EQ(bench.Step(Press(1, 1)), "F[1,1]");
  EXPECT_EQ(bench.Step(Release(1, 1)), "A[1,1]");
  EXPECT_EQ(bench.Send(Release(1, 1)), kNo);
  EXPECT_EQ(bench.Send(Press(1, 1, Gestra::kToolButtonRight)), kNo);
  EXPECT_EQ(bench.Send(Key(Gestra::kToolKeyEscape)), kNo);
}

TEST(ICADToolPointKnownPoints, HasNone) {
  auto* point = new ICADToolPointImp();
  TToolBench bench(point);
  bench.Send(Activate());
  bench.Send(Press(3, 4));
  // Starting from 9,9 shows that the point is cleared even when the answer is kNo.
  Gestra::ToolEventCoords out = MakePoint(9, 9);
  EXPECT_EQ(point->GetKnownPt(0, &out), kNo);
  EXPECT_EQ(RenderPoint(out), "0,0");
}

}  // namespace
}  // namespace Penvale::testing
