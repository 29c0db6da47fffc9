/*
 * Checks point insertion, edge flips and Delaunay optimisation on small tins whose result can be
 * counted by hand, and on large random and lattice tins. Each test builds its own points, edges
 * and triangles, runs one operation, then compares handles and counts or has ValidateTin judge the
 * whole tin. Insertion by itself only splits. The Delaunay rule is restored by a later
 * optimisation, which consumes a work list of new triangles, so tests that stop after a split
 * validate with the Delaunay check switched off. Handles of destroyed triangles must vanish from
 * work lists and results, and several tests compare these with the live handles.
 */
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// Gives a zeroed record with its size filled in. AddPointToTIN checks that size and answers
// kInvalidArg when it is one byte short, so a record has to start here.
TTINAddPtToTINInfo Info() {
  TTINAddPtToTINInfo info{};
  info.size = sizeof info;
  return info;
}

uint32_t CountOf(ITINTrgList* trgs) {
  uint32_t n = 0;
  trgs->GetCount(&n);
  return n;
}

// Drops the null slots and keeps the order of the rest, so a result can be compared element by
// element with a work list.
std::vector<void*> Made(void* const* trgs, int n) {
  std::vector<void*> made;
  for (int i = 0; i < n; ++i) {
    if (trgs[i] != nullptr) made.push_back(trgs[i]);
  }
  return made;
}

// A triangle (0,0) (10,0) (0,10) with its hull edges, and optionally its mirror (10,10) across the
// diagonal from (10,0) to (0,10).
struct Tin {
  TinLists tin = MakeTinLists();
  std::vector<void*> corners;
  void* diagonal = nullptr;

  explicit Tin(bool square) {
    const Fundal::T_POINT2D lo{0, 0}, hi{10, 10};
    // The ranges are set before the first triangle is added, so the grid already spans the square
    // when the triangles arrive.
    tin.trgs->SetHashRanges(&lo, &hi);
    corners = AddPoints(tin.points.get(), {{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    tin.trgs->AddTrgBy3P(corners[0], corners[1], corners[2], nullptr);
    if (square) tin.trgs->AddTrgBy3P(corners[1], corners[3], corners[2], nullptr);
    // Found in both shapes: with one triangle the diagonal is a hull edge, with two it is the
    // shared edge.
    tin.edges->FindEdgeWith2P(corners[1], corners[2], &diagonal);
  }
  void* Point(Xyz p) { return AddPoint(tin.points.get(), p); }
  // Returns a copy of the edge's record, looked up by its end points. A change to the copy reaches
  // the list only through SetEdge.
  TTINEdgeData EdgeBetween(void* a, void* b) {
    void* e = nullptr;
    tin.edges->FindEdgeWith2P(a, b, &e);
    TTINEdgeData d{};
    d.size = sizeof d;
    tin.edges->GetEdge(e, &d);
    return d;
  }
};

// -- Whole insertions ----------------------------------------------------------------------------

struct RandomCase {
  // The offset moves the point cloud away from the origin, which costs precision: near 5e6
  // neighbouring doubles lie about 9e-10 apart, below 1 at most about 1e-16. The batch is the
  // number of insertions between two optimisations.
  const char* name;
  double offset;
  uint32_t batch;
};

TEST(ITINTrgListAddPointToTIN, TenThousandRandomPointsGiveAValidDelaunayTin) {
  const RandomCase cases[] = {
      {"UnitSquareEachOptimised", 0, 1},  {"Offset5e5EachOptimised", 5e5, 1},
      {"Offset5e6EachOptimised", 5e6, 1}, {"UnitSquareBatchesOfTen", 0, 10},
      {"Offset5e6BatchesOfTen", 5e6, 10},
  };
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded again for each case, so that a case does not depend on how many random numbers the
    // ones before it drew.
    SeedTINRandom(1);
    TinLists tin = MakeTinLists();
    // Has to come before the insertions, because a point that no triangle holds is refused with
    // kNo.
    AddEnclosingTriangle(tin, c.offset, c.offset, 1);
    const std::vector<void*> points =
        AddPoints(tin.points.get(), RandomPoints(10000, 5, c.offset, c.offset, 1));
    const InsertStats stats = InsertAndOptimize(tin.trgs.get(), points, c.batch);
    EXPECT_EQ(stats.inserted, 10000u);
    EXPECT_EQ(stats.firstFailure, 0);
    // With ten insertions between optimisations the walks cross a tin that is not yet Delaunay, so
    // there the fallbacks are recorded but not asserted.
    if (c.batch == 1) {
      EXPECT_EQ(tin.trgs->ScanFallbackCount(), 0u);  // every walk reaches its triangle
    } else {
      ::testing::Test::RecordProperty(std::string(c.name) + "ScanFallbacks",
                                      std::to_string(tin.trgs->ScanFallbackCount()));
    }
    EXPECT_TRUE(ValidateTin(tin.trgs.get()));
  }
}

// The four corners of each unit cell lie on one circle, so both diagonals satisfy the Delaunay
// rule. An optimiser that flipped on a tie could swap such a diagonal back and forth without end.
TEST(ITINTrgListAddPointToTIN, AnIntegerLatticeCoCircularEverywhereEndsAndValidates) {
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 99);
  std::vector<Xyz> lattice;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) lattice.push_back({double(i), double(j)});
  }
  const InsertStats stats = InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), lattice), 10);
  EXPECT_EQ(stats.inserted, 10000u);
  EXPECT_EQ(stats.firstFailure, 0);
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
}

// -- Splits ----------------------------------------------------------------------------------------

struct SplitCase {
  // The expected counts follow from the split. An inner point replaces one triangle by three, and
  // a point on an edge replaces each triangle at that edge by two. On the shared edge that is 2 -
  // 2 + 4 = 4 afterwards, on a hull edge 1 - 1 + 2 = 2.
  const char* name;
  bool square;
  Xyz p;
  bool constraint;  // mark the diagonal as a constraint first
  uint32_t made;    // new triangles
  uint32_t after;   // triangles afterwards
};

TEST(ITINTrgListAddPointToTIN, SplitsTheTriangleOrTheEdgeThatHoldsThePoint) {
  const SplitCase cases[] = {
      {"InsideATriangle", false, {2, 2}, false, 3, 3},
      {"OnTheSharedEdge", true, {5, 5}, false, 4, 4},
      {"OnAHullEdge", false, {5, 0}, false, 2, 2},
      {"OnAConstraintEdge", true, {5, 5}, true, 4, 4},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tin t(c.square);
    if (c.constraint) {
      TTINEdgeData e = t.EdgeBetween(t.corners[1], t.corners[2]);
      // Other flag bits and a value go in beside the constraint flag, to show that the halves
      // inherit all of them and not the constraint alone.
      e.flags = kTINConstraintEdge | 0x5;
      e.value = 42;
      t.tin.edges->SetEdge(t.diagonal, &e);
    }
    void* point = t.Point(c.p);
    Owned<Contara::IPtrList> work = MakePtrList();
    // Filled with a non-null marker, so a null found later in an unused slot must have been
    // written by the call.
    void* made[4] = {&t, &t, &t, &t};
    TTINAddPtToTINInfo info = Info();
    ASSERT_EQ(t.tin.trgs->AddPointToTIN(point, work.get(), made, &info), kOk);
    EXPECT_EQ(Val(info.flags), 0u);
    EXPECT_EQ(Val(info.hPt), point);
    const std::vector<void*> news = Made(made, 4);
    EXPECT_EQ(news.size(), c.made);
    EXPECT_TRUE(std::all_of(made + news.size(), made + 4, [](void* h) { return h == nullptr; }));
    // The work list has to hold the same new triangles in the same order as the array, and nothing
    // else.
    EXPECT_EQ(PointersOf(work.get()), news);
    EXPECT_EQ(CountOf(t.tin.trgs.get()), c.after);
    // A split flips no edges, so the result need not be Delaunay yet; only the structure is
    // judged.
    EXPECT_TRUE(ValidateTin(t.tin.trgs.get(), {.delaunay = false}));
    if (c.constraint) {
      // The point cuts the diagonal in two, and each half must carry the flags and the value of
      // the whole.
      for (void* end : {t.corners[1], t.corners[2]}) {
        const TTINEdgeData half = t.EdgeBetween(point, end);
        EXPECT_EQ(Val(half.flags), kTINConstraintEdge | 0x5);
        EXPECT_EQ(Val(half.value), 42u);
      }
      // The edge to the opposite corner is new and was no part of the diagonal, so it must not
      // become a constraint.
      EXPECT_EQ(Val(t.EdgeBetween(point, t.corners[0]).flags), 0u);
    }
  }
}

// A point that coincides with a vertex counts as a success but splits nothing. The info record
// then names the existing vertex, a triangle holding it and its slot there. The flag
// kTINAddPtOtherPoint tells a second handle at the same place from the vertex's own handle.
TEST(ITINTrgListAddPointToTIN, APointOnAVertexChangesNothingAndNamesTheVertex) {
  Tin t(true);
  void* nearA = t.Point({1e-6, 0});  // on the hull edge, within 1e-5 of (0, 0): the vertex wins
  const uint32_t trgs = CountOf(t.tin.trgs.get());
  TTINAddPtToTINInfo info = Info();
  ASSERT_EQ(t.tin.trgs->AddPointToTIN(nearA, nullptr, nullptr, &info), kOk);
  EXPECT_EQ(Val(info.flags), kTINAddPtOnVertex | kTINAddPtOtherPoint);
  EXPECT_EQ(Val(info.hPt), t.corners[0]);
  TTINTrgData holder{};
  holder.size = sizeof holder;
  t.tin.trgs->GetTrg(info.hTrg, &holder);
  EXPECT_EQ(Val(holder.pts[info.vertex]), t.corners[0]);
  EXPECT_EQ(CountOf(t.tin.trgs.get()), trgs);
  // A fresh record, so the flags of the first call cannot be mistaken for those of the second.
  info = Info();
  ASSERT_EQ(t.tin.trgs->AddPointToTIN(t.corners[3], nullptr, nullptr, &info), kOk);
  EXPECT_EQ(Val(info.flags), kTINAddPtOnVertex);  // the vertex is the point itself
}

TEST(ITINTrgListAddPointToTIN, RefusesAPointOutsideAndBadArguments) {
  Tin t(false);
  void* outside = t.Point({20, 20});
  // The info record is optional: without one the call still gets as far as searching and answers
  // kNo.
  EXPECT_EQ(t.tin.trgs->AddPointToTIN(outside, nullptr, nullptr, nullptr), kNo);
  EXPECT_EQ(CountOf(t.tin.trgs.get()), 1u);
  TTINAddPtToTINInfo shortInfo = Info();
  shortInfo.size -= 1;
  EXPECT_EQ(t.tin.trgs->AddPointToTIN(t.Point({1, 1}), nullptr, nullptr, &shortInfo), kInvalidArg);
  EXPECT_EQ(t.tin.trgs->AddPointToTIN(nullptr, nullptr, nullptr, nullptr), kInvalidArg);
}

// Later points fall into triangles made by earlier ones: (2.5, 2.2) lies in the triangle between
// (2, 2), (10, 0) and (0, 10). The split destroys that triangle while it is still listed, so its
// handle has to leave the list, or the optimisation would work on a triangle that is gone. The
// last point, on the diagonal, destroys two at once.
TEST(ITINTrgListAddPointToTIN, TheWorkListNeverKeepsADestroyedTriangle) {
  Tin t(true);
  Owned<Contara::IPtrList> work = MakePtrList();
  for (const Xyz p : {Xyz{2, 2}, Xyz{2.5, 2.2}, Xyz{3, 2.1}, Xyz{2.2, 2.7}, Xyz{5, 5}}) {
    ASSERT_EQ(t.tin.trgs->AddPointToTIN(t.Point(p), work.get(), nullptr, nullptr), kOk);
    const std::vector<void*> listed = PointersOf(work.get());
    const std::vector<void*> live = HandlesOf(t.tin.trgs.get());
    // A set drops repeats, so equal sizes mean that no triangle is listed twice.
    EXPECT_EQ(std::set<void*>(listed.begin(), listed.end()).size(), listed.size());
    for (void* h : listed) EXPECT_NE(std::find(live.begin(), live.end(), h), live.end());
  }
  ASSERT_EQ(t.tin.trgs->OptimizeTrgs(work.get()), kOk);
  EXPECT_TRUE(PointersOf(work.get()).empty());
  EXPECT_TRUE(ValidateTin(t.tin.trgs.get()));
}

// The suite name ends in DeathTest, which makes googletest run it ahead of the other suites.
TEST(ITINTrgListDeathTest, EdgesThatDoNotCloseATriangleStopTheSplit) {
  Tin t(false);
  // A triangle whose three edge slots all hold one edge: its sides cannot be found.
  void* trg = HandlesOf(t.tin.trgs.get())[0];
  TTINTrgData broken{};
  broken.size = sizeof broken;
  t.tin.trgs->GetTrg(trg, &broken);
  broken.edges[1] = broken.edges[0];
  broken.edges[2] = broken.edges[0];
  t.tin.trgs->SetTrg(trg, &broken);
  // Added before the death statement, so that only the split itself runs in the process expected
  // to die.
  void* point = t.Point({2, 2});
  // The expected text is a regular expression matched against the error output, hence the escaped
  // brackets.
  EXPECT_DEATH(
      t.tin.trgs->AddPointToTIN(point, nullptr, nullptr, nullptr),
      "iEdges\\[0\\] != iEdges\\[1\\] && iEdges\\[0\\] != iEdges\\[2\\] && iEdges\\[1\\] != iEdges\\[2\\]");
}

// -- Two points ------------------------------------------------------------------------------------

TEST(ITINTrgListAddTwoPointsToTIN, ReportsTheTrianglesOfBothInsertionsThatStand) {
  // The points lie on different sides of the diagonal, as 2 + 2 is below 10 and 8 + 8 above it.
  // Neither split touches the other's triangles, and the count goes from 2 to 4 to 6.
  Tin t(true);
  void* a = t.Point({2, 2});
  void* b = t.Point({8, 8});
  // Left unset on purpose of the check: Made reads all eight slots, so the call has to write null
  // into those it does not use.
  void* made[8];
  TTINAddPtToTINInfo infoA = Info(), infoB = Info();
  ASSERT_EQ(t.tin.trgs->AddTwoPointsToTIN(a, b, nullptr, made, &infoA, &infoB), kOk);
  const std::vector<void*> news = Made(made, 8);
  EXPECT_EQ(news.size(), 6u);  // three of each insertion, in different triangles
  EXPECT_EQ(CountOf(t.tin.trgs.get()), 6u);
  const std::vector<void*> live = HandlesOf(t.tin.trgs.get());
  for (void* h : news) EXPECT_NE(std::find(live.begin(), live.end(), h), live.end());
  EXPECT_TRUE(ValidateTin(t.tin.trgs.get(), {.delaunay = false}));
}

// The count runs 1, 3, 5: the second split destroys one of the first's three triangles, whose
// handle must not be reported.
TEST(ITINTrgListAddTwoPointsToTIN, TheSecondSplitDropsTheFirstsDestroyedTriangles) {
  Tin t(false);
  void* a = t.Point({2, 2});
  void* b = t.Point({2.5, 2.5});  // inside one of a's new triangles
  void* made[8];
  ASSERT_EQ(t.tin.trgs->AddTwoPointsToTIN(a, b, nullptr, made, nullptr, nullptr), kOk);
  const std::vector<void*> news = Made(made, 8);
  EXPECT_EQ(news.size(), 5u);  // two of a's survive, three of b's
  EXPECT_EQ(CountOf(t.tin.trgs.get()), 5u);
  EXPECT_EQ(std::set<void*>(news.begin(), news.end()).size(), 5u);
}

TEST(ITINTrgListAddTwoPointsToTIN, ACoincidingFirstPointNamesATriangleThatStillHoldsIt) {
  Tin t(false);
  void* onA = t.Point({1e-6, 0});  // coincides with the corner (0, 0)
  void* b = t.Point({1, 1});       // splits the only triangle, the one infoA named
  void* made[8];
  TTINAddPtToTINInfo infoA = Info(), infoB = Info();
  ASSERT_EQ(t.tin.trgs->AddTwoPointsToTIN(onA, b, nullptr, made, &infoA, &infoB), kOk);
  EXPECT_EQ(Val(infoA.flags), kTINAddPtOnVertex | kTINAddPtOtherPoint);
  EXPECT_EQ(Val(infoA.hPt), t.corners[0]);
  const std::vector<void*> live = HandlesOf(t.tin.trgs.get());
  // Has to hold before GetTrg is called, since the handle must name a live triangle to be read.
  ASSERT_NE(std::find(live.begin(), live.end(), Val(infoA.hTrg)), live.end());
  TTINTrgData holder{};
  holder.size = sizeof holder;
  t.tin.trgs->GetTrg(infoA.hTrg, &holder);
  EXPECT_TRUE(Val(holder.pts[0]) == t.corners[0] || Val(holder.pts[1]) == t.corners[0] ||
              Val(holder.pts[2]) == t.corners[0]);
  // The first point made no triangles, so the second's are stored from the start of the array and
  // not from the fifth slot.
  EXPECT_EQ(Made(made, 8).size(), 3u);  // b's split only, from the first entry
  EXPECT_NE(made[0], nullptr);
}

// The array is read in two halves of four. The first split uses three of its entries and leaves
// made[3] null, and the coinciding second point adds none.
TEST(ITINTrgListAddTwoPointsToTIN, ACoincidingSecondPointKeepsTheFirstsFourEntries) {
  Tin t(false);
  void* a = t.Point({2, 2});
  void* onA = t.Point({2, 2 + 1e-7});
  void* made[8];
  TTINAddPtToTINInfo infoB = Info();
  ASSERT_EQ(t.tin.trgs->AddTwoPointsToTIN(a, onA, nullptr, made, nullptr, &infoB), kOk);
  EXPECT_EQ(Val(infoB.hPt), a);
  EXPECT_EQ(Made(made, 8).size(), 3u);
  EXPECT_EQ(made[3], nullptr);
  void* both[8];
  // Both points are corners already, so the call succeeds and clears all eight slots.
  ASSERT_EQ(t.tin.trgs->AddTwoPointsToTIN(t.corners[0], t.corners[1], nullptr, both, nullptr, nullptr), kOk);
  EXPECT_TRUE(Made(both, 8).empty());
  // One handle given twice is a bad argument, unlike two handles whose positions coincide.
  EXPECT_EQ(t.tin.trgs->AddTwoPointsToTIN(a, a, nullptr, made, nullptr, nullptr), kInvalidArg);
}

// -- Flips and optimisation -----------------------------------------------------------------------

// Two triangles over a long diagonal from (-10, 0) to (10, 0) with apexes (0, 1) and (0, -1): each
// apex lies inside the other triangle's circumcircle, so the Delaunay rule wants the short diagonal.
struct Kite {
  TinLists tin = MakeTinLists();
  std::vector<void*> p;
  void *up = nullptr, *down = nullptr, *longDiagonal = nullptr;

  Kite() {
    // The circle through (-10, 0), (10, 0) and (0, 1) has its centre at (0, -49.5) and radius
    // 50.5. The lower apex is 48.5 from that centre, so it lies inside.
    p = AddPoints(tin.points.get(), {{-10, 0}, {10, 0}, {0, 1}, {0, -1}});
    tin.trgs->AddTrgBy3P(p[0], p[1], p[2], &up);
    // The diagonal's ends are given in reverse, which keeps this triangle counter-clockwise too.
    tin.trgs->AddTrgBy3P(p[1], p[0], p[3], &down);
    tin.edges->FindEdgeWith2P(p[0], p[1], &longDiagonal);
  }
  bool HasEdge(void* a, void* b) { return tin.edges->CheckEdgeExists(a, b) == kOk; }
};

TEST(ITINTrgListOptimizeTrgs, FlipsAnEdgeWhoseNeighbourLiesInsideTheCircle) {
  Kite k;
  // The kite must break the Delaunay rule at the start; otherwise the checks below could pass
  // without a flip.
  ASSERT_FALSE(ValidateTin(k.tin.trgs.get()));
  Owned<Contara::IPtrList> work = MakePtrList();
  work->Append(k.up, nullptr);
  work->Append(k.down, nullptr);
  ASSERT_EQ(k.tin.trgs->OptimizeTrgs(work.get()), kOk);
  EXPECT_TRUE(k.HasEdge(k.p[2], k.p[3]));
  EXPECT_FALSE(k.HasEdge(k.p[0], k.p[1]));
  EXPECT_TRUE(PointersOf(work.get()).empty());
  EXPECT_TRUE(ValidateTin(k.tin.trgs.get()));
}

TEST(ITINTrgListOptimizeTrgs, NeverFlipsAConstraintEdge) {
  Kite k;
  TTINEdgeData e{};
  e.size = sizeof e;
  // The record is read first and only its flags are replaced, so the write puts back the edge's
  // points and triangle links as they were.
  k.tin.edges->GetEdge(k.longDiagonal, &e);
  e.flags = kTINConstraintEdge;
  k.tin.edges->SetEdge(k.longDiagonal, &e);
  Owned<Contara::IPtrList> work = MakePtrList();
  work->Append(k.up, nullptr);
  work->Append(k.down, nullptr);
  ASSERT_EQ(k.tin.trgs->OptimizeTrgs(work.get()), kOk);
  EXPECT_TRUE(k.HasEdge(k.p[0], k.p[1]));
  EXPECT_TRUE(ValidateTin(k.tin.trgs.get()));  // constraint edges are exempt
}

TEST(ITINTrgListOptimizeTrgs, FourCoCircularPointsDoNotFlip) {
  Tin t(true);  // the square's corners lie on one circle
  Owned<Contara::IPtrList> work = MakePtrList();
  // The fourth corner lies on the circle around (5, 5) with squared radius 50, not inside it. A
  // tie must keep the present diagonal.
  t.tin.trgs->CopyHandlesToList(work.get());
  ASSERT_EQ(t.tin.trgs->OptimizeTrgs(work.get()), kOk);
  EXPECT_TRUE(t.tin.edges->CheckEdgeExists(t.corners[1], t.corners[2]) == kOk);
  EXPECT_EQ(t.tin.trgs->OptimizeTrgs(nullptr), kInvalidArg);
}

TEST(ITINTrgListSwapTriangles, FlipsTheEdgeAndReportsOldAndNewTriangles) {
  Kite k;
  void *old[2], *made[2];
  ASSERT_EQ(k.tin.trgs->SwapTriangles(k.longDiagonal, old, made), kOk);
  // Compared as sets, because the order of the two old triangles is not part of the check.
  EXPECT_EQ(std::set<void*>(old, old + 2), (std::set<void*>{k.up, k.down}));
  EXPECT_NE(made[0], nullptr);
  EXPECT_NE(made[1], nullptr);
  EXPECT_TRUE(k.HasEdge(k.p[2], k.p[3]));
  EXPECT_TRUE(ValidateTin(k.tin.trgs.get()));
  void* hull = nullptr;
  k.tin.edges->FindEdgeWith2P(k.p[0], k.p[2], &hull);
  // A hull edge has one triangle, so there is nothing to swap. The refused call also clears the
  // array that the successful one had filled.
  EXPECT_EQ(k.tin.trgs->SwapTriangles(hull, old, made), kNo);
  EXPECT_EQ(old[0], nullptr);
}

TEST(ITINTrgListSwapTrianglesEx, TrianglesWithoutACommonEdgeFail) {
  TinLists tin = MakeTinLists();
  void* t1 = AddTriangle(tin, {0, 0}, {1, 0}, {0, 1});
  void* t2 = AddTriangle(tin, {5, 5}, {6, 5}, {5, 6});
  void* made[2];
  // Two valid triangles that share no edge give kFailed; a null handle gives kInvalidArg.
  EXPECT_EQ(tin.trgs->SwapTrianglesEx(t1, t2, made), Fundal::kFailed);
  EXPECT_EQ(tin.trgs->SwapTrianglesEx(nullptr, t2, made), kInvalidArg);
}

TEST(ITINTrgListOptimizeTrgsByEdge, OptimisesTheNeighbourhoodOfAnEdge) {
  Kite k;
  ASSERT_EQ(k.tin.trgs->OptimizeTrgsByEdge(k.longDiagonal), kOk);
  EXPECT_TRUE(ValidateTin(k.tin.trgs.get()));
  // A second kite is needed because the first one's long diagonal has been flipped away.
  Kite again;
  Owned<Contara::IPtrList> edges = MakePtrList();
  edges->Append(again.longDiagonal, nullptr);
  ASSERT_EQ(again.tin.trgs->OptimizeTrgsByEdges(edges.get()), kOk);
  EXPECT_TRUE(again.HasEdge(again.p[2], again.p[3]));
  EXPECT_EQ(again.tin.trgs->OptimizeTrgsByEdge(nullptr), kInvalidArg);
}

} // namespace
} // namespace Trimesa::testing
