// The records the tools send, read at offsets written by hand from the record tables: the 64-bit
// layout with the 16-byte notification header and 8-byte pointers and entity reference.
#include "Penvale/CADToolRecords.h"

#include <cstring>

#include "Fundal/LittleEndian.h"
#include "Penvale/ICADToolHandleDragImp.h"
#include "Penvale/ICADToolSplineImp.h"
#include "Penvale/ICADToolTextImp.h"
#include "PenvaleFixtures.h"

namespace Penvale::testing {
namespace {

using Fundal::GetLE;
using GestraTesting::TOwnerCall;

// Searches from the newest call backwards, so earlier feedback or draws of the same kind and code
// do not matter. When nothing matches it reports a failure and returns an empty call, whose size
// then stops the test at the caller's ASSERT_EQ before any offset is read.
const TOwnerCall& Last(const TToolBench& bench, TOwnerCall::Kind kind, uint32_t code) {
  const auto& calls = bench.owner.Calls();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->kind == kind && it->code == code) return *it;
  }
  static const TOwnerCall none;
  ADD_FAILURE() << "no such call";
  return none;
}

// Takes a text from (0,0) to (-10,-2) with snapping on, then reads the action-done record and the
// last draw request. The record carries both the cursor's point and the snapped one, while the
// request carries the snapped one.
TEST(CADToolRecordLayout, TextActionDoneAndRequest) {
  auto* text = new ICADToolTextImp();
  TToolBench bench(text);
  text->SetText("Ab");
  text->SetSnapModeOn(1);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Move(-10, -2));
  bench.Send(Press(-10, -2));
  uint32_t id = 0;
  text->GetID(&id);

  const auto& done = Last(bench, TOwnerCall::Kind::kNotification, Gestra::kToolNotifyActionDone).bytes;
  ASSERT_EQ(done.size(), 556u);
  const uint8_t* r = done.data();
  EXPECT_EQ(GetLE<uint32_t>(r + 0), 556u);
  EXPECT_EQ(GetLE<uint32_t>(r + 4), 3u);
  EXPECT_EQ(GetLE<uint64_t>(r + 8), id);
  EXPECT_EQ(GetLE<uint32_t>(r + 16), 1u);                   // snapping on
  EXPECT_EQ(GetLE<int32_t>(r + 20), 0);                     // FP1 device x
  EXPECT_EQ(GetLE<int32_t>(r + 76), -10);                   // FP2 device x, as the cursor gave it
  // atan(2/10) = 0.1974 radians, about 11.3 degrees; the nearest multiple of 15 degrees is the
  // snapped angle below. The half turn of the leftward direction is not part of it.
  EXPECT_NEAR(GetLE<double>(r + 132), 0.1974, 1e-4);        // its angle
  // At the cursor's distance, sqrt(104) = 10.2, a direction of 15 degrees has x = -9.85. The
  // expected -9 fits that value cut toward zero; rounding would give -10.
  EXPECT_EQ(GetLE<int32_t>(r + 196), -9);                   // the snapped point's device x
  EXPECT_NEAR(GetLE<double>(r + 252), 0.2618, 1e-4);        // 15 degrees
  EXPECT_NE(GetLE<uint64_t>(r + 260), 0u);                  // the tool's text
  // The font record closes the notification: 268 + 288 = 556. In the request it starts at 132, so
  // the angle follows at 132 + 288 = 420.
  EXPECT_EQ(GetLE<uint32_t>(r + 268), 288u);                // the font record's size
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 272), "Arial");
  EXPECT_EQ(GetLE<int32_t>(r + 528), 120);                  // height: 12 points in tenths

  const auto& draw = Last(bench, TOwnerCall::Kind::kDraw, kToolDrawText).bytes;
  ASSERT_EQ(draw.size(), 432u);
  const uint8_t* d = draw.data();
  EXPECT_EQ(GetLE<uint32_t>(d + 8), 50u);
  EXPECT_EQ(GetLE<int32_t>(d + 68), -9);                    // the snapped second point
  EXPECT_EQ(GetLE<uint64_t>(d + 124), GetLE<uint64_t>(r + 260));
  EXPECT_EQ(GetLE<uint32_t>(d + 132), 288u);
  EXPECT_NEAR(GetLE<double>(d + 420), 0.2618, 1e-4);
  EXPECT_EQ(GetLE<uint32_t>(d + 428), 1u);
}

TEST(CADToolRecordLayout, SplineRequestAndVertexList) {
  auto* spline = new ICADToolSplineImp();
  TToolBench bench(spline);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(5, 0));
  bench.Send(Move(7, 1));
  const auto& draw = Last(bench, TOwnerCall::Kind::kDraw, kToolDrawSpline).bytes;
  ASSERT_EQ(draw.size(), 136u);
  EXPECT_NE(GetLE<uint64_t>(draw.data() + 12), 0u);
  // The second press added (5,0) as a vertex and made it FP1, the start of the pending segment.
  EXPECT_EQ(GetLE<int32_t>(draw.data() + 20), 5);   // FP1
  EXPECT_EQ(GetLE<int32_t>(draw.data() + 76), 7);   // FP2
  EXPECT_EQ(GetLE<uint32_t>(draw.data() + 132), 1u);

  bench.Send(Key(Gestra::kToolKeySpace));
  const auto& done = Last(bench, TOwnerCall::Kind::kNotification, Gestra::kToolNotifyActionDone).bytes;
  ASSERT_EQ(done.size(), 24u);
  // The action hands over the same list object the draw requests pointed at, not a copy.
  EXPECT_EQ(GetLE<uint64_t>(done.data() + 16), GetLE<uint64_t>(draw.data() + 12));
}

TEST(CADToolRecordLayout, GripDragCarriesAWideEntityReference) {
  auto* drag = new ICADToolHandleDragImp();
  TToolBench bench(drag);
  // The reference needs more than 32 bits, so a field or parameter narrowed to 32 bits would lose
  // the 0x7F00 part and fail the checks.
  drag->SetHandleRefs(0x00007F0012345678, 4);
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  bench.Send(Press(3, 2));
  const auto& draw = Last(bench, TOwnerCall::Kind::kDraw, kToolDrawGrip).bytes;
  // 12 bytes of header, 56 of point, 8 and 4 of references and 4 of flags make 84. The
  // notification also has 84, from a 16-byte header and no flags, so its references lie 4 bytes
  // further on.
  ASSERT_EQ(draw.size(), 84u);
  EXPECT_EQ(GetLE<uint64_t>(draw.data() + 68), 0x00007F0012345678u);
  EXPECT_EQ(GetLE<uint32_t>(draw.data() + 76), 4u);
  EXPECT_EQ(GetLE<uint32_t>(draw.data() + 80), 1u);
  const auto& done = Last(bench, TOwnerCall::Kind::kNotification, Gestra::kToolNotifyActionDone).bytes;
  ASSERT_EQ(done.size(), 84u);
  EXPECT_EQ(GetLE<int32_t>(done.data() + 16), 3);
  EXPECT_EQ(GetLE<uint64_t>(done.data() + 72), 0x00007F0012345678u);
  EXPECT_EQ(GetLE<uint32_t>(done.data() + 80), 4u);
}

}  // namespace
}  // namespace Penvale::testing
