#include "StatLib/NormalFormsMax.h"

#include "StatLib/ChiSquare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace StatLib {
namespace {

// The two-sided normal quantile: the t with P(|x| > t) = share.
double NormalQuantile(double share) { return std::sqrt(ChiSquareQuantile(1 - share, 1)); }

// Where the answer is known in closed form: one form (at any length, in any dimension) is a normal's
// two-sided quantile; forms along one line are the longest alone; k orthogonal forms of one length are
// independent, 1 - (1 - P(|x| > t))^k = share.
TEST(NormalFormsMaxQuantile, MatchesTheClosedFormsOfOneFormOfOneLineAndOfOrthogonalForms) {
  for (const double share : {0.2, 0.05, 0.01, 1e-3, 1e-6}) {
    SCOPED_TRACE(testing::Message() << "share " << share);
    const double one = NormalQuantile(share);
    for (const double length : {1e-9, 1.0, 3e7}) {
      const std::vector<double> single = {0, 0.6 * length, 0, -0.8 * length, 0};
      EXPECT_NEAR(NormalFormsMaxQuantile(single, 5, share), one * length, 1e-6 * one * length);
    }
    const std::vector<double> oneLine = {1, 2, -0.5, -1, 0.25, 0.5};
    EXPECT_NEAR(NormalFormsMaxQuantile(oneLine, 2, share), one * std::sqrt(5.0), 1e-6 * one);
    for (const int k : {2, 3, 4, 7}) {
      std::vector<double> orthogonal(k * k, 0.0);
      for (int p = 0; p < k; ++p) orthogonal[p * k + p] = 2.5;
      const double expected = 2.5 * NormalQuantile(-std::expm1(std::log1p(-share) / k));
      EXPECT_NEAR(NormalFormsMaxQuantile(orthogonal, k, share), expected, 5e-3 * expected) << "k " << k;
    }
  }
}

// Correlated forms, as the pairs of a fit's distances are, against plain sampling of the vector: the
// answer lies between the longest form's own quantile and the sum of the tails, and where sampling
// puts it.
TEST(NormalFormsMaxQuantile, AgreesWithSamplingOnCorrelatedForms) {
  std::mt19937 random(3);
  std::normal_distribution<double> normal;
  for (int trial = 0; trial < 3; ++trial) {
    constexpr int kForms = 15, kDims = 7, kRank = 4;
    // Forms built from four directions: the vector's other three dimensions move none.
    std::vector<double> base(kRank * kDims), forms(kForms * kDims, 0.0);
    for (double& b : base) b = normal(random);
    for (int p = 0; p < kForms; ++p)
      for (int r = 0; r < kRank; ++r) {
        const double w = normal(random);
        for (int d = 0; d < kDims; ++d) forms[p * kDims + d] += w * base[r * kDims + d];
      }
    constexpr double kShare = 0.01;
    const double t = NormalFormsMaxQuantile(forms, kDims, kShare);
    double longest = 0;
    for (int p = 0; p < kForms; ++p) {
      double s = 0;
      for (int d = 0; d < kDims; ++d) s += forms[p * kDims + d] * forms[p * kDims + d];
      longest = std::max(longest, std::sqrt(s));
    }
    EXPECT_GT(t, longest * NormalQuantile(kShare));
    EXPECT_LT(t, longest * NormalQuantile(kShare / kForms));
    constexpr int kSamples = 400000;
    int beyond = 0;
    for (int s = 0; s < kSamples; ++s) {
      double x[kDims], largest = 0;
      for (double& v : x) v = normal(random);
      for (int p = 0; p < kForms; ++p) {
        double along = 0;
        for (int d = 0; d < kDims; ++d) along += forms[p * kDims + d] * x[d];
        largest = std::max(largest, std::abs(along));
      }
      beyond += largest > t;
    }
    // The sampled share's own spread at 400,000 samples is 0.00016; the answer's error adds a little.
    EXPECT_NEAR(double(beyond) / kSamples, kShare, 0.0008) << "trial " << trial;
  }
}

TEST(NormalFormsMaxQuantile, AnswersZeroForNoSpreadAndNaNForWhatItCannotTake) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(NormalFormsMaxQuantile(std::vector<double>{0, 0, 0, 0}, 2, 0.01), 0.0);
  EXPECT_EQ(NormalFormsMaxQuantile(std::vector<double>{}, 2, 0.01), 0.0);
  const std::vector<double> forms = {1, 0, 0, 1};
  for (const double share : {0.0, 1.0, -0.1, nan}) EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(forms, 2, share)));
  EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(std::vector<double>{1, nan}, 2, 0.01)));
  EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(std::vector<double>{1, inf}, 2, 0.01)));
  EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(std::vector<double>{1, 0, 0}, 2, 0.01)));
  EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(std::vector<double>(9, 1.0), kMaxNormalDimensions + 1, 0.01)));
  EXPECT_TRUE(std::isnan(NormalFormsMaxQuantile(std::vector<double>(kMaxNormalForms + 1, 1.0), 1, 0.01)));
}

}  // namespace
}  // namespace StatLib
