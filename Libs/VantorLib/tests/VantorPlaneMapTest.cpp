// The plane's projective map fitted to control points by itself, and the cameras it leads to: exact on
// exact points at any survey offset, the focal distance of a tilted view recovered (none of a view
// square to the plane), its camera the true one, and the plane's other pose a mirror of the first.
#include "VantorLib/VantorPlaneMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "CameraPointsScene.h"
#include "VantorLib/VantorCameraLayoutJudge.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using Testing::TPlaneView;


struct TPoints {
  std::vector<T_POINT2D> photo, object;
};

// Points at `at` (fractions of the frame's half sides) of `view`, their object points moved by `offset`.
TPoints PointsOf(const TPlaneView& view, const std::vector<T_POINT2D>& at, const T_POINT2D& offset) {
  const Testing::TCameraScene scene(view, at, 0.0, offset);
  return {scene.photo, scene.object};
}

const std::vector<T_POINT2D> kFour{{-0.8, -0.7}, {0.75, -0.8}, {0.8, 0.75}, {-0.7, 0.8}};
const std::vector<T_POINT2D> kNine{{-0.8, -0.7}, {0.0, -0.8}, {0.75, -0.8}, {-0.8, 0.1}, {0.1, 0.0},
                                   {0.8, -0.1}, {0.8, 0.75}, {0.0, 0.7}, {-0.7, 0.8}};

TEST(FitPlaneMap, ExactPointsAreMappedBothWaysAtEveryOffset) {
  const TPlaneView view{0.035, 25 * kDegree, -30 * kDegree, 4 * kDegree, 6000, 4000, 0.0235 / 6000};
  for (const auto* at : {&kFour, &kNine}) {
    for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
      SCOPED_TRACE(testing::Message() << at->size() << " points, offset " << offset.x);
      const TPoints points = PointsOf(view, *at, offset);
      const TPlaneMap map = FitPlaneMap(points.photo, points.object);
      ASSERT_TRUE(map.valid);
      for (size_t i = 0; i < points.photo.size(); ++i) {
        T_POINT2D photo{}, object{};
        ASSERT_TRUE(PhotoOfObject(map, points.object[i], photo));
        ASSERT_TRUE(ObjectOfPhoto(map, points.photo[i], object));
        EXPECT_NEAR(photo.x / view.PixelSize(), points.photo[i].x / view.PixelSize(), 1e-6);
        EXPECT_NEAR(photo.y / view.PixelSize(), points.photo[i].y / view.PixelSize(), 1e-6);
        EXPECT_NEAR(object.x - offset.x, points.object[i].x - offset.x, 1e-6);
        EXPECT_NEAR(object.y - offset.y, points.object[i].y - offset.y, 1e-6);
      }
    }
  }
}

// Fewer than four points, three of four on one line, coinciding points and numbers that are not
// finite fix no map.
TEST(FitPlaneMap, PointsThatFixNoMapGiveNone) {
  const TPlaneView view{0.035, 25 * kDegree, -30 * kDegree, 4 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TPoints four = PointsOf(view, kFour, {0, 0});
  const TPoints row = PointsOf(view, {{-0.8, -0.4}, {0.0, -0.4}, {0.7, -0.4}, {0.1, 0.6}}, {0, 0});
  TPoints coinciding = four;
  coinciding.photo[1] = coinciding.photo[0], coinciding.object[1] = coinciding.object[0];
  TPoints notFinite = four;
  notFinite.object[2].y = std::nan("");
  EXPECT_FALSE(FitPlaneMap(std::span(four.photo).first(3), std::span(four.object).first(3)).valid);
  EXPECT_FALSE(FitPlaneMap(four.photo, std::span(four.object).first(3)).valid);
  EXPECT_FALSE(FitPlaneMap(row.photo, row.object).valid);
  EXPECT_FALSE(FitPlaneMap(coinciding.photo, coinciding.object).valid);
  EXPECT_FALSE(FitPlaneMap(notFinite.photo, notFinite.object).valid);
  T_POINT2D out{};
  EXPECT_FALSE(PhotoOfObject(TPlaneMap{}, {0, 0}, out));
  EXPECT_FALSE(ObjectOfPhoto(TPlaneMap{}, {0, 0}, out));
  EXPECT_EQ(FocalOfPlaneMap(TPlaneMap{}), 0.0);
  EXPECT_NE(CameraOfPlaneMap(TPlaneMap{}, 0.035).valid, 1u);
}

// A tilted view's map calls for its camera's focal distance, and the camera of the map with it is the
// true one: the points' camera fitted from it leaves nothing. A view square to the plane calls for none.
TEST(CameraOfPlaneMap, TheTrueCameraOfATiltedView) {
  for (const TPlaneView& view : {TPlaneView{0.035, 25 * kDegree, -30 * kDegree, 4 * kDegree, 6000, 4000, 0.0235 / 6000},
                                 TPlaneView{0.105, -10 * kDegree, 20 * kDegree, -3 * kDegree, 640, 427, 0.0235 / 640},
                                 TPlaneView{0.018, 35 * kDegree, 5 * kDegree, 170 * kDegree, 1600, 1067, 0.0235 / 1600}}) {
    SCOPED_TRACE(testing::Message() << view.focal * 1000 << " mm");
    const TPoints points = PointsOf(view, kNine, {5e5, 5e6});
    const TPlaneMap map = FitPlaneMap(points.photo, points.object);
    EXPECT_NEAR(FocalOfPlaneMap(map) / view.focal, 1.0, 1e-6);
    const TVantorMathCameraCalibration camera = CameraOfPlaneMap(map, view.focal);
    ASSERT_EQ(camera.valid, 1u);
    const TCameraPoints judged{points.photo, points.object, view.PixelSize(), {}};
    const TCameraFit fit = FitCameraToPoints(camera, false, judged);
    ASSERT_EQ(fit.camera.valid, 1u);
    EXPECT_LT(fit.NoisePx(), 1e-5);
    // The camera's matrix carries the plane's normal as the true camera's does.
    const TVantorMathCameraCalibration truth = view.Camera();
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(fit.camera.mtx[r][2], truth.mtx[r][2], 1e-7);
  }
  const TPlaneView square{0.035, 0, 0, 4 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TPoints points = PointsOf(square, kNine, {0, 0});
  EXPECT_EQ(FocalOfPlaneMap(FitPlaneMap(points.photo, points.object)), 0.0);
}

// The other pose mirrors the plane's normal about the line of sight and keeps the focal distance;
// taken twice it is the camera again. Looked at along the normal, there is no other.
TEST(OtherPose, MirrorsTheNormalAboutTheLineOfSight) {
  const TPlaneView view{0.05, 20 * kDegree, -15 * kDegree, 7 * kDegree, 3000, 2000, 0.0235 / 3000};
  const TVantorMathCameraCalibration camera = view.Camera();
  const T_POINT2D towards{0.002, -0.001};
  const TVantorMathCameraCalibration other = OtherPose(camera, towards);
  ASSERT_EQ(other.valid, 1u);
  EXPECT_EQ(other.focalDist, camera.focalDist);
  const double sight[3] = {-towards.x / camera.focalDist, -towards.y / camera.focalDist, 1.0};
  const double length = std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + 1.0);
  double along = 0, otherAlong = 0, across = 0;
  for (int r = 0; r < 3; ++r) {
    along += camera.mtx[r][2] * sight[r] / length, otherAlong += other.mtx[r][2] * sight[r] / length;
    across += camera.mtx[r][2] * other.mtx[r][2];
  }
  EXPECT_NEAR(otherAlong, along, 1e-12);
  EXPECT_NEAR(across, 2 * along * along - 1, 1e-12);
  const TVantorMathCameraCalibration back = OtherPose(other, towards);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.mtx[r][c], camera.mtx[r][c], 1e-12);
  EXPECT_NE(OtherPose(TVantorMathCameraCalibration{}, towards).valid, 1u);
}

}  // namespace
}  // namespace VantorLib
