/*
 * Checks the constraint set as a container of records: adding, reading, replacing, walking and
 * deleting them, and what each step does to the reference count of the point list a record
 * carries. The tests note a list's count, act on the set and compare, so a leaked or doubly
 * released reference shows up as a wrong number. Bad arguments are tried as well, with outputs
 * preset to junk so that a value left unwritten is noticed. The last test covers how a kind word
 * splits into its active flag and kind byte.
 */
#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINConstraintSetImp.h"
#include "Trimesa/testing/TinFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;

// Takes no reference to points, so the caller must keep the list alive while using the record. The
// size is filled in because the set refuses a record that claims to be shorter.
TTINConstraintData Constraint(Contara::IPtrList* points, uint32_t kind, uint32_t value1 = 0,
                              uint32_t value2 = 0) {
  TTINConstraintData c{};
  c.size = sizeof c;
  c.value1 = value1;
  c.points = points;
  c.kind = kind;
  c.value2 = value2;
  return c;
}

int32_t References(Contara::IPtrList* list) { return list->GetRefCount(); }

TEST(ITINConstraintSetAddConstraint, HoldsOneReferenceToThePointListUntilDeleted) {
  ITINConstraintSetImp set;
  Owned<Contara::IPtrList> points = MakePtrList();
  const int32_t before = References(points.get());
  TTINConstraintData c = Constraint(points.get(), kTINConstraintActive | (kTINConstraintHole << 24), 7, 9);
  void* handle = nullptr;
  ASSERT_EQ(set.AddConstraint(&c, &handle), kOk);
  EXPECT_EQ(References(points.get()), before + 1);
  uint32_t count = 0;
  set.GetCount(&count);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(set.DelConstraint(handle), kOk);
  EXPECT_EQ(References(points.get()), before);
  set.GetCount(&count);
  EXPECT_EQ(count, 0u);
}

TEST(ITINConstraintSetAddConstraint, RefusesShortOrNullRecordsWithNullHandle) {
  ITINConstraintSetImp set;
  TTINConstraintData c = Constraint(nullptr, 0);
  // One byte short is already enough to be refused.
  c.size = sizeof c - 1;
  // A junk value, so that the null found afterwards must have been written by the failed call.
  void* handle = reinterpret_cast<void*>(1);
  EXPECT_EQ(set.AddConstraint(&c, &handle), kInvalidArg);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(set.AddConstraint(nullptr, nullptr), kInvalidArg);
  uint32_t count = 9;
  EXPECT_EQ(set.GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
}

TEST(ITINConstraintSetGetConstraint, ShortRecordUntouchedNullHandleClearsTheRecord) {
  ITINConstraintSetImp set;
  unsigned char bytes[sizeof(TTINConstraintData)];
  std::memset(bytes, 0xAB, sizeof bytes);
  const uint32_t shortSize = 16;
  // The size is the first field of the record, so these four bytes make it claim 16 bytes. The
  // handle passed next is null as well, and the untouched 0xAB at the end shows that the size is
  // checked before anything is cleared.
  std::memcpy(bytes, &shortSize, sizeof shortSize);
  EXPECT_EQ(set.GetConstraint(nullptr, reinterpret_cast<TTINConstraintData*>(bytes)), kInvalidArg);
  EXPECT_EQ(bytes[sizeof bytes - 1], 0xAB);

  // The list pointer is not a real object. The call has to overwrite it without calling through
  // it, since what an output record holds on entry is not the set's to release.
  TTINConstraintData record = Constraint(reinterpret_cast<Contara::IPtrList*>(0x10), 0xFFFFFFFF, 1, 2);
  EXPECT_EQ(set.GetConstraint(nullptr, &record), kInvalidArg);
  // Clearing leaves the size in place, so the record can be used for another call.
  EXPECT_EQ(Val(record.size), sizeof record);
  EXPECT_EQ(Val(record.points), nullptr);
  EXPECT_EQ(Val(record.kind), 0u);
  EXPECT_EQ(Val(record.value1), 0u);
}

TEST(ITINConstraintSetGetConstraint, CopiesEveryFieldAndHandsOutAReference) {
  ITINConstraintSetImp set;
  Owned<Contara::IPtrList> points = MakePtrList();
  TTINConstraintData c = Constraint(points.get(), 0x41000000u, 11, 22);
  void* handle = nullptr;
  set.AddConstraint(&c, &handle);
  const int32_t held = References(points.get());
  TTINConstraintData out{};
  out.size = sizeof out;
  ASSERT_EQ(set.GetConstraint(handle, &out), kOk);
  EXPECT_EQ(Val(out.value1), 11u);
  EXPECT_EQ(Val(out.value2), 22u);
  EXPECT_EQ(Val(out.kind), 0x41000000u);
  EXPECT_EQ(Val(out.points), points.get());
  EXPECT_EQ(References(points.get()), held + 1);
  // GetConstraint added a reference for the caller, who gives it back here. Without this the list
  // would never be freed.
  out.points->Release();
}

TEST(ITINConstraintSetSetConstraint, SwapsReferencesAndKeepsTheSameListsCount) {
  ITINConstraintSetImp set;
  Owned<Contara::IPtrList> first = MakePtrList(), second = MakePtrList();
  TTINConstraintData c = Constraint(first.get(), 0);
  void* handle = nullptr;
  set.AddConstraint(&c, &handle);
  const int32_t firstHeld = References(first.get());
  // The same list again: the new reference comes before the old one goes.
  ASSERT_EQ(set.SetConstraint(handle, &c), kOk);
  // Storing the same list again nets to zero. With the release first, a list held by the set alone
  // would be destroyed before it could be taken again.
  EXPECT_EQ(References(first.get()), firstHeld);
  const int32_t secondFree = References(second.get());
  TTINConstraintData other = Constraint(second.get(), 5);
  ASSERT_EQ(set.SetConstraint(handle, &other), kOk);
  EXPECT_EQ(References(first.get()), firstHeld - 1);
  EXPECT_EQ(References(second.get()), secondFree + 1);
  EXPECT_EQ(set.SetConstraint(nullptr, &other), kInvalidArg);
}

TEST(ITINConstraintSetClear, ReleasesEveryPointListAndTheDestructorToo) {
  Owned<Contara::IPtrList> points = MakePtrList();
  const int32_t free = References(points.get());
  {
    ITINConstraintSetImp set;
    TTINConstraintData c = Constraint(points.get(), 0);
    set.AddConstraint(&c, nullptr);
    set.AddConstraint(&c, nullptr);
    // Two records share the list and each holds its own reference.
    EXPECT_EQ(References(points.get()), free + 2);
    EXPECT_EQ(set.Clear(), kOk);
    EXPECT_EQ(References(points.get()), free);
    // Added after Clear and left in the set, so the destructor at the end of this scope has one
    // reference to release.
    set.AddConstraint(&c, nullptr);
  }
  EXPECT_EQ(References(points.get()), free);
}

struct Seen {
  std::vector<void*> handles;
  std::vector<uint32_t> kinds;
  std::vector<int32_t> references;
};

// The record's list is only lent for the call, so it is read here but not released.
int32_t Collect(const TTINConstraintData* record, void* handle, void* user) {
  auto& seen = *static_cast<Seen*>(user);
  seen.handles.push_back(handle);
  seen.kinds.push_back(record->kind);
  seen.references.push_back(record->points->GetRefCount());
  return 0;  // ignored: the walk goes on
}

TEST(ITINConstraintSetEnumConstraints, VisitsAllInOrderLendingThePointLists) {
  ITINConstraintSetImp set;
  Owned<Contara::IPtrList> points = MakePtrList();
  std::vector<void*> handles(3);
  for (uint32_t k = 0; k < 3; ++k) {
    TTINConstraintData c = Constraint(points.get(), k);
    set.AddConstraint(&c, &handles[k]);
  }
  Seen seen;
  ASSERT_EQ(set.EnumConstraints(&Collect, &seen), kOk);
  EXPECT_EQ(seen.handles, handles);
  EXPECT_EQ(seen.kinds, (std::vector<uint32_t>{0, 1, 2}));
  // The count seen during each visit equals the one after the walk, so no visit took a reference
  // of its own.
  EXPECT_EQ(seen.references, std::vector<int32_t>(3, References(points.get())));
  EXPECT_EQ(set.EnumConstraints(nullptr, nullptr), kInvalidArg);
}

TEST(ITINConstraintSetHandles, IndexNavigationAndNullArguments) {
  ITINConstraintSetImp set;
  std::vector<void*> handles(3);
  for (void*& h : handles) {
    // A constraint without a point list is accepted, and deals with handles just like any other.
    TTINConstraintData c = Constraint(nullptr, 0);
    set.AddConstraint(&c, &h);
  }
  void* h = nullptr;
  uint32_t index = 0;
  EXPECT_EQ(set.HandleByIndex(2, &h), kOk);
  EXPECT_EQ(h, handles[2]);
  EXPECT_EQ(set.IndexByHandle(handles[1], &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(set.GetNextByHandle(handles[1], &h), kOk);
  EXPECT_EQ(h, handles[2]);
  EXPECT_EQ(set.GetPrevByHandle(handles[0], &h), kOk);
  // Stepping past either end is no error: the call succeeds and gives a null handle. Only a null
  // input handle is refused.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(set.GetNextByHandle(nullptr, &h), kInvalidArg);
  EXPECT_EQ(set.IndexByHandle(nullptr, &index), kInvalidArg);
  // The failed lookup overwrites the index, so the 1 from the earlier call cannot be mistaken for
  // a result.
  EXPECT_EQ(index, kTINNoIndex);
  EXPECT_EQ(set.DelConstraint(nullptr), kInvalidArg);
}

TEST(TINConstraintKind, ActiveWhenBit30SetAndBit31Clear) {
  struct Case {
    uint32_t kind;
    bool active;
    // The top byte without bit 30, the active flag: 0x41 gives 1 and 0x43 gives 3. Bit 31 is not
    // removed, so 0xC3 gives 0x83, which matches no plain kind, and the constraint is inactive
    // although bit 30 is set.
    uint32_t byte;
  } cases[] = {
      {0x40000000u, true, kTINConstraintBreakline}, {0x41000000u, true, kTINConstraintClosedBreakline},
      {0x43000000u, true, kTINConstraintHole},      {0x45000000u, true, kTINConstraintOuter},
      {0x05000000u, false, kTINConstraintOuter},    {0xC3000000u, false, 0x83u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(TINConstraintIsActive(c.kind), c.active);
    EXPECT_EQ(TINConstraintKind(c.kind), c.byte);
  }
}

} // namespace
} // namespace Trimesa::testing
