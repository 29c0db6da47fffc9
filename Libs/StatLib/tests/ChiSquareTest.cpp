#include "StatLib/ChiSquare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace StatLib {
namespace {

// The distribution function in closed form where it has one: erf for one degree of freedom, and for an
// even number 2k the Poisson sum 1 - e^-h (1 + h + ... + h^(k-1) / (k-1)!), h = x / 2.
double ClosedFormCdf(double x, int freedom) {
  if (freedom == 1) return std::erf(std::sqrt(x / 2));
  double term = 1.0, sum = 0.0;
  for (int k = 0; k < freedom / 2; ++k) {
    sum += term;
    term *= x / 2 / (k + 1);
  }
  return 1.0 - std::exp(-x / 2) * sum;
}

// Against the closed forms over the degrees of freedom and the values a fit meets, from the far lower
// tail to the far upper one; the upper tail also by its complement, where the subtraction from 1 hides
// the digits.
TEST(ChiSquareCdf, MatchesTheClosedFormsOfOneAndOfEvenDegreesOfFreedom) {
  for (const int freedom : {1, 2, 4, 6, 8, 12, 20, 40, 80}) {
    for (double x = 1e-6; x < 400; x *= 1.37) {
      SCOPED_TRACE(testing::Message() << "freedom " << freedom << " x " << x);
      const double expected = ClosedFormCdf(x, freedom);
      EXPECT_NEAR(ChiSquareCdf(x, freedom), expected, 1e-13 + 1e-12 * expected);
      if (freedom == 2) {
        EXPECT_NEAR(1 - ChiSquareCdf(x, freedom), std::exp(-x / 2), 1e-15 + 1e-10 * std::exp(-x / 2));
      }
    }
  }
}

// Printed tables' values (to their digits), and the quantiles' own round trip through the distribution
// function for whole and fractional degrees of freedom (shares of lines counted once give fractions).
TEST(ChiSquareQuantile, GivesTheTablesValuesAndInvertsTheDistributionFunction) {
  const struct {
    double p, freedom, x, digits;
  } table[] = {{0.95, 1, 3.841459, 1e-6},  {0.99, 1, 6.634897, 1e-6},   {0.05, 1, 0.00393214, 1e-8},
               {0.99, 2, 9.210340, 1e-6},  {0.05, 2, 0.1025866, 1e-7},  {0.99, 3, 11.344867, 1e-6},
               {0.99, 4, 13.276704, 1e-6}, {0.05, 4, 0.7107230, 1e-7},  {0.10, 4, 1.063623, 1e-6},
               {0.95, 10, 18.307038, 1e-6}, {0.05, 10, 3.940299, 1e-6}, {0.5, 30, 29.33603, 1e-5},
               {0.99, 100, 135.8067, 1e-4}, {0.001, 3, 0.02430, 1e-5}};
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << "p " << row.p << " freedom " << row.freedom);
    EXPECT_NEAR(ChiSquareQuantile(row.p, row.freedom), row.x, row.digits);
  }
  for (const double freedom : {0.3, 0.5, 1.0, 1.5, 2.0, 3.7, 7.0, 25.5, 300.0}) {
    for (const double p : {1e-9, 0.001, 0.01, 0.05, 0.1, 0.5, 0.9, 0.95, 0.99, 0.999}) {
      SCOPED_TRACE(testing::Message() << "p " << p << " freedom " << freedom);
      const double x = ChiSquareQuantile(p, freedom);
      ASSERT_GT(x, 0.0);
      EXPECT_NEAR(ChiSquareCdf(x, freedom), p, 1e-12 + 1e-11 * p);
    }
  }
  EXPECT_NEAR(ChiSquareQuantile(0.99, 2), -2 * std::log(0.01), 1e-12);
}

TEST(ChiSquareQuantile, AnswersTheEndsAndRefusesWhatIsNoDistribution) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ChiSquareQuantile(0.0, 3), 0.0);
  EXPECT_EQ(ChiSquareQuantile(1.0, 3), kInfinity);
  EXPECT_EQ(ChiSquareCdf(0.0, 3), 0.0);
  EXPECT_EQ(ChiSquareCdf(-1.0, 3), 0.0);
  EXPECT_EQ(ChiSquareCdf(kInfinity, 3), 1.0);
  for (const double freedom : {0.0, -1.0, kInfinity, kNaN}) {
    SCOPED_TRACE(freedom);
    EXPECT_TRUE(std::isnan(ChiSquareCdf(1.0, freedom)));
    EXPECT_TRUE(std::isnan(ChiSquareQuantile(0.5, freedom)));
  }
  for (const double p : {-0.1, 1.1, kNaN}) EXPECT_TRUE(std::isnan(ChiSquareQuantile(p, 3))) << p;
  EXPECT_TRUE(std::isnan(ChiSquareCdf(kNaN, 3)));
}

}  // namespace
}  // namespace StatLib
