/*
 * Exercises splitting a shape by a line, and the search for a line that cuts off a given area.
 * Split wraps PrxShpSplitByRay and hands its result to an owning TSet; the tests then compare the
 * pieces as text, by area or by perimeter. Mode 1 gives closed pieces and mode 0 the open arcs of
 * the outline between the cuts. The expected texts fix the order of the pieces and the first
 * vertex of each, so a change in either fails here. Two tests make allocations fail one after
 * another and check the answer each time.
 */
#include "Polyrex/PrxSplit.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Polyrex {
namespace {

using testing::AreaOf;
using testing::Describe;
using testing::MakeShape;
using testing::TSet;
using testing::TShape;

const std::vector<PRX_XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The notch is 10 wide with its floor at y = 10, so the line y = 15 crosses the outline four
// times, twice in each arm. The whole area is 600 - 100 = 500.
const std::vector<PRX_XY> kUShape = {{0, 0},   {30, 0},  {30, 20}, {20, 20},
                                     {20, 10}, {10, 10}, {10, 20}, {0, 20}};

// The points are taken by value so that callers can pass literals, although the interface wants
// addresses.
TSet Split(PRX_HSHP shape, PRX_XY a, PRX_XY b, int32_t mode, int32_t expected = kPrxOk) {
  PRX_HSHPSET set = nullptr;
  EXPECT_EQ(PrxShpSplitByRay(shape, &a, &b, mode, &set), expected);
  return TSet(set);
}

TEST(PrxShpSplitByRay, PiecesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<PRX_XY> points;
    bool closed;
    PRX_XY a;
    PRX_XY b;
    int32_t mode;
    std::string expected;
  };
  // Points a and b only give the line's position and direction: with (5,-1) and (5,1) the cut at
  // (5,10) is found as well, far beyond b. A closed outline has no break at its first vertex, so
  // one arc of the square runs 5,10 0,10 0,0 5,0, whereas the open shape ends one piece at 0,10
  // and starts another at 0,0.
  const Case cases[] = {
      {"OpenTwoEdges",
       {{0, 0}, {10, 0}, {10, 10}},
       false,
       {5, -1},
       {5, 1},
       0,
       "open 0,0 5,0 | open 5,0 10,0 10,10"},
      {"OpenThreeEdges",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       false,
       {5, -1},
       {5, 1},
       0,
       "open 5,0 10,0 10,10 5,10 | open 5,10 0,10 | open 0,0 5,0"},
      {"ClosedSquareClosedPieces",
       kSquare,
       true,
       {5, -1},
       {5, 1},
       1,
       "closed 5,0 10,0 10,10 5,10 | closed 0,0 5,0 5,10 0,10"},
      {"ClosedSquareOpenArcs",
       kSquare,
       true,
       {5, -1},
       {5, 1},
       0,
       "open 5,0 10,0 10,10 5,10 | open 5,10 0,10 0,0 5,0"},
      {"LineDownwardsSameCuts",
       kSquare,
       true,
       {5, 1},
       {5, -1},
       1,
       "closed 5,0 10,0 10,10 5,10 | closed 0,0 5,0 5,10 0,10"},
      {"MissingLine", kSquare, true, {20, -1}, {20, 1}, 1, ""},
      {"ZeroLengthRay", kSquare, true, {5, 5}, {5, 5}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TShape shape = MakeShape(c.points, c.closed);
    const TSet set = Split(shape.get(), c.a, c.b, c.mode);
    // A line that misses the shape, or two equal points that give no line, still yields a set,
    // with no pieces in it; the uncut shape is not returned as a piece.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Describe(set.get(), 0), c.expected);
  }
}

TEST(PrxShpSplitByRay, UShapeArmsAreCutOffWithAreaFifty) {
  const TShape u = MakeShape(kUShape, true);
  const TSet set = Split(u.get(), {-1, 15}, {31, 15}, 1);
  uint32_t n = 0;
  ASSERT_EQ(PrxShpSetGetSize(set.get(), &n), kPrxOk);
  ASSERT_EQ(n, 3u);
  std::vector<double> areas;
  for (uint32_t i = 0; i < n; ++i) {
    PRX_HSHP piece = nullptr;
    PrxShpSetGetShape(set.get(), i, &piece, nullptr);
    EXPECT_EQ(PrxShpCheckFlags(piece, kPrxShapeClosed), kPrxOk);
    areas.push_back(AreaOf(piece));
  }
  // Each arm above y = 15 is 10 wide and 5 high, hence 50; the body keeps 500 - 100 = 400. The
  // right arm comes first, then the left one, then the body.
  EXPECT_NEAR(areas[0], 50, 1e-9);
  EXPECT_NEAR(areas[1], 50, 1e-9);
  EXPECT_NEAR(areas[2], AreaOf(u.get()) - 100, 1e-9);
  EXPECT_EQ(Describe(set.get(), 3),
            "closed 30.000,15.000 30.000,20.000 20.000,20.000 20.000,15.000 | "
            "closed 10.000,15.000 10.000,20.000 0.000,20.000 0.000,15.000 | "
            "closed 0.000,0.000 30.000,0.000 30.000,15.000 20.000,15.000 20.000,10.000 10.000,10.000 "
            "10.000,15.000 0.000,15.000");
}

TEST(PrxShpSplitByRay, TheDiagonalOfASquareGivesTwoTriangles) {
  // The line runs through two corners: each corner is met by both edges at it, and counts once.
  const TShape square = MakeShape(kSquare, true);
  // Four edges touch the line but only two cut points result, and both corners appear in each
  // triangle.
  const TSet set = Split(square.get(), {0, 0}, {10, 10}, 1);
  EXPECT_EQ(Describe(set.get(), 0), "closed 0,0 10,0 10,10 | closed 0,0 10,10 0,10");
}

// Lines along edges and through a reflex corner: the L-shape split along x = 5 gave a piece with the
// edge (5,5)-(5,10) walked there and back, along y = 5 a one-vertex "closed" piece. An edge on the
// line now goes with the piece it bounds, and a corner that only touches the line from outside the
// piece's side parts that side's pieces.
TEST(PrxShpSplitByRay, LinesAlongEdgesAndThroughCorners) {
  const std::vector<PRX_XY> lShape = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  const std::vector<PRX_XY> notchTip = {{0, 0}, {10, 0}, {10, 4}, {5, 5}, {10, 6}, {10, 10}, {0, 10}};
  // The edge from (5,5) to (5,10) lies on the line and bounds the left piece, so that piece keeps
  // (5,5) as a vertex although it is on a straight side. The areas are 25 on the right and 50 on
  // the left.
  const std::string lVertical = "closed 5.000,0.000 10.000,0.000 10.000,5.000 5.000,5.000 | "
                                "closed 0.000,0.000 5.000,0.000 5.000,5.000 5.000,10.000 0.000,10.000";
  // Here the edge from (10,5) to (5,5) lies on the line and goes with the lower piece; the only
  // new vertex is (0,5).
  const std::string lHorizontal = "closed 5.000,5.000 5.000,10.000 0.000,10.000 0.000,5.000 | "
                                  "closed 0.000,0.000 10.000,0.000 10.000,5.000 5.000,5.000 0.000,5.000";
  struct Case {
    const char* name;
    std::vector<PRX_XY> points;
    PRX_XY a;
    PRX_XY b;
    std::string expected;
  };
  // Reversing the line must not change the pieces or their order. At the notch tip (5,5) the right
  // side falls into two pieces, while the left one stays whole and keeps the tip as a vertex. A
  // line along an outer edge has the whole square on one side, so the set is empty.
  const Case cases[] = {
      {"LAlongX5", lShape, {5, -1}, {5, 1}, lVertical},
      {"LAlongX5Downwards", lShape, {5, 1}, {5, -1}, lVertical},
      {"LAlongY5", lShape, {-1, 5}, {1, 5}, lHorizontal},
      {"LAlongY5Leftwards", lShape, {1, 5}, {-1, 5}, lHorizontal},
      {"ReflexCornerTouchingTheLine", notchTip, {5, -1}, {5, 1},
       "closed 5.000,0.000 10.000,0.000 10.000,4.000 5.000,5.000 | "
       "closed 5.000,5.000 10.000,6.000 10.000,10.000 5.000,10.000 | "
       "closed 0.000,0.000 5.000,0.000 5.000,5.000 5.000,10.000 0.000,10.000"},
      {"AlongAnOuterEdgeNothingToSplit", kSquare, {0, -1}, {0, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TShape shape = MakeShape(c.points, true);
    const TSet set = Split(shape.get(), c.a, c.b, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Describe(set.get(), 3), c.expected);
  }
}

TEST(PrxShpSplitByRay, RefusesBadArguments) {
  const TShape one = MakeShape({{1, 1}}, false);
  PRX_XY a{0, 0};
  PRX_XY b{1, 1};
  // Starts as a non-null address that is no set, so that the null check below proves a refused
  // call clears its output.
  PRX_HSHPSET set = reinterpret_cast<PRX_HSHPSET>(&a);
  EXPECT_EQ(PrxShpSplitByRay(one.get(), &a, &b, 0, &set), kPrxTooFewForEdges);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(PrxShpSplitByRay(nullptr, &a, &b, 0, &set), kPrxInvalidArg);
  EXPECT_EQ(PrxShpSplitByRay(one.get(), nullptr, &b, 0, &set), kPrxInvalidArg);
  EXPECT_EQ(PrxShpSplitByRay(one.get(), &a, &b, 0, nullptr), kPrxInvalidArg);
}

TEST(PrxShpSplitByRay, AFailedAllocationLeavesNothing) {
  const TShape u = MakeShape(kUShape, true);
  int failures = 0;
  // Each round fails a later allocation, until n exceeds the number a split makes and the call
  // succeeds; the 100 only keeps the loop finite.
  for (uint32_t n = 1; n < 100; ++n) {
    Fundal::FailNthAllocation(n);
    PRX_XY a{-1, 15};
    PRX_XY b{31, 15};
    PRX_HSHPSET set = nullptr;
    const int32_t rc = PrxShpSplitByRay(u.get(), &a, &b, 1, &set);
    // Switches the failure off before the set is freed or anything is checked, since a split that
    // needs fewer than n allocations leaves it pending.
    Fundal::FailNthAllocation(0);
    if (rc == kPrxOk) {
      PrxShpSetFree(set);
      break;
    }
    ++failures;
    EXPECT_EQ(rc, kPrxOutOfMemory);
    EXPECT_EQ(set, nullptr);
  }
  // Guards against a loop that succeeds at once and so tests no failure path at all.
  EXPECT_GE(failures, 4);
}

TEST(PrxShpSplitByRay, NoExceptionLeavesWhenMemoryRunsOut) {
  // A failed allocation answers kPrxOutOfMemory, or kPrxOk when the work could do without it (a sort
  // without its buffer): then the pieces must be the same.
  struct TResult {
    int32_t code;
    uint32_t pieces;
    double perimeter;
  };
  const TShape u = MakeShape(kUShape, true);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    TResult whole{};
    Fundal::Testing::ForEveryNewFailure(
        [&] {
          PRX_XY a{-1, 15};
          PRX_XY b{31, 15};
          PRX_HSHPSET set = nullptr;
          // The counts start at zero, so a run that fails and gets no set reports no pieces and no
          // length.
          TResult r{PrxShpSplitByRay(u.get(), &a, &b, mode, &set), 0, 0.0};
          PrxShpSetGetSize(set, &r.pieces);
          for (uint32_t i = 0; i < r.pieces; ++i) {
            PRX_HSHP piece = nullptr;
            double perimeter = 0;
            PrxShpSetGetShape(set, i, &piece, nullptr);
            PrxShpCalcPerimeter(piece, &perimeter, 1);
            r.perimeter += perimeter;
          }
          PrxShpSetFree(set);
          return r;
        },
        [&](const TResult& r, uint32_t failing) {
          // Zero marks the run in which nothing was made to fail; its code is checked after the
          // loop, because this callback alone would also accept running out of memory.
          if (failing == 0) whole = r;
          EXPECT_TRUE(r.code == kPrxOk || r.code == kPrxOutOfMemory) << r.code;
          if (r.code == kPrxOk) {
            EXPECT_EQ(r.pieces, mode == 1 ? 3u : 4u);
            // The outline is 120 long and the four arcs of mode 0 cover it once. Closed pieces add
            // the two cuts of length 10, each walked by the pieces on both sides: 120 + 2 * 20 =
            // 160, or 30 + 30 + 100 piece by piece.
            EXPECT_NEAR(r.perimeter, mode == 1 ? 160.0 : 120.0, 1e-9);
          }
        });
    EXPECT_EQ(whole.code, kPrxOk);
  }
}

TEST(PrxShpFndSplitRay, FindsTheLineOfAQuarterOfTheSquare) {
  const TShape square = MakeShape(kSquare, true);
  PRX_XY p1{0, 0};
  PRX_XY p2{0, 1};
  double area = 0;
  // With mode 1 the target is a fraction of the area: a quarter of 100 is 25. Side 1 measures left
  // of the upward direction, so the line stands at x = 25 / 10 = 2.5. p1 and p2 give the direction
  // going in and come back as the points where the line meets the square.
  ASSERT_EQ(PrxShpFndSplitRay(square.get(), 1, &p1, &p2, 0.25, 1, &area, 60), kPrxOk);
  EXPECT_NEAR(p1.x, 2.5, 1e-6);
  EXPECT_NEAR(p2.x, 2.5, 1e-6);
  EXPECT_NEAR(p1.y, 0, 1e-9);
  EXPECT_NEAR(p2.y, 10, 1e-9);
  EXPECT_NEAR(area, 25, 1e-6);
}

TEST(PrxShpFndSplitRay, SideZeroGivesTheAreaRightOfTheLine) {
  // A slanted direction: the right part of the line from p1 to p2 is to have area 30 (an absolute
  // target, mode 0); it ends within the tolerance of that, and the line keeps its direction.
  const TShape square = MakeShape(kSquare, true);
  PRX_XY p1{0, 0};
  PRX_XY p2{1, 2};
  double area = 0;
  // A line of slope 2 from (c,0) to (c + 5,10) leaves 100 - 10 * (c + 2.5) on its right, which is
  // 30 for c = 4.5, so it should run from about (4.5,0) to (9.5,10).
  ASSERT_EQ(PrxShpFndSplitRay(square.get(), 0, &p1, &p2, 30, 0, &area, 100), kPrxOk);
  EXPECT_NEAR(area, 30, 1e-6);
  EXPECT_NEAR((p2.y - p1.y) / (p2.x - p1.x), 2.0, 1e-9);
  const TSet pieces = Split(square.get(), p1, p2, 1);
  uint32_t n = 0;
  PrxShpSetGetSize(pieces.get(), &n);
  ASSERT_EQ(n, 2u);
  PRX_HSHP first = nullptr;
  PRX_HSHP second = nullptr;
  PrxShpSetGetShape(pieces.get(), 0, &first, nullptr);
  PrxShpSetGetShape(pieces.get(), 1, &second, nullptr);
  // Splitting along the line found checks the reported area independently. The parts are 30 and
  // 70, so taking the smaller one avoids relying on the order of the pieces.
  const double smaller = std::min(AreaOf(first), AreaOf(second));
  EXPECT_NEAR(smaller, 30, 1e-5);
}

TEST(PrxShpFndSplitRay, RefusesBadArguments) {
  const TShape square = MakeShape(kSquare, true);
  const TShape line = MakeShape({{0, 0}, {1, 0}}, true);
  const TShape flat = MakeShape({{0, 0}, {1, 0}, {2, 0}}, true);
  PRX_XY p1{0, 0};
  PRX_XY p2{0, 1};
  EXPECT_EQ(PrxShpFndSplitRay(square.get(), 1, &p1, &p2, 0.0, 1, nullptr, 10), kPrxInvalidArg);
  // The same point twice gives no direction to search in.
  EXPECT_EQ(PrxShpFndSplitRay(square.get(), 1, &p1, &p1, 0.5, 1, nullptr, 10), kPrxInvalidArg);
  EXPECT_EQ(PrxShpFndSplitRay(line.get(), 1, &p1, &p2, 0.5, 1, nullptr, 10), kPrxTooFewVertices);
  // Three vertices satisfy the vertex count, but they lie on one line, so there is no area to
  // divide.
  EXPECT_EQ(PrxShpFndSplitRay(flat.get(), 1, &p1, &p2, 0.5, 1, nullptr, 10), kPrxAreaTooSmall);
  EXPECT_EQ(PrxShpFndSplitRay(square.get(), 1, nullptr, &p2, 0.5, 1, nullptr, 10), kPrxInvalidArg);
}

} // namespace
} // namespace Polyrex
