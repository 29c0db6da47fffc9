// The standard selector: the pick and window test of every kind as one table, texts through a draw
// target's box, hatches through a recording registry (every field of the figure record, the points it
// pulls, its reference count) and through the real registry on a pattern whose lines are known in closed
// form, the renderer's hatching of the same pattern, and a pick through the drawing with the program's
// settings.
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/ICADStdDrawingRendererImp.h"
#include "Planora/ICADStdEntitySelectorImp.h"
#include "Planora/testing/TRecordingDrawTarget.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <cstdio>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;

const double kSqrt2 = std::numbers::sqrt2;

// Builds a pick by leaving Window at 0 from the zeroed record. The size has to be filled in, since
// SelectEntity refuses a record whose size is too small.
CADSelectParams Pick(T_POINT2D at, double tolerance) {
  CADSelectParams params{};
  params.size = sizeof params;
  params.Pt1 = at;
  params.Tolerance = tolerance;
  return params;
}

// Reuses Pick, so Pt1 is the first corner and only the window flag and the second corner are
// added. The corners may be given in either order, as the LineBothEnds case does.
CADSelectParams Window(T_POINT2D corner1, T_POINT2D corner2, double tolerance = 0.0) {
  CADSelectParams params = Pick(corner1, tolerance);
  params.Window = 1;
  params.Pt2 = corner2;
  return params;
}

// The target as the program hands it to the selector: the draw target's own graphics interface.
Pictal::IGfxDrawTarget* AsGfxTarget(TRecordingDrawTarget& target) {
  // Naming ICADDrawTarget fixes the base through which the recorder is reached; the return then
  // converts that pointer up to IGfxDrawTarget.
  return static_cast<ICADDrawTarget*>(&target);
}

// A hatch of polygon paths and circles: each entry a path, a circle when `circle` says so.
struct THatchPath {
  Points points;
  bool circle = false;
};
// Numbers each path by its place in the vector and adds its vertices in order. An entry without
// points adds nothing but still uses up its number.
void AddHatchPaths(ICADEntityHatch* hatch, const std::vector<THatchPath>& paths) {
  for (uint32_t path = 0; path < paths.size(); ++path)
    for (const T_POINT2D& p : paths[path].points) {
      // The kind is 1 for a circle's vertices and 0 for a polygon's. A circle path holds pairs, a
      // centre followed by a point on its rim.
      const CADEntityHatchPathVertex v{sizeof v, uint16_t(paths[path].circle ? 1 : 0), 0, path, p};
      EXPECT_EQ(hatch->AddPathVertex(&v, nullptr), kOk);
    }
}
Maker Hatch(std::vector<THatchPath> paths) {
  // The maker keeps its own copy of the paths, because it is called after the arguments it was
  // built from are gone.
  return [=](ICADDrawing& d) {
    EntityRef hatch = NewEntity(d, kCADKindHatch);
    AddHatchPaths(HatchOf(hatch.get()), paths);
    return hatch;
  };
}

// Counterclockwise, with the first corner not repeated. The edge from (0, 10) back to (0, 0)
// therefore exists only for an entity that closes itself, which the polyline cases rely on.
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// One row of a table: make builds the entity in the drawing it is given, and answer is the exact
// code SelectEntity must return, so a miss (kNo) and a failure (kFailed) stay apart.
struct SelectCase {
  const char* name;
  Maker make;
  CADSelectParams params;
  int32_t answer;
};

// Gives each row a drawing of its own, so no entity or setting carries over from one row to the
// next. A failed ASSERT leaves this helper and with it the remaining rows.
void RunSelectCases(const std::vector<SelectCase>& cases) {
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPtr drawing = MakeDrawing();
    EntityRef entity = c.make(*drawing);
    ICADEntitySelector* selector = nullptr;
    ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
    // SelectEntity takes a pointer it may write through, so it gets a copy and the table stays
    // const.
    CADSelectParams params = c.params;
    EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &params), c.answer);
    selector->Release();
  }
}

// Outlines are hit strictly within the tolerance: a point exactly 0.5 away misses. The point
// picked at (5.3, 5.3) is 0.42 from (5, 5) and hits, while (5.4, 5.4) is 0.57 away and misses.
// Rectangles, circles and closed polylines are picked on their lines only; a triangle is picked
// over its whole area.
TEST(ICADStdEntitySelectorSelectEntity, PickOfEveryKind) {
  // The corners of the triangle (0, 0), (4, 0), (0, 3) in the opposite order, so the signed area
  // changes from +6 to -6 while the shape stays the same.
  const Points clockwise = {{0, 0}, {0, 3}, {4, 0}};
  // Some numbers behind the rows: the circle through (3, 4) has radius 5, so (5.4, 0) and (0,
  // -4.6) both lie 0.4 from its rim. The construction line y = x passes 0.35 from (100, 100.5) and
  // 0.71 from (100, 101). An arc is given as its two ends and then a point on it, which tells
  // which side of the chord it takes.
  RunSelectCases({
      {"PointWithin", Shape(kCADKindPoint, {{5, 5}}), Pick({5.3, 5.3}, 0.5), kOk},
      {"PointBeyond", Shape(kCADKindPoint, {{5, 5}}), Pick({5.4, 5.4}, 0.5), kNo},
      {"PointAtToleranceIsNoHit", Shape(kCADKindPoint, {{5, 5}}), Pick({5.5, 5}, 0.5), kNo},
      {"LinePastTheEndInTheGrownBox", Shape(kCADKindLine, {{0, 0}, {10, 0}}), Pick({10.3, 0.2}, 0.5), kOk},
      {"LineOutsideTheGrownBox", Shape(kCADKindLine, {{0, 0}, {10, 0}}), Pick({10.6, 0}, 0.5), kNo},
      {"LineAtToleranceIsNoHit", Shape(kCADKindLine, {{0, 0}, {10, 0}}), Pick({5, 0.5}, 0.5), kNo},
      {"LineOfZeroLength", Shape(kCADKindLine, {{1, 1}, {1, 1}}), Pick({1, 1}, 0.5), kNo},
      {"ClosedPolylineOnItsClosingEdge", Polyline(kSquare, true), Pick({0.1, 5}, 0.5), kOk},
      {"OpenPolylineHasNoClosingEdge", Polyline(kSquare, false), Pick({0.1, 5}, 0.5), kNo},
      {"PolylineOfOneVertex", Polyline({{1, 1}}, false), Pick({1, 1}, 0.5), kNo},
      {"PolylineInsideIsNoHit", Polyline(kSquare, true), Pick({5, 5}, 0.5), kNo},
      {"SplineOfTwoPointsIsASegment", Spline({{0, 0}, {10, 0}}), Pick({5, 0.4}, 0.5), kOk},
      {"SplineOfOnePoint", Spline({{0, 0}}), Pick({0, 0}, 0.5), kNo},
      {"SplineCurveOnAStraightPolygon", Spline({{0, 0}, {5, 0}, {10, 0}}), Pick({5, 0.4}, 0.5), kOk},
      {"SplineCurveMissed", Spline({{0, 0}, {5, 0}, {10, 0}}), Pick({5, 0.6}, 0.5), kNo},
      {"SplineCurveCutsTheCorner", Spline({{0, 0}, {5, 5}, {10, 0}}), Pick({5, 4.9}, 0.5), kNo},
      {"RectangleEdge", Shape(kCADKindRect, kSquare), Pick({10.2, 3}, 0.5), kOk},
      {"RectangleInside", Shape(kCADKindRect, kSquare), Pick({5, 5}, 0.5), kNo},
      {"SquareEdge", Shape(kCADKindSquare, kSquare), Pick({3, 9.9}, 0.5), kOk},
      {"CircleOutsideTheRim", Shape(kCADKindCircle, {{0, 0}, {3, 4}}), Pick({5.4, 0}, 0.5), kOk},
      {"CircleInsideTheRim", Shape(kCADKindCircle, {{0, 0}, {3, 4}}), Pick({0, -4.6}, 0.5), kOk},
      {"CircleCentre", Shape(kCADKindCircle, {{0, 0}, {3, 4}}), Pick({0, 0}, 0.5), kNo},
      {"ArcOnItsSide", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}), Pick({0, 5.2}, 0.5), kOk},
      {"ArcSwappedEnds", Shape(kCADKindArc, {{-5, 0}, {5, 0}, {0, 5}}), Pick({3, 4}, 0.5), kOk},
      {"ArcOtherSide", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}), Pick({0, -5}, 0.5), kNo},
      // An end lies on the chord's line, where rounding alone would tell its side: it is picked as a point.
      {"ArcAtAnEndOnTheChordsLine", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}), Pick({5, 0}, 0.5), kOk},
      {"ArcBesideAnEndAcrossTheChord", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}), Pick({-5, -0.4}, 0.5), kOk},
      {"ArcOnTheChordsLinePastAnEnd", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {0, 5}}), Pick({5.6, 0}, 0.5), kNo},
      {"ArcOfCollinearPoints", Shape(kCADKindArc, {{0, 0}, {2, 0}, {1, 0}}), Pick({1, 0}, 0.5), kFailed},
      {"TriangleInside", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}), Pick({1, 1}, 0.1), kOk},
      {"TriangleOutside", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}), Pick({3, 3}, 0.1), kNo},
      {"CounterclockwiseTriangleEdge", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}), Pick({2, 0}, 0.1),
       kOk},
      {"ClockwiseTriangleInside", Shape(kCADKindTriangle, clockwise), Pick({1, 1}, 0.1), kOk},
      // Kept as the products class it: 0 joins the non-negative class, the other two are negative.
      {"ClockwiseTriangleEdgeMisses", Shape(kCADKindTriangle, clockwise), Pick({2, 0}, 0.1), kNo},
      // A flat triangle was hit anywhere on its line.
      {"FlatTriangleWithinItsCorners", Shape(kCADKindTriangle, {{0, 0}, {2, 0}, {4, 0}}), Pick({3, 0}, 0.1),
       kOk},
      {"FlatTriangleOnItsLineBeyond", Shape(kCADKindTriangle, {{0, 0}, {2, 0}, {4, 0}}), Pick({10, 0}, 0.1),
       kNo},
      {"ConstructionLineFarOut", Shape(kCADKindXLine, {{0, 0}, {1, 1}}), Pick({100, 100.5}, 0.5), kOk},
      {"ConstructionLineMissed", Shape(kCADKindXLine, {{0, 0}, {1, 1}}), Pick({100, 101}, 0.5), kNo},
      // Coincident points give the zero line, at distance 0 from everything.
      {"ConstructionLineOfOnePoint", Shape(kCADKindXLine, {{1, 1}, {1, 1}}), Pick({50, -7}, 0.5), kNo},
      {"TextWithoutTarget", Shape(kCADKindText, {{0, 0}, {10, 0}}), Pick({1, 0}, 0.5), kNo},
      {"HatchWithoutRegistry", Hatch({{kSquare}}), Pick({0, 0}, 0.5), kNo},
  });
}

// Both ends of an arc are picked however the arc is turned: arcs under and over a half circle, turned
// by the entity's own rotation (as the Rotate edit turns it) through every 15 degrees, a half turn among
// them, near the origin and 1e5 pixels out; each end picked where it lies and within the tolerance
// round it, the arc's middle picked, its circle off the arc not.
TEST(ICADStdEntitySelectorSelectEntity, BothEndsOfAnArcArePickedAtEveryTurn) {
  struct TArc {
    const char* name;
    Points points; // P1, P2, P3 about the origin
    T_POINT2D off; // a point of its circle off the arc
  };
  // Both arcs have radius 10 and start at (10, 0). The first goes to (0, 10) the short way; the
  // second reaches (0, -10) by way of (-10, 0), so more than half its circle is arc and its centre
  // lies on the arc's side of the chord. Each off point is the middle of the part left out.
  const TArc arcs[] = {{"a quarter", {{10, 0}, {0, 10}, {10 / kSqrt2, 10 / kSqrt2}}, {-10 / kSqrt2, -10 / kSqrt2}},
                       {"three quarters", {{10, 0}, {0, -10}, {-10, 0}}, {10 / kSqrt2, -10 / kSqrt2}}};
  constexpr double kTolerance = 0.5;
  for (const TArc& arc : arcs) {
    // Far from the origin the coordinates are coarser: neighbouring doubles are about 1.5e-11
    // apart at 1e5, against 1.8e-15 at 10. A side test that happens to work near the origin can
    // then fail at an end.
    for (const double out : {0.0, 1e5}) {
      // Counted apart from the expectations so that the printed line sums up all turns. A full run
      // makes 24 turns x 2 ends x 9 points = 432 picks.
      int picks = 0, missed = 0, wrong = 0;
      for (int degrees = 0; degrees < 360; degrees += 15) {
        SCOPED_TRACE(std::string(arc.name) + " at " + std::to_string(out) + " turned " + std::to_string(degrees));
        DrawingPtr drawing = MakeDrawing();
        Points moved;
        // Moves the circle's centre to (out, out), the same point the rotation below turns about,
        // so the arc stays on its circle at every turn.
        for (const T_POINT2D& p : arc.points) moved.push_back({p.x + out, p.y + out});
        EntityRef entity = AddShape(*drawing, kCADKindArc, moved);
        const T_POINT2D centre{out, out};
        ASSERT_EQ(entity->ApplyRotation(&centre, degrees * std::numbers::pi / 180), kOk);
        // The ends are read from the record after the rotation and not worked out again here, so
        // the first pick at each end lands on exactly the stored coordinates.
        const auto* record = &KindOf<CADEntityData_Arc>(entity.get());
        ICADEntitySelector* selector = nullptr;
        ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
        // Builds a new parameter record for each pick, so nothing one call writes into it reaches
        // the next. Only kOk counts as a hit; a failure code reads as a miss.
        const auto picked = [&](const T_POINT2D& at) {
          CADSelectParams params = Pick(at, kTolerance);
          return selector->SelectEntity(RecordOf(entity.get()), &params) == kOk;
        };
        for (const T_POINT2D& end : {record->P1, record->P2}) {
          for (int k = -1; k < 8; ++k) {
            // k = -1 picks the end itself with radius 0. From 0 to 7 the pick goes round the end
            // in steps of 45 degrees at 0.45, just inside the tolerance of 0.5, so it falls on
            // both sides of the chord and also past the end.
            const double a = k * std::numbers::pi / 4, r = k < 0 ? 0.0 : 0.9 * kTolerance;
            const bool hit = picked({end.x + r * std::cos(a), end.y + r * std::sin(a)});
            ++picks;
            missed += hit ? 0 : 1;
            EXPECT_TRUE(hit) << "an end, " << (k < 0 ? "where it lies" : "within the tolerance");
          }
        }
        EXPECT_TRUE(picked(record->P3)) << "the arc's middle";
        const double turn = degrees * std::numbers::pi / 180;
        // Turns the off point by the same angle, counterclockwise, and moves it by the same
        // offset. For the quarter arc at 90 degrees (-7.07, -7.07) becomes (7.07, -7.07), still
        // opposite the arc. If ApplyRotation turned the other way, the arc would lie there and the
        // pick would hit.
        const T_POINT2D far{out + arc.off.x * std::cos(turn) - arc.off.y * std::sin(turn),
                            out + arc.off.x * std::sin(turn) + arc.off.y * std::cos(turn)};
        const bool farHit = picked(far);
        wrong += farHit ? 1 : 0;
        EXPECT_FALSE(farHit) << "its circle off the arc";
        // Released in every turn, before the drawing made for that turn goes out of scope.
        selector->Release();
      }
      std::printf("[ arc ends ] %s at %g: %d picks at the ends, %d missed; %d points off the arc picked\n", arc.name, out,
                  picks, missed, wrong);
    }
  }
}

// A window takes an entity only if all the points that stand for it are inside, and the border
// counts as inside. A line that merely crosses the window is not taken, and an entity without
// points is never taken, however large the window.
TEST(ICADStdEntitySelectorSelectEntity, WindowOfEveryKind) {
  // The triangle's window from (0.5, 0.5) to (3.5, 2.5) grows by 0.5 to (0, 0)-(4, 3), which just
  // holds it; with 3.4 it ends at 3.9 and misses the corner at 4. A hatch circle counts with its
  // full square: centre (5, 5) and rim (8, 5) give 2 to 8 both ways. Two circles of radius 1 about
  // (5, 5) and (20, 0) together need x from 4 to 21 and y from -1 to 6.
  RunSelectCases({
      {"PointOnTheBorder", Shape(kCADKindPoint, {{5, 5}}), Window({5, 0}, {9, 9}), kOk},
      {"PointOutside", Shape(kCADKindPoint, {{5, 5}}), Window({6, 0}, {9, 9}), kNo},
      {"LineBothEnds", Shape(kCADKindLine, {{0, 0}, {10, 0}}), Window({11, 1}, {-1, -1}), kOk},
      {"LineThroughItsMiddle", Shape(kCADKindLine, {{0, 0}, {10, 0}}), Window({3, -1}, {7, 1}), kNo},
      {"PolylineAllVertices", Polyline(kSquare, true), Window({0, 0}, {10, 10}), kOk},
      {"PolylineOneVertexOut", Polyline(kSquare, true), Window({0, 0}, {10, 9.9}), kNo},
      {"PolylineWithoutVertices", Polyline({}, false), Window({-100, -100}, {100, 100}), kNo},
      {"SplineByControlPoints", Spline({{0, 0}, {5, 5}, {10, 0}}), Window({0, 0}, {10, 5}), kOk},
      {"SplineWithoutPoints", Spline({}), Window({-100, -100}, {100, 100}), kNo},
      {"RectangleInside", Shape(kCADKindRect, kSquare), Window({0, 0}, {10, 10}), kOk},
      {"SquareCut", Shape(kCADKindSquare, kSquare), Window({1, 0}, {10, 10}), kNo},
      // The rim point's mirror images, not the circle's extent: the circle reaches x = 5.
      {"CircleByMirroredRimPoint", Shape(kCADKindCircle, {{0, 0}, {3, 4}}), Window({-3, -4}, {3, 4}), kOk},
      {"CircleMirrorOutside", Shape(kCADKindCircle, {{0, 0}, {3, 4}}), Window({-2.9, -4}, {3, 4}), kNo},
      {"ArcByTheSquareThroughP3", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {3, 4}}), Window({-3, -4}, {3, 4}),
       kOk},
      {"ArcSquareCut", Shape(kCADKindArc, {{5, 0}, {-5, 0}, {3, 4}}), Window({-3, -3.9}, {3, 4}), kNo},
      {"TriangleInTheEnlargedWindow", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}),
       Window({0.5, 0.5}, {3.5, 2.5}, 0.5), kOk},
      {"TriangleBeyondTheEnlargement", Shape(kCADKindTriangle, {{0, 0}, {4, 0}, {0, 3}}),
       Window({0.5, 0.5}, {3.4, 2.5}, 0.5), kNo},
      {"ConstructionLineNever", Shape(kCADKindXLine, {{0, 0}, {1, 1}}), Window({-9, -9}, {9, 9}), kNo},
      {"HatchPolygon", Hatch({{kSquare}}), Window({0, 0}, {10, 10}), kOk},
      {"HatchCircleBySquare", Hatch({{{{5, 5}, {8, 5}}, true}}), Window({2, 2}, {8, 8}), kOk},
      {"HatchCircleSquareCut", Hatch({{{{5, 5}, {8, 5}}, true}}), Window({2, 2}, {8, 7.9}), kNo},
      {"HatchTwoCirclesInOnePath", Hatch({{{{5, 5}, {6, 5}, {20, 0}, {21, 0}}, true}}),
       Window({4, -1}, {21, 6}), kOk},
      {"HatchLoneLastCentreIsAPoint", Hatch({{{{5, 5}, {6, 5}, {7, 7}}, true}}), Window({4, 4}, {7, 7}), kOk},
      {"HatchWithoutBoundary", Hatch({}), Window({-9, -9}, {9, 9}), kNo},
  });
}

TEST(ICADStdEntitySelectorSelectEntity, KindsWithoutATestAndBadRecords) {
  DrawingPtr drawing = MakeDrawing();
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  // Wide enough to hold anything near the origin, so a kNo below comes from the kind and not from
  // the geometry.
  CADSelectParams params = Window({-9, -9}, {9, 9});
  for (uint16_t kind : {kCADKindEllipse, kCADKindBlock, kCADKindInsert, kCADKindEllipseArc,
                        kCADKindFirstApplication, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(kind);
    // Only a header exists behind these records. The expected kNo, and not kInvalidArg, shows that
    // an unhandled kind is turned away as a miss even when its record has no body.
    CADEntityDataHdr header{};
    header.Size = sizeof header;
    header.Type = kind;
    EXPECT_EQ(selector->SelectEntity(&header, &params), kNo);
  }
  CADEntityDataHdr shortLine{};
  // One byte short of a line's record. Only the header is really there, so the size has to be
  // checked before the end points are read.
  shortLine.Size = sizeof(CADEntityData_Line) - 1;
  shortLine.Type = kCADKindLine;
  EXPECT_EQ(selector->SelectEntity(&shortLine, &params), kInvalidArg);
  EntityRef point = AddPoint(*drawing, {0, 0});
  // Proves that this entity and these parameters are good, so each refusal below comes from the
  // one argument spoilt in it.
  EXPECT_EQ(selector->SelectEntity(RecordOf(point.get()), &params), kOk);
  // The short size stays in place for the calls that follow; each of them has to answer
  // kInvalidArg.
  params.size = sizeof params - 1;
  EXPECT_EQ(selector->SelectEntity(RecordOf(point.get()), &params), kInvalidArg);
  EXPECT_EQ(selector->SelectEntity(RecordOf(point.get()), nullptr), kInvalidArg);
  EXPECT_EQ(selector->SelectEntity(nullptr, &params), kInvalidArg);
  selector->Release();
}

// -- Text ----------------------------------------------------------------------------------------------

// A pick or a window at a text whose box the target answers (`targetAnswer`) as `box`.
struct TTextCase {
  // targetAnswer is what the target returns when asked for the box, and answer is what the
  // selector must make of it.
  const char* name;
  CADSelectParams params;
  int32_t targetAnswer;
  int32_t answer;
};

// Sets the recorder to answer with the given box and runs each case against the same text. The
// target keeps the font of the last box request, which the caller can check afterwards.
void ExpectTextCases(ICADEntity* text, TRecordingDrawTarget& target, const T_POINT2D (&box)[4],
                     std::initializer_list<TTextCase> cases) {
  target.answersTextBox = true;
  std::copy(box, box + 4, target.textBox);
  // TextTarget takes the address of a pointer, not the pointer itself, so this variable has to
  // outlive every SelectEntity call below.
  Pictal::IGfxDrawTarget* targetVariable = AsGfxTarget(target);
  ICADDrawing* drawing = nullptr;
  ASSERT_EQ(text->GetDrawing(&drawing), kOk);
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  // GetDrawing handed out a reference of its own. It can go as soon as the selector is fetched,
  // because the calling test still holds the drawing.
  drawing->Release();
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    CADSelectParams params = c.params;
    params.TextTarget = &targetVariable;
    // The box stays filled in even when the target refuses, so a selector that ignored the answer
    // would still find a box to hit.
    target.textBoxAnswer = c.targetAnswer;
    EXPECT_EQ(selector->SelectEntity(RecordOf(text), &params), c.answer);
  }
  selector->Release();
}

TEST(ICADStdEntitySelectorSelectEntityText, InsideTheTargetsTurnedBox) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef text = AddShape(*drawing, kCADKindText, {{0, 0}, {4, 3}});
  auto& record = KindOf<CADEntityData_Text>(text.get());
  std::memset(record.FontFace, 'F', sizeof record.FontFace); // no terminator within the field
  record.FontHeight = 25;
  record.FontSize2 = 7;
  // More than twelve bits are set on purpose, so that the check of the flags below can tell
  // whether the upper ones are dropped.
  record.FontStyle = 0xABCDE;
  TRecordingDrawTarget target;
  const T_POINT2D box[4] = {{0, 0}, {4, 3}, {1, 7}, {-3, 4}}; // a 5 x 5 square turned, counterclockwise
  // The inside pick (0.5, 3.5) is the square's centre. (4, 0) lies within the square's upright
  // extent but 2.4 outside the side from (0, 0) to (4, 3), so testing the extent alone would
  // wrongly hit. The larger window grows by 0.5 to x from -3 to 4 and y from 0 to 7, exactly the
  // extent; the smaller one stops at 3.9.
  ExpectTextCases(text.get(), target, box,
                  {{"Inside", Pick({0.5, 3.5}, 0.1), kOk, kOk},
                   {"OutsideTheBoxNearP1P2", Pick({4, 0}, 0.1), kOk, kNo},
                   {"OnASide", Pick({2, 1.5}, 0.1), kOk, kOk},
                   {"BoxRefused", Pick({0.5, 3.5}, 0.1), kNotImplemented, kNo},
                   {"WindowEnlarged", Window({-2.5, 0.5}, {3.5, 6.5}, 0.5), kOk, kOk},
                   {"WindowTooSmall", Window({-2.5, 0.5}, {3.4, 6.5}, 0.5), kOk, kNo}});
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  EXPECT_EQ(target.lastTextBoxFont.size, sizeof target.lastTextBoxFont);
  // The field is full and has no terminator, so the copy must stop at 255 characters and end the
  // string itself.
  EXPECT_EQ(std::string(target.lastTextBoxFont.faceName), std::string(255, 'F'));
  EXPECT_EQ(target.lastTextBoxFont.height, 25);
  EXPECT_EQ(target.lastTextBoxFont.secondValue, 7);
  // Of the style 0xABCDE only the low twelve bits arrive: 0xABCDE & 0xFFF = 0xCDE.
  EXPECT_EQ(target.lastTextBoxFont.flags, 0xCDEu);
  CADSelectParams params = Pick({0.5, 3.5}, 0.1);
  // A target can be absent in two ways: no variable at all, or a variable that holds null. Both
  // are tried with the centre pick that hit above, so the missing target is the only cause of the
  // kNo.
  params.TextTarget = nullptr;
  EXPECT_EQ(selector->SelectEntity(RecordOf(text.get()), &params), kNo);
  Pictal::IGfxDrawTarget* noTarget = nullptr;
  params.TextTarget = &noTarget;
  EXPECT_EQ(selector->SelectEntity(RecordOf(text.get()), &params), kNo);
  selector->Release();
}

// A right-aligned or centred text's box lies away from its insertion point, where the user placed it and
// its grip is drawn: a pick there takes it, whatever the box, but a window still needs the whole box.
TEST(ICADStdEntitySelectorSelectEntityText, AtItsInsertionPointWhereverItsBox) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef text = AddShape(*drawing, kCADKindText, {{0, 0}, {4, 0}});
  TRecordingDrawTarget target;
  // Lies wholly to the left of the insertion point (0, 0), its nearest side 6 away, so a hit at
  // the origin cannot come from the box.
  const T_POINT2D box[4] = {{-10, 0}, {-6, 0}, {-6, 3}, {-10, 3}};
  // (0.06, -0.06) is 0.085 from the insertion point and hits at a tolerance of 0.1; (0.1, 0) is
  // exactly 0.1 away and misses. The record's second point, (4, 0), gets no such treatment. If the
  // target refuses the box, the insertion point still answers.
  ExpectTextCases(text.get(), target, box,
                  {{"OnTheInsertionPoint", Pick({0, 0}, 0.1), kOk, kOk},
                   {"WithinTheTolerance", Pick({0.06, -0.06}, 0.1), kOk, kOk},
                   {"JustBeyondIt", Pick({0.1, 0}, 0.1), kOk, kNo},
                   {"OnTheDirectionPoint", Pick({4, 0}, 0.1), kOk, kNo},
                   {"InTheBox", Pick({-8, 1}, 0.1), kOk, kOk},
                   {"InsertionPointWithTheBoxRefused", Pick({0, 0}, 0.1), kNotImplemented, kOk},
                   {"WindowAroundTheInsertionPointOnly", Window({-1, -1}, {5, 1}, 0.1), kOk, kNo}});
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  CADSelectParams params = Pick({0, 0}, 0.1);
  params.TextTarget = nullptr;
  EXPECT_EQ(selector->SelectEntity(RecordOf(text.get()), &params), kNo) << "no target: texts are never hit";
  selector->Release();
}

// -- Hatch pick --------------------------------------------------------------------------------------------

TEST(ICADStdEntitySelectorSelectEntityHatch, HandsTheRegistryTheFigureAndRestoresItsReferences) {
  // Starts with one reference, which belongs to this test and is released at its end. It keeps the
  // registry usable for the checks whatever the drawing does with its own.
  auto* registry = new TNamedHatchRegistry({"L45"});
  registry->proxyAnswer = kOk;
  DrawingPtr drawing = MakeDrawing();
  drawing->SetHatchRegistry(registry); // the drawing's reference; ours is the first holder's
  // Path 0 is the square with four vertices and path 1 a circle given by two, so the figure has 2
  // paths and 6 points.
  EntityRef entity = Hatch({{kSquare}, {{{5, 5}, {6, 5}}, true}})(*drawing);
  ICADEntityHatch* hatch = HatchOf(entity.get());
  // Written in lower case while the registry knows L45: the check of defId below passes only if
  // the name is found regardless of case.
  hatch->SetHatchName("l45");
  // Mode, scale and angle get values that a zeroed record would not hold, so a field left uncopied
  // shows up in the comparison.
  hatch->SetHatchFillMode(Stripel::kHatchFillCutFlagged);
  hatch->SetHatchScaleFactor(2.5);
  hatch->SetHatchAngle(0.75);
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  // Taken after the selector is fetched, so that whatever references exist by then belong to the
  // baseline. Each SelectEntity call must come back to this count, also when the registry misses
  // or fails.
  const uint32_t references = registry->GetRefCount();
  CADSelectParams params = Pick({1, 2}, 0.25);
  EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &params), kOk);
  EXPECT_EQ(registry->GetRefCount(), references);
  const auto& call = registry->LastProxyCall();
  EXPECT_EQ(call.refCount, references + 1) << "held for the call";
  const Stripel::HatchFigureParms& p = call.parms;
  EXPECT_EQ(p.size, sizeof p);
  EXPECT_EQ(p.defId, registry->IdOf("L45"));
  EXPECT_EQ(p.pathCount, 2u);
  EXPECT_EQ(p.pointCount, 6u);
  // The points are not passed as an array. The registry pulls them one at a time through
  // pointProc, with the entity's record as its user value, so that record must stay in place
  // during the call.
  EXPECT_EQ(p.points, nullptr);
  EXPECT_NE(p.pointProc, nullptr);
  EXPECT_EQ(p.pointUser, reinterpret_cast<uintptr_t>(RecordOf(entity.get())));
  // A pick draws nothing, so the figure carries no draw callback and its clip rectangle stays
  // empty.
  EXPECT_EQ(p.drawProc, nullptr);
  EXPECT_EQ(p.drawUser, 0u);
  EXPECT_EQ(p.fillMode, Stripel::kHatchFillCutFlagged);
  EXPECT_EQ(p.basePoint, (T_POINT2D{0, 0}));
  EXPECT_EQ(p.scale, 2.5);
  EXPECT_EQ(p.angle, 0.75);
  EXPECT_EQ(p.clipRect.xMin, 0.0);
  EXPECT_EQ(p.clipRect.yMin, 0.0);
  EXPECT_EQ(p.clipRect.xMax, 0.0);
  EXPECT_EQ(p.clipRect.yMax, 0.0);
  EXPECT_EQ(p.progressProc, nullptr);
  EXPECT_EQ(p.progressUser, 0u);
  EXPECT_EQ(p.minSpacing, 1e-7);
  EXPECT_EQ(p.minPatternLength, 1e-7);
  EXPECT_EQ(p.flags, 0);
  EXPECT_EQ(p.segmentCount, 0u);
  EXPECT_EQ(call.tolerance, 0.25);
  EXPECT_EQ(call.point, (T_POINT2D{1, 2}));
  // The recorder pulls the points during the call; this is the answer it got, and the list
  // compared below is what came through.
  EXPECT_EQ(call.pullAnswer, kOk);
  ASSERT_EQ(call.points.size(), 6u);
  // Compares each pulled point with the vertex the hatch itself returns for that index, so order,
  // path and kind must all survive. The flag is worked out separately: indices 0 to 3 are the
  // square and carry 0, while 4 and 5 are the circle and carry 1.
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CADEntityHatchPathVertex v{};
    v.size = sizeof v;
    hatch->GetPathVertex(i, &v);
    EXPECT_EQ(call.points[i].path, v.path);
    EXPECT_EQ(call.points[i].kind, v.kind);
    EXPECT_EQ(call.points[i].flag, i < 4 ? 0 : 1) << "mode 6 cuts the paths after the first";
    EXPECT_EQ(call.points[i].x, v.point.x);
    EXPECT_EQ(call.points[i].y, v.point.y);
  }

  struct Case {
    const char* name;
    const char* pattern;
    int32_t proxyAnswer;
    int32_t answer;
  };
  // Whatever the registry answers other than kOk becomes a plain kNo, also an error such as
  // kInvalidArg. The last two rows set it to kOk, so their kNo has to be decided before the
  // registry is asked.
  const Case cases[] = {{"RegistryMisses", "L45", kNo, kNo},
                        {"RegistryFails", "L45", kInvalidArg, kNo},
                        {"UnknownPattern", "NONE", kOk, kNo},
                        {"SolidFillIsNeverPicked", "", kOk, kNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hatch->SetHatchName(c.pattern);
    registry->proxyAnswer = c.proxyAnswer;
    const uint32_t calls = registry->ProxyCalls();
    EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &params), c.answer);
    // Compares the text and not the pointers, since one side is a std::string. Only the rows with
    // the known pattern may raise the call count; for the others a call would be an error even if
    // the final answer were right.
    EXPECT_EQ(registry->ProxyCalls(), calls + (c.pattern == std::string("L45") ? 1 : 0));
    EXPECT_EQ(registry->GetRefCount(), references);
  }
  EXPECT_EQ(hatch->Clear(), kOk);
  // The last row left another name behind. With L45 back in place and the registry still set to
  // answer kOk, only the missing boundary can explain the kNo.
  hatch->SetHatchName("L45");
  EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &params), kNo) << "no boundary";
  selector->Release();
  registry->Release();
}

// "L45": lines at 45 degrees through the origin, 1 apart: y - x = k sqrt 2.
const char* const kL45 = "*L45\n45, 0,0, 0,1\n";

// The distance from p to the nearest line y - x = k sqrt 2.
double DistanceToL45(T_POINT2D p) {
  // Offset of p across the lines, in units of their spacing of 1, so the lines lie at whole
  // numbers. For (1, 2) it is 0.707; the nearest line is number 1, at a distance of 0.293.
  const double u = (p.y - p.x) / kSqrt2;
  return std::fabs(u - std::round(u));
}

// The square (0.25, 0)-(10.25, 10): no line passes through a corner.
const Points kShiftedSquare = {{0.25, 0}, {10.25, 0}, {10.25, 10}, {0.25, 10}};

TEST(ICADStdEntitySelectorSelectEntityHatch, RealRegistryHitsExactlyNearThePatternLines) {
  TPatternRegistry registry(kL45);
  DrawingPtr drawing = MakeDrawing();
  drawing->SetHatchRegistry(registry.get());
  EntityRef entity = Hatch({{kShiftedSquare}})(*drawing);
  HatchOf(entity.get())->SetHatchName("L45");
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  std::mt19937_64 random(28);
  // Picks stay 0.2 inside the square, as far as the largest tolerance. A pattern line within reach
  // then has its nearest point inside the square too, so the closed form holds without regard to
  // where the chords end.
  std::uniform_real_distribution<double> x(0.25 + 0.2, 10.25 - 0.2), y(0.2, 9.8), tolerance(0.01, 0.2);
  int hits = 0, checked = 0;
  for (int i = 0; i < 2000; ++i) {
    CADSelectParams params = Pick({x(random), y(random)}, tolerance(random));
    const double d = DistanceToL45(params.Pt1);
    // Within a millionth of the tolerance rounding could decide either way, so these picks are
    // left out. That also makes the choice between < and <= below of no account.
    if (std::fabs(d - params.Tolerance) < 1e-6) continue;
    SCOPED_TRACE(testing::Message() << params.Pt1.x << "," << params.Pt1.y << " t " << params.Tolerance);
    const int32_t answer = selector->SelectEntity(RecordOf(entity.get()), &params);
    EXPECT_EQ(answer, d <= params.Tolerance ? kOk : kNo) << d;
    hits += answer == kOk;
    ++checked;
  }
  // With tolerances of 0.105 on average about a fifth of the picks should hit; a twentieth is the
  // floor that shows both answers were really tried.
  EXPECT_GT(hits, checked / 20);
  // (12, 12) lies exactly on the pattern line y = x but outside the square, so only the boundary
  // can make it miss.
  CADSelectParams outside = Pick({12, 12}, 0.2);
  EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &outside), kNo);
  selector->Release();
}

// A boundary made of a single circle has just two vertices, too few for a polygon, and must still
// count as an area that can be hatched and picked.
TEST(ICADStdEntitySelectorSelectEntityHatch, AOneCircleHatchIsPicked) {
  TPatternRegistry registry(kL45);
  DrawingPtr drawing = MakeDrawing();
  drawing->SetHatchRegistry(registry.get());
  EntityRef entity = Hatch({{{{5, 5}, {8, 5}}, true}})(*drawing);
  HatchOf(entity.get())->SetHatchName("L45");
  ICADEntitySelector* selector = nullptr;
  ASSERT_EQ(drawing->GetEntitySelector(&selector), kOk);
  // The circle has its centre at (5, 5) and radius 3. The centre lies on the line y = x; the
  // second pick is 0.71 above it, still inside the circle but halfway between two lines, 0.5 from
  // each.
  CADSelectParams onLine = Pick({5, 5}, 0.05), between = Pick({5, 5 + kSqrt2 / 2}, 0.05);
  EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &onLine), kOk);
  EXPECT_EQ(selector->SelectEntity(RecordOf(entity.get()), &between), kNo);
  selector->Release();
}

// -- The hatch drawn
// ------------------------------------------------------------------------------------------

TEST(ICADStdDrawingRendererHatch, ModeSixHatchOfTwoBoundaryEntitiesReachesTheTarget) {
  auto* registry = new TNamedHatchRegistry({"L45", "SOLID"});
  DrawingPtr drawing = MakeDrawing();
  drawing->SetHatchRegistry(registry);
  // The drawing took its own reference in SetHatchRegistry, so the test gives up its one here. The
  // pointer stays usable below only because the drawing lives to the end of the test.
  registry->Release();
  AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
  EntityRef entity = NewEntity(*drawing, kCADKindHatch);
  ICADEntityHatch* hatch = HatchOf(entity.get());
  EntityRef square = AddPolyline(*drawing, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  EntityRef disc = AddShape(*drawing, kCADKindCircle, {{5, 5}, {7, 5}});
  // The order of the two calls decides the paths: the square becomes path 0 and the disc path 1,
  // the one that mode 6 marks as a hole.
  ASSERT_EQ(hatch->AddPathEntity(square.get(), 0, nullptr), kOk);
  ASSERT_EQ(hatch->AddPathEntity(disc.get(), 0, nullptr), kOk);
  hatch->SetHatchFillMode(Stripel::kHatchFillCutFlagged);
  hatch->SetHatchScaleFactor(2);
  hatch->SetHatchAngle(0.5);
  for (const char* name : {"L45", ""}) {
    SCOPED_TRACE(name);
    hatch->SetHatchName(name);
    TRecordingDrawTarget target;
    ASSERT_EQ(drawing->DisplayEntityTo(entity.get(), &target), kOk);
    std::vector<TDrawCall> hatchCalls;
    // Keeps BeginHatch and whatever follows it in the enumeration, so this filter depends on the
    // order of TDrawOp: an operation added after BeginHatch would be counted as well.
    for (const TDrawCall& call : target.calls)
      if (call.op >= TDrawOp::BeginHatch) hatchCalls.push_back(call);
    // One begin, seven vertices and one end.
    ASSERT_EQ(hatchCalls.size(), 9u);
    EXPECT_EQ(target.calls.front().op, TDrawOp::BeginGroup);
    EXPECT_EQ(target.calls.back().op, TDrawOp::EndGroup);
    EXPECT_EQ(hatchCalls[0].pattern, registry->IdOf(name[0] == '\0' ? "SOLID" : name));
    EXPECT_EQ(hatchCalls[0].value, 6);
    EXPECT_EQ(hatchCalls[0].a, 2.0);
    EXPECT_EQ(hatchCalls[0].b, 0.5);
    // The closed square arrives with its first corner repeated, which makes five vertices for path
    // 0. The disc adds its centre and a rim point as path 1, so the change of path, kind and hole
    // comes at index 5.
    const T_POINT2D expected[7] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 5}, {7, 5}};
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      const TDrawCall& v = hatchCalls[1 + i];
      EXPECT_EQ(v.op, TDrawOp::HatchVertex);
      EXPECT_EQ(v.value, i < 5 ? 0 : 1) << "path";
      EXPECT_EQ(v.value2, i < 5 ? 0 : 1) << "kind";
      EXPECT_EQ(v.value3, i < 5 ? 0 : 1) << "hole";
      EXPECT_EQ(v.p[0], expected[i]);
    }
    EXPECT_EQ(hatchCalls[8].op, TDrawOp::EndHatch);
  }
}

// Joins the registry's own hatching to the renderer's two callbacks without a drawing call between
// them: one callback feeds it the entity's vertices, the other turns each piece it produces into a
// line on the recording target.
TEST(ICADStdDrawingRendererHatch, SoftwareHatchingDrawsTheL45ChordsOfTheSquare) {
  TPatternRegistry registry(kL45);
  DrawingPtr drawing = MakeDrawing();
  EntityRef entity = Hatch({{kShiftedSquare}})(*drawing);
  TRecordingDrawTarget target;
  // Both callbacks get the address of this record as their user value, so it must live until
  // HatchFigure returns.
  TRenderEntityParms render{entity.get(), RecordOf(entity.get()), &target};
  Stripel::HatchFigureParms figure{};
  figure.size = sizeof figure;
  figure.defId = registry.IdOf("L45");
  figure.pathCount = 1;
  figure.pointCount = 4;
  figure.pointProc = ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc;
  figure.pointUser = reinterpret_cast<uintptr_t>(&render);
  figure.drawProc = ICADStdDrawingRendererImp::RenderHatchEntityDrawProc;
  figure.drawUser = reinterpret_cast<uintptr_t>(&render);
  figure.scale = 1.0;
  // Far larger than the square, so the clip rectangle cuts no chord and the lengths depend on the
  // boundary alone.
  figure.clipRect = {-100, -100, 100, 100};
  ASSERT_EQ(registry.get()->HatchFigure(&figure), kOk);
  // Every line y - x = c with c = k sqrt 2 crossing the square, once, with its chord's length.
  std::vector<int> seen;
  for (const TDrawCall& call : target.calls) {
    ASSERT_EQ(call.op, TDrawOp::Line);
    // Takes the mean of y - x over both ends to find the line's number k; the two checks below
    // then hold each end to that line by itself.
    const double c = ((call.p[0].y - call.p[0].x) + (call.p[1].y - call.p[1].x)) / 2;
    const int k = static_cast<int>(std::lround(c / kSqrt2));
    SCOPED_TRACE(k);
    EXPECT_NEAR(call.p[0].y - call.p[0].x, k * kSqrt2, 1e-9);
    EXPECT_NEAR(call.p[1].y - call.p[1].x, k * kSqrt2, 1e-9);
    const double length = std::hypot(call.p[1].x - call.p[0].x, call.p[1].y - call.p[0].y);
    // Inside the square y - x runs from -10.25 to 9.75, and a chord shrinks as its line moves away
    // from the diagonal. For k = 0 the line y = x enters at (0.25, 0.25) and leaves at (10, 10), a
    // length of 9.75 sqrt 2 = 13.79.
    EXPECT_NEAR(length, (10 - std::fabs(k * kSqrt2 + 0.25)) * kSqrt2, 1e-9);
    seen.push_back(k);
  }
  // The order in which the lines are drawn is left open, so they are sorted first. A line drawn
  // twice, or split into two pieces, would leave its k in the list twice and fail the comparison.
  std::sort(seen.begin(), seen.end());
  std::vector<int> expected;
  // At k = 6 the sum is 8.74 and at k = -7 it is -9.65, both within 10; k = 7 gives 10.15 and k =
  // -8 gives -11.06, so exactly these 14 lines cross the square.
  for (int k = -7; k <= 6; ++k) expected.push_back(k); // |k sqrt 2 + 0.25| < 10
  EXPECT_EQ(seen, expected);
}

// -- Through the drawing ------------------------------------------------------------------------------------

TEST(ICADDrawingSelect, ThePickOfTheProgramSelectsEverythingUnderThePoint) {
  DrawingPtr drawing = MakeDrawing();
  AddLayer(*drawing, "open", kCADLayerVisible | kCADLayerPrintable);
  EntityRef line = AddLine(*drawing, {0, 5}, {10, 5});
  EntityRef circle = AddShape(*drawing, kCADKindCircle, {{5, 0}, {5, 5}});
  EntityRef polyline = AddPolyline(*drawing, kSquare, true);
  EntityRef far = AddPoint(*drawing, {50, 50});
  EntityRef triangle = AddShape(*drawing, kCADKindTriangle, {{0, 0}, {10, 0}, {5, 9}});
  const double zoom = 2.0;
  TRecordingDrawTarget target;
  Pictal::IGfxDrawTarget* window = AsGfxTarget(target);
  // The tolerance is 3 / 2 = 1.5 in the drawing. From (5, 5.5) the line and the circle of radius 5
  // about (5, 0) are each 0.5 away and the triangle covers the point. The square's nearest side is
  // 4.5 away, so the polyline stays out.
  CADSelectParams params = Pick({5, 5.5}, 3 / zoom);
  params.TextTarget = &window;
  params.SelectMode = 1;
  params.KeepSelection = 1;
  params.AllCandidates = 1;
  EXPECT_EQ(drawing->Select(&params), kOk);
  // The selection is compared in the order in which the entities were added.
  EXPECT_EQ(SelectionOf(*drawing),
            (std::vector{RecordOf(line.get()), RecordOf(circle.get()), RecordOf(triangle.get())}));
  EXPECT_EQ(params.ChangedCount, 3u);
  EXPECT_EQ(params.AllCandidates, 1u);
  // At (0.2, 5) the polyline's left side is 0.2 away and the line passes right through, while the
  // circle is 1.9 away and the triangle does not cover the point. The line, already selected, must
  // not be switched off, and the circle and triangle stay only because KeepSelection is set, which
  // makes four.
  CADSelectParams onEdge = Pick({0.2, 5}, 3 / zoom);
  onEdge.SelectMode = 1;
  onEdge.KeepSelection = 1;
  onEdge.AllCandidates = 1;
  EXPECT_EQ(drawing->Select(&onEdge), kOk);
  EXPECT_EQ(SelectionOf(*drawing).size(), 4u) << "the polyline joins, the others stay";
}

} // namespace
} // namespace Planora::Testing
