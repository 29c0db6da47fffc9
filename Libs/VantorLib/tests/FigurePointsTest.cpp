// The one walk over the points that tell where a figure lies, every kind alike, and the judgement of a
// figure by it: each vertex in the image and in the world, and where a kind reaches past its vertices
// (a circle's and a hatch's circle path's centre +- radius, an arc's centre and centre +- radius), within
// what a project holds (1E15). Near-limit figures are given with exact values, so each row's answer is
// clear-cut; the same figures at a survey's offset judge alike.
#include "VantorLib/FigurePoints.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorLibTestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::T_POINT2D;
using TVertices = std::vector<VS_VANTORVECTORVERTEX>;

constexpr double kLimit = kMaxWorldCoordinate;

// A vertex whose world point is its image point moved by `offset` (as a survey's grid puts it).
VS_VANTORVECTORVERTEX FigureVertex(const T_POINT2D& image, const T_POINT2D& offset, uint16_t segment = 0,
                             uint32_t path = 0) {
  return {image, {image.x + offset.x, image.y + offset.y, 0}, path, segment, 0};
}

struct TFigureRow {
  const char* name;
  int32_t kind;
  std::vector<T_POINT2D> image;  // the vertices' image points; world = image + offset
  bool usable;
  uint16_t segment = 0;          // every vertex's (a hatch's circle path: 1)
};

// Vertices within the limit by a margin the offsets cannot take away (1e9).
const TFigureRow kRows[] = {
    {"LineWithin", kVectorLine, {{-9e14, 1}, {9e14, 2}}, true},
    {"LineEndPast", kVectorLine, {{0, 0}, {kLimit * 1.5, 0}}, false},
    {"PolylineWithin", kVectorPolyline, {{0, 0}, {5e14, 5e14}, {-5e14, 9e14}}, true},
    {"PolygonVertexNaN", kVectorPolygon, {{0, 0}, {1, kNaN}, {2, 0}}, false},
    {"RectangleWithin", kVectorRectangle, {{0, 0}, {0, 9e14}, {9e14, 9e14}, {9e14, 0}}, true},
    {"SquareCornerPast", kVectorSquare, {{0, 0}, {0, 2e15}, {2e15, 2e15}, {2e15, 0}}, false},
    // Centre 0, rim 9e14 away: reaches +-9e14.
    {"CircleReachWithin", kVectorCircle, {{0, 0}, {9e14, 0}}, true},
    // Both points within, the radius 1.2e15: the far side of the circle lies at 1.8e15.
    {"CircleReachPast", kVectorCircle, {{6e14, 0}, {-6e14, 0}}, false},
    // Three points of a circle of radius 10 about (0, 0): start, end, the point between.
    {"ArcWithin", kVectorArc, {{10, 0}, {-10, 0}, {0, 10}}, true},
    // Three points 1 off one line 2e9 long: the centre lies about 5e17 away.
    {"ArcNearlyStraight", kVectorArc, {{0, 0}, {2e9, 0}, {1e9, 1}}, false},
    // Exactly on one line: no circle, only the points.
    {"ArcStraight", kVectorArc, {{0, 0}, {2e14, 0}, {1e14, 0}}, true},
    {"TextDirectionPast", kVectorText, {{0, 0}, {0, -2e15}}, false},
    {"PointWithin", kVectorPoint, {{-9e14, -9e14}}, true},
    {"SplineWithin", kVectorSpline, {{0, 0}, {3e14, 9e14}, {9e14, 0}}, true},
    {"HatchPolygonPath", kVectorHatch, {{0, 0}, {9e14, 0}, {9e14, 9e14}}, true},
    {"HatchCirclePathReachPast", kVectorHatch, {{6e14, 0}, {-6e14, 0}}, false, kHatchSegmentCircle},
    {"HatchCirclePathWithin", kVectorHatch, {{0, 0}, {1e14, 0}}, true, kHatchSegmentCircle},
};

TEST(UsableFigure, JudgesEveryPointAndTheReachOfEveryKindAtEveryOffset) {
  for (const T_POINT2D& offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    for (const TFigureRow& row : kRows) {
      SCOPED_TRACE(std::string(row.name) + (offset.x == 0 ? " at 0" : " at (5e5, 5e6)"));
      TVertices vertices;
      for (const T_POINT2D& p : row.image) vertices.push_back(FigureVertex(p, offset, row.segment));
      EXPECT_EQ(UsableFigure(row.kind, vertices), row.usable);
    }
  }
}

// What lies past the limit in the world alone (the image within) refuses the figure as well, and so
// does a height.
TEST(UsableFigure, AWorldPointOrAHeightPastTheLimitRefusesIt) {
  const T_POINT2D farOff{-1.5 * kLimit, 0};
  EXPECT_FALSE(UsableFigure(kVectorLine, TVertices{FigureVertex({0, 0}, {}), FigureVertex({1, 1}, farOff)}));
  // A circle whose world radius reaches past where its pixels do not.
  TVertices circle{FigureVertex({0, 0}, {6e14, 0}), FigureVertex({1, 0}, {-6e14, 0})};
  EXPECT_FALSE(UsableFigure(kVectorCircle, circle));
  TVertices high{FigureVertex({0, 0}, {}), FigureVertex({1, 1}, {})};
  high[1].world.z = 2 * kLimit;
  EXPECT_FALSE(UsableFigure(kVectorPolyline, high));
}

// The walk's points, exactly: a circle its two vertices in both frames, then its reach in the image and
// in the world; an arc its centre and reach too.
TEST(ForEachFigurePoint, VisitsTheVerticesThenTheReachOfEachFrame) {
  std::vector<T_POINT2D> seen;
  const auto record = [&seen](const T_POINT2D& p) { seen.push_back(p); };
  const TVertices circle{FigureVertex({3, 4}, {100, 0}), FigureVertex({3, 6}, {100, 0})};
  ForEachFigurePoint(kVectorCircle, circle, record);
  const std::vector<T_POINT2D> circleWant = {{3, 4}, {103, 4}, {3, 6}, {103, 6},
                                             {1, 2},   {5, 6},   {101, 2}, {105, 6}};
  ASSERT_EQ(seen.size(), circleWant.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].x, circleWant[i].x) << i;
    EXPECT_EQ(seen[i].y, circleWant[i].y) << i;
  }
  seen.clear();
  const TVertices arc{FigureVertex({10, 0}, {}), FigureVertex({-10, 0}, {}), FigureVertex({0, 10}, {})};
  ForEachFigurePoint(kVectorArc, arc, record);
  ASSERT_EQ(seen.size(), 6u + 6u);
  for (const size_t at : {6u, 9u}) {  // the centre, in each frame
    EXPECT_NEAR(seen[at].x, 0, 1e-12);
    EXPECT_NEAR(seen[at].y, 0, 1e-12);
    EXPECT_NEAR(seen[at + 2].x, 10, 1e-12);
    EXPECT_NEAR(seen[at + 2].y, 10, 1e-12);
  }
}

}  // namespace
}  // namespace VantorLib
