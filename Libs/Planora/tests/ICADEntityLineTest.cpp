// The line entity: handles, points and their own Z, box, hatch boundary and the transformations.
#include "Planora/ICADEntityKinds.h"
#include "Planora/ICADEntityLineImp.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Drives a line entity through its interface, then reads the raw record behind it to see what
// really changed. A fixture makes its own drawing, adds one line and keeps both the entity and a
// pointer to its record, so a test can call a method and compare P1, P2 or the header directly.
// The modified flag is cleared last in the constructor, so Marked() tells of changes made by the
// test and not of the line's creation. Tables whose rows change the line build a fresh fixture per
// row, which keeps one row's result out of the next.
struct LineFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line;
  CADEntityData_Line* record = nullptr;

  LineFixture(T_POINT2D p1, T_POINT2D p2) : line(AddLine(*drawing, p1, p2)) {
    record = &KindOf<CADEntityData_Line>(line.get());
    line->SetModified(0);
  }
  bool Marked() { return line->CheckModified() == kOk; }
};

// With the default tolerance of 0 EXPECT_NEAR demands exact equality, which suits results built
// from small whole numbers. Tests whose results pass through trigonometry or a normalised
// direction hand in 1e-12 instead.
void ExpectPoints(const CADEntityData_Line& line, T_POINT2D p1, T_POINT2D p2, double tolerance = 0.0) {
  EXPECT_NEAR(line.P1.x, p1.x, tolerance);
  EXPECT_NEAR(line.P1.y, p1.y, tolerance);
  EXPECT_NEAR(line.P2.x, p2.x, tolerance);
  EXPECT_NEAR(line.P2.y, p2.y, tolerance);
}

TEST(ICADEntityLineCastTo, AnswersTheLineKindInterface) {
  LineFixture f({0, 0}, {1, 1});
  void* kind = f.line->CastTo(&ICADEntityLineImp::ClassID);
  ASSERT_NE(kind, nullptr);
  // CastTo answers a void pointer, so the cast must name the interface that belongs to the
  // requested ClassID. A count of 0 is expected afterwards, and the test accordingly releases
  // nothing.
  EXPECT_EQ(static_cast<ICADEntityLine*>(kind)->GetRefCount(), 0u);
  // The general entity's ClassID is still answered, so the line's own cast adds to the common one
  // instead of replacing it.
  EXPECT_NE(f.line->CastTo(&ICADEntityImp::ClassID), nullptr);
}

TEST(ICADEntityLineGetHandleInfo, ThreeHandlesWithTheirNeighbours) {
  LineFixture f({0, 0}, {4, 2});
  f.line->SetZ(3);
  f.line->SetZElevation(1);
  f.line->ChangeFlag(kCADFlagWithoutZ, 1); // Z and elevation are copied whatever the flags say
  uint32_t count = 0;
  EXPECT_EQ(f.line->GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 3u);
  struct Case {
    uint32_t index, type;
    T_POINT2D position;
    uint8_t flags;
  };
  // The midpoint is worked out from the ends: ((0 + 4) / 2, (0 + 2) / 2) = (2, 1). The end handles
  // each lack one bit of the midpoint's 0x7, because an end has a neighbour on one side only.
  const Case cases[] = {{0, kCADHandleVertex, {0, 0}, 0x6},
                        {1, kCADHandleMidpoint, {2, 1}, 0x7},
                        {2, kCADHandleVertex, {4, 2}, 0x5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CADEntityHandleInfo info{};
    // The caller states the structure's size before the call; the last check below shows that a
    // wrong size is refused.
    info.size = sizeof info;
    ASSERT_EQ(f.line->GetHandleInfo(c.index, &info), kOk);
    EXPECT_EQ(info.runtimeID, f.record->Hdr.RuntimeID);
    EXPECT_EQ(info.index, c.index);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.position, c.position);
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.Z, 3.0);
    EXPECT_EQ(info.ZElevation, 1.0);
    // Neighbour fields are compared only where the flags announce them. The two ends are
    // neighbours of each other: handle 0 names handle 2 as its second neighbour and skips the
    // midpoint, while the midpoint names both ends.
    if (c.flags & kCADHandleFirstNeighbour) {
      EXPECT_EQ(info.firstIndex, 0u);
      EXPECT_EQ(info.firstPosition, (T_POINT2D{0, 0}));
    }
    if (c.flags & kCADHandleSecondNeighbour) {
      EXPECT_EQ(info.secondIndex, 2u);
      EXPECT_EQ(info.secondPosition, (T_POINT2D{4, 2}));
      EXPECT_EQ(info.secondType, kCADHandleVertex);
    }
  }
  CADEntityHandleInfo info{};
  info.size = sizeof info;
  // 77 is a marker that a write would replace, so finding it again shows that a refused index
  // leaves the structure untouched.
  info.index = 77;
  EXPECT_EQ(f.line->GetHandleInfo(3, &info), kInvalidArg);
  EXPECT_EQ(info.index, 77u) << "nothing written";
  // One byte too few is enough for a refusal, even though index 0 is valid.
  info.size = sizeof info - 1;
  EXPECT_EQ(f.line->GetHandleInfo(0, &info), kInvalidArg);
}

// The position in the handle info is the absolute target. For an end it becomes the point itself.
// For the midpoint the difference from the old midpoint moves both ends: from (0.5, 0.5) to (2.5,
// 0.5) is (2, 0), so (0, 0) and (1, 1) become (2, 0) and (3, 1).
TEST(ICADEntityLineHandleMoved, EndHandlesMoveTheirPointTheMidpointMovesTheLine) {
  struct Case {
    uint32_t index;
    T_POINT2D to, p1, p2;
    int32_t answer;
  };
  const Case cases[] = {{1, {2.5, 0.5}, {2, 0}, {3, 1}, kOk},
                        {0, {-1, 5}, {-1, 5}, {1, 1}, kOk},
                        {2, {7, 7}, {0, 0}, {7, 7}, kOk},
                        {3, {9, 9}, {0, 0}, {1, 1}, kInvalidArg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    LineFixture f({0, 0}, {1, 1});
    CADEntityHandleInfo info{};
    info.size = sizeof info;
    info.index = c.index;
    info.position = c.to;
    EXPECT_EQ(f.line->HandleMoved(&info), c.answer);
    ExpectPoints(*f.record, c.p1, c.p2);
    // Index 3 is one past the last handle; its refusal must leave the entity unmarked as well as
    // unmoved.
    EXPECT_EQ(f.Marked(), c.answer == kOk);
  }
  LineFixture f({0, 0}, {1, 1});
  EXPECT_EQ(f.line->HandleMoved(nullptr), kInvalidArg);
}

TEST(ICADEntityLinePoints, IndexesZeroAndOneOthersInvalid) {
  LineFixture f({1, 2}, {3, 4});
  T_POINT2D p{};
  EXPECT_EQ(f.line->GetPoint(1, &p), kOk);
  EXPECT_EQ(p, (T_POINT2D{3, 4}));
  EXPECT_EQ(f.line->GetPoint(2, &p), kInvalidArg);
  EXPECT_EQ(f.line->GetPoint(0, nullptr), kInvalidArg);
  const T_POINT2D q{5, 6};
  EXPECT_EQ(f.line->SetPoint(2, &q), kInvalidArg);
  // Checked between the refused and the accepted SetPoint, since after the second call the flag
  // could no longer tell whether the first had set it.
  EXPECT_FALSE(f.Marked());
  EXPECT_EQ(f.line->SetPoint(0, &q), kOk);
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.record->P1, q);
  uint32_t count = 0;
  // Code that loops over points by asking for their count gets no answer from a line; it has to
  // know that there are two.
  EXPECT_EQ(f.line->GetPtCount(&count), kNotImplemented) << "although GetPoint serves 0 and 1";
}

// Where a point's Z lives depends on the entity-wide Z flag. With it, the per-point calls read and
// write the header's Z, and Z2 and PointZFlags stay as they were. Without it, they work on the
// point's own Z and its bit in PointZFlags.
TEST(ICADEntityLinePointZ, OwnZsWithoutEntityZAndTheEntityWideZWithIt) {
  LineFixture f({0, 0}, {1, 1});
  // A fresh line has entity-wide Z: the per-point operations act on it.
  EXPECT_EQ(f.line->SetPointZ(1, 5), kOk);
  double z = 0;
  EXPECT_EQ(f.line->GetZ(&z), kOk);
  EXPECT_EQ(z, 5.0);
  EXPECT_EQ(f.record->Z2, 0.0);
  EXPECT_EQ(f.record->PointZFlags, 0u);
  // Point 0 has a Z although it was point 1 that was given one, because both share the header's
  // value.
  EXPECT_EQ(f.line->PointHasZ(0), kOk);
  // For the same reason, taking the Z from one point takes it from the whole line, as HasZ then
  // shows.
  EXPECT_EQ(f.line->SetPointNoZ(0), kOk);
  EXPECT_EQ(f.line->HasZ(), kNo);
  EXPECT_EQ(f.line->GetPointZ(0, &z), kFailed);
  // Without entity-wide Z each point has its own.
  f.record->Hdr.Flags &= ~kCADFlagEntityZ; // ChangeFlag would set it again

  EXPECT_EQ(f.line->PointHasZ(1), kNo);
  // Preset to 9 so that the write is visible: a failing GetPointZ still sets the output to 0, and
  // a caller must not expect its old value to survive.
  z = 9;
  EXPECT_EQ(f.line->GetPointZ(1, &z), kFailed);
  EXPECT_EQ(z, 0.0);
  f.line->SetModified(0);
  EXPECT_EQ(f.line->SetPointZ(1, -2.5), kOk);
  EXPECT_TRUE(f.Marked());
  // The bit is 1 shifted by the point's index, so point 1 gives 2 and point 0 would give 1.
  EXPECT_EQ(f.record->PointZFlags, 2u);
  EXPECT_EQ(f.line->GetPointZ(1, &z), kOk);
  EXPECT_EQ(z, -2.5);
  EXPECT_EQ(f.line->PointHasZ(1), kOk);
  EXPECT_EQ(f.line->SetPointNoZ(1), kOk);
  EXPECT_EQ(f.record->PointZFlags, 0u);
  EXPECT_EQ(f.record->Z2, -2.5) << "the value stays";
  EXPECT_EQ(f.line->GetPointZ(2, &z), kInvalidArg);
  EXPECT_EQ(f.line->SetPointZ(2, 1), kInvalidArg);
  EXPECT_EQ(f.line->GetPointZ(0, nullptr), kInvalidArg);
}

// P1 lies at Z and P2 at Z plus elevation, so with Z 1 and elevation 3 the box runs from 1 to 1 +
// 3 = 4.
TEST(ICADEntityLineCalcBBox, SpansP1AtZAndP2AtZPlusElevation) {
  LineFixture f({0, 0}, {4, 2});
  f.line->SetZ(1);
  f.line->SetZElevation(3);
  T_POINT3D min{}, max{};
  f.line->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 1}));
  EXPECT_EQ(max, (T_POINT3D{4, 2, 4}));
  EXPECT_FALSE(f.record->Hdr.BBox.empty);
  // Only the header's Z counts, whatever the flags and the points' own Z values say.
  f.line->ChangeFlag(kCADFlagWithoutZ, 1);
  // Both own-Z bits are set and Z1 is far outside the box, so a calculation that consulted them
  // would show 100 in the result.
  f.record->PointZFlags = 3;
  f.record->Z1 = 100;
  const T_POINT2D p{-1, 5};
  // SetPoint follows the raw writes so that the box is worked out anew with them in place. P2 is
  // now (-1, 5) against P1 at (0, 0), which gives x from -1 to 0 and y from 0 to 5.
  f.line->SetPoint(1, &p);
  f.line->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{-1, 0, 1}));
  EXPECT_EQ(max, (T_POINT3D{0, 5, 4}));
}

TEST(ICADEntityLineTransformations, MoveScaleRotateMirror) {
  struct Case {
    const char* name;
    T_POINT2D p1, p2;
    // The operation takes the common entity interface, so rows with different argument lists fit
    // one table. The lambdas keep their arguments in locals, which live until the call whose
    // pointers refer to them has returned.
    std::function<int32_t(ICADEntity*)> apply;
    T_POINT2D want1, want2;
  };
  const Case cases[] = {
      {"Move",
       {1, 1},
       {2, 3},
       [](ICADEntity* e) {
         const T_POINT2D d{10, -1};
         return e->ApplyDelta(&d);
       },
       {11, 0},
       {12, 2}},
      {"ScaleWithANegativeFactor",
       {1, 1},
       {2, 3},
       [](ICADEntity* e) {
         // The two axes scale separately, and a negative factor mirrors: (2, 3) becomes (2 * 2, 3
         // * -1) = (4, -3).
         const T_POINT2D base{0, 0}, factor{2, -1};
         return e->ApplyScaling(&base, &factor);
       },
       {2, -1},
       {4, -3}},
      {"ScaleAboutABase",
       {1, 1},
       {3, 1},
       [](ICADEntity* e) {
         // Scaling works on the offset from the base, so the end lying on the base stays and the
         // other goes to 1 + (3 - 1) * 3 = 7.
         const T_POINT2D base{1, 1}, factor{3, 3};
         return e->ApplyScaling(&base, &factor);
       },
       {1, 1},
       {7, 1}},
      {"RotateAQuarterTurn",
       {1, 0},
       {2, 0},
       [](ICADEntity* e) {
         const T_POINT2D centre{0, 0};
         // Angles are in radians and a positive one turns anticlockwise, taking (1, 0) to (0, 1).
         // The cosine of this angle is not exactly 0 in a double, hence the tolerance in the
         // comparison below.
         return e->ApplyRotation(&centre, std::numbers::pi / 2);
       },
       {0, 1},
       {0, 2}},
      {"RotateAboutACentre",
       {2, 1},
       {3, 1},
       [](ICADEntity* e) {
         const T_POINT2D centre{1, 1};
         return e->ApplyRotation(&centre, std::numbers::pi);
       },
       {0, 1},
       {-1, 1}},
      {"MirrorAcrossTheXAxis",
       {1, 2},
       {3, 4},
       [](ICADEntity* e) {
         const T_POINT2D axis[2] = {{-5, 0}, {5, 0}};
         return e->ApplyMirror(axis);
       },
       {1, -2},
       {3, -4}},
      {"MirrorAxisOfOnePointLeavesTheLine",
       {1, 2},
       {3, 4},
       [](ICADEntity* e) {
         // Two equal points give no direction to mirror across. The call still answers kOk and, by
         // the check in the loop, still marks the entity although no coordinate changes.
         const T_POINT2D axis[2] = {{1, 1}, {1, 1}};
         return e->ApplyMirror(axis);
       },
       {1, 2},
       {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFixture f(c.p1, c.p2);
    EXPECT_EQ(c.apply(f.line.get()), kOk);
    ExpectPoints(*f.record, c.want1, c.want2, 1e-12);
    EXPECT_TRUE(f.Marked());
    T_POINT3D max{};
    // The box is asked of the drawing, not of the line, so the change must have reached the
    // drawing's extents too. The line is the only entity this test adds.
    f.drawing->GetBBox(nullptr, &max);
    EXPECT_NEAR(max.x, std::max(c.want1.x, c.want2.x), 1e-12) << "the box follows";
  }
}

// The ends are tested against the window one by one, and the part of the line between them does
// not count. A window from (1, -1) to (3, 1) crosses the line but holds neither end, so nothing
// moves, nothing is marked, and the answer is still kOk.
TEST(ICADEntityLineApplyStretch, MovesTheEndPointsInsideTheWindowBordersIncluded) {
  struct Case {
    const char* name;
    T_POINT2D c1, c2;
    T_POINT2D want1, want2;
    bool marked;
  };
  // The line runs from (0, 0) to (4, 0); the delta is (1, 1).
  const Case cases[] = {{"EdgeThroughAnEndPoint", {4, -1}, {6, 1}, {0, 0}, {5, 1}, true},
                        {"CornersInAnyOrder", {1, 1}, {-1, -1}, {1, 1}, {4, 0}, true},
                        {"Both", {-1, -1}, {5, 1}, {1, 1}, {5, 1}, true},
                        {"ThroughTheMiddleOnly", {1, -1}, {3, 1}, {0, 0}, {4, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFixture f({0, 0}, {4, 0});
    const T_POINT2D delta{1, 1};
    EXPECT_EQ(f.line->ApplyStretch(&c.c1, &c.c2, &delta), kOk);
    ExpectPoints(*f.record, c.want1, c.want2);
    EXPECT_EQ(f.Marked(), c.marked);
  }
}

TEST(ICADEntityLineApplyOffset, ByDistanceTowardsASideOrThroughAPoint) {
  struct Case {
    const char* name;
    // With byDistance set, p.x is the distance, p.y is ignored (the 99 in two rows) and q picks
    // the side. Without it, p is the point the moved line must pass through and q has no effect on
    // the result.
    T_POINT2D p1, p2, p, q;
    int32_t byDistance;
    T_POINT2D want1, want2;
  };
  // Sides follow the direction from p1 to p2, so reversing the line swaps left and right. In the
  // diagonal row the direction is (0.6, 0.8) and its right-hand normal (0.8, -0.6); five times
  // that is (4, -3), which is added to both ends.
  const Case cases[] = {
      {"TowardsBelow", {0, 0}, {10, 0}, {2, 99}, {5, -7}, 1, {0, -2}, {10, -2}},
      {"TowardsAbove", {0, 0}, {10, 0}, {2, 99}, {5, 7}, 1, {0, 2}, {10, 2}},
      {"SidePointOnTheLineCountsAsLeft", {0, 0}, {10, 0}, {2, 0}, {5, 0}, 1, {0, 2}, {10, 2}},
      {"ThroughAPoint", {0, 0}, {10, 0}, {3, 4}, {0, 0}, 0, {0, 4}, {10, 4}},
      {"ThroughAPointBelow", {0, 0}, {10, 0}, {3, -4}, {0, 0}, 0, {0, -4}, {10, -4}},
      {"ReversedLineLeftIsBelow", {10, 0}, {0, 0}, {2, 0}, {5, 7}, 1, {10, 2}, {0, 2}},
      {"Diagonal", {0, 0}, {3, 4}, {5, 0}, {4, -3}, 1, {4, -3}, {7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFixture f(c.p1, c.p2);
    EXPECT_EQ(f.line->ApplyOffset(&c.p, &c.q, c.byDistance), kOk);
    ExpectPoints(*f.record, c.want1, c.want2, 1e-12);
    EXPECT_TRUE(f.Marked());
  }
}

// Equal end points leave no direction to offset from, which is kFailed. The null checks come
// first: this same line answers kInvalidArg when a point is missing, even q in the mode that does
// not need it.
TEST(ICADEntityLineApplyOffset, ALineWithoutLengthOrANullPointIsRefused) {
  LineFixture f({2, 2}, {2, 2});
  const T_POINT2D p{1, 0}, q{0, 5};
  EXPECT_EQ(f.line->ApplyOffset(&p, &q, 1), kFailed);
  ExpectPoints(*f.record, {2, 2}, {2, 2});
  EXPECT_FALSE(f.Marked());
  EXPECT_EQ(f.line->ApplyOffset(&p, nullptr, 0), kInvalidArg);
  EXPECT_EQ(f.line->ApplyOffset(nullptr, &q, 1), kInvalidArg);
}

TEST(ICADEntityLineTransformations, NullArgumentsChangeNothing) {
  LineFixture f({0, 0}, {1, 1});
  const T_POINT2D p{1, 1};
  EXPECT_EQ(f.line->ApplyDelta(nullptr), kInvalidArg);
  EXPECT_EQ(f.line->ApplyScaling(&p, nullptr), kInvalidArg);
  EXPECT_EQ(f.line->ApplyRotation(nullptr, 1), kInvalidArg);
  EXPECT_EQ(f.line->ApplyMirror(nullptr), kInvalidArg);
  EXPECT_EQ(f.line->ApplyStretch(&p, &p, nullptr), kInvalidArg);
  EXPECT_EQ(f.line->SetPoint(0, nullptr), kInvalidArg);
  // One check at the end serves the whole row of calls, since a mark set by an earlier one would
  // still be there.
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityLineAddBoundaryToHatch, OnePathOfTwoCornersAfterTheHatchsPaths) {
  LineFixture f({1, 2}, {3, 4});
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // The hatch reports two paths, numbered 0 and 1, so the line's vertices must carry path number
  // 2.
  hatch->pathCount = 2;
  EXPECT_EQ(f.line->AddBoundaryToHatch(hatch.get()), kOk);
  ASSERT_EQ(hatch->vertices.size(), 2u);
  for (const CADEntityHatchPathVertex& v : hatch->vertices) {
    EXPECT_EQ(v.size, sizeof v);
    EXPECT_EQ(v.kind, kCADPathCorner);
    EXPECT_EQ(v.path, 2u);
  }
  EXPECT_EQ(hatch->vertices[0].point, (T_POINT2D{1, 2}));
  EXPECT_EQ(hatch->vertices[1].point, (T_POINT2D{3, 4}));
  EXPECT_EQ(f.line->AddBoundaryToHatch(nullptr), kInvalidArg);
}

TEST(ICADEntityLineAddBoundaryToHatch, TheHatchsFirstRefusalIsAnsweredEarlierVerticesStay) {
  LineFixture f({1, 2}, {3, 4});
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // The recorder accepts vertex 0 and refuses vertex 1. The line passes the hatch's answer on and
  // does not take back what it has already added.
  hatch->refuseAt = 1;
  hatch->refusal = kInvalidArg;
  EXPECT_EQ(f.line->AddBoundaryToHatch(hatch.get()), kInvalidArg);
  EXPECT_EQ(hatch->vertices.size(), 1u);
  Fundal::TOwnedPtr<TRecordingHatch> broken(new TRecordingHatch());
  // The path count is needed before the first vertex can be numbered, so a failure there ends the
  // call with nothing added.
  broken->pathCountAnswer = kFailed;
  EXPECT_EQ(f.line->AddBoundaryToHatch(broken.get()), kFailed);
  EXPECT_TRUE(broken->vertices.empty());
}

TEST(ICADEntityLineShortRecord, KindOperationsRefuseARecordBelowTheLinesSize) {
  LineFixture f({0, 0}, {1, 1});
  // The header now claims a point's smaller record, in which the line's fields are not covered.
  // The operations compare this size before they touch P1 or P2; the argument passed is valid, so
  // the refusal comes from the size.
  f.record->Hdr.Size = sizeof(CADEntityData_Point);
  T_POINT2D p{};
  EXPECT_EQ(f.line->GetPoint(0, &p), kInvalidArg);
  EXPECT_EQ(f.line->ApplyDelta(&p), kInvalidArg);
  EXPECT_EQ(f.line->CalcBBox(), kInvalidArg);
  // Put back before the fixture is destroyed, so that teardown meets a record of its true size.
  f.record->Hdr.Size = sizeof(CADEntityData_Line);
}

} // namespace
} // namespace Planora::Testing
