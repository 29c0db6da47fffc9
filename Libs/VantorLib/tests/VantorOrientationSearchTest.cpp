// The orientation search over the views users meet: a sampled sweep of cameras, tilts, frames and
// segment counts on exact segments, half a pixel of noise against a closed-form oracle, inconsistent
// lines, lines that no real camera explains, the ends of the focal window, a pixel of noise on small and
// large photographs, control points with the object's axes turned or mirrored, and what the lines fix:
// level, nearly level and frontal views, and a fixed focal distance the lines contradict. The full sweeps run
// in the comparison program OrientationVsSvdOracle.
#include "VantorLib/VantorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "OrientationOracle.h"
#include "OrientationScene.h"
#include "VantorLib/VantorOrientationPolish.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::TPlaneView;


struct TAnswer {
  int32_t code;
  TVantorMathRectifCalcParms parms;
};

// The search with the project's default parameters; a pixel size of 0 judges relative to the extent.
TAnswer Search(std::vector<TVantorMathCadente>& segments, double pixelSize = 0.0) {
  TAnswer a{};
  a.code = Testing::DefaultSearch(segments, pixelSize, a.parms);
  return a;
}

// The closed-form focal distance of the segments, 0 when the estimate answers otherwise than kOk.
double Estimate(std::vector<TVantorMathCadente>& segments) {
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  const TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  double focal = -1;
  return VantorCadentiFocalEstimate(&p, &focal) == kOk ? focal : 0.0;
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
    if (a.code == kOk) {
      ++answered;
    } else {
      // Exact segments are always explained; only a view of weak perspective (a tilt of 5 degrees or
      // less, or the longest lens) may leave the focal distance open, with a camera true to the lines'
      // directions within the error's flat valley.
      ASSERT_EQ(a.code, kOrientationFocalOpen);
      EXPECT_TRUE(view.focal == 0.105 || std::min(std::abs(view.omega), std::abs(view.fi)) <= 5 * kDegree);
      const Testing::TShape shape = Testing::ShapeUnder(view, a.parms.result);
      EXPECT_LT(shape.axisSkew, 1e-3);
      EXPECT_LT(shape.affineMiss, 1e-3);
    }
  });
  EXPECT_GT(answered, 0);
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

TAnswer SearchInWindow(std::vector<TVantorMathCadente>& segments, double pixelSize, double focalMin, double focalMax);

// Two lines of one axis turned 10 degrees each way about their middles cross at 20 degrees: no camera
// explains them, and the search says so instead of answering the nearest one. Nor does it blame a
// window's end, in the default window or in a new project's (1 mm to 30 m), where the best of the
// cameras that do not explain them lay on the end and the run once said to widen the window.
TEST(VantorCalcOmFiKaFromCadentiOld, InconsistentLinesAnswerFailed) {
  const TPlaneView views[] = {{0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, 3000, 2000},
                              {0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, 640, 480},
                              {0.035, 15 * kDegree, -20 * kDegree, 5 * kDegree, 1500, 1000, 1e-5}};
  for (const TPlaneView& view : views) {
    SCOPED_TRACE(view.width);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, 4, 4, segments));
    Testing::TurnAboutMiddle(segments[0], 10 * kDegree);
    Testing::TurnAboutMiddle(segments[1], -10 * kDegree);
    for (TAnswer a : {Search(segments), SearchInWindow(segments, view.PixelSize(), 0.001, 30)}) {
      EXPECT_EQ(a.code, kFailed);
      EXPECT_EQ(a.parms.result.valid, 0u);
      EXPECT_GT(a.parms.result.focalDist, 0.0); // the best values stay
      EXPECT_FALSE(VantorFocalOnWindowEnd(&a.parms));
    }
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

// -- The focal window's ends --------------------------------------------------------------------------

// A focal window that does not hold the camera the lines call for: the polish held it on the window's
// end and judged only the lines (a 300 mm view of a 640 x 480 photo at 72 dpi answered 0 with f 1.5 m,
// truth 1.88 m, the plane 3 % out of aspect). Now the window's end is answered with kFailed where the
// lines past it fix their shape (four exact lines a direction, judged at half a pixel); where the noise
// the lines allow leaves the proportions open (two lines a direction, judged at 1.5 pixels), the lines
// say so themselves.
TEST(VantorCalcOmFiKaFromCadentiOld, FocalDistanceHeldOnAWindowEndAnswersFailedWithThatEnd) {
  const struct Case {
    const char* name;
    double equivalent, dpi;
    uint32_t width, height;
    int lines;
    double focalMin, focalMax; // the window (the default's 1 to 1500 mm unless given)
    int end;                   // 0 found, 1 held at focalMax, -1 held at focalMin, 2 focal distance open
  } cases[] = {
      {"72 dpi, 300 mm, 640 x 480, 4 + 4", 300, 72, 640, 480, 4, 0.001, 1.5, 1},
      {"72 dpi, 300 mm, 640 x 480, 2 + 2: open", 300, 72, 640, 480, 2, 0.001, 1.5, 2},
      {"72 dpi, 85 mm, 3000 x 2000, 4 + 4", 85, 72, 3000, 2000, 4, 0.001, 1.5, 1},
      {"72 dpi, 85 mm, 640 x 480: inside", 85, 72, 640, 480, 4, 0.001, 1.5, 0},
      {"72 dpi, 85 mm, 640 x 480, window to 0.5 m", 85, 72, 640, 480, 4, 0.001, 0.5, 1},
      {"72 dpi, 85 mm, 640 x 480: 0.7 % inside the end", 85, 72, 640, 480, 4, 0.001, 0.537, 0},
      {"2540 dpi, 300 mm, 640 x 480: inside", 300, 2540, 640, 480, 4, 0.001, 1.5, 0},
      {"2540 dpi, 300 mm, 640 x 480, 2 + 2: open", 300, 2540, 640, 480, 2, 0.001, 1.5, 2},
      {"2540 dpi, 85 mm, 3000 x 2000", 85, 2540, 3000, 2000, 2, 0.001, 1.5, 0},
      {"2540 dpi, 35 mm, 3000 x 2000, window from 50 mm", 35, 2540, 3000, 2000, 4, 0.05, 1.5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPlaneView view = Testing::CameraView(c.equivalent, c.dpi, c.width, c.height, 35, -25, 5);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, c.lines, c.lines, segments));
    std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    p.focalMin = c.focalMin, p.focalMax = c.focalMax;
    const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
    if (c.end == 0) {
      ASSERT_EQ(code, kOk);
      EXPECT_FALSE(Testing::Judge(view, code, p).wrong) << "f " << p.result.focalDist << " truth " << view.focal;
      EXPECT_FALSE(VantorFocalOnWindowEnd(&p));
      continue;
    }
    if (c.end == 2) {
      EXPECT_EQ(code, kOrientationFocalOpen);
      EXPECT_LT(Testing::ShapeUnder(view, p.result).axisSkew, 1e-3); // the lines' directions, within the error's flat valley
      continue;
    }
    EXPECT_EQ(code, kFailed) << "f " << p.result.focalDist << " aspect " << Testing::ShapeUnder(view, p.result).aspect;
    EXPECT_EQ(p.result.valid, 0u);
    EXPECT_EQ(p.result.focalDist, c.end > 0 ? p.focalMax : p.focalMin);
    EXPECT_TRUE(VantorFocalOnWindowEnd(&p));
    EXPECT_NEAR(Estimate(segments) / view.focal, 1.0, 1e-9); // what the lines call for
  }
}

// A fixed focal distance has no window to be held at: a wrong one is judged by the lines alone.
TEST(VantorFocalOnWindowEnd, OnlyAFreeWindowHasEnds) {
  std::vector<TVantorMathCadente> none;
  std::vector<TVantorMathCadente*> pointers;
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  const struct {
    double min, max, step, found;
    bool onEnd;
  } rows[] = {{0.001, 1.5, 0.1, 1.5, true},     {0.001, 1.5, 0.1, 0.001, true},  {0.001, 1.5, 0.1, 1.4999, false},
              {0.035, 0.035, 0.0, 0.035, false}, {0.001, 1.5, 0.0, 1.5, false},   {0.0, 1.5, 0.1, 0.0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.min << " " << row.max << " " << row.step << " " << row.found);
    p.focalMin = row.min, p.focalMax = row.max, p.focalStep = row.step, p.result.focalDist = row.found;
    EXPECT_EQ(VantorFocalOnWindowEnd(&p), row.onEnd);
  }
  EXPECT_FALSE(VantorFocalOnWindowEnd(nullptr));
  p.cbSize = sizeof(p) - 1;
  EXPECT_FALSE(VantorFocalOnWindowEnd(&p));
}

// The search with the project's default parameters but the focal window [focalMin, focalMax].
TAnswer SearchInWindow(std::vector<TVantorMathCadente>& segments, double pixelSize, double focalMin, double focalMax) {
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TAnswer a{};
  a.parms = Testing::DefaultSearchParms(pointers);
  a.parms.focalMin = focalMin, a.parms.focalMax = focalMax;
  a.code = VantorCalcOmFiKaFromCadentiOld(&a.parms, pixelSize);
  a.parms.cadenti = nullptr;
  return a;
}

// Every 7th camera photograph of the comparison program's sweep (240 views at 72 and 2540 dpi, 15 to
// 300 mm, 640 x 480 to 8000 x 6000, exact 2 + 2 and 4 + 4 lines). In the window of a project made
// before (1 to 1500 mm): the right camera, the proportions open, or kFailed on the window's end with
// the closed-form estimate beyond it; never a wrong camera answered 0. In a new project's window (to
// 30 m, today's photographs in their own units) no view is held at its end, and every view answered
// in the old window keeps its camera.
TEST(VantorCalcOmFiKaFromCadentiOld, CameraPhotographsGiveTheCameraOrTheWindowsEnd) {
  int index = 0, onEnd = 0;
  Testing::ForEachCameraView([&](const TPlaneView& view) {
    if (index++ % 7 != 0) return;
    const int lines = index % 2 == 0 ? 2 : 4;
    SCOPED_TRACE(testing::Message() << "f " << view.focal << " pixel " << view.pixel << " frame " << view.width
                                    << " lines " << lines);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
    const TAnswer before = SearchInWindow(segments, view.PixelSize(), 0.001, 1.5);
    const TAnswer now = Search(segments, view.PixelSize());
    for (const TAnswer* a : {&before, &now}) {
      EXPECT_FALSE(Testing::Judge(view, a->code, a->parms).wrong);
      if (a->code == kOrientationFocalOpen) { // a camera true to the lines
        EXPECT_LT(Testing::ShapeUnder(view, a->parms.result).axisSkew, 1e-3);
      }
    }
    EXPECT_TRUE(now.code == kOk || now.code == kOrientationFocalOpen) << now.code;
    if (before.code == kOk) {
      EXPECT_EQ(now.code, kOk);
      EXPECT_NEAR(now.parms.result.focalDist / before.parms.result.focalDist, 1.0, 1e-6);
    }
    if (before.code != kFailed) return;
    ++onEnd;
    EXPECT_TRUE(VantorFocalOnWindowEnd(&before.parms));
    EXPECT_GT(Estimate(segments), before.parms.focalMax);
  });
  EXPECT_GT(onEnd, 0);
}

// Exact lines of views whose focal distance lies past the window's end (camera photographs at 72 dpi
// in the window of a project made before, 1 to 1500 mm; lenses of 400 to 1200 mm at 72 dpi in a new
// project's, to 30 m): the camera held on the end was answered 0 where the cameras past it explain the
// lines as well (1200 mm on 3000 x 2000 pixels, 35 m, with 2 + 2 lines: f 30 m, 1.3 % out of shape).
// Now the cameras past the end are judged with it: an answer 0 is never more than 1 % out; the others
// are refused, on the window's end or as open.
TEST(VantorCalcOmFiKaFromCadentiOld, ExactViewsPastAWindowsEndAreNeverAnsweredOutOfShape) {
  int index = 0, onEnd = 0;
  auto judge = [&](const TPlaneView& view, double focalMax, int every) {
    if (index++ % every != 0) return;
    for (const int lines : {2, 4}) {
      SCOPED_TRACE(testing::Message() << "f " << view.focal << " pixel " << view.pixel << " frame " << view.width
                                      << " lines " << lines << " window to " << focalMax);
      std::vector<TVantorMathCadente> segments;
      ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
      const TAnswer a = SearchInWindow(segments, view.PixelSize(), 0.001, focalMax);
      if (a.code == kOk) {
        EXPECT_LE(Testing::OutOfShapeOver(view, a.parms.result, segments), 0.01);
        continue;
      }
      ASSERT_TRUE(a.code == kFailed || a.code == kOrientationFocalOpen) << a.code;
      if (a.code == kFailed) {
        EXPECT_TRUE(VantorFocalOnWindowEnd(&a.parms));
        ++onEnd;
      }
    }
  };
  Testing::ForEachCameraView([&](const TPlaneView& view) { judge(view, 1.5, 3); });
  Testing::ForEachLongLensView([&](const TPlaneView& view) { judge(view, 30.0, 1); });
  EXPECT_GT(onEnd, 50);
}

// -- Lines without a real camera ---------------------------------------------------------------------

// Two lines per direction fix the four unknowns exactly, so the lines' deviation cannot tell a camera
// that explains them from none. Here the two vanishing points lie where f^2 = -(v1 . v2) < 0, well off
// the frame on both sides of its diagonal: no real camera exists, yet the polish once answered 0 with
// a camera far off.
TEST(VantorCalcOmFiKaFromCadentiOld, LinesWithoutARealCameraAnswerFailed) {
  const TPlaneView frame{0.035, 0, 0, 0, 640, 480};
  const T_POINT2D vanishing[2] = {{0.006, 0.05}, {0.05, 0.004}}; // of target 0 and of target pi/2
  for (const int lines : {2, 4}) {
    SCOPED_TRACE(lines);
    std::vector<TVantorMathCadente> segments;
    for (int axis = 0; axis < 2; ++axis) {
      for (int i = 0; i < lines; ++i) {
        const double t = ((i + 0.5) / lines * 2 - 1);
        const T_POINT2D through = axis == 0 ? T_POINT2D{t * frame.HalfWidth(), 0} : T_POINT2D{0, t * frame.HalfHeight()};
        const T_POINT2D v = vanishing[axis];
        const double dx = v.x - through.x, dy = v.y - through.y, half = frame.HalfHeight() / std::hypot(dx, dy);
        segments.push_back({sizeof(TVantorMathCadente), {through.x - half * dx, through.y - half * dy},
                            {through.x + half * dx, through.y + half * dy}, {}, {}, axis == 0 ? 0 : kDegree * 90, 1.0});
      }
    }
    ASSERT_LT(Testing::OracleFocalSquaredRatio(segments), 0.0);
    ASSERT_FALSE(Testing::OracleNearFrontal(segments, kMaxLineDeviationPixels * frame.PixelSize()));
    const TAnswer a = Search(segments, frame.PixelSize());
    EXPECT_EQ(a.code, kOrientationNoRealCamera) << "f " << a.parms.result.focalDist << " omega " << a.parms.result.omega / kDegree;
    EXPECT_EQ(a.parms.result.valid, 0u);
    EXPECT_FALSE(VantorFocalOnWindowEnd(&a.parms) && Estimate(segments) > 0); // not blamed on the window
    EXPECT_EQ(Estimate(segments), 0.0);
  }
}

// Noisy 2 + 2 lines of random 1024 x 768 views (2 pixels of noise, 36 mm frames) whose closed form
// has no real camera while neither direction's lines look parallel: with the deviation bound in pixels
// and without the rule on f^2, each answered 0 with a camera 2 to 7 % out of aspect. Now each is
// refused: no real camera, or, where a pixel of noise could give the lines one, the focal distance
// open. End points in pixels from the principal point; the first two segments run along the plane's
// y axis.
TEST(VantorCalcOmFiKaFromCadentiOld, RecordedLinesWithoutARealCameraAnswerFailed) {
  const double recorded[][4][4] = {
      {{-117.88335036446958, 322.37246361400014, -386.82012371528538, -327.63197243467675},
       {382.542546709578, 326.25327951431672, 122.36353228874532, -324.20247028732098},
       {439.32848440096291, 14.075217567024646, -334.2773924363799, 328.49384612110936},
       {306.50465128791188, -326.51310139108767, -437.15930770711191, -5.1359391811286059}},
      {{-124.64604077928264, 191.93734002014202, -133.08674001768108, -194.06259913324348},
       {128.21532577428204, 192.6774298968509, 128.06879064966662, -190.80343030132815},
       {254.25357748946672, 90.567957163091634, -253.12899897075118, 100.64300261648859},
       {258.74505090344553, -84.690808335048416, -257.19891234532463, -110.48266433926517}},
      {{-233.26666088052275, 194.88966199785798, -69.385893161523256, -192.88090541446729},
       {68.046366311574374, 189.66742021492584, 238.34070819054045, -191.94897313964964},
       {179.25095555799194, 192.0730240638114, -257.63342958736706, 3.3716658699779578},
       {256.77475718686134, 8.6772193600185812, -150.86576945259117, -191.0120485124196}},
  };
  const double pixel = 0.036 / 1024;
  for (const auto& lines : recorded) {
    SCOPED_TRACE(lines[0][0]);
    std::vector<TVantorMathCadente> segments;
    for (int k = 0; k < 4; ++k)
      segments.push_back({sizeof(TVantorMathCadente), {lines[k][0] * pixel, lines[k][1] * pixel},
                          {lines[k][2] * pixel, lines[k][3] * pixel}, {}, {}, k < 2 ? 0 : 90 * kDegree, 1.0});
    ASSERT_LT(Testing::OracleFocalSquaredRatio(segments), 0.0);
    ASSERT_FALSE(Testing::OracleNearFrontal(segments, kMaxLineDeviationPixels * pixel));
    const TAnswer a = Search(segments, pixel);
    EXPECT_TRUE(a.code == kOrientationNoRealCamera || a.code == kOrientationFocalOpen)
        << a.code << ", f " << a.parms.result.focalDist << " omega " << a.parms.result.omega / kDegree;
  }
}

// A view tilted half a degree about one axis: its lines leave the focal distance open, and noise puts
// their vanishing point at either end of the frame's axis, so f^2 of the closed form takes either
// sign. The search once answered 0 with whatever focal distance the noise gave (or held the camera at
// the window's end and blamed the window); now it says the focal distance is open. With the focal
// distance fixed at the truth the lines mostly give that camera, never another shape (where the noise
// they allow leaves it open, they say so).
TEST(VantorCalcOmFiKaFromCadentiOld, NearlyLevelViewsLeaveTheFocalDistanceOpen) {
  const TPlaneView view{0.035, 0.5 * kDegree, 25 * kDegree, 2 * kDegree, 640, 480};
  int answered = 0;
  for (const int lines : {2, 4}) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
      SCOPED_TRACE(testing::Message() << lines << " lines a direction, seed " << seed);
      std::vector<TVantorMathCadente> segments;
      ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
      std::mt19937 random(seed);
      Testing::AddNoise(segments, 1.0, view.PixelSize(), random);
      const TAnswer a = Search(segments, view.PixelSize());
      EXPECT_EQ(a.code, kOrientationFocalOpen) << "f " << a.parms.result.focalDist;
      EXPECT_EQ(a.parms.result.valid, 1u); // the best camera found, with its matrix
      std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
      TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
      p.focalMin = p.focalMax = view.focal, p.focalStep = 0;
      const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
      ASSERT_TRUE(code == kOk || code == kOrientationFocalOpen) << code;
      answered += code == kOk;
      if (code == kOk) {
        EXPECT_LT(Testing::OutOfShapeOver(view, p.result, segments), 0.05);
      }
    }
  }
  EXPECT_GE(answered, 8); // of 12
}

// -- What the lines fix ----------------------------------------------------------------------------

// A facade photographed with the camera held level: its vertical lines are parallel in the photograph
// and any focal distance fits the lines, with another width over height. With the window free the
// search once answered 0 with the proportions up to 26 times off; now it answers its own code with a
// camera that rectifies every line to its direction, so that a scaling of each axis (known lengths)
// gives the facade. With a focal distance fixed and four lines a direction, that one decides; two
// lines a direction may still leave the shape open under the 1.5 pixels their noise is bound at.
TEST(VantorCalcOmFiKaFromCadentiOld, LevelViewsAnswerFocalOpenWithACameraTrueToTheLines) {
  const struct {
    double equivalent, fiDeg, kappaDeg;
    uint32_t width, height;
    int lines;
  } views[] = {{24, 30, 2, 640, 480, 2}, {50, -15, -3, 3000, 2000, 4}, {135, 40, 0, 6000, 4000, 2}, {35, -45, 1, 1024, 768, 4}};
  for (const auto& v : views) {
    const TPlaneView view = Testing::CameraView(v.equivalent, 2540, v.width, v.height, 0, v.fiDeg, v.kappaDeg);
    SCOPED_TRACE(testing::Message() << v.equivalent << " mm, phi " << v.fiDeg << ", " << v.width << " x " << v.height);
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, v.lines, v.lines, segments));
    const TAnswer open = Search(segments, view.PixelSize());
    ASSERT_EQ(open.code, kOrientationFocalOpen);
    ASSERT_EQ(open.parms.result.valid, 1u);
    const Testing::TShape shape = Testing::ShapeUnder(view, open.parms.result);
    EXPECT_LT(shape.axisSkew, 1e-6);
    EXPECT_LT(shape.affineMiss, 1e-6);
    EXPECT_GE(open.parms.result.focalDist, open.parms.focalMin);
    EXPECT_LE(open.parms.result.focalDist, open.parms.focalMax);
    for (const double factor : {1.0, 0.5, 2.0}) {
      std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
      TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
      p.focalMin = p.focalMax = factor * view.focal, p.focalStep = 0;
      const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
      EXPECT_EQ(p.result.focalDist, factor * view.focal);
      // Two lines a direction show no scatter: bound at 1.5 pixels, their noise may leave the shape open.
      if (v.lines == 2 && code == kOrientationFocalOpen) continue;
      ASSERT_EQ(code, kOk) << factor;
      if (factor == 1.0) {
        EXPECT_LT(Testing::OutOfShape(view, p.result), 1e-6);
      }
    }
  }
}

// Both directions' lines parallel within the 2-pixel bound. The search once answered the camera
// without tilt before any judgement, whatever the focal distance; under weak perspective (a facade
// turned 10 to 25 degrees, its lines over a third of a small frame) that camera put the plane 5 to 12 %
// out of shape. Such lines are now judged as any others: the camera without tilt where the turned
// cameras that explain them as well keep the shape (a photograph square to the object, its focal
// distance known and its lines long enough to show a turn), the proportions open where a turned camera
// explains them as well (a focal distance free to be long, a long one fixed under short lines, and the
// weakly turned views, whose lines show no more than 2 pixels of convergence).
TEST(VantorCalcOmFiKaFromCadentiOld, BothDirectionsParallelAreJudgedAsAnyLines) {
  const struct Row {
    const char* name;
    double equivalent, omegaDeg, fiDeg, kappaDeg;
    uint32_t width, height;
    double span, fixed, sigma; // fixed: times the true focal distance, 0 free
    int lines;
    int32_t code;
    bool withoutTilt;
  } rows[] = {
      {"square, f known", 35, 0, 0, 2.5, 3000, 2000, 0.85, 1, 0.5, 2, kOk, true},
      {"square, f half", 35, 0, 0, -3, 3000, 2000, 0.85, 0.5, 0.5, 2, kOk, true},
      {"square, a long lens over 85 %", 35, 0, 0, 2.5, 3000, 2000, 0.85, 10, 0.5, 2, kOk, true},
      {"square, a long lens over 25 %", 35, 0, 0, 2.5, 3000, 2000, 0.25, 10, 0.5, 2, kOrientationFocalOpen, false},
      {"square, f free", 35, 0, 0, 0, 3000, 2000, 0.85, 0, 0.5, 2, kOrientationFocalOpen, false},
      {"36 mm turned 10.5, f free", 36, 0, 10.5, 0, 640, 480, 0.3, 0, 0, 2, kOrientationFocalOpen, false},
      {"36 mm turned 10.5, f known", 36, 0, 10.5, 0, 640, 480, 0.3, 1, 0, 2, kOrientationFocalOpen, false},
      {"108 mm turned 24, f free", 108, 0, 24, 0, 640, 480, 0.3, 0, 0, 2, kOrientationFocalOpen, false},
      {"108 mm turned 24 and 1.5, f known", 108, 1.5, 24, 0, 640, 480, 0.3, 1, 0, 2, kOrientationFocalOpen, false},
      {"108 mm turned 24 and 1.5 over 85 %, f known", 108, 1.5, 24, 0, 640, 480, 0.85, 1, 0, 4, kOk, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPlaneView view = Testing::CameraView(r.equivalent, 2540, r.width, r.height, r.omegaDeg, r.fiDeg, r.kappaDeg);
    view.span = r.span;
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, r.lines, r.lines, segments));
    std::mt19937 random(3);
    Testing::AddNoise(segments, r.sigma, view.PixelSize(), random);
    std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    if (r.fixed > 0) p.focalMin = p.focalMax = r.fixed * view.focal, p.focalStep = 0;
    ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize()), r.code);
    ASSERT_EQ(p.result.valid, 1u);
    if (r.withoutTilt) {
      EXPECT_EQ(p.result.omega, 0.0);
      EXPECT_EQ(p.result.fi, 0.0);
      EXPECT_NEAR(p.result.kappa, view.kappa, 1e-3);
    }
    if (r.code == kOk) {
      EXPECT_LT(Testing::OutOfShape(view, p.result), r.sigma == 0 ? 1e-6 : 2e-3);
    } else { // a camera true to the lines' directions, for known lengths to scale
      EXPECT_LT(Testing::ShapeUnder(view, p.result).axisSkew, 2e-3);
    }
  }
}

// The focal distance of a resized copy's EXIF tags (twice or four times the truth) or of a half crop
// (half of it), fixed for the search: the lines of an ordinary view fix their own, and the search once
// answered 0 with the facade up to 42 % out of aspect. Now it names the contradiction, and the closed
// form gives the lines' own focal distance; the truth fixed is answered.
TEST(VantorCalcOmFiKaFromCadentiOld, FixedFocalDistanceTheLinesContradictAnswersItsCode) {
  const TPlaneView views[] = {Testing::CameraView(35, 2540, 3000, 2000, 20, -25, 2),
                              Testing::CameraView(50, 2540, 1024, 768, -10, 30, -3),
                              Testing::CameraView(24, 2540, 6000, 4000, 8, -12, 1)};
  for (const TPlaneView& view : views) {
    for (const double factor : {1.0, 0.5, 2.0, 4.0}) {
      for (const int lines : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "f " << view.focal << " x " << factor << ", " << lines << " + " << lines);
        std::vector<TVantorMathCadente> segments;
        ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
        std::mt19937 random(lines);
        Testing::AddNoise(segments, 1.0, view.PixelSize(), random);
        std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
        TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
        p.focalMin = p.focalMax = factor * view.focal, p.focalStep = 0;
        const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
        if (factor == 1.0) {
          EXPECT_EQ(code, kOk);
          EXPECT_LT(Testing::OutOfShape(view, p.result), 0.02);
          continue;
        }
        EXPECT_EQ(code, kOrientationFocalContradicted);
        EXPECT_EQ(p.result.valid, 0u);
        EXPECT_EQ(p.result.focalDist, factor * view.focal);
        EXPECT_NEAR(Estimate(segments) / view.focal, 1.0, 0.1);
      }
    }
  }
}

// One search of a family's trial, with how far out of shape the closed-form oracle at the same focal
// distance (free, or the one fixed) rectifies the facade the lines cover.
struct TTrialAnswer {
  int32_t code;
  TVantorMathRectifCalcParms parms;
  std::vector<TVantorMathCadente> segments;
  std::vector<Testing::TKnownLength> lengths;
  double oracle;
};

bool SearchTrial(const Testing::TFamilyTrial& trial, double factor, std::mt19937& random, TTrialAnswer& a) {
  if (!Testing::SearchFamilyTrial(trial, factor, random, a.segments, a.lengths, a.parms, a.code)) return false;
  const TVantorMathCameraCalibration oracle = factor > 0
                                                  ? Testing::OracleCameraAtFocal(a.segments, factor * trial.view.focal)
                                                  : Testing::OracleCamera(a.segments);
  a.oracle = Testing::OutOfShapeOver(trial.view, oracle, a.segments);
  return true;
}

const std::vector<Testing::TLinesVariant> kEveryVariant(std::begin(Testing::kLinesVariants),
                                                        std::end(Testing::kLinesVariants));

// What a family's sampled trials show of the judgement, each trial's lines searched with the focal
// distance free, true and twice the truth. Shapes are measured over the facade the lines cover.
struct TFamilyTally {
  int answered = 0, off5 = 0;                      // answers 0 with the focal distance free or true
  int twice = 0, twiceContradicted = 0;            // with twice the truth
  int truthAt1 = 0, contradictedAt1 = 0, truthAt2 = 0, contradictedAt2 = 0;

  // Tallies one search, checking what every search must pass: exact lines refused by a judgement of
  // their own, and answered within 1 % with the focal distance free or true.
  void Add(const Testing::TFamilyTrial& trial, double factor, const TTrialAnswer& a) {
    const double ours = a.code == kOk ? Testing::OutOfShapeOver(trial.view, a.parms.result, a.segments) : 0.0;
    EXPECT_TRUE(a.code == kOk || Testing::Judge(trial.view, a.code, a.parms).named || trial.sigma > 0) << a.code;
    if (factor == 2) {
      ++twice, twiceContradicted += a.code == kOrientationFocalContradicted;
      return;
    }
    if (trial.sigma == 0) {
      EXPECT_LE(ours, 0.01);
    }
    answered += a.code == kOk, off5 += ours > 0.05;
    if (factor == 0) return;
    if (trial.sigma == 1) ++truthAt1, contradictedAt1 += a.code == kOrientationFocalContradicted;
    if (trial.sigma == 2) ++truthAt2, contradictedAt2 += a.code == kOrientationFocalContradicted;
  }
};

// Sampled trials of the comparison program's sweep of what the lines fix (section 6), in every family
// (views held level, nearly level, with both tilts under 3 degrees, and general ones): lines over 85,
// 50 and 25 % of the frame, in its middle or against a corner, 2 + 2, 4 + 4 and 8 + 8 of them, with a
// short line, copies or known lengths besides; 0 to 2 pixels of noise. The lines fix the proportions
// only where every camera their noise allows gives the same shape: answers 0 more than 5 % out of
// shape at most 1 % of the answers 0 (level views with the focal distance free: 46 of 91 on the
// comparison program's sweep before, with a one-sigma region and the noise's point estimate); the true
// focal distance contradicted in at most 2 % of the views at 1 and at 2 pixels (2.1 % before). Exact
// lines are answered within 1 % or refused by a judgement of their own. Twice the truth fixed is mostly
// caught in general views (lines over a quarter of a small frame may leave it open); on level views it
// decides the proportions and is not counted.
TEST(VantorCalcOmFiKaFromCadentiOld, EachFamilyIsAnswered0OnlyInShapeAndKeepsItsTrueFocalDistance) {
  for (const Testing::TViewFamily family : Testing::kViewFamilies) {
    SCOPED_TRACE(Testing::FamilyName(family));
    TFamilyTally t;
    Testing::ForEachFamilyTrial(family, 144, 5 + static_cast<uint32_t>(family), kEveryVariant,
                                [&](const Testing::TFamilyTrial& trial, std::mt19937& random) {
      const uint32_t noiseSeed = random();
      for (const double factor : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "noise " << trial.sigma << ", " << trial.lines << " lines over "
                                        << trial.view.span << " shifted " << trial.view.shiftX << ", "
                                        << Testing::VariantName(trial.variant) << ", focal x " << factor);
        std::mt19937 noise(noiseSeed); // the same lines for each focal distance
        TTrialAnswer a;
        if (!SearchTrial(trial, factor, noise, a)) return;
        t.Add(trial, factor, a);
      }
    });
    EXPECT_GE(t.truthAt2, 30);
    EXPECT_LE(t.off5, 0.01 * t.answered) << "of " << t.answered;
    EXPECT_LE(t.contradictedAt1, 0.02 * t.truthAt1) << "of " << t.truthAt1;
    EXPECT_LE(t.contradictedAt2, 0.02 * t.truthAt2) << "of " << t.truthAt2;
    if (family == Testing::TViewFamily::kGeneral) {
      EXPECT_GE(t.twiceContradicted, 0.6 * t.twice) << "of " << t.twice;
    }
  }
}

// Four or eight noisy lines a direction (0.5 to 2 pixels) with the true focal distance fixed, over 85,
// 50 and 25 % of the frame, in its middle or against a corner: of the views whose closed form at that
// focal distance is within 1 % of the facade's shape, at most 5 % are refused in every family (the
// rest of the refusals are views whose closed form is further out: the lines leave their shape
// open). With the focal distance free the lines of level and nearly level views leave it open,
// whatever the closed form happens to give, and are refused.
TEST(VantorCalcOmFiKaFromCadentiOld, FourLinesOrMoreKeepTheirRightAnswersWithTheTrueFocalDistance) {
  constexpr double kSigmas[] = {0.5, 1, 2}, kSpans[] = {0.85, 0.5, 0.25};
  for (const Testing::TViewFamily family : Testing::kViewFamilies) {
    SCOPED_TRACE(Testing::FamilyName(family));
    int index = 0, right = 0, refusedRight = 0;
    Testing::ForEachFamilyView(family, 800, 77 + static_cast<uint32_t>(family), [&](Testing::TPlaneView view,
                                                                                    std::mt19937& random) {
      view.span = kSpans[index / 6 % 3];
      if (index / 18 % 2 == 1) view.ShiftToCorner(index % 2 - 0.5, index / 2 % 2 - 0.5);
      const Testing::TFamilyTrial trial{view, index % 2 == 0 ? 4 : 8, kSigmas[index / 2 % 3],
                                        Testing::kLinesVariants[index % 5]};
      ++index;
      TTrialAnswer a;
      ASSERT_TRUE(SearchTrial(trial, 1.0, random, a));
      if (a.oracle > 0.01) return;
      ++right;
      refusedRight += a.code != kOk;
    });
    EXPECT_GE(right, 300);
    EXPECT_LE(refusedRight, 0.05 * right) << "of " << right;
  }
}

// Lines whose scatter is small by chance: four lines a direction at a pixel of noise show less than 0.6
// pixels of scatter in about one view in six (four degrees of freedom). Judged by that point estimate,
// the cameras the noise allows were too few; the upper bound of the noise from its degrees of freedom
// holds the clicks' pixel in nine views of ten. Level views with such lines and the focal distance
// free are refused, never answered with another shape (the search once answered 4 of these 120, up
// to 31 % out of shape).
TEST(VantorCalcOmFiKaFromCadentiOld, TheLinesNoiseIsBoundFromItsDegreesOfFreedom) {
  int views = 0, quiet = 0;
  Testing::ForEachFamilyView(Testing::TViewFamily::kLevel, 120, 300, [&](Testing::TPlaneView view,
                                                                         std::mt19937& random) {
    view.span = views % 2 == 0 ? 0.85 : 0.5;
    TTrialAnswer a;
    ASSERT_TRUE(SearchTrial({view, 4, 1.0}, 0.0, random, a));
    ++views;
    std::vector<TVantorMathCadente*> pointers = Testing::Pointers(a.segments);
    const TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    double noise = 0;
    ASSERT_EQ(VantorCadentiNoisePixels(&p, view.PixelSize(), &noise), kOk);
    quiet += noise < 0.6;
    EXPECT_NE(a.code, kOk) << "noise shown " << noise << " px, out of shape "
                           << Testing::OutOfShapeOver(view, a.parms.result, a.segments);
  });
  EXPECT_GE(quiet, 3);
}

// What the lines fix is judged by the noise they show, not by a pixel assumed: nearly level views
// with 8 + 8 lines at 2 pixels: 4 of 20 were answered 0 more than 5 % out of shape; none is now
// (refused as open instead).
TEST(VantorCalcOmFiKaFromCadentiOld, TheLinesOwnNoiseDecidesWhatTheyFix) {
  Testing::ForEachFamilyView(Testing::TViewFamily::kNearLevel, 20, 300, [&](const TPlaneView& view,
                                                                            std::mt19937& random) {
    TTrialAnswer a;
    ASSERT_TRUE(SearchTrial({view, 8, 2.0}, 0.0, random, a));
    if (a.code == kOk) {
      EXPECT_LE(Testing::OutOfShapeOver(view, a.parms.result, a.segments), 0.05);
    }
  });
}

// The true camera's RMS distance (pixels) of the segments' end points from its lines through the
// vanishing points of their targets, each line turned about its vanishing point to fit its segment
// best: the distance "the lines disagree" is judged by. Worked out exactly here: with the ends' offsets
// a1, a2 from the vanishing point, the sum of their squared distances from the best line is the smaller
// eigenvalue of a1 a1' + a2 a2', that is (a1 x a2)^2 over the larger one; in homogeneous offsets
// a' = e v.z - v.xy, (l . v)^2 over the larger eigenvalue of a1' a1'' + a2' a2'' with the segment's line
// l = p1 x p2, so that a vanishing point at infinity needs no case of its own.
double TrueCameraDeviationPixels(const TPlaneView& view, const std::vector<TVantorMathCadente>& segments) {
  const TVantorMathCameraCalibration cc = view.Camera();
  double squares = 0;
  for (const TVantorMathCadente& s : segments) {
    const double d0 = std::sin(s.targetAngle), d1 = std::cos(s.targetAngle);
    const double vx = -cc.focalDist * (cc.mtx[0][0] * d0 + cc.mtx[0][1] * d1);
    const double vy = -cc.focalDist * (cc.mtx[1][0] * d0 + cc.mtx[1][1] * d1);
    const double vz = cc.mtx[2][0] * d0 + cc.mtx[2][1] * d1;
    const double ax = s.p1.x * vz - vx, ay = s.p1.y * vz - vy, bx = s.p2.x * vz - vx, by = s.p2.y * vz - vy;
    const double sxx = ax * ax + bx * bx, sxy = ax * ay + bx * by, syy = ay * ay + by * by;
    const double larger = (sxx + syy) / 2 + std::hypot((sxx - syy) / 2, sxy);
    const double lv = (s.p1.y - s.p2.y) * vx + (s.p2.x - s.p1.x) * vy + (s.p1.x * s.p2.y - s.p1.y * s.p2.x) * vz;
    squares += lv * lv / larger;
  }
  return std::sqrt(squares / (2 * segments.size())) / view.PixelSize();
}

// One line of 20 to 50 pixels a direction beside long ones. The search minimised the lines' angles on
// the plane, where a short segment weighs as much as one across the frame: its best camera left the
// long lines beyond the 2-pixel bound and the lines were refused as disagreeing, though the true camera
// explains every one within 0.5 pixels (475 of 840 general views). Now the end points' distances in
// pixels are minimised: wherever the true camera explains the lines within the bound, the answer is
// never that they disagree.
TEST(VantorCalcOmFiKaFromCadentiOld, AShortLineCountsByItsPixels) {
  int explained = 0;
  for (const Testing::TViewFamily family : {Testing::TViewFamily::kGeneral, Testing::TViewFamily::kNearLevel}) {
    for (const double sigma : {0.5, 1.0, 2.0}) {
      int index = 0;
      Testing::ForEachFamilyView(family, 10, 90 + static_cast<uint32_t>(sigma * 4), [&](Testing::TPlaneView view,
                                                                                      std::mt19937& random) {
        view.span = index % 2 == 0 ? 0.85 : 0.5;
        const Testing::TFamilyTrial trial{view, index++ % 2 == 0 ? 2 : 4, sigma, Testing::TLinesVariant::kShortLine};
        TTrialAnswer a;
        ASSERT_TRUE(SearchTrial(trial, 0.0, random, a));
        if (TrueCameraDeviationPixels(view, a.segments) > kMaxLineDeviationPixels) return;
        ++explained;
        SCOPED_TRACE(testing::Message() << Testing::FamilyName(family) << ", noise " << sigma << ", " << trial.lines
                                        << " lines over " << view.span);
        EXPECT_TRUE(a.code == kOk || Testing::Judge(view, a.code, a.parms).named) << a.code;
      });
    }
  }
  EXPECT_GE(explained, 50);
}

// A storey's height on a vertical line and a window's width on a horizontal one, with their lengths,
// on nearly level views (the lines themselves leave the proportions open): once refused as
// disagreeing on 21 / 75 / 160 of 210 views at 0.5 / 1 / 2 pixels, since the short lines weighed as
// much as the long ones. Now at least 95 % are answered (0, or 3 with the best camera, which the
// lengths scale) and none is refused as disagreeing up to a pixel; with exact lines the lengths give
// the facade its true proportions, as a run scales them.
TEST(VantorCalcOmFiKaFromCadentiOld, AStoreyAndAWindowWithTheirLengthsFixTheProportions) {
  for (const double sigma : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(sigma);
    int views = 0, answered = 0;
    int index = 0;
    Testing::ForEachFamilyView(Testing::TViewFamily::kNearLevel, 16, 40 + static_cast<uint32_t>(sigma * 4),
                               [&](Testing::TPlaneView view, std::mt19937& random) {
      view.span = index % 3 == 0 ? 0.85 : index % 3 == 1 ? 0.5 : 0.25;
      const Testing::TFamilyTrial trial{view, index++ % 2 == 0 ? 2 : 4, sigma, Testing::TLinesVariant::kStoreyAndWindow};
      TTrialAnswer a;
      ASSERT_TRUE(SearchTrial(trial, 0.0, random, a));
      ++views;
      EXPECT_TRUE(a.code == kOk || Testing::Judge(view, a.code, a.parms).named) << a.code;
      if (a.code != kOk && a.code != kOrientationFocalOpen) return;
      ++answered;
      if (sigma == 0) {
        EXPECT_LT(Testing::OutOfShapeWithLengths(view, a.parms.result, a.segments, a.lengths), 1e-6);
      }
    });
    EXPECT_GE(answered, 0.95 * views);
  }
}

// Every line given three times (on the same clicks) is as much evidence as once: the judgement of the
// proportions and of a fixed focal distance comes out as for the lines given once. Counted three
// times, the copies once made noisy level views look fixed (answers 0 off 5 % went from 6 to 25 of 400).
TEST(VantorCalcOmFiKaFromCadentiOld, LinesGivenThreeTimesCountOnce) {
  int open = 0;
  for (const Testing::TViewFamily family : {Testing::TViewFamily::kLevel, Testing::TViewFamily::kNearLevel}) {
    for (const double factor : {0.0, 1.0, 2.0}) {
      Testing::ForEachFamilyView(family, 8, 60 + static_cast<uint32_t>(factor * 3), [&](const Testing::TPlaneView& view,
                                                                                       std::mt19937& random) {
        TTrialAnswer once;
        ASSERT_TRUE(SearchTrial({view, 2, 1.0}, factor, random, once));
        std::vector<TVantorMathCadente> thrice = once.segments;
        for (int copy = 0; copy < 2; ++copy) thrice.insert(thrice.end(), once.segments.begin(), once.segments.begin() + 4);
        std::vector<TVantorMathCadente*> pointers = Testing::Pointers(thrice);
        TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
        if (factor > 0) p.focalMin = p.focalMax = factor * view.focal, p.focalStep = 0;
        SCOPED_TRACE(testing::Message() << Testing::FamilyName(family) << ", f x " << factor);
        EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize()), once.code);
        open += once.code == kOrientationFocalOpen;
      });
    }
  }
  EXPECT_GE(open, 10);
}

// A line of a third direction (a "General" line with its own known direction) beside the two
// perpendicular groups of a level view. The judgement of what the lines fix was switched off for any
// set that was not exactly two groups, and such a view was answered 0 whatever its proportions. The
// lines are judged with the third one as evidence of the camera: across the frame it fixes the
// proportions (the level view's open focal distance gives its diagonal another direction), a short
// one leaves them open.
TEST(VantorCalcOmFiKaFromCadentiOld, ALineOfAThirdDirectionKeepsTheJudgement) {
  for (const double pixels : {800.0, 30.0}) {
    for (const double diagonalDeg : {45.0, 30.0}) {
      for (const int lines : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "diagonal " << diagonalDeg << " of " << pixels << " px, " << lines << " + "
                                        << lines);
        const TPlaneView view = Testing::CameraView(35, 2540, 3000, 2000, 0, 25, 2);
        std::vector<TVantorMathCadente> segments;
        ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
        TVantorMathCadente diagonal{};
        double length = 0;
        ASSERT_TRUE(Testing::SegmentOfPixels(view, {-0.2 * view.HalfWidth(), -0.2 * view.HalfHeight()},
                                             diagonalDeg * kDegree, pixels, diagonal, length));
        segments.push_back(diagonal);
        std::mt19937 random(lines);
        Testing::AddNoise(segments, 0.5, view.PixelSize(), random);
        const TAnswer a = Search(segments, view.PixelSize());
        if (pixels > 100) {
          ASSERT_EQ(a.code, kOk);
          EXPECT_LT(Testing::OutOfShape(view, a.parms.result), 0.01);
        } else {
          EXPECT_EQ(a.code, kOrientationFocalOpen);
        }
      }
    }
  }
}

// The true focal distance fixed with 15 lines (7 + 8) at 2 pixels of noise over 85, 50 and 30 % of
// the frame: the contradiction check assumed a pixel and refused 9 of these 30 views (and 25 of 130
// runs of a calibrated board) as "contradicted"; judged by the noise the lines show, at most 2 % are.
// Twice the truth is still refused.
TEST(VantorCalcOmFiKaFromCadentiOld, FifteenNoisyLinesDoNotContradictTheirTrueFocalDistance) {
  int views = 0, contradicted = 0, wrongCaught = 0;
  Testing::ForEachFamilyView(Testing::TViewFamily::kGeneral, 30, 56, [&](Testing::TPlaneView view, std::mt19937& random) {
    view.span = views % 3 == 0 ? 0.85 : views % 3 == 1 ? 0.5 : 0.3;
    std::vector<TVantorMathCadente> segments;
    ASSERT_TRUE(Testing::AxisSegments(view, 7, 8, segments));
    Testing::AddNoise(segments, 2.0, view.PixelSize(), random);
    for (const double factor : {1.0, 2.0}) {
      std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
      TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
      p.focalMin = p.focalMax = factor * view.focal, p.focalStep = 0;
      const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
      if (factor == 1.0) ++views, contradicted += code == kOrientationFocalContradicted;
      else wrongCaught += code == kOrientationFocalContradicted;
    }
  });
  EXPECT_LE(contradicted, 0.02 * views);
  EXPECT_GE(wrongCaught, 0.75 * views); // over 30 % of the frame the lines may leave twice the truth open
}

// Every 25th view of the comparison program's noisy 2 + 2 sweep: random views (omega, phi in +-45
// degrees, kappa anywhere, 15 to 300 mm, 640 x 480 to 8000 x 6000) with 0.5 to 2 pixels of noise. No
// answer 0 where the closed form has no real camera outside near-frontal views; an answer 0 is the
// closed form's camera, the one that fits four lines exactly.
TEST(VantorCalcOmFiKaFromCadentiOld, NoisyTwoAndTwoLinesGiveTheClosedFormsCameraOrFail) {
  int index = 0;
  for (const double sigma : {0.5, 1.0, 2.0}) {
    Testing::ForEachRandomView(300, 27 + static_cast<uint32_t>(sigma * 4), [&](const TPlaneView& view, std::mt19937& random) {
      std::vector<TVantorMathCadente> segments;
      if (!Testing::SpreadSegments(view, 2, 2, segments)) return;
      Testing::AddNoise(segments, sigma, view.PixelSize(), random);
      if (index++ % 25 != 0) return;
      SCOPED_TRACE(testing::Message() << "f " << view.focal << " angles " << view.omega / kDegree << " "
                                      << view.fi / kDegree << " " << view.kappa / kDegree << " frame " << view.width
                                      << " noise " << sigma);
      const TAnswer a = Search(segments, view.PixelSize());
      const TVantorMathCameraCalibration oracle = Testing::OracleCamera(segments);
      if (oracle.valid == 0) {
        if (!Testing::OracleNearFrontal(segments, kMaxLineDeviationPixels * view.PixelSize())) {
          EXPECT_NE(a.code, kOk);
        }
        return;
      }
      if (a.code != kOk) return;
      EXPECT_NEAR(a.parms.result.focalDist / oracle.focalDist, 1.0, 1e-6);
      EXPECT_NEAR(Testing::ShapeUnder(view, a.parms.result).aspect, Testing::ShapeUnder(view, oracle).aspect, 1e-6);
    });
  }
}

// -- A pixel of noise on small and large photographs -------------------------------------------------

// A user's clicks are about a pixel off whatever the photograph's size. The bound on the lines'
// deviation was a fraction of the end points' extent (0.6 pixels on a facade filling 60 % of a 640 x
// 480 photo) and refused half of these right answers there; it is now 2 pixels on every photograph.
// Lines are never refused as disagreeing; the weakly tilted view on the small frame (5 degrees) may
// leave its proportions open under the noise its own lines show (1.0 to 1.4 pixels).
TEST(VantorCalcOmFiKaFromCadentiOld, OnePixelOfNoiseIsExplainedOnSmallAndLargePhotographs) {
  for (const auto& [w, h] : {std::pair{640u, 480u}, {8000u, 6000u}}) {
    for (const bool points : {false, true}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (points ? ", 6 control points" : ", 15 lines"));
      int trials = 0, right = 0;
      for (const auto& [focal, omega, fi] : {std::tuple{0.018, -20.0, 30.0}, {0.035, 5.0, -20.0}, {0.035, 25.0, -25.0}}) {
        for (uint32_t seed = 0; seed < 8; ++seed) {
          const TPlaneView view{focal, omega * kDegree, fi * kDegree, 2 * kDegree, w, h, 0, 0.6};
          std::mt19937 random(1000 + seed);
          std::vector<TVantorMathCadente> segments;
          double oracle = 0;
          ASSERT_TRUE(Testing::NoisyTrial(view, points, 1.0, random, segments, oracle));
          ++trials;
          const TAnswer a = Search(segments, view.PixelSize());
          EXPECT_NE(a.code, kFailed) << "seed " << seed;
          right += (a.code == kOk && std::abs(Testing::ShapeUnder(view, a.parms.result).aspect) <= oracle + 0.01) ||
                   a.code == kOrientationFocalOpen;
        }
      }
      EXPECT_GE(right, 0.95 * trials);
    }
  }
}

// Every allocation of the search failing in turn (the grid's values, the polish's work arrays, the
// judgement's groups): kOutOfMemory each time, nothing thrown or leaked, and the search then answers.
TEST(VantorCalcOmFiKaFromCadentiOld, EachAllocationFailingAnswersOutOfMemory) {
  const TPlaneView view{0.035, 20 * kDegree, -25 * kDegree, 2 * kDegree, 640, 480};
  std::vector<TVantorMathCadente> segments;
  ASSERT_TRUE(Testing::AxisSegments(view, 3, 3, segments));
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p{};
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter(
      [&] {
        p = Testing::DefaultSearchParms(pointers);
        p.focalMin = p.focalMax = view.focal, p.focalStep = 0;
        p.cycles = 52;
      },
      [&] { return VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize()); });
}

TEST(VantorCalcOmFiKaFromCadentiOld, RefusesAPixelSizeThatIsNotOne) {
  const TPlaneView view{0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, 640, 480};
  std::vector<TVantorMathCadente> segments;
  ASSERT_TRUE(Testing::AxisSegments(view, 2, 2, segments));
  for (const double pixel : {-1e-5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(pixel);
    std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&p, pixel), kInvalidArg);
  }
}

// -- The lines' own noise -----------------------------------------------------------------------------

// The noise the lines show, in pixels; -1 when it answers otherwise than kOk.
double NoisePixels(std::vector<TVantorMathCadente>& segments, double pixelSize) {
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  const TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  double noise = -1;
  return VantorCadentiNoisePixels(&p, pixelSize, &noise) == kOk ? noise : -1;
}

// Gaussian noise of a known size on the end points, against its estimate from the lines' scatter: the
// mean of the squared estimate is the noise's variance (within three standard deviations of the
// estimate's own sampling spread), on views of strong and weak perspective, small and large frames.
TEST(VantorCadentiNoisePixels, TheScatterOfThreeLinesOrMoreGivesTheirNoise) {
  const TPlaneView views[] = {Testing::CameraView(35, 2540, 3000, 2000, 20, -25, 2),
                              Testing::CameraView(24, 72, 640, 480, -30, 35, -3),
                              Testing::CameraView(85, 300, 6000, 4000, 0, 30, 1),
                              Testing::CameraView(50, 72, 1024, 768, 2, -2, 0)};
  for (const TPlaneView& view : views) {
    for (const int lines : {3, 4, 8}) {
      for (const double sigma : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "f " << view.focal << " frame " << view.width << " lines " << lines
                                        << " noise " << sigma);
        const int trials = 400 / (lines - 2); // 800 degrees of freedom
        double squares = 0;
        for (int trial = 0; trial < trials; ++trial) {
          std::vector<TVantorMathCadente> segments;
          ASSERT_TRUE(Testing::AxisSegments(view, lines, lines, segments));
          std::mt19937 random(40 + trial + static_cast<uint32_t>(1000 * sigma));
          Testing::AddNoise(segments, sigma, view.PixelSize(), random);
          const double noise = NoisePixels(segments, view.PixelSize());
          squares += noise * noise;
        }
        const double freedom = trials * 2.0 * (lines - 2);
        EXPECT_NEAR(squares / trials / (sigma * sigma), 1.0, 3 * std::sqrt(2 / freedom));
      }
    }
  }
}

// What the lines cannot show: exact lines are never trusted below half a pixel; two lines a direction
// (or lines of no perpendicular pair, or pairs of control points) show no scatter and count as a pixel.
// A line given twice is one line: exact copies leave the estimate as it was, and two lines and a copy
// are two lines (their scatter was 0, half a pixel).
TEST(VantorCadentiNoisePixels, WhatTheLinesCannotShowCountsAsAPixelAndCopiesCountOnce) {
  const TPlaneView view = Testing::CameraView(35, 2540, 3000, 2000, 20, -25, 2);
  const double pixel = view.PixelSize();
  std::vector<TVantorMathCadente> exact, two, noisy;
  ASSERT_TRUE(Testing::AxisSegments(view, 4, 4, exact));
  EXPECT_EQ(NoisePixels(exact, pixel), 0.5);
  ASSERT_TRUE(Testing::AxisSegments(view, 2, 2, two));
  std::mt19937 random(3);
  Testing::AddNoise(two, 2.0, pixel, random);
  EXPECT_EQ(NoisePixels(two, pixel), 1.0);
  std::vector<TVantorMathCadente> twoAndACopy = two;
  twoAndACopy.push_back(two[0]);
  twoAndACopy.push_back(two[3]);
  EXPECT_EQ(NoisePixels(twoAndACopy, pixel), 1.0);
  std::vector<TVantorMathCadente> points = Testing::PairSegments(Testing::ControlPoints(view, 6, 0.3, false, 5));
  EXPECT_EQ(NoisePixels(points, pixel), 1.0);
  ASSERT_TRUE(Testing::AxisSegments(view, 3, 3, noisy));
  Testing::AddNoise(noisy, 2.0, pixel, random);
  const double once = NoisePixels(noisy, pixel);
  EXPECT_GT(once, 0.5);
  std::vector<TVantorMathCadente> twice = noisy;
  twice.insert(twice.end(), noisy.begin(), noisy.end());
  EXPECT_NEAR(NoisePixels(twice, pixel), once, 1e-6 * once);
  // Lines of a third direction have no perpendicular group: they change nothing.
  std::vector<TVantorMathCadente> third = noisy;
  for (int i = 0; i < 3; ++i)
    third.push_back({sizeof(TVantorMathCadente), {0.001 * i, 0}, {0.001 * i + 0.002, 0.0015 * (i + 1)}, {}, {}, 0.6, 1});
  EXPECT_NEAR(NoisePixels(third, pixel), once, 1e-9 * once);
}

// -- The closed-form estimate -----------------------------------------------------------------------

TEST(VantorCadentiFocalEstimate, GivesTheFocalDistanceOfLinesAndOfControlPoints) {
  const TPlaneView view{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000};
  std::vector<TVantorMathCadente> lines;
  ASSERT_TRUE(Testing::AxisSegments(view, 4, 4, lines));
  EXPECT_NEAR(Estimate(lines) / view.focal, 1.0, 1e-9);
  std::vector<TVantorMathCadente> pairs = Testing::PairSegments(Testing::ControlPoints(view, 5, 0.7, false, 3));
  EXPECT_NEAR(Estimate(pairs) / view.focal, 1.0, 1e-6);
  // A frontal view has its vanishing points at infinity; three control points give three pairs, fewer
  // than the homography of directions needs.
  std::vector<TVantorMathCadente> frontal;
  ASSERT_TRUE(Testing::AxisSegments({0.035, 0, 0, 0, 3000, 2000}, 4, 4, frontal));
  EXPECT_EQ(Estimate(frontal), 0.0);
  std::vector<TVantorMathCadente> three = Testing::PairSegments(Testing::ControlPoints(view, 3, 0.7, false, 3));
  EXPECT_EQ(Estimate(three), 0.0);
}

// The closed-form estimate and the lines' noise read the same segments and refuse the same bad ones,
// their outs untouched; the noise also refuses a pixel size that is not one. Each allocation failing in
// turn answers kOutOfMemory.
TEST(VantorCadentiFocalEstimate, AndTheNoiseRefuseWhatTheyCannotRead) {
  const TPlaneView view{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000};
  std::vector<TVantorMathCadente> lines;
  ASSERT_TRUE(Testing::AxisSegments(view, 3, 3, lines));
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(lines);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  const struct {
    const char* name;
    void (*spoil)(TVantorMathRectifCalcParms&, std::vector<TVantorMathCadente>&);
  } spoilers[] = {
      {"NullSegment", [](TVantorMathRectifCalcParms& q, std::vector<TVantorMathCadente>&) { q.cadenti[1] = nullptr; }},
      {"ShortSegment", [](TVantorMathRectifCalcParms&, std::vector<TVantorMathCadente>& l) { --l[1].cbSize; }},
      {"ShortRecord", [](TVantorMathRectifCalcParms& q, std::vector<TVantorMathCadente>&) { --q.cbSize; }},
      {"OneSegment", [](TVantorMathRectifCalcParms& q, std::vector<TVantorMathCadente>&) { q.cadentiCount = 1; }},
      {"NullSegments", [](TVantorMathRectifCalcParms& q, std::vector<TVantorMathCadente>&) { q.cadenti = nullptr; }},
  };
  for (const auto& spoiler : spoilers) {
    SCOPED_TRACE(spoiler.name);
    std::vector<TVantorMathCadente> spoiled = lines;
    std::vector<TVantorMathCadente*> spoiledPointers = Testing::Pointers(spoiled);
    TVantorMathRectifCalcParms q = Testing::DefaultSearchParms(spoiledPointers);
    spoiler.spoil(q, spoiled);
    double focal = -1, noise = -1;
    EXPECT_EQ(VantorCadentiFocalEstimate(&q, &focal), kInvalidArg);
    EXPECT_EQ(VantorCadentiNoisePixels(&q, 1e-5, &noise), kInvalidArg);
    EXPECT_EQ(focal, -1.0);
    EXPECT_EQ(noise, -1.0);
  }
  double out = -1;
  EXPECT_EQ(VantorCadentiFocalEstimate(&p, nullptr), kInvalidArg);
  EXPECT_EQ(VantorCadentiFocalEstimate(nullptr, &out), kInvalidArg);
  EXPECT_EQ(VantorCadentiNoisePixels(&p, 1e-5, nullptr), kInvalidArg);
  EXPECT_EQ(VantorCadentiNoisePixels(nullptr, 1e-5, &out), kInvalidArg);
  for (const double pixel :
       {0.0, -1e-5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(pixel);
    EXPECT_EQ(VantorCadentiNoisePixels(&p, pixel, &out), kInvalidArg);
  }
  EXPECT_EQ(out, -1.0);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] { return VantorCadentiNoisePixels(&p, 1e-5, &out); });
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] { return VantorCadentiFocalEstimate(&p, &out); });
}

} // namespace
} // namespace VantorLib

namespace VantorLib {
namespace {

// What a progress callback heard: every percentage in order, and the call at which it answers 0 (never
// at 0).
struct TProgressLog {
  std::vector<uint32_t> percents;
  std::size_t stopAt = 0;

  static int32_t Hear(uint32_t zero, uint32_t percent, void* user) {
    auto& log = *static_cast<TProgressLog*>(user);
    EXPECT_EQ(zero, 0u);
    log.percents.push_back(percent);
    return log.percents.size() == log.stopAt ? 0 : 1;
  }
};

// The search once took no callback: minutes of control points showed no step and could not be stopped.
// It reports a share that never falls, from the grid's cycles to the polish's runs, and its answers are
// those it gives without a callback, field for field; vanishing lines, control points, the focal
// distance fixed and free.
TEST(VantorCalcOmFiKaFromCadentiOld, ReportsItsShareAndAnswersAsWithoutACallback) {
  const TPlaneView view{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000};
  std::vector<TVantorMathCadente> lines;
  ASSERT_TRUE(Testing::AxisSegments(view, 6, 9, lines));
  std::vector<TVantorMathCadente> pairs = Testing::PairSegments(Testing::ControlPoints(view, 8, 0.6, false, 3));
  for (auto* segments : {&lines, &pairs}) {
    for (const bool fixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << (segments == &lines ? "lines" : "points") << (fixed ? " fixed" : " free"));
      std::vector<TVantorMathCadente*> pointers = Testing::Pointers(*segments);
      TVantorMathRectifCalcParms quiet = Testing::DefaultSearchParms(pointers);
      if (fixed) quiet.focalMin = quiet.focalMax = view.focal, quiet.focalStep = 0;
      TVantorMathRectifCalcParms heard = quiet;
      const int32_t code = VantorCalcOmFiKaFromCadentiOld(&quiet, view.PixelSize());
      TProgressLog log;
      EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&heard, view.PixelSize(), TProgressLog::Hear, &log), code);
      EXPECT_EQ(std::memcmp(&heard.result, &quiet.result, sizeof quiet.result), 0);
      ASSERT_GE(log.percents.size(), 60u); // a cycle of the grid at least 51 times, and the polish's runs
      EXPECT_TRUE(std::is_sorted(log.percents.begin(), log.percents.end()));
      EXPECT_EQ(log.percents.front(), 0u);
      EXPECT_EQ(log.percents.back(), 100u);
    }
  }
}

// A callback that answers 0 stops the search there, in the grid or in the polish: no camera (valid 0),
// kNo, and no call after it.
TEST(VantorCalcOmFiKaFromCadentiOld, ACallbackAnsweringZeroStopsTheSearchWithNoCamera) {
  const TPlaneView view{0.035, 10 * kDegree, -15 * kDegree, 2 * kDegree, 3000, 2000};
  std::vector<TVantorMathCadente> pairs = Testing::PairSegments(Testing::ControlPoints(view, 8, 0.6, false, 3));
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(pairs);
  TProgressLog all;
  TVantorMathRectifCalcParms whole = Testing::DefaultSearchParms(pointers);
  ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&whole, view.PixelSize(), TProgressLog::Hear, &all), kOk);
  const std::size_t calls = all.percents.size();
  for (const std::size_t stopAt : {std::size_t{1}, std::size_t{2}, calls / 3, calls - 5, calls}) {
    SCOPED_TRACE(stopAt);
    TProgressLog log;
    log.stopAt = stopAt;
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize(), TProgressLog::Hear, &log), kNo);
    EXPECT_EQ(p.result.valid, 0u);
    EXPECT_EQ(log.percents.size(), stopAt);
  }
}

} // namespace
} // namespace VantorLib
