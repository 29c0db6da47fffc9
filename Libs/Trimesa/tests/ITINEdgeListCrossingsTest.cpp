/*
 * Checks three edge list queries on small hand-built meshes and one random one: which edges a
 * segment crosses, the side polygons composed from crossed edges, and the edges that meet at a
 * point. The crossings come from a scan of the edge list or from a walk through the triangles, and
 * the tests hold both to the same edges in the same order. That order matters further on, because
 * the composing step reads its points off the crossed edges one after another. Lists that a query
 * returns belong to the test, which copies their contents and frees them at once.
 */
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// A strip of four triangles between the rows a0 (0,0) a1 (2,0) a2 (4,0) and b0 (1,2) b1 (3,2) b2 (5,2):
// the segment a0-b2 crosses b0-a1, a1-b1 and b1-a2, in this order.
struct Strip {
  TinLists tin = MakeTinLists();
  // These are borrowed handles: the point list in tin owns the points, so they are good for as
  // long as the Strip lives.
  void *a0, *a1, *a2, *b0, *b1, *b2;
  Strip() {
    const std::vector<void*> p =
        AddPoints(tin.points.get(), {{0, 0}, {2, 0}, {4, 0}, {1, 2}, {3, 2}, {5, 2}});
    a0 = p[0], a1 = p[1], a2 = p[2], b0 = p[3], b1 = p[4], b2 = p[5];
    // Neighbouring triangles name the same two points for their common side, so the four triangles
    // share the inner edges b0-a1, a1-b1 and b1-a2. E can then look up one edge per pair of
    // points.
    tin.trgs->AddTrgBy3P(a0, a1, b0, nullptr);
    tin.trgs->AddTrgBy3P(b0, a1, b1, nullptr);
    tin.trgs->AddTrgBy3P(a1, a2, b1, nullptr);
    tin.trgs->AddTrgBy3P(b1, a2, b2, nullptr);
  }
  void* E(void* p, void* q) { return EdgeBetween(tin.edges.get(), p, q); }
};

// Copies the handles out and frees the list, so a list may go through here once. The handles stay
// good afterwards, since the edges belong to the edge list.
std::vector<void*> Take(Contara::IPtrList* list) {
  std::vector<void*> out = PointersOf(list);
  Fundal::StdClassFree(list);
  return out;
}

TEST(ITINEdgeListFindEdgesIntersecting, ThreeCrossedEdgesComeInTheirOrderFromPointOne) {
  Strip s;
  ASSERT_TRUE(ValidateTin(s.tin.trgs.get(), {.delaunay = false}));
  // The segment is y = 0.4x. It meets b0-a1 at x = 1.67, a1-b1 at x = 2.5 and b1-a2 at x = 3.33,
  // which gives the order from a0.
  const std::vector<void*> expected = {s.E(s.b0, s.a1), s.E(s.a1, s.b1), s.E(s.b1, s.a2)};
  const std::vector<void*> reversed(expected.rbegin(), expected.rend());
  Contara::IPtrList* list = nullptr;
  // Starts at a value no crossed edge has, so the 0 expected below proves that the call wrote the
  // flags.
  uint32_t flags = 99;
  ASSERT_EQ(s.tin.edges->FindEdgesIntersecting2P(s.a0, s.b2, &list, &flags), kOk);
  EXPECT_EQ(Take(list), expected);
  EXPECT_EQ(flags, 0u);
  // The same segment by coordinates, from b2 back to a0: the order follows the direction asked
  // for, not the order of the edges in the list. The flags may be left out with a null pointer.
  const T_POINT3D from{5, 2, 0}, to{0, 0, 0};
  ASSERT_EQ(s.tin.edges->FindEdgesIntersecting2PC(&from, &to, &list, nullptr), kOk);
  EXPECT_EQ(Take(list), reversed);
  // atFirst and atSecond offer the walk a triangle at either end, and with both null it has to
  // locate point one itself. The row that starts from the triangle at b2 still expects the order
  // from a0. The last member is a reference, so the two vectors above must outlive the table.
  struct Walk {
    const char* name;
    void *first, *second, *atFirst, *atSecond;
    const std::vector<void*>& expected;
  } walks[] = {
      {"LocatingPointOne", s.a0, s.b2, nullptr, nullptr, expected},
      {"FromATriangleAtPointTwo", s.a0, s.b2, nullptr, s.tin.edges->Core(s.E(s.b2, s.a2))->trgs[0], expected},
      {"Reversed", s.b2, s.a0, nullptr, nullptr, reversed},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(s.tin.edges->FindEdgesIntersecting2PEx(w.first, w.second, s.tin.trgs.get(), w.atFirst,
                                                     w.atSecond, &list, &flags),
              kOk);
    // The walk can answer kOk with a null list, as a later test shows, so the code alone doesn't
    // prove that there is a list to take.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Take(list), w.expected);
  }
}

TEST(ITINEdgeListFindEdgesIntersecting, NeighboursCrossNothingAndAConstraintShowsInTheFlags) {
  Strip s;
  Contara::IPtrList* list = nullptr;
  uint32_t flags = 99;
  // a0-a1 is itself an edge of the strip. Edges that merely share an end with the segment don't
  // count as crossed, and finding none is still kOk rather than kNo.
  ASSERT_EQ(s.tin.edges->FindEdgesIntersecting2P(s.a0, s.a1, &list, &flags), kOk);
  EXPECT_TRUE(Take(list).empty());
  EXPECT_EQ(flags, 0u);
  // Of the three edges that a0-b2 crosses, only the middle one gets flags. The exact match below
  // shows that its whole value comes through, low bits included, and that the other two add
  // nothing.
  s.tin.edges->Core(s.E(s.a1, s.b1))->flags = kTINConstraintEdge | 5;
  ASSERT_EQ(
      s.tin.edges->FindEdgesIntersecting2PEx(s.a0, s.b2, s.tin.trgs.get(), nullptr, nullptr, &list, &flags),
      kOk);
  // Called just to free the list; the edges themselves are covered by the test above.
  Take(list);
  EXPECT_EQ(flags, kTINConstraintEdge | 5);
}

TEST(ITINEdgeListFindEdgesIntersecting2PEx, EndsOnEdgesAnswerNoListAndTheHullStopsAWalk) {
  Strip s;
  // These points join the point list but no triangle, so they are no corners of the strip: (1,0)
  // lies inside the side a0-a1 and (3,0) inside a1-a2.
  void* onA0A1 = AddPoint(s.tin.points.get(), {1, 0});
  void* onA1A2 = AddPoint(s.tin.points.get(), {3, 0});
  // The segment from b0 (1,2) to (2,-3) reaches y = 0 at x = 1.4, between a0 and a1, so it leaves
  // through the hull edge a0-a1.
  void* outside = AddPoint(s.tin.points.get(), {2, -3});
  // A non-null start value that is no real list: the check for null passes only if the call itself
  // clears the pointer.
  Contara::IPtrList* list = reinterpret_cast<Contara::IPtrList*>(1);
  EXPECT_EQ(s.tin.edges->FindEdgesIntersecting2PEx(onA0A1, onA1A2, s.tin.trgs.get(), nullptr, nullptr, &list,
                                                   nullptr),
            kOk);
  EXPECT_EQ(list, nullptr);
  // From b0 towards a point below the strip: the segment leaves through the hull.
  EXPECT_EQ(s.tin.edges->FindEdgesIntersecting2PEx(s.b0, outside, s.tin.trgs.get(), nullptr, nullptr, &list,
                                                   nullptr),
            Fundal::kNo);
  EXPECT_EQ(list, nullptr);
  // The walk moves from triangle to triangle, so the triangle list is required, unlike the two
  // triangles to start from.
  EXPECT_EQ(s.tin.edges->FindEdgesIntersecting2PEx(s.a0, s.b2, nullptr, nullptr, nullptr, &list, nullptr),
            kInvalidArg);
}

TEST(ITINEdgeListFindEdgesIntersecting, ScanAndWalkAgreeOnARandomTin) {
  SeedTINRandom(3);
  TinLists tin = MakeTinLists();
  // The surrounding triangle keeps segments between inner points within the hull. A walk that left
  // it would answer kNo, as in the test above, and fail the assertion below.
  AddEnclosingTriangle(tin, 0, 0, 1);
  const std::vector<void*> points = AddPoints(tin.points.get(), RandomPoints(300, 11));
  InsertAndOptimize(tin.trgs.get(), points, 10);
  ASSERT_TRUE(ValidateTin(tin.trgs.get()));
  for (size_t k = 0; k + 1 < points.size(); k += 7) {
    SCOPED_TRACE(k);
    // Pairs points far apart in insertion order: k = 7 takes points 7 and 7 * 31 + 17 = 234.
    void *a = points[k], *b = points[(k * 31 + 17) % points.size()];
    if (a == b) continue;
    Contara::IPtrList *scanned = nullptr, *walked = nullptr;
    ASSERT_EQ(tin.edges->FindEdgesIntersecting2P(a, b, &scanned, nullptr), kOk);
    ASSERT_EQ(tin.edges->FindEdgesIntersecting2PEx(a, b, tin.trgs.get(), nullptr, nullptr, &walked, nullptr),
              kOk);
    const std::vector<void*> scan = Take(scanned), walk = Take(walked);
    // Compares the vectors, not sets, so the scan and the walk must agree on the order as well as
    // on the edges.
    EXPECT_EQ(walk, scan);
    // Every listed edge crosses, and nearer ones come first.
    const T_POINT2D pa = tin.edges->Position(a), pb = tin.edges->Position(b);
    // Below any possible t, since a proper crossing lies strictly between the ends, where t runs
    // from 0 to 1.
    double last = -1;
    for (void* e : scan) {
      const TTINCoreEdgeData& edge = *tin.edges->Core(e);
      const T_POINT2D p = tin.edges->Position(edge.pts[0]), q = tin.edges->Position(edge.pts[1]);
      EXPECT_EQ(ITINEdgeListImp::SegmentsCross(p, q, pa, pb), kOk);
      // t is the share of the way from pa to pb at which the line p-q is met, a quotient of two
      // cross products with q - p. For a0-b2 and b0-a1 in the strip it is -4 / -12 = 1/3. The
      // denominator is zero just for parallel lines, which the crossing check above has ruled out.
      const double t = ((p.x - pa.x) * (q.y - p.y) - (p.y - pa.y) * (q.x - p.x)) /
                       ((pb.x - pa.x) * (q.y - p.y) - (pb.y - pa.y) * (q.x - p.x));
      EXPECT_GE(t, last);
      last = t;
    }
  }
}

// -- Composing the side polygons ---------------------------------------------------------------------

std::vector<TTINComposedPtData> Records(Contara::IRecList* list) {
  // Copies the records before freeing the list. Links held in the copies must not be followed
  // after this, only compared with null.
  std::vector<TTINComposedPtData> out = Contara::RecordsOf<TTINComposedPtData>(list);
  Fundal::StdClassFree(list);
  return out;
}

// Keeps repeated points, which the loop test below depends on.
std::vector<void*> PointsOf(const std::vector<TTINComposedPtData>& records) {
  std::vector<void*> out;
  for (const TTINComposedPtData& r : records) out.push_back(Val(r.hPt));
  return out;
}

TEST(ITINEdgeListComposePolysFromEdges, OneCrossedEdgeGivesThreeRecordsASide) {
  Strip s;
  Owned<Contara::IPtrList> crossed = PtrListOf({s.E(s.b0, s.a1)});
  Contara::IRecList *left = nullptr, *right = nullptr, *both = nullptr;
  // The segment a0-b1 has b0 on its left and a1 on its right. Each side starts at a0, takes its
  // end of the crossed edge and closes with b1.
  ASSERT_EQ(s.tin.edges->ComposePolysFromEdges(crossed.get(), s.a0, s.b1, &left, &right, &both), kOk);
  const auto l = Records(left), r = Records(right), all = Records(both);
  EXPECT_EQ(PointsOf(l), (std::vector<void*>{s.a0, s.b0, s.b1}));
  EXPECT_EQ(PointsOf(r), (std::vector<void*>{s.a0, s.a1, s.b1}));
  EXPECT_EQ(PointsOf(all), (std::vector<void*>{s.a0, s.b0, s.b1, s.a1}));
  EXPECT_EQ(l.front().flags, kTINComposedFirst);
  EXPECT_EQ(l.back().flags, kTINComposedLast);
  // An inner record names the crossed edge that its point came from; the first record stands for
  // the segment's own end and names none.
  EXPECT_EQ(Val(l[1].hEdge), s.E(s.b0, s.a1));
  EXPECT_EQ(Val(l.front().hEdge), nullptr);
}

TEST(ITINEdgeListComposePolysFromEdges, ARepeatedPointLinksItsRecordsAndMarksTheLoop) {
  // Edges as the crossing of a segment from (0,0) to (10,0) might list them: w above, then x above, then
  // w again.
  TinLists tin = MakeTinLists();
  const std::vector<void*> p =
      AddPoints(tin.points.get(), {{0, 0}, {10, 0}, {5, 4}, {6, 2}, {2, -3}, {5, -3}, {8, -3}});
  void *h = p[0], *l = p[1], *w = p[2], *x = p[3];
  std::vector<void*> crossing;
  // The three edges meet y = 0 at x = 3.29, 5.6 and 6.71, so they are listed in crossing order.
  // They have no triangles, which shows that composing works from the end points alone.
  for (auto [top, bottom] : {std::pair{w, p[4]}, std::pair{x, p[5]}, std::pair{w, p[6]}}) {
    TTINEdgeData e{};
    e.size = sizeof e;
    e.pts[0] = top;
    e.pts[1] = bottom;
    void* handle = nullptr;
    tin.edges->AddEdge(&e, &handle, 0);
    crossing.push_back(handle);
  }
  Owned<Contara::IPtrList> crossed = PtrListOf(crossing);
  Contara::IRecList *left = nullptr, *both = nullptr;
  // A side that isn't wanted may be null, and the combined list still contains its points.
  ASSERT_EQ(tin.edges->ComposePolysFromEdges(crossed.get(), h, l, &left, nullptr, &both), kOk);
  const auto records = Records(left);
  ASSERT_EQ(PointsOf(records), (std::vector<void*>{h, w, x, w, l}));
  // prev and next join the records of one repeated point: the first w has just a next, the second
  // just a prev.
  EXPECT_EQ(Val(records[1].prev), nullptr);
  EXPECT_NE(Val(records[1].next), nullptr);
  EXPECT_NE(Val(records[3].prev), nullptr);
  EXPECT_EQ(Val(records[3].next), nullptr);
  // The mark goes to what lies between the two w records, here x, and not to the w records that
  // bound the loop.
  EXPECT_EQ(records[2].flags & kTINComposedInLoop, kTINComposedInLoop);
  EXPECT_EQ(records[1].flags & kTINComposedInLoop, 0);
  EXPECT_EQ(records[3].flags & kTINComposedInLoop, 0);
  const auto all = Records(both);
  // The combined list is the whole left side followed by the right side's inner points, in
  // crossing order and not turned round. The ends h and l aren't repeated.
  EXPECT_EQ(PointsOf(all), (std::vector<void*>{h, w, x, w, l, p[4], p[5], p[6]}));
  EXPECT_EQ(all[2].flags & kTINComposedInLoop, kTINComposedInLoop);
  // With no output asked for, the call is refused.
  EXPECT_EQ(tin.edges->ComposePolysFromEdges(crossed.get(), h, l, nullptr, nullptr, nullptr), kInvalidArg);
}

// -- The edges around a point ---------------------------------------------------------------------------

TEST(ITINEdgeListGetEdgesSharingSamePt, InteriorStarHullFanAndMaximum) {
  TinLists tin = MakeTinLists();
  std::vector<Xyz> ring;
  for (int k = 0; k < 6; ++k) ring.push_back({std::cos(k * M_PI / 3), std::sin(k * M_PI / 3)});
  void* centre = AddPoint(tin.points.get(), {0, 0});
  const std::vector<void*> r = AddPoints(tin.points.get(), ring);
  // The modulo closes the star: the last triangle joins r[5] to r[0], so the centre is an interior
  // point with six spokes.
  for (int k = 0; k < 6; ++k) tin.trgs->AddTrgBy3P(centre, r[k], r[(k + 1) % 6], nullptr);
  ASSERT_TRUE(ValidateTin(tin.trgs.get(), {.delaunay = false}));
  std::vector<void*> spokes;
  for (void* q : r) spokes.push_back(EdgeBetween(tin.edges.get(), centre, q));
  void* out[64];
  uint32_t count = 0;
  ASSERT_EQ(tin.edges->GetEdgesSharingSamePt(centre, spokes[2], tin.trgs.get(), 64, out, &count), kOk);
  // The set ignores order but would also hide an edge reported twice; the count of 6 catches that.
  EXPECT_EQ(std::set<void*>(out, out + count), std::set<void*>(spokes.begin(), spokes.end()));
  EXPECT_EQ(count, 6u);
  // The edge passed in comes out first, so it is the one left when the maximum is 1. Reaching the
  // maximum is still kOk.
  EXPECT_EQ(out[0], spokes[2]);
  ASSERT_EQ(tin.edges->GetEdgesSharingSamePt(centre, spokes[2], tin.trgs.get(), 1, out, &count), kOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(out[0], spokes[2]);
  // r[0] lies on the hull: its fan holds the two hull edges and its spoke.
  const std::set<void*> fan = {EdgeBetween(tin.edges.get(), r[0], r[1]),
                               EdgeBetween(tin.edges.get(), r[0], r[5]), spokes[0]};
  ASSERT_EQ(tin.edges->GetEdgesSharingSamePt(r[0], spokes[0], tin.trgs.get(), 64, out, &count), kOk);
  EXPECT_EQ(std::set<void*>(out, out + count), fan);
  EXPECT_EQ(count, 3u);
  // The set orders handles by address, so which of the three edges starts here can differ between
  // runs. The fan must come out whole from a hull edge as well as from the spoke.
  ASSERT_EQ(tin.edges->GetEdgesSharingSamePt(r[0], *fan.begin(), tin.trgs.get(), 64, out, &count), kOk);
  EXPECT_EQ(count, 3u);
  // spokes[0] joins the centre and r[0], so it doesn't touch r[2]. The refusal also resets the
  // count left at 3 by the call before.
  EXPECT_EQ(tin.edges->GetEdgesSharingSamePt(r[2], spokes[0], tin.trgs.get(), 64, out, &count), kInvalidArg);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(tin.edges->GetEdgesSharingSamePt(centre, spokes[0], tin.trgs.get(), 0, out, &count), kInvalidArg);
}

} // namespace
} // namespace Trimesa::testing
