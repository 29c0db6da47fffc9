/*
 * Checks an array of fixed-size raw items against plain vectors of int64_t: how it grows and
 * shrinks, which indexes and settings it refuses, how it sorts and copies, and what is left after
 * a failed allocation. Fill and Contents carry values in and out through AddItem and GetItem, so
 * the arrays handed to them hold 8-byte items. Capacity moves in steps of the delta, and the block
 * holds one place more than the capacity, for a scratch item. The comparators at the top give Sort
 * an ascending, a descending and a senseless order. The last test replays random edits on a
 * std::vector as a model.
 */
#include "Toolra/TDynArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Fundal/AllocFailure.h"

namespace Toolra {
namespace {

// GetItem copies straight into the int64_t slots, so the array's item size must be 8. It uses
// EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
std::vector<int64_t> Contents(TDynArray& array) {
  std::vector<int64_t> items(array.GetCount());
  for (uint32_t k = 0; k < array.GetCount(); ++k) EXPECT_TRUE(array.GetItem(k, &items[k]));
  return items;
}

// A failed ASSERT leaves Fill but not the calling test, which then goes on with fewer items than
// it asked for.
void Fill(TDynArray& array, const std::vector<int64_t>& items) {
  for (int64_t item : items) ASSERT_GE(array.AddItem(&item), 0);
}

// Ascending order, or the order times *user when a user pointer (an int) is given.
struct Ascending : TDynArrayComparator {
  // The items are raw bytes, so memcpy reads them without relying on their alignment. The two
  // comparisons give 1, 0 or -1 without the overflow that x - y could cause; a user value of -1
  // then turns the order round.
  int32_t CompareItems(const void* a, const void* b, void* user) const override {
    int64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    const int32_t sign = user != nullptr ? *static_cast<const int32_t*>(user) : 1;
    return sign * ((x > y) - (x < y));
  }
};

// Answers at random: an order no sort can satisfy must still end inside the items.
struct Erratic : TDynArrayComparator {
  // Mutable because CompareItems is const yet has to advance the generator. The fixed seed makes
  // each run give the same sequence of answers.
  mutable std::mt19937 random{7};
  int32_t CompareItems(const void*, const void*, void*) const override {
    // The remainder 0, 1 or 2 is made signed before 1 is taken away, giving -1, 0 or 1; in
    // unsigned arithmetic 0 - 1 would wrap.
    return static_cast<int32_t>(random() % 3) - 1;
  }
};

// Supplies its order by overriding CompareItems, as a derived array may.
struct DerivedDescending : TDynArray {
  DerivedDescending() : TDynArray(sizeof(int64_t), 0, 4) {}
  int32_t CompareItems(const void* a, const void* b, void*) const override {
    // Passes null as the user pointer, so the sign inside Ascending is 1 and the minus here alone
    // reverses the order.
    return -Ascending{}.CompareItems(a, b, nullptr);
  }
};

TEST(TDynArrayAddItem, GrowsByDeltaWhenFull) {
  TDynArray array;
  EXPECT_TRUE(array.Init(8, 0, 4));
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetTempItemPtr(), nullptr);
  const int64_t item = 42;
  EXPECT_EQ(array.AddItem(&item), 0);
  EXPECT_EQ(array.GetCapacity(), 4u);
  // A null item still takes a place and gets its index. Indexes 1 to 3 fill the capacity of 4, so
  // the next AddItem has to grow it to 8.
  for (int32_t k = 1; k < 4; ++k) EXPECT_EQ(array.AddItem(nullptr), k);
  EXPECT_EQ(array.GetCapacity(), 4u);
  EXPECT_EQ(array.AddItem(&item), 4);
  EXPECT_EQ(array.GetCapacity(), 8u);
  EXPECT_EQ(Contents(array)[4], 42);
  // The scratch item lies just past the last place of the capacity.
  EXPECT_EQ(array.GetTempItemPtr(), static_cast<char*>(array.GetItemPtr(0)) + 8 * 8);
}

TEST(TDynArrayInit, SettingsDecideTheAnswer) {
  // The add field is the answer expected from the first AddItem: index 0 where the settings are
  // usable, -1 where Init refuses them. A capacity without a delta is usable until it is full; a
  // delta without a capacity allocates on the first add.
  struct Case { const char* name; uint16_t itemSize; uint32_t capacity, delta; bool ok; int32_t add; };
  const Case cases[] = {
      {"NoDeltaNoCapacity", 8, 0, 0, false, -1},
      {"NoItemSize", 0, 4, 4, false, -1},
      {"CapacityWithoutDelta", 8, 2, 0, true, 0},
      {"DeltaOnly", 8, 0, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDynArray array(c.itemSize, c.capacity, c.delta);
    EXPECT_EQ(array.Init(c.itemSize, c.capacity, c.delta), c.ok);
    EXPECT_EQ(array.AddItem(nullptr), c.add);
  }
}

TEST(TDynArraySetCapacity, RefusesWhatWouldLoseItemsOrOverflow) {
  TDynArray array(8, 0, 4);
  Fill(array, {1, 2, 3});
  EXPECT_FALSE(array.SetCapacity(2));          // below the count
  EXPECT_FALSE(array.SetCapacity(0xFFFFFFFFu)); // (n + 1) items do not fit 32-bit sizes
  EXPECT_FALSE(array.SetDeltaAlloc(0));
  // 4 is the delta already in force, and setting it again answers false just as 0 does.
  EXPECT_FALSE(array.SetDeltaAlloc(4));
  EXPECT_TRUE(array.SetDeltaAlloc(0xFFFFFFFFu));
  EXPECT_FALSE(array.Grow(0));                 // capacity + delta exceeds 32 bits
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{1, 2, 3}));
  // After four refusals and a changed delta the capacity is still the 4 that the first AddItem
  // allocated.
  EXPECT_EQ(array.GetCapacity(), 4u);
}

TEST(TDynArrayDeleteItem, ShrinksOnlyWhenTheSavingIsWorthIt) {
  struct Case { const char* name; uint16_t itemSize; uint32_t capacityAfter; };
  const Case cases[] = {
      {"SmallItemsKeepTheBlock", 8, 20},     // 8 * 21 - 8 * 8 bytes saved: too little
      // At count 9 the block drops from 21,000 to 12,000 bytes (capacity 11); later steps save too little.
      {"LargeItemsReallocate", 1000, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDynArray array(c.itemSize, 20, 2);
    ASSERT_TRUE(array.SetCount(20));
    std::vector<char> marker(c.itemSize, 'k');
    ASSERT_TRUE(array.SetItem(19, marker.data()));
    // Each removal at the front moves the marker one place down, so after 15 of them it has gone
    // from index 19 to 4. Finding its bytes there shows that the moves and a reallocation between
    // them kept the item whole.
    for (uint32_t k = 0; k < 15; ++k) ASSERT_TRUE(array.DeleteItem(0));
    EXPECT_EQ(array.GetCount(), 5u);
    EXPECT_EQ(array.GetCapacity(), c.capacityAfter);
    EXPECT_EQ(std::memcmp(array.GetItemPtr(4), marker.data(), c.itemSize), 0);
    EXPECT_NE(array.GetTempItemPtr(), nullptr);
  }
}

TEST(TDynArrayDeleteItem, WithoutDeltaStillReportsTheRemoval) {
  TDynArray array(8, 4, 0);
  Fill(array, {1, 2, 3, 4});
  EXPECT_EQ(array.AddItem(nullptr), -1); // no delta: cannot grow
  // The array cannot resize without a delta, yet DeleteItem answers for the removal and not for
  // any change of the block.
  EXPECT_TRUE(array.DeleteItem(0));
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{2, 3, 4}));
}

TEST(TDynArrayInsertItem, AtCountFailsAndFullArrayGrowsFirst) {
  TDynArray array(8, 0, 4);
  Fill(array, {1, 2, 3, 4});
  const int64_t item = 9;
  EXPECT_FALSE(array.InsertItem(0, nullptr));
  // An index equal to the count is refused, so InsertItem cannot append; that is AddItem's work.
  EXPECT_FALSE(array.InsertItem(4, &item));
  EXPECT_EQ(array.GetCapacity(), 8u); // grown before the index was refused
  EXPECT_EQ(array.GetCount(), 4u);
  EXPECT_TRUE(array.InsertItem(0, &item));
  // Index 2 counts the 9 just put in front: 9 1 2 3 4 becomes 9 1 9 2 3 4.
  EXPECT_TRUE(array.InsertItem(2, &item));
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{9, 1, 9, 2, 3, 4}));
}

TEST(TDynArrayIndex, OutOfRangeIsRefused) {
  TDynArray array(8, 0, 4);
  Fill(array, {1, 2});
  int64_t item = 0;
  EXPECT_EQ(array.GetItemPtr(2), nullptr);
  EXPECT_FALSE(array.GetItem(2, &item));
  EXPECT_FALSE(array.GetItem(0, nullptr));
  EXPECT_FALSE(array.SetItem(2, &item));
  EXPECT_FALSE(array.DeleteItem(2));
  EXPECT_FALSE(array.SwapItems(0, 2));
  // Swapping an item with itself succeeds and changes nothing, while an index equal to the count
  // is refused above.
  EXPECT_TRUE(array.SwapItems(1, 1));
  EXPECT_TRUE(array.SwapItems(0, 1));
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{2, 1}));
}

TEST(TDynArraySetCount, ZeroFreesTheBlockWhichComesBackAtItsSize) {
  TDynArray array(8, 0, 4);
  Fill(array, {1, 2, 3, 4, 5});
  // Lowering the count keeps the first items and drops the rest.
  EXPECT_TRUE(array.SetCount(2));
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(array.SetCount(0));
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetTempItemPtr(), nullptr);
  // The 72-byte block comes back; capacity 0 + delta asks for 40 bytes of it, too small a saving to
  // reallocate, so the capacity is what the whole block holds.
  EXPECT_TRUE(array.GrowToBetterSize());
  // 72 bytes are nine places of 8 bytes; one is the scratch item, which leaves a capacity of 8
  // rather than the delta of 4.
  EXPECT_EQ(array.GetCapacity(), 8u);
  EXPECT_TRUE(array.SetCount(0));
  EXPECT_TRUE(array.ShrinkToMinSize());
  EXPECT_EQ(array.GetCapacity(), 0u);
}

// An array that never had a block has nothing to allocate again: it grows by delta like a full one
// (it used to answer false and stay empty).
TEST(TDynArrayGrowToBetterSize, AnArrayWithoutABlockGrowsToDelta) {
  struct Case { const char* name; uint16_t itemSize; uint32_t delta; bool grows; uint32_t capacity; };
  const Case kCases[] = {{"Fresh", 8, 4, true, 4}, {"NoDelta", 8, 0, false, 0}, {"NoItemSize", 0, 4, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TDynArray shrunk(c.itemSize, 0, c.delta);
    EXPECT_TRUE(shrunk.ShrinkToMinSize()) << "nothing to allocate again";
    EXPECT_EQ(shrunk.GetCapacity(), 0u);
    TDynArray array(c.itemSize, 0, c.delta);
    EXPECT_EQ(array.GrowToBetterSize(), c.grows);
    EXPECT_EQ(array.GetCapacity(), c.capacity);
    // The refused cases end here, because Fill could not add to an array with no delta or no item
    // size.
    if (!c.grows) continue;
    EXPECT_NE(array.GetTempItemPtr(), nullptr);
    Fill(array, {7, 8, 9, 10});
    EXPECT_EQ(array.GetCapacity(), 4u); // the four items fit without another growth
    EXPECT_EQ(Contents(array), (std::vector<int64_t>{7, 8, 9, 10}));
  }
}

TEST(TDynArrayShrinkToMinSize, CapacityBecomesCount) {
  TDynArray array(8, 16, 4);
  Fill(array, {1, 2, 3});
  EXPECT_TRUE(array.ShrinkToMinSize());
  EXPECT_EQ(array.GetCapacity(), 3u);
  // The shrink left no spare place, so this add has to grow the block again and still answers the
  // next index, 3.
  EXPECT_EQ(array.AddItem(nullptr), 3);
  EXPECT_EQ(Contents(array).size(), 4u);
}

TEST(TDynArraySort, MatchesStdSortOnRandomItems) {
  std::mt19937 random(1);
  const Ascending ascending;
  // Sizes 0 to 3 cover the ends of a partitioning sort, where there is nothing or hardly anything
  // to divide; 500 items drawn from 12 values give long runs of equal ones.
  for (uint32_t size : {0u, 1u, 2u, 3u, 17u, 500u}) {
    SCOPED_TRACE(size);
    std::vector<int64_t> items(size);
    for (int64_t& item : items) item = random() % 12; // many equal items
    TDynArray array(8, 0, 8);
    Fill(array, items);
    EXPECT_TRUE(array.Sort(&ascending, nullptr));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(Contents(array), items);
  }
}

// Ordered and reversed inputs are the classic worst cases for a quicksort that picks its pivot
// from one end, so both have to come out right at 300 items.
TEST(TDynArraySort, SortedAndReversedInputs) {
  const Ascending ascending;
  std::vector<int64_t> sorted(300);
  for (size_t k = 0; k < sorted.size(); ++k) sorted[k] = static_cast<int64_t>(k);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    std::vector<int64_t> items = sorted;
    if (reversed) std::reverse(items.begin(), items.end());
    TDynArray array(8, 0, 8);
    Fill(array, items);
    EXPECT_TRUE(array.Sort(&ascending, nullptr));
    EXPECT_EQ(Contents(array), sorted);
  }
}

TEST(TDynArraySort, NullComparatorUsesTheArrayItself) {
  std::vector<int64_t> items{5, 1, 4, 2, 3};
  TDynArray plain(8, 0, 4); // the base order calls every pair equal: any permutation is valid
  Fill(plain, items);
  EXPECT_TRUE(plain.Sort(nullptr, nullptr));
  std::vector<int64_t> after = Contents(plain);
  EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), items.begin()));

  const Ascending ascending;
  // Must be an int32_t, since Ascending reads the user pointer as one.
  int32_t descending = -1;
  TDynArray reversed(8, 0, 4);
  Fill(reversed, items);
  EXPECT_TRUE(reversed.Sort(&ascending, &descending)); // the user pointer reaches the comparator
  EXPECT_EQ(Contents(reversed), (std::vector<int64_t>{5, 4, 3, 2, 1}));

  DerivedDescending derived;
  Fill(derived, items);
  EXPECT_TRUE(derived.Sort(nullptr, nullptr));
  EXPECT_EQ(Contents(derived), (std::vector<int64_t>{5, 4, 3, 2, 1}));
}

TEST(TDynArraySort, ErraticComparatorEndsWithAPermutation) {
  std::vector<int64_t> items(200);
  // The values 0 to 199 are all different, so an item lost or doubled by the sort shows up as a
  // failed permutation.
  for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int64_t>(k);
  TDynArray array(8, 0, 8);
  Fill(array, items);
  const Erratic erratic;
  EXPECT_TRUE(array.Sort(&erratic, nullptr));
  std::vector<int64_t> after = Contents(array);
  EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), items.begin()));
}

TEST(TDynArrayCopyTo, DestinationGetsSettingsAndItems) {
  TDynArray source(8, 0, 3);
  Fill(source, {7, 8, 9, 10});
  // Item size, capacity and delta all differ from the source's, so the matches below can come only
  // from the copy. The source has grown twice by 3 and has a capacity of 6.
  TDynArray destination(2, 5, 1);
  EXPECT_TRUE(source.CopyTo(&destination));
  EXPECT_EQ(destination.GetItemSize(), 8u);
  EXPECT_EQ(destination.GetDeltaAlloc(), 3u);
  EXPECT_EQ(destination.GetCapacity(), source.GetCapacity());
  EXPECT_EQ(Contents(destination), Contents(source));
  EXPECT_TRUE(source.CopyTo(&source));
  EXPECT_EQ(Contents(source), (std::vector<int64_t>{7, 8, 9, 10}));
  EXPECT_FALSE(source.CopyTo(nullptr));
}

TEST(TDynArrayAllocation, FailuresLeaveTheArrayUnchanged) {
  const Ascending ascending;
  TDynArray array(8, 0, 4);
  // The hook makes the next allocation fail and then disarms itself, so it has to be armed again
  // before each call under test.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(array.AddItem(nullptr), -1);
  EXPECT_EQ(array.GetCapacity(), 0u);
  Fill(array, {4, 3, 2, 1});
  // The four items fill the capacity of 4, so both the add and the insert below need a larger
  // block. Sort fails too, which shows that it allocates memory of its own.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(array.AddItem(nullptr), -1);
  const int64_t item = 0;
  Fundal::FailNthAllocation(1);
  EXPECT_FALSE(array.InsertItem(0, &item));
  Fundal::FailNthAllocation(1);
  EXPECT_FALSE(array.Sort(&ascending, nullptr));
  EXPECT_EQ(Contents(array), (std::vector<int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(array.GetCapacity(), 4u);
}

TEST(TDynArrayAllocation, FailedShrinkKeepsTheBlockAndCapacity) {
  TDynArray array(1000, 20, 2);
  ASSERT_TRUE(array.SetCount(20));
  ASSERT_TRUE(array.SetCount(5));
  Fundal::FailNthAllocation(1);
  // Shrink answers true although its reallocation failed: the old block still holds the items, so
  // nothing is lost. The second call gets its memory and cuts the capacity to the count plus
  // delta, 5 + 2 = 7.
  EXPECT_TRUE(array.Shrink(1));
  EXPECT_EQ(array.GetCapacity(), 20u);
  EXPECT_TRUE(array.Shrink(1));
  EXPECT_EQ(array.GetCapacity(), 7u);
}

TEST(TDynArrayDifferential, RandomEditsMatchAVector) {
  std::mt19937 random(5);
  TDynArray array(8, 0, 3);
  std::vector<int64_t> model;
  for (int step = 0; step < 3000; ++step) {
    const int64_t value = random() % 1000;
    // The range includes the model's size, so some indexes lie one past the end and have to be
    // refused by array and model alike; an empty model gives index 0, which is out of range too.
    const uint32_t index = model.empty() ? 0 : random() % (model.size() + 1);
    // Adds take two draws in five, inserts and deletes one each, so the array gains about two
    // items in five steps and ends near 1200. With a delta of 3 it passes through many
    // reallocations on the way.
    switch (random() % 5) {
    case 0:
    case 1:
      ASSERT_EQ(array.AddItem(&value), static_cast<int32_t>(model.size()));
      model.push_back(value);
      break;
    case 2:
      ASSERT_EQ(array.InsertItem(index, &value), index < model.size());
      if (index < model.size()) model.insert(model.begin() + index, value);
      break;
    case 3:
      ASSERT_EQ(array.DeleteItem(index), index < model.size());
      if (index < model.size()) model.erase(model.begin() + index);
      break;
    default:
      ASSERT_EQ(array.SetItem(index, &value), index < model.size());
      if (index < model.size()) model[index] = value;
    }
    ASSERT_LE(array.GetCount(), array.GetCapacity());
    ASSERT_EQ(Contents(array), model);
  }
}

} // namespace
} // namespace Toolra
