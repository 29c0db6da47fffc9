/*
 * Exercises a grid of cells laid over an XY box, where a used cell stores a triangle handle and a
 * point. MapPoint turns a point into a cell, and SetXYRanges and SetSize rebuild the grid by
 * placing the stored points again, so the cells depend on one rounding rule. Beside the cells the
 * grid keeps a count of used ones, read here through GetFillRatio, and a pair of lookup and hit
 * counters.
 */
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgGridImp.h"
#include "Trimesa/testing/TinFixtures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

// Made-up addresses: the tests only store and compare them, so the grid must treat a handle as an
// opaque value and not read through it.
void* const kTrgA = reinterpret_cast<void*>(0xA0);
void* const kTrgB = reinterpret_cast<void*>(0xB0);

// The box goes in before the size because SetXYRanges reshapes a grid that already has cells. In
// the other order a 4 by 4 grid over a box of zero height would not stay 4 by 4.
Owned<ITINTrgGridImp> MakeGrid(T_POINT2D lo, T_POINT2D hi, T_IPOINT2D size) {
  Owned<ITINTrgGridImp> grid(new ITINTrgGridImp());
  EXPECT_EQ(grid->SetXYRanges(&lo, &hi), kOk);
  EXPECT_EQ(grid->SetSize(&size), kOk);
  return grid;
}

T_IPOINT2D Map(ITINTrgGrid* grid, T_POINT2D p) {
  // Starts at -9 so that a call which writes nothing cannot pass for a real cell, nor for the -1
  // that a failed MapPoint writes.
  T_IPOINT2D cell{-9, -9};
  EXPECT_EQ(grid->MapPoint(&p, &cell), kOk);
  return cell;
}

TTINTrgGridCell CellRecord(void* trg, T_POINT2D pt) {
  TTINTrgGridCell c{};
  // The grid refuses a record whose size is too small, so size has to be filled in before the
  // record is passed to SetCell or GetCell.
  c.size = sizeof c;
  c.hTrg = trg;
  c.pt = pt;
  return c;
}

struct MapCase {
  const char* name;
  double x;
  int32_t column;
};

TEST(ITINTrgGridMapPoint, RoundsToTheNearestCellBoundaryAndClamps) {
  // Ten columns over [0, 10]: column = floor(x + 0.5), the last one taking what reaches ten.
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {10, 10}, {10, 10});
  // Adding 0.5 shifts the borders by half a cell: 0.49 gives 0.99 and column 0, 0.5 gives 1.0 and
  // column 1. The first column is thus half a cell wide, and the last runs from 8.5 to 10, since
  // 9.5 gives 10.0 and is pulled back to 9.
  const MapCase cases[] = {
      {"FirstHalfCell", 0.49, 0}, {"SecondCellStartsAtHalf", 0.5, 1},
      {"Middle", 4.6, 5},         {"LastCellTakesOneAndAHalf", 9.5, 9},
      {"RightEdge", 10, 9},       {"ClampedLeft", -100, 0},
      {"ClampedRight", 1e300, 9},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Map(grid.get(), {c.x, 5}).x, c.column);
  }
}

TEST(ITINTrgGridMapPoint, AZeroExtentAxisMapsToCellZero) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 3}, {10, 3}, {4, 4});
  T_IPOINT2D size{};
  grid->GetSize(&size);
  // An extent of zero leaves nothing to divide by, so the row has to be 0 for a point on the line
  // as well as for one far above it.
  EXPECT_EQ(Map(grid.get(), {5, 3}).y, 0);
  EXPECT_EQ(Map(grid.get(), {5, 1e9}).y, 0);
  Owned<ITINTrgGridImp> empty(new ITINTrgGridImp());
  T_IPOINT2D cell{};
  const T_POINT2D p{0, 0};
  // Without ranges and size there is no cell to name: the call fails and overwrites the zeros in
  // cell with -1, which cannot be mistaken for cell (0, 0).
  EXPECT_EQ(empty->MapPoint(&p, &cell), kFailed);
  EXPECT_EQ(cell.x, -1);
  EXPECT_EQ(cell.y, -1);
}

// The cell as the quotient (v - lo) / extent * n + 0.5 gives it, the last cell taking what reaches n.
int32_t QuotientCell(double v, double lo, double hi, int32_t n) {
  // Needs hi > lo. Clamping first keeps the sum at 0.5 or more, so the cast below rounds down. For
  // 9.7 over [0, 10] with ten cells the sum is 10.2, which the next line turns into cell 9.
  const double c = (std::clamp(v, lo, hi) - lo) / (hi - lo) * n + 0.5;
  return c >= n ? n - 1 : static_cast<int32_t>(c);
}

// Map finds most cells by a multiplication: at every border of a cell, and the few doubles either side
// of it, over ranges and sizes users meet, it must still answer as the quotient.
TEST(ITINTrgGridMapPoint, AnswersAsTheQuotientAtEveryCellBorderAndBesideIt) {
  struct Range {
    double lo, hi;
    int32_t n;
  };
  // The ranges mix signs, offsets and scales. The hardest on precision is 1e-3 wide at 2.5e6,
  // where neighbouring doubles are about 4.7e-10 apart and a cell is only about 1e-5 wide.
  const Range ranges[] = {
      {0, 10, 10},   {-3.7, 12.1, 7},           {0, 1, 700},       {5e5, 5.1e5, 333}, {-1e7, 1e7, 699},
      {0.1, 0.3, 3}, {2.5e6, 2.5e6 + 1e-3, 97}, {-1e-9, 1e-9, 500}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.n);
    Owned<ITINTrgGridImp> grid = MakeGrid({r.lo, r.lo}, {r.hi, r.hi}, {r.n, r.n});
    for (int32_t k = 0; k <= r.n; ++k) {
      // The border between cells k - 1 and k lies at lo + (k - 0.5) / n of the extent.
      double v = r.lo + (r.hi - r.lo) * ((k - 0.5) / r.n);
      // Four steps down, then nine values upwards, cover the border itself and four doubles on
      // either side. For k = 0 the border lies below lo, so clamping is tried too.
      for (int step = 0; step < 4; ++step) v = std::nextafter(v, -1e308);
      for (int step = 0; step < 9; ++step, v = std::nextafter(v, 1e308)) {
        // The y coordinate is the mirror image of x within the range, so one call tests a border
        // near the low end and one near the high end.
        const T_IPOINT2D cell = Map(grid.get(), {v, r.hi - (v - r.lo)});
        ASSERT_EQ(cell.x, QuotientCell(v, r.lo, r.hi, r.n)) << v;
        ASSERT_EQ(cell.y, QuotientCell(r.hi - (v - r.lo), r.lo, r.hi, r.n)) << v;
      }
    }
  }
}

TEST(ITINTrgGridSetXYRanges, ABoxTwiceAsWideAsHighDoublesTheColumns) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {1, 1}, {13, 13});
  const T_POINT2D lo{0, 0}, hi{20, 10};
  ASSERT_EQ(grid->SetXYRanges(&lo, &hi), kOk);
  T_IPOINT2D size{};
  grid->GetSize(&size);
  // The box is 2 : 1, so the 13 columns become 26 while the shorter side keeps its 13 rows.
  EXPECT_EQ(size.x, 26);
  EXPECT_EQ(size.y, 13);
}

TEST(ITINTrgGridSetXYRanges, AThinCorridorIsCappedAt700Cells) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {1, 1}, {13, 13});
  // The same grid takes both boxes in turn. The second pass therefore starts from 700 by 13 and
  // must end there again instead of growing from the widened size.
  for (const T_POINT2D hi : {T_POINT2D{1e6, 1}, T_POINT2D{1, 0}}) {  // 1e6 : 1, and a line of zero height
    const T_POINT2D lo{0, 0};
    ASSERT_EQ(grid->SetXYRanges(&lo, &hi), kOk);
    T_IPOINT2D size{};
    grid->GetSize(&size);
    EXPECT_EQ(size.x, ITINTrgGridImp::kMaxAspectSide);
    EXPECT_EQ(size.y, 13);
  }
}

TEST(ITINTrgGridSetXYRanges, UsedCellsMoveToTheirCentroidsCell) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {10, 10}, {10, 10});
  const T_IPOINT2D at{3, 3};
  const TTINTrgGridCell c = CellRecord(kTrgA, {3, 3});
  ASSERT_EQ(grid->SetCell(&at, &c), kOk);
  const T_POINT2D lo{0, 0}, hi{20, 20};  // same aspect: no resize; (3, 3) now maps to cell (2, 2)
  ASSERT_EQ(grid->SetXYRanges(&lo, &hi), kOk);
  const T_IPOINT2D moved{2, 2};
  // CheckCellEmpty answers kOk for a cell in use and kNo for a free one. The point (3, 3) now
  // gives 3 / 20 * 10 + 0.5 = 2, so the old cell must be free.
  EXPECT_EQ(grid->CheckCellEmpty(&at), kNo);
  EXPECT_EQ(grid->CheckCellEmpty(&moved), kOk);
  double fill = 0;
  grid->GetFillRatio(&fill);
  EXPECT_EQ(fill, 0.01);
}

TEST(ITINTrgGridSetSize, CopiesUsedCellsTheLaterWinningASharedTarget) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {10, 10}, {10, 10});
  const T_IPOINT2D first{1, 1}, second{2, 1};
  TTINTrgGridCell a = CellRecord(kTrgA, {1, 1}), b = CellRecord(kTrgB, {2, 1});
  grid->SetCell(&first, &a);
  grid->SetCell(&second, &b);
  const T_IPOINT2D small{2, 2};  // both centroids map to cell (0, 0) of a 2 by 2 grid
  // With two cells per axis x = 1 gives 0.7 and x = 2 gives 0.9, both column 0. The cell at (2, 1)
  // is copied last and replaces the first.
  ASSERT_EQ(grid->SetSize(&small), kOk);
  TTINTrgGridCell out = CellRecord(nullptr, {0, 0});
  const T_IPOINT2D origin{0, 0};
  ASSERT_EQ(grid->GetCell(&origin, &out), kOk);
  EXPECT_EQ(Val(out.hTrg), kTrgB);
  double fill = 0;
  grid->GetFillRatio(&fill);
  // Two used cells merged into one of four, so the used count must be taken anew and not carried
  // over.
  EXPECT_EQ(fill, 0.25);
}

TEST(ITINTrgGridSetSize, ZeroByZeroClearsOneZeroSideIsRefusedMemoryRunOutKeepsTheCells) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {10, 10}, {10, 10});
  const T_IPOINT2D half{0, 5}, none{0, 0}, big{20, 20}, cell{4, 4};
  EXPECT_EQ(grid->SetSize(&half), kInvalidArg);
  TTINTrgGridCell c = CellRecord(kTrgA, {4, 4});
  grid->SetCell(&cell, &c);
  // Set to 1 right before the one call meant to fail and back to 0 straight after it. The old cell
  // must survive, so the grid may not give up its cells until it has the new memory.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(grid->SetSize(&big), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(grid->CheckCellEmpty(&cell), kOk);
  // Counts other than zero make it visible that SetSize with 0 by 0 clears the counters along with
  // the cells.
  grid->SetHitCounts(5, 2);
  EXPECT_EQ(grid->SetSize(&none), kOk);
  T_IPOINT2D size{-1, -1};
  grid->GetSize(&size);
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, 0);
  uint32_t lookups = 9;
  grid->GetHitCounts(&lookups, nullptr);
  EXPECT_EQ(lookups, 0u);
  // In a grid of 0 by 0 no index is in range, hence kInvalidArg where a free cell would give kNo.
  EXPECT_EQ(grid->CheckCellEmpty(&cell), kInvalidArg);
}

TEST(ITINTrgGridCells, RecordsAreCheckedAndTheUsedCountFollows) {
  Owned<ITINTrgGridImp> grid = MakeGrid({0, 0}, {10, 10}, {2, 2});
  const T_IPOINT2D in{1, 1}, out{2, 0};
  TTINTrgGridCell c = CellRecord(kTrgA, {9, 9});
  TTINTrgGridCell shortRecord = CellRecord(kTrgB, {0, 0});
  shortRecord.size = sizeof shortRecord - 1;
  EXPECT_EQ(grid->SetCell(&out, &c), kInvalidArg);
  EXPECT_EQ(grid->SetCell(&in, &shortRecord), kInvalidArg);
  EXPECT_EQ(grid->GetCell(&in, &shortRecord), kInvalidArg);
  EXPECT_EQ(Val(shortRecord.hTrg), kTrgB);  // untouched
  ASSERT_EQ(grid->SetCell(&in, &c), kOk);
  ASSERT_EQ(grid->SetCell(&in, &c), kOk);  // overwriting a used cell keeps one used cell
  double fill = 0;
  grid->GetFillRatio(&fill);
  EXPECT_EQ(fill, 0.25);
  // A cell is emptied only when it still holds the given handle, so a caller with an outdated
  // handle cannot wipe another triangle's entry.
  EXPECT_EQ(grid->EmptyCellIfThisTrg(&in, kTrgB), kNo);
  EXPECT_EQ(grid->EmptyCellIfThisTrg(&in, kTrgA), kOk);
  EXPECT_EQ(grid->CheckCellEmpty(&in), kNo);
  grid->GetFillRatio(&fill);
  EXPECT_EQ(fill, 0.0);
}

TEST(ITINTrgGridHitCounts, HitsNeverExceedLookups) {
  Owned<ITINTrgGridImp> grid(new ITINTrgGridImp());
  // The refused call must leave both counters alone: the two RegisterHit calls below, one hit and
  // one miss, then give exactly 2 lookups and 1 hit.
  EXPECT_EQ(grid->SetHitCounts(3, 4), kInvalidArg);
  grid->RegisterHit(1);
  grid->RegisterHit(0);
  uint32_t lookups = 0, hits = 0;
  ASSERT_EQ(grid->GetHitCounts(&lookups, &hits), kOk);
  EXPECT_EQ(lookups, 2u);
  EXPECT_EQ(hits, 1u);
  // One null output is accepted, as the SetSize test shows, but with both null there is nothing to
  // answer.
  EXPECT_EQ(grid->GetHitCounts(nullptr, nullptr), kInvalidArg);
  grid->ClearHitCounts();
  grid->GetHitCounts(&lookups, &hits);
  EXPECT_EQ(lookups + hits, 0u);
}

} // namespace
} // namespace Trimesa::testing
