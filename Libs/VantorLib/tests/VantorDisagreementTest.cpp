// Disagreement by the object's size: the span of the clicked points against an exact oracle at survey
// coordinates, the noise allowed (a click's floor, a share of the span), the chi-square test's bounds
// and its edges, and a seeded sample of the surveys of DisagreementCases.h framed through the image as
// the Georeferencing wizard frames them (the check program DisagreementCheck runs the whole sweep).
// What used to go wrong: residuals were judged in pixels alone, so the same survey (8 points over
// 10 m, 10 mm of survey error) was framed at 640 and 6,000 px and refused as points that disagree at
// 20,000 px in 99 % of cases.
#include "VantorLib/VantorDisagreement.h"

#include "DisagreementCases.h"
#include "FramedCase.h"
#include "Fundal/testing/SurveyGeometry.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLibTestValues.h"

#include <gtest/gtest.h>

#include "Fundal/testing/EigenSolvers.h"

#include <cmath>
#include <numbers>
#include <random>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using namespace Fundal::Testing;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double OracleSpan(const std::vector<T_POINT2D>& points) {
  double widest = 0;
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j)
      widest = std::max(widest, ExactSegmentDistance(points[i], points[i], points[j]));
  return widest;
}

// Every vertex set of the survey figures (collinear runs, both orientations, rough twins) at every size
// and offset: the largest distance between two of them, against the exact distances of every pair.
TEST(VantorDisagreementSpan, IsTheLargestDistanceBetweenTwoPointsAtEverySizeAndOffset) {
  int cases = 0;
  for (const TSurveyPlace& place : SurveyPlaces()) {
    for (const TSurveyFigure& figure : SurveySample(7, 4, 3)) {
      const std::vector<T_POINT2D> points = place.At(figure.ring);
      const double expected = OracleSpan(points);
      EXPECT_NEAR(SpanOf(points), expected, 1e-15 * expected + place.PointTolerance(4))
          << figure.name << " at " << place.Name();
      ++cases;
    }
  }
  EXPECT_GT(cases, 100);
}

TEST(VantorDisagreementSpan, FewPointsDuplicatesAndNumbersThatAreNone) {
  struct TSpanCase {
    const char* name;
    std::vector<T_POINT2D> points;
    double span;
  };
  const TSpanCase cases[] = {
      {"none", {}, 0},
      {"one", {{5e5, 5e6}}, 0},
      {"two", {{0, 0}, {3, 4}}, 5},
      {"one point three times", {{7, 7}, {7, 7}, {7, 7}}, 0},
      {"a row with its ends inside", {{2, 0}, {0, 0}, {10, 0}, {5, 0}, {10, 0}}, 10},
      {"a square and its centre", {{0, 0}, {0, 4}, {2, 2}, {4, 4}, {4, 0}}, std::hypot(4.0, 4.0)},
      {"a NaN and an infinity left out", {{0, 0}, {kNaN, 1}, {1, kInfinity}, {6, 8}}, 10},
  };
  for (const TSpanCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(SpanOf(row.points), row.span);
  }
}

TEST(VantorDisagreementNoise, IsAClicksFloorOrAShareOfTheSpan) {
  const std::pair<double, double> cases[] = {
      {0, kClickNoisePx},           {1000, kClickNoisePx},          {kClickNoisePx / kSurveyShare, kClickNoisePx},
      {5000, 5000 * kSurveyShare},  {40000, 40000 * kSurveyShare},  {kInfinity, kClickNoisePx},
      {kNaN, kClickNoisePx}};
  for (const auto& [span, noise] : cases) EXPECT_DOUBLE_EQ(AgreedNoisePx(span), noise) << span;
  // Codes clicked on two images carry no survey: the click's floor at every span.
  for (const auto& [span, noise] : cases) EXPECT_DOUBLE_EQ(AgreedNoisePx(span, 0), kClickNoisePx) << span;
}

// How thin a band holds the points: two rows of windows a quarter of their length apart, the long edges
// of a 20:1 strip, a triangle, a square, each turned by 0.3 rad and at survey offsets alike; points on
// one line, fewer than three and none finite give 0, a NaN is left out.
TEST(VantorDisagreementBand, IsTheNarrowestBandOverItsExtentAtEveryTurnAndOffset) {
  struct TBandCase {
    const char* name;
    std::vector<T_POINT2D> points;
    double share;
  };
  const TBandCase cases[] = {
      {"two rows a quarter apart", {{0, 0}, {40, 0}, {100, 0}, {10, 25}, {60, 25}, {100, 25}}, 0.25},
      {"edges of a 20:1 strip", {{0, 0}, {50, 5}, {100, 0}, {20, 5}, {100, 5}}, 0.05},
      {"a right triangle", {{0, 0}, {4, 0}, {0, 3}}, 2.4 / 5},  // narrowest across its hypotenuse
      {"a square and its centre", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 1},
      {"on one line", {{0, 0}, {1, 1}, {5, 5}}, 0},
      {"two points", {{0, 0}, {3, 7}}, 0},
      {"a NaN left out", {{0, 0}, {kNaN, 3}, {4, 0}, {0, 3}}, 2.4 / 5},
      {"none finite", {{kNaN, 0}, {kInfinity, 1}, {2, kNaN}}, 0},
  };
  for (const TBandCase& row : cases) {
    for (const double turn : {0.0, 0.3})
      for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
        SCOPED_TRACE(std::string(row.name) + ", turned " + std::to_string(turn) + ", at " + std::to_string(offset.x));
        std::vector<T_POINT2D> moved;
        for (const T_POINT2D& p : row.points)
          moved.push_back({offset.x + std::cos(turn) * p.x - std::sin(turn) * p.y,
                           offset.y + std::sin(turn) * p.x + std::cos(turn) * p.y});
        // Rounding the offset's coordinates: a few units of 5e6's last place over the figure's size.
        EXPECT_NEAR(BandShareOf(moved), row.share, 1e-8);
      }
  }
}

// The test's bound is the chi-square quantile at 99.9 % (tables: 10.828 with one degree, 13.816 with two,
// 29.588 with ten) times the noise allowed squared: sums of squares 0.1 % under it agree, 0.1 % over
// disagree, whether the floor or the span sets the noise.
TEST(VantorDisagreementTest, ResidualsAreTestedAgainstTheNoiseOfTheirSpan) {
  struct TBound {
    int32_t freedom;
    double quantile;
  };
  const TBound bounds[] = {{1, 10.828}, {2, 13.816}, {10, 29.588}};
  const std::vector<T_POINT2D> small = {{0, 0}, {300, 400}}, large = {{0, 0}, {30000, 40000}};
  for (const TBound& bound : bounds) {
    for (const std::vector<T_POINT2D>* pixels : {&small, &large}) {
      const double noise = AgreedNoisePx(SpanOf(*pixels));
      const double edge = std::sqrt(bound.quantile) * noise;
      SCOPED_TRACE(std::to_string(bound.freedom) + " degrees, noise " + std::to_string(noise));
      EXPECT_FALSE(JudgeAgreement(*pixels, std::vector<double>{edge * 0.999}, bound.freedom).disagree);
      const TAgreement over = JudgeAgreement(*pixels, std::vector<double>{edge * 1.001}, bound.freedom);
      EXPECT_TRUE(over.disagree);
      EXPECT_DOUBLE_EQ(over.agreedNoisePx, noise);
      EXPECT_DOUBLE_EQ(over.noisePx, edge * 1.001 / std::sqrt(bound.freedom));
    }
  }
  EXPECT_DOUBLE_EQ(AgreedNoisePx(SpanOf(large)), 100.0);
}

TEST(VantorDisagreementTest, WithoutFreedomNothingIsCheckedAndANumberThatIsNoneDisagrees) {
  const std::vector<T_POINT2D> pixels = {{0, 0}, {100, 0}, {0, 100}};
  struct TEdgeCase {
    const char* name;
    std::vector<double> residuals;
    int32_t freedom;
    bool disagree;
    double noisePx;
  };
  const TEdgeCase cases[] = {
      {"no freedom", {1e6, 1e6, 1e6}, 0, false, 0},
      {"fewer observations than unknowns", {1e6}, -2, false, 0},
      {"no residuals", {}, 2, false, 0},
      {"a NaN", {1, kNaN, 1}, 2, true, kInfinity},
      {"an infinity", {1, kInfinity}, 2, true, kInfinity},
      {"squares past the largest double", {1e200, 1e200}, 2, true, kInfinity},
  };
  for (const TEdgeCase& row : cases) {
    SCOPED_TRACE(row.name);
    const TAgreement agreement = JudgeAgreement(pixels, row.residuals, row.freedom);
    EXPECT_EQ(agreement.disagree, row.disagree);
    EXPECT_EQ(agreement.noisePx, row.noisePx);
  }
}

// How far a fitted map may lie off, against fits of noisy points with the truth known: the share of
// maps further off at a far point than the residuals' noise times TailFactor times the map's uncertainty
// per click there is the tail's (2 %), with 2, 4 and 12 checks; for a noise known beforehand,
// KnownNoiseTailFactor's. A similarity's error at a point is round (its rotation and scale one complex
// number), so the bound is exact for it. Few checks leave the noise unknown: the factor at two checks is
// 3.5 times the known noise's.
TEST(VantorDisagreementTail, HoldsTheTailOfMapsFittedToNoisyPoints) {
  std::mt19937 random(97);
  std::normal_distribution<double> noise(0, 1);
  constexpr int kFits = 20000;
  const T_POINT2D far{900, -700};
  for (const int points : {3, 4, 8}) {
    // A similarity's design: x' = a x - b y + c, y' = b x + a y + d at points around a circle of 100.
    Eigen::MatrixXd design(2 * points, 4);
    for (int k = 0; k < points; ++k) {
      const double angle = 2 * std::numbers::pi * k / points, x = 100 * std::cos(angle), y = 100 * std::sin(angle);
      design.row(2 * k) << x, -y, 1, 0;
      design.row(2 * k + 1) << y, x, 0, 1;
    }
    const Eigen::MatrixXd covariance = (design.transpose() * design).inverse();
    Eigen::MatrixXd atFar(2, 4);
    atFar << far.x, -far.y, 1, 0, far.y, far.x, 0, 1;
    const double carry = std::sqrt((atFar * covariance * atFar.transpose()).eigenvalues().real().maxCoeff());
    const int32_t freedom = 2 * points - 4;
    int beyond = 0, beyondKnown = 0;
    for (int fit = 0; fit < kFits; ++fit) {
      Eigen::VectorXd observed(2 * points);
      for (int k = 0; k < 2 * points; ++k) observed[k] = noise(random);  // the truth is 0
      const Eigen::VectorXd unknowns = covariance * design.transpose() * observed;
      const double squares = (observed - design * unknowns).squaredNorm();
      TAgreement agreement;
      agreement.freedom = freedom;
      agreement.noisePx = std::sqrt(squares / freedom);
      const double miss = (atFar * unknowns).norm();
      beyond += miss > carry * agreement.noisePx * TailFactor(freedom) ? 1 : 0;
      beyondKnown += miss > carry * KnownNoiseTailFactor() ? 1 : 0;
    }
    // Four standard errors of the tail's share among kFits.
    const double band = 4 * std::sqrt((1 - kReachLevel) * kReachLevel / kFits);
    EXPECT_NEAR(double(beyond) / kFits, 1 - kReachLevel, band) << freedom << " checks";
    EXPECT_NEAR(double(beyondKnown) / kFits, 1 - kReachLevel, band) << freedom << " checks";
  }
  EXPECT_NEAR(TailFactor(2), std::sqrt(98.0), 1e-12);
  EXPECT_NEAR(TailFactor(4), std::sqrt(4 * (std::sqrt(50.0) - 1)), 1e-12);
  EXPECT_NEAR(KnownNoiseTailFactor(), std::sqrt(2 * std::log(50.0)), 1e-12);
  EXPECT_NEAR(TailFactor(1000000), KnownNoiseTailFactor(), 1e-4);
  EXPECT_EQ(TailFactor(0), kInfinity);
}

// The noise a reach is counted for: the residuals' own past their tail's factor, the floor's where
// they show less; without checks or with a residual not finite, none can be counted for.
TEST(VantorDisagreementTail, ReachNoiseIsTheResidualsOwnAtLeastTheFloors) {
  TAgreement agreement;
  agreement.freedom = 4;
  agreement.noisePx = 2;
  EXPECT_DOUBLE_EQ(ReachNoisePx(agreement, 1), 2 * TailFactor(4));
  agreement.noisePx = 0.1;
  EXPECT_DOUBLE_EQ(ReachNoisePx(agreement, 1), KnownNoiseTailFactor());
  EXPECT_DOUBLE_EQ(ReachNoisePx(agreement, std::sqrt(2.0)), std::sqrt(2.0) * KnownNoiseTailFactor());
  agreement.noisePx = kInfinity;
  EXPECT_EQ(ReachNoisePx(agreement, 1), kInfinity);
  agreement.noisePx = 0;
  agreement.freedom = 0;
  EXPECT_EQ(ReachNoisePx(agreement, 1), kInfinity);
  // JudgeAgreement keeps the checks its noise is estimated with.
  EXPECT_EQ(JudgeAgreement(std::vector<T_POINT2D>{{0, 0}, {10, 0}}, std::vector<double>{1, 1}, 3).freedom, 3);
}

// A seeded sample of the check program's table: one survey at 640, 6,000, 20,000 and 40,000 px, at the
// origin and at UTM, framed through the image: framed every time, and the same survey with two codes
// swapped or a coordinate mistyped by a metre, and a perspective picture's corners, refused as points
// that disagree at every size, naming the wrong points. Each family's share is printed.
TEST(VantorDisagreementTest, OneSurveyIsJudgedAlikeAtEveryImageSize) {
  constexpr uint32_t kSeeds = 6;
  std::map<std::string, std::pair<int, int>> shares;  // family (and width): right, cases
  std::vector<std::string> faults;
  for (const Testing::TSurveyFamilyRow& row : Testing::kSurveyFamilies)
    for (const T_POINT2D& offset : Testing::kSurveyOffsets)
      for (uint32_t seed = 1; seed <= kSeeds; ++seed)
        for (const int width : Testing::kSurveyWidths) {
          const Testing::TSurveyCase c = Testing::MakeSurveyCase(row.family, width, offset, seed);
          const Testing::TFramedCase framed(c.georef);
          const bool right = Testing::SurveyAnswerRight(row, c, framed.Verdict()) &&
                             (framed.code == Fundal::kOk) == row.agree;
          for (const std::string& family : {std::string(row.name), std::string(row.name) + ", " + std::to_string(width) + " px"}) {
            shares[family].first += right ? 1 : 0;
            ++shares[family].second;
          }
          if (!right)
            faults.push_back(std::string(row.name) + ", " + c.georef.Name() + ", seed " + std::to_string(seed) +
                             ": reason " + std::to_string(framed.Fault()));
        }
  for (const auto& [family, share] : shares)
    std::printf("%-55s %4d of %4d right (%.1f %%)\n", family.c_str(), share.first, share.second,
                100.0 * share.first / share.second);
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 20; ++i) shown += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << shown;
}

}  // namespace
}  // namespace VantorLib
