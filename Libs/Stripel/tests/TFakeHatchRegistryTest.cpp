/*
 * Checks which records the fake registry's HatchFigure sends to a draw procedure, in what order,
 * and what it answers when the input fails or is refused. Each drawing test fills a figure record,
 * puts the address of a local vector in its user value and inspects that vector after the call.
 * The last test pins down the answers of the other operations.
 */
#include "Stripel/testing/TFakeHatchRegistry.h"

#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Stripel {
namespace {

// The parts of a draw record the tests compare, copied out so they can be read after the call.
struct TRecorded {
  uint32_t kind;
  Fundal::T_POINT2D p1;
  Fundal::T_POINT2D p2;
  uint8_t endState;
};

int32_t Record(HatchFigDrawProcParms* r) {
  auto* out = reinterpret_cast<std::vector<TRecorded>*>(r->user);
  // The end record's p1 is not read, and endState is read from that record alone; zeros stand in
  // otherwise.
  out->push_back({r->kind, r->kind == kHatchDrawEnd ? Fundal::T_POINT2D{} : r->p1, r->p2,
                  r->kind == kHatchDrawEnd ? r->endState : uint8_t{0}});
  return 0;
}

TEST(TFakeHatchRegistryHatchFigure, SendsEveryBoundaryEdgeBetweenBeginAndEnd) {
  // A triangle (path 0) and a two-point path 1: the closing edges go back to each path's first point.
  const HatchFigurePt points[] = {
      {0, 0, 0, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 3}, {1, 0, 0, 9, 9}, {1, 0, 0, 8, 8}};
  std::vector<TRecorded> drawn;
  HatchFigureParms parms{};
  parms.size = sizeof parms;
  parms.pathCount = 2;
  parms.pointCount = 5;
  parms.points = points;
  parms.drawProc = &Record;
  parms.drawUser = reinterpret_cast<uintptr_t>(&drawn);
  // Checked again through LastParms below, to show that the fake kept the caller's value.
  parms.fillMode = 5;
  TFakeHatchRegistry fake;
  ASSERT_EQ(fake.HatchFigure(&parms), Fundal::kOk);

  const std::vector<std::pair<Fundal::T_POINT2D, Fundal::T_POINT2D>> expected = {
      {{0, 0}, {4, 0}}, {{4, 0}, {0, 3}}, {{0, 3}, {0, 0}}, {{9, 9}, {8, 8}}, {{8, 8}, {9, 9}}};
  // Five edges plus the begin and end records make 7. This has to be an ASSERT, since the loop
  // below indexes drawn by the expected count.
  ASSERT_EQ(drawn.size(), expected.size() + 2);
  EXPECT_EQ(drawn.front().kind, kHatchDrawBegin);
  EXPECT_EQ(drawn.back().kind, kHatchDrawEnd);
  EXPECT_EQ(drawn.back().endState, 0);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Record 0 is the begin record, so edge i sits at i + 1.
    EXPECT_EQ(drawn[i + 1].kind, kHatchDrawSegment);
    EXPECT_EQ(drawn[i + 1].p1.x, expected[i].first.x);
    EXPECT_EQ(drawn[i + 1].p1.y, expected[i].first.y);
    EXPECT_EQ(drawn[i + 1].p2.x, expected[i].second.x);
    EXPECT_EQ(drawn[i + 1].p2.y, expected[i].second.y);
  }
  EXPECT_EQ(fake.HatchFigureCalls(), 1u);
  EXPECT_EQ(fake.LastParms().fillMode, 5u);
  // The test leaves segmentCount at 0, so the 5 is the fake's own count: 3 edges for the triangle
  // and 2 for the two-point path, there and back.
  EXPECT_EQ(fake.LastParms().segmentCount, 5u);
}

TEST(TFakeHatchRegistryHatchFigure, PointProcedureFailureEndsWithTheFailureBit) {
  std::vector<TRecorded> drawn;
  HatchFigureParms parms{};
  parms.size = sizeof parms;
  parms.pathCount = 1;
  parms.pointCount = 3;
  // Fails on the first point asked for, so there is no edge to send.
  parms.pointProc = [](uint32_t, HatchFigurePt*, uintptr_t) { return Fundal::kFailed; };
  parms.drawProc = &Record;
  parms.drawUser = reinterpret_cast<uintptr_t>(&drawn);
  TFakeHatchRegistry fake;
  EXPECT_EQ(fake.HatchFigure(&parms), Fundal::kFailed);
  // An end record still closes the drawing after the failure, and its state carries the failure
  // beside the returned code.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn.back().endState, kHatchEndFailed);
}

TEST(TFakeHatchRegistryOperations, EverythingButHatchFigureAnswersNotImplemented) {
  TFakeHatchRegistry fake;
  HatchFigureParms parms{};
  parms.size = sizeof parms;
  const Fundal::T_POINT2D point{};
  EXPECT_EQ(fake.HatchFigure(nullptr), Fundal::kInvalidArg);
  EXPECT_EQ(fake.HatchFigure(&parms), Fundal::kInvalidArg); // no draw procedure
  EXPECT_EQ(fake.ProxySelectHelper(&parms, 1.0, &point), Fundal::kNotImplemented);
  EXPECT_EQ(fake.GetHatchDefByName("SOLID", nullptr, nullptr), Fundal::kNotImplemented);
  EXPECT_EQ(fake.RegisterHatchHandler(nullptr), Fundal::kNotImplemented);
  EXPECT_EQ(fake.HatchFigureToDXF(&parms, "x.dxf"), Fundal::kNotImplemented);
  // The two refused HatchFigure calls above must not be counted, so this check has to come after
  // them.
  EXPECT_EQ(fake.HatchFigureCalls(), 0u);
}

} // namespace
} // namespace Stripel
