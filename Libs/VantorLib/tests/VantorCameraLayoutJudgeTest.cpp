// Whether control points fix the camera a rectification fits to them, judged at the true camera: the
// layouts users give (spread, two rows of windows, the corners of a board) fix it, three of four on a
// row leave the fourth alone to fix it across the row, four near a line and a cluster fix nothing;
// each at every photo size and survey offset alike, with the focal distance given and searched.
#include "VantorLib/VantorCameraLayoutJudge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "OrientationScene.h"

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using Testing::TPlaneView;

constexpr double kDegree = std::numbers::pi / 180;

// A layout as fractions of the frame's half sides (x right, y up from its centre).
struct TLayout {
  const char* name;
  std::vector<T_POINT2D> at;
  int32_t reason;      // with the focal distance searched
  uint32_t alone = kNoPoint;
};

const TLayout kLayouts[] = {
    {"four spread", {{-0.8, -0.7}, {0.75, -0.8}, {0.8, 0.75}, {-0.7, 0.8}}, kCameraLayoutSound},
    {"six spread", {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}, {-0.3, 0.2}, {0.4, -0.3}}, kCameraLayoutSound},
    {"two rows of three", {{-0.7, -0.25}, {0.1, -0.25}, {0.6, -0.25}, {-0.5, 0.25}, {0.05, 0.25}, {0.8, 0.25}},
     kCameraLayoutSound},
    {"a board a quarter across", {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}}, kCameraLayoutSound},
    {"three of four on a row", {{-0.7, -0.4}, {0.1, -0.4}, {0.7, -0.4}, {0.2, 0.5}}, kCameraPointAlone, 3},
    {"four near one line", {{-0.8, 0.0}, {-0.3, 0.01}, {0.3, -0.01}, {0.8, 0.005}}, kCameraPointsOnALine},
    {"a cluster a fortieth across", {{0.5, 0.5}, {0.55, 0.5}, {0.55, 0.55}, {0.5, 0.56}}, kCameraPointsCrowded},
};

// The layout's verdict at the camera its exact points fit, found from the true one; `offset` moves the
// object points (survey coordinates).
TCameraLayoutVerdict Judged(const TPlaneView& view, const std::vector<T_POINT2D>& at, bool searched,
                            const T_POINT2D& offset = {0, 0}) {
  const double hw = view.width * view.PixelSize() / 2, hh = view.height * view.PixelSize() / 2;
  std::vector<T_POINT2D> photo, object;
  for (const T_POINT2D& a : at) photo.push_back({a.x * hw, a.y * hh});
  for (const Testing::TControlPoint& p : Testing::ControlPointsAt(view, photo, 0.3, false))
    object.push_back({p.object.x + offset.x, p.object.y + offset.y});
  const TCameraPoints points{photo, object, view.PixelSize(), {{-hw, -hh}, {hw, hh}}};
  const TCameraFit fit = FitCameraToPoints(view.Camera(), searched, points);
  return JudgeCameraLayout(fit, searched, points);
}

TEST(JudgeCameraLayout, LayoutsAreJudgedAlikeAtEveryPhotoSize) {
  for (const TLayout& layout : kLayouts) {
    for (const bool searched : {true, false}) {
      double region = -1, photo = -1;
      for (const uint32_t width : {640u, 6000u, 20000u}) {
        SCOPED_TRACE(testing::Message() << layout.name << (searched ? ", focal searched, " : ", focal given, ") << width << " px");
        const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, width, width * 2 / 3, 0.0235 / width};
        const TCameraLayoutVerdict verdict = Judged(view, layout.at, searched, width == 6000 ? T_POINT2D{5e5, 5e6} : T_POINT2D{0, 0});
        EXPECT_EQ(verdict.reason, layout.reason) << verdict.regionCarry << " / " << verdict.photoCarry;
        EXPECT_EQ(verdict.alone, layout.alone);
        if (region < 0) {
          region = verdict.regionCarry, photo = verdict.photoCarry;
          std::printf("%-30s %s: region %.3g, photo %.3g\n", layout.name, searched ? "searched" : "given   ", region, photo);
        } else if (photo < 1e6) {
          EXPECT_NEAR(verdict.regionCarry / region, 1.0, 2e-3);
          EXPECT_NEAR(verdict.photoCarry / photo, 1.0, 2e-3);
        }
      }
    }
  }
}

// Fewer than four points, spans of two sizes, a coordinate not finite and a camera with no focal
// distance give no fit, and the judge then judges nothing (no refusal, no number).
TEST(JudgeCameraLayout, NoFitIsJudgedAsNotJudged) {
  const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  const double hw = view.width * view.PixelSize() / 2, hh = view.height * view.PixelSize() / 2;
  std::vector<T_POINT2D> photo, object;
  for (const T_POINT2D& a : kLayouts[0].at) photo.push_back({a.x * hw, a.y * hh});
  for (const Testing::TControlPoint& p : Testing::ControlPointsAt(view, photo, 0.3, false)) object.push_back(p.object);
  const TPhotoBox frame{{-hw, -hh}, {hw, hh}};
  std::vector<T_POINT2D> notFinite = object;
  notFinite[2].x = std::nan("");
  TVantorMathCameraCalibration noFocal = view.Camera();
  noFocal.focalDist = 0;
  struct Case {
    const char* name;
    TCameraPoints points;
    TVantorMathCameraCalibration start;
  };
  const Case cases[] = {
      {"three points", {std::span(photo).first(3), std::span(object).first(3), view.PixelSize(), frame}, view.Camera()},
      {"spans of two sizes", {photo, std::span(object).first(3), view.PixelSize(), frame}, view.Camera()},
      {"a coordinate not finite", {photo, notFinite, view.PixelSize(), frame}, view.Camera()},
      {"no focal distance", {photo, object, view.PixelSize(), frame}, noFocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCameraFit fit = FitCameraToPoints(c.start, true, c.points);
    EXPECT_NE(fit.camera.valid, 1u);
    EXPECT_EQ(JudgeCameraLayout(fit, true, c.points).reason, kCameraNotJudged);
  }
}

}  // namespace
}  // namespace VantorLib
