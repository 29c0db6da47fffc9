#include "Toolra/Angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Toolra {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

TEST(aeClampTo2PI, ReducesToTheClosedTurn) {
  struct Case { double in, out; };
  const Case cases[] = {
      {-kPi / 2, 3 * kPi / 2}, {kTwoPi, kTwoPi}, {kTwoPi + 0.1, 0.1}, {0.0, 0.0},
      {-kTwoPi, 0.0},          {5 * kPi, kPi},   {-0.0, -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(aeClampTo2PI(c.in), c.out, 1e-12);
  }
  EXPECT_EQ(aeClampTo2PI(kTwoPi), kTwoPi); // exactly, not folded to 0
}

TEST(aeClampTo2PI, HugeAndNonFiniteInputsReturn) {
  // Adding 2*pi no longer changes these values, so plain stepping would never end.
  for (double huge : {1e300, -1e300, 1e17, -4e16}) {
    SCOPED_TRACE(huge);
    const double reduced = aeClampTo2PI(huge);
    EXPECT_GE(reduced, 0.0);
    EXPECT_LE(reduced, kTwoPi);
  }
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isnan(aeClampTo2PI(bad)));
  }
}

TEST(aeCalcAzimut, DirectionsFromTheOrigin) {
  struct Case { double x, y, azimuth; };
  const Case cases[] = {
      {0, 5, 0}, {0, -5, kPi}, {3, 0, kPi / 2}, {-3, 0, 3 * kPi / 2}, {1, 1, kPi / 4},
      {0, 0, 0}, {-0.0, -1, kPi}, {-1, -1, 5 * kPi / 4}, {1, -1, 3 * kPi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_NEAR(aeCalcAzimut({0, 0}, {c.x, c.y}), c.azimuth, 1e-15);
  }
  EXPECT_NEAR(aeAngle2Azimuth(0), kPi / 2, 1e-15);
  EXPECT_NEAR(aeAngle2Azimuth(kPi), 3 * kPi / 2, 1e-15);
}

TEST(aeCalcLeftAngle, LeftAndRightAreTheTwoClockwiseTurns) {
  EXPECT_NEAR(aeCalcLeftAngle(0, 1, 0, 0, 1, 0), kPi / 2, 1e-15);
  EXPECT_NEAR(aeCalcRightAngle(0, 1, 0, 0, 1, 0), 3 * kPi / 2, 1e-15);
  // Away from the origin, and the two always add up to a full turn for distinct directions.
  const double left = aeCalcLeftAngle(7, 3, 2, -1, -4, 5.5);
  const double right = aeCalcRightAngle(7, 3, 2, -1, -4, 5.5);
  EXPECT_NEAR(left + right, kTwoPi, 1e-12);
  EXPECT_EQ(aeCalcLeftAngle(1, 1, 1, 1, 1, 1), 0.0); // coincident points
}

TEST(auCalcTrgAngles, InteriorAnglesAddUpToPi) {
  struct Case { double xa, ya, xb, yb, xc, yc, alpha, beta; };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 1, kPi / 2, kPi / 4},
      {0, 0, 0, 1, 1, 0, kPi / 2, kPi / 4}, // clockwise order gives the same angles
      {0, 0, 2, 0, 1, std::sqrt(3.0), kPi / 3, kPi / 3},
  };
  for (const Case& c : cases) {
    double alpha = -1, beta = -1, gamma = -1;
    auCalcTrgAngles(c.xa, c.ya, c.xb, c.yb, c.xc, c.yc, alpha, beta, gamma);
    EXPECT_NEAR(alpha, c.alpha, 1e-12);
    EXPECT_NEAR(beta, c.beta, 1e-12);
    EXPECT_NEAR(alpha + beta + gamma, kPi, 1e-15);
  }
}

// Bit for bit std::cos and std::sin, whatever angle was asked before (a remembered value must never
// answer for another angle, not even for 0.0 after -0.0).
TEST(CosSinOf, AnswersTheStandardFunctionsForEverySequenceOfAngles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double sequence[] = {0.0,  -0.0, -0.0, 0.0,  0.3,   0.3,       -0.3, 0.3,   kPi,    kPi / 2,
                             1e-300, -1e-300, 1e22, nan,  nan,   0.0,       7.0,  7.0,   -kTwoPi, 0.3};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const double angle : sequence) {
    SCOPED_TRACE(angle);
    const TCosSin cs = CosSinOf(angle);
    EXPECT_EQ(bits(cs.cos), bits(std::cos(angle)));
    EXPECT_EQ(bits(cs.sin), bits(std::sin(angle)));
  }
}

} // namespace
} // namespace Toolra
