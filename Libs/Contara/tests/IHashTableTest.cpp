/*
 * Exercises a hash table of element pointers with chained buckets, checking result codes, chain
 * order and bucket counts. The Table fixture supplies the compare procedure without which
 * insertion fails, and some tests also swap the hash to steer placement. CheckedContents walks the
 * buckets through Chain and recomputes where the elements belong, so a faulty rebuild shows up
 * wherever contents are counted. Sizes follow one rule: once elements divided by buckets leaves
 * the band between the fill ratios, an unfrozen table moves to the listed prime above its element
 * count. A final random run compares the table with a multiset of pointers.
 */
#include "Contara/IHashTableImp.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

// Elements are ints; equal values are equal elements, smaller values stand ahead in a chain.
int32_t CompareInts(const void* stored, const void* other, void*, int32_t mode) {
  const int a = *static_cast<const int*>(stored);
  const int b = *static_cast<const int*>(other);
  // The two modes answer differently: in the equality mode 0 means a match, while in the ordering
  // mode 1 means the stored element stays ahead of the other one. Equal values give 0 in the
  // ordering mode, so a newcomer goes in front of its equals.
  if (mode == kHashCmpEqual) return a == b ? 0 : 1;
  return a < b ? 1 : 0;
}

// Depends on the value and not on the address, so two ints with equal values share a bucket and
// Lookup can find one through the other. The unsigned product wraps modulo 2^32, which is well
// defined, and the odd factor keeps distinct ints distinct before they are reduced to a bucket.
uint32_t HashIntValue(uint32_t, const void* element, void*) {
  return static_cast<uint32_t>(*static_cast<const int*>(element)) * 2654435761u;
}

// Puts the elements into bucket 0, which makes the order within a single chain observable.
uint32_t HashToZero(uint32_t, const void*, void*) { return 0; }

void CountVisit(void*, void* user) { ++*static_cast<uint32_t*>(user); }
// A nonzero answer asks ForEachRemove to take the element out; 0 keeps it.
int32_t RemoveAll(void*, void*) { return 1; }
int32_t RemoveNone(void*, void*) { return 0; }
int32_t RemoveEven(void* element, void*) { return *static_cast<int*>(element) % 2 == 0 ? 1 : 0; }

// A table with the identity hash and the int compare procedure.
struct Table {
  Table() { table->SetCmpFn(CompareInts, nullptr); }
  // The fixture owns its table, so pass it by reference: a copy would release the same object a
  // second time.
  ~Table() { StdClassFree(table); }
  uint32_t Size() const {
    uint32_t size = 0;
    table->GetTableSize(&size);
    return size;
  }
  IHashTableImp* table = new IHashTableImp();
};

std::vector<const void*> Chain(IHashTable* table, uint32_t bucket) {
  std::vector<const void*> chain;
  void* element = nullptr;
  // Both conditions are needed: a bad bucket index ends the loop by its code, whereas an index
  // past the chain's end still answers kOk and is recognised by the null element.
  for (uint32_t i = 0; table->GetBucketValue(bucket, i, &element) == kOk && element != nullptr; ++i) {
    chain.push_back(element);
  }
  return chain;
}

// Every element lies in its own bucket; answers all elements.
std::vector<const void*> CheckedContents(IHashTable* table) {
  uint32_t size = 0;
  table->GetTableSize(&size);
  std::vector<const void*> all;
  for (uint32_t b = 0; b < size; ++b) {
    for (const void* element : Chain(table, b)) {
      uint32_t bucket = 0;
      // The bucket is computed from the current hash and size, so an element left in its former
      // bucket after a rebuild is caught here. Both procedures must be set, as the calculation
      // fails without a compare procedure. EXPECT is used because the ASSERT macros return without
      // a value and cannot stand in a function that returns a vector.
      EXPECT_EQ(table->CalcHashBucketIdx(element, &bucket), kOk);
      EXPECT_EQ(bucket, b);
      all.push_back(element);
    }
  }
  return all;
}

TEST(IHashTableConstruct, StartsWithElevenBucketsAndDefaultRatios) {
  Table t;
  auto* fresh = new IHashTableImp();
  EXPECT_EQ(fresh->CastTo(&IHashTableImp::ClassID), static_cast<IHashTable*>(fresh));
  EXPECT_NE(fresh->CastTo(&IStdDataInterfaceImp::ClassID), nullptr);
  uint32_t size = 0;
  EXPECT_EQ(fresh->GetTableSize(&size), kOk);
  EXPECT_EQ(size, 11u);
  double minRatio = 0;
  double maxRatio = 0;
  EXPECT_EQ(fresh->GetFillRatios(&minRatio, &maxRatio), kOk);
  EXPECT_EQ(minRatio, 0.3);
  EXPECT_EQ(maxRatio, 3.0);
  EXPECT_EQ(fresh->GetFillRatios(nullptr, nullptr), kInvalidArg);
  int key = 1;
  // Starting from a non-null pointer shows that the failing Lookup writes null itself. It fails
  // because this table, unlike the fixture's, was given no compare procedure.
  void* out = &key;
  EXPECT_EQ(fresh->Lookup(&key, &out), kFailed);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(fresh->Insert(&key), kFailed);
  StdClassFree(fresh);
}

TEST(IHashTableResize, SizeFollowsTheCountThroughTheTablePrimes) {
  Table t;
  std::vector<int> values(40);
  for (int i = 0; i < 40; ++i) values[i] = i;
  struct Step { uint32_t count; uint32_t size; };
  // The steps sit on both sides of each threshold. Growing: 32 / 11 is about 2.91 and stays, 33 /
  // 11 is exactly 3.0 and already moves to 37. Shrinking: 12 / 37 is about 0.324 and stays, 11 /
  // 37 is about 0.297 and moves to 19; then 6 / 19 stays and 5 / 19 moves to 11. At 0 elements the
  // size remains 11, the smallest one.
  const Step kSteps[] = {{32, 11}, {33, 37}, {40, 37}, {12, 37}, {11, 19}, {6, 19}, {5, 11}, {0, 11}};
  uint32_t count = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(::testing::Message() << "count " << step.count);
    for (; count < step.count; ++count) ASSERT_EQ(t.table->Insert(&values[count]), kOk);
    // Removing from the end keeps values[0] to values[count - 1] as the stored set, so a later
    // growing step could continue from the same index.
    for (; count > step.count; --count) ASSERT_EQ(t.table->Remove(&values[count - 1]), kOk);
    EXPECT_EQ(t.Size(), step.size);
    EXPECT_EQ(CheckedContents(t.table).size(), count);
  }
}

TEST(IHashTableFreeze, NestedFreezeResizesOnceAtTheLastThaw) {
  Table t;
  std::vector<int> values(1000);
  EXPECT_EQ(t.table->Thaw(), kOk); // not frozen: nothing happens
  t.table->Freeze();
  t.table->Freeze();
  for (int& v : values) ASSERT_EQ(t.table->Insert(&v), kOk);
  // 1000 elements in 11 buckets are far above the maximum ratio, yet the size holds until the
  // freeze count returns to zero. The second Thaw then goes straight to 1237, the listed prime
  // above 1000, without passing through the sizes between.
  EXPECT_EQ(t.Size(), 11u);
  EXPECT_EQ(t.table->Thaw(), kOk);
  EXPECT_EQ(t.Size(), 11u);
  EXPECT_EQ(t.table->Thaw(), kOk);
  EXPECT_EQ(t.Size(), 1237u);
  EXPECT_EQ(CheckedContents(t.table).size(), 1000u);
}

TEST(IHashTableFreeze, ClearEndsTheFreezeAndKeepsTheSize) {
  Table t;
  std::vector<int> values(100);
  for (int& v : values) t.table->Insert(&v);
  t.table->Freeze();
  EXPECT_EQ(t.table->Clear(), kOk);
  // The 100 insertions grew the table once, at 33 elements, and 100 / 37 is about 2.7, still
  // within the band. Clear drops the elements but runs no resize check, so 37 remains.
  EXPECT_EQ(t.Size(), 37u);
  EXPECT_EQ(CheckedContents(t.table).size(), 0u);
  t.table->Insert(&values[0]); // unfrozen again: 1 / 37 is below the minimum ratio
  EXPECT_EQ(t.Size(), 11u);
}

TEST(IHashTableRemove, WorksByIdentityWhileLookupUsesTheCompareProcedure) {
  Table t;
  t.table->SetHashFn(HashIntValue, nullptr);
  int stored = 7;
  int equal = 7;
  EXPECT_EQ(t.table->Insert(&stored), kOk);
  EXPECT_EQ(t.table->Insert(&stored), kOk); // the same pointer twice is stored twice
  void* found = nullptr;
  EXPECT_EQ(t.table->Lookup(&equal, &found), kOk);
  EXPECT_EQ(found, &stored);
  EXPECT_EQ(t.table->Remove(&equal), kNo);
  EXPECT_EQ(t.table->Remove(&stored), kOk);
  EXPECT_EQ(t.table->Remove(&stored), kOk);
  EXPECT_EQ(t.table->Remove(&stored), kNo);
  EXPECT_EQ(t.table->Lookup(&equal, &found), kNo);
  EXPECT_EQ(found, nullptr);
}

TEST(IHashTableInsert, ChainsAreOrderedByTheCompareProcedureAndRebuildsReverseThem) {
  Table t;
  t.table->SetHashFn(HashToZero, nullptr);
  int five = 5, three = 3, eight = 8, threeAgain = 3;
  for (int* v : {&five, &three, &eight, &threeAgain}) ASSERT_EQ(t.table->Insert(v), kOk);
  // A new element stands ahead of the stored ones it compares equal to.
  EXPECT_EQ(Chain(t.table, 0), (std::vector<const void*>{&threeAgain, &three, &five, &eight}));
  // Four elements in 19 buckets are below the minimum ratio, but an explicit size is kept until
  // the next check. The rebuild does not consult the ordering: sorted reinsertion would have given
  // three, threeAgain, five, eight instead of the plain reversal expected below.
  EXPECT_EQ(t.table->SetTableSize(19), kOk);
  EXPECT_EQ(Chain(t.table, 0), (std::vector<const void*>{&eight, &five, &three, &threeAgain}));
}

TEST(IHashTableSetTableSize, ClampsToTheLimitsAndAcceptsAnyCountBetween) {
  Table t;
  t.table->SetHashFn(HashIntValue, nullptr);
  struct Case { uint32_t requested; uint32_t size; };
  // The cases share one empty table, so the sizes are reached one after another. 100 is kept
  // although it is not a prime, since explicit requests are clamped to the limits but not rounded.
  const Case kCases[] = {{0, 11}, {20000000, 13845163}, {100, 100}, {11, 11}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(t.table->SetTableSize(c.requested), kOk);
    EXPECT_EQ(t.Size(), c.size);
  }
  t.table->SetTableSize(100);
  int value = 1;
  EXPECT_EQ(t.table->Insert(&value), kOk); // 1 / 100 is out of band: back to the prime above 1
  EXPECT_EQ(t.Size(), 11u);

  t.table->SetTableSize(100);
  t.table->SetHashFn(nullptr, nullptr);
  EXPECT_EQ(t.table->SetTableSize(50), kFailed); // elements held and no way to place them
  EXPECT_EQ(t.Size(), 100u);
  // Putting the hash back is necessary before the removal, which has to find the element's bucket.
  // With 0 / 100 the check then shrinks the table to 11.
  t.table->SetHashFn(HashIntValue, nullptr);
  EXPECT_EQ(t.table->Remove(&value), kOk);
  EXPECT_EQ(t.Size(), 11u);
}

TEST(IHashTableSetFillRatios, RefusesAnEmptyOrInvertedBand) {
  Table t;
  struct Case { double min; double max; int32_t code; double minAfter; double maxAfter; };
  // A refused pair must leave the earlier ratios in force, so the first two rows still expect the
  // defaults. Equal limits are accepted, but a minimum of zero is not. The rows run on one table,
  // and their order matters for the expected values.
  const Case kCases[] = {{0.0, 2.0, kInvalidArg, 0.3, 3.0},
                         {0.5, 0.4, kInvalidArg, 0.3, 3.0},
                         {0.5, 0.5, kOk, 0.5, 0.5},
                         {0.1, 5.0, kOk, 0.1, 5.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.min << ", " << c.max);
    EXPECT_EQ(t.table->SetFillRatios(c.min, c.max), c.code);
    double minRatio = 0;
    double maxRatio = 0;
    t.table->GetFillRatios(&minRatio, &maxRatio);
    EXPECT_EQ(minRatio, c.minAfter);
    EXPECT_EQ(maxRatio, c.maxAfter);
  }
}

TEST(IHashTableForEachRemove, ReportsTheCountAndShrinksUnlessFrozen) {
  Table t;
  std::vector<int> values(100);
  for (int i = 0; i < 100; ++i) values[i] = i;
  for (int& v : values) t.table->Insert(&v);
  // The odd starting value proves that the count is written even when nothing is removed.
  uint32_t removed = 99;
  EXPECT_EQ(t.table->ForEachRemove(RemoveNone, nullptr, &removed), kOk);
  EXPECT_EQ(removed, 0u);
  EXPECT_EQ(t.table->ForEachRemove(nullptr, nullptr, &removed), kInvalidArg);
  EXPECT_EQ(removed, 0u);
  EXPECT_EQ(t.table->ForEachRemove(RemoveEven, nullptr, &removed), kOk);
  EXPECT_EQ(removed, 50u);
  for (const void* element : CheckedContents(t.table)) EXPECT_EQ(*static_cast<const int*>(element) % 2, 1);
  t.table->Freeze();
  EXPECT_EQ(t.table->ForEachRemove(RemoveAll, nullptr, &removed), kOk);
  EXPECT_EQ(removed, 50u);
  // After the even values went, 50 / 37 was still within the band. Now the table is empty, but the
  // freeze postpones the shrink to the Thaw below.
  EXPECT_EQ(t.Size(), 37u);
  t.table->Thaw();
  EXPECT_EQ(t.Size(), 11u);
  uint32_t visits = 0;
  EXPECT_EQ(t.table->ForEach(CountVisit, &visits), kOk);
  EXPECT_EQ(visits, 0u);
  EXPECT_EQ(t.table->ForEach(nullptr, nullptr), kInvalidArg);
}

TEST(IHashTableQueries, AnswerBadArgumentsAndMissingProcedures) {
  Table t;
  int value = 4;
  EXPECT_EQ(t.table->CheckBucketEmpty(&value), kOk); // empty table
  t.table->Insert(&value);
  EXPECT_EQ(t.table->CheckBucketEmpty(&value), kNo);
  void* out = &value;
  EXPECT_EQ(t.table->GetBucketValue(11, 0, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  uint32_t bucket = 0;
  t.table->CalcHashBucketIdx(&value, &bucket);
  EXPECT_EQ(t.table->GetBucketValue(bucket, 1, &out), kOk); // past the chain's end
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(t.table->GetBucketValue(bucket, 0, nullptr), kInvalidArg);
  EXPECT_EQ(t.table->Insert(nullptr), kInvalidArg);
  EXPECT_EQ(t.table->Remove(nullptr), kInvalidArg);
  out = &value;
  EXPECT_EQ(t.table->Lookup(nullptr, &out), kInvalidArg);
  // A null key is refused before the output is touched, in contrast to a missing compare
  // procedure, where Lookup does write null.
  EXPECT_EQ(out, &value);
  EXPECT_EQ(t.table->GetTableSize(nullptr), kInvalidArg);

  t.table->SetCmpFn(nullptr, nullptr);
  EXPECT_EQ(t.table->CheckBucketEmpty(&value), kFailed);
  EXPECT_EQ(t.table->CalcHashBucketIdx(&value, &bucket), kFailed);
  EXPECT_EQ(bucket, 0xFFFFFFFFu);
  EXPECT_EQ(t.table->Remove(&value), kFailed);
  t.table->Clear();
  EXPECT_EQ(t.table->CheckBucketEmpty(&value), kFailed); // empty, but a procedure is missing
}

TEST(IHashTableOutOfMemory, AFailedNodeOrRebuildLeavesTheTableSound) {
  Table t;
  std::vector<int> values(33);
  for (int i = 0; i < 33; ++i) values[i] = i;
  FailNthAllocation(1);
  EXPECT_EQ(t.table->Insert(&values[0]), kOutOfMemory);
  EXPECT_TRUE(CheckedContents(t.table).empty());
  for (int i = 0; i < 32; ++i) t.table->Insert(&values[i]);
  FailNthAllocation(2); // the node succeeds, the rebuild to 37 buckets fails
  EXPECT_EQ(t.table->Insert(&values[32]), kOutOfMemory);
  EXPECT_EQ(t.Size(), 11u);
  // Here kOutOfMemory does not mean that nothing was added: the element is already linked when the
  // rebuild fails, so 33 elements stay in the 11 old buckets. A caller that retried the insertion
  // would store the pointer twice.
  EXPECT_EQ(CheckedContents(t.table).size(), 33u);
  EXPECT_EQ(t.table->SetTableSize(37), kOk);
}

TEST(IHashTableSpacedPrimesClosest, AnswersThePrimeStrictlyAbove) {
  // A listed prime is not its own answer, as 11 gives 19. The largest one is the exception: from
  // 13845163 upwards the answer stays at that value.
  const uint32_t kCases[][2] = {{0, 11}, {10, 11}, {11, 19}, {12, 19}, {33, 37}, {1000, 1237},
                                {9230113, 13845163}, {13845163, 13845163}, {0xFFFFFFFFu, 13845163}};
  for (const auto& c : kCases) EXPECT_EQ(SpacedPrimesClosest(c[0]), c[1]) << c[0];
}

// Random insertions (duplicate pointers and equal values included), removals, lookups, freezes and
// explicit sizes against a multiset of pointers.
TEST(IHashTableRandom, AgreesWithAMultisetOfPointers) {
  Table t;
  t.table->SetHashFn(HashIntValue, nullptr);
  std::vector<int> pool(400);
  // 400 ints share 150 values, so a value occurs at two or three addresses. That separates removal
  // by pointer from lookup by value.
  for (size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i % 150);
  std::unordered_multiset<const void*> model;
  std::mt19937 random(20261212);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  int frozen = 0;
  bool checkedSinceSetSize = true; // the last size change came from a resize check
  for (int op = 0; op < 6000; ++op) {
    const int* element = &pool[pick(random)];
    switch (random() % 10) {
    case 0: case 1: case 2: case 3:
      ASSERT_EQ(t.table->Insert(const_cast<int*>(element)), kOk);
      model.insert(element);
      // An insertion into an unfrozen table runs the resize check, which brings an explicit size
      // back into the band. While frozen the flag keeps its former state.
      checkedSinceSetSize = checkedSinceSetSize || frozen == 0;
      break;
    case 4: case 5: case 6: {
      const auto it = model.find(element);
      ASSERT_EQ(t.table->Remove(element), it == model.end() ? kNo : kOk);
      // Erasing through the iterator drops one copy, as Remove does; erasing by key would drop all
      // copies of the pointer.
      if (it != model.end()) model.erase(it);
      // A removal that finds nothing changes no count and is not taken as a resize check.
      checkedSinceSetSize = checkedSinceSetSize || (frozen == 0 && it != model.end());
      break;
    }
    case 7: case 8: {
      void* found = nullptr;
      const bool present = std::any_of(model.begin(), model.end(), [&](const void* e) {
        return *static_cast<const int*>(e) == *element;
      });
      ASSERT_EQ(t.table->Lookup(element, &found), present ? kOk : kNo);
      // Equal values may lie at several addresses, so the value found is compared and not the
      // pointer.
      if (present) {
        ASSERT_EQ(*static_cast<int*>(found), *element);
      }
      break;
    }
    default:
      if (random() % 4 == 0) {
        t.table->SetTableSize(static_cast<uint32_t>(random() % 300));
        checkedSinceSetSize = false;
      } else if (frozen > 0 && random() % 2 == 0) {
        --frozen;
        ASSERT_EQ(t.table->Thaw(), kOk);
        checkedSinceSetSize = checkedSinceSetSize || frozen == 0;
      } else {
        ++frozen;
        t.table->Freeze();
      }
    }
    if (op % 50 != 0) continue;
    std::vector<const void*> contents = CheckedContents(t.table);
    ASSERT_EQ(std::unordered_multiset<const void*>(contents.begin(), contents.end()), model);
    const double ratio = static_cast<double>(model.size()) / t.Size();
    if (frozen == 0 && checkedSinceSetSize) {
      // At 11 buckets the table cannot shrink further, so a low ratio is legitimate there. The
      // band is tested only when unfrozen and after a check, because a freeze or an explicit size
      // may leave it.
      EXPECT_TRUE(ratio > 0.3 || t.Size() == 11) << ratio;
      EXPECT_TRUE(ratio < 3.0) << ratio;
    }
  }
}

} // namespace
} // namespace Contara
