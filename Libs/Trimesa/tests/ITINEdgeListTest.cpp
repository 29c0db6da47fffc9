/*
 * Checks how the edge list stores, finds and clones edges, mostly on a bare point list and edge
 * list with made-up triangle handles. Adding, changing, deleting and clearing edges also updates a
 * count kept in each end point, so the point list must be attached before edges that name points
 * are added. An edge's place in the list depends on whether both its triangles are set, and that
 * order shows in enumeration, in searches and in the absolute indices. The clone test uses a real
 * triangle and turns handles into indices and back.
 */
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/testing/TinFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Triangle handles stand in for real triangles: the edge list only stores them.
void* const kT1 = reinterpret_cast<void*>(0x1000);
void* const kT2 = reinterpret_cast<void*>(0x2000);

// Fills in size, without which the list refuses the record. With two null points it also serves as
// an empty buffer for GetEdge.
TTINEdgeData Edge(void* a, void* b, void* t1 = nullptr, void* t2 = nullptr, uint32_t flags = 0) {
  TTINEdgeData e{};
  e.size = sizeof e;
  e.pts[0] = a;
  e.pts[1] = b;
  e.trgs[0] = t1;
  e.trgs[1] = t2;
  e.flags = flags;
  return e;
}

// The points are declared before the edges, so the edge list is destroyed first, while the points
// whose counts it lowers are still there.
struct EdgeFixture {
  Owned<ITINPointsImp> points{new ITINPointsImp()};
  Owned<ITINEdgeListImp> edges{new ITINEdgeListImp()};
  std::vector<void*> p;

  explicit EdgeFixture(const std::vector<Xyz>& xyz) {
    // Attached before any edge is added: without a point list, AddEdge fails for an edge that
    // names points.
    edges->SetPoints(points.get());
    p = AddPoints(points.get(), xyz);
  }
  // The record comes by value so that a temporary from Edge can be passed and its address taken.
  // EXPECT is used because the ASSERT macros need a function that returns void.
  void* Add(TTINEdgeData e, int32_t toTail = 0) {
    void* h = nullptr;
    EXPECT_EQ(edges->AddEdge(&e, &h, toTail), kOk);
    return h;
  }
  // Reads the number of edges that name the point as an end, which the edge list maintains in the
  // point's own record.
  uint32_t Count(void* point) {
    TTINPointData d{};
    d.size = sizeof d;
    points->GetPoint(point, &d);
    return d.edgeCount;
  }
};

// -- Placement ----------------------------------------------------------------------------

TEST(ITINEdgeListAddEdge, ClosedEdgesGoToTheHeadOthersToTheTail) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  // One triangle means open, two mean closed. The list grows from [open] to [closed, open], and
  // toTail then overrides the rule for the third edge, although it is closed.
  void* open = f.Add(Edge(f.p[0], f.p[1], kT1));
  void* closed = f.Add(Edge(f.p[1], f.p[2], kT1, kT2));
  void* forcedTail = f.Add(Edge(f.p[2], f.p[0], kT1, kT2), /*toTail=*/1);
  EXPECT_EQ(HandlesOf(f.edges.get()), (std::vector<void*>{closed, open, forcedTail}));
  // Each corner is an end of two of the three edges, wherever those edges sit in the list.
  EXPECT_EQ(f.Count(f.p[0]), 2u);
  EXPECT_EQ(f.Count(f.p[1]), 2u);
  EXPECT_EQ(f.Count(f.p[2]), 2u);
}

TEST(ITINEdgeListSetEdge, ClosingATailEdgeMovesItToTheHeadAndKeepsEveryHandle) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  void* a = f.Add(Edge(f.p[0], f.p[1], kT1));
  void* b = f.Add(Edge(f.p[1], f.p[2], kT1));
  void* c = f.Add(Edge(f.p[2], f.p[0], kT1));
  // The same ends with a second triangle: setting it closes c and turns the order a, b, c into c,
  // a, b.
  TTINEdgeData closed = Edge(f.p[2], f.p[0], kT1, kT2);
  ASSERT_EQ(f.edges->SetEdge(c, &closed), kOk);
  EXPECT_EQ(HandlesOf(f.edges.get()), (std::vector<void*>{c, a, b}));
  // Reads a through the handle taken before the move, to show that the handle still leads to the
  // same edge.
  TTINEdgeData read = Edge(nullptr, nullptr);
  ASSERT_EQ(f.edges->GetEdge(a, &read), kOk);
  EXPECT_EQ(Val(read.pts[1]), f.p[1]);
}

TEST(ITINEdgeListSetEdge, NewEndPointsMoveTheCounts) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  void* e = f.Add(Edge(f.p[0], f.p[1]));
  // p[0] stays an end and must keep its count of 1, while the other end's count passes from p[1]
  // to p[2].
  TTINEdgeData moved = Edge(f.p[0], f.p[2]);
  ASSERT_EQ(f.edges->SetEdge(e, &moved), kOk);
  EXPECT_EQ(f.Count(f.p[0]), 1u);
  EXPECT_EQ(f.Count(f.p[1]), 0u);
  EXPECT_EQ(f.Count(f.p[2]), 1u);
  ASSERT_EQ(f.edges->DelEdge(e), kOk);
  EXPECT_EQ(f.Count(f.p[0]), 0u);
  EXPECT_EQ(f.Count(f.p[2]), 0u);
}

TEST(ITINEdgeListClear, LowersTheCountsOfEveryEndPoint) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  f.Add(Edge(f.p[0], f.p[1]));
  f.Add(Edge(f.p[1], f.p[2]));
  ASSERT_EQ(f.edges->Clear(), kOk);
  // Clearing the edges leaves the points in place, so their counts can still be read through the
  // old handles.
  for (void* p : f.p) EXPECT_EQ(f.Count(p), 0u);
}

TEST(ITINEdgeListDeathTest, ACountThatWouldDropBelowZeroStops) {
  EdgeFixture f({{0, 0}, {1, 0}});
  void* e = f.Add(Edge(f.p[0], f.p[1]));
  TTINPointData zeroed{};
  zeroed.size = sizeof zeroed;
  f.points->SetPoint(f.p[0], &zeroed);  // edgeCount 0 although an edge still names the point
  // The statement runs in a child process, so the edge still exists here afterwards and its counts
  // still matter. The text is a regular expression matched against the child's error output.
  EXPECT_DEATH(f.edges->DelEdge(e), "p.edgeCount > 0");
  zeroed.edgeCount = 1;  // mend the count so that the lists can be freed
  f.points->SetPoint(f.p[0], &zeroed);
}

TEST(ITINEdgeListRecords, ShortRecordsAreRefusedAndLinksNeedAPointList) {
  EdgeFixture f({{0, 0}, {1, 0}});
  void* e = f.Add(Edge(f.p[0], f.p[1]));
  // The ends are swapped against the stored edge, so a refused GetEdge that wrote anyway would put
  // p[0] first and be noticed.
  TTINEdgeData shortRecord = Edge(f.p[1], f.p[0]);
  shortRecord.size = sizeof(TTINEdgeData) - 1;
  EXPECT_EQ(f.edges->GetEdge(e, &shortRecord), kInvalidArg);
  EXPECT_EQ(Val(shortRecord.pts[0]), f.p[1]);  // untouched
  EXPECT_EQ(f.edges->SetEdge(e, &shortRecord), kInvalidArg);
  // This list has no point list, so there is nowhere to keep the counts of named ends.
  Owned<ITINEdgeListImp> loose(new ITINEdgeListImp());
  TTINEdgeData named = Edge(f.p[0], f.p[1]);
  // A non-null start value shows that a failed AddEdge clears the handle.
  void* h = reinterpret_cast<void*>(1);
  EXPECT_EQ(loose->AddEdge(&named, &h, 0), kFailed);
  EXPECT_EQ(h, nullptr);
  // An edge without ends has no counts to raise, so it is accepted even without a point list.
  TTINEdgeData empty = Edge(nullptr, nullptr);
  EXPECT_EQ(loose->AddEdge(&empty, &h, 0), kOk);
}

TEST(ITINEdgeListEnumEdges, VisitsEveryEdgeWithoutWritingBack) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  f.Add(Edge(f.p[0], f.p[1]));
  f.Add(Edge(f.p[1], f.p[2], kT1, kT2));
  std::vector<void*> seen;
  // The lambda captures nothing, so it can be passed as a plain callback; the vector travels
  // through the user pointer instead. Returning 0 lets the enumeration go on to the next edge.
  const auto visit = [](const TTINEdgeData* e, void*, void* user) -> int32_t {
    static_cast<std::vector<void*>*>(user)->push_back(Val(e->pts[0]));
    return 0;
  };
  ASSERT_EQ(f.edges->EnumEdges(visit, &seen), kOk);
  // The second edge has both triangles and went to the head, so its first point p[1] is seen
  // before p[0].
  EXPECT_EQ(seen, (std::vector<void*>{f.p[1], f.p[0]}));
}

// -- Searches -----------------------------------------------------------------------------

TEST(ITINEdgeListFindEdgeWith2P, FindsTheEdgeNearestTheTailInEitherOrder) {
  EdgeFixture f({{0, 0}, {1, 0}, {5, 5}});
  f.Add(Edge(f.p[0], f.p[1]));
  // The same two points in the opposite order make a second edge instead of being merged with the
  // first. Neither edge has triangles, so this one lands behind the other.
  void* nearerTail = f.Add(Edge(f.p[1], f.p[0]));
  void* out = nullptr;
  EXPECT_EQ(f.edges->FindEdgeWith2P(f.p[0], f.p[1], &out), kOk);
  EXPECT_EQ(out, nearerTail);
  EXPECT_EQ(f.edges->CheckEdgeExists(f.p[1], f.p[0]), kOk);
  EXPECT_EQ(f.edges->FindEdgeWith2P(f.p[0], f.p[2], &out), kNo);  // p[2] has no edge: no scan
  // A failed search clears the output, which still held the edge found above.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(f.edges->FindEdgeWith2P(nullptr, f.p[2], &out), kInvalidArg);
}

TEST(ITINEdgeListFindEdgeWith2PC, TheFirstEndIsHeldTighterThanTheSecond) {
  // Squared distances: 5e-6 and 5e-5 match (below 1e-5 and 1e-4); 5e-5 for the first end does not.
  EdgeFixture f({{0, 0}, {10, 0}});
  void* e = f.Add(Edge(f.p[0], f.p[1]));
  // Roots, because the limits apply to squared distances. Each value is a factor of two or more
  // away from the limit it is tested against, so rounding can't tip the result.
  const double d5e6 = std::sqrt(5e-6), d5e5 = std::sqrt(5e-5);
  void* out = nullptr;
  const T_POINT2D a{d5e6, 0}, b{10 + d5e5, 0};
  EXPECT_EQ(f.edges->FindEdgeWith2PC(&a, &b, &out), kOk);
  EXPECT_EQ(out, e);
  // b lies 5e-5 from the edge's second end and still matches as the first argument. The tight
  // limit therefore belongs to the edge's own first end, not to the argument that comes first.
  EXPECT_EQ(f.edges->FindEdgeWith2PC(&b, &a, &out), kOk);  // ends in the other order
  const T_POINT2D c{d5e5, 0}, d{10 + d5e6, 0};
  EXPECT_EQ(f.edges->FindEdgeWith2PC(&c, &d, &out), kNo);
  EXPECT_EQ(out, nullptr);
}

// One expected code serves three calls: edge against edge, edge against two point handles, and
// edge against two coordinates.
struct CrossCase {
  const char* name;
  Xyz c, d;
  int32_t code;
};

// Each segment's ends must lie strictly on opposite sides of the other. For ProperCross, y is -5
// and 5 against the edge, and x is 0 and 10 against x = 5. Beside passes the first half, but both
// ends of the edge lie left of x = 11. In the touching and collinear cases a sign is zero, which
// doesn't count as opposite.
TEST(ITINEdgeListCrossings, OnlyStrictlyOppositeSignsOnBothSegmentsCross) {
  // The edge runs from (0, 0) to (10, 0).
  const CrossCase cases[] = {
      {"ProperCross", {5, -5}, {5, 5}, kOk},      {"SharedEnd", {10, 0}, {10, 5}, kNo},
      {"TJunction", {5, 0}, {5, 5}, kNo},         {"TouchingFromBelow", {5, -5}, {5, 0}, kNo},
      {"CollinearOverlap", {5, 0}, {15, 0}, kNo}, {"Beside", {11, -1}, {11, 1}, kNo},
  };
  for (const CrossCase& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeFixture f({{0, 0}, {10, 0}, c.c, c.d});
    void* e = f.Add(Edge(f.p[0], f.p[1]));
    void* other = f.Add(Edge(f.p[2], f.p[3]));
    EXPECT_EQ(f.edges->EdgesAreIntersecting(e, other), c.code);
    EXPECT_EQ(f.edges->EdgeIntersects2P(e, f.p[2], f.p[3]), c.code);
    // The heights differ widely and must not change the answer: the crossing is judged in x and y
    // alone.
    const T_POINT3D p3{c.c.x, c.c.y, 100}, q3{c.d.x, c.d.y, -100};
    EXPECT_EQ(f.edges->EdgeIntersects2PC(e, &p3, &q3), c.code);
  }
}

// -- Index maps and clones ---------------------------------------------------------------------

TEST(ITINEdgeListAbsoluteIndex, GoesStaleWhenATailEdgeMovesToTheHead) {
  EdgeFixture f({{0, 0}, {1, 0}, {0, 1}});
  void* a = f.Add(Edge(f.p[0], f.p[1]));
  f.Add(Edge(f.p[1], f.p[2]));
  void* tail = f.Add(Edge(f.p[2], f.p[0]));
  // Numbers the edges in list order, so a gets 0 and the last edge gets 2.
  ASSERT_EQ(f.edges->BuildAbsoluteIndexMap(), kOk);
  uint32_t index = 0;
  f.edges->AbsIndexByHandle(a, &index);
  EXPECT_EQ(index, 0u);
  f.edges->AbsIndexByHandle(tail, &index);
  EXPECT_EQ(index, 2u);
  // A second triangle closes the last edge and moves it to the head. From here a lookup by index
  // and a lookup by handle disagree, so the map has to be built again after such a move.
  TTINEdgeData closed = Edge(f.p[2], f.p[0], kT1, kT2);
  f.edges->SetEdge(tail, &closed);
  void* out = nullptr;
  EXPECT_EQ(f.edges->HandleByAbsIndex(0, &out), kOk);
  EXPECT_EQ(out, tail);                     // positional
  f.edges->AbsIndexByHandle(tail, &index);  // stored
  EXPECT_EQ(index, 2u);
}

TEST(ITINEdgeListCloneIndexed, StoresIndicesThatSolveIndexingTurnsBackIntoHandles) {
  TinLists tin = MakeTinLists();
  AddTriangle(tin, {0, 0}, {1, 0}, {0, 1});
  // The clone stores the indices of points and triangles in place of their handles, so the maps
  // are built before cloning.
  tin.points->BuildAbsoluteIndexMap();
  tin.edges->BuildAbsoluteIndexMap();
  tin.trgs->BuildAbsoluteIndexMap();
  ITINEdgeList* raw = nullptr;
  ASSERT_EQ(tin.edges->CloneIndexed(tin.trgs.get(), &raw), kOk);
  // The clone comes back through a raw pointer and belongs to the caller; Owned frees it at the
  // end of the test.
  Owned<ITINEdgeList> clone(raw);
  const std::vector<void*> original = HandlesOf(tin.edges.get());
  const std::vector<void*> copies = HandlesOf(clone.get());
  ASSERT_EQ(copies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    TTINEdgeData o = Edge(nullptr, nullptr), c = Edge(nullptr, nullptr);
    tin.edges->GetEdge(original[i], &o);
    clone->GetEdge(copies[i], &c);
    uint32_t p0 = 0, t0 = 0;
    tin.points->AbsIndexByHandle(o.pts[0], &p0);
    tin.trgs->AbsIndexByHandle(o.trgs[0], &t0);
    // Until it is resolved, the clone's pointer fields hold plain numbers. They may be compared as
    // integers but not used as handles.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Val(c.pts[0])), p0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Val(c.trgs[0])), t0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Val(c.trgs[1])), kTINNoIndex);  // a hull edge
  }
  // Resolved against the original lists, the clone names the original items again (counts untouched).
  ASSERT_EQ(clone->SetPoints(tin.points.get()), kOk);
  ASSERT_EQ(clone->SolveIndexing(tin.trgs.get(), 0), kOk);
  for (size_t i = 0; i < 3; ++i) {
    TTINEdgeData o = Edge(nullptr, nullptr), c = Edge(nullptr, nullptr);
    tin.edges->GetEdge(original[i], &o);
    clone->GetEdge(copies[i], &c);
    EXPECT_EQ(Val(c.pts[0]), Val(o.pts[0]));
    EXPECT_EQ(Val(c.pts[1]), Val(o.pts[1]));
    EXPECT_EQ(Val(c.trgs[0]), Val(o.trgs[0]));
    EXPECT_EQ(Val(c.trgs[1]), nullptr);
  }
  // Detaching keeps the clone from lowering counts it never raised when it is freed. Each corner
  // has a count of 2 from the original edges; the clone would take it to 0, and freeing the
  // originals would then run into the check that stops a count below zero.
  clone->SetPoints(nullptr);  // the clone's edges never counted their ends
}

} // namespace
} // namespace Trimesa::testing
