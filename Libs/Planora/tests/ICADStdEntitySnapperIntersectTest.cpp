// The snapper's intersections: the pair rules of the kinds, proper points and extensions (with and without
// the entry's flag), the arc's full circle, touching points, the partner list's order and the Z of the
// line-polyline pair.
#include "Contara/IPtrListImp.h"
#include "Contara/IRecList.h"
#include "PlanoraFixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

const Maker kRising = Shape(kCADKindLine, {{0, 0}, {10, 10}});
const Maker kFalling = Shape(kCADKindLine, {{0, 10}, {10, 0}});
const Maker kShortRising = Shape(kCADKindLine, {{0, 0}, {4, 4}});
const Maker kUpperArcShape = Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}); // centre (0, 0), radius 5
const Maker kCircle5 = Shape(kCADKindCircle, {{0, 0}, {5, 0}});

struct PairCase {
  const char* name;
  Maker snapped, partner;
  T_POINT2D cursor;
  bool extensions;
  int32_t answer;
  T_POINT2D pt = {};
  int32_t subIndex = 0;
  uint32_t extKind = 0;
  Points extPts = {};
};

struct PairSearch {
  DrawingPtr drawing = MakeDrawing();
  EntityRef snapped, partner;
  Fundal::TOwnedPtr<Contara::IPtrList> partners{new Contara::IPtrListImp()};
  TSnapQuery query;
  uint32_t partnerElement = 0;

  PairSearch(const Maker& mine, const Maker& theirs, T_POINT2D cursor, bool extensions)
      : snapped(mine(*drawing)), partner(theirs(*drawing)), query(1.0, cursor) {
    query.AddMode(CADSNAP_INTERSECTION, 0, extensions ? kCADSnapWantExtensions : 0);
    query.AddReference({-100, -100}); // not used by intersections
    partners->Append(snapped.get(), nullptr); // the snapped entity itself is passed over
    partners->Append(partner.get(), nullptr);
    partnerElement = query.AddPartners(partners.get());
  }
  int32_t Snap() { return query.Snap(*drawing, snapped.get()); }
};

TEST(ICADStdEntitySnapperIntersection, PairRules) {
  const std::vector<PairCase> cases = {
      {"CrossingLines", kRising, kFalling, {5.2, 5.1}, false, kOk, {5, 5}},
      {"CrossingOutsideTheAperture", kRising, kFalling, {6.2, 6.1}, false, kNo},
      {"ExtensionNotWanted", kShortRising, kFalling, {5.2, 5.1}, false, kNo},
      {"ExtensionOfTheSnappedLine", kShortRising, kFalling, {5.2, 5.1}, true, kOk, {5, 5}, 1, 0,
       {{0, 0}, {4, 4}}},
      // Snapped second of two lines, the short one is not extended: the first is.
      {"OnlyTheFirstLineIsExtended", kFalling, kShortRising, {5.2, 5.1}, true, kNo},
      {"PolylineThroughItsFirstSegment", Polyline({{0, 0}, {4, 0}, {4, 4}}),
       Shape(kCADKindLine, {{6, -1}, {6, 1}}),
       {6.1, 0.1}, true, kOk, {6, 0}, 1, 0, {{0, 0}, {4, 0}}},
      {"ClosedPolylineIsNeverExtended", Polyline({{0, 0}, {4, 0}, {4, 4}}, true),
       Shape(kCADKindLine, {{6, -1}, {6, 1}}), {6.1, 0.1}, true, kNo},
      {"MiddleSegmentsAreNotExtended", Polyline({{0, 0}, {4, 0}, {4, 4}, {8, 4}}),
       Shape(kCADKindLine, {{3, 6}, {5, 6}}), {4, 6}, true, kNo},
      {"RectangleIsNeverExtended", Shape(kCADKindRect, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
       Shape(kCADKindLine, {{6, -1}, {6, 1}}), {6.1, 0.1}, true, kNo},
      {"RectangleEdgeCrossesLine", Shape(kCADKindRect, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
       Shape(kCADKindLine, {{2, -1}, {2, 1}}), {2.1, 0.1}, false, kOk, {2, 0}},
      {"LineMeetsCircle", Shape(kCADKindLine, {{0, 0}, {10, 0}}), kCircle5, {4.9, 0.1}, false, kOk, {5, 0}},
      {"CircleExtendsTheLine", kCircle5, Shape(kCADKindLine, {{0, 0}, {2, 0}}), {4.9, 0.1}, true, kOk,
       {5, 0}, 1, 0,
       {{0, 0}, {2, 0}}},
      {"CircleBeyondTheLineNotWanted", kCircle5, Shape(kCADKindLine, {{0, 0}, {2, 0}}), {4.9, 0.1}, false,
       kNo},
      // A rectangle and a circle that only touch: touching points of a line are not taken.
      {"RectangleTouchingCircle", Shape(kCADKindRect, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
       Shape(kCADKindCircle, {{5, -5}, {5, 0}}), {5, 0.1}, false, kNo},
      {"LineOffTheArc", Shape(kCADKindLine, {{-10, -3}, {10, -3}}), kUpperArcShape, {4.1, -3.1}, true, kNo},
      // The snapped arc meets the line only on its full circle: an arc extension, flag or not.
      {"ArcFullCircle", kUpperArcShape, Shape(kCADKindLine, {{-10, -3}, {10, -3}}), {4.1, -3.1}, false, kOk,
       {4, -3}, 1,
       1, {{5, 0}, {-5, 0}, {0, 5}}},
      {"ArcFullCircleNotWithARectangle", kUpperArcShape,
       Shape(kCADKindRect, {{-10, -3}, {10, -3}, {10, -8}, {-10, -8}}),
       {4.1, -3.1}, true, kNo},
      {"TouchingCircles", kCircle5, Shape(kCADKindCircle, {{10, 0}, {5, 0}}), {5.1, 0.1}, false, kOk, {5, 0}},
      {"CircleTouchingArc", kCircle5, Shape(kCADKindArc, {{10, 5}, {10, -5}, {5, 0}}), {5.1, 0.1}, false, kOk,
       {5, 0}},
      {"TouchingArcsAreNotTaken", kUpperArcShape, Shape(kCADKindArc, {{10, 5}, {10, -5}, {5, 0}}), {5.1, 0.1},
       false,
       kNo},
      {"CrossingArcs", kUpperArcShape, Shape(kCADKindArc, {{0, 0}, {8, 0}, {4, 3}}), {4.1, 3.1}, false, kOk,
       {4, 3}},
      {"LineAndConstructionLineBeyondIt", kShortRising, Shape(kCADKindXLine, {{0, 10}, {1, 9}}), {5.2, 5.1},
       true,
       kOk, {5, 5}, 1, 0, {{0, 0}, {4, 4}}},
      {"LineAndConstructionLineNotWanted", kShortRising, Shape(kCADKindXLine, {{0, 10}, {1, 9}}), {5.2, 5.1},
       false,
       kNo},
      {"ConstructionLines", Shape(kCADKindXLine, {{0, 0}, {1, 1}}), Shape(kCADKindXLine, {{0, 10}, {1, 9}}),
       {5.2, 5.1}, false, kOk, {5, 5}},
      {"CircleAndConstructionLine", kCircle5, Shape(kCADKindXLine, {{-1, 3}, {1, 3}}), {4.1, 3.1}, false,
       kOk, {4, 3}},
      {"LineAcrossASplineCurve", Shape(kCADKindLine, {{3, -1}, {3, 1}}), Spline({{0, 0}, {5, 0}, {10, 0}}),
       {3.1, 0.1}, false, kOk, {3, 0}},
      {"ASnappedSplineHasNoIntersections", Spline({{0, 0}, {5, 0}, {10, 0}}),
       Shape(kCADKindLine, {{3, -1}, {3, 1}}),
       {3.1, 0.1}, false, kNo},
      {"APointHasNone", Shape(kCADKindPoint, {{5, 5}}), kFalling, {5, 5}, false, kNo},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    PairSearch s(c.snapped, c.partner, c.cursor, c.extensions);
    EXPECT_EQ(s.Snap(), c.answer);
    if (c.answer != kOk) continue;
    const CADSnapResult& r = s.query.result;
    EXPECT_EQ(r.Mode, CADSNAP_INTERSECTION);
    EXPECT_TRUE(Near({r.Pt}, {c.pt}, 1e-12));
    const double dx = r.Pt.x - c.cursor.x, dy = r.Pt.y - c.cursor.y;
    EXPECT_NEAR(r.Dist2, dx * dx + dy * dy, 1e-12);
    EXPECT_EQ(r.SubIndex, c.subIndex);
    EXPECT_EQ(r.KnownIndex, s.partnerElement);
    EXPECT_EQ(r.PartnerID, RecordOf(s.partner.get())->RuntimeID);
    if (c.subIndex == 0) continue;
    EXPECT_EQ(r.ExtKind, c.extKind);
    EXPECT_TRUE(Near(Points(r.ExtPts, r.ExtPts + c.extPts.size()), c.extPts, 1e-12));
  }
}

// Every partner is tried and the nearest crossing answers; the first partner of the list that had one
// used to win.
TEST(ICADStdEntitySnapperIntersection, TheNearestPartnerAnswers) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef snapped = kRising(*drawing);
  EntityRef far = AddShape(*drawing, kCADKindLine, {{0, 11}, {11, 0}});    // crosses at (5.5, 5.5)
  EntityRef near = AddShape(*drawing, kCADKindLine, {{5, 0}, {5, 10}});    // crosses at (5, 5)
  EntityRef away = AddShape(*drawing, kCADKindLine, {{0, 20}, {20, 0}});   // at (10, 10), beyond the aperture
  Fundal::TOwnedPtr<Contara::IPtrList> partners(new Contara::IPtrListImp());
  for (ICADEntity* e : {away.get(), far.get(), near.get()}) partners->Append(e, nullptr);
  TSnapQuery query(1.0, {5.1, 5.2});
  query.AddMode(CADSNAP_INTERSECTION);
  query.AddPartners(partners.get());
  EXPECT_EQ(query.Snap(*drawing, snapped.get()), kOk);
  EXPECT_EQ(query.result.PartnerID, RecordOf(near.get())->RuntimeID);
  EXPECT_EQ(query.result.Pt, (T_POINT2D{5, 5}));
  EXPECT_DOUBLE_EQ(query.result.Dist2, 0.05);
  TSnapQuery noPartners(1.0, {5.2, 5.1});
  noPartners.AddMode(CADSNAP_INTERSECTION);
  EXPECT_EQ(noPartners.Snap(*drawing, snapped.get()), kNo);
  TSnapQuery nullList(1.0, {5.2, 5.1});
  nullList.AddMode(CADSNAP_INTERSECTION);
  nullList.AddPartners(nullptr);
  EXPECT_EQ(nullList.Snap(*drawing, snapped.get()), kNo);
}

// Of partners that meet the snapped line at the same point, the one first in the list answers, whichever of
// them passes nearer the cursor elsewhere (the partners are looked at nearest first).
TEST(ICADStdEntitySnapperIntersection, OfEquallyNearCrossingsTheFirstPartnerInTheListAnswers) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef snapped = AddShape(*drawing, kCADKindLine, {{0, 0}, {10, 0}});
  EntityRef upright = AddShape(*drawing, kCADKindLine, {{5, -5}, {5, 5}});   // through the cursor's foot
  EntityRef slanted = AddShape(*drawing, kCADKindLine, {{0, -5}, {10, 5}});  // 0.21 from the cursor
  for (const bool slantedFirst : {true, false}) {
    SCOPED_TRACE(slantedFirst ? "the slanted line first" : "the upright line first");
    Fundal::TOwnedPtr<Contara::IPtrList> partners(new Contara::IPtrListImp());
    partners->Append(slantedFirst ? slanted.get() : upright.get(), nullptr);
    partners->Append(slantedFirst ? upright.get() : slanted.get(), nullptr);
    TSnapQuery query(1.0, {5, 0.3});
    query.AddMode(CADSNAP_INTERSECTION);
    query.AddPartners(partners.get());
    ASSERT_EQ(query.Snap(*drawing, snapped.get()), kOk);
    EXPECT_EQ(query.result.Pt, (T_POINT2D{5, 0}));
    EXPECT_EQ(query.result.PartnerID, RecordOf((slantedFirst ? slanted : upright).get())->RuntimeID);
  }
}

// Within a pair too the nearest point answers, not the first of the rule's order: two circles' crossings, a
// line's two points on a circle, the crossings of two zigzags all within the aperture.
TEST(ICADStdEntitySnapperIntersection, TheNearestPointOfAPairAnswers) {
  struct Case {
    const char* name;
    Maker snapped, partner;
    T_POINT2D cursor;
    T_POINT2D pt;
  };
  const std::vector<Case> cases = {
      {"TwoCircles", kCircle5, Shape(kCADKindCircle, {{6, 0}, {6, 5}}), {3, -3}, {3, -4}},
      {"TwoCirclesTheOtherWay", kCircle5, Shape(kCADKindCircle, {{6, 0}, {6, 5}}), {3, 3}, {3, 4}},
      {"ALineAcrossACircle", Shape(kCADKindLine, {{-10, 3}, {10, 3}}), kCircle5, {3, 3.5}, {4, 3}},
      {"ALineAcrossACircleTheOtherWay", Shape(kCADKindLine, {{-10, 3}, {10, 3}}), kCircle5, {-3, 3.5}, {-4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PairSearch s(c.snapped, c.partner, c.cursor, false);
    s.query.table.Aperture2 = 100; // both points within
    ASSERT_EQ(s.Snap(), kOk);
    EXPECT_TRUE(Near({s.query.result.Pt}, {c.pt}, 1e-12));
  }
  // Two zigzags of 200 vertices that cross in the middle of every piece.
  for (const double aperture2 : {1.0, 1e6}) {
    SCOPED_TRACE(aperture2);
    DrawingPtr drawing = MakeDrawing();
    Points up, down;
    for (int i = 0; i < 200; ++i) {
      up.push_back({i * 0.5, (i % 2) * 2.0 - 1.0});
      down.push_back({i * 0.5, 1.0 - (i % 2) * 2.0});
    }
    EntityRef a = AddPolyline(*drawing, up), b = AddPolyline(*drawing, down);
    Fundal::TOwnedPtr<Contara::IPtrList> partners(new Contara::IPtrListImp());
    partners->Append(b.get(), nullptr);
    TSnapQuery query(aperture2, {50.3, 0.1});
    query.AddMode(CADSNAP_INTERSECTION);
    query.AddPartners(partners.get());
    ASSERT_EQ(query.Snap(*drawing, a.get()), kOk);
    EXPECT_EQ(query.result.Pt, (T_POINT2D{50.25, 0}));
  }
}

// Three polylines near the cursor, each candidate and partner: the search answers the nearest of the three
// pairs' crossings. With the first partner of each winning, it answered the crossings 0.071 and 0.097 away
// and never that of the second and third, 0.013 away.
TEST(ICADStdEntitySnapperIntersection, TheSearchAnswersTheNearestCrossingOfAnyPair) {
  DrawingPtr drawing = MakeDrawing();
  const T_POINT2D cursor{10, 10};
  // The first along y = 10; the second crosses it at (10.071, 10), the third at (9.903, 10), and the two
  // cross each other at (10, 10.013). The third's last piece crosses the first 0.873 away.
  EntityRef first = AddPolyline(*drawing, {{0, 10}, {20, 10}, {20, 0}});
  EntityRef second = AddPolyline(*drawing, {{10.781, 9.87}, {9.361, 10.13}, {9.361, 20}});
  EntityRef third = AddPolyline(*drawing, {{8.933, 9.87}, {10.873, 10.13}, {10.873, 0}});
  Fundal::TOwnedPtr<Contara::IPtrList> candidates(new Contara::IPtrListImp());
  for (ICADEntity* e : {first.get(), second.get(), third.get()}) candidates->Append(e, nullptr);
  TSnapQuery query(1.0, cursor);
  query.AddMode(CADSNAP_INTERSECTION);
  query.AddPartners(candidates.get());
  TCADSnapResultList<10> list;
  CADFindSnapParms parms{sizeof parms, candidates.get(), &query.known, &query.table, 10, list.List(), 0, 1};
  ASSERT_EQ(drawing->FindSnap(&parms), kOk);
  ASSERT_GT(list.Head.Count, 0u);
  EXPECT_TRUE(Near({list.Results[0].Pt}, {{10, 10.013}}, 1e-12));
  EXPECT_EQ(list.Results[0].EntityID, RecordOf(second.get())->RuntimeID);
  EXPECT_EQ(list.Results[0].PartnerID, RecordOf(third.get())->RuntimeID);
}

TEST(ICADStdEntitySnapperIntersection, LinePolylineZ) {
  struct Case {
    const char* name;
    uint32_t lineFlags;
    double z, elevation;
  };
  // The polyline's vertices have their own z 2 and 6 along x from 0 to 10; the crossing is at x = 5.
  const Case cases[] = {{"LineWithZ", kCADFlagEntityZ | kCADFlagHasZ, 7, 1},
                        {"LineWithEntityWideZAlone", kCADFlagEntityZ, 0, 0},
                        {"ThePolylinesSegment", 0, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool lineSnapped : {true, false}) {
      DrawingPtr drawing = MakeDrawing();
      EntityRef line = AddShape(*drawing, kCADKindLine, {{5, -1}, {5, 1}});
      CADEntityDataHdr& header = *RecordOf(line.get());
      header.Flags = (header.Flags & ~(kCADFlagEntityZ | kCADFlagHasZ)) | c.lineFlags;
      RecordOf(line.get())->Z = 7;
      RecordOf(line.get())->ZElevation = 1;
      EntityRef polyline = AddPolyline(*drawing, {});
      auto& record = KindOf<CADEntityData_Polyline>(polyline.get());
      const CADEntityPolylineVertex a{0, 0, 2, 1}, b{10, 0, 6, 1};
      record.Vertices->Append(&a, nullptr);
      record.Vertices->Append(&b, nullptr);
      record.Hdr.Flags &= ~(kCADFlagEntityZ | kCADFlagHasZ);
      record.Hdr.ZElevation = 3;
      Fundal::TOwnedPtr<Contara::IPtrList> partners(new Contara::IPtrListImp());
      partners->Append(lineSnapped ? polyline.get() : line.get(), nullptr);
      TSnapQuery query(1.0, {5.1, 0.1});
      query.AddMode(CADSNAP_INTERSECTION);
      query.AddPartners(partners.get());
      ASSERT_EQ(query.Snap(*drawing, lineSnapped ? line.get() : polyline.get()), kOk);
      EXPECT_DOUBLE_EQ(query.result.Z, c.z);
      EXPECT_EQ(query.result.ZElevation, c.elevation);
    }
  }
}

} // namespace
} // namespace Planora::Testing
