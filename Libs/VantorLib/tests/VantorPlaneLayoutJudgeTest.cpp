// Whether control points fix the camera of a photo of a plane: the layouts users give (spread, the
// corners of a board, three of four on one board column, four near one line, a cluster) at every photo
// size and at survey offsets, and the search run behind the judge on four points: every answer it lets
// through is within 5 % of the true plane's proportions, measured by an oracle of the true camera.
#include "VantorLib/VantorPlaneLayoutJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "OrientationScene.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using Testing::TControlPoint;
using Testing::TPlaneView;

constexpr double kDegree = std::numbers::pi / 180;
constexpr T_POINT2D kUtm{5e5, 5e6};

// A layout as fractions of the spanned frame's half sides (x right, y up from its centre).
struct TLayout {
  const char* name;
  std::vector<T_POINT2D> at;
  bool fixes;
  std::vector<uint32_t> named;  // the points a refusal names
};

const TLayout kLayouts[] = {
    {"four corners", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true, {}},
    {"six spread", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-0.4, 0.2}, {0.5, -0.3}}, true, {}},
    {"twelve spread",
     {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-0.5, -0.5}, {0.5, 0.5}, {0.4, -0.6}, {-0.3, 0.4}},
     true, {}},
    {"a board a quarter across", {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}}, false, {}},
    {"a board a fifth across", {{-0.2, -0.2}, {0.2, -0.2}, {0.2, 0.2}, {-0.2, 0.2}}, false, {}},
    {"a board a tenth across", {{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}}, false, {}},
    {"two storeys", {{-1, -0.1}, {1, -0.1}, {1, 0.2}, {-1, 0.2}}, true, {}},
    {"three of four on a column", {{-1, -1}, {-1, 0}, {-1, 1}, {1, 0.3}}, false, {0, 1, 2}},
    {"four near one line", {{-1, 0}, {-0.3, 0.02}, {0.3, -0.02}, {1, 0.01}}, false, {0, 1, 2, 3}},
    {"a cluster a twentieth across", {{0.6, 0.6}, {0.65, 0.6}, {0.65, 0.65}, {0.6, 0.65}}, false, {}},
};

// The photo points (metres) of a layout on `view`.
std::vector<T_POINT2D> PhotoPoints(const TPlaneView& view, const std::vector<T_POINT2D>& at) {
  std::vector<T_POINT2D> photos;
  for (const T_POINT2D& a : at) photos.push_back({a.x * view.HalfWidth(), a.y * view.HalfHeight()});
  return photos;
}

T_POINT2D Pixel(const TPlaneView& view, const T_POINT2D& photo) {
  return {photo.x / view.PixelSize() + view.width / 2.0, view.height / 2.0 - photo.y / view.PixelSize()};
}

TPhotoBox PhotoBox(const TPlaneView& view) { return {{0, 0}, {view.width - 1.0, view.height - 1.0}}; }

struct TJudged {
  std::vector<T_POINT2D> objects, pixels;
  double ratio;
};

TJudged Judged(const TPlaneView& view, const std::vector<TControlPoint>& points, const T_POINT2D& offset) {
  TJudged judged;
  for (const TControlPoint& p : points) {
    judged.objects.push_back({p.object.x + offset.x, p.object.y + offset.y});
    judged.pixels.push_back(Pixel(view, p.photo));
  }
  judged.ratio = PlaneMapClickRatio(judged.objects, judged.pixels, PhotoBox(view));
  return judged;
}

// The same layout gives the same ratio on a photo of 640, 6,000 and 20,000 pixels and at survey
// offsets; spread points, the corners of a board a quarter across and two storeys pass, three of four
// on a board column, four near a line and a cluster fail, naming the points on the line.
TEST(PlaneMapClickRatio, LayoutsAreJudgedAlikeAtEverySizeAndOffset) {
  for (const TLayout& layout : kLayouts) {
    double first = -1;
    for (const uint32_t width : {640u, 6000u, 20000u}) {
      for (const T_POINT2D& offset : {T_POINT2D{0, 0}, kUtm}) {
        SCOPED_TRACE(testing::Message() << layout.name << ", " << width << " px, offset " << offset.x);
        const TPlaneView view{0.035, 12 * kDegree, -18 * kDegree, 3 * kDegree, width, width * 2 / 3};
        const TJudged judged = Judged(view, Testing::ControlPointsAt(view, PhotoPoints(view, layout.at), 0.3, false), offset);
        EXPECT_EQ(judged.ratio <= kMaxPlaneMapClickRatio, layout.fixes) << judged.ratio;
        if (first < 0) {
          first = judged.ratio;
          std::printf("%-32s click ratio %.3g\n", layout.name, first);
        } else if (first < 1e6) {  // past that, rounding decides how large
          EXPECT_NEAR(judged.ratio / first, 1.0, 1e-2);  // the photo box ends a pixel short of its size
        }
        if (!layout.fixes) {
          EXPECT_EQ(PointsNearALine(judged.objects), layout.named);
        }
      }
    }
  }
}

TEST(PlaneMapClickRatio, FewerThanFourCoincidingOrNotFinitePointsFixNothing) {
  const TPhotoBox photo{{0, 0}, {999, 999}};
  const std::vector<T_POINT2D> three = {{0, 0}, {10, 0}, {0, 10}}, pixels3 = {{100, 100}, {900, 100}, {100, 900}};
  EXPECT_TRUE(std::isinf(PlaneMapClickRatio(three, pixels3, photo)));
  const std::vector<T_POINT2D> objects = {{0, 0}, {10, 0}, {10, 10}, {10, 10}};
  const std::vector<T_POINT2D> pixels = {{100, 100}, {900, 100}, {900, 900}, {900, 900}};
  EXPECT_TRUE(std::isinf(PlaneMapClickRatio(objects, pixels, photo)));
  const std::vector<T_POINT2D> nan = {{0, 0}, {10, 0}, {10, NAN}, {0, 10}};
  const std::vector<T_POINT2D> square = {{100, 100}, {900, 100}, {900, 900}, {100, 900}};
  EXPECT_TRUE(std::isinf(PlaneMapClickRatio(nan, square, photo)));
  EXPECT_TRUE(std::isinf(PlaneMapClickRatio(objects, pixels3, photo)));  // spans of two sizes
}

// How far out of proportion the plane comes out of a found camera, scaled along its axes as a run
// scales it by the points' distances (here the best two scales for the true plane): the spread of the
// scales of the six distances between the spanned frame's corners, the largest over the smallest less 1.
double OutOfProportion(const TPlaneView& view, const TVantorMathCameraCalibration& found) {
  const TVantorMathCameraCalibration truth = view.Camera();
  const std::vector<T_POINT2D> corners = PhotoPoints(view, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  std::vector<T_POINT2D> t, f;
  for (const T_POINT2D& c : corners) {
    T_POINT2D a{}, b{};
    VantorPhoto2Rectified(&c, &a, &truth);
    VantorPhoto2Rectified(&c, &b, &found);
    t.push_back(a), f.push_back(b);
  }
  // (sx^2, sy^2) fitting sx^2 dx^2 + sy^2 dy^2 = d^2 over the pairs, relative to d^2.
  double aa = 0, ab = 0, bb = 0, ar = 0, br = 0;
  std::vector<std::array<double, 3>> pairs;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double d2 = std::pow(t[j].x - t[i].x, 2) + std::pow(t[j].y - t[i].y, 2);
      const double a = std::pow(f[j].x - f[i].x, 2) / d2, b = std::pow(f[j].y - f[i].y, 2) / d2;
      aa += a * a, ab += a * b, bb += b * b, ar += a, br += b;
      pairs.push_back({a, b, 1});
    }
  const double det = aa * bb - ab * ab;
  const double u = (ar * bb - br * ab) / det, v = (aa * br - ab * ar) / det;
  double lowest = INFINITY, highest = 0;
  for (const auto& [a, b, one] : pairs) {
    const double scale = std::sqrt(u * a + v * b);
    if (!(scale > 0) || !std::isfinite(scale)) return INFINITY;
    lowest = std::min(lowest, scale), highest = std::max(highest, scale);
  }
  return highest / lowest - 1;
}

// Four control points clicked with 0.5 to 3 pixels of noise on photos of 18 to 105 mm lenses at several
// tilts, at offsets 0 and UTM, searched with the focal distance free as a run searches them: three on a
// board column, four near one line, four spread, and the corners of a board a quarter across. Every
// answer the search gives past the judge is within 5 % of the true plane's proportions over the photo;
// the refusals fall on the layouts on a line and on the board, whose far photo 2 to 3 pixels of
// clicking put up to 19 % out (searched alone, 44 and 59 of 96 on a line, and 15 of the board's, were
// answered more than 5 % out).
TEST(PlaneMapClickRatio, FourPointsPastTheJudgeAreSearchedWithin5PerCent) {
  const TLayout* families[] = {&kLayouts[7], &kLayouts[8], &kLayouts[0], &kLayouts[3]};
  std::mt19937 random(105);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  for (const TLayout* family : families) {
    int trials = 0, refused = 0, wrongBefore = 0, wrongAfter = 0;
    for (const double focal : {0.018, 0.035, 0.105}) {
      for (const double omega : {0.0, 25.0}) {
        for (const double fi : {-15.0, 20.0}) {
          for (const double noise : {0.5, 1.0, 2.0, 3.0}) {
            for (const T_POINT2D& offset : {T_POINT2D{0, 0}, kUtm}) {
              SCOPED_TRACE(testing::Message() << family->name << ": f " << focal << ", omega " << omega << ", phi " << fi
                                              << ", noise " << noise << ", offset " << offset.x);
              const TPlaneView view{focal, omega * kDegree, fi * kDegree, 4 * kDegree, 3000, 2000};
              std::vector<T_POINT2D> at = family->at;
              // Four spread points are clicked near the corners, not on them.
              if (family->fixes)
                for (T_POINT2D& a : at) a = {a.x * (0.9 + jitter(random)), a.y * (0.9 + jitter(random))};
              std::vector<TControlPoint> points = Testing::ControlPointsAt(view, PhotoPoints(view, at), 0.3, false);
              Testing::AddNoise(points, noise, view.PixelSize(), random);
              for (TControlPoint& p : points) p.object = {p.object.x + offset.x, p.object.y + offset.y};
              ++trials;
              const double ratio = Judged(view, points, {0, 0}).ratio;
              const bool pass = ratio <= kMaxPlaneMapClickRatio;
              std::vector<TVantorMathCadente> segments = Testing::PairSegments(points);
              TVantorMathRectifCalcParms parms{};
              const int32_t code = Testing::DefaultSearch(segments, view.PixelSize(), parms);
              // A camera that leaves the proportions open is taken, the points' distances fixing them.
              const bool answered = code == Fundal::kOk || code == kOrientationFocalOpen;
              const bool wrong = answered && !(OutOfProportion(view, parms.result) <= 0.05);
              wrongBefore += wrong;
              refused += !pass;
              wrongAfter += pass && wrong;
              if (pass && wrong) ADD_FAILURE() << "answered " << OutOfProportion(view, parms.result) << " out of proportion, click ratio " << ratio;
            }
          }
        }
      }
    }
    std::printf("%-28s %3d trials: refused %3d, wrong %3d before the judge, %d after\n", family->name, trials, refused,
                wrongBefore, wrongAfter);
    RecordProperty(family->name, testing::PrintToString(std::array<int, 4>{trials, refused, wrongBefore, wrongAfter}));
    if (!family->fixes) {
      EXPECT_EQ(refused, trials);
    }
  }
}

}  // namespace
}  // namespace VantorLib
