/*
 * Checks three plane geometry helpers against values worked out by hand: the length of an arc
 * given by three points, the rotation of a point, and the clipping of a segment to a box. The arc
 * and clipping tests walk through tables whose case names are traced on failure. Results come back
 * through output pointers next to a result code, so both are checked, along with the answers to
 * null arguments.
 */
#include "Pictal/GfxUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Fundal/ResultCodes.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

// On the unit circle an arc's length equals its angle, so the expected lengths are written as
// multiples of this.
constexpr double kHalfTurn = std::numbers::pi;

TEST(GfxuCalcArc3PLength, MeasuresTheArcThroughTheThirdPoint) {
  struct Case {
    const char* name;
    T_POINT2D points[3];
    double length;
  };
  // The points are start, end and a point in between that picks the side. From (1, 0) to (0, -1)
  // through (-1, 0) the arc runs the long way, 270 degrees or 1.5 pi. Ends at angles 3 and -3 give
  // 2 pi - 6 through (-1, 0), but 6 through (1, 0).
  const Case cases[] = {
      {"HalfCircleOverTheTop", {{1, 0}, {-1, 0}, {0, 1}}, kHalfTurn},
      {"HalfCircleUnderneath", {{1, 0}, {-1, 0}, {0, -1}}, kHalfTurn},
      {"ThreeQuarters", {{1, 0}, {0, -1}, {-1, 0}}, 1.5 * kHalfTurn},
      {"ShortArcAcrossTheNegativeXAxis",
       {{std::cos(3.0), std::sin(3.0)}, {std::cos(3.0), -std::sin(3.0)}, {-1, 0}},
       2 * kHalfTurn - 6},
      {"LongArcAcrossThePositiveXAxis",
       {{std::cos(3.0), std::sin(3.0)}, {std::cos(3.0), -std::sin(3.0)}, {1, 0}},
       6},
      {"RadiusTwoQuarter", {{2, 0}, {0, 2}, {std::sqrt(2.0), std::sqrt(2.0)}}, kHalfTurn},
      {"EndsStraightAboveAndBelowTheCentre", {{5, 7}, {5, 3}, {7, 5}}, 2 * kHalfTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double length = -1;
    EXPECT_EQ(gfxuCalcArc3PLength(c.points, &length), kOk);
    EXPECT_NEAR(length, c.length, 1e-12);
  }
}

// A failure leaves the output as it was, here at -1, which no arc length could be.
TEST(GfxuCalcArc3PLength, CollinearPointsHaveNoArc) {
  const T_POINT2D points[3] = {{0, 0}, {2, 2}, {1, 1}};
  double length = -1;
  EXPECT_EQ(gfxuCalcArc3PLength(points, &length), kFailed);
  EXPECT_EQ(length, -1.0);
  EXPECT_EQ(gfxuCalcArc3PLength(nullptr, &length), kInvalidArg);
  EXPECT_EQ(gfxuCalcArc3PLength(points, nullptr), kInvalidArg);
}

TEST(GfxuSimpleRot, RotatesAboutTheCentreOrTheOrigin) {
  const T_POINT2D centre{1, 1};
  // Seen from the centre (1, 1) the point lies at (0, -1); a quarter turn takes that to (1, 0), so
  // the result is (2, 1).
  T_POINT2D p{1, 0}, out{};
  EXPECT_EQ(gfxuSimpleRot(&p, kHalfTurn / 2, &out, &centre), kOk);
  EXPECT_NEAR(out.x, 2, 1e-15);
  EXPECT_NEAR(out.y, 1, 1e-15);
  // Input and output are the same point here, so both new coordinates must come from the old pair.
  // Storing x = 0 first and reading it again for y would give 0 instead of 1.
  EXPECT_EQ(gfxuSimpleRot(&p, kHalfTurn / 2, &p, nullptr), kOk);
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);
  EXPECT_EQ(gfxuSimpleRot(nullptr, 1, &out, nullptr), kInvalidArg);
  EXPECT_EQ(gfxuSimpleRot(&p, 1, nullptr, nullptr), kInvalidArg);
}

TEST(GfxuClipLine2Box, PullsEndsOntoTheBox) {
  struct Case {
    const char* name;
    T_POINT2D a, b;
    int32_t answer;
    T_POINT2D aAfter, bAfter;
  };
  // kOk means an end was moved, kNo that nothing changed. In the last case the line y = 2x - 20
  // meets x = 10 at y = 0, so both ends collapse onto (10, 0) and the answer is still kOk.
  const Case cases[] = { // box (0, 0)-(10, 10), given as (10, 10), (0, 0)
      {"FirstEndLeft", {-5, 5}, {5, 5}, kOk, {0, 5}, {5, 5}},
      {"Inside", {1, 2}, {3, 4}, kNo, {1, 2}, {3, 4}},
      {"TouchingTheCorner", {-10, 0}, {20, 30}, kOk, {0, 10}, {0, 10}},
      {"SecondEndAbove", {5, 5}, {7, 15}, kOk, {5, 5}, {6, 10}},
      // The second end follows the first end's new place: the segment is no longer vertical.
      {"EachStepSeesTheEarlierOnes", {-3, 2}, {-3, 8}, kOk, {0, 2}, {0, 2}},
      {"WhollyOutsideLandsOnTheBorder", {20, 20}, {30, 40}, kOk, {10, 0}, {10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT2D a = c.a, b = c.b;
    EXPECT_EQ(gfxuClipLine2Box(10, 10, 0, 0, &a, &b), c.answer);
    EXPECT_DOUBLE_EQ(a.x, c.aAfter.x);
    EXPECT_DOUBLE_EQ(a.y, c.aAfter.y);
    EXPECT_DOUBLE_EQ(b.x, c.bAfter.x);
    EXPECT_DOUBLE_EQ(b.y, c.bAfter.y);
  }
  T_POINT2D a{};
  EXPECT_EQ(gfxuClipLine2Box(0, 0, 1, 1, &a, nullptr), kInvalidArg);
}

} // namespace
} // namespace Pictal
