/*
 * Tests the triangle list beyond point insertion: storing and deleting triangles, the lookup grid
 * beside it, queries by points, cloning, point location, grid resizing and DXF export. Most tests
 * start from two triangles over a 10 by 10 square, so centroids, slots and counts can be worked
 * out by hand. A triangle is registered in the grid cell of its centroid. A search starts its walk
 * from there and falls back to a scan of the list, and the hit counts gathered on the way decide
 * when the grid grows or shrinks. Output arguments are often preset to odd values, so that a
 * written null differs from an untouched one.
 */
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/DXFWriter.h"
#include "Trimesa/ITINTrgGrid.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

// GetTrg refuses a record whose size is too small, so each one is zeroed and sized here first.
TTINTrgData TrgRecord() {
  TTINTrgData t{};
  t.size = sizeof t;
  return t;
}

// A failed read is reported as a test failure but does not stop the test; the caller then gets
// whatever the record holds.
TTINTrgData ReadTrg(ITINTrgList* trgs, void* h) {
  TTINTrgData t = TrgRecord();
  EXPECT_EQ(trgs->GetTrg(h, &t), kOk);
  return t;
}

TTINEdgeData ReadEdge(ITINEdgeList* edges, void* h) {
  TTINEdgeData e{};
  e.size = sizeof e;
  EXPECT_EQ(edges->GetEdge(h, &e), kOk);
  return e;
}

// Accepts the ends in either order, because an edge shared by two triangles is walked in opposite
// directions by them.
bool EdgeJoins(ITINEdgeList* edges, void* edge, void* a, void* b) {
  const TTINEdgeData e = ReadEdge(edges, edge);
  return (Val(e.pts[0]) == a && Val(e.pts[1]) == b) || (Val(e.pts[0]) == b && Val(e.pts[1]) == a);
}

// Two triangles over the square (0,0) (10,0) (0,10) (10,10), sharing the diagonal B-C.
struct LinkedSquare {
  TinLists tin = MakeTinLists();
  void *a, *b, *c, *d, *t1 = nullptr, *t2 = nullptr, *diagonal = nullptr;

  LinkedSquare() {
    const T_POINT2D lo{0, 0}, hi{10, 10};
    // Set before the triangles are added: a centroid outside the ranges would leave its triangle
    // unregistered.
    tin.trgs->SetHashRanges(&lo, &hi);
    const std::vector<void*> p = AddPoints(tin.points.get(), {{0, 0}, {10, 0}, {0, 10}, {10, 10}});
    a = p[0];
    b = p[1];
    c = p[2];
    d = p[3];
    tin.trgs->AddTrgBy3P(a, b, c, &t1);
    // Like the first triangle, this one is given counter-clockwise, so the list keeps the order of
    // its points.
    tin.trgs->AddTrgBy3P(b, d, c, &t2);
    tin.edges->FindEdgeWith2P(b, c, &diagonal);
  }
};

// -- Triangle store --------------------------------------------------------------------------

TEST(ITINTrgListAddTrg, AClockwiseTriangleIsStoredAndReturnedCounterClockwise) {
  TinLists tin = MakeTinLists();
  const std::vector<void*> p = AddPoints(tin.points.get(), {{0, 0}, {0, 1}, {1, 0}});
  TTINTrgData clockwise = TrgRecord();
  clockwise.pts[0] = p[0];
  clockwise.pts[1] = p[1];
  clockwise.pts[2] = p[2];
  void* h = nullptr;
  ASSERT_EQ(tin.trgs->AddTrg(&clockwise, &h), kOk);
  // The turn is corrected by exchanging the first two points, and the caller's own record is
  // changed along with the stored one.
  EXPECT_EQ(Val(clockwise.pts[0]), p[1]);
  EXPECT_EQ(Val(clockwise.pts[1]), p[0]);
  EXPECT_EQ(Val(ReadTrg(tin.trgs.get(), h).pts[0]), p[1]);
  // The corrected order is already counter-clockwise, so adding it again must not exchange
  // anything.
  TTINTrgData counterClockwise = clockwise;  // now p1 p0 p2
  ASSERT_EQ(tin.trgs->AddTrg(&counterClockwise, &h), kOk);
  EXPECT_EQ(Val(counterClockwise.pts[0]), p[1]);
}

TEST(ITINTrgListGetTrg, ARecordOneByteShortIsRefusedTheLastWordIsNeverFilled) {
  LinkedSquare s;
  TTINTrgData shortRecord = TrgRecord();
  shortRecord.size = sizeof shortRecord - 1;
  EXPECT_EQ(s.tin.trgs->GetTrg(s.t1, &shortRecord), kInvalidArg);
  TTINTrgData full = TrgRecord();
  // A non-zero marker shows what happens to the word: GetTrg clears it, while the conversion
  // called directly below leaves its own marker in place.
  full.reserved = 0xDEAD;
  ASSERT_EQ(s.tin.trgs->GetTrg(s.t1, &full), kOk);
  EXPECT_EQ(Val(full.reserved), 0u);  // cleared with the record, not written by the conversion
  TTINCoreTrgData core{};
  core.flags = 7;
  TTINTrgData converted = TrgRecord();
  converted.reserved = 0xBEEF;
  ITINTrgListImp::CvtTrgData(core, converted);
  EXPECT_EQ(Val(converted.reserved), 0xBEEFu);
  EXPECT_EQ(Val(converted.flags), 7u);
}

TEST(ITINTrgListDelTrg, AnEdgeGoesWithItsLastTriangleOnlyUnlessKept) {
  LinkedSquare s;
  // Preset to non-null, so a slot that the call failed to clear would raise the count above two.
  void* removed[3] = {&s, &s, &s};
  ASSERT_EQ(s.tin.trgs->DelTrgEx(s.t1, removed), kOk);
  const int gone =
      static_cast<int>(std::count_if(removed, removed + 3, [](void* e) { return e != nullptr; }));
  EXPECT_EQ(gone, 2);  // the two hull edges; the diagonal keeps t2
  const TTINEdgeData diagonal = ReadEdge(s.tin.edges.get(), s.diagonal);
  // True when exactly one of the two links is null: the diagonal has lost t1 and still has t2.
  EXPECT_EQ(Val(diagonal.trgs[0]) == nullptr, Val(diagonal.trgs[1]) != nullptr);
  EXPECT_TRUE(ValidateTin(s.tin.trgs.get()));

  // The diagonal is named as an edge to keep, so it outlives its last triangle while t2's two hull
  // edges go.
  void* const keep[3] = {s.diagonal, nullptr, nullptr};
  ASSERT_EQ(s.tin.trgs->InternalDestroyTriangle(s.t2, keep, removed), kOk);
  EXPECT_EQ(HandlesOf(s.tin.edges.get()), std::vector<void*>{s.diagonal});
  EXPECT_EQ(s.tin.trgs->DelTrgEx(nullptr, removed), kInvalidArg);
  // Even a refused call clears the output.
  EXPECT_EQ(removed[0], nullptr);
}

TEST(ITINTrgListSetTrg, MovesTheGridRegistrationWithTheCentroid) {
  LinkedSquare s;
  ITINTrgGrid* raw = nullptr;
  ASSERT_EQ(s.tin.trgs->GetHashGrid(&raw), kOk);
  Owned<ITINTrgGrid> grid(raw);
  const T_POINT2D oldCentroid{10.0 / 3, 10.0 / 3};
  T_IPOINT2D before{};
  grid->MapPoint(&oldCentroid, &before);
  TTINTrgGridCell cell{};
  cell.size = sizeof cell;
  grid->GetCell(&before, &cell);
  // Makes sure that the triangle starts out in the cell of its centroid, without which the move
  // below would prove nothing.
  ASSERT_EQ(Val(cell.hTrg), s.t1);
  TTINTrgData moved = ReadTrg(s.tin.trgs.get(), s.t1);
  // Putting d in place of c moves the centroid from (10/3, 10/3) to (20/3, 10/3), which belongs to
  // another cell.
  moved.pts[2] = s.d;  // a, b, d: same edges slots, a new centroid
  ASSERT_EQ(s.tin.trgs->SetTrg(s.t1, &moved), kOk);
  EXPECT_EQ(grid->CheckCellEmpty(&before), kNo);
  const T_POINT2D newCentroid{20.0 / 3, 10.0 / 3};
  T_IPOINT2D after{};
  grid->MapPoint(&newCentroid, &after);
  grid->GetCell(&after, &cell);
  EXPECT_EQ(Val(cell.hTrg), s.t1);
}

TEST(ITINTrgListAddTrg, ATriangleWhoseCentroidLiesOutsideTheRangesIsNotRegistered) {
  LinkedSquare s;  // the ranges are the square
  ITINTrgGrid* raw = nullptr;
  ASSERT_EQ(s.tin.trgs->GetHashGrid(&raw), kOk);
  Owned<ITINTrgGrid> grid(raw);
  // With b and d this gives the centroid ((10 + 60 + 10) / 3, (0 + 5 + 10) / 3), about (26.7, 5),
  // well past the range limit of 10 in x.
  void* far = AddPoint(s.tin.points.get(), {60, 5});
  void* outside = nullptr;
  ASSERT_EQ(s.tin.trgs->AddTrgBy3P(s.b, far, s.d, &outside), kOk);  // centroid (26.7, 5)
  // The border point at the same height is where a centroid pulled back into the ranges would end
  // up, so this cell is the one to look at.
  const T_POINT2D border{10, 5};
  T_IPOINT2D cell{};
  grid->MapPoint(&border, &cell);
  EXPECT_EQ(grid->CheckCellEmpty(&cell), kNo);
  // Once the ranges cover it, a new registration does; a destruction still finds it after a change.
  const T_POINT2D lo{0, 0}, hi{100, 100};
  ASSERT_EQ(s.tin.trgs->SetHashRanges(&lo, &hi), kOk);
  TTINTrgData same = ReadTrg(s.tin.trgs.get(), outside);
  // The record is written back unchanged; the write alone registers the triangle, now that its
  // centroid lies within 0 to 100.
  ASSERT_EQ(s.tin.trgs->SetTrg(outside, &same), kOk);
  const T_POINT2D centroid{(10.0 + 60 + 10) / 3, (0.0 + 5 + 10) / 3};
  grid->MapPoint(&centroid, &cell);
  TTINTrgGridCell record{};
  record.size = sizeof record;
  grid->GetCell(&cell, &record);
  EXPECT_EQ(Val(record.hTrg), outside);
  const T_POINT2D narrow{10, 10};
  // After this the centroid lies outside the ranges again, so working out its cell anew would not
  // lead to the cell that holds it. The destruction must still remove that entry.
  ASSERT_EQ(s.tin.trgs->SetHashRanges(&lo, &narrow), kOk);
  ASSERT_EQ(s.tin.trgs->DelTrg(outside), kOk);
  // Looks through all 169 cells for the handle, since an entry left behind would lead a later
  // search to a destroyed triangle.
  for (int32_t x = 0; x < 13; ++x) {
    for (int32_t y = 0; y < 13; ++y) {
      const T_IPOINT2D c{x, y};
      grid->GetCell(&c, &record);
      EXPECT_NE(Val(record.hTrg), outside);
    }
  }
}

TEST(ITINTrgListQueries, FindTrianglesAndEdgesByTheirPoints) {
  LinkedSquare s;
  ITINTrgList* trgs = s.tin.trgs.get();
  void* out = nullptr;
  // The points are given in another order than the stored b, d, c, so the match cannot depend on
  // the starting point or the turn.
  EXPECT_EQ(trgs->FindTrgWithPts(s.c, s.d, s.b, &out), kOk);
  EXPECT_EQ(out, s.t2);
  EXPECT_EQ(trgs->CheckTrgExists(s.a, s.d, s.b), kNo);
  EXPECT_EQ(trgs->GetEdgeOppositePt(s.t1, s.diagonal, &out), kOk);
  EXPECT_EQ(out, s.a);
  EXPECT_EQ(trgs->GetTrgEdgeFromPts(s.t2, s.c, s.b, &out), kOk);
  EXPECT_EQ(out, s.diagonal);
  // The edge from a to b exists, but in t1 and not in t2. The query is about one triangle, so it
  // fails and clears its output.
  EXPECT_EQ(trgs->GetTrgEdgeFromPts(s.t2, s.a, s.b, &out), kFailed);
  EXPECT_EQ(out, nullptr);
  // Each slot counts within its own triangle, so the two may differ; they are checked by reading
  // the diagonal back through them.
  uint32_t slots[2] = {9, 9};
  ASSERT_EQ(trgs->GetTrgsCommonEdge(s.t1, s.t2, &out, slots), kOk);
  EXPECT_EQ(out, s.diagonal);
  EXPECT_EQ(Val(ReadTrg(trgs, s.t1).edges[slots[0]]), s.diagonal);
  EXPECT_EQ(Val(ReadTrg(trgs, s.t2).edges[slots[1]]), s.diagonal);
}

TEST(ITINTrgListGetTrgsCommonEdge, TrianglesWithoutASharedEdgeAnswerOkAndNull) {
  TinLists tin = MakeTinLists();
  void* t1 = AddTriangle(tin, {0, 0}, {1, 0}, {0, 1});
  void* t2 = AddTriangle(tin, {5, 5}, {6, 5}, {5, 6});
  // Any non-null address will do: it shows that the call writes null when there is no common edge.
  void* edge = &tin;
  uint32_t slots[2] = {7, 7};
  EXPECT_EQ(tin.trgs->GetTrgsCommonEdge(t1, t2, &edge, slots), kOk);
  EXPECT_EQ(edge, nullptr);
  // Having no common edge is a valid answer that leaves the slots alone, while the bad argument
  // below resets them to kTINNoIndex.
  EXPECT_EQ(slots[0], 7u);
  EXPECT_EQ(tin.trgs->GetTrgsCommonEdge(nullptr, t2, &edge, slots), kInvalidArg);
  EXPECT_EQ(slots[0], kTINNoIndex);
}

TEST(ITINTrgListClear, EmptiesTrianglesAndEdgesAndKeepsThePoints) {
  LinkedSquare s;
  ITINTrgGrid* raw = nullptr;
  s.tin.trgs->GetHashGrid(&raw);
  Owned<ITINTrgGrid> grid(raw);
  // A size of its own, so that a return to the initial side can be seen after the list is cleared.
  const T_IPOINT2D big{40, 40};
  grid->SetSize(&big);
  ASSERT_EQ(s.tin.trgs->Clear(), kOk);
  EXPECT_TRUE(HandlesOf(s.tin.trgs.get()).empty());
  EXPECT_TRUE(HandlesOf(s.tin.edges.get()).empty());
  EXPECT_EQ(HandlesOf(s.tin.points.get()).size(), 4u);
  T_IPOINT2D size{};
  grid->GetSize(&size);
  EXPECT_EQ(size.x, ITINTrgListImp::kInitialGridSide);
  EXPECT_EQ(size.y, ITINTrgListImp::kInitialGridSide);
}

// Describes a tin by its coordinates alone, because a clone has other handles. A multiset keeps
// repeated triangles, so a doubled one would show as a difference.
std::multiset<std::array<double, 6>> TrianglesByCoordinates(ITINTrgList* trgs) {
  ITINPoints* raw = nullptr;
  trgs->GetPoints(&raw);
  Owned<ITINPoints> points(raw);
  std::multiset<std::array<double, 6>> triples;
  for (void* h : HandlesOf(trgs)) {
    const TTINTrgData t = ReadTrg(trgs, h);
    std::array<std::pair<double, double>, 3> v;
    for (int i = 0; i < 3; ++i) {
      TTINPointData p{};
      p.size = sizeof p;
      points->GetPoint(t.pts[i], &p);
      v[i] = {p.x, p.y};
    }
    // Sorting the corners makes the key independent of where a triangle starts: (10, 0), (0, 10),
    // (0, 0) becomes 0, 0, 0, 10, 10, 0.
    std::sort(v.begin(), v.end());
    triples.insert({v[0].first, v[0].second, v[1].first, v[1].second, v[2].first, v[2].second});
  }
  return triples;
}

TEST(ITINTrgListClone, CopiesTheTinOntoItsOwnLists) {
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 1);
  InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(200, 3)), 1);
  ITINTrgList* raw = nullptr;
  ASSERT_EQ(tin.trgs->Clone(&raw), kOk);
  Owned<ITINTrgList> clone(raw);
  EXPECT_TRUE(ValidateTin(clone.get()));
  EXPECT_EQ(TrianglesByCoordinates(clone.get()), TrianglesByCoordinates(tin.trgs.get()));
  // Both lists are alive at this point, so a handle found in both would mean a shared triangle and
  // not a reused address.
  const std::vector<void*> mine = HandlesOf(tin.trgs.get()), theirs = HandlesOf(clone.get());
  EXPECT_TRUE(std::none_of(theirs.begin(), theirs.end(),
                           [&](void* h) { return std::find(mine.begin(), mine.end(), h) != mine.end(); }));
}

TEST(ITINTrgListClone, AnEmptyListGivesAnEmptyListWithClonedPointAndEdgeLists) {
  TinLists tin = MakeTinLists();
  AddPoints(tin.points.get(), {{1, 2}});
  ITINTrgList* raw = nullptr;
  ASSERT_EQ(tin.trgs->Clone(&raw), kOk);
  Owned<ITINTrgList> clone(raw);
  ITINPoints* points = nullptr;
  ITINEdgeList* edges = nullptr;
  clone->GetPoints(&points);
  clone->GetEdges(&edges);
  Owned<ITINPoints> ownPoints(points);
  Owned<ITINEdgeList> ownEdges(edges);
  ASSERT_NE(points, nullptr);
  ASSERT_NE(edges, nullptr);
  // The clone must have a point list of its own even though there was no triangle to copy.
  EXPECT_NE(points, static_cast<ITINPoints*>(tin.points.get()));
  EXPECT_EQ(HandlesOf(points).size(), 1u);
  EXPECT_TRUE(HandlesOf(clone.get()).empty());
  // This list was given neither points nor edges, so there is nothing to clone. The output, which
  // still held the earlier clone, has to become null.
  Owned<ITINTrgListImp> bare(new ITINTrgListImp());
  EXPECT_EQ(bare->Clone(&raw), kFailed);
  EXPECT_EQ(raw, nullptr);
}

// -- Point location ---------------------------------------------------------------------------

struct LocateCase {
  const char* name;
  T_POINT2D q;
  int32_t code;
  uint32_t flags;
};

// The order of the tests decides close cases. The point (1e-6, 1e-6) lies within vertex tolerance
// but strictly inside t1, so it counts as inside, while (-1e-6, 0) lies outside and is matched to
// the vertex.
TEST(ITINTrgListFindTrgByPt, InsideComesBeforeVertexBeforeEdge) {
  LinkedSquare s;
  // The diagonal's slot in t2 moves: the side's edge must be found by its ends, not by its slot.
  TTINTrgData rotated = ReadTrg(s.tin.trgs.get(), s.t2);
  // Shifts the three edges by one slot, the old slot 0 going to slot 2, while the points stay
  // where they are. Slot i then no longer belongs to the side that starts at point i.
  void* const e0 = rotated.edges[0];
  rotated.edges[0] = rotated.edges[1];
  rotated.edges[1] = rotated.edges[2];
  rotated.edges[2] = e0;
  ASSERT_EQ(s.tin.trgs->SetTrg(s.t2, &rotated), kOk);
  const LocateCase cases[] = {
      {"Inside", {2, 2}, kOk, kTINFindInside},
      {"InsideWithin1e-5OfAVertex", {1e-6, 1e-6}, kOk, kTINFindInside},
      {"OnAVertex", {0, 0}, kOk, kTINFindOnVertex},
      {"JustOutsideButWithin1e-5OfAVertex", {-1e-6, 0}, kOk, kTINFindOnVertex},
      {"OnTheSharedEdge", {5, 5}, kOk, kTINFindOnEdge},
      {"OnAHullEdge", {5, 0}, kOk, kTINFindOnEdge},
      {"Outside", {20, 20}, kNo, kTINFindNotFound},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTINTrgsFindTrgResult r{};
    r.size = sizeof r;
    ASSERT_EQ(s.tin.trgs->FindTrgByPt(&c.q, &r), c.code);
    EXPECT_EQ(Val(r.flags), c.flags);
    if (c.code != kOk) {
      EXPECT_EQ(Val(r.hTrg), nullptr);
      continue;
    }
    const TTINTrgData t = ReadTrg(s.tin.trgs.get(), r.hTrg);
    // For a vertex the index is the corner's slot in the triangle that was found.
    if (c.flags == kTINFindOnVertex) {
      EXPECT_EQ(Val(r.item), Val(t.pts[r.index]));
    }
    // For an edge the index names a side by its first corner: index 2 is the side from corner 2
    // back to corner 0. The reported edge has to join those two points, whatever slot it is stored
    // in.
    if (c.flags == kTINFindOnEdge) {
      EXPECT_TRUE(EdgeJoins(s.tin.edges.get(), r.item, t.pts[r.index], t.pts[(r.index + 1) % 3]));
    }
  }
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  const T_POINT2D q{5, 5};
  s.tin.trgs->FindTrgByPt(&q, &r);
  // The shared edge is the same handle in both triangles, so this holds whichever of them the
  // search ended in.
  EXPECT_EQ(Val(r.item), s.diagonal);
}

TEST(ITINTrgListFindTrgByPtHandle, APointThatIsAVertexIsFoundByItsHandle) {
  LinkedSquare s;
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  ASSERT_EQ(s.tin.trgs->FindTrgByPtHandle(s.d, &r), kOk);
  EXPECT_EQ(Val(r.flags), kTINFindOnVertex);
  EXPECT_EQ(Val(r.item), s.d);
  r.size = sizeof r - 1;
  EXPECT_EQ(s.tin.trgs->FindTrgByPtHandle(s.d, &r), kInvalidArg);
}

TEST(ITINTrgListFindTrgByPt, AnOutsidePointFallsBackToTheScanAndCountsAMiss) {
  LinkedSquare s;
  ITINTrgGrid* raw = nullptr;
  s.tin.trgs->GetHashGrid(&raw);
  Owned<ITINTrgGrid> grid(raw);
  // Cleared so that the counts below belong to this single search.
  grid->ClearHitCounts();
  const T_POINT2D outside{-5, 5};
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  const uint64_t before = s.tin.trgs->ScanFallbackCount();
  EXPECT_EQ(s.tin.trgs->FindTrgByPt(&outside, &r), kNo);
  EXPECT_EQ(Val(r.flags), kTINFindNotFound);
  // No triangle holds the point, so the walk cannot succeed and the scan has to confirm it. The
  // counter rises by one and the lookup counts as a miss.
  EXPECT_EQ(s.tin.trgs->ScanFallbackCount(), before + 1);
  uint32_t lookups = 0, hits = 0;
  grid->GetHitCounts(&lookups, &hits);
  EXPECT_EQ(lookups, 1u);
  EXPECT_EQ(hits, 0u);
  // The plain scan on its own must come to the same answer.
  EXPECT_EQ(s.tin.trgs->FindTrgByPtSimpleScan(&outside, &r), kNo);
}

TEST(ITINTrgListFindTrgByPt, AHitNeedsTheWalkToStartInThePositionsOwnCell) {
  // One large triangle over the default grid ranges: its centroid's cell is (7, 5).
  TinLists tin = MakeTinLists();
  AddTriangle(tin, {-3e6, -3e6}, {3e6, -3e6}, {0, 3e6});
  ITINTrgGrid* raw = nullptr;
  tin.trgs->GetHashGrid(&raw);
  Owned<ITINTrgGrid> grid(raw);
  grid->ClearHitCounts();
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  // The centroid is (0, -1e6), so the first point is one unit from it and shares its cell. The
  // second is still inside the triangle, but 3e6 above the centroid in a cell without an entry of
  // its own.
  const T_POINT2D ownCell{1, -1e6}, ringCell{0, 2e6};
  ASSERT_EQ(tin.trgs->FindTrgByPt(&ownCell, &r), kOk);
  ASSERT_EQ(tin.trgs->FindTrgByPt(&ringCell, &r), kOk);  // found from a ring of cells: not a hit
  uint32_t lookups = 0, hits = 0;
  grid->GetHitCounts(&lookups, &hits);
  EXPECT_EQ(lookups, 2u);
  EXPECT_EQ(hits, 1u);
}

TEST(ITINTrgListFindTrgByPt, WithoutAGridTheWalkStartsAtTheLastTriangle) {
  // Armed just before the constructor and switched off right after it, so that no other allocation
  // can fail.
  Fundal::FailNthAllocation(2);  // the record list succeeds, the grid does not
  Owned<ITINTrgListImp> trgs(new ITINTrgListImp());
  Fundal::FailNthAllocation(0);
  TinLists tin = MakeTinLists();
  trgs->SetPoints(tin.points.get());
  trgs->SetEdges(tin.edges.get());
  const std::vector<void*> p = AddPoints(tin.points.get(), {{0, 0}, {1, 0}, {0, 1}});
  ASSERT_EQ(trgs->AddTrgBy3P(p[0], p[1], p[2], nullptr), kOk);
  T_POINT2D lo{}, hi{};
  EXPECT_EQ(trgs->GetHashRanges(&lo, &hi), kFailed);
  // Without a grid both calls that need one fail, yet adding and finding triangles must go on
  // working.
  ITINTrgGrid* grid = nullptr;
  EXPECT_EQ(trgs->GetHashGrid(&grid), kFailed);
  const T_POINT2D q{0.2, 0.2};
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  EXPECT_EQ(trgs->FindTrgByPt(&q, &r), kOk);
  // The walk from the last triangle reached the point by itself, without the scan.
  EXPECT_EQ(trgs->ScanFallbackCount(), 0u);
  // The list is declared before tin and so is destroyed after it. Clearing it here empties it
  // while tin still exists.
  trgs->Clear();
}

TEST(ITINTrgListFindTrgByPt, AGridWithoutCellsFailsTheSearch) {
  LinkedSquare s;
  ITINTrgGrid* raw = nullptr;
  s.tin.trgs->GetHashGrid(&raw);
  Owned<ITINTrgGrid> grid(raw);
  const T_IPOINT2D none{0, 0};
  // With no cells there is no starting place to look up. This counts as a failure, not as a point
  // that was not found.
  grid->SetSize(&none);
  const T_POINT2D q{2, 2};
  TTINTrgsFindTrgResult r{};
  r.size = sizeof r;
  EXPECT_EQ(s.tin.trgs->FindTrgByPt(&q, &r), kFailed);
}

// Each code is the expected answer of one test; the index is compared only where the vertex or
// edge test succeeds.
struct PredicateCase {
  const char* name;
  T_POINT2D q;
  int32_t inside, vertex, edge;
  uint32_t index;  // the vertex or the side found
};

// The three tests answer separately. A point on a side is not inside, and the point near b, about
// 5.1e-7 away from it, is both inside and at the vertex.
TEST(ITINTrgListPredicates, InsideVertexAndEdgeTestsOnOneTriangle) {
  LinkedSquare s;  // t1 = a (0,0), b (10,0), c (0,10), counter-clockwise
  const PredicateCase cases[] = {
      {"Interior", {1, 1}, kOk, kNo, kNo, 0}, {"NearVertexB", {10 - 5e-7, 1e-7}, kOk, kOk, kNo, 1},
      {"OnSideAB", {5, 0}, kNo, kNo, kOk, 0}, {"OnSideCA", {0, 5}, kNo, kNo, kOk, 2},
      {"Beyond", {20, 20}, kNo, kNo, kNo, 0},
  };
  for (const PredicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT2D q = c.q;
    uint32_t index = 99;
    EXPECT_EQ(s.tin.trgs->PtInsideTrgCheck(s.t1, &q), c.inside);
    EXPECT_EQ(s.tin.trgs->PtIsTrgVertexCheck(s.t1, &q, nullptr, &index), c.vertex);
    if (c.vertex == kOk) {
      EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(s.tin.trgs->PtOnTrgEdgeCheck(s.t1, &q, &index), c.edge);
    if (c.edge == kOk) {
      EXPECT_EQ(index, c.index);
    }
  }
  // This point is 5e-6 from b: too far for the default tolerance, near enough for the wider one
  // passed by address.
  T_POINT2D q{10 - 5e-6, 0};
  double wide = 1e-5;
  EXPECT_EQ(s.tin.trgs->PtIsTrgVertexCheck(s.t1, &q, nullptr, nullptr), kNo);  // default tolerance 1e-6
  EXPECT_EQ(s.tin.trgs->PtIsTrgVertexCheck(s.t1, &q, &wide, nullptr), kOk);
}

// -- Grid adaptation --------------------------------------------------------------------------

struct GridTin {
  TinLists tin = MakeTinLists();
  Owned<ITINTrgGrid> grid;

  // An inserted point adds two triangles, whether it falls inside a triangle or on an inner edge,
  // so n points in the enclosing triangle give 2n + 1.
  explicit GridTin(uint32_t points) {
    AddEnclosingTriangle(tin, 0, 0, 1);
    InsertAndOptimize(tin.trgs.get(), AddPoints(tin.points.get(), RandomPoints(points, 11)), 10);
    ITINTrgGrid* raw = nullptr;
    tin.trgs->GetHashGrid(&raw);
    // This is the list's own grid and not a copy, so a size or count set through it steers the
    // next adaptation.
    grid.reset(raw);
  }
  T_IPOINT2D Size() {
    T_IPOINT2D size{};
    grid->GetSize(&size);
    return size;
  }
  // Destroys one triangle, which runs the adaptation.
  void DestroyOne() { tin.trgs->DelTrg(HandlesOf(tin.trgs.get()).back()); }
};

TEST(ITINTrgListAdjustGrid, GrowsWhenLookupsMissInAFullGridWithManyTrianglesPerCell) {
  GridTin g(700);  // about 1,400 triangles
  const T_IPOINT2D five{5, 5};
  // About 1,400 triangles in 25 cells make some 56 per cell.
  g.grid->SetSize(&five);
  double fill = 0;
  g.grid->GetFillRatio(&fill);
  // Growth is expected of a well-filled grid, so the fill is confirmed before the counts are set.
  ASSERT_GT(fill, 0.8);
  // One lookup in ten hits, and 1000 lookups are above the (1400 + 666) / 6, about 344, needed
  // before the grid adapts.
  g.grid->SetHitCounts(1000, 100);
  g.DestroyOne();
  EXPECT_EQ(g.Size().x, 6);
  EXPECT_EQ(g.Size().y, 6);
  uint32_t lookups = 9;
  g.grid->GetHitCounts(&lookups, nullptr);
  // A resize starts the counting afresh, as the old ratio says nothing about the new cells.
  EXPECT_EQ(lookups, 0u);
}

TEST(ITINTrgListAdjustGrid, ShrinksWhenEveryLookupHitsInAnEmptyGrid) {
  GridTin g(800);
  const T_IPOINT2D six{6, 6};
  g.grid->SetSize(&six);
  for (int32_t x = 0; x < 6; ++x) {
    for (int32_t y = 0; y < 6; ++y) {
      const T_IPOINT2D cell{x, y};
      // Leaves one filled cell of 36, under 3 percent, although the list still has about 1,600
      // triangles.
      if (x > 0 || y > 0) g.grid->EmptyCell(&cell);
    }
  }
  g.grid->SetHitCounts(1000, 1000);
  g.DestroyOne();
  // Shrinking goes from 6 to 4 here, a larger step than the growth from 5 to 6.
  EXPECT_EQ(g.Size().x, 4);
  EXPECT_EQ(g.Size().y, 4);
}

TEST(ITINTrgListAdjustGrid, WaitsForEnoughLookupsAndKeepsCountingWhileMostHit) {
  GridTin g(700);
  const T_IPOINT2D five{5, 5};
  g.grid->SetSize(&five);
  // With about 1,400 triangles the limit is near 344, so these 100 lookups are too few to act on,
  // however poor their hit ratio.
  g.grid->SetHitCounts(100, 10);  // fewer than (n + 666) / 6 lookups
  g.DestroyOne();
  EXPECT_EQ(g.Size().x, 5);
  g.grid->SetHitCounts(1000, 900);  // 90 % hits: nothing to do, the counters run on
  g.DestroyOne();
  EXPECT_EQ(g.Size().x, 5);
  uint32_t lookups = 0;
  g.grid->GetHitCounts(&lookups, nullptr);
  EXPECT_EQ(lookups, 1000u);
}

// -- Diagnostics ------------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  // Moves on by one character after a match, so words that share a line break both count: LINE
  // directly followed by LINE is found twice.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(ITINTrgListDebugExportToDXF, WritesOneFacePerTriangleAndEveryEdgeAsALine) {
  LinkedSquare s;
  const OrtivexTest::TTempFolder folder;
  const std::string faces = folder.File("faces.dxf");
  void* dxf = nullptr;
  ASSERT_NE(Toolra::DXFCreate(faces.c_str(), &dxf), 0);
  EXPECT_EQ(s.tin.trgs->DebugExportToDXF(dxf), kOk);
  EXPECT_EQ(s.tin.edges->DebugExportToDXF(dxf), kOk);
  // Closed before the file is read, so that the output is complete.
  ASSERT_NE(Toolra::DXFClose(dxf), 0);
  const std::string text = ReadFile(faces);
  // The line breaks around each word keep longer names that contain it from being counted.
  EXPECT_EQ(Occurrences(text, "\r\n3DFACE\r\n"), 2u);
  EXPECT_EQ(Occurrences(text, "\r\nTRIANGLES\r\n"), 2u);
  // The four sides and the diagonal: the shared edge is written once, not once per triangle.
  EXPECT_EQ(Occurrences(text, "\r\nEDGES\r\n"), 5u);

  const std::string lines = folder.File("edges.dxf");
  EXPECT_EQ(s.tin.trgs->ExportEdgesToDXF(lines.c_str()), kOk);
  EXPECT_EQ(Occurrences(ReadFile(lines), "\r\nLINE\r\n"), 5u);
  // A path that cannot be created is a failure at run time; a null path is a bad argument.
  EXPECT_EQ(s.tin.trgs->ExportEdgesToDXF("/nonexistent-folder/edges.dxf"), kFailed);
  EXPECT_EQ(s.tin.trgs->ExportEdgesToDXF(nullptr), kInvalidArg);
}

} // namespace
} // namespace Trimesa::testing
