// The rectangle and the square: nine handles, the rectangle's and the square's drags, the stretch of the
// whole outline, the box, the four-corner hatch path and the parallel-edge offset.
#include "Planora/ICADEntityRectImp.h"
#include "Planora/ICADEntitySquareImp.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

const Points kRect = {{0, 0}, {4, 0}, {4, 2}, {0, 2}}; // centre (2, 1)
const Points kSquareOfTwo = {{0, 0}, {2, 0}, {2, 2}, {0, 2}}; // centre (1, 1)

// The drawing is declared before the entity, so on destruction the entity's reference goes first,
// while the drawing still exists.
struct RectFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef rect;

  // Creating the shape may mark it modified, so the mark is cleared here and Marked() answers only
  // for what a test does afterwards.
  explicit RectFixture(const Points& v = kRect, uint32_t kind = kCADKindRect)
      : rect(AddShape(*drawing, kind, v)) {
    rect->SetModified(0);
  }
  bool Marked() { return rect->CheckModified() == kOk; }
  Points V() { return PointsOf(rect.get(), 4); }
};

// Vertex handle i names its ring neighbours, (i + 3) % 4 first and (i + 1) % 4 second, so vertex 0
// names 3 and 1. Midpoint handle 5 + i names the ends of edge i, so handle 8 names vertices 3 and
// 0. The centre names no neighbours.
TEST(ICADEntityRectGetHandleInfo, VerticesCentreAndEdgeMidpoints) {
  RectFixture f;
  f.rect->SetZ(1);
  ExpectHandles(f.rect.get(), 9,
                {{0, kCADHandleVertex, {0, 0}, 0x7, 3, 1},
                 {1, kCADHandleVertex, {4, 0}, 0x7, 0, 2},
                 {2, kCADHandleVertex, {4, 2}, 0x7, 1, 3},
                 {3, kCADHandleVertex, {0, 2}, 0x7, 2, 0},
                 {4, kCADHandleCentre, {2, 1}, 0x4},
                 {5, kCADHandleMidpoint, {2, 0}, 0x7, 0, 1},
                 {6, kCADHandleMidpoint, {4, 1}, 0x7, 1, 2},
                 {7, kCADHandleMidpoint, {2, 2}, 0x7, 2, 3},
                 {8, kCADHandleMidpoint, {0, 1}, 0x7, 3, 0}},
                {1, 0});
  // The neighbours' positions and types are those of the vertex handles they name.
  CADEntityHandleInfo info = HandleAt(0, {});
  ASSERT_EQ(f.rect->GetHandleInfo(5, &info), kOk);
  EXPECT_EQ(info.firstPosition, kRect[0]);
  EXPECT_EQ(info.secondPosition, kRect[1]);
  EXPECT_EQ(info.secondType, kCADHandleVertex);
}

// The start ring is held by pointer to one of the constants above. Those are const, so no case can
// change the start of a later one.
struct DragCase {
  const char* name;
  uint32_t kind;
  const Points* start;
  uint32_t index;
  T_POINT2D to;
  Points expected;
};

TEST(ICADEntityRectHandleMoved, RectangleAndSquareDrags) {
  // A rectangle's vertex drag takes its half extents from the centre: from (2, 1) to (-1, -1) they
  // are 3 and 2, giving x from -1 to 5 and y from -1 to 3. An edge drag uses only the component
  // across the edge, so (7, 9) on the right edge sets x to 7 and ignores the 9. A square needs one
  // half side: (-2, 0) lies 3 and 1 from its centre (1, 1), and 1 is used. Its edge drag to (1,
  // -1) gives half side 2 about the fixed centre.
  const DragCase cases[] = {
      // The outline stays centred with its sides' directions; the ring's sense reverses.
      {"RectVertex", kCADKindRect, &kRect, 0, {-1, -1}, {{-1, -1}, {-1, 3}, {5, 3}, {5, -1}}},
      {"RectVertexTwo", kCADKindRect, &kRect, 2, {5, 3}, {{-1, -1}, {-1, 3}, {5, 3}, {5, -1}}},
      {"RectEdge", kCADKindRect, &kRect, 5, {2, -1}, {{0, -1}, {4, -1}, {4, 2}, {0, 2}}},
      {"RectEdgeSlidesAlongTheNeighbours", kCADKindRect, &kRect, 6, {7, 9}, {{0, 0}, {7, 0}, {7, 2}, {0, 2}}},
      {"RectCentre", kCADKindRect, &kRect, 4, {3, 3}, {{1, 2}, {5, 2}, {5, 4}, {1, 4}}},
      {"SquareVertexTakesTheSmallerHalfSide", kCADKindSquare, &kSquareOfTwo, 0, {-1, -1},
       {{-1, -1}, {-1, 3}, {3, 3}, {3, -1}}},
      {"SquareVertexShrinksToTheSmaller", kCADKindSquare, &kSquareOfTwo, 0, {-2, 0},
       {{0, 0}, {0, 2}, {2, 2}, {2, 0}}},
      {"SquareEdgeMovesAllFourSides", kCADKindSquare, &kSquareOfTwo, 5, {1, -1},
       {{3, -1}, {3, 3}, {-1, 3}, {-1, -1}}},
      {"SquareCentre", kCADKindSquare, &kSquareOfTwo, 4, {2, 2}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}};
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectFixture f(*c.start, c.kind);
    const CADEntityHandleInfo info = HandleAt(c.index, c.to);
    EXPECT_EQ(f.rect->HandleMoved(&info), kOk);
    EXPECT_TRUE(Near(f.V(), c.expected, 1e-12));
    EXPECT_TRUE(f.Marked()) << "every drag marks the entity modified";
  }
  RectFixture f;
  // Handles run from 0 to 8, so 9 is the first index past the end. It must be refused with the
  // outline untouched.
  const CADEntityHandleInfo beyond = HandleAt(9, {0, 0});
  EXPECT_EQ(f.rect->HandleMoved(&beyond), kInvalidArg);
  EXPECT_EQ(f.V(), kRect);
}

TEST(ICADEntityRectHandleMoved, ATurnedRectangleKeepsItsDirections) {
  // The rectangle above turned by 30 degrees about the origin: its vertex drag works in the turned frame.
  RectFixture f;
  const T_POINT2D origin{0, 0};
  f.rect->ApplyRotation(&origin, 0.5235987755982988);
  Points turned = f.V();
  // The target is the corner's present position, so the half extents stay the same and just the
  // order of the ring can change. A drag computed along the x and y axes would give other corners
  // here.
  const CADEntityHandleInfo info = HandleAt(2, turned[2]);
  EXPECT_EQ(f.rect->HandleMoved(&info), kOk) << "dragging a corner onto itself";
  // The same corners, the ring's sense reversed: the old neighbours of the dragged corner swap places.
  EXPECT_TRUE(Near(f.V(), {turned[0], turned[3], turned[2], turned[1]}, 1e-12));
}

TEST(ICADEntityRectApplyStretch, TheWholeOutlineMovesWhenAnyVertexIsInside) {
  RectFixture f;
  // The box spans x 3 to 5 and y 1 to 3 and holds only the corner (4, 2). That is enough to move
  // all four by (1, -1), because moving one alone would break the right angles.
  const T_POINT2D c1{3, 1}, c2{5, 3}, delta{1, -1};
  EXPECT_EQ(f.rect->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_EQ(f.V(), (Points{{1, -1}, {5, -1}, {5, 1}, {1, 1}}));
  RectFixture g;
  const T_POINT2D far1{10, 10}, far2{11, 11};
  // With no vertex in the box the call still succeeds, but it must not mark the entity, as nothing
  // changed.
  EXPECT_EQ(g.rect->ApplyStretch(&far1, &far2, &delta), kOk);
  EXPECT_FALSE(g.Marked());
}

// The lower corner lies at Z 1 and the upper one at Z plus elevation, 1 + 2 = 3.
TEST(ICADEntityRectCalcBBox, TheSecondVertexReachesUpByTheElevation) {
  RectFixture f;
  f.rect->SetZ(1);
  f.rect->SetZElevation(2);
  T_POINT3D min{}, max{};
  f.rect->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 1}));
  EXPECT_EQ(max, (T_POINT3D{4, 2, 3}));
}

TEST(ICADEntityRectAddBoundaryToHatch, FourCornersInOrder) {
  RectFixture f;
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  EXPECT_EQ(f.rect->AddBoundaryToHatch(hatch.get()), kOk);
  // Four vertices are expected, without a repeat of the first one at the end. The size is asserted
  // because the loop below indexes the vector.
  ASSERT_EQ(hatch->vertices.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(hatch->vertices[i].point, kRect[i]);
}

TEST(ICADEntityRectApplyOffset, EveryEdgeMovesByOneSignedAmount) {
  // The same corners as kRect in the opposite sense. Inwards must be decided from where the point
  // lies, not from the sign the winding gives.
  const Points clockwise = {{0, 0}, {0, 2}, {4, 2}, {4, 0}};
  struct Case {
    const char* name;
    const Points* start;
    T_POINT2D p, q;
    int32_t byDistance;
    Points expected;
  };
  // By distance, p carries the amount and q picks the side: (2, 5) is above edge 0 but outside the
  // ring, so the offset goes outwards. Otherwise the outline passes through p: (2, -1) lies 1
  // below edge 0, so each edge moves out by 1. A moved ring starts at the old vertex 1, so (4, 0)
  // becomes (5, -1) at index 0. With amount 0 the order stays too.
  const Case cases[] = {
      {"InwardsTowardsTheInside", &kRect, {0.5, 0}, {2, 1}, 1,
       {{3.5, 0.5}, {3.5, 1.5}, {0.5, 1.5}, {0.5, 0.5}}},
      {"OutwardsTowardsBelow", &kRect, {0.5, 0}, {2, -3}, 1,
       {{4.5, -0.5}, {4.5, 2.5}, {-0.5, 2.5}, {-0.5, -0.5}}},
      {"OutwardsTowardsAbove", &kRect, {0.5, 0}, {2, 5}, 1,
       {{4.5, -0.5}, {4.5, 2.5}, {-0.5, 2.5}, {-0.5, -0.5}}},
      {"InwardsOnAClockwiseRing", &clockwise, {0.5, 0}, {2, 1}, 1,
       {{0.5, 1.5}, {3.5, 1.5}, {3.5, 0.5}, {0.5, 0.5}}},
      {"ThroughAPointBelow", &kRect, {2, -1}, {0, 0}, 0, {{5, -1}, {5, 3}, {-1, 3}, {-1, -1}}},
      // Equally far from the lines of edges 0 and 1: edge 0's value decides.
      {"ThroughAPointOnTheDiagonal", &kRect, {6, -2}, {0, 0}, 0, {{6, -2}, {6, 4}, {-2, 4}, {-2, -2}}},
      {"ThroughAPointOfTheOutline", &kRect, {2, 0}, {0, 0}, 0, kRect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectFixture f(*c.start);
    EXPECT_EQ(f.rect->ApplyOffset(&c.p, &c.q, c.byDistance), kOk);
    EXPECT_TRUE(Near(f.V(), c.expected, 1e-12));
    EXPECT_TRUE(f.Marked()) << "marked also when nothing moved";
  }
  RectFixture f(kSquareOfTwo, kCADKindSquare);
  // An inward offset of 1 equals half the side of 2, so the four corners meet in the centre (1,
  // 1). This is still accepted and answers kOk.
  const T_POINT2D p{1, 0}, q{1, 1};
  EXPECT_EQ(f.rect->ApplyOffset(&p, &q, 1), kOk) << "the square offsets as the rectangle";
  EXPECT_TRUE(Near(f.V(), {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 1e-12));
}

// The square shares the rectangle's behaviour in the tests above, yet a cast to the rectangle's
// interface must fail, so callers can tell the two kinds apart.
TEST(ICADEntityRectCastTo, EachKindAnswersItsOwnInterfaceOnly) {
  RectFixture rect;
  RectFixture square(kSquareOfTwo, kCADKindSquare);
  EXPECT_NE(rect.rect->CastTo(&ICADEntityRectImp::ClassID), nullptr);
  EXPECT_EQ(rect.rect->CastTo(&ICADEntitySquareImp::ClassID), nullptr);
  EXPECT_NE(square.rect->CastTo(&ICADEntitySquareImp::ClassID), nullptr);
  EXPECT_EQ(square.rect->CastTo(&ICADEntityRectImp::ClassID), nullptr);
}

} // namespace
} // namespace Planora::Testing
