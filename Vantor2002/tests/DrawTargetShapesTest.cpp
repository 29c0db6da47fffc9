#include "imagewindows/DrawTargetShapes.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Stripel/HatchRecords.h"
#include "Trigal/TrxViewClip2D.h"
#include "Vistara/VistaraRecords.h"

namespace Vantor {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(CrossHalfSize, IsTheCeilingOfFourTimesTheZoom) {
  const std::pair<double, int32_t> rows[] = {{0.2, 1}, {0.25, 1}, {0.26, 2}, {0.5, 2}, {1, 4}, {2, 8}, {500, 2000}, {0, 0}};
  for (auto [zoom, n] : rows) EXPECT_EQ(CrossHalfSize(zoom), n) << zoom;
}

TEST(ListCircleSegments, KeepsChordsWithinFourTenthsOfAPixel) {
  // trunc(4 pi / acos(1 - 0.8 / R)), below R = 1 as at R = 1: 4 pi / acos(0.2) = 9.18.
  const std::pair<double, int32_t> rows[] = {{0.1, 9}, {1, 9}, {10, 31}, {20, 44}, {200000, 4442}};
  for (auto [r, n] : rows) EXPECT_EQ(ListCircleSegments(r), n) << r;
}

TEST(CanvasCircleSegments, GrowsWithHalfTheRadius) {
  const std::pair<double, int32_t> rows[] = {{0, 4}, {1, 4}, {2, 5}, {10, 9}, {100, 54}};
  for (auto [r, n] : rows) EXPECT_EQ(CanvasCircleSegments(r), n) << r;
}

TEST(ListArcSegments, PlainCountBelowTheCapAndTheCapAtHighZoom) {
  struct TRow {
    const char* name;
    double sweep, radius, zoom, deviceRadius;
    int32_t n;
  };
  const TRow rows[] = {
      // (pi/2 x 10 / 6 pi + 5) x 1 = 5.83: the minimum 7 (cap ceil(31 / 4) = 8).
      {"QuarterAtZoom1", kPi / 2, 10, 1, 10, 7},
      // 5.83 x 2 = 11.67 -> 11; cap ceil(44 / 4) = 11.
      {"QuarterAtZoom2", kPi / 2, 10, 2, 20, 11},
      // (pi x 400 / 6 pi + 5) x 500 = 35833 by the plain count; the cap is ceil(4442 / 2) = 2221.
      {"HalfCircleOf400AtZoom500", kPi, 400, 500, 200000, 2221},
      // A negative sweep counts by its size.
      {"ClockwiseQuarter", -kPi / 2, 10, 2, 20, 11},
      {"NotFiniteRadiusTakesTheCap", kPi, std::numeric_limits<double>::infinity(), 1, 10, 16},
  };
  for (const TRow& row : rows) EXPECT_EQ(ListArcSegments(row.sweep, row.radius, row.zoom, row.deviceRadius), row.n) << row.name;
}

TEST(TextHeight, FollowsTheUnitOfTheSettings) {
  struct TRow {
    const char* name;
    int32_t height;
    uint32_t flags;
    double zoom;
    uint32_t dpi;
    int16_t recorded;
  };
  const uint32_t tenths = Pictal::kText2PTenthsOfDrawingUnits;
  const TRow rows[] = {
      {"PixelsTimesZoom", 12, 1, 2, 144, -24},
      {"TenthsOfPointsAtTheImageResolution", 120, 2, 1, 144, -24}, // 12 pt x 144 / 72
      {"TenthsOfPointsAsTenthsOfPixels", 50, 2 | tenths, 2, 144, -10},
      {"TenthsOfMillimetres", 100, 0, 1, 300, -118}, // 10 mm at 300 dpi = 118.11
      {"TenthsOfMillimetresAsTenthsOfPixels", 100, 0 | tenths, 2, 300, -20},
      {"UnitThreeIsNothing", 100, 3, 1, 144, 0},
      {"ResolutionBelowTenCountsAsTen", 730, 2, 1, 0, -10}, // 73 x 10 / 72 = 10.1
  };
  for (const TRow& row : rows) {
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.height = row.height;
    font.flags = row.flags;
    EXPECT_EQ(RecordedTextHeight(TextHeight(font, row.zoom, row.dpi)), row.recorded) << row.name;
  }
}

TEST(RecordedTextHeight, StaysWithinSixteenBits) {
  EXPECT_EQ(RecordedTextHeight(70000), -32768);
  EXPECT_EQ(RecordedTextHeight(-70000), 32767);
  EXPECT_EQ(RecordedTextHeight(std::nan("")), 0);
}

TEST(DLFontOf, MovesTheStyleBitsDownByTwoAndCutsTheFace) {
  Pictal::GfxDrawTargetText2PFontSettings font{};
  std::snprintf(font.faceName, sizeof font.faceName, "%s", "A face name that is longer than thirty-one characters");
  // bold (2), underline (5), centred (7-8 = 1), the second byte's field (9-10 = 3), unit bits ignored.
  font.flags = Pictal::kText2PBold | Pictal::kText2PUnderline | (1u << 7) | (3u << 9) | 2u;
  const Vistara::DLFontDef def = DLFontOf(font, -24);
  EXPECT_STREQ(def.faceName, "A face name that is longer than");
  EXPECT_EQ(def.height, -24);
  EXPECT_EQ(def.flags, Vistara::kDLFontBold | Vistara::kDLFontUnderline | (1u << Vistara::kDLFontAlignShift) |
                           Vistara::kDLFontField7Mask);
}

TEST(TextAngle, PointsFromTheSecondPointToTheFirst) {
  EXPECT_DOUBLE_EQ(TextAngle({10, 0}, {0, 0}), 0);
  EXPECT_DOUBLE_EQ(TextAngle({0, 0}, {10, 0}), kPi);
  EXPECT_DOUBLE_EQ(TextAngle({5, 7}, {5, 2}), kPi / 2);
  EXPECT_DOUBLE_EQ(TextAngle({5, 2}, {5, 7}), -kPi / 2);
  EXPECT_DOUBLE_EQ(TextAngle({5, 2}, {5, 2}), kPi / 2);
}

TEST(LineStyleCode, NamesTheFourPatternsWithoutRegardToCase) {
  const std::pair<const char*, uint32_t> rows[] = {{"CONTINUOUS", 0}, {"dashed", 1},       {"Dotted", 2},
                                                   {"DASH-DOT", 3},   {"dash-dot-dot", 4}, {"CENTER", 0},
                                                   {"", 0},           {"DASHED2", 0},      {nullptr, 0}};
  for (auto [name, code] : rows) EXPECT_EQ(LineStyleCode(name), code) << (name ? name : "null");
}

TEST(ToDevicePixel, TruncatesTowardZeroClampsAndRefusesWhatIsNotFinite) {
  Fundal::T_IPOINT2D p{7, 7};
  ASSERT_TRUE(ToDevicePixel({10.9, -3.7}, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -3);
  ASSERT_TRUE(ToDevicePixel({1e12, -1e12}, &p));
  EXPECT_EQ(p.x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(p.y, std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(ToDevicePixel({std::nan(""), 0}, &p));
  EXPECT_FALSE(ToDevicePixel({0, std::numeric_limits<double>::infinity()}, &p));
}

// -- Cutting to the reach ---------------------------------------------------------------------------------

using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

using TRuns = std::vector<std::vector<std::pair<int32_t, int32_t>>>;

TRuns RunsOf(std::initializer_list<T_POINT2D> points, const T_RECT2D& reach, int32_t* answer = nullptr) {
  TRuns runs;
  const int32_t got = DrawRunsInReach(points.begin(), points.size(), reach, [&](const T_IPOINT2D* run, std::size_t n) {
    runs.emplace_back();
    for (std::size_t i = 0; i < n; ++i) runs.back().emplace_back(run[i].x, run[i].y);
    return Fundal::kOk;
  });
  if (answer != nullptr) *answer = got;
  return runs;
}

TEST(DrawRunsInReach, APolylineIsCutIntoItsRunsInTheReachInDoubles) {
  const T_RECT2D reach{0, 0, 100, 100};
  struct TRow {
    const char* name;
    std::initializer_list<T_POINT2D> points;
    TRuns runs;
  };
  const TRow rows[] = {
      {"WhollyInsideAsItStands", {{1.5, 2.5}, {50.9, 60.2}, {99, 99}}, {{{1, 2}, {50, 60}, {99, 99}}}},
      {"LeavesAndComesBack", {{10, 50}, {150, 50}, {150, 60}, {10, 60}}, {{{10, 50}, {100, 50}}, {{100, 60}, {10, 60}}}},
      // From 1e15 away the direction is kept: the run starts where the line enters, on its line.
      {"FromFarOff", {{-1e15, -1e15 + 20}, {50, 70}}, {{{0, 20}, {50, 70}}}},
      {"ThroughFromFarToFar", {{-1e15, 50}, {1e15, 50}}, {{{0, 50}, {100, 50}}}},
      {"Past", {{-1e15, -5}, {1e15, -5}}, {}},
  };
  // Where a run is cut from a point 1e15 away, its end lies on the reach's edge to the spacing of the
  // doubles there (0.125), so within a pixel of it after the truncation.
  for (const TRow& row : rows) {
    const TRuns runs = RunsOf(row.points, reach);
    ASSERT_EQ(runs.size(), row.runs.size()) << row.name;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ASSERT_EQ(runs[i].size(), row.runs[i].size()) << row.name;
      for (std::size_t k = 0; k < runs[i].size(); ++k) {
        EXPECT_NEAR(runs[i][k].first, row.runs[i][k].first, 1) << row.name;
        EXPECT_NEAR(runs[i][k].second, row.runs[i][k].second, 1) << row.name;
      }
    }
  }
  // Points the reach holds keep their truncation exactly.
  EXPECT_EQ(RunsOf({{1.5, 2.5}, {50.9, 60.2}, {99, 99}}, reach), (TRuns{{{1, 2}, {50, 60}, {99, 99}}}));
  int32_t answer = Fundal::kOk;
  EXPECT_TRUE(RunsOf({{0, 0}, {std::nan(""), 1}}, reach, &answer).empty());
  EXPECT_EQ(answer, Fundal::kFailed);
}

TEST(ArcSteps, AreTheCountsAnglesAndStayFiniteBeyondTheIntegers) {
  for (const double r : {0.5, 10.0, 200000.0}) {
    EXPECT_NEAR(ListCircleStep(r), 2 * kPi / ListCircleSegments(r), 1e-12) << r;
    EXPECT_NEAR(CanvasCircleStep(r), 2 * kPi / CanvasCircleSegments(r), 1e-12) << r;
  }
  EXPECT_NEAR(ListArcStep(kPi, 400, 500, 200000), kPi / 2221, 1e-12);
  // Where the count leaves the integers (and acos(1 - 0.8 / R) rounds to 0) the step stays a step.
  for (const double r : {1e12, 1e20, 1e300}) {
    EXPECT_GT(ListCircleStep(r), 0) << r;
    EXPECT_LT(ListCircleStep(r) * r, 2 * std::sqrt(r)) << r; // chords within 0.4 pixel: about 1.26 sqrt(R)
    EXPECT_GT(ListArcStep(kPi, r, 1, r), 0) << r;
  }
}

TEST(StretchOffsets, WalkTheEndsAndEqualStepsOfAtMostTheStep) {
  std::vector<double> offsets;
  StretchOffsets({1.0, 2.0}, 0.3, offsets);
  ASSERT_EQ(offsets.size(), 5u); // 4 steps of 0.25
  EXPECT_EQ(offsets.front(), 1.0);
  EXPECT_EQ(offsets.back(), 2.0);
  EXPECT_DOUBLE_EQ(offsets[1], 1.25);
  // However small the step, a stretch walks at most kMaxStretchSteps steps.
  StretchOffsets({0.0, 6.0}, 1e-300, offsets);
  EXPECT_EQ(offsets.size(), kMaxStretchSteps + 1);
  StretchOffsets({3.0, 3.0}, 0.1, offsets);
  EXPECT_EQ(offsets.size(), 2u);
}

TEST(TextPointsInReach, KeepsTheAnchorAndTheDirectionOrDropsATextThatCannotReachIn) {
  const T_RECT2D reach{0, 0, 1000, 800};
  struct TRow {
    const char* name;
    T_POINT2D p1, p2;
    uint32_t alignment;
    bool reaches;
    T_POINT2D anchor; // where the text is drawn from
  };
  const TRow rows[] = {
      {"NearAsItStands", {10, 20}, {110, 20}, 0, true, {10, 20}},
      {"FirstPointInDirectionFarOff", {500, 400}, {500, -1e15}, 0, true, {500, 400}},
      {"SecondPointInFirstFarOff", {1e15, 400}, {500, 400}, 2, true, {500, 400}},
      {"CentredBetweenFarPoints", {-1e15, 300}, {1e15, 300}, 1, true, {0, 300}},
      {"AnchorFarOff", {1e15, 400}, {500, 400}, 0, false, {}},
      {"AnchorJustWithinAText", {-1e7, 400}, {0, 400}, 0, true, {-1e7, 400}},
  };
  for (const TRow& row : rows) {
    T_POINT2D p1 = row.p1, p2 = row.p2;
    ASSERT_EQ(TextPointsInReach(p1, p2, row.alignment, reach), row.reaches) << row.name;
    if (!row.reaches) continue;
    const T_POINT2D anchor = row.alignment == 1 ? T_POINT2D{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}
                                                : row.alignment == 2 ? p2 : p1;
    EXPECT_NEAR(anchor.x, row.anchor.x, 1e-6) << row.name;
    EXPECT_NEAR(anchor.y, row.anchor.y, 1e-6) << row.name;
    EXPECT_NEAR(TextAngle(p1, p2), TextAngle(row.p1, row.p2), 1e-12) << row.name;
    EXPECT_LE(std::hypot(p1.x - p2.x, p1.y - p2.y), kTextReach * 1.000001) << row.name;
  }
}

// The hatch's paths cut to the reach: every point of the reach is inside the cut exactly where it is
// inside the path (a polygon's winding, a circle's disk), for paths far larger than the reach.
TEST(HatchPathsInReach, CutPathsKeepWhatLiesInsideInTheReach) {
  const T_RECT2D reach{0, 0, 400, 300};
  using Stripel::HatchFigurePt;
  const double r = 1e12;
  std::vector<HatchFigurePt> points = {
      // A triangle reaching 1e15 out, over the reach's lower left.
      {0, 0, 0, -1e15, -1e15}, {0, 0, 0, 1e15, -1e15}, {0, 0, 0, 200, 150},
      // A circle of radius 1e12 whose rim crosses the reach's middle.
      {1, Stripel::kHatchPtCircleCentre, 0, 200 - r, 150}, {1, 0, 0, 200, 150},
      // A small square inside: as it stands.
      {2, 0, 1, 10, 10}, {2, 0, 1, 20, 10}, {2, 0, 1, 20, 20}, {2, 0, 1, 10, 20},
      // A square far off: one point.
      {3, 0, 0, 1e9, 1e9}, {3, 0, 0, 1e9 + 10, 1e9}, {3, 0, 0, 1e9 + 10, 1e9 + 10},
  };
  HatchPathsInReach(points, reach);
  std::vector<std::vector<T_POINT2D>> paths(4);
  for (const HatchFigurePt& p : points) {
    ASSERT_LT(p.path, 4u);
    EXPECT_TRUE(p.x >= reach.xMin && p.x <= reach.xMax && p.y >= reach.yMin && p.y <= reach.yMax) << p.path;
    if (p.path == 2) {
      EXPECT_EQ(p.flag, 1);
    }
    paths[p.path].push_back({p.x, p.y});
  }
  EXPECT_EQ(paths[2].size(), 4u);
  EXPECT_EQ(paths[3].size(), 1u);
  // Inside by winding; the circle's disk turns the way the hatching takes a circle: clockwise on the
  // device (negative area in its frame).
  const auto winding = [](const std::vector<T_POINT2D>& ring, const T_POINT2D& p) {
    int w = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const T_POINT2D& a = ring[i];
      const T_POINT2D& b = ring[(i + 1) % ring.size()];
      const long double side = (static_cast<long double>(b.x) - a.x) * (p.y - a.y) -
                               (static_cast<long double>(p.x) - a.x) * (b.y - a.y);
      if (a.y <= p.y && b.y > p.y && side > 0) ++w;
      if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
  };
  double area = 0;
  for (std::size_t i = 0; i < paths[1].size(); ++i) {
    const T_POINT2D& a = paths[1][i];
    const T_POINT2D& b = paths[1][(i + 1) % paths[1].size()];
    area += a.x * b.y - b.x * a.y;
  }
  EXPECT_LT(area, 0);
  const std::vector<T_POINT2D> triangle = {{-1e15, -1e15}, {1e15, -1e15}, {200, 150}};
  int wrong = 0, checked = 0;
  for (double y = 1.5; y < 300; y += 7) {
    for (double x = 1.5; x < 400; x += 7) {
      // Away from the edges by more than the cut's rounding: the triangle's near its apex, the disk's rim.
      if (std::fabs(std::fabs(x - 200) - (150 - y)) < 2 || std::fabs(y - 150) < 2 || std::fabs(x - 200) < 1) continue;
      ++checked;
      if ((winding(paths[0], {x, y}) != 0) != (winding(triangle, {x, y}) != 0)) ++wrong;
      if ((winding(paths[1], {x, y}) != 0) != (x < 200)) ++wrong;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace Vantor
