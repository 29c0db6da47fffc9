// The circle: the centre and quadrant handles and their drags, the box, the two-vertex hatch path, the
// stretch of the whole circle and the concentric offset.
#include "Planora/ICADEntityCircleImp.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Centre (0, 0) through (3, 4): radius 5.
struct CircleFixture {
  // Declared before the circle, which is created in it and whose reference is therefore released
  // first.
  DrawingPtr drawing = MakeDrawing();
  EntityRef circle;
  CADEntityData_Circle* record = nullptr;

  CircleFixture(T_POINT2D centre = {0, 0}, T_POINT2D through = {3, 4})
      : circle(AddShape(*drawing, kCADKindCircle, {centre, through})) {
    record = &KindOf<CADEntityData_Circle>(circle.get());
    // Clears the mark left by creation, so Marked() answers for the call under test.
    circle->SetModified(0);
  }
  bool Marked() { return circle->CheckModified() == kOk; }
};

TEST(ICADEntityCircleGetHandleInfo, CentreAndFourQuadrantsWithoutNeighbours) {
  CircleFixture f;
  f.circle->SetZ(1);
  f.circle->SetZElevation(2);
  // Handles 1 to 4 run below, left, above, right. Their positions come from the centre and the
  // radius of 5, not from the stored radius point (3, 4), which has no handle of its own. The last
  // pair is the Z and elevation set above.
  ExpectHandles(f.circle.get(), 5,
                {{0, 2, {0, 0}, kCADHandleOfKind},
                 {1, 10, {0, -5}, kCADHandleOfKind},
                 {2, 11, {-5, 0}, kCADHandleOfKind},
                 {3, 12, {0, 5}, kCADHandleOfKind},
                 {4, 13, {5, 0}, kCADHandleOfKind}},
                {1, 2});
}

TEST(ICADEntityCircleHandleMoved, TheCentreMovesTheCircleAQuadrantSetsTheRadius) {
  struct Case {
    const char* name;
    uint32_t index;
    T_POINT2D to, centre, radiusPt;
    int32_t answer;
  };
  // A dragged quadrant stores the drop position itself as the radius point: (1, -2) is not
  // straight below the centre, and the radius becomes the root of 5. Dragging the centre by (1, 1)
  // shifts the radius point by the same amount, from (3, 4) to (4, 5), so the radius stays 5.
  const Case cases[] = {{"QuadrantRightToSeven", 4, {7, 0}, {0, 0}, {7, 0}, kOk},
                        {"QuadrantBelowAnywhere", 1, {1, -2}, {0, 0}, {1, -2}, kOk},
                        {"CentreMovesBoth", 0, {1, 1}, {1, 1}, {4, 5}, kOk},
                        {"PastTheHandles", 5, {9, 9}, {0, 0}, {3, 4}, kInvalidArg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CircleFixture f;
    const CADEntityHandleInfo info = HandleAt(c.index, c.to);
    EXPECT_EQ(f.circle->HandleMoved(&info), c.answer);
    EXPECT_EQ(f.record->Center, c.centre);
    EXPECT_EQ(f.record->RadiusPt, c.radiusPt);
    // A refused drag must leave the mark clear as well as both points.
    EXPECT_EQ(f.Marked(), c.answer == kOk);
  }
}

TEST(ICADEntityCircleCalcBBox, TheCircleInXAndYFromZToZPlusElevation) {
  // From (1, 1) to (4, 5) is again a radius of 5, so the box runs from 1 - 5 = -4 to 1 + 5 = 6 on
  // both axes.
  CircleFixture f({1, 1}, {4, 5});
  T_POINT3D min{}, max{};
  f.circle->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{-4, -4, 0}));
  EXPECT_EQ(max, (T_POINT3D{6, 6, 0}));
  f.circle->SetZ(2);
  f.circle->SetZElevation(3);
  f.circle->GetBBox(&min, &max);
  EXPECT_EQ(min.z, 2.0) << "the circle's box does not reach down to 0";
  // The top is Z plus elevation, 2 + 3 = 5. The box is read straight after the setters, without a
  // CalcBBox call.
  EXPECT_EQ(max.z, 5.0);
  // Two equal points: a radius of 0 and a box of one point in x and y.
  CircleFixture dot({2, 3}, {2, 3});
  dot.circle->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{2, 3, 0}));
  EXPECT_EQ(max, (T_POINT3D{2, 3, 0}));
}

TEST(ICADEntityCircleAddBoundaryToHatch, CentreThenRadiusPointAsCircleVertices) {
  CircleFixture f;
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // Pretends that two paths, 0 and 1, exist already, so the circle has to go into path 2.
  hatch->pathCount = 2;
  EXPECT_EQ(f.circle->AddBoundaryToHatch(hatch.get()), kOk);
  ASSERT_EQ(hatch->vertices.size(), 2u);
  EXPECT_EQ(hatch->vertices[0].point, (T_POINT2D{0, 0}));
  EXPECT_EQ(hatch->vertices[1].point, (T_POINT2D{3, 4}));
  for (const CADEntityHatchPathVertex& v : hatch->vertices) {
    // The radius point carries the centre's kind too. Just the order of the two vertices tells
    // them apart, so it must be kept.
    EXPECT_EQ(v.kind, kCADPathCircleCentre);
    EXPECT_EQ(v.path, 2u);
  }
}

TEST(ICADEntityCircleApplyStretch, OnlyWithBothPointsInsideTheWindow) {
  CircleFixture f;
  const T_POINT2D delta{1, 0};
  // This window holds the centre (0, 0) but not the radius point (3, 4). Moving one without the
  // other would change the radius, so neither moves, and the answer is still kOk.
  const T_POINT2D centreOnly1{-1, -1}, centreOnly2{1, 1};
  EXPECT_EQ(f.circle->ApplyStretch(&centreOnly1, &centreOnly2, &delta), kOk);
  EXPECT_EQ(f.record->Center, (T_POINT2D{0, 0}));
  EXPECT_FALSE(f.Marked());
  // The corners lie exactly on the centre and the radius point, the tightest window that still
  // takes in both.
  const T_POINT2D both1{0, 0}, both2{3, 4};
  EXPECT_EQ(f.circle->ApplyStretch(&both1, &both2, &delta), kOk) << "the window's borders belong to it";
  EXPECT_EQ(f.record->Center, (T_POINT2D{1, 0}));
  EXPECT_EQ(f.record->RadiusPt, (T_POINT2D{4, 4}));
  EXPECT_TRUE(f.Marked());
}

TEST(ICADEntityCircleApplyScaling, UnequalFactorsKeepACircleThroughTheScaledPoint) {
  CircleFixture f;
  // The radius point goes from (3, 4) to (6, 4), and the shape stays a circle through it rather
  // than becoming an ellipse. The radius is then the root of 36 + 16 = 52, which is also the box's
  // right edge as the centre stays at 0.
  const T_POINT2D base{0, 0}, factor{2, 1};
  EXPECT_EQ(f.circle->ApplyScaling(&base, &factor), kOk);
  EXPECT_EQ(f.record->RadiusPt, (T_POINT2D{6, 4}));
  T_POINT3D max{};
  f.circle->GetBBox(nullptr, &max);
  EXPECT_DOUBLE_EQ(max.x, std::sqrt(52.0));
}

TEST(ICADEntityCircleApplyOffset, ConcentricCircles) {
  struct Case {
    const char* name;
    T_POINT2D p, q;
    int32_t byDistance;
    T_POINT2D radiusPt;
  };
  // By distance, the new radius point is placed on the horizontal through the centre, whatever
  // direction the old one had: 5 - 2 = 3 gives (3, 0), not a point towards (3, 4). Through a
  // point, p itself is stored. Going 8 inwards gives 5 - 8 = -3, so the point lands left of the
  // centre and the circle has radius 3. A q exactly on the circle counts as outside.
  const Case cases[] = {{"InwardsTowardsAPointInside", {2, 0}, {1, 0}, 1, {3, 0}},
                        {"OutwardsTowardsAPointOutside", {2, 0}, {10, 10}, 1, {7, 0}},
                        {"OutwardsTowardsAPointOnTheCircle", {2, 0}, {5, 0}, 1, {7, 0}},
                        {"ThroughAPoint", {0, 9}, {0, 0}, 0, {0, 9}},
                        {"InwardsPastTheCentre", {8, 0}, {0, 0}, 1, {-3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CircleFixture f;
    EXPECT_EQ(f.circle->ApplyOffset(&c.p, &c.q, c.byDistance), kOk);
    EXPECT_EQ(f.record->RadiusPt, c.radiusPt);
    EXPECT_EQ(f.record->Center, (T_POINT2D{0, 0}));
    EXPECT_TRUE(f.Marked());
  }
  CircleFixture f;
  const T_POINT2D p{1, 0};
  EXPECT_EQ(f.circle->ApplyOffset(&p, nullptr, 0), kInvalidArg) << "q must be given even when not read";
}

} // namespace
} // namespace Planora::Testing
