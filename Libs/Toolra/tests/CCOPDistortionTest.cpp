/*
 * Checks how CCOPDistortion carries points from one quadrilateral to another, with corners set by
 * default, by SetPoints or by constructor. Correct reports success in its return value and writes
 * the point to its second argument, so the mapping tests assert the answer before they compare
 * coordinates.
 */
#include "Toolra/CCOPDistortion.h"

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using Fundal::T_POINT2D;

TEST(CCOPDistortionCorrect, DefaultIsTheIdentityOnTheUnitSquare) {
  const CCOPDistortion identity;
  for (T_POINT2D p : {T_POINT2D{0, 0}, T_POINT2D{1, 1}, T_POINT2D{0.3, 0.8}, T_POINT2D{0.5, 0}}) {
    // None of the expected points is (-1, -1), so an output left unwritten would fail the
    // comparison.
    T_POINT2D out{-1, -1};
    ASSERT_TRUE(identity.Correct(p, out));
    EXPECT_NEAR(out.x, p.x, 1e-15);
    EXPECT_NEAR(out.y, p.y, 1e-15);
  }
}

TEST(CCOPDistortionCorrect, MapsBetweenQuadrilaterals) {
  CCOPDistortion d;
  d.SetPoints({0, 0}, {1, 0}, {1, 1}, {0, 1}, {10, 10}, {30, 10}, {30, 20}, {10, 20});
  T_POINT2D out{};
  ASSERT_TRUE(d.Correct({0.5, 0.5}, out));
  // The target spans x 10 to 30 and y 10 to 20, so the middle is 10 + 0.5 * 20 = 20 and 10 + 0.5 *
  // 10 = 15.
  EXPECT_NEAR(out.x, 20, 1e-12);
  EXPECT_NEAR(out.y, 15, 1e-12);
}

TEST(CCOPDistortionCorrect, CornersAndCentreOfANonParallelogram) {
  const T_POINT2D p[4] = {{0, 0}, {4, 0.5}, {3.5, 3}, {-0.5, 2}};
  const T_POINT2D q[4] = {{100, 100}, {140, 100}, {140, 130}, {100, 130}};
  CCOPDistortion d;
  d.SetPoints(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    T_POINT2D out{};
    ASSERT_TRUE(d.Correct(p[k], out));
    EXPECT_NEAR(out.x, q[k].x, 1e-9);
    EXPECT_NEAR(out.y, q[k].y, 1e-9);
  }
  // The bilinear centre of the source goes to the centre of the destination.
  const T_POINT2D centre{(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4};
  T_POINT2D out{};
  ASSERT_TRUE(d.Correct(centre, out));
  EXPECT_NEAR(out.x, 120, 1e-9);
  EXPECT_NEAR(out.y, 115, 1e-9);
}

TEST(CCOPDistortionCorrect, NoRealCoordinatesAnswersFalse) {
  const T_POINT2D dot{2, 2};
  const CCOPDistortion collapsed(dot, dot, dot, dot); // every coefficient is 0: no root
  T_POINT2D out{-1, -1};
  EXPECT_FALSE(collapsed.Correct({3, 3}, out));
  // A refused point leaves x as the caller set it.
  EXPECT_EQ(out.x, -1);
}

} // namespace
} // namespace Toolra
