/*
 * Strips the enclosing triangle from a triangulation so that the hull of the data remains, and
 * cuts triangles away inside or outside a polygon. Enclosed builds the starting state, and Squares
 * adds a known inner square to it for the polygon tests. Both kinds of removal change the shared
 * point, edge and triangle lists in place, so tests that try several cases build a new structure
 * for each.
 */
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

// Points inserted into an enclosing triangle A, B, C whose handles `enclosing` keeps.
struct Enclosed {
  TinLists tin = MakeTinLists();
  void* enclosing[3];
  std::vector<void*> points;
  explicit Enclosed(const std::vector<Xyz>& xyz) {
    // The hash range covers just the data. The enclosing corners lie far outside it, up to 40
    // units away, and are still used as points.
    const T_POINT2D lo{0, 0}, hi{4, 4};
    tin.trgs->SetHashRanges(&lo, &hi);
    const std::vector<void*> e = AddPoints(tin.points.get(), {{-40, -40}, {40, -40}, {2, 40}});
    std::copy(e.begin(), e.end(), enclosing);
    // This triangle has to be there before the data is inserted, since it is the one that the
    // first data point falls into.
    tin.trgs->AddTrgBy3P(e[0], e[1], e[2], nullptr);
    points = AddPoints(tin.points.get(), xyz);
    InsertAndOptimize(tin.trgs.get(), points, 1);
  }
  // Removes the triangles at the enclosing points as a side effect, so it is meant to be called
  // once on a structure.
  std::vector<TTINHullRecord> Hull() {
    Contara::IPtrList* hull = nullptr;
    EXPECT_EQ(tin.trgs->BuildConvexHull(enclosing, &hull), kOk);
    std::vector<TTINHullRecord> records;
    // The records are copied by value before the list is freed, so the result does not depend on
    // the list's memory.
    for (void* r : PointersOf(hull)) records.push_back(*static_cast<TTINHullRecord*>(r));
    Fundal::StdClassFree(hull);
    return records;
  }
};

TEST(ITINTrgListBuildConvexHull, ThreePointsLeaveOneTriangleAndItsThreeEdges) {
  Enclosed e({{1, 1}, {3, 1}, {2, 3}});
  const std::vector<TTINHullRecord> hull = e.Hull();
  // Asserted before the first handle is taken, because indexing an empty list would be undefined.
  ASSERT_EQ(TriangleCount(e.tin.trgs.get()), 1u);
  void* trg = HandlesOf(e.tin.trgs.get())[0];
  const TTINCoreTrgData& t = *e.tin.trgs->Core(trg);
  ASSERT_EQ(hull.size(), 3u);
  std::set<void*> edges;
  for (const TTINHullRecord& r : hull) {
    edges.insert(Val(r.hEdge));
    EXPECT_EQ(r.flags, 0);
    const TTINCoreEdgeData& edge = *e.tin.edges->Core(Val(r.hEdge));
    // A record names its points in the same order as the edge does, so a caller can read the
    // direction from either.
    EXPECT_EQ(Val(r.pts[0]), edge.pts[0]);
    EXPECT_EQ(Val(r.pts[1]), edge.pts[1]);
  }
  EXPECT_EQ(edges, (std::set<void*>{t.edges[0], t.edges[1], t.edges[2]}));
  // The enclosing points remain in the point list and only lose their edges, which keeps their
  // handles readable here.
  for (void* p : e.enclosing) EXPECT_EQ(e.tin.points->Core(p)->edgeCount, 0u);
  EXPECT_TRUE(ValidateTin(e.tin.trgs.get()));
}

TEST(ITINTrgListBuildConvexHull, CollinearDataLeavesNothingAndNamesNoRemovedEdge) {
  Enclosed e({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}});
  const std::vector<TTINHullRecord> hull = e.Hull();
  // Five points on the line y = 2 cannot form a triangle among themselves. Each triangle therefore
  // has an enclosing corner and goes, and the edges go with them.
  EXPECT_EQ(TriangleCount(e.tin.trgs.get()), 0u);
  uint32_t edges = 9;
  e.tin.edges->GetCount(&edges);
  EXPECT_EQ(edges, 0u);
  // Edges that looked like hull edges during the removal were destroyed later on, so their handles
  // must not be left in the result.
  EXPECT_TRUE(hull.empty());
}

TEST(ITINTrgListBuildConvexHull, RandomDataKeepsItsHullAndReportsEachHullEdgeOnce) {
  SeedTINRandom(2);
  std::vector<Xyz> xyz = RandomPoints(300, 4, 0, 0, 4);
  Enclosed e(xyz);
  const std::vector<TTINHullRecord> hull = e.Hull();
  ASSERT_TRUE(ValidateTin(e.tin.trgs.get(), {.delaunay = false}));
  std::set<void*> reported;
  for (const TTINHullRecord& r : hull) reported.insert(Val(r.hEdge));
  // The set drops duplicates, so equal sizes prove that no edge was reported twice.
  EXPECT_EQ(reported.size(), hull.size());
  // The reported edges are exactly the edges with one triangle.
  std::set<void*> open;
  for (void* h : HandlesOf(e.tin.edges.get())) {
    const TTINCoreEdgeData& edge = *e.tin.edges->Core(h);
    // Comparing the two null tests picks edges with exactly one triangle. An edge with triangles
    // on both sides or on neither gives equal values.
    if ((edge.trgs[0] == nullptr) != (edge.trgs[1] == nullptr)) open.insert(h);
  }
  EXPECT_EQ(reported, open);
  EXPECT_EQ(e.tin.trgs->BuildConvexHull(nullptr, nullptr), kInvalidArg);
}

TEST(ITINTrgListConvexHullInsertProc, SameSidesMatchInEitherOrderOthersGoOnOrStopAtTheLast) {
  void* const p[3] = {reinterpret_cast<void*>(8), reinterpret_cast<void*>(16), reinterpret_cast<void*>(24)};
  // The edge handles are null on purpose, as only the pairs of points decide a match. The pointers
  // are plain numbers that are compared and not followed.
  TTINHullRecord ab{0, nullptr, {p[0], p[1]}}, ba{0, nullptr, {p[1], p[0]}}, bc{0, nullptr, {p[1], p[2]}};
  EXPECT_EQ(ITINTrgListImp::ConvexHullInsertProc(&ab, &ba, nullptr, 0), 0);
  EXPECT_EQ(ITINTrgListImp::ConvexHullInsertProc(&ab, &ab, nullptr, 1), 0);
  // The last argument marks the end of the list. A mismatch gives 1 to go on while records remain,
  // and -2 once there is nothing left to compare.
  EXPECT_EQ(ITINTrgListImp::ConvexHullInsertProc(&ab, &bc, nullptr, 0), 1);
  EXPECT_EQ(ITINTrgListImp::ConvexHullInsertProc(&ab, &bc, nullptr, 1), -2);
}

// The square (0,0) .. (4,4) with the inner square (1,1) .. (3,3), optionally with its centre.
struct Squares : Enclosed {
  std::vector<void*> inner;
  explicit Squares(bool centre)
      : Enclosed(
            centre
                ? std::vector<Xyz>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {2, 2.01}}
                : std::vector<Xyz>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}}) {
    // Entries 4 to 7 are the inner corners in both lists. The centre, when present, comes last at
    // index 8 and so stays out of the polygon.
    inner.assign(points.begin() + 4, points.begin() + 8);
  }
  // Triangles whose centroid lies inside the inner square.
  uint32_t InsideInner() {
    // The inner square consists of two triangles without the centre and of four with it. The
    // limits are strict, which is enough because a centroid lies inside its triangle and not on
    // its border.
    uint32_t n = 0;
    for (void* t : HandlesOf(tin.trgs.get())) {
      double x = 0, y = 0;
      for (void* p : tin.trgs->Core(t)->pts) {
        x += tin.points->Core(p)->x / 3;
        y += tin.points->Core(p)->y / 3;
      }
      n += (x > 1 && x < 3 && y > 1 && y < 3) ? 1 : 0;
    }
    return n;
  }
};

TEST(ITINTrgListRemoveTrgsInOutsidePoly, InsideWithTouchingTakesOnlyTrianglesOfPolygonPoints) {
  struct Case {
    const char* name;
    bool centre;
    int32_t touching;
    // With touching set, a triangle inside goes only if its three corners are polygon points. The
    // four triangles round the centre each have the centre as a corner, so they stay until
    // touching is 0.
    uint32_t insideAfter;
  } cases[] = {
      {"PolygonPointsOnly", false, 1, 0},
      {"ACentreStrictlyInsideIsKept", true, 1, 4},
      {"ACentreWithoutTouchingGoes", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Squares s(c.centre);
    // Guards against an empty start, in which an expected count of 0 afterwards would prove
    // nothing.
    ASSERT_GT(s.InsideInner(), 0u);
    Owned<Contara::IPtrList> hole = PtrListOf(s.inner);
    ASSERT_EQ(s.tin.trgs->RemoveTrgsInOutsidePoly(hole.get(), /*removeInside=*/1, c.touching), kOk);
    EXPECT_EQ(s.InsideInner(), c.insideAfter);
    EXPECT_TRUE(ValidateTin(s.tin.trgs.get(), {.delaunay = false}));
  }
}

TEST(ITINTrgListRemoveTrgsInOutsidePoly, OutsideWithTouchingKeepsTrianglesAwayFromThePolygon) {
  Squares s(false);
  // The polygon is the inner square again, but this time the side to clear is its outside.
  Owned<Contara::IPtrList> outer = PtrListOf(s.inner);
  ASSERT_EQ(s.tin.trgs->RemoveTrgsInOutsidePoly(outer.get(), /*removeInside=*/0, /*touching=*/1), kOk);
  // Every triangle with a vertex on the inner square and its centroid outside went; those of the
  // outer square's and the enclosing points alone stay.
  for (void* t : HandlesOf(s.tin.trgs.get())) {
    const TTINCoreTrgData& trg = *s.tin.trgs->Core(t);
    int onInner = 0;
    for (void* p : trg.pts) onInner += std::count(s.inner.begin(), s.inner.end(), p) != 0 ? 1 : 0;
    // One or two corners on the inner square mean a triangle that reaches from it to points
    // outside, and these had to go. Three corners mean one of the two triangles that fill the
    // square.
    EXPECT_TRUE(onInner == 0 || onInner == 3);
  }
  EXPECT_EQ(s.InsideInner(), 2u);
  EXPECT_TRUE(ValidateTin(s.tin.trgs.get(), {.delaunay = false}));
}

TEST(ITINTrgListRemoveTrgsInOutsidePoly, PolygonsOfFewerThanThreePointsChangeNothing) {
  Squares s(false);
  Owned<Contara::IPtrList> two = PtrListOf({s.inner[0], s.inner[1]});
  const uint32_t before = TriangleCount(s.tin.trgs.get());
  // Two points enclose no area, so the call is refused before it touches a triangle, and the count
  // below must not change.
  EXPECT_EQ(s.tin.trgs->RemoveTrgsInOutsidePoly(two.get(), 1, 1), kInvalidArg);
  EXPECT_EQ(s.tin.trgs->RemoveTrgsInOutsidePoly(nullptr, 1, 1), kInvalidArg);
  EXPECT_EQ(TriangleCount(s.tin.trgs.get()), before);
}

TEST(ITINTrgListRemoveTrgsInOutsidePolyC, RemovesByCentroidInsideOrNot) {
  for (const int32_t inside : {1, 0}) {
    SCOPED_TRACE(inside);
    Squares s(true);
    // This variant takes the polygon as plain coordinates, so its corners need not be points of
    // the triangulation.
    Owned<Contara::IRecList> square(Contara::NewRecordList(sizeof(T_POINT2D)));
    for (const T_POINT2D& v : {T_POINT2D{1, 1}, T_POINT2D{3, 1}, T_POINT2D{3, 3}, T_POINT2D{1, 3}})
      square->Append(&v, nullptr);
    const uint32_t before = TriangleCount(s.tin.trgs.get()), inner = s.InsideInner();
    ASSERT_EQ(s.tin.trgs->RemoveTrgsInOutsidePolyC(square.get(), inside), kOk);
    // Nine data points and three enclosing ones give 2 * 12 - 2 - 3 = 19 triangles, four of them
    // in the inner square. Removing the inside leaves 15, and removing the outside leaves 4.
    EXPECT_EQ(TriangleCount(s.tin.trgs.get()), inside != 0 ? before - inner : inner);
    EXPECT_EQ(s.InsideInner(), inside != 0 ? 0u : inner);
  }
}

} // namespace
} // namespace Trimesa::testing
