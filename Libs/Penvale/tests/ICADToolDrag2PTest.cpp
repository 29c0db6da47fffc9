/*
 * Drives the two-point tools for dragging, mirroring, rotating and scaling with scripted events
 * and compares what the owner logs. In the expected text, +n and -n show and hide the band with
 * code n, F is a feedback notification, A a posted action and P a phase change; the number after
 * the text is the phase the tool must be in. Each script activates the tool first, takes a base
 * point that leads to phase 1, and goes back to phase 0 once the second point is far enough away.
 * The tools differ in whether a press or a release posts, in the value their records carry, and in
 * whether deactivation hides the band.
 */
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolDrag2PImp.h"
#include "Penvale/ICADToolMirrorImp.h"
#include "Penvale/ICADToolRotateImp.h"
#include "Penvale/ICADToolScaleImp.h"
#include "PenvaleFixtures.h"

#include <cmath>
#include <cstring>

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// A press only sets or moves a point here, and the distance is judged at the release. Pressing at
// 0,0 and releasing at 5,0 posts A[0,0 5,0], while a click at 1,1 hides and shows the band again
// and stays in phase 1. After a post the tool is in phase 0, so a second release at 4,1 logs
// nothing.
TEST(ICADToolDrag2PScript, ReleasePostsPressesNever) {
  TToolBench bench(new ICADToolDrag2PImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +90[0,0 0,0] F[0,0 0,0]", 1},
                       {Move(5, 0), "-90[0,0 0,0] +90[0,0 5,0] F[0,0 5,0]", 1},
                       {Release(5, 0), "-90[0,0 5,0] F[0,0 5,0] A[0,0 5,0] P0", 0, ""},
                       // A click without a drag posts nothing: the release is too close and keeps the band.
                       {Click(1, 1), "P1 +90[1,1 1,1] F[1,1 1,1] -90[1,1 1,1] +90[1,1 1,1] F[1,1 1,1]", 1},
                       // The second point may come as a second press and release.
                       {Press(4, 1), "-90[1,1 1,1] +90[1,1 4,1] F[1,1 4,1]", 1},
                       {Release(4, 1), "-90[1,1 4,1] F[1,1 4,1] A[1,1 4,1] P0", 0, ""},
                       {Release(4, 1), "", 0},
                       {Press(0, 0), "P1 +90[0,0 0,0] F[0,0 0,0]", 1},
                       {Display(Gestra::kToolDocBeforePaint), "-90[0,0 0,0]", 1, ""},
                       {Display(Gestra::kToolDocAfterPaint), "+90[0,0 0,0]", 1},
                       {Escape(), "-90[0,0 0,0] P0", 0, ""},
                       {Display(Gestra::kToolDocAfterPaint), "", 0},
                       // Deactivation resets the phase and leaves the band to the owner.
                       {Press(2, 2), "P1 +90[2,2 2,2] F[2,2 2,2]", 1},
                       {Deactivate(), "OFF P0", 0, "90[2,2 2,2]"},
                   });
}

// Without a track (points typed) a click is a press and a release on one point: the release is not
// apart from the press, so the base point waits for its second point, which posts at its release.
TEST(ICADToolDrag2PScript, WithoutATrackAClickOnTheBaseKeepsTheBand) {
  TToolBench bench(new ICADToolDrag2PImp());
  // A size of zero does not make two equal points count as apart. The second click at 0,0
  // therefore redraws the band twice, once for its press and once for its release, and logs no A.
  // The click at 50,20 moves the band with its press and posts with its release.
  bench.owner.minTrack = {0.0, 0.0, 0.0};
  RunScript(
      bench,
      {
          {Activate(), "ON P0", 0},
          {Click(0, 0), "P1 +90[0,0 0,0] F[0,0 0,0] -90[0,0 0,0] +90[0,0 0,0] F[0,0 0,0]", 1},
          {Click(0, 0), "-90[0,0 0,0] +90[0,0 0,0] F[0,0 0,0] -90[0,0 0,0] +90[0,0 0,0] F[0,0 0,0]", 1},
          {Click(50, 20),
           "-90[0,0 0,0] +90[0,0 50,20] F[0,0 50,20] -90[0,0 50,20] F[0,0 50,20] A[0,0 50,20] P0", 0, ""},
      });
}

// Here the press posts, unlike in the drag tool, so the release inside Click(0, 9) finds phase 0
// and adds nothing. A second press on the first point redraws the band and reports P1 again after
// the feedback. Deactivation hides the band before it reports P0.
TEST(ICADToolMirrorScript, RectanglePatternWithTheAxis) {
  TToolBench bench(new ICADToolMirrorImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +120[0,0 0,0] F[0,0 0,0]", 1},
                       {Press(0, 0), "-120[0,0 0,0] +120[0,0 0,0] F[0,0 0,0] P1", 1},
                       {Move(0, 9), "-120[0,0 0,0] +120[0,0 0,9] F[0,0 0,9]", 1},
                       {Click(0, 9), "-120[0,0 0,9] F[0,0 0,9] A[0,0 0,9] P0", 0, ""},
                       {Press(1, 1), "P1 +120[1,1 1,1] F[1,1 1,1]", 1},
                       {Deactivate(), "OFF -120[1,1 1,1] P0", 0, ""},
                   });
}

// The value after the equals sign is the angle from the first point to the second in radians,
// signed by the side of the x axis. For -5,-5 it is -3 pi/4, or -2.356. The draw requests, the
// feedback and the posted action must agree on it.
TEST(ICADToolRotateScript, RecordsAndRequestCarryTheAngle) {
  TToolBench bench(new ICADToolRotateImp());
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                // While the points coincide the angle is 0.
                {Press(0, 0), "P1 +121[0,0 0,0 =0] F[0,0 0,0 =0]", 1},
                // Straight along +y: pi/2.
                {Move(0, 5), "-121[0,0 0,0 =0] +121[0,0 0,5 =1.571] F[0,0 0,5 =1.571]", 1},
                {Move(0, -5), "-121[0,0 0,5 =1.571] +121[0,0 0,-5 =-1.571] F[0,0 0,-5 =-1.571]", 1},
                {Press(-5, -5), "-121[0,0 0,-5 =-1.571] F[0,0 -5,-5 =-2.356] A[0,0 -5,-5 =-2.356] P0", 0, ""},
                {Press(1, 1), "P1 +121[1,1 1,1 =0] F[1,1 1,1 =0]", 1},
                {Deactivate(), "OFF -121[1,1 1,1 =0] P0", 0, ""},
            });
}

// The value is the distance between the points: 3,4 from the origin gives 5. Deactivation reports
// P0 but sends no hide, so the last band drawn, 0,0 to 3,4, must still be on screen afterwards.
TEST(ICADToolScaleScript, RecordsCarryTheDistanceAndDeactivationLeavesTheBand) {
  TToolBench bench(new ICADToolScaleImp());
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +122[0,0 0,0 =0] F[0,0 0,0 =0]", 1},
                // Too close: the band stays shown in phase 1.
                {Press(0, 0), "-122[0,0 0,0 =0] +122[0,0 0,0 =0] F[0,0 0,0 =0] P1", 1, "122[0,0 0,0 =0]"},
                {Move(3, 4), "-122[0,0 0,0 =0] +122[0,0 3,4 =5] F[0,0 3,4 =5]", 1},
                {Deactivate(), "OFF P0", 0, "122[0,0 3,4 =5]"},
            });
}

// The z values lie 107 apart, so a distance in space would be about 107.1. Only x and y may count,
// which gives exactly 5 for the offsets 3 and 4.
TEST(ICADToolScaleRecords, DistanceIgnoresZ) {
  TToolBench bench(new ICADToolScaleImp());
  bench.Send(Activate());
  auto first = MakeClick(Gestra::kToolEventMouseDown, 0, 0, Gestra::kToolButtonLeft);
  first.pt.real.z = 100.0;
  auto second = MakeClick(Gestra::kToolEventMouseDown, 3, 4, Gestra::kToolButtonLeft);
  second.pt.real.z = -7.0;
  // The records go straight to the manager because their z was changed after they were built.
  bench.manager->HandleEvent(&first.hdr);
  bench.manager->HandleEvent(&second.hdr);
  const auto actions = bench.owner.ActionsDone();
  // The assertion ends the test when nothing was posted, before actions[0] is read.
  ASSERT_EQ(actions.size(), 1u);
  ToolNotifyTwoPointsValue record;
  std::memcpy(&record, actions[0].bytes.data(), sizeof record);
  EXPECT_EQ(record.value, 5.0);
}

// The angle is 0 before any point is taken. From 10,10 to 10,20 the offsets are 0 and 10, which
// has the same angle as the 0 and 1 given to atan2. Index 1 answers the point of the last move,
// and index 2 lies past the two points the tool has.
TEST(ICADToolRotateCalcAngle, FollowsTheLogicPoints) {
  auto* rotate = new ICADToolRotateImp();
  TToolBench bench(rotate);
  bench.Send(Activate());
  EXPECT_EQ(rotate->CalcAngle(), 0.0);
  bench.Send(Press(10, 10));
  bench.Send(Move(10, 20));
  EXPECT_DOUBLE_EQ(rotate->CalcAngle(), std::atan2(1.0, 0.0));
  Gestra::ToolEventCoords point;
  EXPECT_EQ(rotate->GetKnownPt(1, &point), kOk);
  EXPECT_EQ(RenderPoint(point), "10,20");
  EXPECT_EQ(rotate->GetKnownPt(2, &point), kInvalidArg);
}

// Before the first press there is no known point. A single press makes both available, because the
// band already needs a second end.
TEST(ICADToolDrag2PKnownPoints, InPhaseOne) {
  auto* drag = new ICADToolDrag2PImp();
  TToolBench bench(drag);
  bench.Send(Activate());
  Gestra::ToolEventCoords point;
  EXPECT_EQ(drag->GetKnownPt(0, &point), kNo);
  bench.Send(Press(2, 3));
  EXPECT_EQ(drag->GetKnownPt(0, &point), kOk);
  EXPECT_EQ(drag->GetKnownPt(1, &point), kOk);
}

}  // namespace
}  // namespace Penvale::testing
