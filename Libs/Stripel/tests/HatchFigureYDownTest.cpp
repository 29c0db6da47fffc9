// Hatching in a device's frame (y down): the pattern turns and lies as it does with y up, seen on the
// device. Directions and offsets are read from the segments as the device draws them.
#include "Stripel/HatchFigureYDown.h"

#include "Fundal/ResultCodes.h"
#include "StripelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace Stripel {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using testing::SegmentsOf;
using testing::Square;
using testing::TDrawn;
using testing::TFigure;
using testing::TPatRegistry;

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) { return degrees * kPi / 180; }

// The direction of a segment as an eye sees it on a device whose y runs down: counter-clockwise from
// +x, in [0, 180) degrees.
double SeenDegrees(const TDrawn& s) {
  const double degrees = std::atan2(-(s.p2.y - s.p1.y), s.p2.x - s.p1.x) * 180 / kPi;
  return std::fmod(degrees + 360.0, 180.0);
}

double DegreesApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 180.0);
  return std::min(d, 180.0 - d);
}

TEST(HatchFigureYDown, LinesRunAtThePatternsAngleAsSeen) {
  // One family each at 0, 30 and 45 degrees in the pattern file, 1 apart through the origin.
  TPatRegistry registry;
  const std::vector<HatchID_Dummy*> ids =
      registry.AddPatterns("*H\n0, 0,0, 0,1\n*P30\n30, 0,0, 0,1\n*P45\n45, 0,0, 0,1\n");
  const struct Case {
    const char* name;
    int pattern;
    double userDegrees;
    double seenDegrees;
  } cases[] = {{"PatternLineAt45", 2, 0, 45},      {"PatternLineAt30", 1, 0, 30},
               {"UserAngle45", 0, 45, 45},          {"UserAngle30", 0, 30, 30},
               {"PatternAndUserAngle", 2, -15, 30}, {"NegativeUserAngle", 1, -60, 150}};
  // A square at device pixels (100, 200)-(140, 240); the base point at the origin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TDrawn> drawn;
    TFigure figure(ids[c.pattern], Square(0, 100, 200, 40), 1, &drawn);
    HatchFigureParms& parms = figure.parms;
    parms.scale = 2;
    parms.angle = Radians(c.userDegrees);
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &parms), kOk);
    const std::vector<TDrawn> segments = SegmentsOf(drawn);
    ASSERT_GE(segments.size(), 15u);
    EXPECT_EQ(parms.segmentCount, segments.size());
    // Across the lines as seen: the normal of the direction, y down.
    const double seen = Radians(c.seenDegrees);
    const T_POINT2D across{-std::sin(seen), -std::cos(seen)};
    for (const TDrawn& s : segments) {
      EXPECT_LT(DegreesApart(SeenDegrees(s), c.seenDegrees), 1e-9);
      for (const T_POINT2D& p : {s.p1, s.p2}) {
        EXPECT_TRUE(p.x > 100 - 1e-9 && p.x < 140 + 1e-9 && p.y > 200 - 1e-9 && p.y < 240 + 1e-9)
            << p.x << "," << p.y;
      }
      // Every line at a whole multiple of the scaled spacing from the origin's line.
      const double offset = (s.p1.x * across.x + s.p1.y * across.y) / 2;
      EXPECT_NEAR(offset, std::round(offset), 1e-9);
    }
  }
}

TEST(HatchFigureYDown, AFamilysOriginAndShiftAreMirroredWithIt) {
  TPatRegistry registry;
  // Horizontal lines through y = 0.25 (up, in the pattern), and vertical dashes .5 on, .5 off, whose
  // pattern starts 0.25 further down on each line than on the one before.
  const std::vector<HatchID_Dummy*> ids =
      registry.AddPatterns("*RAISED\n0, 0,.25, 0,1\n*DASHED\n90, 0,0, 0.25,1, .5,-.5\n");
  {
    std::vector<TDrawn> drawn;
    TFigure figure(ids[0], Square(0, 0, 0, 10), 1, &drawn);
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kOk);
    std::vector<double> rows;
    for (const TDrawn& s : SegmentsOf(drawn)) {
      EXPECT_NEAR(s.p1.y, s.p2.y, 1e-12);
      rows.push_back(s.p1.y);
    }
    std::sort(rows.begin(), rows.end());
    // Up from the base point (0, 0) is -y on the device: the lines lie at 1 - 0.25, 2 - 0.25, ...
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_NEAR(rows[k], k + 0.75, 1e-12) << k;
  }
  {
    std::vector<TDrawn> drawn;
    TFigure figure(ids[1], Square(0, 0, 0, 10), 1, &drawn);
    figure.parms.scale = 2;
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kOk);
    std::map<double, double> drawnLength;
    for (const TDrawn& s : SegmentsOf(drawn)) {
      // As seen with y up: the dash from -max(y) to -min(y).
      const double up0 = -std::max(s.p1.y, s.p2.y), up1 = -std::min(s.p1.y, s.p2.y);
      drawnLength[s.p1.x] += up1 - up0;
      const double k = s.p1.x / 2; // lines 2 apart at scale 2
      if (up0 > -10 && up1 < 0) {  // a dash not cut by the square
        EXPECT_NEAR(up1 - up0, 1.0, 1e-12);
        const double phase = std::fmod(up0 + 0.5 * k + 100.0, 2.0);
        EXPECT_NEAR(std::min(phase, 2.0 - phase), 0.0, 1e-9) << "x " << s.p1.x << " up " << up0;
      }
    }
    EXPECT_EQ(drawnLength.size(), 5u);
  }
}

TEST(HatchFigureYDown, TheClipRectangleIsTheDevicesToo) {
  // A 45-degree family over a square far from the origin: clipped to the square's own device box, no
  // line is lost.
  TPatRegistry registry;
  const std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*P45\n45, 0,0, 0,1\n");
  std::size_t whole = 0;
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped);
    std::vector<TDrawn> drawn;
    TFigure figure(ids[0], Square(0, 500, 300, 20), 1, &drawn);
    if (clipped) figure.parms.clipRect = {500, 300, 520, 320};
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kOk);
    if (!clipped) whole = SegmentsOf(drawn).size();
    else EXPECT_EQ(SegmentsOf(drawn).size(), whole);
  }
  EXPECT_GT(whole, 20u);
}

TEST(HatchFigureYDown, AnswersAndOutFieldsAreTheRegistrys) {
  TPatRegistry registry;
  const std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*V\n90, 0,0, 0,1\n*FINE\n90, 0,0, 0,.01\n");
  std::vector<TDrawn> drawn;
  {
    SCOPED_TRACE("filled solid when too fine, every record in the caller's procedure");
    TFigure figure(ids[1], Square(0, 0, 0, 3), 1, &drawn);
    figure.parms.minSpacing = 0.5;
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kOk);
    EXPECT_EQ(figure.parms.flags, kHatchSpacingTooFine);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front().kind, kHatchDrawBegin);
    EXPECT_EQ(drawn.back().kind, kHatchDrawEnd);
    EXPECT_EQ(SegmentsOf(drawn).size(), 3u);
    for (const TDrawn& s : SegmentsOf(drawn)) EXPECT_EQ(std::min(s.p1.y, s.p2.y), 0) << "down from the top edge";
  }
  {
    SCOPED_TRACE("stopped by the progress procedure with the caller's user value");
    drawn.clear();
    TFigure figure(ids[0], Square(0, 0, 0, 3), 1, &drawn);
    int asked = 0;
    figure.parms.progressUser = reinterpret_cast<uintptr_t>(&asked);
    figure.parms.progressProc = [](int32_t, uintptr_t user) { return ++*reinterpret_cast<int*>(user), 0; };
    EXPECT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kNo);
    EXPECT_EQ(figure.parms.flags, kHatchStopped);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(drawn.back().endState, kHatchEndFailed);
  }
  {
    SCOPED_TRACE("the point procedure's failure");
    drawn.clear();
    TFigure figure(ids[0], Square(0, 0, 0, 3), 1, &drawn);
    figure.parms.points = nullptr;
    figure.parms.pointProc = [](uint32_t, HatchFigurePt*, uintptr_t) { return 77; };
    EXPECT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), 77);
    EXPECT_TRUE(drawn.empty());
  }
  {
    SCOPED_TRACE("points from the procedure, mirrored as the array's");
    drawn.clear();
    static const std::vector<HatchFigurePt> square = Square(0, 0, 0, 2);
    TFigure figure(ids[0], square, 1, &drawn);
    figure.parms.points = nullptr;
    figure.parms.pointProc = [](uint32_t i, HatchFigurePt* p, uintptr_t) { return *p = square[i], kOk; };
    ASSERT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kOk);
    ASSERT_EQ(SegmentsOf(drawn).size(), 2u);
    for (const TDrawn& s : SegmentsOf(drawn)) EXPECT_EQ(std::max(s.p1.y, s.p2.y) - std::min(s.p1.y, s.p2.y), 2);
  }
  const struct Bad {
    const char* name;
    void (*spoil)(HatchFigureParms&);
  } bad[] = {{"ShortRecord", [](HatchFigureParms& p) { p.size -= 1; }},
             {"NoDrawProcedure", [](HatchFigureParms& p) { p.drawProc = nullptr; }},
             {"NoPoints", [](HatchFigureParms& p) { p.points = nullptr; }},
             {"NoPaths", [](HatchFigureParms& p) { p.pathCount = 0; }}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    drawn.clear();
    TFigure figure(ids[0], Square(0, 0, 0, 3), 1, &drawn);
    b.spoil(figure.parms);
    EXPECT_EQ(HatchFigureYDown(*registry.Registry(), &figure.parms), kInvalidArg);
    EXPECT_TRUE(drawn.empty());
  }
  EXPECT_EQ(HatchFigureYDown(*registry.Registry(), nullptr), kInvalidArg);
}

} // namespace
} // namespace Stripel
