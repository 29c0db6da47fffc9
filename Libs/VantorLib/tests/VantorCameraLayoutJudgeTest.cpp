// The camera by control points, judged at the true camera: the layouts users give (spread, two rows of
// windows, the corners of a board) fix it, three of four on a row leave the fourth alone to fix it
// across the row with the focal distance searched (not with it given), four near a line fix nothing
// whatever the camera; each alike at every photo size and survey offset. What a click does to the
// image is a share of the object: the same layout moves it 9.4 times as much on a 640 px photo as on a
// 6,000 px one.
#include "VantorLib/VantorCameraLayoutJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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


// A layout as fractions of the frame's half sides (x right, y up from its centre).
struct TJudgedLayout {
  const char* name;
  std::vector<T_POINT2D> at;
  int32_t searched, given;  // the reason with the focal distance searched and given
  uint32_t alone = kNoPoint;
};

const TJudgedLayout kJudgedLayouts[] = {
    {"four spread", {{-0.8, -0.7}, {0.75, -0.8}, {0.8, 0.75}, {-0.7, 0.8}}, kCameraLayoutSound, kCameraLayoutSound},
    {"six spread", {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}, {-0.3, 0.2}, {0.4, -0.3}}, kCameraLayoutSound,
     kCameraLayoutSound},
    {"two rows of three", {{-0.7, -0.25}, {0.1, -0.25}, {0.6, -0.25}, {-0.5, 0.25}, {0.05, 0.25}, {0.8, 0.25}},
     kCameraLayoutSound, kCameraLayoutSound},
    {"a board a quarter across", {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}}, kCameraLayoutSound,
     kCameraLayoutSound},
    // With the focal distance given the row and the fourth point leave a check across the row.
    {"three of four on a row", {{-0.7, -0.4}, {0.1, -0.4}, {0.7, -0.4}, {0.2, 0.5}}, kCameraPointAlone, kCameraLayoutSound, 3},
    // Two of the row as close as one: they are named, the focal distance searched or given (the point
    // alone was named, though two points close together leave any other alone).
    {"three of four on a row, two of them close", {{-0.7, -0.4}, {0.1, -0.4}, {0.13, -0.4}, {0.2, 0.5}},
     kCameraPointsTooClose, kCameraPointsTooClose},
    // Two close points fix the camera as one point and a direction, leaving another alone: they are named.
    {"four spread, two of them close", {{-0.8, -0.7}, {0.75, -0.8}, {0.7, 0.75}, {0.73, 0.75}}, kCameraPointsTooClose,
     kCameraPointsTooClose},
    {"four near one line", {{-0.8, 0.0}, {-0.3, 0.01}, {0.3, -0.01}, {0.8, 0.005}}, kCameraPointsOnALine, kCameraPointsOnALine},
};

using TScene = Testing::TCameraScene;

TEST(JudgeCameraLayout, LayoutsAreJudgedAlikeAtEveryPhotoSizeAndOffset) {
  for (const TJudgedLayout& layout : kJudgedLayouts) {
    for (const bool searched : {true, false}) {
      for (const uint32_t width : {640u, 6000u, 20000u}) {
        SCOPED_TRACE(testing::Message() << layout.name << (searched ? ", focal searched, " : ", focal given, ") << width << " px");
        const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, width, width * 2 / 3, 0.0235 / width};
        const TScene scene(view, layout.at, 0.0, width == 6000 ? T_POINT2D{5e5, 5e6} : T_POINT2D{0, 0});
        const TCameraFit fit = FitCameraToPoints(view.Camera(), searched, scene.points);
        const TCameraLayoutVerdict verdict = JudgeCameraLayout(fit, searched, scene.points);
        EXPECT_EQ(verdict.reason, searched ? layout.searched : layout.given) << verdict.leastShare;
        EXPECT_EQ(verdict.alone, searched ? layout.alone : kNoPoint);
      }
    }
  }
}

// Points count as one only where they lie close to each other as a cluster (within 3 % of the photo's
// width), never by a chain of neighbours: a thousand points spread at random, a ring of points 2.3 %
// of the width apart and five points of which two are close are sound, where joining every pair so close transitively made one point of each
// ("too close together to count as two"). Four points of which two lie 1.5 % apart, and clusters at
// three corners, count fewer than four, and the two closest points are named; two clusters at opposite
// corners lie on a line.
TEST(JudgeCameraLayout, PointsCountAsOneOnlyWhereTheyLieCloseTogetherAsACluster) {
  std::mt19937 random(126);
  std::uniform_real_distribution<double> across(-0.85, 0.85);
  std::vector<T_POINT2D> spread(1000), ring(110);
  for (T_POINT2D& p : spread) p = {across(random), across(random)};
  for (size_t k = 0; k < ring.size(); ++k) {
    const double turn = 2 * std::numbers::pi * k / ring.size();
    ring[k] = {0.8 * std::cos(turn), 0.8 * std::sin(turn)};
  }
  struct Case {
    const char* name;
    std::vector<T_POINT2D> at;
    int32_t reason;
    uint32_t counted, close0, close1;
  };
  // x in halves of the width (1 % of the width is 0.02), y in halves of the height (0.03).
  const Case cases[] = {
      {"1,000 spread at random", spread, kCameraLayoutSound, 4, kNoPoint, kNoPoint},
      {"a ring 2.3 % of the width apart", ring, kCameraLayoutSound, 4, kNoPoint, kNoPoint},
      {"five, two of them 1.5 % apart", {{-0.8, -0.7}, {0.75, -0.8}, {0.7, 0.75}, {-0.7, 0.8}, {-0.67, 0.8}},
       kCameraLayoutSound, 4, kNoPoint, kNoPoint},
      {"four, two of them 1.5 % apart", {{-0.8, -0.7}, {0.75, -0.8}, {-0.7, 0.8}, {-0.67, 0.8}},
       kCameraPointsTooClose, 3, 2, 3},
      {"three clusters at three corners",
       {{-0.8, -0.7}, {-0.78, -0.72}, {-0.79, -0.69}, {0.8, 0.7}, {0.79, 0.72}, {0.81, 0.705}, {0.8, -0.7}, {0.82, -0.68}},
       kCameraPointsTooClose, 3, 3, 5},
      // Two clusters lie on a line: that is named first.
      {"two clusters at opposite corners",
       {{-0.8, -0.7}, {-0.78, -0.72}, {-0.79, -0.69}, {0.8, 0.7}, {0.79, 0.72}, {0.81, 0.705}},
       kCameraPointsOnALine, 0, kNoPoint, kNoPoint},
  };
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TScene scene(view, c.at, 0.0, {5e5, 5e6});
    const TCameraFit fit = FitCameraToPoints(view.Camera(), false, scene.points);
    const TCameraLayoutVerdict verdict = JudgeCameraLayout(fit, false, scene.points);
    EXPECT_EQ(verdict.reason, c.reason);
    EXPECT_EQ(verdict.counted, c.counted);
    EXPECT_EQ(verdict.close[0], c.close0);
    EXPECT_EQ(verdict.close[1], c.close1);
  }
}

// How many points count apart is the points' own, whatever order they were clicked in: a patch of six
// clicks about two closeness distances across (of which two, no three, lie that far apart) and one
// point far off count as three, and the two closest of all are named. The patch's groups were formed in
// the clicking order, two or three of them, so the same points counted four in one order and three in
// another. The oracle counts the points pairwise far apart by trying every set of them.
TEST(JudgeCameraLayout, HowManyPointsCountApartDoesNotDependOnTheirOrder) {
  const std::vector<T_POINT2D> at{{0.221, 0.271}, {0.233, 0.279}, {0.256, 0.209}, {0.201, 0.309},
                                  {0.223, 0.23},  {0.29, 0.261},  {-0.25, -0.35}};
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  std::vector<uint32_t> order(at.size());
  for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::mt19937 random(132);
  for (int shuffle = 0; shuffle < 24; ++shuffle) {
    std::shuffle(order.begin(), order.end(), random);
    std::vector<T_POINT2D> clicked;
    for (const uint32_t k : order) clicked.push_back(at[k]);
    const TScene scene(view, clicked, 0.0, {5e5, 5e6});
    // The oracle: the most points pairwise at least 3 % of the width apart, over every subset.
    const double close = kClosePointsShare * 3000 * view.PixelSize();
    uint32_t most = 0;
    for (uint32_t set = 1; set < (1u << clicked.size()); ++set) {
      bool apart = true;
      for (uint32_t i = 0; i < clicked.size() && apart; ++i)
        for (uint32_t j = i + 1; j < clicked.size() && apart; ++j)
          if ((set >> i & 1) && (set >> j & 1))
            apart = std::hypot(scene.photo[i].x - scene.photo[j].x, scene.photo[i].y - scene.photo[j].y) >= close;
      if (apart) most = std::max<uint32_t>(most, std::popcount(set));
    }
    ASSERT_EQ(most, 3u);
    const TCameraFit fit = FitCameraToPoints(view.Camera(), false, scene.points);
    const TCameraLayoutVerdict verdict = JudgeCameraLayout(fit, false, scene.points);
    EXPECT_EQ(verdict.reason, kCameraPointsTooClose) << shuffle;
    EXPECT_EQ(verdict.counted, 3u) << shuffle;
    // The two closest of all: the first two of the patch.
    ASSERT_NE(verdict.close[0], kNoPoint);
    const std::vector<uint32_t> named{order[verdict.close[0]], order[verdict.close[1]]};
    EXPECT_TRUE((named == std::vector<uint32_t>{0, 1} || named == std::vector<uint32_t>{1, 0})) << shuffle;
  }
}

// What a pixel of clicking does to the image's proportions over the points' region, at the tail of the
// errors, is a share of the object: the same layout on photos of 640 and 6,000 px moves them in the
// ratio of the sizes, and the survey's offset changes nothing. Infinity where no camera is fitted.
TEST(ProportionsTailPerClick, AClickIsALargerShareOfASmallPhoto) {
  for (const bool searched : {true, false}) {
    SCOPED_TRACE(searched ? "focal searched" : "focal given");
    double at640 = 0;
    for (const uint32_t width : {640u, 6000u}) {
      for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
        const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, width, width * 2 / 3, 0.0235 / width};
        const TScene scene(view, kJudgedLayouts[0].at, 0.0, offset);
        const TCameraFit fit = FitCameraToPoints(view.Camera(), searched, scene.points);
        const TCorners region = CornersInFront(fit, scene.points, BoxAround(scene.photo));
        const double perClick = ProportionsTailPerClick(fit, searched, scene.points, region, 0.01);
        std::printf("four spread, focal %s, %u px: %.3g %% a pixel at the tail\n", searched ? "searched" : "given", width,
                    perClick * 100);
        if (at640 == 0) at640 = perClick;
        // The tail's quantile is integrated to a few ten-thousandths over directions its forms' span sets.
        else if (width == 640) EXPECT_NEAR(perClick / at640, 1.0, 1e-3);
        else EXPECT_NEAR(at640 / perClick, 6000.0 / 640, 6000.0 / 640 * 3e-3);  // 427 px high, not 426.7
      }
    }
  }
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TScene scene(view, kJudgedLayouts[0].at);
  EXPECT_EQ(ProportionsTailPerClick(TCameraFit{}, true, scene.points,
                                    CornersInFront(TCameraFit{}, scene.points, BoxAround(scene.photo)), 0.01),
            std::numeric_limits<double>::infinity());
}

// The figure's tail holds over fits of clicks of a known noise: six points spread and on two rows on a
// 1,600 px photo, the focal distance searched and given, clicked within 2 px: the image of each fit
// passes the figure at that noise over the points' region in few more fits than its own 1 %. The clicks
// move the pairs' lengths on the plane, and so the scale fit, as well as the camera; counted through the
// camera alone the figure was passed in up to 4 % of fits, and images were made more than 5 % out under
// a figure that said less.
TEST(ProportionsTailPerClick, TheFitsImagePassesTheFigureAtItsClicksNoiseInOneFitOfAHundred) {
  const TPlaneView view{0.035, 18 * kDegree, -25 * kDegree, 3 * kDegree, 1600, 1066, 0.0235 / 1600};
  constexpr double kNoisePx = 2.0;
  constexpr int kFits = 300;
  for (const size_t layout : {1u, 2u})
    for (const bool searched : {true, false}) {
      const TJudgedLayout& judged = kJudgedLayouts[layout];
      SCOPED_TRACE(testing::Message() << judged.name << ", focal " << (searched ? "searched" : "given"));
      const TScene exact(view, judged.at);
      const TCameraFit truth = FitCameraToPoints(view.Camera(), searched, exact.points);
      const TCorners region = CornersInFront(truth, exact.points, BoxAround(exact.photo));
      const std::vector<Testing::TControlPoint> corners =
          Testing::ControlPointsAt(view, std::vector<T_POINT2D>(region.begin(), region.end()), 0.3, false);
      TLogDistances onObject;
      for (int k = 0, a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b, ++k)
          onObject[k] = std::log(std::hypot(corners[a].object.x - corners[b].object.x, corners[a].object.y - corners[b].object.y));
      int passed = 0;
      for (int k = 0; k < kFits; ++k) {
        const TScene scene(view, judged.at, kNoisePx, {0, 0}, static_cast<uint32_t>(k + 1));
        const TCameraFit fit = FitCameraToPoints(view.Camera(), searched, scene.points);
        ASSERT_EQ(fit.camera.valid, 1);
        const double figure = std::expm1(kNoisePx * ProportionsTailPerClick(fit, searched, scene.points, region, 0.01));
        passed += !(OutOfProportion(ImageLogDistances(fit.camera, scene.points, region), onObject) <= figure);
      }
      EXPECT_LE(passed, kFits * 2 / 100);
    }
}

// The image's distances come from the plane scaled by the pairs' scale fit, the plane turned to the
// object's axes: the camera the exact points fit keeps every distance's scale alike (0 out of
// proportion, whatever turn the object has on the true camera's plane); a camera 10 % off in its focal
// distance puts the plane out, the image less (the scale fit takes up what one axis's scale can).
TEST(ImageLogDistances, TheCameraOfExactPointsKeepsTheRegionInProportion) {
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TScene scene(view, kJudgedLayouts[1].at);
  const TCameraFit fit = FitCameraToPoints(view.Camera(), true, scene.points);
  ASSERT_EQ(fit.camera.valid, 1u);
  EXPECT_EQ(fit.placement.turn, 0.0);
  const TCorners region = CornersInFront(fit, scene.points, BoxAround(scene.photo));
  TLogDistances truth;
  for (int k = 0, a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b, ++k) {
      const T_POINT2D oa = ObjectOfPhoto(fit, region[a]), ob = ObjectOfPhoto(fit, region[b]);
      truth[k] = std::log(std::hypot(oa.x - ob.x, oa.y - ob.y));
    }
  EXPECT_LT(OutOfProportion(ImageLogDistances(fit.camera, scene.points, region), truth), 1e-6);
  TVantorMathCameraCalibration off = fit.camera;
  off.focalDist *= 1.1;
  TCameraPoints unscaled = scene.points;
  unscaled.scalePairs = {};
  const double scaledOff = OutOfProportion(ImageLogDistances(off, scene.points, region), truth);
  const double planeOff = OutOfProportion(ImageLogDistances(off, unscaled, region), truth);
  std::printf("focal 10 %% off: plane %.3f %%, image %.3f %%\n", planeOff * 100, scaledOff * 100);
  EXPECT_GT(planeOff, 0.01);
  EXPECT_LT(scaledOff, planeOff);
}

// Fewer than four points, spans of two sizes, a coordinate not finite and a camera with no focal
// distance give no fit, and the judge then judges nothing (no refusal); a fit's placement carries the
// object points onto their photo points and back.
TEST(JudgeCameraLayout, NoFitIsJudgedAsNotJudged) {
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TScene scene(view, kJudgedLayouts[0].at);
  const double hw = view.width * view.PixelSize() / 2, hh = view.height * view.PixelSize() / 2;
  const TPhotoBox frame{{-hw, -hh}, {hw, hh}};
  std::vector<T_POINT2D> notFinite = scene.object;
  notFinite[2].x = std::nan("");
  TVantorMathCameraCalibration noFocal = view.Camera();
  noFocal.focalDist = 0;
  struct Case {
    const char* name;
    TCameraPoints points;
    TVantorMathCameraCalibration start;
  };
  const Case cases[] = {
      {"three points", {std::span(scene.photo).first(3), std::span(scene.object).first(3), view.PixelSize(), frame}, view.Camera()},
      {"spans of two sizes", {scene.photo, std::span(scene.object).first(3), view.PixelSize(), frame}, view.Camera()},
      {"a coordinate not finite", {scene.photo, notFinite, view.PixelSize(), frame}, view.Camera()},
      {"no focal distance", {scene.photo, scene.object, view.PixelSize(), frame}, noFocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCameraFit fit = FitCameraToPoints(c.start, true, c.points);
    EXPECT_NE(fit.camera.valid, 1u);
    EXPECT_EQ(JudgeCameraLayout(fit, true, c.points).reason, kCameraNotJudged);
  }
  const TCameraFit fit = FitCameraToPoints(view.Camera(), true, scene.points);
  ASSERT_EQ(fit.camera.valid, 1u);
  for (size_t i = 0; i < scene.photo.size(); ++i) {
    const T_POINT2D photo = PhotoOfObject(fit, scene.object[i]), object = ObjectOfPhoto(fit, scene.photo[i]);
    EXPECT_NEAR(photo.x / view.PixelSize(), scene.photo[i].x / view.PixelSize(), 1e-6);
    EXPECT_NEAR(photo.y / view.PixelSize(), scene.photo[i].y / view.PixelSize(), 1e-6);
    EXPECT_NEAR(object.x, scene.object[i].x, 1e-9 * std::abs(scene.object[i].x) + 1e-9);
    EXPECT_NEAR(object.y, scene.object[i].y, 1e-9 * std::abs(scene.object[i].y) + 1e-9);
  }
  EXPECT_LT(fit.NoisePx(), 1e-6);
}

}  // namespace
}  // namespace VantorLib
