/*
 * Checks what the snap feedback shows for hand-made snap results: the marker row and name message
 * of a mode, which result of a list is shown, the extension line or chords, and the coordinate
 * text. The results come from one helper that zeroes the fields it is not given, so a test sets
 * just what its case depends on. The extension tests then add the kind and its points. The number
 * format test also changes the process's locale, which the other tests leave alone.
 */
#include "imagewindows/SnapFeedback.h"

#include <clocale>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::T_POINT2D;
using Planora::CADSnapResult;

CADSnapResult Result(uint32_t mode, int32_t subIndex = 0) {
  CADSnapResult result{};
  result.Mode = mode;
  result.SubIndex = subIndex;
  return result;
}

TEST(SnapLook, MarkersAndNamesByMode) {
  struct TRow {
    uint32_t mode;
    int32_t subIndex;
    int32_t marker;
    uint32_t name;
  };
  // From 0x100 to 0x900 the name is 20000 plus the mode's hundreds digit less one, so 0x300 gives
  // 20002. Sub index 1 of 0x900 has its own marker and name, 9 and 20009. Modes without a marker
  // answer row -1 and message 0.
  const TRow rows[] = {{0x300, 0, 0, 20002},  {0x400, 0, 5, 20003},  {0x900, 0, 8, 20008},  {0x900, 1, 9, 20009},
                       {0xB00, 0, 2, 20012},  {0x500, 3, 7, 20004},  {0x800, 0, 3, 20007},  {0x700, 0, 4, 20006},
                       {0xA00, 0, 11, 20011}, {0x100, 2, 6, 20000},  {0x600, 0, 1, 20005},  {0x200, 4, 12, 20001},
                       {0xC00, 0, -1, 0},     {0xC00, 1, -1, 0},     {0, 0, -1, 0},         {0xD00, 0, -1, 0}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.mode << " sub " << row.subIndex);
    EXPECT_EQ(SnapMarkerRowOf(Result(row.mode, row.subIndex)), row.marker);
    EXPECT_EQ(SnapNameMessageOf(Result(row.mode, row.subIndex)), row.name);
  }
}

TEST(ShownSnapResult, TheSecondWhenAnOrthoResultComesFirst) {
  struct TRow {
    const char* name;
    std::vector<uint32_t> modes;
    int32_t shown;
    bool marker;
  };
  // 0xC00 gives way to a result after it but never to one before it. Alone it is shown without a
  // marker; two of them show the second and do report a marker.
  const TRow rows[] = {{"None", {}, -1, false},
                       {"EndPoint", {0x300}, 0, true},
                       {"OrthoAlone", {0xC00}, 0, false},
                       {"OrthoThenEndPoint", {0xC00, 0x300}, 1, true},
                       {"EndPointThenOrtho", {0x300, 0xC00}, 0, true},
                       {"TwoOrtho", {0xC00, 0xC00}, 1, true}};
  for (const TRow& row : rows) {
    TSnapResults results{};
    // Count starts at zero and doubles as the next free index, so it ends as the number of modes
    // stored.
    for (uint32_t mode : row.modes) results.Results[results.Head.Count++] = Result(mode);
    EXPECT_EQ(ShownSnapResult(results.Head), row.shown) << row.name;
    EXPECT_EQ(SnapResultsShowMarker(results.Head), row.marker) << row.name;
  }
}


TEST(SnapExtensionPolyline, SegmentRunsToTheNearerEndAndToTheSecondOnATie) {
  CADSnapResult result = Result(0x900, 1);
  result.ExtKind = 0;
  result.ExtPts[0] = {0, 0};
  result.ExtPts[1] = {10, 0};
  struct TRow {
    T_POINT2D from;
    T_POINT2D to;
  };
  // From (5, 3) both ends are equally far, the square root of 34, and the second is expected.
  const TRow rows[] = {{{-4, 0}, {0, 0}}, {{14, 0}, {10, 0}}, {{5, 3}, {10, 0}}};
  for (const TRow& row : rows) {
    const auto line = SnapExtensionPolyline(result, row.from);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].x, row.from.x);
    EXPECT_EQ(line[1].x, row.to.x);
  }
  EXPECT_TRUE(SnapExtensionPolyline(Result(0x900, 0), {}).empty()) << "a proper intersection";
  EXPECT_TRUE(SnapExtensionPolyline(Result(0x300, 1), {}).empty());
}

// The chords cover the part of the circle the arc leaves out: they start and end at the arc's ends,
// and every vertex in between lies on the circle on the far side of the chord from the arc's middle.
TEST(SnapExtensionPolyline, ArcChordsCoverTheRestOfItsCircle) {
  struct TRow {
    const char* name;
    T_POINT2D p1, p2, p3;
  };
  // All three arcs lie on the circle of radius 40 around (200, 150). The short one spans 0.6
  // radians, so its chords must go the long way round, about 5.68 radians.
  const TRow rows[] = {{"UpperHalfCounterClockwise", {240, 150}, {200, 190}, {160, 150}},
                       {"UpperHalfClockwise", {160, 150}, {200, 190}, {240, 150}},
                       {"ShortArc", {200 + 40 * std::cos(0.3), 150 + 40 * std::sin(0.3)}, {240, 150},
                        {200 + 40 * std::cos(-0.3), 150 + 40 * std::sin(-0.3)}}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    CADSnapResult result = Result(0x900, 1);
    result.ExtKind = 1;
    result.ExtPts[0] = row.p1;
    result.ExtPts[1] = row.p2;
    result.ExtPts[2] = row.p3;
    const auto chords = SnapExtensionPolyline(result, {0, 0});
    ASSERT_EQ(chords.size(), 21u);
    // The chords may run from either end of the arc, so both orders are accepted.
    const double ends = Distance(chords.front(), row.p1) < 1e-9 ? Distance(chords.back(), row.p3)
                                                                : Distance(chords.front(), row.p3) + Distance(chords.back(), row.p1);
    EXPECT_LT(ends, 1e-9);
    // The cross product's sign tells the side of the line from p1 to p3. In the first row p2 gives
    // -3200 and the circle's lowest point +3200, hence the negative product below.
    auto side = [&](const T_POINT2D& p) {
      return (row.p3.x - row.p1.x) * (p.y - row.p1.y) - (row.p3.y - row.p1.y) * (p.x - row.p1.x);
    };
    for (std::size_t i = 0; i < chords.size(); ++i) {
      EXPECT_NEAR(Distance(chords[i], {200, 150}), 40, 1e-9) << i;
      // Vertices 0 and 20 lie on that line, where the sign means nothing.
      if (i > 0 && i < 20) {
        EXPECT_LT(side(chords[i]) * side(row.p2), 0) << i;
      }
    }
    // Equal steps: 20 chords of one length.
    for (std::size_t i = 1; i < chords.size(); ++i)
      EXPECT_NEAR(Distance(chords[i - 1], chords[i]), Distance(chords[0], chords[1]), 1e-9);
  }
  CADSnapResult straight = Result(0x900, 1);
  straight.ExtKind = 1;
  straight.ExtPts[0] = {0, 0};
  straight.ExtPts[1] = {1, 1};
  straight.ExtPts[2] = {2, 2};
  EXPECT_TRUE(SnapExtensionPolyline(straight, {}).empty()) << "points on a line have no circle";
}

// The comma separates the coordinates, so a decimal comma would make the text ambiguous.
TEST(NumberFormats, SnapLabelCoordinatesKeepThePoint) {
  std::setlocale(LC_ALL, ""); // what QApplication does with the environment's locale
  if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "the environment's locale has no decimal comma";
  }
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  EXPECT_EQ(SnapCoordsText(1234.5, -0.25, 7), "1234.5000,-0.2500,7.0000");
}

TEST(SnapCoordsText, FourDecimalsCommaSeparated) {
  EXPECT_EQ(SnapCoordsText(1.23456, -2, 0), "1.2346,-2.0000,0.0000");
  // 1e300 has 301 digits before its point, then ".0000" and twice ",0.0000", 320 characters that
  // must not be cut short.
  EXPECT_EQ(SnapCoordsText(1e300, 0, 0).size(), 301u + 5 + 7 + 7);
}

} // namespace
} // namespace Vantor
