// The standard snapper: its table and element lookups, the dispatch and its checks, the simple snaps of
// every kind (hand-worked rows), handles, the Z of polyline results, spline curves (also out of memory)
// and the pull of points onto construction lines.
#include "Contara/IRecListImp.h"
#include "Fundal/AllocFailure.h"
#include "Planora/ICADStdEntitySnapperImp.h"
#include "PlanoraFixtures.h"
#include "Stripel/HatchRecords.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <random>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kPi = std::numbers::pi;

// The points lie on a circle about the origin, so this suits only the rows whose centre is {0, 0}.
// AtAngleDeg(5, 30), for one, is about (4.330, 2.5).
T_POINT2D AtAngleDeg(double r, double deg) {
  return {r * std::cos(deg * kPi / 180), r * std::sin(deg * kPi / 180)};
}

// The maker captures the points by value, because the parameter is gone once Hatch returns. The
// path counter lives inside the lambda, so each hatch made starts again at path 0.
Maker Hatch(Points points) {
  return [=](ICADDrawing& d) {
    EntityRef hatch = NewEntity(d, kCADKindHatch);
    uint32_t path = 0;
    for (const T_POINT2D& p : points) {
      // Integer division numbers the paths: points 0 to 2 get path 0 and point 3 gets 3 / 3 = 1,
      // so a four-cornered hatch is spread over two paths. HatchRingClosesOverPaths depends on
      // that split.
      const Stripel::HatchFigurePt vertex{path++ / 3, 0, 0, p.x, p.y}; // three points a path
      KindOf<CADEntityData_Hatch>(hatch.get()).PathVertices->Append(&vertex, nullptr);
    }
    return hatch;
  };
}

const Points kLine = {{0, 0}, {10, 0}};
const Points kCircle = {{0, 0}, {3, 4}};               // radius 5
const Points kUpperArc = {{5, 0}, {-5, 0}, {0, 5}};    // start, end, a point between
const Points kLowerArc = {{-5, 0}, {5, 0}, {0, -5}};
// The order of the corners is the order of the sub-indices the rows expect: (10, 10) is 2 and (0,
// 10) is 3.
const Points kSquareOfTen = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// One row: an entity, a cursor, one mode and the outcome. Rows that expect kNo leave the last
// three fields at their defaults, since RunSnapCases does not compare them.
struct SnapCase {
  const char* name;
  Maker make;
  T_POINT2D cursor;
  uint32_t mode;
  // Empty means that no reference point is offered at all, which differs from one at the origin:
  // PerpendicularWithoutReference expects kNo, while T_POINT2D{0, 0} is a valid reference at a
  // circle's centre.
  std::optional<T_POINT2D> reference;
  int32_t answer;
  T_POINT2D pt = {};
  // As a rule the squared distance from the cursor: from (2, 0.5) to (0, 0) it is 4 + 0.25 = 4.25.
  // The perpendicular rows that start from the very centre of a circle or an arc expect the plain
  // 5.2 instead.
  double dist2 = 0.0;
  int32_t subIndex = 0;
};

// Every row gets its own drawing, entity and query, so nothing carries over to the next. The
// aperture is given squared; at the 1.0 used here the radius and its square are the same number.
void RunSnapCases(const std::vector<SnapCase>& cases, double aperture2 = 1.0) {
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPtr drawing = MakeDrawing();
    EntityRef entity = c.make(*drawing);
    TSnapQuery query(aperture2, c.cursor);
    query.AddMode(c.mode);
    // The constructor puts the cursor at place 0 of the known elements, so a reference lands at
    // place 1. The 0 used without one is also what KnownIndex must hold when no reference took
    // part.
    const uint32_t reference = c.reference ? query.AddReference(*c.reference) : 0;
    EXPECT_EQ(query.Snap(*drawing, entity.get()), c.answer);
    if (c.answer != kOk) {
      EXPECT_EQ(query.result.Mode, 0u);
      continue;
    }
    EXPECT_EQ(query.result.Mode, c.mode & kCADSnapModeMask);
    EXPECT_NEAR(query.result.Pt.x, c.pt.x, 1e-12);
    EXPECT_NEAR(query.result.Pt.y, c.pt.y, 1e-12);
    EXPECT_NEAR(query.result.Dist2, c.dist2, 1e-12);
    EXPECT_EQ(query.result.SubIndex, c.subIndex);
    EXPECT_EQ(query.result.KnownIndex, (c.mode & kCADSnapModeMask) == CADSNAP_PERPENDICULAR ? reference : 0u);
    EXPECT_EQ(query.result.EntityID, nullptr) << "FindSnap's to fill";
  }
}

// Two limits are at work. The cursor must be within the aperture of the segment, yet the point
// found may be farther: from (2, 0.5) the midpoint is 9 + 0.25 = 9.25 away squared and still
// answers. Past the end only an end point inside the aperture counts, as from (10.6, 0.2), where
// 0.36 + 0.04 = 0.4. A perpendicular foot has to fall on the segment: (3, 5) gives (3, 0), but
// (13, 5) would give x = 13, beyond 10.
TEST(ICADStdEntitySnapperSnapEntity, SegmentRulesOnALine) {
  RunSnapCases({
      // The end point need not lie within the aperture, only the segment.
      {"EndPoint", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_ENDPOINT, {}, kOk, {0, 0}, 4.25, 0},
      {"NodeOfTheFirst", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_NODE, {}, kOk, {0, 0}, 4.25, 0},
      {"NodeOfTheSecond", Shape(kCADKindLine, kLine), {8, 0.5}, CADSNAP_NODE, {}, kOk, {10, 0}, 4.25, 1},
      {"EndPointHasNoSubIndex", Shape(kCADKindLine, kLine), {8, 0.5}, CADSNAP_ENDPOINT, {}, kOk, {10, 0},
       4.25, 0},
      {"SubFlagsOfTheModeWordAreIgnored", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_ENDPOINT | 0x5, {},
       kOk,
       {0, 0}, 4.25, 0},
      {"Midpoint", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_MIDPOINT, {}, kOk, {5, 0}, 9.25},
      {"Nearest", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_NEAREST, {}, kOk, {2, 0}, 0.25},
      {"PastTheEndNothing", Shape(kCADKindLine, kLine), {11, 0}, CADSNAP_ENDPOINT, {}, kNo},
      // The band test fails past the end, but an end within the aperture is found wherever the cursor lies.
      {"PastTheEndWithinTheAperture", Shape(kCADKindLine, kLine), {10.6, 0.2}, CADSNAP_ENDPOINT, {}, kOk, {10, 0},
       0.4},
      {"NodePastTheEndWithinTheAperture", Shape(kCADKindLine, kLine), {-0.5, -0.5}, CADSNAP_NODE, {}, kOk,
       {0, 0}, 0.5, 0},
      {"MidpointPastTheEndNothing", Shape(kCADKindLine, {{0, 0}, {1, 0}}), {1.2, 0}, CADSNAP_MIDPOINT, {}, kNo},
      {"OutsideTheBandNothing", Shape(kCADKindLine, kLine), {5, 1.5}, CADSNAP_NEAREST, {}, kNo},
      {"Perpendicular", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{3, 5}, kOk,
       {3, 0},
       1.25},
      {"PerpendicularFootOffTheSegment", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_PERPENDICULAR,
       T_POINT2D{13, 5}, kNo},
      {"PerpendicularWithoutReference", Shape(kCADKindLine, kLine), {2, 0.5}, CADSNAP_PERPENDICULAR, {}, kNo},
      {"ZeroLengthLine", Shape(kCADKindLine, {{1, 1}, {1, 1}}), {1, 1}, CADSNAP_ENDPOINT, {}, kNo},
  });
}

// The band test asked the cursor to lie within the segment's x and y extents with an absolute slack
// (0.01 for the product of the offsets, or a span under 0.1): beside a steep or flat segment narrower
// than the aperture, a cursor well within it found nothing.
TEST(ICADStdEntitySnapperSnapEntity, SegmentRulesBesideSteepAndFlatSegments) {
  // For Steep the foot parameter is (-0.09 * 0.2 + 5 * 10) / 100.04 = 0.49962, which gives
  // (0.09992, 4.99620), and the squared distance is 1.9 * 1.9 / 100.04 = 0.03609. Flat is the same
  // case with x and y exchanged. In the last row the parameter is 101.04 / 100.04, about 0.1 units
  // past the end.
  RunSnapCases({
      {"Steep", Shape(kCADKindLine, {{0, 0}, {0.2, 10}}), {-0.09, 5}, CADSNAP_NEAREST, {}, kOk,
       {0.09992403038784486, 4.996201519392242}, 0.03608556577369053},
      {"Flat", Shape(kCADKindLine, {{0, 0}, {10, 0.2}}), {5, -0.09}, CADSNAP_NEAREST, {}, kOk,
       {4.996201519392242, 0.09992403038784486}, 0.03608556577369053},
      {"SteepMidpoint", Shape(kCADKindLine, {{0, 0}, {0.2, 10}}), {0.5, 3}, CADSNAP_MIDPOINT, {}, kOk,
       {0.1, 5}, 4.16},
      {"BeyondTheEndByMoreThanTheSlack", Shape(kCADKindLine, {{0, 0}, {0.2, 10}}), {0.2, 10.1},
       CADSNAP_NEAREST, {}, kNo},
  });
}

// Cursors 0.1 to 0.3 units beside a segment of any direction and length, foot inside it, aperture 1:
// the nearest snap is the foot, found every time.
TEST(ICADStdEntitySnapperSnapEntity, NearestBesideSegmentsOfEveryDirection) {
  // The fixed seed repeats the same 500 segments on every run with one standard library. Another
  // library may map the generator's numbers to doubles differently, but the expectations hold for
  // whichever come up.
  std::mt19937 rng(56);
  // The ranges keep each case inside the rule under test: the foot stays clear of both ends, and
  // the cursor is at most 0.3 from the segment, well under the aperture. Lengths from 0.05 include
  // segments shorter than the aperture itself.
  std::uniform_real_distribution<double> angle(0.0, 2 * std::numbers::pi), length(0.05, 40.0),
      along(0.02, 0.98), side(0.1, 0.3), place(-100.0, 100.0);
  DrawingPtr drawing = MakeDrawing();
  for (int i = 0; i < 500; ++i) {
    // The draws happen in the written order, so adding or moving one changes the later cases. The
    // sign alternates with i to put the cursor on either side of the segment.
    const double a = angle(rng), len = length(rng), t = along(rng), off = side(rng) * (i % 2 == 0 ? 1 : -1);
    const T_POINT2D p{place(rng), place(rng)};
    const T_POINT2D q{p.x + len * std::cos(a), p.y + len * std::sin(a)};
    const T_POINT2D foot{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
    // (-sin a, cos a) is the unit normal of the segment, so the cursor lies |off| from the foot
    // and Dist2 must be off squared. With a = 0 and off = 0.2 the cursor is 0.2 straight above the
    // foot.
    const T_POINT2D cursor{foot.x - off * std::sin(a), foot.y + off * std::cos(a)};
    SCOPED_TRACE(testing::Message() << "segment (" << p.x << ", " << p.y << ")-(" << q.x << ", " << q.y
                                    << ") cursor (" << cursor.x << ", " << cursor.y << ")");
    EntityRef entity = AddShape(*drawing, kCADKindLine, {p, q});
    TSnapQuery query(1.0, cursor);
    query.AddMode(CADSNAP_NEAREST);
    ASSERT_EQ(query.Snap(*drawing, entity.get()), kOk);
    EXPECT_NEAR(query.result.Pt.x, foot.x, 1e-9);
    EXPECT_NEAR(query.result.Pt.y, foot.y, 1e-9);
    EXPECT_NEAR(query.result.Dist2, off * off, 1e-9);
  }
}

// The cursors sit where other modes do answer, (2, 0.5) beside the line and (0.1, 5.2) beside the
// circle, and a reference is offered to all but the point. A kNo can therefore come only from the
// mode.
TEST(ICADStdEntitySnapperSnapEntity, ModesNoKindFinds) {
  const uint32_t modes[] = {CADSNAP_TANGENT, CADSNAP_PARALLEL, CADSNAP_INTERSECTION, CADSNAP_ORTHO, 0, 0xD00};
  for (const uint32_t mode : modes) {
    SCOPED_TRACE(mode);
    RunSnapCases({{"Line", Shape(kCADKindLine, kLine), {2, 0.5}, mode, T_POINT2D{3, 5}, kNo},
                  {"Circle", Shape(kCADKindCircle, kCircle), {0.1, 5.2}, mode, T_POINT2D{0, 0}, kNo},
                  {"Arc", Shape(kCADKindArc, kUpperArc), {0.1, 5.2}, mode, T_POINT2D{0, 0}, kNo},
                  {"XLine", Shape(kCADKindXLine, kLine), {2, 0.5}, mode, T_POINT2D{3, 5}, kNo},
                  {"Point", Shape(kCADKindPoint, {{2, 0.5}}), {2, 0.5}, mode, {}, kNo}});
  }
}

TEST(ICADStdEntitySnapperSnapEntity, SegmentRulesOnTheOtherStraightKinds) {
  // From (0.5, 3) the closing side is 0.5 away and its end (0, 0) is 0.25 + 9 = 9.25 away squared;
  // without that side the nearest segment is 3 away and nothing answers. From (15, 0.5) both ends
  // of the last segment are 25.25 away, so the order of visiting decides. PointOutsideTheAperture
  // lies exactly 1 from the point, so the limit itself is already outside.
  RunSnapCases({
      {"ClosedPolylineHasTheClosingSegment", Polyline(kSquareOfTen, true), {0.5, 3}, CADSNAP_NODE, {}, kOk,
       {0, 0}, 9.25,
       0},
      {"OpenPolylineHasNot", Polyline(kSquareOfTen), {0.5, 3}, CADSNAP_NODE, {}, kNo},
      // On a tie of the last segment's ends its second visit, backwards, picks the one before the last.
      {"OpenRevisitsTheLastSegmentBackwards", Polyline({{0, 0}, {10, 0}, {20, 0}}), {15, 0.5}, CADSNAP_NODE,
       {}, kOk,
       {10, 0}, 25.25, 1},
      {"ClosedDoesNotRevisit", Polyline({{0, 0}, {10, 0}, {20, 0}}, true), {15, 0.5}, CADSNAP_NODE, {}, kOk,
       {20, 0},
       25.25, 2},
      {"TheCornerOfTwoPassingSegments", Polyline({{0, 0}, {10, 0}, {10, 10}}), {9.8, 0.3}, CADSNAP_ENDPOINT, {},
       kOk, {10, 0}, 0.13},
      // A later segment passing nearer the cursor than the corner (0.02 off it) put its own nearer end, 50
      // units away, over the corner: the running tolerance became the end's distance and a segment's line
      // distance had to beat it. The nearest end of the segments beside the cursor answers.
      {"TheNearestEndOfThePassingSegments", Polyline({{0, 0}, {10, 0}, {10, 10}, {-40, 0.32}, {60, 0.32}}),
       {9.8, 0.3}, CADSNAP_ENDPOINT, {}, kOk, {10, 0}, 0.13},
      {"TheNearestNodeOfThePassingSegments", Polyline({{0, 0}, {10, 0}, {10, 10}, {-40, 0.32}, {60, 0.32}}),
       {9.8, 0.3}, CADSNAP_NODE, {}, kOk, {10, 0}, 0.13, 1},
      // Likewise the midpoint of a segment passing nearer, 15 units away, over the one 0.2 from the cursor.
      {"TheNearestMidpointOfThePassingSegments", Polyline({{0, 0}, {10, 0}, {10, 0.3}, {-30, 0.3}}), {5, 0.2},
       CADSNAP_MIDPOINT, {}, kOk, {5, 0}, 0.04},
      {"PolylineMidpoint", Polyline(kSquareOfTen), {9.5, 6}, CADSNAP_MIDPOINT, {}, kOk, {10, 5}, 1.25},
      {"RectangleCorner", Shape(kCADKindRect, kSquareOfTen), {9.5, 9}, CADSNAP_NODE, {}, kOk, {10, 10}, 1.25, 2},
      {"SquareAsRectangle", Shape(kCADKindSquare, kSquareOfTen), {0.5, 9}, CADSNAP_NODE, {}, kOk, {0, 10}, 1.25,
       3},
      {"RectanglePerpendicular", Shape(kCADKindRect, kSquareOfTen), {9.5, 4}, CADSNAP_PERPENDICULAR,
       T_POINT2D{20, 6},
       kOk, {10, 6}, 4.25},
      {"TextEnd", Shape(kCADKindText, kLine), {8, 0.5}, CADSNAP_NODE, {}, kOk, {10, 0}, 4.25, 1},
      {"TextHasNoPerpendicular", Shape(kCADKindText, kLine), {2, 0.5}, CADSNAP_PERPENDICULAR,
       T_POINT2D{3, 5}, kNo},
      // The boundary is one ring over every path: (0,0) (10,0) (10,10) | (0,10) ... back to the first.
      {"HatchRingClosesOverPaths", Hatch({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {0.5, 3}, CADSNAP_NODE, {},
       kOk,
       {0, 0}, 9.25, 0},
      {"HatchNode", Hatch({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {0.5, 8}, CADSNAP_NODE, {}, kOk, {0, 10},
       4.25, 3},
      {"SplineControlPolygonNode", Spline({{0, 0}, {5, 0}, {10, 0}}), {4.9, 0.2}, CADSNAP_NODE, {}, kOk,
       {5, 0},
       0.05, 1},
      // Ends within the aperture from outside every segment's band: beyond a corner or past an open end.
      {"RectangleCornerFromOutside", Shape(kCADKindRect, kSquareOfTen), {10.4, 10.4}, CADSNAP_NODE, {}, kOk,
       {10, 10}, 0.32, 2},
      {"OpenPolylineEndPastTheEnd", Polyline(kSquareOfTen), {-0.5, 10.3}, CADSNAP_NODE, {}, kOk, {0, 10}, 0.34, 3},
      {"HatchCornerFromOutside", Hatch({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {-0.3, -0.4}, CADSNAP_ENDPOINT, {},
       kOk, {0, 0}, 0.25},
      {"SplineControlEndPastTheEnd", Spline({{0, 0}, {5, 0}, {10, 0}}), {10.5, 0.5}, CADSNAP_NODE, {}, kOk,
       {10, 0}, 0.5, 2},
      {"TextEndPastTheEnd", Shape(kCADKindText, kLine), {10.3, -0.4}, CADSNAP_NODE, {}, kOk, {10, 0}, 0.25, 1},
      {"PointNode", Shape(kCADKindPoint, {{1, 1}}), {1.5, 1}, CADSNAP_NODE, {}, kOk, {1, 1}, 0.25},
      {"PointNearest", Shape(kCADKindPoint, {{1, 1}}), {1.5, 1}, CADSNAP_NEAREST, {}, kOk, {1, 1}, 0.25},
      {"PointOutsideTheAperture", Shape(kCADKindPoint, {{1, 1}}), {2, 1}, CADSNAP_NODE, {}, kNo},
      {"PointHasNoMidpoint", Shape(kCADKindPoint, {{1, 1}}), {1, 1}, CADSNAP_MIDPOINT, {}, kNo},
  });
}

TEST(ICADStdEntitySnapperSnapEntity, CircleRules) {
  // Quadrants need the cursor near the ring: (0.1, 6.2) is 1.2 outside it and finds none. The
  // centre has its own limit, half the radius, so (1, 1) at 1.41 finds it with an aperture of 1.
  // For a perpendicular the line from (10, 0) through the centre cuts the circle at (5, 0) and
  // (-5, 0), and the cut nearer the cursor wins. From the centre itself every direction is
  // perpendicular, so the cursor's angle, rounded to 5 degrees, picks the point.
  const Maker circle = Shape(kCADKindCircle, kCircle);
  RunSnapCases({
      {"QuadrantAbove", circle, {0.1, 5.2}, CADSNAP_QUADRANT, {}, kOk, {0, 5}, 0.05, 1},
      {"QuadrantLeft", circle, {-5.2, 0.1}, CADSNAP_QUADRANT, {}, kOk, {-5, 0}, 0.05, 2},
      {"QuadrantAwayFromTheCircle", circle, {0.1, 6.2}, CADSNAP_QUADRANT, {}, kNo},
      {"CentreNotWithinHalfTheRadius", circle, {0.1, 5.2}, CADSNAP_CENTER, {}, kNo},
      {"Centre", circle, {1, 1}, CADSNAP_CENTER, {}, kOk, {0, 0}, 2},
      {"Nearest", circle, {0, 5.5}, CADSNAP_NEAREST, {}, kOk, {0, 5}, 0.25},
      {"NearestStraightAbove", circle, {0, 4.5}, CADSNAP_NEAREST, {}, kOk, {0, 5}, 0.25},
      {"PerpendicularNearSide", circle, {4.9, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{10, 0}, kOk, {5, 0},
       0.26},
      {"PerpendicularFarSide", circle, {-4.9, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{10, 0}, kOk, {-5, 0},
       0.26},
      // From the very centre: the cursor's 33 degrees round to 35, the distance is not squared.
      {"PerpendicularFromTheCentre", circle, AtAngleDeg(5.2, 33), CADSNAP_PERPENDICULAR, T_POINT2D{0, 0}, kOk,
       AtAngleDeg(5, 35), 5.2},
      {"PerpendicularFromTheCentreRoundsDown", circle, AtAngleDeg(5.2, 32), CADSNAP_PERPENDICULAR,
       T_POINT2D{0, 0},
       kOk, AtAngleDeg(5, 30), 5.2},
      {"NoEndPoints", circle, {5, 0}, CADSNAP_ENDPOINT, {}, kNo},
  });
}

TEST(ICADStdEntitySnapperSnapEntity, ArcRules) {
  // The quadrants are numbered otherwise than on a circle: 0 above, 1 below and 3 at the right.
  // The centre limit works on squares: (1, -0.5) gives 1.25, under twice the squared aperture, and
  // (1.5, 0) gives 2.25, over it. From the centre the step is 15 degrees, so 33 becomes 30. Three
  // points on one straight line define no circle, so that row has nothing to find.
  const Maker upper = Shape(kCADKindArc, kUpperArc), lower = Shape(kCADKindArc, kLowerArc);
  RunSnapCases({
      {"EndPointNearer", upper, {4.9, 0.5}, CADSNAP_NODE, {}, kOk, {5, 0}, 0.26, 0},
      {"EndPointTieIsTheEnd", upper, {0, 5.3}, CADSNAP_ENDPOINT, {}, kOk, {-5, 0}, 25 + 5.3 * 5.3},
      // An end within the aperture is found whatever the cursor's angle: past the end of the range too.
      {"EndPointPastTheEndWithinTheAperture", upper, {4.9, -0.5}, CADSNAP_ENDPOINT, {}, kOk, {5, 0}, 0.26},
      {"NodePastTheEndWithinTheAperture", upper, {-5.2, -0.6}, CADSNAP_NODE, {}, kOk, {-5, 0}, 0.4, 0},
      {"EndPointPastTheEndBeyondTheAperture", upper, {4.9, -1.2}, CADSNAP_ENDPOINT, {}, kNo},
      {"EndPointInsideTheCircleWithinTheAperture", upper, {4.3, 0.2}, CADSNAP_ENDPOINT, {}, kOk, {5, 0}, 0.53},
      {"MidpointAtTheMiddleAngle", upper, {0.3, 4.8}, CADSNAP_MIDPOINT, {}, kOk, {0, 5}, 0.13},
      {"QuadrantAbove", upper, {0.3, 4.8}, CADSNAP_QUADRANT, {}, kOk, {0, 5}, 0.13, 0},
      {"QuadrantBelowOnTheLowerArc", lower, {0.3, -4.8}, CADSNAP_QUADRANT, {}, kOk, {0, -5}, 0.13, 1},
      {"QuadrantOutsideTheRangeSkipped", upper, {4.8, 0.3}, CADSNAP_QUADRANT, {}, kOk, {5, 0}, 0.13, 3},
      {"Nearest", upper, {0, 5.5}, CADSNAP_NEAREST, {}, kOk, {0, 5}, 0.25},
      {"NearestOutsideTheRange", upper, {0, -5.5}, CADSNAP_NEAREST, {}, kNo},
      // The centre is found within two apertures, whatever the cursor's angle.
      {"CentreUnranged", upper, {1, -0.5}, CADSNAP_CENTER, {}, kOk, {0, 0}, 1.25},
      {"CentreTooFar", upper, {1.5, 0}, CADSNAP_CENTER, {}, kNo},
      {"PerpendicularFromTheCentreInFifteenDegreeSteps", upper, AtAngleDeg(5.2, 33), CADSNAP_PERPENDICULAR,
       T_POINT2D{0, 0}, kOk, AtAngleDeg(5, 30), 5.2},
      // The foot is not held to the arc: here it lies below the axis, off the upper half.
      {"PerpendicularUnranged", upper, {4.9, 0.3}, CADSNAP_PERPENDICULAR, T_POINT2D{10, -1}, kOk,
       {50 / std::sqrt(101.0), -5 / std::sqrt(101.0)}, std::pow(4.9 - 50 / std::sqrt(101.0), 2) +
                                                         std::pow(0.3 + 5 / std::sqrt(101.0), 2)},
      {"CollinearPointsNothing", Shape(kCADKindArc, {{0, 0}, {1, 1}, {-1, -1}}), {0, 0}, CADSNAP_CENTER, {},
       kNo},
  });
}

TEST(ICADStdEntitySnapperSnapEntity, ConstructionLineAndSplineCurve) {
  // For a construction line the two points give only position and direction. Its perpendicular
  // foot may be far from the cursor, 47 units here, because only the cursor's distance to the
  // line, 0.5, is held to the aperture.
  const Maker xline = Shape(kCADKindXLine, kLine);
  // Control points on the x axis keep the curve on that axis, so the feet can be read off
  // directly: (3, 5) leads to (3, 0), 1 unit along from the cursor's own foot, while (9, 5) lies 7
  // along.
  const Maker straight = Spline({{0, 0}, {5, 0}, {10, 0}});
  RunSnapCases({
      {"XLineNearestFarBeyondItsPoints", xline, {50, 0.5}, CADSNAP_NEAREST, {}, kOk, {50, 0}, 0.25},
      {"XLinePerpendicular", xline, {50, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{3, 5}, kOk, {3, 0},
       47 * 47 + 0.25},
      {"XLineTooFar", xline, {50, 2}, CADSNAP_NEAREST, {}, kNo},
      {"XLineNoEndPoint", xline, {0, 0.5}, CADSNAP_ENDPOINT, {}, kNo},
      {"SplineNearestOnTheCurve", straight, {2, 0.5}, CADSNAP_NEAREST, {}, kOk, {2, 0}, 0.25},
      // The cursor's own piece of the curve holds no foot of (3, 5): the look-ahead finds it a few pieces on.
      {"SplinePerpendicularByLookAhead", straight, {2, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{3, 5}, kOk,
       {3, 0}, 1.25},
      {"SplinePerpendicularTooFarAhead", straight, {2, 0.5}, CADSNAP_PERPENDICULAR, T_POINT2D{9, 5}, kNo},
      {"SplineOfOnePoint", Spline({{1, 1}}), {1, 1}, CADSNAP_NEAREST, {}, kNo},
  });
}

// Unlike end points, handles must themselves lie within the aperture: from (2, 0.3) the nearest
// one is over 2 units away, and nothing answers although the line is only 0.3 off. SubIndex is the
// handle's number, such as 4 for the centre of a rectangle.
TEST(ICADStdEntitySnapperSnapEntity, HandlesOfEveryKindWithHandles) {
  RunSnapCases({
      {"LineMiddle", Shape(kCADKindLine, kLine), {4.8, 0.3}, CADSNAP_HANDLE, {}, kOk, {5, 0}, 0.13, 1},
      {"TriangleCorner", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}), {3.8, 0.3}, CADSNAP_HANDLE, {},
       kOk,
       {4, 0}, 0.13, 1},
      {"RectangleCentre", Shape(kCADKindRect, kSquareOfTen), {5.3, 4.8}, CADSNAP_HANDLE, {}, kOk, {5, 5}, 0.13, 4},
      {"CircleQuadrant", Shape(kCADKindCircle, kCircle), {0.3, -4.8}, CADSNAP_HANDLE, {}, kOk, {0, -5}, 0.13,
       1},
      {"NoHandleNear", Shape(kCADKindLine, kLine), {2, 0.3}, CADSNAP_HANDLE, {}, kNo},
      {"HatchVertex", Hatch({{0, 0}, {10, 0}, {10, 10}}), {9.8, 0.3}, CADSNAP_HANDLE, {}, kOk, {10, 0}, 0.13,
       1},
  });
}

// The vertices have Z 2 and 6, the header Z 7 and elevation 3, so each expected value shows where
// it was taken from. The foot at x = 2 of 10 gives 2 + 0.2 * (6 - 2) = 2.8 and the midpoint gives
// 4. If a vertex that is needed has no Z of its own, both height and elevation are 0.
TEST(ICADStdEntitySnapperSnapEntity, PolylineResultsFollowTheVertexZ) {
  struct Case {
    const char* name;
    uint32_t flags; // of the header
    bool secondHasZ;
    uint32_t mode;
    T_POINT2D cursor;
    double z, elevation;
  };
  const Case cases[] = {
      {"VertexOwnZ", 0, true, CADSNAP_ENDPOINT, {0.5, 0.2}, 2, 3},
      {"MidpointMean", 0, true, CADSNAP_MIDPOINT, {5, 0.2}, 4, 3},
      {"NearestInterpolated", 0, true, CADSNAP_NEAREST, {2, 0.2}, 2.8, 3},
      {"NearestWithoutTheSecondZ", 0, false, CADSNAP_NEAREST, {2, 0.2}, 0, 0},
      {"VertexWithoutZ", 0, false, CADSNAP_ENDPOINT, {9.5, 0.2}, 0, 0},
      {"EntityWideZ", kCADFlagEntityZ | kCADFlagHasZ, true, CADSNAP_NEAREST, {2, 0.2}, 7, 3},
      {"EntityWideWithoutZ", kCADFlagEntityZ, true, CADSNAP_NEAREST, {2, 0.2}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPtr drawing = MakeDrawing();
    EntityRef polyline = AddPolyline(*drawing, {});
    auto& record = KindOf<CADEntityData_Polyline>(polyline.get());
    const CADEntityPolylineVertex first{0, 0, 2, 1}, second{10, 0, 6, c.secondHasZ ? 1u : 0u};
    record.Vertices->Append(&first, nullptr);
    record.Vertices->Append(&second, nullptr);
    // Both bits are cleared before the row's own are set, so the flags a new polyline starts with
    // cannot decide the outcome. The other flags stay as they are.
    record.Hdr.Flags = (record.Hdr.Flags & ~(kCADFlagEntityZ | kCADFlagHasZ)) | c.flags;
    record.Hdr.Z = 7;
    record.Hdr.ZElevation = 3;
    TSnapQuery query(1.0, c.cursor);
    query.AddMode(c.mode);
    ASSERT_EQ(query.Snap(*drawing, polyline.get()), kOk);
    EXPECT_DOUBLE_EQ(query.result.Z, c.z);
    EXPECT_EQ(query.result.ZElevation, c.elevation);
  }
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddShape(*drawing, kCADKindLine, kLine);
  RecordOf(line.get())->Z = 4;
  RecordOf(line.get())->ZElevation = 1;
  line->ChangeFlag(kCADFlagWithoutZ, 1); // other kinds take the header's values whatever the flags say
  TSnapQuery query(1.0, {2, 0.2});
  query.AddMode(CADSNAP_NEAREST);
  ASSERT_EQ(query.Snap(*drawing, line.get()), kOk);
  EXPECT_EQ(query.result.Z, 4.0);
  EXPECT_EQ(query.result.ZElevation, 1.0);
}

// Fails the allocations made during the snap one after another, the first in round 1, the second
// in round 2, until a round never reaches the armed one. Each failed round must answer a plain
// kNo, and the last one shows that the same query does succeed.
TEST(ICADStdEntitySnapperSnapEntity, SplineCurveOutOfMemoryFindsNothingAndLeaksNothing) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef spline = AddSpline(*drawing, {{0, 0}, {5, 0}, {10, 0}});
  for (uint32_t n = 1;; ++n) {
    TSnapQuery query(1.0, {2, 0.5});
    query.AddMode(CADSNAP_NEAREST);
    Fundal::FailNthAllocation(n);
    const int32_t answer = query.Snap(*drawing, spline.get());
    // True from the probe means the armed failure was still waiting after Snap, so Snap had all
    // its memory. Because n grows by one, the first such round comes directly after the last
    // allocation Snap makes.
    const bool failed = !Fundal::AllocationShouldFail();
    // Disarmed before the checks below, since the test framework may allocate too when it reports.
    Fundal::FailNthAllocation(0);
    if (!failed) {
      EXPECT_EQ(answer, kOk);
      break;
    }
    EXPECT_EQ(answer, kNo) << "allocation " << n;
  }
}

TEST(ICADStdEntitySnapperSnapEntity, InvalidQueriesAndUnknownKinds) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddShape(*drawing, kCADKindLine, kLine);
  // Called directly, because TSnapQuery::Snap builds a complete parameter record itself and leaves
  // no way to spoil it.
  Fundal::TOwnedPtr<ICADStdEntitySnapperImp> snapper(new ICADStdEntitySnapperImp());
  TSnapQuery query(1.0, {2, 0.5});
  query.AddMode(CADSNAP_ENDPOINT);
  // The one valid call that every row copies and damages in a single field, so a refusal has a
  // single cause.
  const CADSnapParms good{
      sizeof(CADSnapParms), RecordOf(line.get()), 0, &query.table, &query.known, &query.result};
  struct Case {
    const char* name;
    std::function<void(CADSnapParms&)> spoil;
  };
  const Case cases[] = {{"ShortRecord", [](CADSnapParms& p) { p.size -= 1; }},
                        {"NoEntity", [](CADSnapParms& p) { p.Entity = nullptr; }},
                        {"NoKnownElements", [](CADSnapParms& p) { p.KnownElems = nullptr; }},
                        {"NoTable", [](CADSnapParms& p) { p.EnableParms = nullptr; }},
                        {"NoResult", [](CADSnapParms& p) { p.Result = nullptr; }},
                        {"EntryPastTheTable", [](CADSnapParms& p) { p.EnableIndex = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CADSnapParms parms = good;
    c.spoil(parms);
    EXPECT_EQ(snapper->SnapEntity(&parms), kInvalidArg);
  }
  EXPECT_EQ(snapper->SnapEntity(nullptr), kInvalidArg);
  CADSnapParms parms = good;
  // One byte less than a line's record needs. The size is put back right after, so nothing later
  // meets a shortened record.
  RecordOf(line.get())->Size = sizeof(CADEntityData_Line) - 1;
  EXPECT_EQ(snapper->SnapEntity(&parms), kInvalidArg) << "a record shorter than its kind's is not read";
  RecordOf(line.get())->Size = sizeof(CADEntityData_Line);
  // An application kind finds nothing, and the result place is cleared whole first.
  CADEntityDataHdr custom{};
  custom.Size = sizeof custom;
  custom.Type = kCADKindFirstApplication;
  parms.Entity = &custom;
  // Junk goes into each byte first, so that the comparison with a zeroed record shows a field left
  // untouched, even one without a check of its own.
  std::memset(static_cast<void*>(&query.result), 0x5A, sizeof query.result);
  EXPECT_EQ(snapper->SnapEntity(&parms), kNo);
  const CADSnapResult zero{};
  EXPECT_EQ(std::memcmp(&query.result, &zero, sizeof zero), 0);
}

// Here the whole mode word counts, unlike in SnapEntity, which ignores the low bits: entry 0 with
// the extra 0x1 is passed over, and of the equal entries 1 and 2 the first is reported.
TEST(ICADStdEntitySnapperCheckSnapEnabled, TheFirstEntryOfExactlyThatMode) {
  Fundal::TOwnedPtr<ICADStdEntitySnapperImp> snapper(new ICADStdEntitySnapperImp());
  TSnapQuery query(1.0, {0, 0});
  query.AddMode(CADSNAP_ENDPOINT | 0x1);
  query.AddMode(CADSNAP_ENDPOINT);
  query.AddMode(CADSNAP_ENDPOINT);
  uint32_t index = 0;
  EXPECT_EQ(snapper->CheckSnapEnabled(CADSNAP_ENDPOINT, &query.table, &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(snapper->CheckSnapEnabled(CADSNAP_CENTER, &query.table, &index), kNo);
  EXPECT_EQ(index, kCADSnapNoIndex);
  EXPECT_EQ(snapper->CheckSnapEnabled(CADSNAP_ENDPOINT, &query.table, nullptr), kOk);
  query.table.size = sizeof query.table - 1;
  // Reset to a plausible value, as the index still holds kCADSnapNoIndex from the last failure and
  // would hide a missing write.
  index = 0;
  EXPECT_EQ(snapper->CheckSnapEnabled(CADSNAP_ENDPOINT, &query.table, &index), kInvalidArg);
  EXPECT_EQ(index, kCADSnapNoIndex);
  EXPECT_EQ(snapper->CheckSnapEnabled(CADSNAP_ENDPOINT, nullptr, &index), kInvalidArg);
}

TEST(ICADStdEntitySnapperGetKElent, TheFirstOfSixteenElementsWithTheKey) {
  Fundal::TOwnedPtr<ICADStdEntitySnapperImp> snapper(new ICADStdEntitySnapperImp());
  TSnapQuery query(1.0, {0, 0});
  query.AddReference({1, 2});
  query.AddReference({3, 4});
  CADSnapKnownElement* element = nullptr;
  uint32_t index = 0;
  EXPECT_EQ(snapper->GetKElent(&query.known, CADSNAP_KEY_REFPOINT, &element, &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(element, &query.known.Elems[1]);
  EXPECT_EQ(snapper->GetKElent(&query.known, CADSNAP_KEY_PARTNERS, &element, &index), kNo);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(index, kCADSnapNoIndex);
  // A count past the record's 16 places reads the 16 only.
  query.known.Count = 1000;
  // The last place a search of 16 can reach, far behind the three that were filled. Finding it
  // shows that a count of 1000 is cut to 16 and not refused.
  query.known.Elems[15].Key = CADSNAP_KEY_PARTNERS;
  EXPECT_EQ(snapper->GetKElent(&query.known, CADSNAP_KEY_PARTNERS, &element, &index), kOk);
  EXPECT_EQ(index, 15u);
  EXPECT_EQ(snapper->GetKElent(&query.known, 99, &element, &index), kNo);
  EXPECT_EQ(snapper->GetKElent(&query.known, CADSNAP_KEY_CURSOR, nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, kCADSnapNoIndex);
  query.known.size = sizeof query.known - 1;
  EXPECT_EQ(snapper->GetKElent(&query.known, CADSNAP_KEY_CURSOR, &element, &index), kInvalidArg);
  EXPECT_EQ(snapper->GetKElent(nullptr, CADSNAP_KEY_CURSOR, &element, &index), kInvalidArg);
}

// -- Snap2DPointsToXLines -------------------------------------------------------------------------------

struct XLinePoints {
  DrawingPtr drawing = MakeDrawing();
  Fundal::TOwnedPtr<Contara::IRecList> points{new Contara::IRecListImp(uint32_t{sizeof(CADSnap2DPointRec)})};

  void Add(T_POINT2D p) {
    CADSnap2DPointRec record{};
    record.Pt = p;
    points->Append(&record, nullptr);
  }
  // The entity reference ends with this statement, while the drawing keeps the record. The runtime
  // id is what the snapper writes as XLineID, so the tests can compare the two.
  CADEntityRuntimeID_Dummy* AddXLine(T_POINT2D a, T_POINT2D b) {
    return RecordOf(AddShape(*drawing, kCADKindXLine, {a, b}).get())->RuntimeID;
  }
  // Goes through the drawing's own snapper. Adopt takes over the reference that GetEntitySnapper
  // hands out, so it is dropped at the end of the call.
  int32_t Snap(double tolerance) {
    ICADEntitySnapper* snapper = nullptr;
    drawing->GetEntitySnapper(&snapper);
    const auto held = Fundal::TRefPtr<ICADEntitySnapper>::Adopt(snapper);
    return snapper->Snap2DPointsToXLines(drawing.get(), points.get(), tolerance);
  }
  // Reads the count anew on each call, because snapping may take points out of the list.
  std::vector<CADSnap2DPointRec> Records() {
    std::vector<CADSnap2DPointRec> records;
    uint32_t count = 0;
    points->GetCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      CADSnap2DPointRec record{};
      points->CopyData(i, &record);
      records.push_back(record);
    }
    return records;
  }
};

TEST(ICADStdEntitySnapperSnap2DPointsToXLines, PointsMoveOntoTheNearestLineWithinTheTolerance) {
  XLinePoints f;
  CADEntityRuntimeID_Dummy* horizontal = f.AddXLine({0, 0}, {10, 0});
  CADEntityRuntimeID_Dummy* raised = f.AddXLine({0, 0.3}, {10, 0.3});
  // Each line is measured from the point as snapped so far: (3, 0.1) lies on the first line 0.1 away,
  // and from there the second is 0.3 away, farther: it stays.
  f.Add({3, 0.1});
  // 0.4 from the first line; from there 0.3 to the second, nearer than 0.4: it moves on.
  f.Add({6, 0.4});
  f.Add({5, 3}); // near neither
  EXPECT_EQ(f.Snap(1.0), kOk);
  const std::vector<CADSnap2DPointRec> r = f.Records();
  // The two lines are parallel and never cross, so neighbours on different lines are both kept.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].SnapPt, (T_POINT2D{3, 0}));
  EXPECT_EQ(r[0].XLineID, horizontal);
  EXPECT_NEAR(r[0].Dist2, 0.01, 1e-15);
  EXPECT_NEAR(r[1].SnapPt.y, 0.3, 1e-15);
  EXPECT_EQ(r[1].XLineID, raised);
  // This is 0.3 squared, measured from the place on the first line, (6, 0). From the given (6,
  // 0.4) it would be 0.01.
  EXPECT_NEAR(r[1].Dist2, 0.09, 1e-15);
  EXPECT_EQ(r[1].Pt, (T_POINT2D{6, 0.4})) << "the given point is kept";
  EXPECT_EQ(r[2].SnapPt, (T_POINT2D{5, 3}));
  EXPECT_EQ(r[2].XLineID, nullptr);
  EXPECT_EQ(r[2].Dist2, 2.0) << "the squared tolerance plus one";
}

TEST(ICADStdEntitySnapperSnap2DPointsToXLines, NeighboursOnCrossingLinesMeetAndTheFartherGoes) {
  struct Case {
    const char* name;
    T_POINT2D first, second;
    size_t left;
    T_POINT2D survivor;
  };
  // The lines y = 0 and x = 0 cross at the origin.
  const Case cases[] = {// The first lay 0.2 from its line, the second 0.1 from its own: the first goes.
                        {"TheFartherGoes", {0.3, 0.2}, {0.1, 0.4}, 1, {0.1, 0.4}},
                        // Equally far: the second goes.
                        {"OnATieTheSecondGoes", {0.3, 0.1}, {0.1, 0.4}, 1, {0.3, 0.1}},
                        // The crossing lies beyond the tolerance of both points: each stays on its line.
                        {"CrossingBeyondTheTolerance", {3, 0.2}, {0.2, 3}, 2, {3, 0.2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XLinePoints f;
    // The order of the lines matters, since points are taken to y = 0 first: (0.1, 0.4) moves to
    // (0.1, 0), is then only 0.1 from x = 0 and moves on to that line. (0.3, 0.2) stays on y = 0,
    // because from (0.3, 0) the other line is 0.3 away, more than 0.2.
    f.AddXLine({0, 0}, {10, 0});
    f.AddXLine({0, 0}, {0, 10});
    f.Add(c.first);
    f.Add(c.second);
    EXPECT_EQ(f.Snap(1.0), kOk);
    const std::vector<CADSnap2DPointRec> r = f.Records();
    ASSERT_EQ(r.size(), c.left);
    EXPECT_EQ(r[0].Pt, c.survivor);
    const T_POINT2D snapped = c.left == 1 ? T_POINT2D{0, 0} : T_POINT2D{3, 0};
    EXPECT_EQ(r[0].SnapPt, snapped);
  }
  XLinePoints f;
  EXPECT_EQ(f.Snap(1.0), kOk) << "an empty list";
  // The fixture passes its own drawing and list, so the null ones need a direct call.
  Fundal::TOwnedPtr<ICADStdEntitySnapperImp> snapper(new ICADStdEntitySnapperImp());
  EXPECT_EQ(snapper->Snap2DPointsToXLines(nullptr, f.points.get(), 1.0), kInvalidArg);
  EXPECT_EQ(snapper->Snap2DPointsToXLines(f.drawing.get(), nullptr, 1.0), kInvalidArg);
}

} // namespace
} // namespace Planora::Testing
