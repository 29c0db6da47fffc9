// One figure a click: the order in which clicks at one place take the figures they hit (nearest first,
// among those equally near the one aimed at, then the one drawn last), the drawing's list of them, and the selection tool's
// cycle over it. Figures that coincide are the case: a short line along a long one, a text over a line.
// A sweep of segments at the survey places checks the order against exact distances.
#include "Planora/CADPickOrder.h"
#include "Planora/TCADPickCycle.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/testing/TBoxSelector.h"
#include "Planora/testing/TRecordingDrawTarget.h"
#include "Fundal/testing/NewFailure.h"
#include "Fundal/testing/SurveyGeometry.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

CADSelectParams CyclePick(T_POINT2D at, double tolerance, uint32_t selectMode = 1) {
  CADSelectParams params{};
  params.size = sizeof params;
  params.Pt1 = at;
  params.Tolerance = tolerance;
  params.SelectMode = selectMode;
  params.KeepSelection = 1;
  return params;
}

std::vector<CADEntityDataHdr*> OrderAt(ICADDrawingImp& drawing, const CADSelectParams& params, double sameNear) {
  std::vector<CADEntityDataHdr*> order;
  EXPECT_EQ(drawing.PickOrder(params, sameNear, order), kOk);
  return order;
}

// -- The order ------------------------------------------------------------------------------------------

struct THitRow {
  int64_t position;
  double distance;
  int32_t rank;
  double edge = HUGE_VAL; // a hatch's distance to its boundary
};

struct TOrderCase {
  const char* name;
  std::vector<THitRow> hits;
  double sameNear;
  std::vector<int64_t> positions; // in the order clicks take them
};

const TOrderCase kOrderCases[] = {
    {"EquallyNearTheLaterFirst", {{0, 0.5, 1}, {1, 0.5, 1}, {2, 0.5, 1}}, 1, {2, 1, 0}},
    {"TheNearestFirstWhateverItsPosition", {{0, 0.1, 1}, {1, 2.5, 1}}, 1, {0, 1}},
    {"WithinSameNearOfTheNearest", {{0, 0.1, 1}, {1, 1.0, 1}, {2, 2.0, 1}}, 1, {1, 0, 2}},
    // A chain of hits each within reach of the next forms no single group: the second group starts
    // from the nearest hit the first left.
    {"AChainIsCutFromTheNearest", {{0, 0.0, 1}, {3, 0.8, 1}, {1, 1.6, 1}, {2, 2.4, 1}}, 1, {3, 0, 2, 1}},
    {"SameNearZeroOrdersByDistance", {{0, 0.25, 1}, {1, 0.5, 1}, {2, 0.25, 1}}, 0, {2, 0, 1}},
    {"Nothing", {}, 1, {}},
    // A control point's mark (rank 0) before the measure drawn over it; an outline's edge before the
    // hatch (rank 2) drawn after it inside; only among equally near hits.
    {"AMarkBeforeWhatIsDrawnOverIt", {{0, 0.2, 0}, {1, 0.0, 1}}, 1, {0, 1}},
    {"AnEdgeBeforeTheHatchInside", {{0, 0.3, 1}, {1, 0.0, 2}}, 1, {0, 1}},
    {"RanksThenTheLaterDrawn", {{0, 0.0, 2}, {1, 0.5, 1}, {2, 0.5, 0}, {3, 0.1, 1}, {4, 0.2, 0}}, 1, {4, 2, 3, 1, 0}},
    {"ANearerHatchBeforeAFartherEdge", {{0, 2.0, 1}, {1, 0.0, 2}}, 1, {1, 0}},
    // A figure hit along the hatch's own boundary (its outline there) comes first however far within
    // the pick the click lies from it; one that does not lie along it keeps its place by distance.
    {"TheEdgeAlongTheHatchsBoundaryFirst", {{0, 2.0, 1}, {1, 0.0, 2, 2.01}}, 1, {0, 1}},
    {"AFigureOffTheBoundaryKeepsItsPlace", {{0, 2.0, 1}, {1, 0.0, 2, 6.0}}, 1, {1, 0}},
    {"TheNearestOfTheFiguresAlongIt", {{0, 2.5, 1}, {2, 2.2, 1}, {3, 0.5, 1}, {1, 0.0, 2, 2.3}}, 0.5, {3, 2, 0, 1}},
};

TEST(OrderPickHits, NearestGroupFirstWhatIsAimedAtThenTheLaterDrawnWithinIt) {
  for (const TOrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::vector<TCADPickHit> hits;
    for (const THitRow& row : c.hits) hits.push_back({nullptr, row.position, row.distance, row.rank, row.edge});
    // Every order the hits may come in gives the same answer.
    std::vector<size_t> permutation(hits.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    do {
      std::vector<TCADPickHit> shuffled;
      for (size_t i : permutation) shuffled.push_back(hits[i]);
      OrderPickHits(shuffled, c.sameNear);
      std::vector<int64_t> positions;
      for (const TCADPickHit& hit : shuffled) positions.push_back(hit.position);
      ASSERT_EQ(positions, c.positions);
    } while (std::next_permutation(permutation.begin(), permutation.end()));
  }
}

TEST(PickDistance, TheLeastToleranceThatStillHitsWithinA1024th) {
  for (const double distance : {0.0, 1e-9, 0.3, 0.5, 0.999}) {
    SCOPED_TRACE(distance);
    const double found = PickDistance(1.0, [&](double t) { return distance < t; });
    EXPECT_GT(found, distance);
    EXPECT_LE(found, distance + 1.0 / 1024);
  }
  EXPECT_EQ(PickDistance(1.0, [](double) { return true; }), 0.0) << "a click inside a figure";
}

// -- The drawing's list -------------------------------------------------------------------------------

// An outline (a closed polyline, a circle) and the hatch that fills it, drawn after it, its pattern's
// lines a pixel apart: a click within the pick's reach (3 pixels) of the outline's edge, from inside or
// outside, takes the outline first; a click inside beyond that reach takes the hatch. From more than a
// pixel inside the hatch used to come first wherever a line of its pattern passed nearer than the edge,
// and the grip drag or Move meant for the outline cut the hatch loose. At every survey place, by the
// exact distance from the edge.
TEST(ICADDrawingPickOrder, AnOutlinesEdgeBeforeTheHatchItBoundsFromEitherSide) {
  const TPatternRegistry registry("*L45\n45, 0,0, 0,1\n");
  // Pixels from the edge, outwards positive; 3.5 and more lie beyond the pick.
  const double kOffsets[] = {-6, -3.5, -2.75, -2, -1.5, -1, -0.5, -0.2, 0.2, 0.5, 1, 2, 2.75, 3.5};
  std::map<std::string, std::pair<int, int>> tally; // family: wrong, cases
  for (const Fundal::Testing::TSurveyPlace& place : Fundal::Testing::SurveyPlaces()) {
    if (place.offset.x != 0 && place.offset.x != 5e5) continue;
    const double pixel = place.Length(8) / 800, tolerance = 3 * pixel;
    for (const bool circle : {false, true}) {
      DrawingPtr drawing = MakeDrawing();
      drawing->SetHatchRegistry(registry.get());
      const T_POINT2D centre = place.At({4, 4});
      const double r = place.Length(3);
      const Points square = {place.At({1, 1}), place.At({7, 1}), place.At({7, 7}), place.At({1, 7})};
      EntityRef outline = circle ? AddShape(*drawing, kCADKindCircle, {centre, {centre.x + r, centre.y}})
                                 : AddPolyline(*drawing, square, true);
      EntityRef hatch = NewEntity(*drawing, kCADKindHatch);
      auto* filling = static_cast<ICADEntityHatch*>(hatch->CastTo(&ICADEntityHatchImp::ClassID));
      ASSERT_EQ(filling->AddPathEntity(outline.get(), 0, nullptr), kOk);
      ASSERT_EQ(filling->SetHatchName("L45"), kOk);
      ASSERT_EQ(filling->SetHatchScaleFactor(pixel), kOk);
      // Places on the edge, each with its outward normal: a third and a half along each side, or around
      // the circle.
      std::vector<std::pair<T_POINT2D, T_POINT2D>> onEdge;
      for (int k = 0; k < 8; ++k) {
        if (circle) {
          const double a = 0.3 + k * 0.785;
          onEdge.push_back({{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}, {std::cos(a), std::sin(a)}});
        } else {
          const double along = k % 2 == 0 ? 1 + 6.0 / 3 : 1 + 6.0 / 2;
          const T_POINT2D grid[4] = {{along, 1}, {7, along}, {along, 7}, {1, along}};
          const T_POINT2D normal[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
          onEdge.push_back({place.At(grid[k / 2]), normal[k / 2]});
        }
      }
      for (const auto& [foot, normal] : onEdge)
        for (const double offset : kOffsets) {
          const T_POINT2D click{foot.x + normal.x * offset * pixel, foot.y + normal.y * offset * pixel};
          const std::vector<CADEntityDataHdr*> order = OrderAt(*drawing, CyclePick(click, tolerance), pixel);
          const bool edgeHit = std::fabs(offset) < 3;
          const char* family = edgeHit ? (offset < 0 ? "within the pick, inside" : "within the pick, outside")
                                       : (offset < 0 ? "inside, beyond the pick" : "outside, beyond the pick");
          const bool outlineHit = std::find(order.begin(), order.end(), RecordOf(outline.get())) != order.end();
          const bool hatchAlone = order.size() == 1 && order.front() == RecordOf(hatch.get());
          const bool right = edgeHit ? !order.empty() && order.front() == RecordOf(outline.get())
                                     : !outlineHit && (offset > 0 || hatchAlone);
          auto& [wrong, cases] = tally[family];
          wrong += right ? 0 : 1;
          ++cases;
          EXPECT_TRUE(right) << place.Name() << (circle ? ", circle" : ", polyline") << ", " << offset << " px";
        }
    }
  }
  for (const auto& [name, counts] : tally)
    std::printf("outline before its hatch, %s: %d wrong of %d\n", name.c_str(), counts.first, counts.second);
}

// A long line, and a short one drawn after it along its middle: a click on both takes the short one
// first, whichever of the two passes nearer within a screen pixel; a line 2 pixels off the click comes
// after both, though drawn last.
TEST(ICADDrawingPickOrder, ALineDrawnAlongAnotherComesFirstANearerOneBeforeBoth) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef longLine = AddLine(*drawing, {0, 0}, {100, 0});
  EntityRef shortLine = AddLine(*drawing, {40, 0.25}, {60, 0.25});
  EntityRef offLine = AddLine(*drawing, {0, 2}, {100, 2});
  const double pixel = 1, tolerance = 3 * pixel;
  EXPECT_EQ(OrderAt(*drawing, CyclePick({50, 0}, tolerance), pixel),
            (std::vector{RecordOf(shortLine.get()), RecordOf(longLine.get()), RecordOf(offLine.get())}));
  EXPECT_EQ(OrderAt(*drawing, CyclePick({50, 1.9}, tolerance), pixel),
            (std::vector{RecordOf(offLine.get()), RecordOf(shortLine.get()), RecordOf(longLine.get())}));
  EXPECT_EQ(OrderAt(*drawing, CyclePick({20, 0}, tolerance), pixel),
            (std::vector{RecordOf(longLine.get()), RecordOf(offLine.get())}))
      << "beyond the short line's end";
  EXPECT_TRUE(OrderAt(*drawing, CyclePick({50, 10}, tolerance), pixel).empty());
}

// A text over a line: a click on its letters over the line takes the one drawn last; a click inside the
// letters away from the line takes the text; the line's own end takes the line.
TEST(ICADDrawingPickOrder, ATextOverALineByTheOrderTheyWereDrawn) {
  for (const bool textLast : {true, false}) {
    SCOPED_TRACE(textLast ? "the text drawn last" : "the line drawn last");
    DrawingPtr drawing = MakeDrawing();
    EntityRef first = textLast ? AddLine(*drawing, {-10, 1}, {20, 1}) : AddShape(*drawing, kCADKindText, {{0, 0}, {8, 0}});
    EntityRef second = textLast ? AddShape(*drawing, kCADKindText, {{0, 0}, {8, 0}}) : AddLine(*drawing, {-10, 1}, {20, 1});
    const EntityRef& text = textLast ? second : first;
    const EntityRef& line = textLast ? first : second;
    const Fundal::TOwnedPtr<TRecordingDrawTarget> target(new TRecordingDrawTarget());
    target->answersTextBox = true;
    const T_POINT2D box[4] = {{0, 0}, {8, 0}, {8, 3}, {0, 3}};
    std::copy(box, box + 4, target->textBox);
    Pictal::IGfxDrawTarget* measuring = static_cast<ICADDrawTarget*>(target.get());
    const auto at = [&](T_POINT2D p) {
      CADSelectParams params = CyclePick(p, 0.3);
      params.TextTarget = &measuring;
      return OrderAt(*drawing, params, 0.5);
    };
    const std::vector<CADEntityDataHdr*> both =
        textLast ? std::vector{RecordOf(text.get()), RecordOf(line.get())}
                 : std::vector{RecordOf(line.get()), RecordOf(text.get())};
    EXPECT_EQ(at({4, 1}), both) << "on the line inside the letters";
    EXPECT_EQ(at({4, 2.5}), (std::vector{RecordOf(text.get())}));
    EXPECT_EQ(at({4, 1.25}), both) << "0.25 off the line, within a screen pixel of the letters' 0";
    EXPECT_EQ(at({-10, 1}), (std::vector{RecordOf(line.get())}));
  }
}

// A pick hits through the index and through the walk alike; unselectable records and those on layers
// without hit tests are left out; a window is no pick.
TEST(ICADDrawingPickOrder, SelectableHitsOnlyThroughTheIndexAndTheWalk) {
  DrawingPtr drawing = MakeDrawing();
  AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
  AddLayer(*drawing, "locked", kCADLayerVisible | kCADLayerLocked);
  std::vector<EntityRef> lines;
  for (int i = 0; i < 4; ++i) lines.push_back(AddLine(*drawing, {0, 0}, {10, 0}));
  RecordOf(lines[1].get())->Layer = 1;
  RecordOf(lines[2].get())->Flags |= 0x2; // suppressed
  const std::vector expected{RecordOf(lines[3].get()), RecordOf(lines[0].get())};
  EXPECT_EQ(OrderAt(*drawing, CyclePick({5, 0}, 0.5), 0.1), expected);
  const Fundal::TOwnedPtr<TBoxSelector> boxes(new TBoxSelector());
  drawing->SetEntitySelector(boxes.get());
  EXPECT_EQ(OrderAt(*drawing, CyclePick({5, 0}, 0.5), 0.1), expected) << "every record walked";

  std::vector<CADEntityDataHdr*> order{nullptr};
  CADSelectParams window = CyclePick({5, 0}, 0.5);
  window.Window = 1;
  EXPECT_EQ(drawing->PickOrder(window, 0.1, order), kInvalidArg);
  EXPECT_TRUE(order.empty());
  for (const double sameNear : {-1.0, std::nan("")}) EXPECT_EQ(drawing->PickOrder(CyclePick({5, 0}, 0.5), sameNear, order), kInvalidArg);
  CADSelectParams shortRecord = CyclePick({5, 0}, 0.5);
  shortRecord.size = sizeof shortRecord - 1;
  EXPECT_EQ(drawing->PickOrder(shortRecord, 0.1, order), kInvalidArg);
  for (const double tolerance : {-1.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(drawing->PickOrder(CyclePick({5, 0}, tolerance), 0.1, order), kInvalidArg) << tolerance;
}

// Every allocation the list makes may fail, an entity object's, a spline curve's or the list's own:
// kOutOfMemory and an empty list, nothing thrown or leaked; or, where the hit tests got past the failure
// (the B-spline keeps the points it could add), the whole list. Never a list short of a hit.
TEST(ICADDrawingPickOrder, EachFailingAllocationAnswersOutOfMemory) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = AddLine(*drawing, {0, 0}, {10, 0});
  EntityRef spline = AddSpline(*drawing, {{0, -1}, {5, 0}, {10, 1}});
  EntityRef b = AddLine(*drawing, {2, 0}, {8, 0});
  spline = {};
  ASSERT_EQ(OrderAt(*drawing, CyclePick({5, 0}, 0.5), 0.1).size(), 3u); // builds the index
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
    std::vector<CADEntityDataHdr*> order;
    const int32_t answer = drawing->PickOrder(CyclePick({5, 0}, 0.5), 0.1, order);
    if (answer == kOk && order.size() != 3) return Fundal::kFailed;
    return answer != kOk && !order.empty() ? Fundal::kFailed : answer;
  }, {kOutOfMemory, kOk});
}

// -- The cycle ------------------------------------------------------------------------------------------

struct TCycleFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef longLine = AddLine(*drawing, {0, 0}, {100, 0});
  EntityRef shortLine = AddLine(*drawing, {40, 0}, {60, 0});
  EntityRef apart = AddLine(*drawing, {0, 50}, {100, 50});
  CADEntityDataHdr* longRecord = RecordOf(longLine.get());
  CADEntityDataHdr* shortRecord = RecordOf(shortLine.get());
  CADEntityDataHdr* apartRecord = RecordOf(apart.get());

  // A click at `at` (3 pixels of 1 unit), selecting or with Shift; its counts.
  CADSelectParams Click(T_POINT2D at, uint32_t selectMode = 1) {
    CADSelectParams params = CyclePick(at, 3, selectMode);
    EXPECT_EQ(drawing->PickCycle().Click(&params, 1), kOk);
    return params;
  }
  std::vector<CADEntityDataHdr*> Selection() { return SelectionOf(*drawing); }
};

TEST(TCADPickCycleClick, EachClickAtOnePlaceTakesTheNextFigureThere) {
  TCycleFixture f;
  CADSelectParams click = f.Click({50, 0});
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord}) << "the short line, drawn last";
  EXPECT_EQ(click.ChangedCount, 1u);
  EXPECT_EQ(click.AllCandidates, 1u);
  EXPECT_FALSE(f.drawing->PickCycle().Cycled());
  click = f.Click({50.5, 0.5});
  EXPECT_EQ(f.Selection(), std::vector{f.longRecord}) << "the next one, half a pixel away";
  EXPECT_EQ(click.ChangedCount, 2u);
  EXPECT_TRUE(f.drawing->PickCycle().Cycled());
  f.Click({50, 0});
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord}) << "after the last, the first again";
  EXPECT_TRUE(IsValid(*f.drawing, /*noObjects=*/false));
}

// The selection is kept: a click elsewhere adds its figure; a click beyond the tolerance of the last one
// is a first click again; a click where only one figure lies keeps it.
TEST(TCADPickCycleClick, ClicksElsewhereAddTheirFigure) {
  TCycleFixture f;
  f.Click({50, 0});
  f.Click({10, 50});
  EXPECT_EQ(f.Selection(), (std::vector{f.shortRecord, f.apartRecord}));
  f.Click({20, 0});
  EXPECT_EQ(f.Selection(), (std::vector{f.shortRecord, f.apartRecord, f.longRecord}));
  const CADSelectParams again = f.Click({20, 0});
  EXPECT_EQ(again.ChangedCount, 0u) << "one figure there: it stays";
  EXPECT_EQ(again.AllCandidates, 1u);
  f.drawing->UnselectAll(nullptr, nullptr);
  f.Click({50, 0});
  f.Click({55, 0}); // five pixels on: no cycle, and the first one there is selected already
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord});
  const CADSelectParams nothing = f.Click({50, 20});
  EXPECT_EQ(nothing.ChangedCount, 0u);
  EXPECT_EQ(nothing.AllCandidates, 0u);
}

// A figure given up meanwhile (Escape, Shift) starts the place anew with its first figure.
TEST(TCADPickCycleClick, AFirstClickAgainOnceTheFigureLeftTheSelection) {
  TCycleFixture f;
  f.Click({50, 0});
  f.drawing->UnselectAll(nullptr, nullptr);
  f.Click({50, 0});
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord});
}

TEST(TCADPickCycleClick, WithShiftTheFirstSelectedFigureHitLeaves) {
  TCycleFixture f;
  f.drawing->SelectAll(nullptr, nullptr);
  CADSelectParams click = f.Click({50, 0}, 0);
  EXPECT_EQ(f.Selection(), (std::vector{f.longRecord, f.apartRecord}));
  EXPECT_EQ(click.ChangedCount, 1u);
  f.Click({50, 0}, 0);
  EXPECT_EQ(f.Selection(), std::vector{f.apartRecord});
  click = f.Click({50, 0}, 0);
  EXPECT_EQ(click.ChangedCount, 0u);
}

// A press held after a cycling click moves the selection it was pressed on: the cycle step is undone.
TEST(TCADPickCycleUndoCycle, GivesBackTheSelectionTheClickFound) {
  TCycleFixture f;
  EXPECT_EQ(f.drawing->PickCycle().UndoCycle(), kNo);
  f.Click({50, 0});
  f.Click({50, 0});
  ASSERT_EQ(f.Selection(), std::vector{f.longRecord});
  EXPECT_EQ(f.drawing->PickCycle().UndoCycle(), kOk);
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord});
  EXPECT_EQ(f.drawing->PickCycle().UndoCycle(), kNo);
  f.Click({50, 0});
  EXPECT_EQ(f.Selection(), std::vector{f.longRecord}) << "the cycle goes on from the figure given back";
  // The figure taken was selected before the click: it stays.
  f.drawing->SelectThisEntity(f.shortRecord, 0);
  f.Click({50, 0});
  ASSERT_EQ(f.Selection(), std::vector{f.shortRecord});
  f.drawing->PickCycle().UndoCycle();
  EXPECT_EQ(f.Selection(), (std::vector{f.shortRecord, f.longRecord}));
  EXPECT_TRUE(IsValid(*f.drawing, /*noObjects=*/false));
}

// A figure the cycle remembers may leave the drawing: the next click is a first one.
TEST(TCADPickCycleClick, AFigureDeletedMeanwhileIsForgotten) {
  TCycleFixture f;
  f.Click({50, 0});
  f.Click({50, 0});
  f.longLine = {};
  f.drawing->DeleteSelectedEntities();
  EXPECT_FALSE(f.drawing->PickCycle().Cycled());
  EXPECT_EQ(f.drawing->PickCycle().UndoCycle(), kNo);
  f.Click({50, 0});
  EXPECT_EQ(f.Selection(), std::vector{f.shortRecord});
  CADSelectParams shortRecord = CyclePick({50, 0}, 3);
  shortRecord.size -= 1;
  EXPECT_EQ(f.drawing->PickCycle().Click(&shortRecord, 1), kInvalidArg);
  EXPECT_EQ(f.drawing->PickCycle().Click(nullptr, 1), kInvalidArg);
}

// -- At the survey places --------------------------------------------------------------------------------

// Segments through a click at distances of whole sixteenths of the tolerance (some beyond it), in any
// direction, the click's foot inside each; half of them run along another one (a part of it, or one drawn
// twice). The order is checked against the order the same rule gives on exact distances; no group's
// bound (a third of the tolerance, a screen pixel of a 3-pixel pick) lies nearer than a 48th of the
// tolerance to a distance, far beyond the list's 1024th.
TEST(ICADDrawingPickOrder, AgreesWithExactDistancesAtTheSurveyPlaces) {
  struct TFamily {
    const char* name;
    bool along;
    int count;
  };
  const TFamily families[] = {{"apart", false, 4}, {"along one another", true, 4}, {"many", true, 12}};
  std::map<std::string, std::pair<int, int>> tally; // family: wrong, cases
  std::mt19937 rng(83);
  for (const Fundal::Testing::TSurveyPlace& place : Fundal::Testing::SurveyPlaces()) {
    for (const TFamily& family : families) {
      for (int trial = 0; trial < 12; ++trial) {
        DrawingPtr drawing = MakeDrawing();
        const T_POINT2D click = place.At({4 + std::uniform_real_distribution(-1.0, 1.0)(rng), 4});
        const double tolerance = place.Length(0.05), sameNear = tolerance / 3;
        std::vector<EntityRef> held;
        std::vector<TCADPickHit> exact;
        for (int k = 0; k < family.count; ++k) {
          const bool along = family.along && k % 2 == 1;
          T_POINT2D a{}, b{};
          if (along) { // a part of the one before, or the whole of it again
            const Points before = PointsOf(held.back().get(), 2);
            const double from = k % 4 == 1 ? 0.0 : 0.3, to = k % 4 == 1 ? 1.0 : 0.7;
            a = {before[0].x + (before[1].x - before[0].x) * from, before[0].y + (before[1].y - before[0].y) * from};
            b = {before[0].x + (before[1].x - before[0].x) * to, before[0].y + (before[1].y - before[0].y) * to};
          } else {
            const double angle = std::uniform_real_distribution(0.0, 3.14159)(rng);
            int sixteenths = 16; // never at the tolerance itself, where rounding decides the hit
            while (std::abs(sixteenths) == 16) sixteenths = std::uniform_int_distribution(-20, 20)(rng);
            const T_POINT2D normal{-std::sin(angle), std::cos(angle)};
            const T_POINT2D foot{click.x + normal.x * tolerance * sixteenths / 16, click.y + normal.y * tolerance * sixteenths / 16};
            const double reach = place.Length(2);
            a = {foot.x - std::cos(angle) * reach * 0.5, foot.y - std::sin(angle) * reach * 0.5};
            b = {foot.x + std::cos(angle) * reach, foot.y + std::sin(angle) * reach};
          }
          held.push_back(AddLine(*drawing, a, b));
          const Points placed = PointsOf(held.back().get(), 2);
          // The click's foot lies a third of the way along every segment: it is hit where its line passes
          // nearer than the tolerance.
          const double d = std::fabs(Fundal::Testing::ExactLineDistance(placed[0], placed[1], click));
          if (d < tolerance) exact.push_back({RecordOf(held.back().get()), k, d});
        }
        OrderPickHits(exact, sameNear);
        std::vector<CADEntityDataHdr*> want;
        for (const TCADPickHit& hit : exact) want.push_back(hit.record);
        const bool right = OrderAt(*drawing, CyclePick(click, tolerance), sameNear) == want;
        auto& [wrong, cases] = tally[family.name];
        wrong += right ? 0 : 1;
        ++cases;
        EXPECT_TRUE(right) << place.Name() << ", " << family.name << ", trial " << trial;
      }
    }
  }
  for (const auto& [name, counts] : tally)
    std::printf("pick order, %s: %d wrong of %d\n", name.c_str(), counts.first, counts.second);
}

} // namespace
} // namespace Planora::Testing
