/*
 * Checks an index from a boundary's id, here a bare address, to the hatches that name it. Entries
 * count: a hatch added twice for one boundary outlasts a single Drop. Take hands over a boundary's
 * hatches and forgets them, so asking again gives an empty answer.
 */
#include "Planora/TCADHatchBoundaryIndex.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Planora {
namespace {

using Hatches = TCADHatchBoundaryIndex::Hatches;

// Orders a copy by address, so the comparison does not depend on the order Take answers in;
// duplicates stay visible.
Hatches Sorted(Hatches hatches) {
  std::sort(hatches.begin(), hatches.end());
  return hatches;
}

TEST(TCADHatchBoundaryIndex, EveryEntryCountsAndTakeAnswersThemOnce) {
  CADEntityData_Hatch first{}, second{};
  const int boundaryA = 0, boundaryB = 0; // only their addresses serve as ids
  TCADHatchBoundaryIndex index;
  EXPECT_EQ(index.Add(&boundaryA, &first), Fundal::kOk);
  EXPECT_EQ(index.Add(&boundaryA, &first), Fundal::kOk); // named twice by one hatch
  EXPECT_EQ(index.Add(&boundaryA, &second), Fundal::kOk);
  EXPECT_EQ(index.Add(&boundaryB, &second), Fundal::kOk);
  index.Drop(&boundaryA, &first);               // one of the two entries
  index.Drop(&boundaryB, &first);               // never added: nothing changes
  index.Drop(&first, &first);                   // an id the index does not know
  EXPECT_EQ(Sorted(index.Take(&boundaryA)), Sorted(Hatches{&first, &second}));
  EXPECT_TRUE(index.Take(&boundaryA).empty()) << "taken means forgotten";
  index.Drop(&boundaryB, &second);
  EXPECT_TRUE(index.Take(&boundaryB).empty()) << "the last entry dropped forgets the id";
}

TEST(TCADHatchBoundaryIndex, OutOfMemoryLeavesTheIndexUnchanged) {
  CADEntityData_Hatch hatch{};
  const int boundary = 0;
  TCADHatchBoundaryIndex index;
  Fundal::FailNthAllocation(1);
  // EXPECT, not ASSERT: the test must go on to the reset below, or the forced failure could reach
  // later allocations.
  EXPECT_EQ(index.Add(&boundary, &hatch), Fundal::kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_TRUE(index.Take(&boundary).empty());
  EXPECT_EQ(index.Add(&boundary, &hatch), Fundal::kOk);
  // One entry is held here, so the empty answer below comes from Clear.
  index.Clear();
  EXPECT_TRUE(index.Take(&boundary).empty());
}

} // namespace
} // namespace Planora
