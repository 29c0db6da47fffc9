// The camera by control points, right or refused: a slip or a swapped pair is named as the points
// whose removal leaves the others agreeing (never a layout's fault), a focal distance given that the
// points contradict is named with theirs, points that fix no camera refuse without one, the photo's size
// counts for what a click does to the image, and points that fit two cameras are refused with where one
// more point would decide. Views of a plane whose camera is known; the judgement starts from the true
// camera, as a search would answer it.
#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/VantorScaleFitPairs.h"
#include "StatLib/ChiSquare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "CameraPointsScene.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using Testing::TPlaneView;


using TScene = Testing::TCameraScene;

const std::vector<T_POINT2D> kEightSpread{{-0.8, -0.7}, {-0.1, -0.8}, {0.75, -0.75}, {0.8, 0.05},
                                          {0.7, 0.8},   {0.05, 0.7},  {-0.75, 0.75}, {-0.8, 0.0}};

TPlaneView ViewOf(uint32_t width) {
  return {0.035, 18 * kDegree, -25 * kDegree, 3 * kDegree, width, width * 2 / 3, 0.0235 / width};
}

// A coordinate slipped by 0.5 m to a kilometre or typed ten times, and two codes swapped, among eight
// spread points (the object some 9 m across): refused as disagreeing, the wrong points named first with
// their residuals against the camera of the others, at 640 and 6,000 px, at offsets 0 and UTM, the focal
// distance searched and given. They were blamed on the layout ("on or near one line", "close
// together"), judged at the camera the wrong points bent.
TEST(JudgeCamera, ASlipIsNamedAsThePointsWhoseRemovalLeavesTheOthersAgreeing) {
  struct Slip {
    const char* name;
    double metres;  // added to point 3's X; 0: typed ten times, -1: points 2 and 5 swapped
  };
  const Slip slips[] = {{"0.5 m", 0.5}, {"5 m", 5}, {"50 m", 50}, {"1000 m", 1000}, {"ten times", 0}, {"swapped", -1}};
  for (const Slip& slip : slips)
    for (const uint32_t width : {640u, 6000u})
      for (const bool searched : {true, false})
        for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
          SCOPED_TRACE(testing::Message() << slip.name << ", " << width << " px, focal " << (searched ? "searched" : "given")
                                          << ", offset " << offset.x);
          const TPlaneView view = ViewOf(width);
          TScene scene(view, kEightSpread, 1.0, offset);
          std::vector<uint32_t> wrong{3};
          if (slip.metres > 0) scene.object[3].x += slip.metres;
          else if (slip.metres == 0) scene.object[3].x *= 10;
          else std::swap(scene.object[2], scene.object[5]), wrong = {2, 5};
          const TCameraVerdict verdict = JudgeCamera(view.Camera(), searched, searched ? 0.0 : view.focal, scene.points);
          ASSERT_EQ(verdict.reason, kCameraPointsDisagree);
          EXPECT_EQ(verdict.wrong, wrong);
          ASSERT_EQ(verdict.residuals.size(), kEightSpread.size());
          for (size_t k = 0; k < wrong.size(); ++k) EXPECT_EQ(verdict.residuals[k].index, wrong[k]);
          // The others lie within a few pixels of their own camera.
          EXPECT_LT(verdict.residuals[wrong.size()].pixels, 5.0);
        }
}

// Among the 54 corners of a chessboard spread over the photo, one typed half a metre or a kilometre off
// is named first, a corner and one in the middle, the focal distance searched and given: each removal is
// screened by one fit before the likeliest are fitted from every start.
TEST(JudgeCamera, ASlipAmongManyPointsIsNamed) {
  std::vector<T_POINT2D> board;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 9; ++i) board.push_back({-0.8 + 0.2 * i, -0.75 + 0.3 * j});
  const TPlaneView view = ViewOf(3000);
  for (const uint32_t slipped : {0u, 31u})
    for (const double metres : {0.5, 1000.0})
      for (const bool searched : {true, false}) {
        SCOPED_TRACE(testing::Message() << "point " << slipped << ", " << metres << " m, focal " << (searched ? "searched" : "given"));
        TScene scene(view, board, 0.5, {5e5, 5e6});
        scene.object[slipped].y += metres;
        const TCameraVerdict verdict = JudgeCamera(view.Camera(), searched, searched ? 0.0 : view.focal, scene.points);
        ASSERT_EQ(verdict.reason, kCameraPointsDisagree);
        EXPECT_EQ(verdict.wrong, std::vector<uint32_t>{slipped});
      }
}

// How far out of proportion over the points' region the verdict's camera makes the image against the
// true camera's: the oracle is the object the true view sees at the region's corners.
double TrueOutOfProportion(const TPlaneView& view, const TScene& scene, const TCameraVerdict& verdict) {
  const TCorners region = CornersInFront(verdict.fit, scene.points, BoxAround(scene.photo));
  const std::vector<Testing::TControlPoint> corners =
      Testing::ControlPointsAt(view, std::vector<T_POINT2D>(region.begin(), region.end()), 0.3, false);
  TLogDistances truth;
  for (int k = 0, a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b, ++k)
      truth[k] = std::log(std::hypot(corners[a].object.x - corners[b].object.x, corners[a].object.y - corners[b].object.y));
  return OutOfProportion(ImageLogDistances(verdict.camera, scene.points, region), truth);
}

// 30 to 1,000 points spread at random over the photo, clicked within half a pixel, the focal distance
// searched and given: made, the image within 0.5 % of the true camera's over the points' region (1,000
// points were refused as two, their neighbours chained across the photo). One of 1,000 typed a metre off
// is named first, though past the points each of whose removals is fitted.
TEST(JudgeCamera, HundredsOfSpreadPointsAreMadeTrueAndASlipAmongThemIsNamed) {
  const TPlaneView view = ViewOf(3000);
  for (const size_t count : {30u, 300u, 1000u}) {
    std::mt19937 random(static_cast<uint32_t>(count));
    std::uniform_real_distribution<double> across(-0.85, 0.85);
    std::vector<T_POINT2D> at(count);
    for (T_POINT2D& p : at) p = {across(random), across(random)};
    TScene scene(view, at, 0.5, {5e5, 5e6});
    scene.pairs = ScaleFitPairs(scene.object, IVantorImageRectifierCCImp::ScaleFitCapacity());
    scene.points.scalePairs = scene.pairs;
    for (const bool searched : {true, false}) {
      SCOPED_TRACE(testing::Message() << count << " points, focal " << (searched ? "searched" : "given"));
      const TCameraVerdict verdict = JudgeCamera(view.Camera(), searched, searched ? 0.0 : view.focal, scene.points);
      ASSERT_EQ(verdict.reason, kCameraMade);
      EXPECT_LT(TrueOutOfProportion(view, scene, verdict), 0.005);
    }
    if (count != 1000) continue;
    scene.object[417].x += 1;
    for (const bool searched : {true, false}) {
      SCOPED_TRACE(testing::Message() << "a metre off among 1,000, focal " << (searched ? "searched" : "given"));
      const TCameraVerdict verdict = JudgeCamera(view.Camera(), searched, searched ? 0.0 : view.focal, scene.points);
      ASSERT_EQ(verdict.reason, kCameraPointsDisagree);
      EXPECT_EQ(verdict.wrong, std::vector<uint32_t>{417});
    }
  }
}

// A focal distance given 40 % off, twelve spread points clicked within half a pixel: a camera with the
// focal distance searched fits them clearly better and the image at the given one would be out of
// proportion against its, so the verdict names the one they call for. Given 0.2 % off it is the photo's
// as far as they tell, and the image is made.
TEST(JudgeCamera, AFocalDistanceThePointsContradictIsNamedWithTheirs) {
  const std::vector<T_POINT2D> twelve{{-0.8, -0.7}, {-0.3, -0.8}, {0.3, -0.75}, {0.8, -0.7}, {0.8, 0.0},  {0.3, 0.1},
                                      {-0.2, -0.1}, {-0.8, 0.1},  {-0.75, 0.8}, {-0.2, 0.7}, {0.35, 0.75}, {0.8, 0.8}};
  const TPlaneView view = ViewOf(3000);
  const TScene scene(view, twelve, 0.5, {5e5, 5e6});
  for (const double factor : {1.4, 0.6}) {
    TVantorMathCameraCalibration given = view.Camera();
    given.focalDist *= factor;
    const TCameraVerdict verdict = JudgeCamera(given, false, given.focalDist, scene.points);
    ASSERT_EQ(verdict.reason, kCameraFocalContradicted) << factor;
    EXPECT_NEAR(verdict.focalCalledFor / view.focal, 1.0, 0.02);
    EXPECT_GT(verdict.givenNoisePx, verdict.calledForNoisePx);
  }
  TVantorMathCameraCalibration close = view.Camera();
  close.focalDist *= 1.002;
  EXPECT_EQ(JudgeCamera(close, false, close.focalDist, scene.points).reason, kCameraMade);
}

// A focal distance given is used only where the image at it lies within the room the points' clicks
// leave around the image they fix; else it is refused naming both, the one they call for near the
// truth. Two rows of 6 points within a pixel on a 6,000 px photo with 25.2 mm given for 18 mm were made
// 9.6 % out, the status line saying 3.2 %. Over two rows of 6 and five spread points, 1,600 and 6,000
// px, 1 px of clicking, the focal distance 25 % and 40 % long and 30 % short: none made further out
// than its figure (which counts what the given value moves the image by), and the true one given with
// 2 and 3 px of clicking never refused as contradicted.
TEST(JudgeCamera, AGivenFocalDistanceIsUsedOnlyWhereItsImageLiesWithinTheRoomTheClicksLeave) {
  const std::vector<T_POINT2D> rows{{-0.7, -0.3}, {0.05, -0.3}, {0.65, -0.3}, {-0.6, 0.2}, {-0.05, 0.2}, {0.7, 0.2}};
  const std::vector<T_POINT2D> spread{{-0.8, -0.7}, {0.75, -0.75}, {0.7, 0.8}, {-0.75, 0.75}, {0.1, 0.05}};
  int contradicted = 0, judged = 0;
  for (const auto* layout : {&rows, &spread})
    for (const uint32_t width : {1600u, 6000u})
      for (const double factor : {1.0, 1.25, 1.4, 0.7})
        for (const double noise : factor == 1.0 ? std::vector<double>{2, 3} : std::vector<double>{1})
          for (uint32_t seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(testing::Message() << (layout == &rows ? "rows of 6" : "5 spread") << ", " << width << " px, focal x"
                                            << factor << ", " << noise << " px, seed " << seed);
            const TPlaneView view{0.018, 18 * kDegree, -25 * kDegree, 3 * kDegree, width, width * 2 / 3, 0.0235 / width};
            TScene scene(view, *layout, noise, {5e5, 5e6}, seed);
            TVantorMathCameraCalibration given = view.Camera();
            given.focalDist *= factor;
            const TCameraVerdict verdict = JudgeCamera(given, false, given.focalDist, scene.points);
            ++judged;
            if (verdict.reason == kCameraFocalContradicted) {
              ++contradicted;
              EXPECT_NE(factor, 1.0);
              EXPECT_NEAR(verdict.focalCalledFor / view.focal, 1.0, 0.1);
              // Points that disagree with it, or whose image it puts out of the room their clicks leave.
              if (verdict.focalRoom > 0) {
                EXPECT_GT(verdict.focalApart, verdict.focalRoom);
              } else {
                EXPECT_GT(verdict.givenNoisePx, verdict.calledForNoisePx);
              }
            } else if (verdict.reason == kCameraMade) {
              EXPECT_LE(TrueOutOfProportion(view, scene, verdict), verdict.regionOff);
            }
          }
  // The wrong focal distances are mostly told.
  EXPECT_GE(contradicted, judged / 3) << judged;
}

// A focal distance 25 % long on six points clicked within half a pixel on two rows of a facade (3,600 px):
// the camera it holds leaves 6 px of residuals against the searched camera's 0.7, noise the wrong value
// makes itself. It is weighed at the searched camera's noise, so it is refused: naming the focal the
// points call for where the image at it lies more than 5 % out, else as loose, its figures counting what
// it moves the image by; the true one is used.
TEST(JudgeCamera, AGivenFocalDistanceWhoseOwnResidualsWouldMakeItsRoomIsRefused) {
  constexpr double kPixel = 1e-5, kMiddleX = 1799.5, kMiddleY = 1199.5;
  const T_POINT2D clicked[] = {{660.27, 508.07},  {1583.40, 559.73},  {2354.00, 602.37},
                               {785.73, 1100.34}, {1359.32, 1183.26}, {2431.96, 1334.86}};
  const std::vector<T_POINT2D> object{{1.3, 2.5}, {13.3, 2.5}, {21.3, 2.5}, {2.7, 9.5}, {10.7, 9.5}, {22.7, 9.5}};
  std::vector<T_POINT2D> photo;
  for (const T_POINT2D& c : clicked) photo.push_back({(c.x - kMiddleX) * kPixel, (c.y - kMiddleY) * kPixel});
  std::vector<TIndexPair> pairs;
  for (size_t i = 0; i < object.size(); ++i)
    for (size_t j = i + 1; j < object.size(); ++j) pairs.emplace_back(i, j);
  const TPhotoBox frame{{-kMiddleX * kPixel, -kMiddleY * kPixel}, {kMiddleX * kPixel, kMiddleY * kPixel}};
  const TCameraPoints points{photo, object, kPixel, frame, pairs};
  TVantorMathCameraCalibration none{};
  none.cbSize = sizeof none;
  const TCameraVerdict wrong = JudgeCamera(none, false, 0.035, points);
  if (wrong.reason == kCameraFocalContradicted) {
    EXPECT_GT(wrong.focalApart, kMaxImageOutOfProportion);
    EXPECT_NEAR(wrong.focalCalledFor, 0.028, 0.0015);
  } else {
    ASSERT_EQ(wrong.reason, kCameraImageLoose);
    EXPECT_GT(wrong.focalApart, 0.0);
    EXPECT_GT(wrong.regionOff, kMaxImageOutOfProportion);
  }
  EXPECT_EQ(JudgeCamera(none, false, 0.028, points).reason, kCameraMade);
}

// A focal distance given wrong that the points cannot tell from the true one: the camera with it searched
// lands near the wrong value itself, so the image at it lies near the one the points fix, and only the
// room the points leave around that one holds the truth. Four points spread on a 1,600 px photo at 3 px,
// the focal distance 25 % long, were made 16.6 % out of proportion, the status line saying 4.6 %. Now
// the figure keeps part of that room: the view is refused, or made within its figure; so is six points
// spread on a 640 px photo at 1 px, 40 % long. The true focal distance given on the same points is never
// called contradicted, and is made within its figure where it is made (the six).
TEST(JudgeCamera, AWrongFocalDistanceThePointsCannotTellIsNotMadeBeyondItsFigure) {
  struct TCase {
    const char* name;
    TPlaneView view;
    double givenFactor;
    std::vector<T_POINT2D> photo, object;  // photo metres from the optical axis, object metres
  };
  const TCase cases[] = {
      {"four spread, 1,600 px, 25 % long",
       {0.021342154544048763, 0.49322974558745225, 0.30204289322060152, -0.064074829529848831, 1600, 1067, 1.46875e-05},
       1.25,
       {{0.0058950051702873416, -0.00061573370812794336}, {0.00020725023292650254, 0.0052116577638706366},
        {0.0077508628449989726, -0.003890208683279803}, {-0.0090227527150542122, -0.0022736656719653543}},
       {{1004.5919699390126, 2006.0443799305347}, {1000.9496983645357, 2008.489724604924},
        {1005.7453051831093, 2004.6240672882484}, {998.21713350159973, 2002.8935523129999}}},
      {"six spread, 640 px, 40 % long",
       {0.034642101117805774, 0.081266666198477583, 0.335871360971082, 0.064125497387457181, 640, 427, 3.6718750000000001e-05},
       1.4,
       {{0.0083352004486055842, 0.0041594350452197676}, {-0.0083203693817937626, 0.0065391849641282486},
        {-0.0075988830843374024, 0.0019984126335129814}, {-0.0037589470881188966, -0.0025089676545180543},
        {0.0028511899055864956, -0.0018744829326883116}, {-0.0017196613727935115, -0.0040407005309116431}},
       {{501007.93052625732, 5002005.450473425}, {501000.35573644424, 5002004.2555524092},
        {501001.04386559321, 5002002.5175993145}, {501002.95717826043, 5002001.1121821292},
        {501005.74932861078, 5002002.0197187057}, {501003.92649546545, 5002000.6975249881}}}};
  for (const TCase& c : cases)
    for (const double factor : {c.givenFactor, 1.0}) {
      SCOPED_TRACE(testing::Message() << c.name << ", focal x" << factor);
      const double hw = c.view.width * c.view.pixel / 2, hh = c.view.height * c.view.pixel / 2;
      std::vector<T_POINT2D> at;
      for (const T_POINT2D& p : c.photo) at.push_back({p.x / hw, p.y / hh});
      TScene scene(c.view, at);
      std::copy(c.photo.begin(), c.photo.end(), scene.photo.begin());
      std::copy(c.object.begin(), c.object.end(), scene.object.begin());
      TVantorMathCameraCalibration none{};
      none.cbSize = sizeof none;
      const TCameraVerdict verdict = JudgeCamera(none, false, c.view.focal * factor, scene.points);
      if (verdict.reason == kCameraMade) {
        EXPECT_LE(TrueOutOfProportion(c.view, scene, verdict), verdict.regionOff);
      }
      if (factor == 1.0) {
        EXPECT_NE(verdict.reason, kCameraFocalContradicted);
      }
    }
}

// A view is refused as loose only where the figures its box states pass the limit it names: the point
// the others' noise suspects is weighed at a level shared among the points, as a slip's, and where the
// camera without it moves the image beyond the room the clicks leave, the figure counts that move. 30
// spread points at 3 px on a 640 px photo were refused as loose with 1.1 % and 3.5 %, the suspect test
// firing the more often the more points there were. Over 8 to 100 spread points at 640 and 6,000 px, 3 px
// of clicking, the focal distance searched and given: every loose refusal states more than 5 %.
TEST(JudgeCamera, ARefusalAsLooseStatesFiguresPastTheLimitItNames) {
  const TPlaneView small = ViewOf(640), large = ViewOf(6000);
  int loose = 0, judged = 0;
  for (const size_t count : {8u, 30u, 100u})
    for (const TPlaneView* view : {&small, &large})
      for (uint32_t seed = 1; seed <= 2; ++seed) {
        std::mt19937 random(static_cast<uint32_t>(count) * 7 + seed);
        std::uniform_real_distribution<double> across(-0.85, 0.85);
        std::vector<T_POINT2D> at(count);
        for (T_POINT2D& p : at) p = {across(random), across(random)};
        TScene scene(*view, at, 3.0, {0, 0}, seed);
        scene.pairs = ScaleFitPairs(scene.object, IVantorImageRectifierCCImp::ScaleFitCapacity());
        scene.points.scalePairs = scene.pairs;
        for (const bool searched : {true, false}) {
          SCOPED_TRACE(testing::Message() << count << " points, " << view->width << " px, seed " << seed << ", focal "
                                          << (searched ? "searched" : "given"));
          const TCameraVerdict verdict = JudgeCamera(view->Camera(), searched, searched ? 0.0 : view->focal, scene.points);
          ++judged;
          if (verdict.reason != kCameraImageLoose) continue;
          ++loose;
          EXPECT_GT(verdict.regionOff, kMaxImageOutOfProportion);
          if (verdict.suspect != kNoPoint) {
            EXPECT_GT(verdict.suspectMoves, 0.0);
          }
        }
      }
  // 30 points and more fix a 640 px photo's image within the limit at 3 px.
  EXPECT_LE(loose, judged / 6) << judged;
}

// Four points spread over a 640 px photo, clicked within a pixel, the focal distance given: they fit a
// second camera within their clicks, the plane's other pose about the line of sight to one of them, not
// about their middle. It was missed and the image made 17 % out of proportion, its figure 2.8 %; now
// the second camera is found, and the view refused as fitting two, or made within its figure, or
// refused as loose where the figure (counting what the clicks do to the scale fit) passes the limit.
TEST(JudgeCamera, ASecondCameraAboutAnyPointsLineOfSightIsFound) {
  const TPlaneView view{0.055373790120268843, -0.40827559951433251, -0.069489928004360074, 0.051680255250561066,
                        640, 427, 3.6718750000000001e-05};
  const T_POINT2D photo[] = {{0.0093075079070209944, -0.00057458610207811569}, {-0.00034257356988460591, -0.0045325483071072857},
                             {0.0076545319497834151, 0.0065268556081715433}, {-0.0056259743992523627, -0.0061559553246847143}};
  const T_POINT2D object[] = {{501005.22000568983, 5001991.0687044095}, {501001.5572442452, 5001988.1158205476},
                              {501003.63069229794, 5001993.966376055}, {500999.42748913157, 5001986.6967550647}};
  const double hw = view.width * view.pixel / 2, hh = view.height * view.pixel / 2;
  std::vector<T_POINT2D> at;
  for (const T_POINT2D& p : photo) at.push_back({p.x / hw, p.y / hh});
  TScene scene(view, at);
  std::copy(std::begin(photo), std::end(photo), scene.photo.begin());
  std::copy(std::begin(object), std::end(object), scene.object.begin());
  TVantorMathCameraCalibration none{};
  none.cbSize = sizeof none;
  const TCameraVerdict verdict = JudgeCamera(none, false, view.focal, scene.points);
  if (verdict.reason == kCameraMade) {
    EXPECT_LE(TrueOutOfProportion(view, scene, verdict), verdict.regionOff);
  } else if (verdict.reason == kCameraImageLoose) {
    EXPECT_GT(verdict.regionOff, kMaxImageOutOfProportion);
  } else {
    EXPECT_EQ(verdict.reason, kCameraTwoCameras);
  }
}

// The noise an image's figure is taken at bounds the error's tail for every clicking users meet: over
// fits of 1 to 20 checks whose clicks are 1, 2 or 3 pixels off, a normal error of the clicks' noise
// passes the figure's quantile at the noise taken in no more than 2.5 % of fits (the figure's own 1 %
// and what the residuals cannot tell). The residuals' bound alone, at least a pixel, let it pass in 6.6
// % of fits of one check at 3 px.
TEST(TCameraFit, TheTailsNoiseBoundsEveryClickingUsersMeet) {
  const double quantile = std::sqrt(StatLib::ChiSquareQuantile(1 - kTailShare, 1) / 2);
  std::mt19937 random(7);
  std::normal_distribution<double> unit(0, 1);
  for (const int32_t freedom : {1, 2, 4, 6, 10, 20})
    for (const double noise : {1.0, 2.0, 3.0}) {
      constexpr int kFits = 400;
      double passed = 0;
      for (int k = 0; k < kFits; ++k) {
        TCameraFit fit;
        fit.freedom = freedom;
        fit.squares = 0;
        for (int32_t d = 0; d < freedom; ++d) fit.squares += std::pow(noise * unit(random), 2);
        passed += std::erfc(quantile * fit.TailNoisePx(kTailShare) / noise);
      }
      EXPECT_LE(passed / kFits, 0.025) << freedom << " checks, " << noise << " px";
    }
}

// Points a camera cannot be fitted to are refused, never made: three points (no fit from any start),
// four near one line whatever camera the search gave, or none.
TEST(JudgeCamera, PointsNoCameraIsFittedToAreRefused) {
  const TPlaneView view = ViewOf(3000);
  TVantorMathCameraCalibration none{};
  none.cbSize = sizeof none;
  const TScene three(view, {{-0.8, -0.7}, {0.75, -0.8}, {0.0, 0.8}}, 0.0, {0, 0});
  EXPECT_EQ(JudgeCamera(view.Camera(), true, 0.0, three.points).reason, kCameraNotJudged);
  EXPECT_EQ(JudgeCamera(none, true, 0.0, three.points).reason, kCameraNotJudged);
  const TScene line(view, {{-0.8, 0.0}, {-0.3, 0.01}, {0.3, -0.01}, {0.8, 0.005}}, 0.5, {0, 0});
  for (const TVantorMathCameraCalibration& found : {view.Camera(), none})
    EXPECT_EQ(JudgeCamera(found, true, 0.0, line.points).reason, kCameraPointsOnALine);
}

// The same layout is made on a 6,000 px photo and refused on a 640 px one: a pixel of clicking is nine
// times the share of the object there. A board's four corners a fifth of the photo across, the focal
// distance searched, clicked within half a pixel. What a pixel does is stated for the image made.
TEST(JudgeCamera, ThePhotosSizeCountsForWhatAClickDoesToTheImage) {
  const std::vector<T_POINT2D> board{{-0.25, -0.25}, {0.15, -0.25}, {0.15, 0.15}, {-0.25, 0.15}};
  double perPx[2] = {};
  for (const uint32_t width : {6000u, 640u}) {
    const TPlaneView view = ViewOf(width);
    const TScene scene(view, board, 0.5, {0, 0});
    const TCameraVerdict verdict = JudgeCamera(view.Camera(), true, 0.0, scene.points);
    std::printf("%u px: %s, a pixel moves the image by %.2f %%, the noise (%.2f px) by %.2f %%\n", width,
                verdict.reason == kCameraMade ? "made" : "refused", verdict.regionOffPerPx * 100, verdict.noisePx,
                verdict.regionOff * 100);
    perPx[width == 640] = verdict.regionOffPerPx;
    EXPECT_GE(verdict.noisePx, kLeastNoisePx);
    EXPECT_EQ(verdict.reason, width == 640 ? kCameraImageLoose : kCameraMade);
  }
  EXPECT_GT(perPx[1] / perPx[0], 6.0);
}

}  // namespace
}  // namespace VantorLib
