// The three-point arc: handles, the full circle's box, the concentric offset (also past the centre), the
// stretch of single points, and the arc's refusal to give a hatch boundary.
#include "Planora/ICADEntityArcImp.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// The drawing is declared before the arc because the constructor builds the arc inside it, and
// because members are destroyed in reverse order, so the arc reference goes first.
struct ArcFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef arc;
  CADEntityData_Arc* record = nullptr;

  explicit ArcFixture(const Points& points) : arc(AddShape(*drawing, kCADKindArc, points)) {
    record = &KindOf<CADEntityData_Arc>(arc.get());
    // Clears the mark, so that Marked() tells what the call under test did and not what creating
    // the arc left behind.
    arc->SetModified(0);
  }
  bool Marked() { return arc->CheckModified() == kOk; }
};

// The upper half of the circle of radius 5 about the origin: start, end, and the top between them.
const Points kUpperHalf = {{5, 0}, {-5, 0}, {0, 5}};

TEST(ICADEntityArcGetHandleInfo, ThreePointHandlesEachJoinedToTheOtherTwo) {
  ArcFixture f({{1, 0}, {-1, 0}, {0, 1}});
  f.arc->SetZ(2);
  // Z and elevation get different values, so a handle that mixed the two up would fail the checks
  // at the end of the loop.
  f.arc->SetZElevation(3);
  uint32_t count = 0;
  EXPECT_EQ(f.arc->GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 3u);
  const Points at = {{1, 0}, {-1, 0}, {0, 1}};
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CADEntityHandleInfo info = HandleAt(0, {});
    ASSERT_EQ(f.arc->GetHandleInfo(i, &info), kOk);
    EXPECT_EQ(info.position, at[i]);
    EXPECT_EQ(info.type, 7 + i);
    EXPECT_EQ(info.flags, 0x7);
    // The neighbours wrap round modulo 3: handle 2 names handle 0 (type 7) as its first neighbour
    // and handle 1 (type 8) as its second.
    EXPECT_EQ(info.firstIndex, (i + 1) % 3);
    EXPECT_EQ(info.firstType, 7 + (i + 1) % 3);
    EXPECT_EQ(info.firstPosition, at[(i + 1) % 3]);
    EXPECT_EQ(info.secondIndex, (i + 2) % 3);
    EXPECT_EQ(info.secondType, 7 + (i + 2) % 3);
    EXPECT_EQ(info.Z, 2.0);
    EXPECT_EQ(info.ZElevation, 3.0);
  }
  CADEntityHandleInfo info = HandleAt(0, {});
  EXPECT_EQ(f.arc->GetHandleInfo(3, &info), kInvalidArg);
  // The size field is checked as well as the index: one byte short is refused even for the valid
  // handle 0.
  info.size = sizeof info - 1;
  EXPECT_EQ(f.arc->GetHandleInfo(0, &info), kInvalidArg);
}

TEST(ICADEntityArcHandleMoved, MovesOnlyTheDraggedPoint) {
  ArcFixture f(kUpperHalf);
  // The end point goes from (-5, 0) to (-4, 3) and is stored as given. Start and top stay, so in
  // general a drag defines a new circle through the three points.
  const CADEntityHandleInfo info = HandleAt(1, {-4, 3});
  EXPECT_EQ(f.arc->HandleMoved(&info), kOk);
  EXPECT_EQ(PointsOf(f.arc.get(), 3), (Points{{5, 0}, {-4, 3}, {0, 5}}));
  EXPECT_TRUE(f.Marked());
  const CADEntityHandleInfo beyond = HandleAt(3, {0, 0});
  EXPECT_EQ(f.arc->HandleMoved(&beyond), kInvalidArg);
}

TEST(ICADEntityArcCalcBBox, TheFullCircleAtHeightZeroOrTheOldBoxWithoutACircle) {
  ArcFixture f({{1, 0}, {-1, 0}, {0, 1}});
  // A height of 4 that must not show up in the box: both z values are expected to stay 0.
  f.arc->SetZ(4);
  T_POINT3D min{}, max{};
  EXPECT_EQ(f.arc->CalcBBox(), kOk);
  f.arc->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{-1, -1, 0})) << "the lower half is in the box";
  EXPECT_EQ(max, (T_POINT3D{1, 1, 0}));
  // The creator's three points lie on one line: no circle, and the box it set stays empty.
  EntityRef fresh = NewEntity(*f.drawing, kCADKindArc);
  EXPECT_EQ(fresh->CalcBBox(), kOk);
  EXPECT_TRUE(RecordOf(fresh.get())->BBox.empty);
  // A box of an earlier circle is kept when the points become collinear.
  const T_POINT2D onLine{0, 0};
  // The points are now (1, 0), (-1, 0) and (0, 0), which no circle passes through. The box is read
  // without calling CalcBBox first and must still be that of the old circle.
  f.arc->SetPoint(2, &onLine);
  f.arc->GetBBox(&min, &max);
  EXPECT_EQ(max, (T_POINT3D{1, 1, 0}));
}

TEST(ICADEntityArcApplyOffset, ConcentricArcsByDistanceAndThroughAPoint) {
  struct Case {
    const char* name;
    T_POINT2D p, q;
    int32_t byDistance;
    Points expected;
  };
  // With byDistance set, p carries the distance and q picks the side. The radius is 5: (1, 1) lies
  // inside, so 5 - 2 = 3, while (3, 4) lies exactly on the circle and counts as outside, so 5 + 2
  // = 7. Without byDistance, p is a point to pass through, and (0, 8) gives radius 8. A distance
  // of 7 inwards gives 5 - 7 = -2, which puts the start at (-2, 0).
  const Case cases[] = {{"InwardsTowardsAPointInside", {2, 0}, {1, 1}, 1, {{3, 0}, {-3, 0}, {0, 3}}},
                        {"OutwardsTowardsAPointOutside", {2, 0}, {10, 0}, 1, {{7, 0}, {-7, 0}, {0, 7}}},
                        {"OutwardsTowardsAPointOnTheCircle", {2, 0}, {3, 4}, 1, {{7, 0}, {-7, 0}, {0, 7}}},
                        {"ThroughAPoint", {0, 8}, {0, 0}, 0, {{8, 0}, {-8, 0}, {0, 8}}},
                        // Past the centre the points land across it: the arc turns to the other side.
                        {"InwardsPastTheCentre", {7, 0}, {1, 1}, 1, {{-2, 0}, {2, 0}, {0, -2}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFixture f(kUpperHalf);
    EXPECT_EQ(f.arc->ApplyOffset(&c.p, &c.q, c.byDistance), kOk);
    EXPECT_TRUE(Near(PointsOf(f.arc.get(), 3), c.expected, 1e-12));
    EXPECT_TRUE(f.Marked());
  }
  // Points on one line have no centre to offset from. The call still answers kOk and leaves the
  // points alone.
  ArcFixture collinear({{0, 0}, {2, 0}, {1, 0}});
  const T_POINT2D p{1, 0}, q{0, 5};
  EXPECT_EQ(collinear.arc->ApplyOffset(&p, &q, 1), kOk);
  EXPECT_EQ(PointsOf(collinear.arc.get(), 3), (Points{{0, 0}, {2, 0}, {1, 0}}));
  EXPECT_TRUE(collinear.Marked()) << "marked although nothing moved";
  EXPECT_EQ(collinear.arc->ApplyOffset(&p, nullptr, 1), kInvalidArg);
}

TEST(ICADEntityArcApplyStretch, EachPointInsideMovesAlone) {
  ArcFixture f(kUpperHalf);
  // The window holds the top (0, 5) but neither end, so the top alone moves to (0, 6) and the
  // arc's circle changes with it.
  const T_POINT2D c1{-1, 4}, c2{1, 6}, delta{0, 1};
  EXPECT_EQ(f.arc->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_EQ(PointsOf(f.arc.get(), 3), (Points{{5, 0}, {-5, 0}, {0, 6}}));
  ArcFixture g(kUpperHalf);
  const T_POINT2D far1{20, 20}, far2{30, 30};
  EXPECT_EQ(g.arc->ApplyStretch(&far1, &far2, &delta), kOk);
  // A window that catches no point also answers kOk, so the missing mark is what shows that
  // nothing changed.
  EXPECT_FALSE(g.Marked());
}

TEST(ICADEntityArcApplyScaling, ScalesThePointsAndTheBox) {
  ArcFixture f(kUpperHalf);
  const T_POINT2D base{0, 0}, factor{2, 2};
  EXPECT_EQ(f.arc->ApplyScaling(&base, &factor), kOk);
  T_POINT3D max{};
  // The radius grows from 5 to 10. The box has to follow the scaling without a CalcBBox call in
  // between, and a null pointer is accepted for the corner that is not wanted.
  f.arc->GetBBox(nullptr, &max);
  EXPECT_NEAR(max.x, 10.0, 1e-12);
}

TEST(ICADEntityArcAddBoundaryToHatch, AnArcGivesNoBoundary) {
  ArcFixture f(kUpperHalf);
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // kNo means a valid request that an arc cannot meet; kInvalidArg is kept for the missing hatch
  // below.
  EXPECT_EQ(f.arc->AddBoundaryToHatch(hatch.get()), kNo);
  EXPECT_TRUE(hatch->vertices.empty());
  EXPECT_EQ(f.arc->AddBoundaryToHatch(nullptr), kInvalidArg);
}

TEST(ICADEntityArcCastTo, AnswersTheArcKindInterface) {
  ArcFixture f(kUpperHalf);
  EXPECT_NE(f.arc->CastTo(&ICADEntityArcImp::ClassID), nullptr);
  // The base interface must sit at the entity's own address, so the pointers can be compared
  // directly.
  EXPECT_EQ(f.arc->CastTo(&ICADEntityImp::ClassID), static_cast<void*>(f.arc.get()));
}

} // namespace
} // namespace Planora::Testing
