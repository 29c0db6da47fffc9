/*
 * Checks the space vector's products, length and normalisation, the normal of a plane through
 * three points, and the frame built from one vector. The dot product is expected in extended
 * precision, so these tests need a long double wider than a double. Where no direction exists, as
 * for a zero vector or collinear points, the answer is false; the normal and the frame are then
 * written as zero, while SafeNormalize leaves its vector alone.
 */
#include "Trigal/TrxVect3D.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace Trigal {
namespace {

TEST(T_VECTOR3DDot, KeepsExtendedPrecision) {
  // (1 + 2^-30)² = 1 + 2^-29 + 2^-60: the last term is lost when the sum is formed in double.
  const double e = std::ldexp(1.0, -30);
  const T_VECTOR3D v(1.0 + e, 0.0, 0.0);
  EXPECT_EQ(v.Dot(v) - (1.0L + std::ldexp(1.0L, -29)), std::ldexp(1.0L, -60));
}

TEST(T_VECTOR3DLen, DoesNotOverflowForHugeComponents) {
  const T_VECTOR3D v(1e300, 1e300, 0.0);
  // Squaring 1e300 gives 1e600, far beyond a double's largest value of about 1.8e308, so squares
  // summed in double would make the length infinite.
  EXPECT_DOUBLE_EQ(static_cast<double>(v.Len()), std::sqrt(2.0) * 1e300);
  const T_VECTOR3D unit = T_VECTOR3D(1e308, 1e308, 1e308).Normalized();
  EXPECT_DOUBLE_EQ(unit.x, 1.0 / std::sqrt(3.0));
}

TEST(T_VECTOR3DArithmetic, ComponentProductsAndComparison) {
  const T_VECTOR3D a(1, 2, 3), b(4, 5, 6);
  // The operator multiplies component by component; the scalar product is Dot.
  EXPECT_EQ(a * b, T_VECTOR3D(4, 10, 18));
  EXPECT_EQ(a.Cross(b), T_VECTOR3D(-3, 6, -3));
  EXPECT_EQ(b - a, T_VECTOR3D(3, 3, 3));
  EXPECT_NE(a, b);
  T_VECTOR3D c = a;
  c *= b;
  c /= 2.0;
  EXPECT_EQ(c, T_VECTOR3D(2, 5, 9));
  // Accepted wherever a point is expected.
  const Fundal::T_POINT3D& p = a;
  EXPECT_EQ(p.z, 3.0);
}

TEST(T_VECTOR3DSafeNormalize, ZeroVectorAnswersFalseUnchanged) {
  T_VECTOR3D zero;
  EXPECT_FALSE(zero.SafeNormalize());
  EXPECT_EQ(zero, T_VECTOR3D());
  T_VECTOR3D v(0, 3, 4);
  EXPECT_TRUE(v.SafeNormalize());
  EXPECT_EQ(v, T_VECTOR3D(0, 0.6, 0.8));
}

TEST(NormalVector, CoincidentOrCollinearPointsAnswerFalseWithZero) {
  struct Case {
    const char* name;
    T_VECTOR3D p0, p1, p2;
    bool ok;
    T_VECTOR3D normal;
  };
  const Case cases[] = {
      {"CounterclockwiseXY", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, {0, 0, 1}},
      {"ClockwiseXY", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 0, -1}},
      {"Collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false, {0, 0, 0}},
      {"Coincident", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, false, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_VECTOR3D out(9, 9, 9);
    EXPECT_EQ(NormalVector(c.p0, c.p1, c.p2, out), c.ok);
    EXPECT_EQ(out, c.normal);
    const T_VECTOR3D pts[3] = {c.p0, c.p1, c.p2};
    EXPECT_EQ(NormalVector(pts, out), c.ok);
    if (c.ok) {
      // This overload returns the normal alone, with no flag for failure, so it is compared just
      // in the cases that have one.
      EXPECT_EQ(NormalVector(pts), c.normal);
    }
  }
}

// b and c must be unit vectors spanning the plane normal to n, with b × c along n.
void ExpectFrame(const T_VECTOR3D& n) {
  T_VECTOR3D a, b, c;
  ASSERT_TRUE(n.OrthonormalBasis(a, b, c));
  // a is n itself, not scaled to length 1, so the products with n below are divided by its length.
  EXPECT_EQ(a, n);
  const double len = static_cast<double>(n.Len());
  EXPECT_NEAR(static_cast<double>(b.Len()), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.Len()), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(b.Dot(n)) / len, 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.Dot(n)) / len, 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(b.Dot(c)), 0.0, 1e-12);
  // The result is 1 for a right-handed frame; -1 would mean b and c are swapped.
  EXPECT_NEAR(static_cast<double>(b.Cross(c).Dot(n)) / len, 1.0, 1e-12);
}

TEST(T_VECTOR3DOrthonormalBasis, FramesEveryNonZeroVector) {
  // (1, 1, 1) equals all its permutations; (1, -1, 0) has a first permutation that is its negation,
  // which would give a zero b.
  const T_VECTOR3D special[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {-2, -2, -2},
                                {1, -1, 0}, {0, 3, -3}, {5, 0, 5}, {1e-200, 0, 0}, {1e200, 1e200, 1e200}};
  for (const T_VECTOR3D& n : special) {
    SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
    ExpectFrame(n);
  }
  // The fixed seed repeats the same 200 vectors on each run of a build.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-10, 10);
  for (int k = 0; k < 200; ++k) ExpectFrame({coord(rng), coord(rng), coord(rng)});
}

TEST(T_VECTOR3DOrthonormalBasis, ZeroVectorAnswersFalseAndCopiesIt) {
  T_VECTOR3D a(1, 1, 1), b(2, 2, 2), c(3, 3, 3);
  EXPECT_FALSE(T_VECTOR3D().OrthonormalBasis(a, b, c));
  EXPECT_EQ(a, T_VECTOR3D());
  EXPECT_EQ(b, T_VECTOR3D());
  EXPECT_EQ(c, T_VECTOR3D());
}

} // namespace
} // namespace Trigal
