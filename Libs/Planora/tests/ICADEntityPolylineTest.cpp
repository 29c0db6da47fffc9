// The polyline and, where the two share their vertex list, the spline: limit, deletion, the closed flag,
// handles, box, hatch path, offsets (table of hand-worked rows); the polyline's own insertion and join.
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Runs the behaviour common to polylines and splines as typed tests, once per kind, and then tests
// insertion and joining on polylines alone. The typed tests reach the entity through a small
// struct per kind that supplies Add and Kind, so one test body serves two unrelated interfaces.
// Entities are built from a list of points, have their modified flag cleared, are changed through
// the interface and are then read back as a list for comparison. The constant is the index
// AddPoint writes when it adds nothing.
constexpr uint32_t kNoIndex = 0xFFFFFFFF;

ICADEntityPolyline* PolylineOf(ICADEntity* entity) {
  return static_cast<ICADEntityPolyline*>(entity->CastTo(&ICADEntityPolylineImp::ClassID));
}

// The two kinds of the vertex list, for the behaviours they share.
struct PolylineKind {
  static EntityRef Add(ICADDrawing& d, const Points& p, bool closed = false) {
    return AddPolyline(d, p, closed);
  }
  static ICADEntityPolyline* Kind(ICADEntity* e) { return PolylineOf(e); }
};
// Has the same static members as PolylineKind, which is all the typed tests require; the two
// interfaces need no common base. Kind returns a different pointer type in each.
struct SplineKind {
  static EntityRef Add(ICADDrawing& d, const Points& p, bool closed = false) {
    return AddSpline(d, p, closed);
  }
  static ICADEntitySpline* Kind(ICADEntity* e) {
    return static_cast<ICADEntitySpline*>(e->CastTo(&ICADEntitySplineImp::ClassID));
  }
};

template <class K>
class VertexList : public ::testing::Test {
protected:
  DrawingPtr drawing = MakeDrawing();
  // Clears the modified flag that creating the entity may have set, so that Marked() answers for
  // the test's own calls.
  EntityRef Add(const Points& points, bool closed = false) {
    EntityRef entity = K::Add(*drawing, points, closed);
    entity->SetModified(0);
    return entity;
  }
  // The return type is deduced because it differs between the two kinds.
  static auto Kind(ICADEntity* e) { return K::Kind(e); }
  static bool Marked(ICADEntity* e) { return e->CheckModified() == kOk; }
};
using Kinds = ::testing::Types<PolylineKind, SplineKind>;
TYPED_TEST_SUITE(VertexList, Kinds);

TYPED_TEST(VertexList, LimitRefusesAPointOnceReached) {
  // Members of the fixture are reached through this-> because the base class depends on the type
  // parameter, and an unqualified name would not be looked up there.
  EntityRef e = this->Add({{0, 0}, {1, 0}});
  auto* kind = this->Kind(e.get());
  // The value 1 is refused for itself, not for being below the current count of two: the boundary
  // test further down relies on a limit of 3 being accepted by a list of four.
  EXPECT_EQ(kind->SetMaxPtCount(1), kInvalidArg);
  EXPECT_EQ(kind->SetMaxPtCount(2), kOk);
  EXPECT_TRUE(this->Marked(e.get()));
  e->SetModified(0);
  EXPECT_EQ(kind->SetMaxPtCount(2), kOk);
  EXPECT_FALSE(this->Marked(e.get())) << "an unchanged limit marks nothing";
  const T_POINT2D p{5, 5};
  // Starts at 7 so that the failing AddPoint can be seen to write kNoIndex over it.
  uint32_t index = 7;
  EXPECT_EQ(kind->AddPoint(&p, &index), kFailed);
  EXPECT_EQ(index, kNoIndex);
  EXPECT_EQ(PointsOf(e.get()).size(), 2u);
  uint32_t limit = 0;
  EXPECT_EQ(kind->GetMaxPtCount(&limit), kOk);
  EXPECT_EQ(limit, 2u);
  EXPECT_EQ(kind->GetMaxPtCount(nullptr), kInvalidArg);
  EXPECT_EQ(kind->AddPoint(nullptr, &index), kInvalidArg);
}

TYPED_TEST(VertexList, AddPointGivesTheNewIndexAndExtendsTheBox) {
  EntityRef e = this->Add({{0, 0}, {1, 0}, {2, 0}});
  const T_POINT2D p{3, 5};
  uint32_t index = 0;
  EXPECT_EQ(this->Kind(e.get())->AddPoint(&p, &index), kOk);
  EXPECT_EQ(index, 3u);
  EXPECT_TRUE(this->Marked(e.get()));
  T_POINT3D max{};
  e->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{3, 5, 0}));
}

// A closed list needs three vertices. Deleting two of four leaves two and opens it; deleting one
// leaves three and it stays closed. The count is cut to what exists, but a first index past the
// last vertex is refused and changes nothing.
TYPED_TEST(VertexList, DeletePointsOpensWhatIsLeftShort) {
  struct Case {
    const char* name;
    bool closed;
    // The row with first 1 and count 0xFFFFFFFF guards the cut: adding the two in 32 bits wraps to
    // 0, so an end computed that way would delete nothing.
    uint32_t first, count;
    int32_t answer;
    Points left;
    bool closedAfter;
  };
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Case cases[] = {{"TwoOfAClosedFour", true, 1, 2, kOk, {{0, 0}, {0, 10}}, false},
                        {"OneOfAClosedFour", true, 3, 1, kOk, {{0, 0}, {10, 0}, {10, 10}}, true},
                        {"ToTheEnd", false, 1, 0xFFFFFFFF, kOk, {{0, 0}}, false},
                        {"PastTheEnd", false, 2, 9, kOk, {{0, 0}, {10, 0}}, false},
                        {"FirstPastTheLast", true, 4, 1, kInvalidArg, square, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRef e = this->Add(square, c.closed);
    EXPECT_EQ(this->Kind(e.get())->DeletePoints(c.first, c.count), c.answer);
    EXPECT_EQ(PointsOf(e.get()), c.left);
    EXPECT_EQ(this->Kind(e.get())->CheckClosed(), c.closedAfter ? kOk : kNo);
    EXPECT_EQ(this->Marked(e.get()), c.answer == kOk);
  }
  EntityRef e = this->Add(square);
  // Removes (0, 0) and (10, 0), leaving (10, 10) and (0, 10). The lower corner must rise to (0,
  // 10), which a box that only grows could not do.
  this->Kind(e.get())->DeletePoints(0, 2);
  T_POINT3D min{};
  e->GetBBox(&min, nullptr);
  EXPECT_EQ(min, (T_POINT3D{0, 10, 0})) << "the box is rebuilt";
}

TYPED_TEST(VertexList, SetClosedMarksButLeavesTheBox) {
  EntityRef e = this->Add({{0, 0}, {4, 2}});
  RecordOf(e.get())->BBox.max.x = 99; // a stale box stays stale
  // The argument is a truth value, so 7 closes the list just as 1 would.
  EXPECT_EQ(this->Kind(e.get())->SetClosed(7), kOk);
  EXPECT_EQ(this->Kind(e.get())->CheckClosed(), kOk);
  EXPECT_TRUE(this->Marked(e.get()));
  EXPECT_EQ(RecordOf(e.get())->BBox.max.x, 99.0);
  EXPECT_EQ(this->Kind(e.get())->SetClosed(0), kOk);
  EXPECT_EQ(this->Kind(e.get())->CheckClosed(), kNo);
}

TYPED_TEST(VertexList, OneHandlePerVertexJoinedToItsNeighbours) {
  const Points points = {{0, 0}, {10, 0}, {10, 10}};
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    EntityRef e = this->Add(points, closed);
    uint32_t count = 0;
    EXPECT_EQ(e->GetNumHandles(&count), kOk);
    EXPECT_EQ(count, 3u);
    struct Case {
      uint32_t index;
      uint8_t flags;
      uint32_t first, second;
    };
    // In a closed list the neighbours wrap round: vertex 0 has 2 before it and vertex 2 has 0
    // after it. In an open list these two entries of the table are not compared, since the flags
    // announce no such neighbour.
    const Case cases[] = {
        {0, uint8_t(closed ? 0x7 : 0x6), 2, 1}, {1, 0x7, 0, 2}, {2, uint8_t(closed ? 0x7 : 0x5), 1, 0}};
    for (const Case& c : cases) {
      CADEntityHandleInfo info = HandleAt(0, {});
      ASSERT_EQ(e->GetHandleInfo(c.index, &info), kOk);
      EXPECT_EQ(info.position, points[c.index]);
      EXPECT_EQ(info.flags, c.flags) << c.index;
      if (info.flags & kCADHandleFirstNeighbour) {
        EXPECT_EQ(info.firstIndex, c.first);
        EXPECT_EQ(info.firstPosition, points[c.first]);
      }
      if (info.flags & kCADHandleSecondNeighbour) {
        EXPECT_EQ(info.secondIndex, c.second);
        EXPECT_EQ(info.secondPosition, points[c.second]);
      }
    }
    CADEntityHandleInfo info = HandleAt(0, {});
    // An arbitrary pointer value used as a marker. It is compared and not dereferenced.
    info.runtimeID = reinterpret_cast<CADEntityRuntimeID_Dummy*>(8);
    EXPECT_EQ(e->GetHandleInfo(3, &info), kInvalidArg);
    EXPECT_EQ(info.runtimeID, reinterpret_cast<CADEntityRuntimeID_Dummy*>(8)) << "nothing written";
    const CADEntityHandleInfo drag = HandleAt(1, {7, 7});
    EXPECT_EQ(e->HandleMoved(&drag), kOk);
    EXPECT_EQ(PointsOf(e.get())[1], (T_POINT2D{7, 7}));
    const CADEntityHandleInfo beyond = HandleAt(3, {7, 7});
    EXPECT_EQ(e->HandleMoved(&beyond), kInvalidArg);
  }
}

TYPED_TEST(VertexList, ClosedBoundaryRepeatsTheFirstVertex) {
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (const bool closed : {true, false}) {
    EntityRef e = this->Add(square, closed);
    Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
    hatch->pathCount = 1;
    EXPECT_EQ(e->AddBoundaryToHatch(hatch.get()), kOk);
    // The closed square gives five vertices, the last equal to the first, since the path is a
    // plain list of corners. The open one gives its four and ends at (0, 10).
    ASSERT_EQ(hatch->vertices.size(), closed ? 5u : 4u);
    EXPECT_EQ(hatch->vertices.back().point, closed ? square[0] : square[3]);
    EXPECT_EQ(hatch->vertices[0].path, 1u);
    EXPECT_EQ(hatch->vertices[0].kind, kCADPathCorner);
  }
  EntityRef lonely = this->Add({{1, 1}});
  // Shared by the two refusals that follow, so one look at the end shows that neither added a
  // vertex.
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  EXPECT_EQ(lonely->AddBoundaryToHatch(hatch.get()), kNo);
  EntityRef over = this->Add(square);
  // Lowering the limit removes no vertices; the list simply stands above it, and the boundary is
  // then refused.
  this->Kind(over.get())->SetMaxPtCount(3); // four vertices past a limit of 3
  EXPECT_EQ(over->AddBoundaryToHatch(hatch.get()), kNo);
  EXPECT_TRUE(hatch->vertices.empty());
  EXPECT_EQ(over->AddBoundaryToHatch(nullptr), kInvalidArg);
}

TYPED_TEST(VertexList, StretchMovesTheVerticesInsideAndMarksOnlyThen) {
  EntityRef e = this->Add({{0, 0}, {10, 0}, {10, 10}});
  const T_POINT2D c1{9, -1}, c2{11, 1}, delta{1, 2}, far1{50, 50}, far2{60, 60};
  // The window that misses goes first, while the flag is still clear. The second window holds just
  // (10, 0), which moves by (1, 2) to (11, 2).
  EXPECT_EQ(e->ApplyStretch(&far1, &far2, &delta), kOk);
  EXPECT_FALSE(this->Marked(e.get()));
  EXPECT_EQ(e->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_EQ(PointsOf(e.get()), (Points{{0, 0}, {11, 2}, {10, 10}}));
  EXPECT_TRUE(this->Marked(e.get()));
}

// Comes from the closing segment, which runs at 45 degrees: moving the line y = x by 1 at right
// angles shifts it by the square root of 2 along either axis.
const double kRoot2 = std::sqrt(2.0);

struct OffsetCase {
  const char* name;
  Points points;
  bool closed;
  // As for a single line, p.x is the distance and q the side point when byDistance is set;
  // otherwise p is the point to pass through.
  T_POINT2D p, q;
  int32_t byDistance;
  int32_t answer;
  Points expected;
};

// Segments move as whole lines, and a vertex goes to where its two moved lines meet. Offsetting
// the corner outwards by 1 gives y = -1 and x = 11, which meet at (11, -1). The end vertices of an
// open list have one line and move at right angles to it, so (0, 0) goes to (0, -1). Closed, they
// meet the closing line y = x + kRoot2, so y = -1 gives x = -1 - kRoot2.
TYPED_TEST(VertexList, OffsetMovesEverySegmentLineBySignedAmount) {
  const Points corner = {{0, 0}, {10, 0}, {10, 10}};
  const OffsetCase cases[] = {
      {"OpenByDistance", corner, false, {1, 0}, {5, -3}, 1, kOk, {{0, -1}, {11, -1}, {11, 10}}},
      {"OpenThroughAPoint", corner, false, {5, -1}, {0, 0}, 0, kOk, {{0, -1}, {11, -1}, {11, 10}}},
      {"ClosedByDistance",
       corner,
       true,
       {1, 0},
       {5, -3},
       1,
       kOk,
       {{-1 - kRoot2, -1}, {11, -1}, {11, 11 + kRoot2}}},
      // (20, 20) lies on the closing segment's line: distance 0 counts as the left side, inwards here.
      {"ClosedSideFromTheNearestLine",
       corner,
       true,
       {1, 0},
       {20, 20},
       1,
       kOk,
       {{1 + kRoot2, 1}, {9, 1}, {9, 9 - kRoot2}}},
      {"ThroughAPointOnASegment", corner, false, {10, 4}, {0, 0}, 0, kOk, corner},
      // Collinear segments: the middle vertex goes to its foot on the earlier moved line.
      {"CollinearMiddleVertex",
       {{0, 0}, {5, 0}, {10, 0}},
       false,
       {2, 0},
       {0, 7},
       1,
       kOk,
       {{0, 2}, {5, 2}, {10, 2}}},
      // A segment that doubles back: between the two moved lines the vertex goes onto the earlier one.
      {"DoublingBack", {{0, 0}, {10, 0}, {4, 0}}, false, {1, 0}, {3, 2}, 1, kOk, {{0, 1}, {10, 1}, {4, -1}}},
      {"OneVertex", {{3, 3}}, false, {1, 0}, {0, 0}, 1, kFailed, {{3, 3}}},
      {"OnlyEqualVertices", {{3, 3}, {3, 3}}, false, {1, 0}, {0, 0}, 1, kFailed, {{3, 3}, {3, 3}}}};
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRef e = this->Add(c.points, c.closed);
    EXPECT_EQ(e->ApplyOffset(&c.p, &c.q, c.byDistance), c.answer);
    EXPECT_TRUE(Near(PointsOf(e.get()), c.expected, 1e-12));
    // Success marks the entity even where the amount is 0 and the vertices stay, as with a point
    // lying on a segment. Lists without a segment of some length fail and stay unmarked.
    EXPECT_EQ(this->Marked(e.get()), c.answer == kOk);
  }
  EntityRef e = this->Add(corner);
  EXPECT_EQ(e->ApplyOffset(&corner[0], nullptr, 0), kInvalidArg);
}

// -- The polyline's own operations ----------------------------------------------------------------

struct PolylineFixture {
  // Members are initialised in the order they are declared: the entity needs the drawing, and the
  // two pointers are taken from the entity. Changing this order would use members before they
  // exist.
  DrawingPtr drawing = MakeDrawing();
  EntityRef entity;
  ICADEntityPolyline* polyline;
  CADEntityData_Polyline* record;

  explicit PolylineFixture(const Points& points, bool closed = false)
      : entity(AddPolyline(*drawing, points, closed)),
        polyline(PolylineOf(entity.get())),
        record(&KindOf<CADEntityData_Polyline>(entity.get())) {
    entity->SetModified(0);
  }
};

// An index equal to the count appends, and so does a larger one such as 77; neither is refused.
TEST(ICADEntityPolylineInsertPoint, AtTheFrontInTheMiddleOrAppended) {
  struct Case {
    uint32_t index;
    Points expected;
  };
  const Case cases[] = {{0, {{9, 9}, {0, 0}, {1, 0}, {2, 0}}},
                        {1, {{0, 0}, {9, 9}, {1, 0}, {2, 0}}},
                        {3, {{0, 0}, {1, 0}, {2, 0}, {9, 9}}},
                        {77, {{0, 0}, {1, 0}, {2, 0}, {9, 9}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    PolylineFixture f({{0, 0}, {1, 0}, {2, 0}});
    const T_POINT2D p{9, 9};
    EXPECT_EQ(f.entity->InsertPoint(c.index, &p), kOk);
    EXPECT_EQ(PointsOf(f.entity.get()), c.expected);
  }
  PolylineFixture f({});
  EXPECT_EQ(f.entity->InsertPoint(0, nullptr), kInvalidArg);
}

TEST(ICADEntityPolylineInsertPoint, NewVerticesHaveTheirOwnZUnlessTheEntityHasOne) {
  PolylineFixture entityWide({{0, 0}, {4, 2}});
  // With an entity-wide Z the vertices carry no Z flag and the header decides: the box runs from 1
  // to 1 + 3 = 4.
  entityWide.entity->SetZ(1);
  entityWide.entity->SetZElevation(3);
  T_POINT3D min{}, max{};
  entityWide.entity->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 1}));
  EXPECT_EQ(max, (T_POINT3D{4, 2, 4}));
  Contara::IRecList* vertices = entityWide.record->Vertices;
  void* first = nullptr;
  vertices->GetData(0, &first);
  EXPECT_EQ(static_cast<CADEntityPolylineVertex*>(first)->flags, 0u);

  PolylineFixture own({});
  // Has to come before the vertices are added, because a vertex gets its own-Z flag when it is
  // inserted.
  own.entity->ChangeFlag(kCADFlagWithoutZ, 1); // no entity-wide Z
  for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{4, 2}}) own.polyline->AddPoint(&p, nullptr);
  own.entity->SetZElevation(3);
  own.entity->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{4, 2, 3})) << "each vertex with its own z of 0";
  // GetData hands out a pointer to the stored vertex. The write through it further down is seen by
  // GetHandleInfo and CalcBBox, which would not happen with a copy.
  own.record->Vertices->GetData(1, &first);
  EXPECT_EQ(static_cast<CADEntityPolylineVertex*>(first)->flags, 1u);
  CADEntityHandleInfo info = HandleAt(0, {});
  ASSERT_EQ(own.entity->GetHandleInfo(1, &info), kOk);
  EXPECT_EQ(info.Z, 0.0);
  EXPECT_EQ(info.ZElevation, 3.0);
  static_cast<CADEntityPolylineVertex*>(first)->flags = 0; // a vertex without Z lies at 0, no elevation
  ASSERT_EQ(own.entity->GetHandleInfo(1, &info), kOk);
  EXPECT_EQ(info.ZElevation, 0.0);
  EXPECT_EQ(own.entity->CalcBBox(), kOk);
  own.entity->GetBBox(&min, &max);
  EXPECT_EQ(max, (T_POINT3D{4, 2, 3})) << "the first vertex still reaches up";
  PolylineFixture empty({});
  // With no vertices there is no extent to report, so the box is marked empty instead of being
  // placed at the origin.
  empty.entity->CalcBBox();
  EXPECT_TRUE(empty.record->Hdr.BBox.empty);
}

// The four pairings of ends are compared by distance and the nearest pair become neighbours. Their
// points go behind or in front of the existing ones, reversed where needed: last to last, (10, 0)
// and (11, 0) are 1 apart, so {20, 5}, {11, 0} is appended as {11, 0}, {20, 5}. Equal end points
// are not merged.
TEST(ICADEntityPolylineUnionWith, JoinsTheNearestEndsAsNeighbours) {
  struct Case {
    const char* name;
    uint32_t kind;
    Points theirs;
    Points expected;
  };
  const Points mine = {{0, 0}, {10, 0}};
  const Case cases[] = {
      {"LineAfterTheLast", kCADKindLine, {{12, 0}, {20, 0}}, {{0, 0}, {10, 0}, {12, 0}, {20, 0}}},
      {"LineBeforeTheFirst", kCADKindLine, {{-5, 0}, {-1, 0}}, {{-5, 0}, {-1, 0}, {0, 0}, {10, 0}}},
      {"PolylineLastToLast", kCADKindPolyline, {{20, 5}, {11, 0}}, {{0, 0}, {10, 0}, {11, 0}, {20, 5}}},
      {"PolylineFirstToFirst",
       kCADKindPolyline,
       {{-1, 0}, {-3, 3}, {-9, 0}},
       {{-9, 0}, {-3, 3}, {-1, 0}, {0, 0}, {10, 0}}},
      // First-first and first-last equally near: first-first wins, their points go in front reversed.
      {"TieGoesToFirstFirst", kCADKindPolyline, {{0, 1}, {0, -1}}, {{0, -1}, {0, 1}, {0, 0}, {10, 0}}},
      {"ASharedEndIsKeptTwice", kCADKindLine, {{10, 0}, {20, 0}}, {{0, 0}, {10, 0}, {10, 0}, {20, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolylineFixture f(mine);
    EntityRef other = c.kind == kCADKindLine ? AddShape(*f.drawing, kCADKindLine, c.theirs)
                                             : AddPolyline(*f.drawing, c.theirs);
    EXPECT_EQ(f.entity->UnionWith(other.get(), 0), kOk);
    EXPECT_EQ(PointsOf(f.entity.get()), c.expected);
    // A line is given its count of 2 here because it does not implement GetPtCount.
    EXPECT_EQ(PointsOf(other.get(), c.kind == kCADKindLine ? 2 : 0), c.theirs) << "the other is not changed";
  }
}

// A join needs an end on both sides, so a closed polyline, a circle and an empty list on either
// side are refused. The limit is compared with the total before anything is inserted: 2 + 2 = 4
// does not fit into 3, and the polyline keeps its two vertices.
TEST(ICADEntityPolylineUnionWith, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    Points mine;
    bool closed;
    uint32_t limit;
    uint32_t otherKind;
    Points theirs;
  };
  const Case cases[] = {{"Closed", {{0, 0}, {10, 0}}, true, 0xFFFFFFFF, kCADKindLine, {{12, 0}, {20, 0}}},
                        {"ACircle", {{0, 0}, {10, 0}}, false, 0xFFFFFFFF, kCADKindCircle, {{12, 0}, {20, 0}}},
                        {"NoVerticesHere", {}, false, 0xFFFFFFFF, kCADKindLine, {{12, 0}, {20, 0}}},
                        {"NoVerticesThere", {{0, 0}, {10, 0}}, false, 0xFFFFFFFF, kCADKindPolyline, {}},
                        // A join the limit would stop part-way is not begun.
                        {"LimitTooLow", {{0, 0}, {10, 0}}, false, 3, kCADKindLine, {{12, 0}, {20, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolylineFixture f(c.mine, c.closed);
    f.polyline->SetMaxPtCount(c.limit);
    // Cleared a second time because setting a new limit marks the entity, which would hide whether
    // the join did.
    f.entity->SetModified(0);
    EntityRef other = c.otherKind == kCADKindPolyline ? AddPolyline(*f.drawing, c.theirs)
                                                      : AddShape(*f.drawing, c.otherKind, c.theirs);
    EXPECT_EQ(f.entity->UnionWith(other.get(), 0), kFailed);
    EXPECT_EQ(PointsOf(f.entity.get()), c.mine);
    EXPECT_NE(f.entity->CheckModified(), kOk);
  }
  PolylineFixture f({{0, 0}, {10, 0}});
  // Joining a polyline to itself would insert into the very list being read. It counts as a failed
  // join, unlike null, which is an invalid argument.
  EXPECT_EQ(f.entity->UnionWith(f.entity.get(), 0), kFailed) << "not with itself";
  EXPECT_EQ(f.entity->UnionWith(nullptr, 0), kInvalidArg);
}

} // namespace
} // namespace Planora::Testing
