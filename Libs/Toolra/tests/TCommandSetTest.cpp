/*
 * Exercises a set of 16-bit identifiers kept as one bit each, first by single identifier, then by
 * whole set, then with a bit field that could not be allocated. Add and Remove of one identifier
 * answer whether it was in the set before the call, so a single call both tests and changes. The
 * overloads that take a set answer differently, and the tests pin down those answers for equal,
 * empty and broken sets.
 */
#include "Toolra/TCommandSet.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "Fundal/AllocFailure.h"

namespace Toolra {
namespace {

void AddAll(TCommandSet& set, std::initializer_list<uint16_t> ids) {
  for (uint16_t id : ids) set.Add(id);
}

TEST(TCommandSetAdd, TestAndSetThenTestAndClear) {
  TCommandSet set;
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_FALSE(set.Check(1));
  EXPECT_FALSE(set.Add(5));
  EXPECT_TRUE(set.Add(5));
  EXPECT_TRUE(set.Check(5));
  EXPECT_TRUE(set.Remove(5));
  EXPECT_FALSE(set.Remove(5));
  EXPECT_TRUE(set.IsEmpty());
}

TEST(TCommandSetAdd, InvalidIdentifiersAreRefused) {
  TCommandSet set;
  // Valid identifiers run from 1 to 0x7FFF; these are the values just outside that range and the
  // largest one.
  for (uint16_t id : {uint16_t{0}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(set.Add(id));
    // A first Add answers false for a valid new identifier too; only the second shows that nothing
    // was stored, since it would then answer true.
    EXPECT_FALSE(set.Add(id));
    EXPECT_FALSE(set.Check(id));
    EXPECT_FALSE(set.Remove(id));
    EXPECT_TRUE(set.IsEmpty());
  }
  set.BitSetChange(0xFFFF, true); // past the field: ignored, never written
  EXPECT_TRUE(set.IsEmpty());
}

TEST(TCommandSetAdd, EveryIdentifierHasItsOwnBit) {
  TCommandSet odd;
  for (uint32_t id = 1; id <= 0x7FFF; id += 2) EXPECT_FALSE(odd.Add(static_cast<uint16_t>(id)));
  // The even identifiers must still be clear, which would fail if two neighbours shared a bit.
  for (uint32_t id = 1; id <= 0x7FFF; ++id) ASSERT_EQ(odd.Check(static_cast<uint16_t>(id)), id % 2 == 1) << id;
  TCommandSet raw; // the raw bit change reaches the same bit as Add
  raw.BitSetChange(0x7FFF, true);
  EXPECT_TRUE(raw.Check(0x7FFF));
  EXPECT_FALSE(raw.Check(0x7FFE));
}

TEST(TCommandSetAdd, FreeIdentifierSearch) {
  TCommandSet pool;
  AddAll(pool, {1, 2, 3});
  uint16_t free = 0;
  for (uint16_t id = 1; id <= 0x7FFF; ++id) {
    // The false answer means the identifier was free and is now taken, so no separate Add follows.
    // With 1, 2 and 3 in use the loop stops at 4.
    if (!pool.Add(id)) {
      free = id;
      break;
    }
  }
  EXPECT_EQ(free, 4);
  for (uint16_t id : {1, 2, 3, 4}) EXPECT_TRUE(pool.Check(id));
  EXPECT_FALSE(pool.Check(5));

  TCommandSet full;
  for (uint16_t id = 1; id <= 0x7FFF; ++id) full.Add(id);
  uint16_t found = 0;
  for (uint16_t id = 1; id <= 0x7FFF && found == 0; ++id)
    if (!full.Add(id)) found = id;
  EXPECT_EQ(found, 0); // exhausted
}

TEST(TCommandSetSetOperations, UnionDifferenceAndInclusion) {
  TCommandSet a, b;
  AddAll(a, {2, 9});
  AddAll(b, {2});
  EXPECT_TRUE(a.Check(b));
  b.Add(10);
  EXPECT_FALSE(a.Check(b));
  TCommandSet emptyOne, emptyTwo;
  // Inclusion of an empty set answers false, even in another empty set.
  EXPECT_FALSE(emptyOne.Check(emptyTwo));

  EXPECT_TRUE(a.Add(b)); // {2, 9, 10}
  EXPECT_TRUE(a.Check(10));
  // Nothing new is added, so the answer is false.
  EXPECT_FALSE(a.Add(a));

  TCommandSet copy(a);
  EXPECT_FALSE(copy.Remove(a)); // equal before: emptied, answers false
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(a.Check(9)); // the copy has its own field

  EXPECT_TRUE(a.Remove(b)); // {9}
  EXPECT_TRUE(a.Check(9));
  EXPECT_FALSE(a.Check(2));
  a.Clear();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(TCommandSetAllocation, AFieldThatCannotBeAllocatedLeavesAnEmptySet) {
  // The one armed failure hits the field of broken; other is built later and gets a working one.
  Fundal::FailNthAllocation(1);
  TCommandSet broken;
  EXPECT_FALSE(broken.Add(5));
  EXPECT_FALSE(broken.Check(5));
  EXPECT_TRUE(broken.IsEmpty());
  TCommandSet other;
  other.Add(3);
  EXPECT_FALSE(broken.Check(other));
  // Nothing is taken out, yet the answer is true: it doesn't tell whether members were removed.
  EXPECT_TRUE(other.Remove(broken));
  EXPECT_TRUE(other.Check(3));
}

} // namespace
} // namespace Toolra
