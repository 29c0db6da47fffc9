// The drawing's snap search: its checks, the candidates (the drawing's or the caller's, selected only,
// layer rules), the best results kept in a full list, the walk's end at a failure, the ordering of the
// results and the ortho constraint at the head.
#include "Contara/IPtrListImp.h"
#include "Fundal/AllocFailure.h"
#include "Planora/CADSnapOrdering.h"
#include "Planora/ICADStdEntitySnapperImp.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

using EntityList = Fundal::TOwnedPtr<Contara::IPtrList>;

// A search over a drawing: the query, a list of 10 places, MaxResults 10, the drawing's own entities.
struct Search {
  DrawingPtr drawing = MakeDrawing();
  TSnapQuery query;
  TCADSnapResultList<10> list;
  CADFindSnapParms parms{};

  explicit Search(T_POINT2D cursor, double aperture2 = 1.0) : query(aperture2, cursor) {
    parms.size = sizeof parms;
    parms.KnownElems = &query.known;
    parms.EnableParms = &query.table;
    parms.MaxResults = 10;
    parms.Results = list.List();
  }
  int32_t Find() { return drawing->FindSnap(&parms); }
  uint32_t Count() const { return list.Head.Count; }
  const CADSnapResult& At(uint32_t i) const { return list.Results[i]; }
};

// The cursor's direction from the reference point rounded to `stepDeg`, the cursor projected onto it.
T_POINT2D Projected(T_POINT2D p, double angleDeg) {
  const double a = angleDeg * std::numbers::pi / 180, along = p.x * std::cos(a) + p.y * std::sin(a);
  return {along * std::cos(a), along * std::sin(a)};
}

TEST(ICADDrawingFindSnap, OrthoConstraintOfEachMode) {
  struct Case {
    const char* name;
    std::vector<uint32_t> modes;
    T_POINT2D cursor;
    T_POINT2D expected;
  };
  const Case cases[] = {
      {"NinetyRoundsSixteenDegreesToZero", {CADSNAP_ORTHO}, {10, 3}, {10, 0}},
      {"Vertical", {CADSNAP_ORTHO_V}, {10, 3}, {0, 3}},
      {"VerticalBelowTheAxis", {CADSNAP_ORTHO_V}, {10, -3}, {0, -3}},
      {"Horizontal", {CADSNAP_ORTHO_H}, {10, 3}, {10, 0}},
      {"FortyFive", {CADSNAP_ORTHO_45}, {10, 8}, {9, 9}},
      // Exactly half way between two steps: the fraction 0.5 rounds down.
      {"HalfAStepRoundsDown", {CADSNAP_ORTHO}, {5, 5}, {5, 0}},
      {"StraightUp", {CADSNAP_ORTHO}, {0, 5}, {0, 5}},
      {"StraightDown", {CADSNAP_ORTHO}, {0, -5}, {0, -5}},
      {"FiveDegreesWinsOverNinety", {CADSNAP_ORTHO, CADSNAP_ORTHO_5}, {10, 3}, Projected({10, 3}, 15)},
      {"FortyFiveWinsOverHorizontal", {CADSNAP_ORTHO_H, CADSNAP_ORTHO_45}, {10, 8}, {9, 9}},
      {"NinetyWinsOverVertical", {CADSNAP_ORTHO_V, CADSNAP_ORTHO}, {10, 3}, {10, 0}},
      {"CursorOnTheReferencePoint", {CADSNAP_ORTHO}, {0, 0}, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Search s(c.cursor);
    for (uint32_t mode : c.modes) s.query.AddMode(mode, -1000);
    const uint32_t reference = s.query.AddReference({0, 0});
    EXPECT_EQ(s.Find(), kOk);
    ASSERT_EQ(s.Count(), 1u);
    EXPECT_NEAR(s.At(0).Pt.x, c.expected.x, 1e-12);
    EXPECT_NEAR(s.At(0).Pt.y, c.expected.y, 1e-12);
    EXPECT_EQ(s.At(0).SubIndex, -1) << "projected from the cursor";
    EXPECT_EQ(s.At(0).KnownIndex, reference);
    EXPECT_EQ(s.At(0).EntityID, nullptr);
    EXPECT_EQ(s.At(0).EnableIndex, 0u);
    EXPECT_EQ(s.At(0).Dist2, 0.0);
  }
}

TEST(ICADDrawingFindSnap, NoModesOrNoReferenceGiveNothing) {
  Search empty({1, 1});
  empty.query.AddReference({0, 0});
  AddShape(*empty.drawing, kCADKindLine, {{0, 0}, {10, 0}});
  EXPECT_EQ(empty.Find(), kOk);
  EXPECT_EQ(empty.Count(), 0u);
  Search noReference({10, 3});
  noReference.query.AddMode(CADSNAP_ORTHO);
  EXPECT_EQ(noReference.Find(), kOk);
  EXPECT_EQ(noReference.Count(), 0u);
}

TEST(ICADDrawingFindSnap, OrthoHeadsTheListAndProjectsTheBestObjectSnap) {
  Search s({2, 0.5});
  EntityRef line = AddShape(*s.drawing, kCADKindLine, {{0, 1}, {10, 1}});
  line->SetZ(4);
  s.query.AddMode(CADSNAP_NEAREST, -1000);
  s.query.AddMode(CADSNAP_ORTHO_V, -1000);
  s.query.AddReference({1, -5});
  EXPECT_EQ(s.Find(), kOk);
  ASSERT_EQ(s.Count(), 2u);
  EXPECT_EQ(s.At(0).Mode, CADSNAP_ORTHO_V);
  EXPECT_EQ(s.At(0).SubIndex, 1);
  // The nearest point (2, 1) onto the vertical through (1, -5).
  EXPECT_TRUE(Near({s.At(0).Pt}, {{1, 1}}, 1e-12));
  EXPECT_EQ(s.At(0).Z, 4.0) << "the head keeps the other fields of the result it moved from";
  EXPECT_EQ(s.At(1).Mode, CADSNAP_NEAREST);
  EXPECT_EQ(s.At(1).Pt, (T_POINT2D{2, 1}));
  EXPECT_EQ(s.At(1).EntityID, RecordOf(line.get())->RuntimeID);
  EXPECT_EQ(s.At(1).EnableIndex, 0u);
}

TEST(ICADDrawingFindSnap, AFullListGetsNoOrtho) {
  Search s({2, 0.5});
  AddShape(*s.drawing, kCADKindLine, {{0, 1}, {10, 1}});
  AddShape(*s.drawing, kCADKindLine, {{0, 0}, {10, 0}});
  s.query.AddMode(CADSNAP_NEAREST);
  s.query.AddMode(CADSNAP_ORTHO);
  s.query.AddReference({0, 0});
  s.parms.MaxResults = 1;
  EXPECT_EQ(s.Find(), kOk);
  ASSERT_EQ(s.Count(), 1u);
  EXPECT_EQ(s.At(0).Mode, CADSNAP_NEAREST) << "equally near: the first found stays";
  EXPECT_EQ(s.At(0).Pt, (T_POINT2D{2, 1}));
}

// The walk stopped at MaxResults: the nearest candidate, drawn last, was never asked.
TEST(ICADDrawingFindSnap, AFullListKeepsTheNearest) {
  for (const bool callersList : {false, true}) {
    SCOPED_TRACE(callersList ? "the caller's candidates" : "the drawing's");
    Search s({0, 0});
    EntityList entities(new Contara::IPtrListImp());
    std::vector<EntityRef> points;
    for (const double x : {0.9, 0.8, 0.7, 0.5, 0.3}) {
      points.push_back(AddShape(*s.drawing, kCADKindPoint, {{x, 0}}));
      entities->Append(points.back().get(), nullptr);
    }
    if (callersList) {
      s.parms.Entities = entities.get();
      s.parms.UseEntities = 1;
    }
    s.query.AddMode(CADSNAP_NODE);
    s.parms.MaxResults = 2;
    EXPECT_EQ(s.Find(), kOk);
    ASSERT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.At(0).Pt, (T_POINT2D{0.3, 0}));
    EXPECT_EQ(s.At(1).Pt, (T_POINT2D{0.5, 0}));
  }
}

TEST(ICADDrawingFindSnap, EqualDistancesGoByPriority) {
  Search s({0, 0});
  AddShape(*s.drawing, kCADKindCircle, {{0, 5.5}, {0, 0.5}}); // nearest (0, 0.5) at 0.25
  AddShape(*s.drawing, kCADKindPoint, {{0.2, 0.4}});          // node and nearest at 0.2
  s.query.AddMode(CADSNAP_NEAREST, -1000);
  s.query.AddMode(CADSNAP_NODE, 0);
  EXPECT_EQ(s.Find(), kOk);
  ASSERT_EQ(s.Count(), 3u);
  EXPECT_EQ(s.At(0).Mode, CADSNAP_NODE) << "the greater priority first";
  EXPECT_EQ(s.At(0).EnableIndex, 1u);
  EXPECT_NEAR(s.At(1).Dist2, 0.2, 1e-15);
  EXPECT_EQ(s.At(2).Dist2, 0.25);
}

// A point's node and a circle's centre at 0.2 to 1 aperture from the cursor, drawn in either order, at the
// offsets 0 and (5e5, 5e6): the nearer answers, whatever the priorities, unless the two lie within a 32nd of the aperture of each other;
// only then does the greater priority. Any candidate within the aperture used to win on priority, and equal
// priorities by the order found.
TEST(ICADDrawingFindSnap, TheNearestCandidateAnswersAndPriorityOnlyAmongTheEquallyNear) {
  struct Case {
    double node, centre;                 // distances from the cursor, in apertures
    int32_t nodePriority, centrePriority;
    uint32_t first;                      // the mode that answers
  };
  const Case cases[] = {
      {0.2, 0.9, 0, 0, CADSNAP_NODE},         {0.9, 0.2, 0, 0, CADSNAP_CENTER},
      {0.5, 0.6, 0, 0, CADSNAP_NODE},         {0.6, 0.5, 0, 0, CADSNAP_CENTER},
      {0.98, 0.2, 0, 0, CADSNAP_CENTER},      {0.5, 0.52, 0, 0, CADSNAP_NODE},
      {0.2, 0.9, -1000, 0, CADSNAP_NODE},     {0.3, 0.4, -1000, 0, CADSNAP_NODE},
      {0.9, 0.3, 0, -1000, CADSNAP_CENTER},   {0.5, 0.51, -1000, 0, CADSNAP_CENTER},
      {0.51, 0.5, 0, -500, CADSNAP_NODE},     {1.0 / 3, 0.35, -1000, 0, CADSNAP_CENTER},
  };
  for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    for (const double aperture : {1.0, 1e-3, 250.0}) {
      for (const Case& c : cases) {
        for (const bool circleFirst : {false, true}) {
          SCOPED_TRACE(testing::Message() << "at " << offset.x << ", " << offset.y << ", aperture " << aperture
                                          << ", node at " << c.node << " (" << c.nodePriority << "), centre at "
                                          << c.centre << " (" << c.centrePriority << ")"
                                          << (circleFirst ? ", the circle drawn first" : ""));
          Search s(offset, aperture * aperture);
          // The point to the right of the cursor, the circle's centre above it; the circle (radius 10
          // apertures) finds its centre within half its radius.
          const T_POINT2D centre{offset.x, offset.y + c.centre * aperture};
          const auto addCircle = [&] {
            AddShape(*s.drawing, kCADKindCircle, {centre, {centre.x + 10 * aperture, centre.y}});
          };
          if (circleFirst) addCircle();
          AddShape(*s.drawing, kCADKindPoint, {{offset.x + c.node * aperture, offset.y}});
          if (!circleFirst) addCircle();
          s.query.AddMode(CADSNAP_NODE, c.nodePriority);
          s.query.AddMode(CADSNAP_CENTER, c.centrePriority);
          EXPECT_EQ(s.Find(), kOk);
          ASSERT_EQ(s.Count(), 2u);
          EXPECT_EQ(s.At(0).Mode, c.first);
          EXPECT_NE(s.At(1).Mode, c.first);
        }
      }
    }
  }
}

TEST(OrderSnapResults, NearestFirstAndPriorityAmongTheEquallyNear) {
  struct Result {
    double distance;
    int32_t priority;
  };
  struct Case {
    const char* name;
    std::vector<Result> results; // in the order found
    std::vector<int> expected;   // their positions in the order that comes out
  };
  // The aperture is 1: results within 1/32 of each other are equally near.
  const Case cases[] = {
      {"ByDistance", {{0.5, 0}, {0.2, 0}, {0.9, 0}}, {1, 0, 2}},
      {"NearerBeatsPriority", {{0.6, 0}, {0.5, -1000}}, {1, 0}},
      {"EquallyNearByPriority", {{0.5, -1000}, {0.52, 0}}, {1, 0}},
      {"EqualPrioritiesNearerFirst", {{0.5, 0}, {0.45, 0}}, {1, 0}},
      {"EqualPrioritiesWithinAPixelNearerFirst", {{0.51, 0}, {0.5, 0}}, {1, 0}},
      {"EqualEverythingKeepsTheOrderFound", {{0.5, 0}, {0.5, 0}, {0.5, 0}}, {0, 1, 2}},
      // Each neighbour within 1/32 of the next: the greatest priority near the nearest goes first, then
      // the next place starts again from the nearest left.
      {"AChainOfNeighbours", {{0.50, 0}, {0.52, 5}, {0.54, 10}}, {1, 0, 2}},
      {"BeyondTheApertureByDistance", {{3.0, 0}, {1.5, -1000}, {2.0, 5}}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSnapQuery query(1.0, {0, 0});
    std::vector<CADSnapResult> results;
    for (size_t i = 0; i < c.results.size(); ++i) {
      CADSnapResult r{};
      r.Dist2 = c.results[i].distance * c.results[i].distance;
      r.SubIndex = static_cast<int32_t>(i);
      r.EnableIndex = query.AddMode(CADSNAP_NODE, c.results[i].priority);
      results.push_back(r);
    }
    OrderSnapResults(results.data(), static_cast<uint32_t>(results.size()), query.table);
    std::vector<int> order;
    for (const CADSnapResult& r : results) order.push_back(r.SubIndex);
    EXPECT_EQ(order, c.expected);
  }
}

TEST(ICADDrawingFindSnap, LayerRulesAndTheSelection) {
  struct Case {
    const char* name;
    uint32_t status;
    bool onlySelected, selected;
    uint32_t found;
  };
  const Case cases[] = {{"Visible", kCADLayerVisible, false, false, 1},
                        {"Hidden", 0, false, false, 0},
                        {"NoHitTest", kCADLayerVisible | kCADLayerNoHitTest, false, false, 0},
                        {"LockedIsSnappedTo", kCADLayerVisible | kCADLayerLocked, false, false, 1},
                        {"PastTheTableCountsAsVisible", 0xFFFFFFFF, false, false, 1},
                        {"OnlySelectedUnselected", kCADLayerVisible, true, false, 0},
                        {"OnlySelectedSelected", kCADLayerVisible, true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Search s({2, 0.5});
    EntityRef line = AddShape(*s.drawing, kCADKindLine, {{0, 0}, {10, 0}});
    line->SetLayerIndex(c.status == 0xFFFFFFFF ? 7 : AddLayer(*s.drawing, "walls", c.status));
    if (c.selected) line->Select(0);
    s.parms.OnlySelected = c.onlySelected ? 1 : 0;
    s.query.AddMode(CADSNAP_NEAREST);
    EXPECT_EQ(s.Find(), kOk);
    EXPECT_EQ(s.Count(), c.found);
  }
}

TEST(ICADDrawingFindSnap, TheCallersEntitiesInListOrder) {
  Search s({2, 0.5});
  EntityRef a = AddShape(*s.drawing, kCADKindLine, {{0, 0}, {10, 0}});
  EntityRef b = AddShape(*s.drawing, kCADKindLine, {{0, 1}, {10, 1}});
  AddShape(*s.drawing, kCADKindLine, {{0, 0.2}, {10, 0.2}}); // not a candidate
  EntityList entities(new Contara::IPtrListImp());
  entities->Append(b.get(), nullptr);
  entities->Append(a.get(), nullptr);
  s.parms.Entities = entities.get();
  s.parms.UseEntities = 1;
  s.query.AddMode(CADSNAP_NEAREST);
  s.query.AddMode(CADSNAP_ORTHO);
  s.query.AddReference({0, 0});
  EXPECT_EQ(s.Find(), kOk);
  ASSERT_EQ(s.Count(), 3u);
  EXPECT_EQ(s.At(1).EntityID, RecordOf(b.get())->RuntimeID) << "equal distances keep the list's order";
  EXPECT_EQ(s.At(2).EntityID, RecordOf(a.get())->RuntimeID);
  EXPECT_EQ(a->GetRefCount(), 0u) << "the caller's references are untouched";
  // Without a list there are no candidates, but the constraint is still added.
  s.parms.Entities = nullptr;
  EXPECT_EQ(s.Find(), kOk);
  ASSERT_EQ(s.Count(), 1u);
  EXPECT_EQ(s.At(0).Mode, CADSNAP_ORTHO);
  // A null entry of the list ends the walk with kInvalidArg; what was found is kept.
  entities->Append(nullptr, nullptr);
  s.parms.Entities = entities.get();
  EXPECT_EQ(s.Find(), kInvalidArg);
  EXPECT_EQ(s.Count(), 3u);
}

// A snapper that fails on its n-th question (each candidate is asked once per mode table entry).
class FailingSnapper : public ICADStdEntitySnapperImp {
public:
  explicit FailingSnapper(uint32_t failAt) : failAt_(failAt) {}
  int32_t SnapEntity(CADSnapParms* parms) override {
    if (++asked_ == failAt_) {
      parms->Result->Mode = CADSNAP_NODE; // a place the failure wrote into must not be counted
      return kFailed;
    }
    return ICADStdEntitySnapperImp::SnapEntity(parms);
  }

private:
  uint32_t failAt_;
  uint32_t asked_ = 0;
};

TEST(ICADDrawingFindSnap, AFailureEndsTheWalkButOrderAndOrthoStillRun) {
  Search s({2, 0.5});
  for (double y : {3.0, 0.9, 0.1, 0.0}) AddShape(*s.drawing, kCADKindLine, {{0, y}, {10, y}});
  auto* snapper = new FailingSnapper(5); // the third line's first question
  s.drawing->SetEntitySnapper(snapper);
  snapper->Release();
  s.query.AddMode(CADSNAP_NEAREST);
  s.query.AddMode(CADSNAP_ORTHO);
  s.query.AddReference({0, 0});
  EXPECT_EQ(s.Find(), kFailed);
  ASSERT_EQ(s.Count(), 2u) << "the ortho result and the second line's; the third failed";
  EXPECT_EQ(s.At(0).Mode, CADSNAP_ORTHO);
  EXPECT_EQ(s.At(1).Pt, (T_POINT2D{2, 0.9}));
}

TEST(ICADDrawingFindSnap, OutOfMemoryFetchingACandidate) {
  Search s({2, 0.5});
  AddShape(*s.drawing, kCADKindLine, {{0, 0}, {10, 0}});
  s.query.AddMode(CADSNAP_NEAREST);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(s.Find(), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(s.Count(), 0u);
  EXPECT_TRUE(IsValid(*s.drawing));
}

TEST(ICADDrawingFindSnap, InvalidQueries) {
  struct Case {
    const char* name;
    std::function<void(Search&)> spoil;
  };
  const Case cases[] = {{"ShortQuery", [](Search& s) { s.parms.size -= 1; }},
                        {"NoKnownElements", [](Search& s) { s.parms.KnownElems = nullptr; }},
                        {"ShortKnownElements", [](Search& s) { s.query.known.size -= 1; }},
                        {"NoTable", [](Search& s) { s.parms.EnableParms = nullptr; }},
                        {"ShortTable", [](Search& s) { s.query.table.size -= 1; }},
                        {"NoResults", [](Search& s) { s.parms.Results = nullptr; }},
                        {"NoCapacity", [](Search& s) { s.list.Head.Capacity = 0; }},
                        {"MoreResultsThanPlaces", [](Search& s) { s.parms.MaxResults = 11; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Search s({0, 0});
    s.query.AddMode(CADSNAP_ORTHO);
    s.query.AddReference({0, 0});
    s.list.Head.Count = 5;
    c.spoil(s);
    EXPECT_EQ(s.Find(), kInvalidArg);
    EXPECT_EQ(s.Count(), 5u) << "nothing written";
  }
  Search s({0, 0});
  EXPECT_EQ(s.drawing->FindSnap(nullptr), kInvalidArg);
}

} // namespace
} // namespace Planora::Testing
