/*
 * Checks how a circle in space moves between two descriptions: three points on it, and centre,
 * radius and plane normal. Building from points computes the second description and sets valid.
 * Building from centre, radius and normal places P1, P2 and P3 but leaves valid false until
 * CalcCRNFrom3P has run. The cases also pin down what survives when the points define no circle.
 */
#include "Trigal/TrxCircle3D.h"

#include <cmath>

#include <gtest/gtest.h>

namespace Trigal {
namespace {

TEST(T_CIRCLE3DFrom3P, ThreePointsGiveCentreRadiusAndNormal) {
  const Fundal::T_POINT3D a{1, 0, 0}, b{0, 1, 0}, c{-1, 0, 0};
  const T_CIRCLE3D circle(&a, &b, &c);
  EXPECT_TRUE(circle.valid);
  EXPECT_EQ(circle.centre, T_VECTOR3D(0, 0, 0));
  EXPECT_EQ(circle.R, 1.0L);
  // The order of the points sets the sign of the normal: counterclockwise seen from +z gives +z,
  // so passing the same points backwards must flip it.
  EXPECT_EQ(circle.plane.Normal(), T_VECTOR3D(0, 0, 1));
  const T_CIRCLE3D reversed(&c, &b, &a);
  EXPECT_EQ(reversed.plane.Normal(), T_VECTOR3D(0, 0, -1));

  // A tilted circle of radius 5 around (1, 2, 3): the other constructors agree.
  const Fundal::T_POINT3D pts[3] = {{6, 2, 3}, {1, 2, 8}, {-4, 2, 3}};
  const T_CIRCLE3D fromArray(pts);
  const T_CIRCLE3D fromNine(6, 2, 3, 1, 2, 8, -4, 2, 3);
  for (const T_CIRCLE3D* k : {&fromArray, &fromNine}) {
    EXPECT_TRUE(k->valid);
    EXPECT_EQ(k->centre, T_VECTOR3D(1, 2, 3));
    EXPECT_EQ(k->R, 5.0L);
    EXPECT_EQ(k->plane.Normal(), T_VECTOR3D(0, -1, 0));
  }
}

TEST(T_CIRCLE3DFrom3P, DegeneratePointsLeaveTheCircleAsItWas) {
  struct Case {
    const char* name;
    Fundal::T_POINT3D p1, p2, p3;
  };
  const Case cases[] = {{"Collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
                        {"TwoEqual", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}},
                        {"AllEqual", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
                        // den = 1e-12: points 1e-3 apart are below the area threshold.
                        {"Tiny", {0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_CIRCLE3D fresh(&c.p1, &c.p2, &c.p3);
    EXPECT_FALSE(fresh.valid);
    EXPECT_EQ(fresh.R, 0.0L);
    EXPECT_EQ(fresh.centre, T_VECTOR3D());

    // Starts from a good circle of radius 5, then swaps in the bad points. A failed recalculation
    // may clear valid but must not touch R, centre or the normal, so callers have to test valid
    // before using them.
    T_CIRCLE3D kept(6, 2, 3, 1, 2, 8, -4, 2, 3);
    kept.P1 = c.p1;
    kept.P2 = c.p2;
    kept.P3 = c.p3;
    kept.CalcCRNFrom3P();
    EXPECT_FALSE(kept.valid);
    EXPECT_EQ(kept.R, 5.0L);
    EXPECT_EQ(kept.centre, T_VECTOR3D(1, 2, 3));
    EXPECT_EQ(kept.plane.Normal(), T_VECTOR3D(0, -1, 0));
  }
}

TEST(T_CIRCLE3DFromCRN, PointsLieOnTheCircleAndGiveItBack) {
  struct Case {
    const char* name;
    bool hasNormal;
    Fundal::T_POINT3D normal;
    T_VECTOR3D unitNormal;
  };
  const double r3 = 1.0 / std::sqrt(3.0);
  // Without a normal the circle lies flat, facing +z. The given normals need not have unit length:
  // {0, 0, -2} must act as {0, 0, -1}.
  const Case cases[] = {{"Horizontal", false, {}, {0, 0, 1}},
                        {"Down", true, {0, 0, -2}, {0, 0, -1}},
                        {"Diagonal", true, {1, 1, 1}, {r3, r3, r3}},
                        {"OppositeAxes", true, {1, -1, 0}, {M_SQRT1_2, -M_SQRT1_2, 0}},
                        {"Skew", true, {0.3, -2, 5}, T_VECTOR3D(0.3, -2, 5).Normalized()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_CIRCLE3D circle(1, -2, 0.5, 3, c.hasNormal ? &c.normal : nullptr);
    EXPECT_FALSE(circle.valid);
    EXPECT_EQ(circle.centre, T_VECTOR3D(1, -2, 0.5));
    EXPECT_EQ(circle.R, 3.0L);
    for (const T_VECTOR3D& p : {circle.P1, circle.P2, circle.P3}) {
      EXPECT_NEAR(static_cast<double>(p.Distance(circle.centre)), 3.0, 1e-12);
      EXPECT_NEAR(static_cast<double>((p - circle.centre).Dot(c.unitNormal)), 0.0, 1e-12);
    }
    // The round trip compares the normal with its sign, so P1, P2 and P3 must run counterclockwise
    // around the given normal, not merely lie on the circle.
    T_CIRCLE3D back = circle;
    back.CalcCRNFrom3P();
    ASSERT_TRUE(back.valid);
    EXPECT_NEAR(static_cast<double>(back.R), 3.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(back.centre.Distance(circle.centre)), 0.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(back.plane.Normal().Distance(c.unitNormal)), 0.0, 1e-12);
  }
}

TEST(T_CIRCLE3DDefault, IsAnInvalidCircleOnTheGround) {
  const T_CIRCLE3D circle;
  EXPECT_FALSE(circle.valid);
  EXPECT_EQ(circle.R, 0.0L);
  EXPECT_EQ(circle.plane.Normal(), T_VECTOR3D(0, 0, 1));
  EXPECT_EQ(circle.plane.d, 0.0);
  EXPECT_EQ(circle.P3, T_VECTOR3D());
}

} // namespace
} // namespace Trigal
