#include "Fundal/testing/NewFailure.h"
#include "Planora/CADFigureSize.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <string>
#include <vector>

namespace Planora {
namespace {

using namespace Testing;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

struct TFigure {
  uint32_t kind;
  Points points;
  bool closed = false;
};

EntityRef Make(ICADDrawing& drawing, const TFigure& figure) {
  if (figure.kind == kCADKindPolyline) return AddPolyline(drawing, figure.points, figure.closed);
  if (figure.kind == kCADKindSpline) return AddSpline(drawing, figure.points, figure.closed);
  return AddShape(drawing, figure.kind, figure.points);
}

struct TSizeCase {
  const char* name;
  TFigure figure;       // relative to the place
  TCADPointsEdit edit;  // relative to the place (a stretch's delta as it stands)
  double click;         // the precision of a click, 0 for typed points
  bool noSize;
};

TCADPointsEdit Grip(uint32_t grip, T_POINT2D to) { return TCADPointsEdit::Grip(grip, to); }
TCADPointsEdit Stretch(T_POINT2D a, T_POINT2D b, T_POINT2D delta) {
  return TCADPointsEdit::Stretch(a, b, delta);
}

// The line (0, 0)-(10, 0) (grips 0, 1 its middle, 2), the rectangle (0, 0)-(20, 10) (corners 0-3 from
// (0, 0) through (0, 10), centre grip 4, edge grips 5-8 from the edge V0-V1), the arc (0, 0), (10, 0)
// through (5, 5), the circle about (0, 0) through (5, 0) (centre grip 0, quadrants 1-4).
const TFigure kLine{kCADKindLine, {{0, 0}, {10, 0}}};
const TFigure kRect{kCADKindRect, {{0, 0}, {0, 10}, {20, 10}, {20, 0}}};
const TFigure kSquare{kCADKindSquare, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
const TFigure kArc{kCADKindArc, {{0, 0}, {10, 0}, {5, 5}}};
const TFigure kTriangle{kCADKindTriangle, {{0, 0}, {10, 0}, {5, 5}}};
const TFigure kCircle{kCADKindCircle, {{0, 0}, {5, 0}}};
const TFigure kOpen{kCADKindPolyline, {{0, 0}, {10, 0}, {10, 10}}};
const TFigure kClosed{kCADKindPolyline, {{0, 0}, {10, 0}, {10, 10}}, true};

const TSizeCase kCases[] = {
    {"LineEndOntoTheOther", kLine, Grip(0, {10, 0}), 0, true},
    {"LineEndAMillimetreFromTheOther", kLine, Grip(0, {9.999, 0}), 0, false},
    {"LineEndWithinAClickOfTheOther", kLine, Grip(0, {9.6, 0.2}), 0.5, true},
    {"LineEndAClickFromTheOther", kLine, Grip(0, {9.4, 0}), 0.5, false},
    {"LineMiddleOntoAnEnd", kLine, Grip(1, {10, 0}), 0, false},
    {"LineStretchedEndOntoTheOther", kLine, Stretch({-1, -1}, {1, 1}, {10, 0}), 0, true},
    {"LineStretchedWhole", kLine, Stretch({-1, -1}, {11, 1}, {-10, 0}), 0, false},
    {"ConstructionLinePointOntoTheOther", {kCADKindXLine, {{0, 0}, {10, 0}}}, Grip(2, {0, 0}), 0, true},
    {"CircleQuadrantOntoTheCentre", kCircle, Grip(1, {0, 0}), 0, true},
    {"CircleQuadrantInward", kCircle, Grip(1, {0.001, 0}), 0, false},
    {"CircleCentreMoved", kCircle, Grip(0, {5, 0}), 0, false},
    {"ArcPointOntoTheChord", kArc, Grip(2, {5, 0}), 0, true},
    {"ArcPointWithinAClickOfTheChord", kArc, Grip(2, {3, 0.3}), 0.5, true},
    {"ArcPointOffTheChord", kArc, Grip(2, {3, 0.001}), 0, false},
    {"ArcEndOntoTheOther", kArc, Grip(0, {10, 0}), 0, true},
    {"ArcEndStretchedOntoTheOther", kArc, Stretch({-1, -1}, {1, 1}, {10, 0}), 0, true},
    {"TriangleVertexOntoTheOppositeSide", kTriangle, Grip(2, {7, 0}), 0, true},
    {"TriangleVertexBeyondTheSide", kTriangle, Grip(2, {7, -0.01}), 0, false},
    {"RectangleCornerOntoTheCentre", kRect, Grip(0, {10, 5}), 0, true},
    {"RectangleCornerOntoTheCentresVertical", kRect, Grip(0, {10, 1}), 0, true},
    {"RectangleCornerOntoItsNeighbour", kRect, Grip(0, {0, 10}), 0, false},
    {"RectangleEdgeOntoTheOppositeEdge", kRect, Grip(5, {20, 5}), 0, true},
    {"RectangleEdgeHalfWay", kRect, Grip(5, {10, 5}), 0, false},
    {"RectangleCentreMoved", kRect, Grip(4, {0, 0}), 0, false},
    {"RectangleStretchedMovesWhole", kRect, Stretch({-1, -1}, {1, 1}, {20, 0}), 0, false},
    {"SquareCornerOntoTheCentresLine", kSquare, Grip(0, {5, 2}), 0, true},
    {"SquareCornerInward", kSquare, Grip(0, {3, 2}), 0, false},
    {"PolylineVertexOntoTheNext", kOpen, Grip(1, {10, 10}), 0, true},
    {"PolylineLastVertexOntoTheFirstOpen", kOpen, Grip(2, {0, 0}), 0, false},
    {"PolylineLastVertexOntoTheFirstClosed", kClosed, Grip(2, {0, 0}), 0, true},
    {"PolylineVertexStretchedOntoTheNext", kOpen, Stretch({9, 9}, {11, 11}, {0, -10}), 0, true},
    {"PolylineStretchedAlong", kOpen, Stretch({9, 9}, {11, 11}, {0, 5}), 0, false},
    {"PolylineRepeatedVertexDrawnBeforeStaysEditable",
     {kCADKindPolyline, {{0, 0}, {0, 0}, {10, 0}}},
     Grip(2, {20, 0}),
     0,
     false},
    {"SplinePointOntoTheNext",
     {kCADKindSpline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
     Grip(1, {0, 0}),
     0,
     true},
    {"TextHasNoRule", {kCADKindText, {{0, 0}, {10, 0}}}, Grip(0, {10, 0}), 0, false},
    {"PointHasNoRule", {kCADKindPoint, {{0, 0}}}, Grip(0, {10, 0}), 0, false},
};

// Every kind at the offsets 0 and (5e5, 5e6), at 1 unit a unit and at a millimetre a unit (a millimetre
// detail far out on a national grid): judged alike, the entity left as it was.
TEST(CADEditLeavesNoSize, JudgesEveryKindsFigureOnTheEditedPoints) {
  struct TPlace {
    T_POINT2D offset;
    double unit;
  };
  const TPlace places[] = {{{0, 0}, 1}, {{5e5, 5e6}, 1}, {{0, 0}, 1e-3}, {{5e5, 5e6}, 1e-3}};
  for (const TPlace& place : places) {
    const auto at = [&](T_POINT2D p) {
      return T_POINT2D{place.offset.x + place.unit * p.x, place.offset.y + place.unit * p.y};
    };
    for (const TSizeCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(place.offset.x) + ", " +
                   std::to_string(place.offset.y) + "), unit " + std::to_string(place.unit));
      DrawingPtr drawing = MakeDrawing();
      TFigure figure = c.figure;
      for (T_POINT2D& p : figure.points) p = at(p);
      EntityRef entity = Make(*drawing, figure);
      const uint32_t count = static_cast<uint32_t>(figure.points.size());
      const Points before = PointsOf(entity.get(), count);
      ASSERT_EQ(before, figure.points);
      TCADPointsEdit edit = c.edit;
      edit.to = at(edit.to);
      edit.corner1 = at(edit.corner1);
      edit.corner2 = at(edit.corner2);
      edit.delta = {place.unit * edit.delta.x, place.unit * edit.delta.y};
      bool noSize = !c.noSize;
      ASSERT_EQ(EditLeavesNoSize(*entity.get(), edit, place.unit * c.click, &noSize), kOk);
      EXPECT_EQ(noSize, c.noSize);
      EXPECT_EQ(PointsOf(entity.get(), count), before) << "the entity is not changed";
      EXPECT_EQ(RecordOf(entity.get())->EntityIntf, entity.get());
    }
  }
}

// A scale about the figure's corner judged on the figure it would give, every kind at the four places of
// the table above: a factor leaves a figure without size where it brings its parts within the rounding
// of their coordinates (about 4e-9 at 5e6, 9e-16 near 0), or throws its points past the largest double;
// figures 5 to 20 units across. The factors are far enough from those bounds that rounding cannot decide.
TEST(CADEditLeavesNoSize, AScaleIsJudgedOnTheFigureItWouldGive) {
  struct TPlace {
    const char* name;
    T_POINT2D offset;
    double unit;
  };
  const TPlace places[] = {{"origin, units", {0, 0}, 1},
                           {"national grid, units", {5e5, 5e6}, 1},
                           {"origin, millimetres", {0, 0}, 1e-3},
                           {"national grid, millimetres", {5e5, 5e6}, 1e-3}};
  struct TFactorRow {
    double factor;
    bool noSize[4]; // at each place
  };
  const TFactorRow rows[] = {
      {2, {false, false, false, false}},          {0.5, {false, false, false, false}},
      {1e-3, {false, false, false, false}},       {1e-8, {false, false, false, true}},
      {1e-12, {false, true, false, true}},        {1e-20, {true, true, true, true}},
      {1e-300, {true, true, true, true}},         {5e-324, {true, true, true, true}},
      {1e300, {false, false, false, false}},      {1e308, {true, true, false, false}},
  };
  const TFigure figures[] = {kLine,   kRect,  kSquare, kArc,
                             kTriangle, kCircle, kOpen, kClosed,
                             {kCADKindSpline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}};
  // Texts and points have no rule; a scale leaves a construction line, which has no ends, as it is.
  const TFigure noRule[] = {{kCADKindText, {{0, 0}, {10, 0}}}, {kCADKindPoint, {{0, 0}}},
                            {kCADKindXLine, {{0, 0}, {10, 0}}}};
  for (size_t k = 0; k < std::size(places); ++k) {
    const TPlace& place = places[k];
    const auto at = [&](T_POINT2D p) {
      return T_POINT2D{place.offset.x + place.unit * p.x, place.offset.y + place.unit * p.y};
    };
    const auto judge = [&](const TFigure& shape, double factor) {
      DrawingPtr drawing = MakeDrawing();
      TFigure figure = shape;
      for (T_POINT2D& p : figure.points) p = at(p);
      EntityRef entity = Make(*drawing, figure);
      const Points before = PointsOf(entity.get(), static_cast<uint32_t>(figure.points.size()));
      bool noSize = false;
      EXPECT_EQ(EditLeavesNoSize(*entity.get(), TCADPointsEdit::Scale(place.offset, factor), 0, &noSize), kOk);
      EXPECT_EQ(PointsOf(entity.get(), static_cast<uint32_t>(figure.points.size())), before);
      return noSize;
    };
    for (const TFactorRow& row : rows) {
      for (const TFigure& figure : figures) {
        SCOPED_TRACE(std::string(place.name) + ", kind " + std::to_string(figure.kind) + ", factor " +
                     std::to_string(row.factor));
        EXPECT_EQ(judge(figure, row.factor), row.noSize[k]);
      }
      for (const TFigure& figure : noRule) EXPECT_FALSE(judge(figure, row.factor)) << "kind " << figure.kind;
    }
  }
}

// Typed points are known to their rounding: a point a few spacings of doubles from the other end at
// 5e6 coincides with it; one 10 nm away does not.
TEST(CADEditLeavesNoSize, TypedPointsAreKnownToTheirRounding) {
  DrawingPtr drawing = MakeDrawing();
  const T_POINT2D a{5e5, 5e6}, b{5e5 + 0.01, 5e6};
  EntityRef line = AddLine(*drawing, a, b);
  bool noSize = false;
  ASSERT_EQ(
      EditLeavesNoSize(*line.get(), TCADPointsEdit::Grip(0, {std::nextafter(b.x, 0.0), b.y}), 0, &noSize),
      kOk);
  EXPECT_TRUE(noSize);
  ASSERT_EQ(EditLeavesNoSize(*line.get(), TCADPointsEdit::Grip(0, {b.x - 1e-8, b.y}), 0, &noSize), kOk);
  EXPECT_FALSE(noSize);
}

TEST(CADEditLeavesNoSize, AnswersItsCodes) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {0, 0}, {10, 0});
  EntityRef polyline = AddPolyline(*drawing, {{0, 0}, {10, 0}});
  bool noSize = true;
  EXPECT_EQ(EditLeavesNoSize(*line.get(), TCADPointsEdit::Grip(0, {1, 1}), 0, nullptr), kInvalidArg);
  EXPECT_EQ(EditLeavesNoSize(*line.get(), TCADPointsEdit::Grip(9, {1, 1}), 0, &noSize), kInvalidArg);
  EXPECT_FALSE(noSize);
  noSize = true;
  EXPECT_EQ(EditLeavesNoSize(*polyline.get(), TCADPointsEdit::Grip(2, {1, 1}), 0, &noSize), kInvalidArg);
  EXPECT_FALSE(noSize);
  // The copy's entity object is the only allocation: its failure answers kOutOfMemory and judges nothing.
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
    return EditLeavesNoSize(*line.get(), TCADPointsEdit::Grip(0, {5, 0}), 0, &noSize);
  });
  EXPECT_EQ(PointsOf(line.get(), 2), (Points{{0, 0}, {10, 0}}));
}

}  // namespace
}  // namespace Planora
