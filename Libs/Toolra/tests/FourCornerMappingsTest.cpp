/*
 * Checks the mapping from a rectangle into a quadrilateral and the iterative search that goes
 * back. Forward and Inverse each fill a zeroed parameter block from a Quad, and the test then
 * changes single fields before the call. Results come back inside the same block, so the tests
 * preset its output fields with marker values to see whether a failing call wrote to them.
 */
#include "Toolra/FourCornerMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Toolra {
namespace {

using Fundal::T_POINT2D;

struct Quad {
  T_POINT2D k[4];
};
constexpr Quad kUnitSquare{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
constexpr Quad kDoubled{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
constexpr Quad kTrapezoid{{{0, 0}, {4, 0}, {3, 2}, {1, 2}}};

TMapRect2QuadrilParams Forward(const Quad& quad, T_POINT2D input, double width = 1, double height = 1) {
  TMapRect2QuadrilParams p{};
  p.rectWidth = width;
  p.rectHeight = height;
  for (int k = 0; k < 4; ++k) p.corners[k] = quad.k[k];
  p.input = input;
  return p;
}

TEST(dsutMapRect2Quadril, MapsToTheBilinearPoint) {
  struct Case { const char* name; Quad quad; T_POINT2D in, out; };
  // Corners run round the quadrilateral, not row by row. Trapezoid at (0.5, 0.5): the middle of
  // the edge from (0, 0) to (4, 0) is (2, 0), the middle of the opposite edge is (2, 2), and
  // halfway between them lies (2, 1).
  const Case cases[] = {
      {"Doubled", kDoubled, {0.25, 0.5}, {0.5, 1}},
      {"Trapezoid", kTrapezoid, {0.5, 0.5}, {2, 1}},
      {"TrapezoidCorner", kTrapezoid, {1, 1}, {3, 2}},
      {"Extrapolated", kDoubled, {1.5, -1}, {3, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMapRect2QuadrilParams p = Forward(c.quad, c.in);
    ASSERT_TRUE(dsutMapRect2Quadril(p));
    EXPECT_NEAR(p.output.x, c.out.x, 1e-12);
    EXPECT_NEAR(p.output.y, c.out.y, 1e-12);
    // The rectangle is 1 by 1, so the normalised parameters equal the input exactly and need no
    // tolerance.
    EXPECT_EQ(p.outputU, c.in.x);
    EXPECT_EQ(p.outputV, c.in.y);
  }
}

TEST(dsutMapRect2Quadril, DegenerateInputsAnswerFalse) {
  TMapRect2QuadrilParams zeroWidth = Forward(kDoubled, {0.5, 0.5}, 0, 1);
  zeroWidth.output = {7, 7};
  EXPECT_FALSE(dsutMapRect2Quadril(zeroWidth));
  EXPECT_EQ(zeroWidth.output.x, 7); // nothing written

  const Quad collapsed{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
  TMapRect2QuadrilParams point = Forward(collapsed, {0.5, 0.5});
  point.output = {7, 7};
  EXPECT_FALSE(dsutMapRect2Quadril(point));
  // Unlike the zero width above, this failure does overwrite the marker 7, with 0.
  EXPECT_EQ(point.output.x, 0);
  EXPECT_EQ(point.outputU, 0);

  TMapRect2QuadrilParams notANumber = Forward(kDoubled, {std::numeric_limits<double>::quiet_NaN(), 0});
  EXPECT_FALSE(dsutMapRect2Quadril(notANumber));
}

TMapQuadril2RectParams Inverse(const Quad& quad, T_POINT2D target, double tolerance) {
  TMapQuadril2RectParams p{};
  for (int k = 0; k < 4; ++k) p.corners[k] = quad.k[k];
  p.rectWidth = 1;
  p.rectHeight = 1;
  p.tolerance = tolerance;
  p.target = target;
  // The marker lies outside the unit rectangle, so it can't be mistaken for a solution found here.
  p.result = {-7, -7};
  return p;
}

TEST(dsutMapQuadril2Rect, ConvergesOrGivesUp) {
  TMapQuadril2RectParams same = Inverse(kUnitSquare, {0.25, 0.75}, 1e-9);
  ASSERT_TRUE(dsutMapQuadril2Rect(same));
  EXPECT_DOUBLE_EQ(same.result.x, 0.25);
  EXPECT_DOUBLE_EQ(same.result.y, 0.75);

  const Quad stretched{{{0, 0}, {1.5, 0}, {1.5, 1.2}, {0, 1.2}}}; // factors below 2 converge
  TMapQuadril2RectParams mild = Inverse(stretched, {0.3, 0.9}, 1e-9);
  ASSERT_TRUE(dsutMapQuadril2Rect(mild));
  // The solution is the target divided by the factors: 0.3 / 1.5 = 0.2 and 0.9 / 1.2 = 0.75.
  EXPECT_NEAR(mild.result.x, 0.2, 1e-8);
  EXPECT_NEAR(mild.result.y, 0.75, 1e-8);

  // Scaled by 2 the trial point jumps back and forth for ever; the search gives up and writes nothing.
  for (double tolerance : {1e-9, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(tolerance);
    // A solution does exist, at (0.25, 0.75) inside the rectangle; the false answer comes from the
    // search, not from the target.
    TMapQuadril2RectParams jumping = Inverse(kDoubled, {0.5, 1.5}, tolerance);
    EXPECT_FALSE(dsutMapQuadril2Rect(jumping));
    EXPECT_EQ(jumping.result.x, -7);
  }

  TMapQuadril2RectParams zeroHeight = Inverse(kUnitSquare, {0.5, 0.5}, 1e-9);
  zeroHeight.rectHeight = 0;
  EXPECT_FALSE(dsutMapQuadril2Rect(zeroHeight));
}

} // namespace
} // namespace Toolra
