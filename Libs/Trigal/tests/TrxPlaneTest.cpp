/*
 * Checks planes stored as a normal and an offset d, with distance measured as d minus the dot
 * product of normal and point. Planes are built from a height, three points, or a point and a
 * normal, then used for distances, projections and intersections with other planes and rays. Much
 * of the checking concerns failure: which outputs and fields change, and which keep their old
 * values.
 */
#include "Trigal/TrxPlane.h"

#include <gtest/gtest.h>

namespace Trigal {
namespace {

TEST(T_PLANEDistance, PositiveOnTheSideOppositeToTheNormal) {
  const T_PLANE plane(5.0);
  EXPECT_EQ(plane.Normal(), T_VECTOR3D(0, 0, 1));
  EXPECT_EQ(plane.d, 5.0);
  EXPECT_TRUE(plane.IsOK());
  // d is 5 and the point's height 7, so 5 - 7 = -2: points on the side the normal faces get
  // negative distances.
  EXPECT_EQ(plane.Distance({0, 0, 7}), -2.0L);
  EXPECT_EQ(plane.Distance({0, 0, 2}), 3.0L);
  EXPECT_EQ(plane.Distance({3, -8, 5}), 0.0L);
  for (const double x : {-3.0, 0.0, 11.5}) EXPECT_EQ(plane.ZFromXY(x, -x), 5.0L);

  // A tilted plane: the normal (0, 0, 1) side of the points turned clockwise is below.
  T_PLANE tilted(0.0);
  // The cross product of the two edges is (1, 0, -1), so this normal points downwards.
  ASSERT_TRUE(tilted.From3P({0, 0, 0}, {0, 1, 0}, {1, 0, 1}));
  const T_VECTOR3D n = tilted.Normal();
  EXPECT_LT(tilted.Distance(n * 2.0), 0.0L);
  EXPECT_GT(tilted.Distance(n * -2.0), 0.0L);
}

TEST(T_PLANEFrom3P, BuildsUnitNormalOrFailsOnCollinearPoints) {
  T_PLANE plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(plane.IsOK());
  EXPECT_EQ(plane.Normal(), T_VECTOR3D(0, 0, 1));
  EXPECT_EQ(plane.d, 0.0);

  ASSERT_TRUE(plane.From3P(0, 0, 3, 2, 0, 3, 0, 2, 3));
  EXPECT_EQ(plane.d, 3.0);
  // A failed construction keeps the previous offset, clears validity and leaves a zero normal.
  EXPECT_FALSE(plane.From3P({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
  EXPECT_FALSE(plane.IsOK());
  EXPECT_EQ(plane.Normal(), T_VECTOR3D());
  EXPECT_EQ(plane.d, 3.0);
  // The three points are stored even when they define no plane, so pts and d can then belong to
  // different planes.
  EXPECT_EQ(plane.pts[2], T_VECTOR3D(2, 2, 2));
}

TEST(T_PLANEFromPtAndNormal, KeepsTheNormalAsGiven) {
  T_PLANE plane(0.0);
  ASSERT_TRUE(plane.FromPtAndNormal({1, 1, 1}, {0, 0, 2}));
  EXPECT_EQ(plane.Normal(), T_VECTOR3D(0, 0, 2));
  // d is the dot product with the normal as given: (1, 1, 1) with (0, 0, 2) gives 2, although the
  // plane lies at height 1. d equals the height only for a unit normal.
  EXPECT_EQ(plane.d, 2.0);
  EXPECT_FALSE(plane.FromPtAndNormal({1, 1, 1}, {0, 0, 0}));
  EXPECT_FALSE(plane.IsOK());
}

TEST(T_PLANECopy, CopiesTheWholeFlagsWord) {
  T_PLANE source({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // Sets an extra bit that must survive both the copy constructor and the assignment below.
  source.flags |= 0x80000000u;
  const T_PLANE copy(&source);
  EXPECT_EQ(copy.flags, source.flags);
  EXPECT_EQ(copy.pts[1], source.pts[1]);
  T_PLANE target(9.0);
  EXPECT_FALSE(target.FromOther(nullptr));
  EXPECT_EQ(target.d, 9.0);
  target = source;
  EXPECT_EQ(target.flags, source.flags);
}

TEST(T_PLANEIntersect, TwoPlanesMeetInALine) {
  const T_PLANE x1({1, 0, 0}, {1, 1, 0}, {1, 0, 1});
  const T_PLANE y2({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
  T_VECTOR3D point, dir;
  ASSERT_TRUE(x1.Intersect(y2, point, dir));
  EXPECT_EQ(point, T_VECTOR3D(1, 2, 0));
  // The direction follows the order of the operands: x cross y is +z.
  EXPECT_EQ(dir, T_VECTOR3D(0, 0, 1));

  // A line along the dominant x axis: its point has x = 0 and lies on both planes.
  const T_PLANE tiltedY({0, 1, 0}, {1, 1, 0}, {0, 2, 1});
  const T_PLANE z3(3.0);
  // The tilted plane is z = y - 1, so at z = 3 the line runs through (0, 4, 3).
  ASSERT_TRUE(tiltedY.Intersect(z3, point, dir));
  EXPECT_EQ(point.x, 0.0);
  EXPECT_NEAR(static_cast<double>(tiltedY.Distance(point)), 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(z3.Distance(point)), 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(dir.x), 1.0, 1e-15);

  // Parallel planes: false, point untouched, dir the raw (zero) cross product.
  point = {7, 7, 7};
  EXPECT_FALSE(T_PLANE(1.0).Intersect(T_PLANE(4.0), point, dir));
  EXPECT_EQ(point, T_VECTOR3D(7, 7, 7));
  EXPECT_EQ(dir, T_VECTOR3D());

  // An invalid plane: false, both untouched.
  T_PLANE broken(0.0);
  broken.From3P({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  dir = {5, 5, 5};
  // The filled-in point and dir show that validity is tested before either output is written,
  // unlike the parallel case, which does write dir.
  EXPECT_FALSE(x1.Intersect(broken, point, dir));
  EXPECT_EQ(dir, T_VECTOR3D(5, 5, 5));
}

TEST(T_PLANEIntersect, RayMeetsPlane) {
  struct Case {
    const char* name;
    T_VECTOR3D dir;
    int bothWays;
    bool ok;
    T_VECTOR3D out;
  };
  // The slanted ray drops 2 per step from height 10, so t = 5 gives (5, 10, 0). The opposite ray
  // needs t = -10, which is accepted only with bothWays set. A slope of 1e-11 already counts as
  // parallel.
  const Case cases[] = {
      {"Towards", {0, 0, -1}, 0, true, {0, 0, 0}},
      {"AwayOneWay", {0, 0, 1}, 0, false, {0, 0, 0}},
      {"AwayBothWays", {0, 0, 1}, 1, true, {0, 0, 0}},
      {"Parallel", {1, 0, 0}, 1, false, {0, 0, 0}},
      {"NearlyParallel", {1, 0, 1e-11}, 1, false, {0, 0, 0}},
      {"Slanted", {1, 2, -2}, 0, true, {5, 10, 0}}};
  const T_PLANE ground(0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at nonzero values because a miss must reset the output to zero, not leave it alone.
    Fundal::T_POINT3D out{9, 9, 9};
    EXPECT_EQ(ground.Intersect(T_RAY3D{{0, 0, 10}, c.dir}, out, c.bothWays), c.ok);
    EXPECT_EQ(T_VECTOR3D(out), c.out);
  }
  // An origin on the plane is accepted (t = 0).
  Fundal::T_POINT3D out{};
  EXPECT_TRUE(ground.Intersect(T_RAY3D{{2, 3, 0}, {0, 0, 1}}, out, 0));
  EXPECT_EQ(T_VECTOR3D(out), T_VECTOR3D(2, 3, 0));
}

TEST(T_PLANEIntersect, RayUsesThePlaneOfPointAndNormal) {
  // The defining points stay those of the height-0 plane; the ray must still meet z = 4.
  T_PLANE plane(0.0);
  ASSERT_TRUE(plane.FromPtAndNormal({0, 0, 4}, {0, 0, 3}));
  Fundal::T_POINT3D out{};
  // Here d is 4 * 3 = 12 with a normal of length 3. The ray falls from 10 by 2 per step and meets
  // z = 4 at t = 3.
  ASSERT_TRUE(plane.Intersect(T_RAY3D{{1, 1, 10}, {0, 0, -2}}, out, 0));
  EXPECT_EQ(T_VECTOR3D(out), T_VECTOR3D(1, 1, 4));
}

TEST(T_PLANEIsParallelTo, StrictToleranceAndProjection) {
  const T_PLANE a(1.0), b(2.0);
  // Equal normals differ by 0, and the comparison is strict, so a tolerance of 0 rejects even
  // identical directions.
  EXPECT_FALSE(a.IsParallelTo(b, 0.0));
  EXPECT_TRUE(a.IsParallelTo(b, 1e-9));
  const T_PLANE wall({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_FALSE(a.IsParallelTo(wall, 0.5));
  EXPECT_EQ(T_PLANE(2.0).PrjPtOnPlane({3, 4, 9}), T_VECTOR3D(3, 4, 2));
  EXPECT_EQ(wall.PrjPtOnPlane({-3, 4, 9}), T_VECTOR3D(0, 4, 9));
}

} // namespace
} // namespace Trigal
