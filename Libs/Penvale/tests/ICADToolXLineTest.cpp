#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolXLineImp.h"
#include "PenvaleFixtures.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace Penvale::testing {
namespace {

using Fundal::kNo;

TEST(ICADToolXLineScript, ShiftSnapsFromTheNextPoint) {
  TToolBench bench(new ICADToolXLineImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Key(Gestra::kToolKeyShift), "", 0},  // not taken in phase 0
                       {Press(0, 0), "P1 +500[0,0 0,0] F[0,0 0,0]", 1},
                       {Move(-10, -5), "-500[0,0 0,0] +500[0,0 -10,-5] F[0,0 -10,-5]", 1},
                       // Snapping on redraws the point as it was until the next point is computed.
                       {Key(Gestra::kToolKeyShift), "-500[0,0 -10,-5] +500[0,0 -10,-5]", 1},
                       // 26.6 degrees snap to 25: the device point moves by whole pixels.
                       {Move(-10, -5), "-500[0,0 -10,-5] +500[0,0 -10,-4] F[0,0 -10,-4]", 1},
                       {Press(-10, -5), "-500[0,0 -10,-4] F[0,0 -10,-4] A[0,0 -10,-4] P0", 0, ""},
                       {Press(0, 0), "P1 +500[0,0 0,0] F[0,0 0,0]", 1},
                       {Deactivate(), "OFF -500[0,0 0,0] P0", 0, ""},
                       // Deactivation in a cycle switched snapping off.
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +500[0,0 0,0] F[0,0 0,0]", 1},
                       {Move(-10, -5), "-500[0,0 0,0] +500[0,0 -10,-5] F[0,0 -10,-5]", 1},
                   });
}

// The direction from the second point back to the first snaps to the nearest 5 degrees: 47.4 degrees
// gives 45, 47.6 gives 50. The minimum track is measured to the unsnapped point.
TEST(ICADToolXLineSetP2, SnapsTheRealDirectionToFiveDegrees) {
  struct Case {
    double angleDeg;
    double snappedDeg;
  };
  for (const Case& c : {Case{47.4, 45.0}, Case{47.6, 50.0}, Case{-2.4, 0.0}, Case{92.6, 95.0}}) {
    SCOPED_TRACE(c.angleDeg);
    auto* xline = new ICADToolXLineImp();
    TToolBench bench(xline);
    bench.Send(Activate());
    bench.Send(Press(0, 0));
    bench.Send(Key(Gestra::kToolKeyShift));
    // A point 1000 away at the angle, seen from the point towards the anchor.
    const double a = c.angleDeg * std::numbers::pi / 180;
    Gestra::ToolEventCoords point = MakePoint(0, 0);
    point.real.x = point.logic.x = -1000 * std::cos(a);
    point.real.y = point.logic.y = -1000 * std::sin(a);
    point.device = {int32_t(point.real.x), int32_t(point.real.y)};
    ASSERT_EQ(xline->SetP2(&point), Fundal::kOk);
    bench.owner.ClearCalls();
    bench.Send(Key(Gestra::kToolKeyShift));
    // Off and on again: the last request shows the snapped point.
    bench.Send(Key(Gestra::kToolKeyShift));
    ToolDrawTwoPoints request;
    std::memcpy(&request, bench.owner.Calls().back().bytes.data(), sizeof request);
    const double snapped = std::atan2(-request.p2.real.y, -request.p2.real.x) * 180 / std::numbers::pi;
    EXPECT_NEAR(snapped, c.snappedDeg, 1e-9);
    EXPECT_NEAR(std::hypot(request.p2.real.x, request.p2.real.y), 1000.0, 1e-9);
    EXPECT_NEAR(std::atan2(-request.p2.logic.y, -request.p2.logic.x) * 180 / std::numbers::pi, c.snappedDeg,
                1e-9);
  }
}

TEST(ICADToolXLineSetP2, NullAnswersInvalidArg) {
  Fundal::TOwnedPtr<ICADToolXLineImp> xline(new ICADToolXLineImp());
  EXPECT_EQ(xline->SetP2(nullptr), Fundal::kInvalidArg);
}

}  // namespace
}  // namespace Penvale::testing
