// The drawing's snap search: its checks, the candidates (the drawing's or the caller's, selected only,
// layer rules), the best results kept in a full list, the walk's end at a failure, the ordering of the
// results and the ortho constraint at the head.
#include "Contara/IPtrListImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Planora/CADSnapOrdering.h"
#include "Planora/ICADStdEntitySnapperImp.h"
#include "Planora/testing/TSnapCrossingScene.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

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

// An arc's ends with the cursor before, on and past each end, by the end's own tangent and off the arc
// within the aperture, beside lines that pass about 0.7 aperture from the end and whose far ends lie 2.5
// apertures and more away: the arc's end answers, at the offsets 0 and (5e5, 5e6) and apertures of 1e-3 to
// 1e3, from the drawing's records and from the caller's list. The arc's end was offered only while the
// cursor's angle lay within the arc's range, so past the end the lines' far ends answered (88 pixels off
// with the cursor 1.7 pixels from the end), and beside an arc alone nothing did.
TEST(ICADDrawingFindSnap, AnArcsEndsBeforeOnAndPastEachEnd) {
  constexpr double kDeg = std::numbers::pi / 180;
  const auto at = [](double r, double deg) { return T_POINT2D{r * std::cos(deg * kDeg), r * std::sin(deg * kDeg)}; };
  struct Cursor {
    const char* name;
    double along, out; // apertures along the end's tangent away from the arc, and out from the centre
  };
  const Cursor cursors[] = {{"Before", -0.3, 0.1}, {"On", 0, 0},          {"Past", 0.3, 0.1},
                            {"PastInside", 0.4, -0.5}, {"JustPast", 0.05, 0}, {"FarPastWithinTheAperture", 0.9, 0.2}};
  int checked = 0;
  for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    for (const double a : {1e-3, 1.0, 1e3}) {
      for (const bool callersList : {false, true}) {
        for (const bool withLines : {false, true}) {
          // The upper arc of radius 3 apertures from 30 to 150 degrees.
          const double r = 3 * a;
          const auto place = [&](T_POINT2D p) { return T_POINT2D{offset.x + p.x, offset.y + p.y}; };
          const T_POINT2D ends[2] = {place(at(r, 30)), place(at(r, 150))};
          for (int end = 0; end < 2; ++end) {
            // The tangent at the end pointing away from the arc, and the way out from the centre.
            const double angle = end == 0 ? 30 : 150;
            const T_POINT2D away = at(1, end == 0 ? angle - 90 : angle + 90), out = at(1, angle);
            for (const Cursor& c : cursors) {
              SCOPED_TRACE(testing::Message() << "offset " << offset.x << ", aperture " << a << ", end " << end << ", "
                                              << c.name << (callersList ? ", the caller's list" : "")
                                              << (withLines ? ", beside lines" : ""));
              const T_POINT2D cursor{ends[end].x + a * (c.along * away.x + c.out * out.x),
                                     ends[end].y + a * (c.along * away.y + c.out * out.y)};
              Search s(cursor, a * a);
              EntityList entities(new Contara::IPtrListImp());
              std::vector<EntityRef> held;
              held.push_back(AddShape(*s.drawing, kCADKindArc, {ends[0], ends[1], place(at(r, 90))}));
              if (withLines) {
                // Lines across the arc's end at 0.7 aperture, each reaching 2.5 to 4 apertures either way.
                for (const double side : {-0.7, 0.7}) {
                  const T_POINT2D mid{ends[end].x + side * a * out.x, ends[end].y + side * a * out.y};
                  held.push_back(AddShape(*s.drawing, kCADKindLine,
                                          {{mid.x - 2.5 * a * away.x, mid.y - 2.5 * a * away.y},
                                           {mid.x + 4 * a * away.x, mid.y + 4 * a * away.y}}));
                }
              }
              for (const EntityRef& e : held) entities->Append(e.get(), nullptr);
              if (callersList) {
                s.parms.Entities = entities.get();
                s.parms.UseEntities = 1;
              }
              s.query.AddMode(CADSNAP_ENDPOINT);
              ASSERT_EQ(s.Find(), kOk);
              ASSERT_GE(s.Count(), 1u);
              EXPECT_EQ(s.At(0).Pt, ends[end]);
              EXPECT_EQ(s.At(0).EntityID, RecordOf(held[0].get())->RuntimeID);
              const double dx = ends[end].x - cursor.x, dy = ends[end].y - cursor.y;
              EXPECT_NEAR(std::sqrt(s.At(0).Dist2), std::hypot(dx, dy), 1e-9 * a);
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 2 * 3 * 2 * 2 * 2 * 6);
}

// The keeper's results in its order, of results found in the order given (distance, priority), their
// positions given back in SubIndex.
struct TKeeperRun {
  TSnapQuery query{1.0, {0, 0}};
  std::vector<CADSnapResult> results;

  void Add(double distance, int32_t priority) {
    CADSnapResult r{};
    r.Dist2 = distance * distance;
    r.SubIndex = static_cast<int32_t>(results.size());
    r.EnableIndex = EntryOf(priority);
    results.push_back(r);
  }
  // The table's entry of the priority, added when there is none.
  uint32_t EntryOf(int32_t priority) {
    for (uint32_t i = 0; i < query.table.Count; ++i)
      if (query.table.Entries[i].Priority == priority) return i;
    return query.AddMode(CADSNAP_NODE, priority);
  }
  // Offers the results in the order of `found` (positions), keeps `maxResults`; answers the positions written.
  std::vector<int> Keep(uint32_t maxResults, const std::vector<size_t>& found) {
    TCADSnapKeeper keeper(query.table, maxResults);
    for (const size_t i : found) keeper.Offer(results[i]);
    std::vector<CADSnapResult> places(maxResults);
    places.resize(keeper.Write(places.data()));
    std::vector<int> order;
    for (const CADSnapResult& r : places) order.push_back(r.SubIndex);
    return order;
  }
  std::vector<int> Keep(uint32_t maxResults) {
    std::vector<size_t> found(results.size());
    for (size_t i = 0; i < found.size(); ++i) found[i] = i;
    return Keep(maxResults, found);
  }
};

TEST(TCADSnapKeeper, NearestFirstAndPriorityAmongTheEquallyNear) {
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
    TKeeperRun run;
    for (const Result& r : c.results) run.Add(r.distance, r.priority);
    EXPECT_EQ(run.Keep(static_cast<uint32_t>(c.results.size())), c.expected);
  }
}

// The place-by-place order of every result, as the search orders them: the oracle of what a full list keeps.
std::vector<int> OrderOfAll(const TKeeperRun& run) {
  const double tie = kEquallyNearFraction;
  std::vector<int> left(run.results.size()), order;
  for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
  const auto distance = [&](int i) { return std::sqrt(run.results[i].Dist2); };
  const auto priority = [&](int i) { return run.query.table.Entries[run.results[i].EnableIndex].Priority; };
  while (!left.empty()) {
    size_t nearest = 0;
    for (size_t k = 1; k < left.size(); ++k)
      if (distance(left[k]) < distance(left[nearest])) nearest = k;
    size_t best = nearest;
    for (size_t k = 0; k < left.size(); ++k) {
      if (!(distance(left[k]) < distance(left[nearest]) + tie)) continue;
      if (priority(left[k]) > priority(left[best]) ||
          (priority(left[k]) == priority(left[best]) && distance(left[k]) < distance(left[best])))
        best = k;
    }
    order.push_back(left[best]);
    left.erase(left.begin() + static_cast<long>(best));
  }
  return order;
}

// A full list drops by one order of the results, so what it keeps does not depend on the order they were
// found in: always the first places of all of them in order. The ranking that picked the result to drop
// took two results within a pixel of each other by priority, which is not transitive: found as 0.50, 0.52,
// 0.54 (priorities 0, 5, 10) two places kept (0.52, 0.50), found the other way round (0.54, 0.52).
TEST(TCADSnapKeeper, AFullListKeepsTheFirstPlacesWhateverTheOrderFound) {
  {
    TKeeperRun chain;
    chain.Add(0.50, 0);
    chain.Add(0.52, 5);
    chain.Add(0.54, 10);
    EXPECT_EQ(chain.Keep(2, {0, 1, 2}), (std::vector<int>{1, 0}));
    EXPECT_EQ(chain.Keep(2, {2, 1, 0}), (std::vector<int>{1, 0}));
  }
  std::mt19937 random(83);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    TKeeperRun run;
    // Distances on a grid of a 64th of the aperture, so that results often lie within a pixel of each other
    // and some are equally near; three priorities as the window gives them.
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    const int32_t priorities[] = {0, -500, -1000};
    for (int i = 0; i < count; ++i)
      run.Add(std::uniform_int_distribution<int>(0, 80)(random) / 64.0,
              priorities[std::uniform_int_distribution<int>(0, 2)(random)]);
    const auto maxResults = static_cast<uint32_t>(std::uniform_int_distribution<int>(1, 12)(random));
    std::vector<int> expected = OrderOfAll(run);
    expected.resize(std::min<size_t>(expected.size(), maxResults));
    std::vector<size_t> found(run.results.size());
    for (size_t i = 0; i < found.size(); ++i) found[i] = i;
    EXPECT_EQ(run.Keep(maxResults, found), expected);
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

// The search's own memory (the best results it keeps, the figures near the cursor it lists for the
// intersections) failing at any single allocation: kOutOfMemory, nothing thrown or leaked, and the next
// search finds what it found before.
TEST(ICADDrawingFindSnap, EveryAllocationFailingAnswersOutOfMemory) {
  TSnapCrossingScene scene = MakeSnapCrossingScene(TCrossingFamily::Fan, 32, 7, {5e5, 5e6}, 1.0);
  TSnapCrossingSearch search(scene, /*intersectionOnly=*/false);
  ASSERT_EQ(search.Find(), kOk);
  const uint32_t count = search.Count();
  const CADSnapResult first = search.At(0);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] { return search.Find(); });
  ASSERT_EQ(search.Find(), kOk);
  EXPECT_EQ(search.Count(), count);
  EXPECT_EQ(search.At(0).Pt, first.Pt);
  EXPECT_TRUE(IsValid(*scene.drawing, /*noObjects=*/false));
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
