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

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using namespace Fundal::Testing;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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
