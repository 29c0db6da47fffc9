/*
 * Checks the pointer array in two ways. A seeded random run applies each operation to both the
 * array and a vector model: RunOp works out the expected result code, clear calls and capacity,
 * makes the call, and Check then compares all the state. The fixed cases after it pin down
 * boundaries the random run reaches rarely or not at all, such as 32-bit limits, cloning without
 * memory and destruction. Both parts use the allocation-failure hook, which outlives a single call
 * and so has to be set back to 0 after use.
 */
#include "Contara/IPtrArrayImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ContaraFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Ptrs = std::vector<uintptr_t>;

// Plain numbers used as pointer values; they are compared but never dereferenced. X is in no
// starting array, so it can serve as the newcomer or as the value that is not found.
constexpr uintptr_t A = 0xA0, B = 0xB0, C = 0xC0, D = 0xD0, E = 0xE0, X = 0x50;

// -- Randomized comparison with a std::vector model ---------------------------------------
// The model also keeps the capacity (grown exactly as the array grows it, never shrunk by removals)
// and the clear procedure's calls; growths are sometimes made to fail through the allocation hook.

class ArrayDifferential {
public:
  explicit ArrayDifferential(uint32_t seed) : rng_(seed), array_(new IPtrArrayImp()) {
    array_->SetClearProc(&ClearLog::ArrayPointer, &log_);
  }

  // Stops at the first failure, because array and model differ from then on and later mismatches
  // would only repeat the first one.
  void Run(int steps) {
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
      // Both bounds are included, so there are 17 operations; 16 has no case of its own and
      // reaches the default branch.
      const int op = Pick(0, 16);
      SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
      RunOp(op);
      // A failure that is still pending must not hit an allocation made by Check or by a later
      // step.
      Fundal::FailNthAllocation(0);
      Check();
    }
  }

private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // The upper bound is included, so PickUpTo(count) can return count itself, one past the last
  // element. The cases rely on this to produce invalid indexes.
  uint32_t PickUpTo(size_t high) { return static_cast<uint32_t>(Pick(0, static_cast<int>(high))); }
  // With only 21 possible values, nulls and duplicates turn up often, which Pack and IndexOf need
  // in order to do anything interesting.
  uintptr_t PickPointer() { return static_cast<uintptr_t>(Pick(0, 20)); }

  // Arms the hook now and then; answers whether a growth to `capacity` would then fail.
  bool GrowthFails(uint64_t needed) {
    // The hook is armed only if the call must allocate, and then one time in five. With capacity
    // 4, needing 4 never arms it and needing 5 may. After a true answer the array call has to come
    // next, and the model stays untouched, so Check also proves that a failed growth changes
    // nothing.
    if (needed <= capacity_ || Pick(0, 4) != 0) return false;
    Fundal::FailNthAllocation(1);
    return true;
  }

  // Takes the result as an argument, so a case can make the call, check it and leave RunOp in a
  // single return statement.
  static void ExpectCode(int32_t actual, int32_t expected) { EXPECT_EQ(actual, expected); }

  // Has to run before the model changes, since it reads the old pointers and indexes from it. The
  // end is exclusive and nulls count too: for a model of 7, 0, 9 the range 1 to 3 records pointers
  // 0 and 9 with indexes 1 and 2.
  void ExpectDropped(uint32_t from, uint32_t to, int32_t clear) {
    if (clear == 0) return;
    for (uint32_t i = from; i < to; ++i) {
      expected_.pointers.push_back(model_[i]);
      expected_.indexes.push_back(i);
    }
  }

  // Insert/InsertEx/Append/AppendEx share one shape: n copies at `index`, growth by `growth`.
  void InsertRun(uint32_t index, uint32_t n, uint64_t growth, int32_t code) {
    // The array call was an argument, so the array has already changed when this body starts; the
    // model now catches up.
    EXPECT_EQ(code, kOk);
    if (code != kOk) return;
    // Compares with the old size, so it must come before the insert. Growth is added to the
    // capacity, not rounded up to the need: 4 full slots plus a run of 3 with step 4 give 4 + 7 =
    // 11.
    if (model_.size() + n > capacity_) capacity_ += growth;
    model_.insert(model_.begin() + index, n, pointer_);
  }

  void RunOp(int op) {
    // Drawn for every operation, used or not. The seed fixes the whole sequence, so an added or
    // removed draw changes what all later steps do.
    pointer_ = PickPointer();
    const int32_t clear = Pick(0, 1);
    const uint32_t count = static_cast<uint32_t>(model_.size());
    switch (op) {
    case 0: { // Append
      if (GrowthFails(count + 1)) return ExpectCode(array_->Append(P(pointer_), nullptr), kOutOfMemory);
      uint32_t index = kNone;
      InsertRun(count, 1, step_, array_->Append(P(pointer_), &index));
      // Append reports the position of the new element, which is the count from before the call.
      EXPECT_EQ(index, count);
      return;
    }
    case 1: { // AppendEx
      const uint32_t n = PickUpTo(3);
      if (n > 0 && GrowthFails(count + n)) {
        return ExpectCode(array_->AppendEx(P(pointer_), n, nullptr), kOutOfMemory);
      }
      // A run grows by its own length plus the step, whereas a single Append grows by the step
      // alone.
      return InsertRun(count, n, n + step_, array_->AppendEx(P(pointer_), n, nullptr));
    }
    case 2: { // Insert
      const uint32_t index = PickUpTo(count + 1);
      // Index count is still valid and appends; only count + 1 is refused. This test comes before
      // GrowthFails because a refused call would not use up the armed failure.
      if (index > count) return ExpectCode(array_->Insert(index, P(pointer_)), kInvalidArg);
      if (GrowthFails(count + 1)) return ExpectCode(array_->Insert(index, P(pointer_)), kOutOfMemory);
      return InsertRun(index, 1, step_, array_->Insert(index, P(pointer_)));
    }
    case 3: { // InsertEx
      const uint32_t index = PickUpTo(count + 1);
      const uint32_t n = PickUpTo(3);
      if (index > count) return ExpectCode(array_->InsertEx(index, P(pointer_), n), kInvalidArg);
      if (n > 0 && GrowthFails(count + n)) {
        return ExpectCode(array_->InsertEx(index, P(pointer_), n), kOutOfMemory);
      }
      return InsertRun(index, n, n + step_, array_->InsertEx(index, P(pointer_), n));
    }
    case 4: { // Replace
      const uint32_t index = PickUpTo(count);
      // Unlike Insert, Replace needs an existing element, so index count is already out of range.
      if (index == count) return ExpectCode(array_->Replace(index, P(pointer_), clear), kInvalidArg);
      ExpectDropped(index, index + 1, clear);
      EXPECT_EQ(array_->Replace(index, P(pointer_), clear), kOk);
      model_[index] = pointer_;
      return;
    }
    case 5: { // Remove
      const uint32_t index = PickUpTo(count);
      if (index == count) return ExpectCode(array_->Remove(index, clear), kInvalidArg);
      ExpectDropped(index, index + 1, clear);
      EXPECT_EQ(array_->Remove(index, clear), kOk);
      model_.erase(model_.begin() + index);
      return;
    }
    case 6: { // RemoveEx
      const uint32_t index = PickUpTo(count);
      const uint32_t n = PickUpTo(3);
      // An empty range is accepted even at the end: with 4 elements, index 4 with n 0 passes,
      // while index 3 with n 2 reaches 5 and is refused.
      if (index + n > count) return ExpectCode(array_->RemoveEx(index, n, clear), kInvalidArg);
      ExpectDropped(index, index + n, clear);
      EXPECT_EQ(array_->RemoveEx(index, n, clear), kOk);
      model_.erase(model_.begin() + index, model_.begin() + index + n);
      return;
    }
    case 7: { // Swap
      const uint32_t i = PickUpTo(count);
      const uint32_t j = PickUpTo(count);
      // Equal indexes are allowed and leave the order as it is.
      if (i == count || j == count) return ExpectCode(array_->Swap(i, j), kInvalidArg);
      EXPECT_EQ(array_->Swap(i, j), kOk);
      std::swap(model_[i], model_[j]);
      return;
    }
    case 8: return OpSetCount(PickUpTo(count + 3), clear, /*viaCapacity=*/false);
    case 9: return OpSetCount(PickUpTo(count + 6), clear, /*viaCapacity=*/true);
    case 10: {
      EXPECT_EQ(array_->InvertOrder(), kOk);
      std::reverse(model_.begin(), model_.end());
      return;
    }
    case 11: {
      const uint32_t first = PickUpTo(count);
      const uint32_t n = PickUpTo(3);
      // An empty range is an error here, although RemoveEx accepts one.
      if (n == 0 || first + n > count) return ExpectCode(array_->InvertOrderEx(first, n), kInvalidArg);
      EXPECT_EQ(array_->InvertOrderEx(first, n), kOk);
      std::reverse(model_.begin() + first, model_.begin() + first + n);
      return;
    }
    case 12: {
      EXPECT_EQ(array_->Pack(), kOk);
      // No dropped pointers are recorded, so Check fails if Pack ever calls the clear procedure
      // for the nulls it removes. The capacity stays unless nothing is left, which includes an
      // array that was empty but had spare slots.
      std::erase(model_, uintptr_t{0});
      if (model_.empty()) capacity_ = 0;
      return;
    }
    case 13: {
      uint32_t index = 0;
      const auto found = std::find(model_.begin(), model_.end(), pointer_);
      EXPECT_EQ(array_->IndexOf(P(pointer_), &index), found == model_.end() ? kNo : kOk);
      // A miss must overwrite index with kNone; it starts at 0 so that an unwritten value shows
      // up.
      EXPECT_EQ(index, found == model_.end() ? kNone : static_cast<uint32_t>(found - model_.begin()));
      return;
    }
    case 14: { // CloneEx of a random range
      const uint32_t first = PickUpTo(count);
      // Limited to what follows first, so the range is always valid, though it may be empty.
      const uint32_t n = PickUpTo(count - first);
      IPtrArray* copy = nullptr;
      ASSERT_EQ(array_->CloneEx(first, n, &copy), kOk);
      Owned<IPtrArray> owned(copy);
      EXPECT_EQ(PtrsOf(copy), Ptrs(model_.begin() + first, model_.begin() + first + n));
      // The copy gets exactly the slots it needs, whatever spare capacity the source has.
      EXPECT_EQ(copy->GetCapacity(), n);
      return;
    }
    case 15: {
      // A new step affects later growths only; the present capacity does not move.
      step_ = static_cast<uint32_t>(Pick(1, 6));
      EXPECT_EQ(array_->SetDeltaAlloc(step_), kOk);
      return;
    }
    default: {
      // Does nothing three times out of four, so the contents survive longer between full clears.
      if (Pick(0, 3) != 0) return;
      ExpectDropped(0, count, clear);
      EXPECT_EQ(array_->Clear(clear), kOk);
      model_.clear();
      capacity_ = 0;
      return;
    }
    }
  }

  // SetCapacity at or above the count only reserves slots. Below the count it acts like SetCount
  // and drops the tail, so both share the second half of this function.
  void OpSetCount(uint32_t n, int32_t clear, bool viaCapacity) {
    const uint32_t count = static_cast<uint32_t>(model_.size());
    // Wrapped in a lambda so that the call happens only after the hook is armed and the expected
    // clear calls are recorded.
    auto call = [&] { return viaCapacity ? array_->SetCapacity(n, clear) : array_->SetCount(n, clear); };
    if (viaCapacity && n >= count) {
      if (GrowthFails(n)) return ExpectCode(call(), kOutOfMemory);
      EXPECT_EQ(call(), kOk);
      // Grows to exactly n without adding the step, and never shrinks: capacity 8 with 3 elements
      // stays 8 when 5 is asked for.
      capacity_ = std::max<uint64_t>(capacity_, n);
      return;
    }
    if (GrowthFails(n)) return ExpectCode(call(), kOutOfMemory);
    if (n < count) ExpectDropped(n, count, clear);
    EXPECT_EQ(call(), kOk);
    model_.resize(n, 0);
    // Count 0 releases the block, while any other shrink keeps it. Growing from capacity 4 to
    // count 7 gives 7, with no step added.
    capacity_ = n == 0 ? 0 : std::max<uint64_t>(capacity_, n);
  }

  void Check() {
    // Asserted first, because the remaining comparisons say little once the counts differ.
    ASSERT_EQ(array_->GetCount(), model_.size());
    EXPECT_EQ(array_->GetCapacity(), capacity_);
    EXPECT_EQ(PtrsOf(array_.get()), model_);
    EXPECT_EQ(array_->GetEx(static_cast<uint32_t>(model_.size())), nullptr);
    // Neither log is ever reset, so each step compares the full history of clear calls, including
    // their order.
    EXPECT_EQ(log_.pointers, expected_.pointers);
    EXPECT_EQ(log_.indexes, expected_.indexes);
  }

  std::mt19937 rng_;
  // The logs must stay declared before array_: members are destroyed in reverse order, and the
  // array's destructor still calls the clear procedure, which writes to log_.
  ClearLog log_;
  ClearLog expected_;
  Owned<IPtrArray> array_;
  Ptrs model_;
  uint64_t capacity_ = 0;
  // Must equal the default step of a new array, since the model starts without calling
  // SetDeltaAlloc.
  uint32_t step_ = 4;
  // Set at the start of RunOp and read by InsertRun, which does not receive it as a parameter.
  uintptr_t pointer_ = 0;
};

TEST(IPtrArrayModel, RandomOperationsMatchStdVector) {
  for (uint32_t seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    ArrayDifferential(seed).Run(3000);
  }
}

// -- Edge cases ----------------------------------------------------------------------

TEST(IPtrArrayCastTo, AnswersItsInterfaceAndDelegatesOthers) {
  Owned<IPtrArray> array = MakePtrArray();
  EXPECT_EQ(array->CastTo(&IPtrArrayImp::ClassID), static_cast<void*>(array.get()));
  EXPECT_NE(array->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
}

TEST(IPtrArrayGrowth, NewArrayGrowsByTheStep) {
  Owned<IPtrArray> array = MakePtrArray();
  EXPECT_EQ(array->GetCapacity(), 0u);
  EXPECT_EQ(array->GetCount(), 0u);
  EXPECT_EQ(array->GetDeltaAlloc(), 4u);
  // A zero step is refused and the previous one stays in force.
  EXPECT_EQ(array->SetDeltaAlloc(0), kInvalidArg);
  EXPECT_EQ(array->GetDeltaAlloc(), 4u);
  std::vector<uint32_t> capacities;
  for (uintptr_t p = 1; p <= 5; ++p) {
    array->Append(P(p), nullptr);
    capacities.push_back(array->GetCapacity());
  }
  // The first append takes 4 slots from nothing; the fifth finds them full and adds another 4.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{4, 4, 4, 4, 8}));
  EXPECT_EQ(array->AppendEx(P(6), 10, nullptr), kOk);
  EXPECT_EQ(array->GetCapacity(), 22u); // 8 + 10 + 4
}

TEST(IPtrArrayConstructor, StartsWithTheGivenCapacityOrZeroWhenThatFails) {
  Owned<IPtrArray> array(new IPtrArrayImp(10));
  EXPECT_EQ(array->GetCapacity(), 10u);
  EXPECT_EQ(array->GetCount(), 0u);
  Fundal::FailNthAllocation(1);
  // A constructor has no result code, so a failed slot block shows only as capacity 0. The object
  // remains usable, and the append below allocates its first block.
  Owned<IPtrArray> starved(new IPtrArrayImp(10));
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(starved->GetCapacity(), 0u);
  EXPECT_EQ(starved->Append(P(A), nullptr), kOk);
}

// Capacities are computed in 64 bits: a growth past 32 bits is refused instead of wrapping around
// to a small block that the copy would then overrun.
TEST(IPtrArrayGrowth, CapacityBeyondThirtyTwoBitsIsRefused) {
  Owned<IPtrArray> array = MakePtrArray({A});
  // One element plus 0xFFFFFFFF makes 0x100000000, which would be 0 in 32 bits.
  EXPECT_EQ(array->AppendEx(P(B), 0xFFFFFFFF, nullptr), kOutOfMemory);
  EXPECT_EQ(array->InsertEx(0, P(B), 0xFFFFFFFF), kOutOfMemory);
  // The huge step itself is accepted; only a growth that has to use it fails. The next append fits
  // in the existing slots, and the one after it would need 4 + 0xFFFFFFFF, which would wrap to 3.
  EXPECT_EQ(array->SetDeltaAlloc(0xFFFFFFFF), kOk);
  array->AppendEx(P(B), 3, nullptr); // 4 slots, full
  EXPECT_EQ(array->GetCapacity(), 4u);
  EXPECT_EQ(array->Append(P(C), nullptr), kOutOfMemory);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{A, B, B, B}));
}

TEST(IPtrArrayInsert, IndexesAndRuns) {
  struct InsertCase {
    const char* name;
    uint32_t index;
    uint32_t n; // 0: Insert, else InsertEx
    int32_t code;
    Ptrs after;
  };
  const InsertCase kCases[] = {// the array starts as A, B, C
                               {"Middle", 1, 0, kOk, {A, X, B, C}},
                               {"AtCountAppends", 3, 0, kOk, {A, B, C, X}},
                               {"PastCount", 4, 0, kInvalidArg, {A, B, C}},
                               {"RunInMiddle", 1, 2, kOk, {A, X, X, B, C}},
                               {"RunAtCount", 3, 2, kOk, {A, B, C, X, X}},
                               {"RunPastCount", 4, 2, kInvalidArg, {A, B, C}}};
  for (const InsertCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Owned<IPtrArray> array = MakePtrArray({A, B, C});
    // The refused cases expect the original contents, so they also show that a bad index changes
    // nothing.
    EXPECT_EQ(c.n == 0 ? array->Insert(c.index, P(X)) : array->InsertEx(c.index, P(X), c.n), c.code);
    EXPECT_EQ(PtrsOf(array.get()), c.after);
  }
}

// In the case that removes two, C is reported with index 2, not with the 1 it would have if B had
// already been closed up. That shows the calls use the indexes from before the removal.
TEST(IPtrArrayRemove, ClearProcedureSeesEachPointerWithItsIndexBeforeAnythingMoves) {
  struct RemoveCase {
    const char* name;
    uint32_t index;
    uint32_t n;
    int32_t clear;
    int32_t code;
    Ptrs after;
    Ptrs cleared;
    std::vector<uint32_t> clearedIndexes;
  };
  const RemoveCase kCases[] = {// the array starts as A, B, C, D
                               {"One", 1, 1, 0, kOk, {A, C, D}, {}, {}},
                               {"Two", 1, 2, 1, kOk, {A, D}, {B, C}, {1, 2}},
                               {"PastEnd", 3, 2, 0, kInvalidArg, {A, B, C, D}, {}, {}},
                               {"None", 4, 0, 1, kOk, {A, B, C, D}, {}, {}}};
  for (const RemoveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared before the array so that it still exists when the array's destructor makes its
    // clear calls.
    ClearLog log;
    Owned<IPtrArray> array = MakePtrArray({A, B, C, D});
    array->SetClearProc(&ClearLog::ArrayPointer, &log);
    EXPECT_EQ(array->RemoveEx(c.index, c.n, c.clear), c.code);
    EXPECT_EQ(PtrsOf(array.get()), c.after);
    EXPECT_EQ(log.pointers, c.cleared);
    EXPECT_EQ(log.indexes, c.clearedIndexes);
  }
}

TEST(IPtrArraySetCount, DropsWithClearAndGrowsWithNulls) {
  ClearLog log;
  Owned<IPtrArray> array = MakePtrArray({A, B, C, D});
  array->SetClearProc(&ClearLog::ArrayPointer, &log);
  EXPECT_EQ(array->SetCount(2, 1), kOk);
  EXPECT_EQ(log.pointers, (Ptrs{C, D}));
  EXPECT_EQ(log.indexes, (std::vector<uint32_t>{2, 3}));
  // The old block still has room, so slots 2 and 3, which held C and D, must be set to null
  // explicitly.
  EXPECT_EQ(array->SetCount(4, 0), kOk);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{A, B, 0, 0}));
  EXPECT_EQ(array->SetCount(0, 0), kOk);
  EXPECT_EQ(array->GetCapacity(), 0u);
  // Starts from a released block and gets exactly 6 slots, not a multiple of the step.
  EXPECT_EQ(array->SetCount(6, 0), kOk);
  EXPECT_EQ(array->GetCapacity(), 6u);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs(6, 0)));
}

TEST(IPtrArraySetCapacity, BelowTheCountDropsPointersAboveGrowsExactly) {
  ClearLog log;
  Owned<IPtrArray> array = MakePtrArray({A, B, C});
  array->SetClearProc(&ClearLog::ArrayPointer, &log);
  EXPECT_EQ(array->SetCapacity(1, 1), kOk);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{A}));
  EXPECT_EQ(log.pointers, (Ptrs{B, C}));
  EXPECT_EQ(array->SetCapacity(9, 1), kOk);
  EXPECT_EQ(array->GetCapacity(), 9u);
  Fundal::FailNthAllocation(1);
  // A failed growth must leave both the old block and its contents in place.
  EXPECT_EQ(array->SetCapacity(20, 0), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(array->GetCapacity(), 9u);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{A}));
}

TEST(IPtrArrayInvertOrder, WholeAndPartialRanges) {
  Owned<IPtrArray> array = MakePtrArray({A, B, C, D});
  EXPECT_EQ(array->InvertOrder(), kOk);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{D, C, B, A}));
  Owned<IPtrArray> one = MakePtrArray({A});
  EXPECT_EQ(one->InvertOrder(), kOk);
  EXPECT_EQ(PtrsOf(one.get()), (Ptrs{A}));
  Owned<IPtrArray> five = MakePtrArray({A, B, C, D, E});
  // Turns B, C, D around in place; with an odd length the middle element C stays where it is.
  EXPECT_EQ(five->InvertOrderEx(1, 3), kOk);
  EXPECT_EQ(PtrsOf(five.get()), (Ptrs{A, D, C, B, E}));
  EXPECT_EQ(five->InvertOrderEx(2, 0), kInvalidArg);
  EXPECT_EQ(five->InvertOrderEx(3, 3), kInvalidArg);
}

TEST(IPtrArrayPack, KeepsOrderAndFreesTheBlockWhenNothingIsLeft) {
  ClearLog log;
  Owned<IPtrArray> array = MakePtrArray({0, A, 0, B});
  array->SetClearProc(&ClearLog::ArrayPointer, &log);
  EXPECT_EQ(array->Pack(), kOk);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{A, B}));
  Owned<IPtrArray> nulls = MakePtrArray({0, 0});
  EXPECT_EQ(nulls->Pack(), kOk);
  EXPECT_EQ(nulls->GetCapacity(), 0u);
  EXPECT_EQ(nulls->GetCount(), 0u);
  // Checked while the array is still alive, because its destructor will report A and B.
  EXPECT_TRUE(log.pointers.empty());
}

TEST(IPtrArrayIndexOf, FirstOccurrenceOrNotFound) {
  Owned<IPtrArray> array = MakePtrArray({A, B, C, D, E, C});
  uint32_t index = 0;
  // C is stored at 2 and at 5, and the lower index wins.
  EXPECT_EQ(array->IndexOf(P(C), &index), kOk);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(array->IndexOf(P(X), &index), kNo);
  EXPECT_EQ(index, kNone);
  EXPECT_EQ(array->IndexOf(P(C), nullptr), kInvalidArg);
}

TEST(IPtrArraySort, IsNotSupported) {
  Owned<IPtrArray> array = MakePtrArray({C, A, B});
  EXPECT_EQ(array->Sort([](const void*, const void*) { return 0; }), kNotImplemented);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{C, A, B}));
}

TEST(IPtrArrayReplace, ClearArgumentDecidesWhetherTheOldPointerIsCleared) {
  ClearLog log;
  Owned<IPtrArray> array = MakePtrArray({A, B});
  array->SetClearProc(&ClearLog::ArrayPointer, &log);
  EXPECT_EQ(array->Replace(0, P(X), 1), kOk);
  EXPECT_EQ(array->Replace(1, P(X), 0), kOk);
  // An out-of-range Replace clears nothing, even with the clear argument set, so the log holds A
  // alone.
  EXPECT_EQ(array->Replace(2, P(X), 1), kInvalidArg);
  EXPECT_EQ(PtrsOf(array.get()), (Ptrs{X, X}));
  EXPECT_EQ(log.pointers, (Ptrs{A}));
  EXPECT_EQ(log.indexes, (std::vector<uint32_t>{0}));
}

TEST(IPtrArrayGet, OutOfRangeWritesNothing) {
  Owned<IPtrArray> array = MakePtrArray({A});
  void* pointer = P(X);
  EXPECT_EQ(array->Get(1, &pointer), kInvalidArg);
  EXPECT_EQ(pointer, P(X));
  EXPECT_EQ(array->Get(0, nullptr), kInvalidArg);
  EXPECT_EQ(array->Get(0, &pointer), kOk);
  EXPECT_EQ(pointer, P(A));
  // GetEx has no result code, so null can mean either a bad index or a stored null; Get tells the
  // two apart.
  EXPECT_EQ(array->GetEx(1), nullptr);
}

TEST(IPtrArrayClone, CopyHasCountCapacityDefaultStepAndNoClearProcedure) {
  ClearLog log;
  Owned<IPtrArray> array = MakePtrArray({A, B, C});
  array->SetClearProc(&ClearLog::ArrayPointer, &log);
  // Differs from the default so that the check for 4 proves the copy does not inherit the step.
  array->SetDeltaAlloc(9);
  IPtrArray* copy = nullptr;
  ASSERT_EQ(array->Clone(&copy), kOk);
  Owned<IPtrArray> owned(copy);
  EXPECT_EQ(copy->GetCapacity(), 3u);
  EXPECT_EQ(copy->GetCount(), 3u);
  EXPECT_EQ(copy->GetDeltaAlloc(), 4u);
  EXPECT_EQ(PtrsOf(copy), (Ptrs{A, B, C}));
  // Starts as a real procedure, so a null afterwards must have been written by the call.
  TPtrArrayClearProc proc = &ClearLog::ArrayPointer;
  copy->GetClearProc(&proc, nullptr);
  EXPECT_EQ(proc, nullptr);
  EXPECT_EQ(copy->GetRefCount(), 0u); // the caller is its first holder

  // The range ends at 4 with only 3 elements. The failure overwrites copy with null, which loses
  // nothing because owned already holds the first clone.
  EXPECT_EQ(array->CloneEx(1, 3, &copy), kInvalidArg);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(array->Clone(nullptr), kInvalidArg);
  ASSERT_EQ(array->CloneEx(3, 0, &copy), kOk);
  Owned<IPtrArray> empty(copy);
  EXPECT_EQ(empty->GetCapacity(), 0u);
  EXPECT_EQ(empty->GetCount(), 0u);
}

TEST(IPtrArrayClone, FailedCreationAnswersOutOfMemoryWithNullCopy) {
  Owned<IPtrArray> array = MakePtrArray({A, B});
  for (uint32_t failing : {1u, 2u}) { // the object, then its slot block
    SCOPED_TRACE(failing);
    // Any non-null value would do here: it is never dereferenced and only makes the written null
    // visible.
    IPtrArray* copy = reinterpret_cast<IPtrArray*>(&copy);
    Fundal::FailNthAllocation(failing);
    EXPECT_EQ(array->Clone(&copy), kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(copy, nullptr);
  }
}

TEST(IPtrArrayClear, DestructorClearsEveryPointerInIndexOrder) {
  ClearLog log;
  {
    Owned<IPtrArray> array = MakePtrArray({A, 0, B});
    array->SetClearProc(&ClearLog::ArrayPointer, &log);
    EXPECT_EQ(array->GetClearProc(nullptr, nullptr), kInvalidArg);
  }
  // The null slot is reported like the others, so a clear procedure has to cope with null.
  EXPECT_EQ(log.pointers, (Ptrs{A, 0, B}));
  EXPECT_EQ(log.indexes, (std::vector<uint32_t>{0, 1, 2}));
  Owned<IPtrArray> empty = MakePtrArray();
  EXPECT_EQ(empty->Clear(1), kOk);
}

} // namespace
} // namespace Contara::testing
