/*
 * Forces line segments into a triangulation as constraint edges, and removes the triangles that
 * lie on given edges. The tests work on linked lists of points, edges and triangles, and compare
 * the edges and triangles before and after a call. Square gives a case small enough to know each
 * edge by hand, while RandomTin gives crowded ones where ValidateTin judges the result. Points
 * handed to a constraint need not be in the triangulation yet, because applying it inserts them.
 */
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// The square (0,0) (10,0) (10,10) (0,10) as two triangles over the diagonal from (10,0) to (0,10).
struct Square {
  // The handles in c follow the order of the corners as listed above, counter-clockwise from
  // (0,0), so c[1] and c[3] are the ends of the diagonal.
  TinLists tin = MakeTinLists();
  std::vector<void*> c;
  Square() {
    const Fundal::T_POINT2D lo{0, 0}, hi{10, 10};
    tin.trgs->SetHashRanges(&lo, &hi);
    c = AddPoints(tin.points.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Both triangles run counter-clockwise and share c[1] and c[3], which makes the diagonal the
    // one edge with a triangle on each side.
    tin.trgs->AddTrgBy3P(c[0], c[1], c[3], nullptr);
    tin.trgs->AddTrgBy3P(c[1], c[2], c[3], nullptr);
  }
};

// Triangles are compared by their corners alone, so neither the order of the list, nor the corner
// a triangle starts from, nor a changed triangle handle counts as a difference.
std::set<std::set<void*>> TriangleSets(ITINTrgList* trgs) {
  std::set<std::set<void*>> out;
  for (void* t : HandlesOf(trgs)) {
    TTINTrgData d{};
    d.size = sizeof d;
    trgs->GetTrg(t, &d);
    out.insert({d.pts[0], d.pts[1], d.pts[2]});
  }
  return out;
}

TEST(ITINTrgListApplyConstraint2P, AnExistingEdgeIsOnlyMarked) {
  Square s;
  void* diagonal = EdgeBetween(s.tin.edges.get(), s.c[1], s.c[3]);
  const auto before = TriangleSets(s.tin.trgs.get());
  void* edge = nullptr;
  // The ends are given in the opposite order to the lookup above: an edge has to be found
  // whichever way round its points are named.
  ASSERT_EQ(s.tin.trgs->ApplyConstraint2P(s.c[3], s.c[1], &edge, nullptr), kOk);
  EXPECT_EQ(edge, diagonal);
  EXPECT_TRUE(IsConstraintBetween(s.tin.edges.get(), s.c[1], s.c[3]));
  EXPECT_EQ(TriangleSets(s.tin.trgs.get()), before);
}

TEST(ITINTrgListApplyConstraint2P, OneCrossedEdgeIsFlipped) {
  Square s;
  void* edge = nullptr;
  ASSERT_EQ(s.tin.trgs->ApplyConstraint2P(s.c[0], s.c[2], &edge, nullptr), kOk);
  EXPECT_EQ(edge, EdgeBetween(s.tin.edges.get(), s.c[0], s.c[2]));
  EXPECT_TRUE(IsConstraintBetween(s.tin.edges.get(), s.c[0], s.c[2]));
  // The new edge crosses the old diagonal, so both cannot exist. A flip swaps one for the other
  // and keeps the count at two triangles.
  EXPECT_EQ(EdgeBetween(s.tin.edges.get(), s.c[1], s.c[3]), nullptr);
  EXPECT_EQ(TriangleCount(s.tin.trgs.get()), 2u);
  // The four corners lie on one circle, so either diagonal would satisfy the Delaunay rule
  // equally. The check is switched off and only the structure is validated.
  EXPECT_TRUE(ValidateTin(s.tin.trgs.get(), {.delaunay = false}));
}

TEST(ITINTrgListApplyConstraint2P, CrossingAConstraintAnswersNoAndChangesNothing) {
  Square s;
  s.tin.trgs->ApplyConstraint2P(s.c[1], s.c[3], nullptr, nullptr);
  const auto before = TriangleSets(s.tin.trgs.get());
  // A non-null start value shows that the answer kNo also clears the output, so a caller cannot
  // pick up a stale edge.
  void* edge = reinterpret_cast<void*>(1);
  EXPECT_EQ(s.tin.trgs->ApplyConstraint2P(s.c[0], s.c[2], &edge, nullptr), kNo);
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(TriangleSets(s.tin.trgs.get()), before);
  EXPECT_TRUE(IsConstraintBetween(s.tin.edges.get(), s.c[1], s.c[3]));
}

TEST(ITINTrgListApplyConstraint2P, AnExcludedEndAnswersNoAndANullOneInvalidArg) {
  Square s;
  void* excluded = AddPoint(s.tin.points.get(), {5, 5});
  // The flag is set straight on the point's record. The point lies inside the square and could be
  // inserted otherwise, so the flag alone causes the refusal.
  s.tin.points->Core(excluded)->flags = kTINPointExcluded;
  EXPECT_EQ(s.tin.trgs->ApplyConstraint2P(s.c[0], excluded, nullptr, nullptr), kNo);
  // No edges at the point means it was turned down before any insertion, not inserted and then
  // left without its constraint.
  EXPECT_EQ(s.tin.points->Core(excluded)->edgeCount, 0u);
  EXPECT_EQ(s.tin.trgs->ApplyConstraint2P(nullptr, s.c[0], nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(s.tin.trgs->ApplyConstraintPoly(nullptr, 0, nullptr), kInvalidArg);
}

// A TIN of seeded random points in the unit square with its enclosing triangle.
struct RandomTin {
  TinLists tin = MakeTinLists();
  std::vector<void*> points;
  explicit RandomTin(uint32_t count, uint64_t seed = 21) {
    // The generator is seeded before anything is inserted, and the points come from the same seed,
    // so a run can be repeated exactly.
    SeedTINRandom(seed);
    // The enclosing triangle must exist before the points go in, as it gives the first of them a
    // triangle to fall into.
    AddEnclosingTriangle(tin, 0, 0, 1);
    points = AddPoints(tin.points.get(), RandomPoints(count, seed));
    InsertAndOptimize(tin.trgs.get(), points, 10);
  }
};

TEST(ITINTrgListApplyConstraint2P, ASegmentAcrossManyEdgesBecomesOneConstraintEdge) {
  RandomTin r(400);
  void* a = AddPoint(r.tin.points.get(), {0.05, 0.1234});
  void* b = AddPoint(r.tin.points.get(), {0.95, 0.8765});
  Contara::IPtrList* crossed = nullptr;
  // Both ends are inserted ahead of the constraint so that the edges between them can be counted.
  // More than ten crossings make sure that a single flip cannot satisfy this test.
  InsertAndOptimize(r.tin.trgs.get(), {a, b}, 2);
  r.tin.edges->FindEdgesIntersecting2P(a, b, &crossed, nullptr);
  EXPECT_GT(PointersOf(crossed).size(), 10u);
  // The list of crossed edges belongs to the caller and has to be freed here.
  Fundal::StdClassFree(crossed);
  void* edge = nullptr;
  ASSERT_EQ(r.tin.trgs->ApplyConstraint2P(a, b, &edge, nullptr), kOk);
  EXPECT_EQ(edge, EdgeBetween(r.tin.edges.get(), a, b));
  EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), a, b));
  EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
}

TEST(ITINTrgListApplyConstraint2P, AVertexExactlyOnTheSegmentSplitsIt) {
  RandomTin r(200);
  // These coordinates are exact in binary, so the middle point lies on the segment without any
  // rounding and the collinear case is really met.
  const std::vector<void*> p = AddPoints(r.tin.points.get(), {{0.125, 0.5}, {0.5, 0.5}, {0.875, 0.5}});
  // Only the middle point is inserted here. The two ends are left for ApplyConstraint2P to insert.
  InsertAndOptimize(r.tin.trgs.get(), {p[1]}, 1);
  void* edge = nullptr;
  ASSERT_EQ(r.tin.trgs->ApplyConstraint2P(p[0], p[2], &edge, nullptr), kOk);
  EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[0], p[1]));
  EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[1], p[2]));
  EXPECT_EQ(EdgeBetween(r.tin.edges.get(), p[0], p[2]), nullptr);
  // When a segment is split, the edge handed back is the last piece, the one that ends at the
  // second point given.
  EXPECT_EQ(edge, EdgeBetween(r.tin.edges.get(), p[1], p[2]));
  EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
}

TEST(ITINTrgListApplyConstraintPoly, ParallelBreaklinesAllBecomeConstraintsOfADelaunayTin) {
  RandomTin r(1000, 5);
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> unit(0.02, 0.98);
  std::vector<std::pair<void*, void*>> segments;
  for (int k = 0; k < 12; ++k) {
    // The lines are 1/13, about 0.077, apart in y and so cannot cross. The last, k = 11, lies at
    // about 0.858, still inside the unit square.
    const double y = 0.0123 + k / 13.0, x0 = unit(random), x1 = unit(random);
    const std::vector<void*> ends = AddPoints(r.tin.points.get(), {{x0, y}, {x1, y}});
    Owned<Contara::IPtrList> line = PtrListOf(ends);
    ASSERT_EQ(r.tin.trgs->ApplyConstraintPoly(line.get(), 0, nullptr), kOk);
    segments.emplace_back(ends[0], ends[1]);
  }
  // Checked after the last line is in, because inserting later points and flipping edges must not
  // undo a constraint set earlier.
  for (const auto& [a, b] : segments) EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), a, b));
  EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
}

TEST(ITINTrgListApplyConstraintPoly, ClosedAddsTheClosingSegmentAndOnlyTinyOnesAreSkipped) {
  for (const int closed : {0, 1}) {
    SCOPED_TRACE(closed);
    RandomTin r(100);
    // The middle points lie 2e-3 apart (squared 4e-6): a real piece of breakline.
    const std::vector<void*> p =
        AddPoints(r.tin.points.get(), {{0.2, 0.2}, {0.8, 0.2}, {0.802, 0.2}, {0.5, 0.8}});
    Owned<Contara::IPtrList> line = PtrListOf(p);
    ASSERT_EQ(r.tin.trgs->ApplyConstraintPoly(line.get(), closed, nullptr), kOk);
    EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[0], p[1]));
    // The length 2e-3 is far above the limit of 1e-5, but its square, 4e-6, is below that number.
    // Comparing the squared length with the plain limit would lose this piece.
    EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[1], p[2]));
    EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[2], p[3]));
    // An open line leaves the side from the last point to the first unconstrained, whether or not
    // the triangulation happens to have an edge there.
    EXPECT_EQ(IsConstraintBetween(r.tin.edges.get(), p[3], p[0]), closed != 0);
    EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
  }
}

TEST(ITINTrgListApplyConstraintPoly, PointsWithin1e5MakeNoSegment) {
  RandomTin r(100);
  // The first two points are 5e-6 apart, half the limit, while the third is far away, so exactly
  // one segment is left to apply.
  const std::vector<void*> p = AddPoints(r.tin.points.get(), {{0.3, 0.3}, {0.3 + 5e-6, 0.3}, {0.7, 0.6}});
  Owned<Contara::IPtrList> line = PtrListOf(p);
  ASSERT_EQ(r.tin.trgs->ApplyConstraintPoly(line.get(), 0, nullptr), kOk);
  // No segment from the first point: it is not even inserted; the constraint runs from the second.
  EXPECT_EQ(r.tin.points->Core(p[0])->edgeCount, 0u);
  EXPECT_TRUE(IsConstraintBetween(r.tin.edges.get(), p[1], p[2]));
  EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
}

TEST(ITINTrgListRemoveTrgsByEdges, DestroysTheEdgesTrianglesAndReportsTheSurvivingOutline) {
  Square s;
  void* diagonal = EdgeBetween(s.tin.edges.get(), s.c[1], s.c[3]);
  Owned<Contara::IPtrList> edges = PtrListOf({diagonal});
  Contara::IPtrList* boundary = nullptr;
  // Both triangles lie on the diagonal, so this one edge takes them both. The four sides had no
  // other triangle and go as well.
  ASSERT_EQ(s.tin.trgs->RemoveTrgsByEdges(edges.get(), &boundary), kOk);
  EXPECT_EQ(TriangleCount(s.tin.trgs.get()), 0u);
  // Every edge went with its last triangle: nothing survives.
  EXPECT_TRUE(PointersOf(boundary).empty());
  Fundal::StdClassFree(boundary);
  uint32_t count = 9;
  s.tin.edges->GetCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(s.tin.trgs->RemoveTrgsByEdges(nullptr, nullptr), kInvalidArg);
}

TEST(ITINTrgListRemoveTrgsByEdges, KeepsEdgesThatStillHaveATriangle) {
  RandomTin r(50);
  void* a = r.points[0];
  void* start = nullptr;
  // The walk round the point needs an edge to start from, and any edge that has the point as an
  // end will do.
  for (void* e : HandlesOf(r.tin.edges.get())) {
    const TTINCoreEdgeData& edge = *r.tin.edges->Core(e);
    if (start == nullptr && (edge.pts[0] == a || edge.pts[1] == a)) start = e;
  }
  void* fan[64];
  uint32_t count = 0;
  // The result goes into a fixed array, so its capacity of 64 is passed along and count tells how
  // many entries were filled.
  r.tin.edges->GetEdgesSharingSamePt(a, start, r.tin.trgs.get(), 64, fan, &count);
  Owned<Contara::IPtrList> spokes = PtrListOf(std::vector<void*>(fan, fan + count));
  Contara::IPtrList* boundary = nullptr;
  ASSERT_EQ(r.tin.trgs->RemoveTrgsByEdges(spokes.get(), &boundary), kOk);
  // The star of a is gone; its outline, the far sides of its triangles, stays.
  const std::vector<void*> outline = PointersOf(boundary);
  Fundal::StdClassFree(boundary);
  // Round an inner point there are as many triangles as spokes, and each has one far side: six
  // spokes would give six triangles and six outline edges.
  EXPECT_EQ(outline.size(), count);
  for (void* e : outline) {
    const TTINCoreEdgeData& edge = *r.tin.edges->Core(e);
    EXPECT_NE(edge.pts[0], a);
    EXPECT_NE(edge.pts[1], a);
    // Exactly one side is empty: the triangle towards the removed point went, and the one beyond
    // it keeps the edge alive.
    EXPECT_TRUE((edge.trgs[0] == nullptr) != (edge.trgs[1] == nullptr));
  }
  // The point itself stays in the point list, just without edges, so its handle can still be used.
  EXPECT_EQ(r.tin.points->Core(a)->edgeCount, 0u);
  EXPECT_TRUE(ValidateTin(r.tin.trgs.get()));
}

} // namespace
} // namespace Trimesa::testing
