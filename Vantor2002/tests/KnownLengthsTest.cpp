// The check of known lengths: lengths measured along their lines on the camera's plane, the spread of
// two lengths' ratio carried from the end points' noise through the lines' vanishing points, the noise
// the lines show bounded from above, and the verdict over noisy views of facades with two storeys and
// two windows measured (the full sweep is the check program KnownLengthsCheck).
#include "dialogs/KnownLengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "LengthPairsScene.h"
#include "StatLib/ChiSquare.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/tests/OrientationScene.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::T_POINT2D;
using VantorLib::TVantorMathCadente;
using VantorLib::TVantorMathRectifCalcParms;
using VantorLib::Testing::TPlaneView;


// The lines of a trial as a computation holds them, with the camera `camera` as its answer.
struct TCalcOf {
  std::vector<TVantorMathCadente*> pointers;
  TVantorMathRectifCalcParms calc{};

  TCalcOf(std::vector<TVantorMathCadente>& segments, const VantorLib::TVantorMathCameraCalibration& camera)
      : pointers(VantorLib::Testing::Pointers(segments)) {
    calc = VantorLib::Testing::DefaultSearchParms(pointers);
    calc.result = camera;
  }
};

// -- The noise allowed for ----------------------------------------------------------------------------

// The lines' own scatter about their vanishing points, as the search estimates it, raised to its upper
// 95 % bound over its degrees of freedom: 4 + 4 lines leave 4 degrees, so a scatter of 0.5 px may come
// from a noise of 1.19 px. Two lines a direction show no scatter: the 2 pixels the search explains lines
// within. Exact lines: the rounding of a click. Never over the search's bound.
TEST(LengthsNoisePixels, TheUpperBoundOfTheLinesScatterBetweenAClicksRoundingAndTheSearchsBound) {
  const TPlaneView view = VantorLib::Testing::CameraView(35, 72, 3000, 2000, 10, 25, 2);
  const double pixel = view.PixelSize();
  const struct {
    const char* name;
    int lines;
    double sigma;
  } rows[] = {{"2 + 2 exact", 2, 0}, {"2 + 2 at 1 px", 2, 1}, {"4 + 4 exact", 4, 0}, {"4 + 4 at 0.5 px", 4, 0.5},
              {"8 + 8 at 0.7 px", 8, 0.7}, {"8 + 8 at 1.5 px", 8, 1.5}, {"8 + 8 at 5 px", 8, 5}};
  std::mt19937 random(84);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(VantorLib::Testing::AxisSegments(view, row.lines, row.lines, segments));
    VantorLib::Testing::AddNoise(segments, row.sigma, pixel, random);
    TCalcOf of(segments, view.Camera());
    const double noise = LengthsNoisePixels(of.calc, pixel);
    if (row.lines == 2) {
      EXPECT_EQ(noise, 2.0);
      continue;
    }
    const double freedom = 2.0 * (row.lines - 2);
    double scatter = 0; // the search's own estimate, never under half a pixel
    ASSERT_EQ(VantorLib::VantorCadentiNoisePixels(&of.calc, pixel, &scatter), Fundal::kOk);
    const double bound = scatter * std::sqrt(freedom / StatLib::ChiSquareQuantile(0.05, freedom));
    if (row.sigma == 0) EXPECT_NEAR(noise, 1 / std::sqrt(12.0), 1e-12);
    else if (scatter > 0.5 && bound < 2) EXPECT_NEAR(noise, bound, 1e-9);
    else EXPECT_LE(noise, 2.0);
    EXPECT_GE(noise, 1 / std::sqrt(12.0) - 1e-12);
  }
}

// -- Lengths on the plane ------------------------------------------------------------------------------

// A level facade leaves its proportions open: cameras with other focal distances (phi turned to keep
// the horizontal vanishing point) rectify every line to its direction on planes stretched along x by
// their ratio to the truth (the search can answer any of them, up to its window's end). A pixel across
// the end of a storey's line, stretched so, counted in the straight distance on such a plane as much
// as 2 % of the storey at 100 times; along the line's direction every camera of the family gives two
// storeys the ratio the true one gives.
TEST(MeasureLengths, ALengthIsMeasuredAlongItsLinesDirectionOnThePlane) {
  const TPlaneView view = VantorLib::Testing::CameraView(35, 72, 3000, 2000, 0, 30, 0);
  std::mt19937 random(1);
  Testing::TLengthPairs pairs;
  ASSERT_TRUE(Testing::MakeLengthPairs(view, 2, 0, random, pairs));
  // A click across the second storey's upper end: a pixel to the right on the photograph.
  TVantorMathCadente& storey = pairs.segments[pairs.storeys[1].record];
  storey.p2.x += view.PixelSize();
  const auto ratios = [&](double stretch) {
    const VantorLib::TVantorMathCameraCalibration camera = VantorLib::Testing::MakeCamera(
        stretch * view.focal, 0, std::atan(stretch * std::tan(view.fi)), view.kappa);
    TCalcOf of(pairs.segments, camera);
    const std::vector<TLineLength> lengths = MeasureLengths(of.calc, pairs.storeys, view.PixelSize());
    const auto straight = [&](const TLengthOnLine& given) {
      const TVantorMathCadente& s = pairs.segments[given.record];
      T_POINT2D a{}, b{};
      VantorLib::VantorPhoto2Rectified(&s.p1, &a, &camera);
      VantorLib::VantorPhoto2Rectified(&s.p2, &b, &camera);
      return std::hypot(b.x - a.x, b.y - a.y);
    };
    return std::pair{lengths[1].onPlane / lengths[0].onPlane, straight(pairs.storeys[1]) / straight(pairs.storeys[0])};
  };
  const auto [along, straight] = ratios(1);
  for (const double stretch : {0.3, 3.0, 10.0, 30.0, 100.0}) {
    SCOPED_TRACE(stretch);
    const auto [stretchedAlong, stretchedStraight] = ratios(stretch);
    EXPECT_NEAR(stretchedAlong / along, 1, 1e-9);
    // The straight distance grows out of the ratio as the stretch squared: 2 % at 100 times.
    if (stretch == 100) {
      EXPECT_GT(std::abs(stretchedStraight / straight - 1), 0.01);
    }
  }
  TCalcOf of(pairs.segments, view.Camera());
  const std::vector<TLineLength> lengths = MeasureLengths(of.calc, pairs.storeys, view.PixelSize());
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths[0].code, "S");
  EXPECT_EQ(lengths[0].metres, Testing::kStoreyMetres);
  EXPECT_EQ(lengths[0].angle, 0.0);
  EXPECT_EQ(lengths[0].slopes.size(), 4 * pairs.segments.size());
}

// The spread the slopes predict for the ratio of two storeys, and of two windows, is the spread the
// run's own measuring shows: the orientation search over 120 noisy drawings of the same view (1 px on
// every end point), each measured under the camera found. The views: a near-level facade (its
// proportions open, the camera's vanishing line still fixed) and a general one.
TEST(MeasureLengths, TheSlopesCarryTheNoiseTheRunsMeasuringShows) {
  const TPlaneView views[] = {VantorLib::Testing::CameraView(35, 72, 3000, 2000, 1, 25, 1),
                              VantorLib::Testing::CameraView(50, 72, 3000, 2000, 15, -30, 3)};
  for (const TPlaneView& view : views) {
    SCOPED_TRACE(testing::Message() << "omega " << view.omega / kDegree << ", phi " << view.fi / kDegree);
    std::mt19937 random(8400);
    constexpr int kDrawings = 120;
    constexpr double kSigma = 1.0;
    for (const bool storeys : {true, false}) {
      SCOPED_TRACE(storeys ? "storeys" : "windows");
      std::vector<double> ratios, predicted;
      for (int k = 0; k < kDrawings; ++k) {
        Testing::TLengthPairs pairs;
        ASSERT_TRUE(Testing::MakeLengthPairs(view, 4, kSigma, random, pairs));
        VantorLib::TVantorMathRectifCalcParms calc{};
        const int32_t code = VantorLib::Testing::DefaultSearch(pairs.segments, view.PixelSize(), calc);
        if (code != Fundal::kOk && code != VantorLib::kOrientationFocalOpen) continue;
        TCalcOf of(pairs.segments, calc.result);
        const std::vector<TLineLength> lengths =
            MeasureLengths(of.calc, storeys ? pairs.storeys : pairs.windows, view.PixelSize());
        ratios.push_back(std::log(lengths[1].onPlane / lengths[0].onPlane));
        double sum = 0;
        for (std::size_t i = 0; i < lengths[0].slopes.size(); ++i) sum += std::pow(lengths[1].slopes[i] - lengths[0].slopes[i], 2);
        predicted.push_back(kSigma * std::sqrt(sum));
      }
      ASSERT_GE(ratios.size(), kDrawings * 9 / 10u);
      double mean = 0, spread = 0, expected = 0;
      for (const double r : ratios) mean += r / ratios.size();
      for (const double r : ratios) spread += (r - mean) * (r - mean) / (ratios.size() - 1);
      for (const double p : predicted) expected += p * p / predicted.size();
      // 120 drawings estimate a spread within about 13 % (two standard deviations).
      EXPECT_NEAR(std::sqrt(spread / expected), 1.0, 0.2) << std::sqrt(spread) << " against " << std::sqrt(expected);
      EXPECT_NEAR(mean, 0.0, 4 * std::sqrt(expected / ratios.size()));
    }
  }
}

// -- The verdict -------------------------------------------------------------------------------------

// A length of `pixels` whose logarithm moves by -1 / pixels and +1 / pixels with the coordinates
// `first` and `first` + 1 (its two ends along it), plus `shared` with coordinate 10 (a vanishing
// point both lengths' planes hang on).
TLineLength Length(const char* code, double angle, double metres, double onPlane, double pixels, std::size_t first,
                   double shared = 0) {
  std::vector<double> slopes(11, 0.0);
  if (pixels > 0) slopes[first] = -1 / pixels, slopes[first + 1] = 1 / pixels;
  slopes[10] = shared;
  return {code, angle, metres, onPlane, pixels, slopes};
}

// Two lengths on one direction agree when their ratio is the one their lines show on the plane within 3
// standard deviations: the noise through both lengths' slopes (here each segment's two ends, and a
// coordinate both hang on) and half a centimetre of measuring, both lengths' in quadrature; lengths on
// other directions are not compared.
TEST(DisagreeingLengths, OnlyLengthsOnOneDirectionBeyondTheirSpreadDisagree) {
  // 3 m and 3.3 m on 500 pixels at 1 px: 1.4 % allowed to the pair.
  const double allowed500 = std::expm1(3 * std::sqrt(4.0 / (500 * 500) + std::pow(0.005 / 3, 2) + std::pow(0.005 / 3.3, 2)));
  const struct {
    const char* name;
    std::vector<TLineLength> lengths;
    double noise;
    bool disagree;
    std::size_t first = 0, second = 0;
    double implied = 0;
  } rows[] = {
      {"two agreeing", {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3, 1, 500, 2)}, 1, false},
      {"a tenth off", {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3.3, 1, 500, 2)}, 1, true, 0, 1, 3},
      {"on the plane half as long", {Length("A", 0, 3, 2, 500, 0), Length("B", 0, 1.5, 1, 250, 2)}, 1, false},
      {"1 % off on 500 px", {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3.03, 1, 500, 2)}, 1, false},
      {"1 % off on 5000 px and 30 m", {Length("A", 0, 30, 1, 5000, 0), Length("B", 0, 30.3, 1, 5000, 2)}, 1, true, 0, 1, 30},
      {"2 % off at 2 px", {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3.06, 1, 500, 2)}, 2, false},
      {"2 % off at 0.5 px", {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3.06, 1, 500, 2)}, 0.5, true, 0, 1, 3},
      {"a point both hang on alike", {Length("A", 0, 3, 1, 500, 0, 0.05), Length("B", 0, 3.06, 1, 500, 2, 0.05)}, 0.5,
       true, 0, 1, 3},
      {"a point moving them apart", {Length("A", 0, 3, 1, 500, 0, 0.01), Length("B", 0, 3.06, 1, 500, 2, -0.01)}, 0.5, false},
      {"other directions", {Length("A", 0, 3, 1, 500, 0), Length("B", kHalfPi, 30, 1, 500, 2)}, 1, false},
      {"a general direction", {Length("A", 0.5, 3, 1, 500, 0), Length("B", 0.5, 3.3, 1, 500, 2)}, 1, true, 0, 1, 3},
      {"the first pair in index order",
       {Length("A", 0, 3, 1, 500, 0), Length("H", kHalfPi, 6, 1, 500, 2), Length("B", 0, 3, 1, 500, 4),
        Length("C", 0, 3.6, 1, 500, 6)},
       1, true, 0, 3, 3},
      {"a line of no pixels", {Length("A", 0, 3, 1, 0, 0), Length("B", 0, 3.3, 1, 500, 2)}, 1, false},
      {"no slopes: the measuring alone", {TLineLength{"A", 0, 3, 1, 500, {}}, TLineLength{"B", 0, 3.03, 1, 500, {}}}, 1, true,
       0, 1, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<TLengthDisagreement> found = DisagreeingLengths(row.lengths, row.noise);
    ASSERT_EQ(found.has_value(), row.disagree);
    if (!found) continue;
    EXPECT_EQ(found->first, row.first);
    EXPECT_EQ(found->second, row.second);
    EXPECT_NEAR(found->implied, row.implied, 1e-12);
    EXPECT_NEAR(found->offBy, row.lengths[row.second].metres / row.implied - 1, 1e-12);
  }
  const std::vector<TLineLength> pair = {Length("A", 0, 3, 1, 500, 0), Length("B", 0, 3.3, 1, 500, 2)};
  EXPECT_NEAR(DisagreeingLengths(pair, 1)->allowed, allowed500, 1e-12);
}

// Through the run's own measuring (CheckLengths under the camera the search finds), over noisy views of
// each family with 2 + 2 to 8 + 8 lines along the edges, two storeys and two windows at 0.5, 1 and
// 2 px: right pairs kept, and pairs a tenth off caught wherever the check tells lengths a tenth apart
// surely (it allows less than 5 %). Three standard deviations of a noise bounded from above refuse fewer than
// 3 in a thousand right pairs: one of these may be.
TEST(CheckLengths, RightPairsAreKeptAndPairsATenthOffCaughtOverNoisyViews) {
  int pairs = 0, rightRefused = 0, resolved = 0, resolvedCaught = 0;
  for (const VantorLib::Testing::TViewFamily family : VantorLib::Testing::kViewFamilies) {
    int i = 0;
    VantorLib::Testing::ForEachFamilyView(family, 9, 84, [&](TPlaneView view, std::mt19937& random) {
      const int lines = 2 << (i % 3);
      const double sigma = 0.5 * (1 << (i / 3 % 3));
      ++i;
      SCOPED_TRACE(testing::Message() << VantorLib::Testing::FamilyName(family) << ", " << lines << " lines, " << sigma << " px");
      Testing::TLengthPairs made;
      if (!Testing::MakeLengthPairs(view, lines, sigma, random, made)) return;
      VantorLib::TVantorMathRectifCalcParms calc{};
      const int32_t code = VantorLib::Testing::DefaultSearch(made.segments, view.PixelSize(), calc);
      if (code != Fundal::kOk && code != VantorLib::kOrientationFocalOpen) return;
      TCalcOf of(made.segments, calc.result);
      for (const std::vector<TLengthOnLine>* pair : {&made.storeys, &made.windows}) {
        ++pairs;
        TLengthsCheck right, wrong;
        ASSERT_EQ(CheckLengths(of.calc, *pair, view.PixelSize(), right), Fundal::kOk);
        rightRefused += right.disagreement.has_value();
        ASSERT_EQ(CheckLengths(of.calc, Testing::ATenthOff(*pair), view.PixelSize(), wrong), Fundal::kOk);
        if (CompareLengths(wrong.lengths[0], wrong.lengths[1], wrong.noisePixels).allowed >= 0.05) continue;
        ++resolved;
        resolvedCaught += wrong.disagreement.has_value();
        EXPECT_TRUE(wrong.disagreement.has_value()) << wrong.lengths[0].pixels << " px";
      }
    });
  }
  EXPECT_GE(pairs, 40);
  EXPECT_LE(rightRefused, 1);
  EXPECT_GE(resolved, 20);
  EXPECT_EQ(resolvedCaught, resolved);
}

// Memory that runs out anywhere in the check (the lines' groups, their vanishing points, the slopes)
// answers its code and leaves nothing half measured.
TEST(CheckLengths, AnswersOutOfMemoryUnderEachFailingAllocation) {
  const TPlaneView view = VantorLib::Testing::CameraView(35, 72, 3000, 2000, 10, 25, 2);
  std::mt19937 random(3);
  Testing::TLengthPairs pairs;
  ASSERT_TRUE(Testing::MakeLengthPairs(view, 2, 1, random, pairs));
  TCalcOf of(pairs.segments, view.Camera());
  TLengthsCheck out;
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] { return CheckLengths(of.calc, pairs.storeys, view.PixelSize(), out); });
  ASSERT_EQ(CheckLengths(of.calc, pairs.storeys, view.PixelSize(), out), Fundal::kOk);
  EXPECT_EQ(out.lengths.size(), 2u);
  Fundal::Testing::FailNthNew(5);
  EXPECT_EQ(CheckLengths(of.calc, pairs.storeys, view.PixelSize(), out), Fundal::kOutOfMemory);
  Fundal::Testing::FailNthNew(0);
  EXPECT_TRUE(out.lengths.empty());
  EXPECT_FALSE(out.disagreement.has_value());
}

} // namespace
} // namespace Vantor
