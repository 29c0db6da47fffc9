#include "Gestra/testing/TRecordingFriend.h"
#include "Penvale/ICADToolSquareImp.h"
#include "PenvaleFixtures.h"

#include <cstring>

namespace Penvale::testing {
namespace {

// The square takes the smaller extent of the drag for both sides; the sign of each side follows the
// drag. Before the fix the real corner of a drag up and to the right landed below the first point.
TEST(ICADToolSquareScript, SecondCornerIsSquaredInEveryQuadrant) {
  TToolBench bench(new ICADToolSquareImp());
  RunScript(bench, {
                       {Activate(), "ON P0", 0},
                       {Press(0, 0), "P1 +20[0,0 0,0] F[0,0 0,0]", 1},
                       {Move(10, -30), "-20[0,0 0,0] +20[0,0 10,-10] F[0,0 10,-10]", 1},
                       {Move(10, 30), "-20[0,0 10,-10] +20[0,0 10,10] F[0,0 10,10]", 1},
                       {Move(-30, 10), "-20[0,0 10,10] +20[0,0 -10,10] F[0,0 -10,10]", 1},
                       {Move(-30, -10), "-20[0,0 -10,10] +20[0,0 -10,-10] F[0,0 -10,-10]", 1},
                       {Click(10, 30), "-20[0,0 -10,-10] F[0,0 10,10] A[0,0 10,10] P0", 0, ""},
                   });
}

TEST(ICADToolSquareRecords, RealCornerFollowsTheSquaredDeviceCorner) {
  TToolBench bench(new ICADToolSquareImp());
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(10, 30));
  const auto actions = bench.owner.ActionsDone();
  ASSERT_EQ(actions.size(), 1u);
  ToolNotifyTwoPoints record;
  std::memcpy(&record, actions[0].bytes.data(), sizeof record);
  EXPECT_EQ(record.p2.real.x, 10.0);
  EXPECT_EQ(record.p2.real.y, 10.0);
  EXPECT_EQ(record.p2.logic.y, 10.0);
}

// Friends that look at the event after the tool see the corner the square used.
TEST(ICADToolSquareRecords, SquaredPointIsWrittenBackIntoTheEvent) {
  TToolBench bench(new ICADToolSquareImp());
  Fundal::TOwnedPtr<GestraTesting::TRecordingFriend> watcher(new GestraTesting::TRecordingFriend());
  bench.manager->AddFriendTool(bench.tool.get(), watcher.get(), 0);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  watcher->ClearCalls();
  bench.Send(Move(-30, 10));
  ASSERT_EQ(watcher->Calls().size(), 3u);  // first pass, feedback, second pass
  Gestra::ToolEventMouseMove before, after;
  std::memcpy(&before, watcher->Calls()[0].bytes.data(), sizeof before);
  std::memcpy(&after, watcher->Calls()[2].bytes.data(), sizeof after);
  EXPECT_EQ(RenderPoint(before.pt), "-30,10");
  EXPECT_EQ(RenderPoint(after.pt), "-10,10");
  EXPECT_EQ(after.pt.real.x, -10.0);
  bench.manager->RemoveFriendTool(bench.tool.get(), watcher.get());
}

}  // namespace
}  // namespace Penvale::testing
