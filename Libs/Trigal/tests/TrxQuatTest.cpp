/*
 * Checks quaternion and matrix code in two ways: small cases whose results can be worked out by
 * hand, then up to 500 random rotations compared with Eigen. The random test feeds one quaternion
 * through matrix, axis-angle, Euler, slerp and product conversions, so a disagreement in sign or
 * multiplication order shows up against Eigen or in a round trip. Results are mostly compared
 * component by component, which makes the sign of a quaternion matter even though q and -q are the
 * same rotation.
 */
#include "Trigal/TrxQuat.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <numbers>
#include <random>

namespace Trigal {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares with sign, so -q fails where q passes. A tolerance of 0 demands exact equality.
void ExpectQuat(const T_QUAT& q, double x, double y, double z, double w, double tol = 1e-12) {
  EXPECT_NEAR(q.x, x, tol);
  EXPECT_NEAR(q.y, y, tol);
  EXPECT_NEAR(q.z, z, tol);
  EXPECT_NEAR(q.w, w, tol);
}

// Scaling only ever lengthens: (0.3, 0, 0, 0.4) has length 0.5 and doubles to (0.6, 0, 0, 0.8),
// while length 5 stays as it is. For a length near zero only w is set to 1 and the tiny x is kept.
TEST(TQuatNormalize, ThresholdsAsDocumented) {
  struct Case {
    const char* name;
    T_QUAT in;
    T_QUAT out;
  };
  const Case cases[] = {
      {"LongerThanOneUnchanged", {0, 0, 0, 2}, {0, 0, 0, 2}},
      {"ShortScaled", {0, 0, 0, 0.5}, {0, 0, 0, 1}},
      {"TinySetsW", {1e-7, 0, 0, 0}, {1e-7, 0, 0, 1}},
      {"ThreeFourFive", {0, 3, 0, 4}, {0, 3, 0, 4}},
      {"HalfUnit", {0.3, 0, 0, 0.4}, {0.6, 0, 0, 0.8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_QUAT n = c.in.NormalizedCopy();
    ExpectQuat(n, c.out.x, c.out.y, c.out.z, c.out.w, 1e-15);
  }
}

TEST(TQuatIdentity, GivesIdentityMatricesAndZeroAngle) {
  ExpectQuat(T_QUAT::IDENTITY, 0, 0, 0, 1, 0);
  T_MAT4 m(T_QUAT(0, 0, 0, 0));
  T_MAT4 fromIdentity(T_QUAT::IDENTITY);
  T_QUAT::IDENTITY.ToMatrix(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
      EXPECT_EQ(fromIdentity(r, c), r == c ? 1.0 : 0.0);
      // An all-zero quaternion describes no rotation, yet the constructor has to turn it into the
      // identity matrix.
      EXPECT_EQ(T_MAT4(T_QUAT(0, 0, 0, 0))(r, c), r == c ? 1.0 : 0.0);
    }
  Fundal::T_POINT3D axis;
  // Starts away from 0, so the check below fails unless the call writes the angle.
  double angle = 1;
  T_QUAT::IDENTITY.ToAxisRotation(&axis, &angle);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(axis.x, 1.0);
}

TEST(TQuatRotate, QuarterTurnAboutZMapsXToY) {
  T_QUAT q = T_QUAT::IDENTITY;
  q.FromAxisRotation({0, 0, 1}, kPi / 2);
  // A quarter turn is stored as (0, 0, sin 45°, cos 45°). The matrix acts on column vectors, so
  // the image of the x axis is its first column.
  T_MAT4 m(T_QUAT::IDENTITY);
  q.ToMatrix(m);
  EXPECT_NEAR(m(0, 0) * 1, 0.0, 1e-15); // (1,0,0) -> first column
  EXPECT_NEAR(m(1, 0), 1.0, 1e-15);
  const T_VECTOR3D p = q * Fundal::T_POINT3D{1, 0, 0};
  EXPECT_NEAR(p.x, 0.0, 1e-15);
  EXPECT_NEAR(p.y, 1.0, 1e-15);
  EXPECT_NEAR(p.z, 0.0, 1e-15);
}

TEST(TQuatSlerp, HalfwayAndNearlyEqual) {
  T_QUAT quarter = T_QUAT::IDENTITY;
  quarter.FromAxisRotation({1, 0, 0}, kPi / 2);
  T_QUAT q = T_QUAT::IDENTITY;
  q.Slerp(0.5, quarter, false);
  // Halfway to a 90° turn is a 45° turn, and a quaternion holds half of its angle, hence pi / 8.
  ExpectQuat(q, std::sin(kPi / 8), 0, 0, std::cos(kPi / 8));
  T_QUAT near = T_QUAT::IDENTITY;
  near.FromAxisRotation({1, 0, 0}, 5e-5); // half-angle difference well below 1e-4
  T_QUAT start = T_QUAT::IDENTITY;
  // True interpolation would give x of about 0.7 * 2.5e-5 = 1.75e-5. The exact comparison below
  // demands that the start stays untouched instead.
  start.Slerp(0.7, near, true);
  ExpectQuat(start, 0, 0, 0, 1, 0);
}

// Equality has a tolerance, with the limit somewhere between 5e-7 and 1.5e-6, and one component
// beyond it is enough to differ. Such equality is not transitive.
TEST(TQuatEquality, ComponentsDifferingBy1e6AreNotEqual) {
  EXPECT_TRUE(T_QUAT(0, 0, 0, 1) == T_QUAT(0, 0, 5e-7, 1));
  EXPECT_TRUE(T_QUAT(0, 0, 0, 1) != T_QUAT(0, 0, 1.5e-6, 1));
  EXPECT_TRUE(T_QUAT(0, 0, 0, 1) != T_QUAT(0, 0, 0, 1 - 2e-6));
}

// Random rotations checked against Eigen: matrix, axis-angle, Euler angles and slerp agree.
TEST(TQuatAgainstEigen, RandomRotationsAgree) {
  std::mt19937 rng(11);
  // The ranges stay inside ±pi / 2 for the middle Euler angle and ±pi for the others, where a
  // rotation has just one such triple. Wider ranges would break the angle round trip below.
  std::uniform_real_distribution<double> u(-1, 1), half(-1.5, 1.5), full(-3.1, 3.1);
  for (int i = 0; i < 500; ++i) {
    Eigen::Vector3d axis(u(rng), u(rng), u(rng));
    // Normalizing a nearly zero vector would give a poorly defined axis, so such a round is
    // skipped.
    if (axis.norm() < 1e-3) continue;
    axis.normalize();
    // Half of at most 3.1 stays below pi / 2, so w is positive and the sign of the quaternion is
    // settled.
    const double angle = full(rng);
    const Eigen::Quaterniond e(Eigen::AngleAxisd(angle, axis));
    T_QUAT q = T_QUAT::IDENTITY;
    q.FromAxisRotation({axis.x(), axis.y(), axis.z()}, angle);
    ExpectQuat(q, e.x(), e.y(), e.z(), e.w(), 1e-12);

    const Eigen::Matrix3d r = e.toRotationMatrix();
    T_MAT4 m(q);
    T_MAT4 m2(T_QUAT::IDENTITY);
    q.ToMatrix(m2);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        EXPECT_NEAR(m(row, col), r(row, col), 1e-12);
        EXPECT_NEAR(m2(row, col), r(row, col), 1e-12);
      }
    T_QUAT back = T_QUAT::IDENTITY;
    back.FromMatrix(m);
    // q and -q give the same matrix, so either sign is a correct answer here.
    EXPECT_TRUE(back == q || back == T_QUAT(-q.x, -q.y, -q.z, -q.w));

    const Eigen::Vector3d p(u(rng), u(rng), u(rng));
    const T_VECTOR3D rotated = q * Fundal::T_POINT3D{p.x(), p.y(), p.z()};
    const Eigen::Vector3d expected = r * p;
    EXPECT_NEAR(rotated.x, expected.x(), 1e-12);
    EXPECT_NEAR(rotated.y, expected.y(), 1e-12);
    EXPECT_NEAR(rotated.z, expected.z(), 1e-12);

    Fundal::T_POINT3D gotAxis;
    double gotAngle;
    q.ToAxisRotation(&gotAxis, &gotAngle);
    T_QUAT again = T_QUAT::IDENTITY;
    // The rebuilt quaternion is compared, not axis and angle, because negating both of those
    // describes the same rotation.
    again.FromAxisRotation(gotAxis, gotAngle);
    EXPECT_TRUE(again == q);

    const double ax = full(rng), ay = half(rng), az = full(rng);
    // The rightmost factor acts first: x, then y, then z.
    const Eigen::Quaterniond euler = Eigen::AngleAxisd(az, Eigen::Vector3d::UnitZ()) *
                                     Eigen::AngleAxisd(ay, Eigen::Vector3d::UnitY()) *
                                     Eigen::AngleAxisd(ax, Eigen::Vector3d::UnitX());
    T_QUAT fromEuler = T_QUAT::IDENTITY;
    fromEuler.FromEulerAngles(ax, ay, az);
    ExpectQuat(fromEuler, euler.x(), euler.y(), euler.z(), euler.w(), 1e-12);
    const T_VECTOR3D angles = fromEuler.ToEulerAngles();
    EXPECT_NEAR(angles.x, ax, 1e-9);
    EXPECT_NEAR(angles.y, ay, 1e-9);
    EXPECT_NEAR(angles.z, az, 1e-9);
    double a1, a2, a3; // the inverse rotation's angles, in reverse order
    T_MAT4(fromEuler).GetEulerAngles(&a1, &a2, &a3);
    // Negating x, y and z inverts a unit quaternion.
    const T_VECTOR3D inverse = T_QUAT(-fromEuler.x, -fromEuler.y, -fromEuler.z, fromEuler.w).ToEulerAngles();
    EXPECT_NEAR(a1, inverse.z, 1e-9);
    EXPECT_NEAR(a2, inverse.y, 1e-9);
    EXPECT_NEAR(a3, inverse.x, 1e-9);

    // Maps the draw from [-1, 1) to [0, 1).
    const double t = (u(rng) + 1) / 2;
    T_QUAT s = q;
    s.Slerp(t, fromEuler, true);
    // Eigen takes the shorter arc by negating the target when the dot product is negative. The
    // call with true must flip that same operand, since signs are compared.
    const Eigen::Quaterniond es = e.slerp(t, euler);
    ExpectQuat(s, es.x(), es.y(), es.z(), es.w(), 1e-9);

    T_QUAT product = q * fromEuler;
    const Eigen::Quaterniond ep = e * euler;
    ExpectQuat(product, ep.x(), ep.y(), ep.z(), ep.w(), 1e-12);
  }
}

TEST(TMat4GetEulerAngles, GimbalLockPutsTheRestIntoTheThirdAngle) {
  // The matrix whose transpose is Rz(0)·Ry(-90°)·Rx(0.4): the first angle is undetermined there.
  T_QUAT inverse = T_QUAT::IDENTITY;
  inverse.FromEulerAngles(0.4, -kPi / 2, 0.0);
  const T_QUAT q(-inverse.x, -inverse.y, -inverse.z, inverse.w);
  double a1 = 9, a2 = 9, a3 = 9;
  T_MAT4(q).GetEulerAngles(&a1, &a2, &a3);
  EXPECT_EQ(a1, 0.0);
  // Near a sine of -1 a rounding error of 1e-16 shifts the angle by about 1e-8, so 1e-12 would be
  // too strict.
  EXPECT_NEAR(a2, -kPi / 2, 1e-7);
  EXPECT_NEAR(a3, 0.4, 1e-7);
  // Null outputs must be accepted; the check is that the call returns.
  T_MAT4(q).GetEulerAngles(nullptr, nullptr, nullptr);
}

} // namespace
} // namespace Trigal
