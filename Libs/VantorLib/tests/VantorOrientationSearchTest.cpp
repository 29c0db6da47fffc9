// The orientation search over the views users meet: a sampled sweep of cameras, tilts, frames and
// segment counts on exact segments, half a pixel of noise against a closed-form oracle, inconsistent
// lines, and control points with the object's axes turned or mirrored. The full sweep runs in the
// benchmark program OrientationSweep.
#include "VantorLib/VantorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "OrientationOracle.h"
#include "OrientationScene.h"
#include "VantorLib/VantorOrientationPolish.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::TPlaneView;

constexpr double kDegree = std::numbers::pi / 180;

struct TAnswer {
  int32_t code;
  TVantorMathRectifCalcParms parms;
};

TAnswer Search(std::vector<TVantorMathCadente>& segments) {
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TAnswer a{0, Testing::DefaultSearchParms(pointers)};
  a.code = VantorCalcOmFiKaFromCadentiOld(&a.parms);
  a.parms.cadenti = nullptr; // the pointers go with this function
  return a;
}

// Every 53rd view of the product the sweep program runs whole (4056 views): omega and phi in
// {0, +-3, +-5, +-8, +-10, +-20, +-30} degrees, kappa 2 or -10 degrees, f 18, 35 or 105 mm, frames of
// 3000 x 2000 and 640 x 480 pixels, 2 + 2 and 6 + 9 segments. The old grid search answered 0 on most of
// these with the focal distance off by more than 1e-6, and on some by a factor of 2 to 40.
TEST(VantorCalcOmFiKaFromCadentiOld, SweepOfExactViewsNeverAnswersAWrongCamera) {
  int index = 0, answered = 0;
  Testing::ForEachSweepView([&](const TPlaneView& view, int alongY, int alongX) {
    if (index++ % 53 != 0) return;
    SCOPED_TRACE(testing::Message() << "f " << view.focal << " frame " << view.width << " segments " << alongY << "+"
                                    << alongX << " angles " << view.omega / kDegree << " " << view.fi / kDegree << " "
                                    << view.kappa / kDegree);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, alongY, alongX, segments));
    const TAnswer a = Search(segments);
    const Testing::TVerdict verdict = Testing::Judge(view, a.code, a.parms);
    EXPECT_FALSE(verdict.wrong) << "answered f " << a.parms.result.focalDist << " angles "
                                << a.parms.result.omega / kDegree << " " << a.parms.result.fi / kDegree << " "
                                << a.parms.result.kappa / kDegree;
    if (a.code == kOk) ++answered;
    else EXPECT_EQ(a.code, kFailed);
  });
  EXPECT_EQ(answered, (index + 52) / 53); // exact segments are always explained
}

// Real photographs with half a pixel of noise on the end points: the focal distance as good as the
// closed-form vanishing-point estimate, and never a camera far out of aspect answered as found.
TEST(VantorCalcOmFiKaFromCadentiOld, HalfAPixelOfNoiseMatchesTheClosedFormEstimate) {
  struct Case {
    double focal, omega, fi, kappa;
    uint32_t width, height;
    int alongY, alongX;
  };
  const Case cases[] = {{0.035, 5, -20, 2, 3000, 2000, 4, 4},
                        {0.018, -20, 30, 2, 640, 480, 6, 9},
                        {0.105, 8, -10, -10, 3000, 2000, 6, 9}};
  for (const Case& c : cases) {
    const TPlaneView view{c.focal, c.omega * kDegree, c.fi * kDegree, c.kappa * kDegree, c.width, c.height};
    SCOPED_TRACE(testing::Message() << "f " << c.focal << " angles " << c.omega << " " << c.fi << " frame " << c.width);
    std::vector<double> ours, oracle;
    for (uint32_t trial = 0; trial < 30; ++trial) {
      std::vector<TVantorMathCadente> segments;
      ASSERT_TRUE(Testing::AxisSegments(view, c.alongY, c.alongX, segments));
      std::mt19937 random(100 + trial);
      Testing::AddNoise(segments, 0.5, view.PixelSize(), random);
      oracle.push_back(std::abs(Testing::OracleFocal(segments) / c.focal - 1));
      const TAnswer a = Search(segments);
      EXPECT_EQ(a.code, kOk) << trial; // noise is explained
      if (a.code != kOk) continue;
      ours.push_back(std::abs(a.parms.result.focalDist / c.focal - 1));
      EXPECT_LT(std::abs(Testing::ShapeUnder(view, a.parms.result).aspect), 0.01) << trial;
    }
    auto median = [](std::vector<double> v) {
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    ASSERT_FALSE(ours.empty());
    EXPECT_LE(median(ours), 1.2 * median(oracle));
  }
}

// Two lines of one axis turned 10 degrees each way about their middles cross at 20 degrees: no camera
// explains them, and the search says so instead of answering the nearest one.
TEST(VantorCalcOmFiKaFromCadentiOld, InconsistentLinesAnswerFailed) {
  for (const auto& [w, h] : {std::pair{3000u, 2000u}, {640u, 480u}}) {
    SCOPED_TRACE(w);
    const TPlaneView view{0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, w, h};
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, 4, 4, segments));
    Testing::TurnAboutMiddle(segments[0], 10 * kDegree);
    Testing::TurnAboutMiddle(segments[1], -10 * kDegree);
    TAnswer a = Search(segments);
    EXPECT_EQ(a.code, kFailed);
    EXPECT_EQ(a.parms.result.valid, 0u);
    EXPECT_GT(a.parms.result.focalDist, 0.0); // the best values stay
  }
}

// The largest distance, in pixels, between a control point's photo point and where the found camera
// puts its object point, after the best scaling and shift of the object coordinates (least squares
// over the rectified points); the scale must come out positive, the plane upright.
double ControlPointResidual(const TPlaneView& view, const std::vector<Testing::TControlPoint>& points,
                            const TVantorMathCameraCalibration& cc) {
  const std::size_t n = points.size();
  std::vector<T_POINT2D> rectified(n);
  T_POINT2D mo{0, 0}, mr{0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    VantorPhoto2Rectified(&points[i].photo, &rectified[i], &cc);
    mo.x += points[i].object.x / n, mo.y += points[i].object.y / n;
    mr.x += rectified[i].x / n, mr.y += rectified[i].y / n;
  }
  double so = 0, sro = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ox = points[i].object.x - mo.x, oy = points[i].object.y - mo.y;
    so += ox * ox + oy * oy, sro += (rectified[i].x - mr.x) * ox + (rectified[i].y - mr.y) * oy;
  }
  const double scale = sro / so;
  EXPECT_GT(scale, 0.0);
  double worst = 0;
  for (const Testing::TControlPoint& p : points) {
    const T_POINT2D plane{mr.x + scale * (p.object.x - mo.x), mr.y + scale * (p.object.y - mo.y)};
    T_POINT2D photo{};
    VantorRectified2Photo(&plane, &photo, &cc);
    worst = std::max(worst, std::hypot(photo.x - p.photo.x, photo.y - p.photo.y) / view.PixelSize());
  }
  return worst;
}

// Control points of a known plane, the object's axes turned against the photograph: beyond the grid's
// first kappa window (60 degrees) the old search answered 0 with the focal distance 3 to 10 times off.
// The near-frontal view once came back 37 times off.
TEST(VantorCalcOmFiKaFromCadentiOld, ControlPointsAtTurnedAxesGiveTheCamera) {
  const TPlaneView views[] = {{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000},
                              {0.035, 2 * kDegree, -3 * kDegree, 0, 3000, 2000},
                              {0.018, -8 * kDegree, 20 * kDegree, -10 * kDegree, 640, 480}};
  for (const TPlaneView& view : views) {
    for (const int count : {4, 12}) {
      for (const double turn : {0.0, 45.0, 80.0, 135.0, 180.0}) {
        SCOPED_TRACE(testing::Message() << "angles " << view.omega / kDegree << " " << view.fi / kDegree << " points "
                                        << count << " turn " << turn);
        const auto points = Testing::ControlPoints(view, count, turn * kDegree, /*mirrored=*/false, 7 + count);
        std::vector<TVantorMathCadente> segments = Testing::PairSegments(points);
        const TAnswer a = Search(segments);
        ASSERT_EQ(a.code, kOk);
        EXPECT_NEAR(a.parms.result.focalDist / view.focal, 1.0, 1e-6);
        EXPECT_LT(ControlPointResidual(view, points, a.parms.result), 1e-9);
      }
    }
  }
}

// Object coordinates mirrored against the plane (the frame's normal pointing away from the camera) fit
// the directions exactly with the plane behind the camera; that is no camera at all.
TEST(VantorCalcOmFiKaFromCadentiOld, MirroredObjectFrameAnswersFailed) {
  for (const int count : {4, 8}) {
    SCOPED_TRACE(count);
    const TPlaneView view{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000};
    const auto points = Testing::ControlPoints(view, count, 30 * kDegree, /*mirrored=*/true, 3);
    std::vector<TVantorMathCadente> segments = Testing::PairSegments(points);
    const TAnswer a = Search(segments);
    EXPECT_EQ(a.code, kFailed);
    EXPECT_EQ(a.parms.result.valid, 0u);
  }
}

// A focal window that is a single value moves only the angles, from every start.
TEST(VantorCalcOmFiKaFromCadentiOld, FixedFocalDistanceStaysFixedThroughThePolish) {
  const TPlaneView view{0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, 3000, 2000};
  std::vector<TVantorMathCadente> segments;
  ASSERT_TRUE(Testing::AxisSegments(view, 4, 4, segments));
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  p.focalMin = p.focalMax = 0.035;
  p.focalStep = 0.0;
  ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&p), kOk);
  EXPECT_EQ(p.result.focalDist, 0.035);
  EXPECT_NEAR(p.result.omega, view.omega, 1e-9);
  EXPECT_NEAR(p.result.fi, view.fi, 1e-9);
  EXPECT_NEAR(p.result.kappa, view.kappa, 1e-9);
}

} // namespace
} // namespace VantorLib
