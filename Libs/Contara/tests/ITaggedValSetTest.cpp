/*
 * Checks a tagged value set in memory: its name and identifier, its value records, the sub-sets
 * below it, and cloning, merging and clearing the whole. MakeSet answers a set its caller holds,
 * while AddChild leaves the parent as the sole holder and answers a borrowed pointer. Reference
 * counts run from 0 for one holder, and many tests read them to see that references balance.
 * Records passed to a set need their size word filled in first, which EmptyRecord does. Where the
 * modified mark is tested, it is cleared just before the step in question.
 */
#include "Contara/ITaggedValSetImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "TaggedValSetReaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Contara {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// What an index output holds when the call found or added nothing, so that it cannot be taken for
// position 0.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

using TSetPtr = Fundal::TOwnedPtr<ITaggedValSetImp>;

// A null name is allowed and reads back as empty. The set may come out marked as modified, since
// setting another identifier than 0 marks it.
TSetPtr MakeSet(const char* name = nullptr, uint32_t id = 0) {
  TSetPtr set(new ITaggedValSetImp);
  set->SetSetName(name);
  set->SetSetID(id);
  return set;
}

// Adds a new sub-set that `parent` alone holds (the creator's hold ends) and answers it.
ITaggedValSet* AddChild(ITaggedValSet* parent, const char* name, uint32_t id = 0) {
  TSetPtr sub = MakeSet(name, id);
  EXPECT_EQ(parent->AddSubSet(sub.get(), nullptr), kOk);
  // release() hands the pointer out without ending the hold, and Release() then gives the
  // creator's reference back. The count falls from 1 to 0, which leaves the parent as the one
  // holder.
  sub.release()->Release();
  // New sub-sets go to the end, so the last index is the one just added. The pointer is borrowed:
  // it is good while the parent keeps the sub-set and must not be released.
  return SubSetAt(parent, SubSetCountOf(parent) - 1);
}

int32_t SIntAt(ITaggedValSet* set, uint32_t index) {
  TaggedValSetValue v{};
  v.size = sizeof v;
  EXPECT_EQ(set->GetValue(index, &v), kOk);
  // The members of data share their storage, so without this check a value of another type would
  // be read as some integer.
  EXPECT_EQ(v.type, kTaggedValSInt);
  return v.data.asSInt;
}

TaggedValSetValue EmptyRecord() {
  TaggedValSetValue v{};
  // Calls that take a record refuse a size below 24 bytes, and a record left at zero would be
  // refused before anything else is tested.
  v.size = sizeof v;
  return v;
}

// An interface object that counts its destruction.
class TCounted : public virtual Fundal::IStdInterfaceImp {
public:
  explicit TCounted(int* destroyed) : destroyed_(destroyed) {}
  // Counts through a pointer because the object itself is gone when the test looks. The counter
  // must outlive the object, so tests declare it first.
  ~TCounted() override { ++*destroyed_; }

private:
  int* destroyed_;
};

// -- Identifier and name -------------------------------------------------------

TEST(ITaggedValSetName, RoundTripsAndTreatsNoNameAsEmpty) {
  TSetPtr set = MakeSet();
  EXPECT_EQ(NameOf(set.get()), "");
  EXPECT_EQ(set->GetSetName(nullptr, nullptr), kInvalidArg);
  // Building the set may have marked it; clearing the mark lets the check below see the effect of
  // naming alone.
  set->SetModified(0);
  EXPECT_EQ(set->SetSetName("Tools"), kOk);
  EXPECT_EQ(NameOf(set.get()), "Tools");
  EXPECT_EQ(set->CheckModified(), kNo) << "naming is not a modification";
  EXPECT_EQ(set->SetSetName(nullptr), kOk);
  EXPECT_EQ(NameOf(set.get()), "");
}

TEST(ITaggedValSetName, FailedCopyLeavesNoName) {
  TAllocHookReset reset;
  TSetPtr set = MakeSet("old");
  Fundal::FailNthAllocation(1);
  // The old name is given up before the new one is secured. A caller who needs "old" after a
  // failure has to keep it himself.
  EXPECT_EQ(set->SetSetName("new"), kOutOfMemory);
  EXPECT_EQ(NameOf(set.get()), "");
}

TEST(ITaggedValSetID, ChangeMarksModifiedEqualDoesNot) {
  TSetPtr set = MakeSet();
  EXPECT_EQ(set->GetSetID(nullptr), kInvalidArg);
  set->SetModified(0);
  // A new set has identifier 0, so this sets the value it already has.
  EXPECT_EQ(set->SetSetID(0), kOk);
  EXPECT_EQ(set->CheckModified(), kNo);
  EXPECT_EQ(set->SetSetID(12), kOk);
  EXPECT_EQ(set->CheckModified(), kOk);
  EXPECT_EQ(IdOf(set.get()), 12u);
}

// -- Value records -------------------------------------------------------------

TEST(ITaggedValSetAllocValue, RefusesBadTypesCountsAndSizes) {
  struct Case {
    const char* name;
    uint32_t type, count;
    int32_t code;
  };
  // Both cases above the record limit come to 0xFFFFFFF0 bytes, for example 0x3FFFFFFC integers of
  // 4 bytes. That still fits 32 bits, but not together with the 24 bytes of the record itself.
  const Case kCases[] = {
      {"CountZero", kTaggedValSInt, 0, kInvalidArg},
      {"TypeSix", 6, 1, kInvalidArg},
      {"InterfaceCountTwo", kTaggedValInterface, 2, kFailed},
      // count x element size computed in 64 bits: 0x20000000 doubles are 4 GiB, which wraps to 0
      // in 32 bits.
      {"DoublesWrapping32Bits", kTaggedValFloat, 0x20000000u, kInvalidArg},
      {"IntsAboveRecordLimit", kTaggedValUInt, 0x3FFFFFFCu, kInvalidArg},
      {"BytesAboveRecordLimit", kTaggedValBinary, 0xFFFFFFF0u, kInvalidArg},
  };
  TSetPtr set = MakeSet();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TaggedValSetValue stale{};
    // Starts as a valid pointer, so the null expected below can only come from the call.
    TaggedValSetValue* v = &stale;
    EXPECT_EQ(set->AllocValue(c.type, c.count, &v), c.code);
    EXPECT_EQ(v, nullptr);
  }
  EXPECT_EQ(set->AllocValue(kTaggedValSInt, 1, nullptr), kInvalidArg);
}

TEST(ITaggedValSetAllocValue, GivesZeroedRecordsOfEachShape) {
  struct Case {
    uint32_t type, count;
    bool hasArray;
  };
  // Single numbers and interfaces lie within the record. Texts and blocks have an array even for
  // one element, and so do numbers from two elements on.
  const Case kCases[] = {{kTaggedValSInt, 1, false},  {kTaggedValSInt, 5, true},  {kTaggedValUInt, 2, true},
                         {kTaggedValFloat, 1, false}, {kTaggedValFloat, 3, true}, {kTaggedValString, 1, true},
                         {kTaggedValBinary, 7, true}, {kTaggedValInterface, 1, false}};
  TSetPtr set = MakeSet();
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " count " << c.count);
    TaggedValSetValue* v = nullptr;
    ASSERT_EQ(set->AllocValue(c.type, c.count, &v), kOk);
    EXPECT_EQ(v->size, sizeof(TaggedValSetValue));
    EXPECT_EQ(v->type, c.type);
    EXPECT_EQ(v->count, c.count);
    EXPECT_EQ(v->tag, 0u);
    if (c.hasArray) {
      ASSERT_NE(v->data.bytes, nullptr);
      // Relies on the two integer types having the lowest type numbers, signed before unsigned.
      const uint32_t elementSize = c.type == kTaggedValFloat ? 8 : c.type <= kTaggedValUInt ? 4 : 1;
      const std::vector<unsigned char> zeros(c.count * elementSize, 0);
      EXPECT_EQ(std::memcmp(v->data.bytes, zeros.data(), zeros.size()), 0);
    } else {
      // The pointer shares its storage with the inline value, so null also says that this value
      // starts out as zero.
      EXPECT_EQ(v->data.bytes, nullptr);
    }
    EXPECT_EQ(set->FreeValue(v), kOk);
  }
}

TEST(ITaggedValSetAllocValue, FailedAllocationsFreeThePartialRecord) {
  TAllocHookReset reset;
  TSetPtr set = MakeSet();
  for (uint32_t n : {1u, 2u}) {  // the record, then its array
    SCOPED_TRACE(n);
    Fundal::FailNthAllocation(n);
    TaggedValSetValue* v = nullptr;
    // Four doubles need both allocations. With n = 2 the record already exists when its array
    // fails; whether it is freed then is seen by a leak checker, not by the expectations here.
    EXPECT_EQ(set->AllocValue(kTaggedValFloat, 4, &v), kOutOfMemory);
    EXPECT_EQ(v, nullptr);
  }
}

TEST(ITaggedValSetCheckValue, FlagsMissingArraysAndShortRecords) {
  TSetPtr set = MakeSet();
  struct Case {
    const char* name;
    uint32_t size, type, count;
    bool hasData;
    int32_t code;
  };
  // Data is required for integers and blocks with more than fits inline and for texts with a count
  // above 0. The unknown type comes with data, so that its type is the one thing wrong with it.
  const Case kCases[] = {
      {"Fine", 24, kTaggedValSInt, 1, false, kOk},
      {"ShortSize", 23, kTaggedValSInt, 1, false, kInvalidArg},
      {"UnknownType", 24, 6, 1, true, kInvalidArg},
      {"IntArrayWithoutData", 24, kTaggedValSInt, 2, false, kInvalidArg},
      {"EmptyTextWithoutData", 24, kTaggedValString, 0, false, kOk},
      {"TextWithoutData", 24, kTaggedValString, 3, false, kInvalidArg},
      {"BlockWithoutData", 24, kTaggedValBinary, 1, false, kInvalidArg},
      {"NullInterface", 24, kTaggedValInterface, 1, false, kOk},
  };
  char room[8] = {};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TaggedValSetValue v{c.size, 0, c.type, c.count, {}};
    // The check looks at whether there is a pointer, so any small buffer will do.
    if (c.hasData) v.data.bytes = room;
    EXPECT_EQ(set->CheckTaggedValSetValue(&v), c.code);
  }
  EXPECT_EQ(set->CheckTaggedValSetValue(nullptr), kInvalidArg);
}

TEST(ITaggedValSetCloneValue, NullOutAllocatesNothing) {
  TAllocHookReset reset;
  TSetPtr set = MakeSet();
  TaggedValSetValue src = EmptyRecord();
  src.type = kTaggedValSInt;
  src.count = 1;
  // Armed so that the first allocation fails: had the clone made one, it could not have answered
  // kOk.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(set->CloneValue(&src, nullptr), kOk);
  // The hook is still armed: the clone above did not allocate.
  TaggedValSetValue* v = nullptr;
  // Failing here shows that the hook was live during the clone, so the kOk above means something.
  EXPECT_EQ(set->AllocValue(kTaggedValSInt, 1, &v), kOutOfMemory);
}

TEST(ITaggedValSetCloneValue, CopiesDeeplyAndReferencesInterfaces) {
  TSetPtr set = MakeSet();
  int destroyed = 0;
  // Created with a count of 0, which is this test's own hold. The copy below adds one reference
  // and gives it back when it is freed.
  auto* object = new TCounted(&destroyed);
  TaggedValSetValue src = EmptyRecord();
  src.tag = 77;
  src.type = kTaggedValInterface;
  src.count = 1;
  src.data.intf = object;
  TaggedValSetValue* copy = nullptr;
  ASSERT_EQ(set->CloneValue(&src, &copy), kOk);
  EXPECT_EQ(copy->tag, 77u);
  EXPECT_EQ(copy->data.intf, object);
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(set->FreeValue(copy), kOk);
  EXPECT_EQ(object->GetRefCount(), 0u);
  EXPECT_EQ(destroyed, 0);

  const double numbers[] = {1.0, 2.0, 3.0};
  src = EmptyRecord();
  src.type = kTaggedValFloat;
  src.count = 3;
  // The record's pointers are not const because the same record serves for editing stored values.
  // Cloning just reads the array, so the cast does no harm.
  src.data.floats = const_cast<double*>(numbers);
  ASSERT_EQ(set->CloneValue(&src, &copy), kOk);
  EXPECT_NE(copy->data.floats, numbers);
  EXPECT_EQ(std::memcmp(copy->data.floats, numbers, sizeof numbers), 0);
  EXPECT_EQ(set->FreeValue(copy), kOk);
  // Ends the test's own hold. The object must be destroyed now and not earlier, when the copy was
  // freed.
  Fundal::StdClassFree(object);
  EXPECT_EQ(destroyed, 1);
}

// -- Stored values ---------------------------------------------------------------

TEST(ITaggedValSetAddValue, DuplicateTagsStayAndTheFirstIsFound) {
  TSetPtr set = MakeSet();
  EXPECT_EQ(set->AddSIntValue(5, 1), kOk);
  EXPECT_EQ(set->AddSIntValue(5, 2), kOk);
  EXPECT_EQ(ValueCountOf(set.get()), 2u);
  TaggedValSetValue v = EmptyRecord();
  uint32_t index = kNoIndex;
  // Values are searched in the order they were added, so index 0 with the value 1 is found and the
  // later one with the same tag stays hidden.
  EXPECT_EQ(set->GetValueByTag(5, &v, &index), kOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(v.data.asSInt, 1);
  // Replacing by tag uses the same first match: the value 1 becomes 9 and the 2 behind it is left
  // alone.
  EXPECT_EQ(set->RepSIntValue(5, 9), kOk);
  EXPECT_EQ(SIntAt(set.get(), 0), 9);
  EXPECT_EQ(SIntAt(set.get(), 1), 2);
}

TEST(ITaggedValSetAddValue, GivesTheIndexAndRefusesShortRecords) {
  TSetPtr set = MakeSet();
  set->AddUIntValue(1, 1);
  TaggedValSetValue v = EmptyRecord();
  v.type = kTaggedValUInt;
  v.count = 1;
  uint32_t index = 0;
  EXPECT_EQ(set->AddValue(&v, &index), kOk);
  EXPECT_EQ(index, 1u);
  // One byte less than the 24 bytes of the record.
  v.size = 23;
  EXPECT_EQ(set->AddValue(&v, &index), kInvalidArg);
  EXPECT_EQ(index, kNoIndex);
  EXPECT_EQ(set->AddValue(nullptr, nullptr), kInvalidArg);
  // Restores the size, so that the count of 0 is the only fault left.
  v.size = sizeof v;
  v.count = 0;
  EXPECT_EQ(set->AddValue(&v, &index), kInvalidArg) << "no value has zero elements";
  EXPECT_EQ(ValueCountOf(set.get()), 2u);
}

TEST(ITaggedValSetAddValue, FailedAllocationLeavesTheSetAsItWas) {
  TAllocHookReset reset;
  TSetPtr set = MakeSet();
  set->AddSIntValue(1, 1);
  const int32_t numbers[] = {4, 5, 6};
  for (uint32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // The value added above, and nothing else, would otherwise leave the mark set and hide whether
    // the failed call set it.
    set->SetModified(0);
    Fundal::FailNthAllocation(n);
    const int32_t code = set->AddSIntValues(2, 3, numbers);
    Fundal::FailNthAllocation(0);
    // Reached once the call needs fewer than n allocations, so by then each of its allocations has
    // failed once, with the set unchanged every time.
    if (code == kOk) break;
    ASSERT_EQ(code, kOutOfMemory);
    EXPECT_EQ(ValueCountOf(set.get()), 1u);
    EXPECT_EQ(set->CheckModified(), kNo);
  }
  EXPECT_EQ(ValueCountOf(set.get()), 2u);
}

TEST(ITaggedValSetGetValue, ClearsTheRecordAndChecksTheIndex) {
  TSetPtr set = MakeSet();
  TaggedValSetValue v = EmptyRecord();
  // Left over from an imagined earlier use. The refused call must wipe it, so that a caller who
  // ignores the code does not read an old value.
  v.tag = 99;
  EXPECT_EQ(set->GetValue(0, &v), kInvalidArg);
  EXPECT_EQ(v.tag, 0u) << "cleared after the size word";
  EXPECT_EQ(v.size, sizeof v);
  set->AddFloatValue(3, 2.5);
  EXPECT_EQ(set->GetValue(1, &v), kInvalidArg);
  EXPECT_EQ(set->GetValue(0, &v), kOk);
  EXPECT_EQ(v.tag, 3u);
  EXPECT_EQ(v.data.asFloat, 2.5);
  v.size = 20;
  EXPECT_EQ(set->GetValue(0, &v), kInvalidArg);
}

TEST(ITaggedValSetGetValueByTag, AnswersByWhatTheSetHolds) {
  TSetPtr set = MakeSet();
  TaggedValSetValue v = EmptyRecord();
  uint32_t index = 0;
  // Three answers are told apart: kFailed for a set without any values, kNo when values exist but
  // none has the tag, and kInvalidArg for a bad call.
  EXPECT_EQ(set->GetValueByTag(1, &v, &index), kFailed) << "no values at all";
  EXPECT_EQ(index, kNoIndex);
  set->AddSIntValue(1, 10);
  set->AddSIntValue(2, 20);
  EXPECT_EQ(set->GetValueByTag(3, &v, &index), kNo);
  EXPECT_EQ(index, kNoIndex);
  // Either output may be left out, for instance when just the position is wanted, but a call that
  // asks for neither is refused.
  EXPECT_EQ(set->GetValueByTag(2, nullptr, &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(set->GetValueByTag(2, nullptr, nullptr), kInvalidArg);
  v.size = 8;
  EXPECT_EQ(set->GetValueByTag(2, &v, nullptr), kInvalidArg);
}

TEST(ITaggedValSetReplaceValue, SameShapeIsOverwrittenInPlace) {
  TSetPtr set = MakeSet();
  const int32_t numbers[] = {1, 2, 3};
  set->AddSIntValues(7, 3, numbers);
  TaggedValSetValue view = EmptyRecord();
  ASSERT_EQ(set->GetValue(0, &view), kOk);
  // Kept for comparison later: an unchanged address proves that the array was reused and not
  // replaced.
  int32_t* stored = view.data.sInts;
  stored[1] = 20;  // a caller edits the stored elements through the view
  view.tag = 8;
  // Source and destination are the same array here. The replacement must keep the edited 20 and
  // may not free the array before reading it.
  EXPECT_EQ(set->ReplaceValue(0, &view), kOk);
  TaggedValSetValue after = EmptyRecord();
  ASSERT_EQ(set->GetValue(0, &after), kOk);
  EXPECT_EQ(after.data.sInts, stored) << "no new array for the same array";
  EXPECT_EQ(after.tag, 8u);
  EXPECT_EQ(after.data.sInts[1], 20);
}

TEST(ITaggedValSetReplaceValue, OtherShapesGetACopy) {
  struct Case {
    const char* name;
    uint32_t type, count;
  };
  // The second case has the same 12 bytes of data as the stored value; the type alone differs, and
  // it must still be taken over.
  const Case kCases[] = {{"OtherCount", kTaggedValSInt, 2}, {"OtherType", kTaggedValUInt, 3}};
  const int32_t replacement[] = {7, 8, 9};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TSetPtr set = MakeSet();
    const int32_t numbers[] = {1, 2, 3};
    set->AddSIntValues(7, 3, numbers);
    TaggedValSetValue v = EmptyRecord();
    v.tag = 7;
    v.type = c.type;
    v.count = c.count;
    // The unsigned case goes through this member as well, since the array pointers share their
    // storage.
    v.data.sInts = const_cast<int32_t*>(replacement);
    EXPECT_EQ(set->ReplaceValue(0, &v), kOk);
    TaggedValSetValue after = EmptyRecord();
    ASSERT_EQ(set->GetValue(0, &after), kOk);
    EXPECT_EQ(after.type, c.type);
    EXPECT_EQ(after.count, c.count);
    // The set must not keep the caller's pointer, because that array ends with the test's scope.
    EXPECT_NE(after.data.sInts, replacement);
    EXPECT_EQ(std::memcmp(after.data.sInts, replacement, c.count * 4), 0);
  }
}

TEST(ITaggedValSetReplaceValue, RefusesBadArgumentsAndKeepsTheValue) {
  TSetPtr set = MakeSet();
  TaggedValSetValue v = EmptyRecord();
  v.type = kTaggedValSInt;
  v.count = 1;
  EXPECT_EQ(set->ReplaceValue(0, &v), kInvalidArg) << "no values";
  set->AddSIntValue(1, 5);
  EXPECT_EQ(set->ReplaceValue(1, &v), kInvalidArg);
  // One fault at a time: the type is put back before the count is spoiled, so each refusal has a
  // single cause.
  v.type = 9;
  EXPECT_EQ(set->ReplaceValue(0, &v), kInvalidArg);
  v.type = kTaggedValSInt;
  v.count = 0;
  EXPECT_EQ(set->ReplaceValue(0, &v), kInvalidArg);
  EXPECT_EQ(set->ReplaceValue(0, nullptr), kInvalidArg);
  EXPECT_EQ(SIntAt(set.get(), 0), 5);
}

TEST(ITaggedValSetReplaceValue, InterfaceSwapsItsReference) {
  int destroyedA = 0, destroyedB = 0;
  auto* a = new TCounted(&destroyedA);
  auto* b = new TCounted(&destroyedB);
  {
    TSetPtr set = MakeSet();
    set->AddIntfValue(1, a);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(set->RepIntfValue(1, b), kOk);
    EXPECT_EQ(a->GetRefCount(), 0u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    // Old and new are the same object here, so taking and giving back a reference must cancel out:
    // 1 stays 1.
    EXPECT_EQ(set->RepIntfValue(1, b), kOk) << "the same interface again";
    EXPECT_EQ(b->GetRefCount(), 1u);
  }
  EXPECT_EQ(b->GetRefCount(), 0u);
  EXPECT_EQ(destroyedA + destroyedB, 0);
  Fundal::StdClassFree(a);
  Fundal::StdClassFree(b);
  EXPECT_EQ(destroyedA + destroyedB, 2);
}

TEST(ITaggedValSetRepValue, MissingTagChangesNothing) {
  TSetPtr set = MakeSet();
  EXPECT_EQ(set->RepSIntValue(1, 2), kFailed) << "a set without values";
  set->AddSIntValue(1, 5);
  set->SetModified(0);
  // The tag is missing but other values exist, hence kNo and not kFailed. The mark and the stored
  // value must both be untouched.
  EXPECT_EQ(set->RepSIntValue(2, 2), kNo);
  EXPECT_EQ(set->CheckModified(), kNo);
  EXPECT_EQ(SIntAt(set.get(), 0), 5);
  EXPECT_EQ(set->RepSIntValue(1, 6), kOk);
  EXPECT_EQ(set->CheckModified(), kOk);
  TaggedValSetValue v = EmptyRecord();
  v.tag = 1;
  v.type = kTaggedValSInt;
  v.count = 1;
  v.data.asSInt = 3;
  // The tag to look for comes from the record itself, so changing v.tag to 4 below turns the same
  // call into a miss.
  EXPECT_EQ(set->ReplaceValueByTag(&v), kOk);
  EXPECT_EQ(SIntAt(set.get(), 0), 3);
  v.tag = 4;
  EXPECT_EQ(set->ReplaceValueByTag(&v), kNo);
}

TEST(ITaggedValSetFamily, EachTypeRoundTripsThroughEasyGet) {
  TSetPtr set = MakeSet();
  const int32_t sInts[] = {-1, 2, -3};
  const uint32_t uInts[] = {0xFFFFFFFFu, 0};
  const double floats[] = {0.5, -1e300, 3.25};
  const unsigned char block[] = {0, 0xFF, 0x10};
  ASSERT_EQ(set->AddSIntValue(1, -7), kOk);
  ASSERT_EQ(set->AddSIntValues(2, 3, sInts), kOk);
  ASSERT_EQ(set->AddUIntValue(3, 0x80000000u), kOk);
  ASSERT_EQ(set->AddUIntValues(4, 2, uInts), kOk);
  ASSERT_EQ(set->AddFloatValue(5, 1.5), kOk);
  ASSERT_EQ(set->AddFloatValues(6, 3, floats), kOk);
  ASSERT_EQ(set->AddStrValue(7, "abc"), kOk);
  ASSERT_EQ(set->AddBinValue(8, block, 3), kOk);

  int32_t sInt = 0;
  EXPECT_EQ(set->EasyGetSIntValue(nullptr, 1, &sInt), kOk);
  EXPECT_EQ(sInt, -7);
  uint32_t count = 0;
  int32_t sIntsOut[3] = {};
  // The usual two steps: a first call without a buffer gives the count, a second one fills a
  // buffer of that size.
  EXPECT_EQ(set->EasyGetSIntValues(nullptr, 2, &count, nullptr), kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(set->EasyGetSIntValues(nullptr, 2, &count, sIntsOut), kOk);
  EXPECT_EQ(std::memcmp(sIntsOut, sInts, sizeof sInts), 0);
  uint32_t uInt = 0;
  EXPECT_EQ(set->EasyGetUIntValue(nullptr, 3, &uInt), kOk);
  EXPECT_EQ(uInt, 0x80000000u);
  // Filled with ones because the second expected element is 0 and would not be noticed if it were
  // never written.
  uint32_t uIntsOut[2] = {1, 1};
  EXPECT_EQ(set->EasyGetUIntValues(nullptr, 4, &count, uIntsOut), kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::memcmp(uIntsOut, uInts, sizeof uInts), 0);
  double f = 0;
  EXPECT_EQ(set->EasyGetFloatValue(nullptr, 5, &f), kOk);
  EXPECT_EQ(f, 1.5);
  double floatsOut[3] = {};
  EXPECT_EQ(set->EasyGetFloatValues(nullptr, 6, &count, floatsOut), kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(std::memcmp(floatsOut, floats, sizeof floats), 0);
  // Filled with characters so that a missing terminator would show: the text would then read
  // "abcxxxx".
  char text[8] = "xxxxxxx";
  EXPECT_EQ(set->EasyGetStrValue(nullptr, 7, &count, text), kOk);
  EXPECT_EQ(count, 4u) << "the terminator counts";
  EXPECT_STREQ(text, "abc");
  unsigned char blockOut[3] = {};
  EXPECT_EQ(set->EasyGetBinValue(nullptr, 8, &count, blockOut), kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(std::memcmp(blockOut, block, 3), 0);
}

TEST(ITaggedValSetFamily, RefusesMissingData) {
  TSetPtr set = MakeSet();
  EXPECT_EQ(set->AddStrValue(1, nullptr), kInvalidArg);
  EXPECT_EQ(set->AddSIntValues(1, 2, nullptr), kInvalidArg);
  // Refused for a single element too, although one element is stored inline: the pointer is where
  // its value is read from.
  EXPECT_EQ(set->AddFloatValues(1, 1, nullptr), kInvalidArg);
  EXPECT_EQ(set->AddBinValue(1, nullptr, 4), kInvalidArg);
  EXPECT_EQ(set->AddBinValue(1, "x", 0), kInvalidArg);
  EXPECT_EQ(ValueCountOf(set.get()), 0u);
}

TEST(ITaggedValSetFamily, OneElementArraysAreStoredInline) {
  TSetPtr set = MakeSet();
  const int32_t one[] = {42};
  ASSERT_EQ(set->AddSIntValues(1, 1, one), kOk);
  TaggedValSetValue v = EmptyRecord();
  ASSERT_EQ(set->GetValue(0, &v), kOk);
  EXPECT_EQ(v.count, 1u);
  // Read as the inline value and not through a pointer. Code that goes by the way a value was
  // added, instead of by its count, would take 42 for an address.
  EXPECT_EQ(v.data.asSInt, 42);
  int32_t single = 0;
  EXPECT_EQ(set->EasyGetSIntValue(nullptr, 1, &single), kOk);
  EXPECT_EQ(single, 42);
  // The second place is a guard: it keeps its -1 only if the call writes no more than the stored
  // count.
  int32_t out[2] = {-1, -1};
  uint32_t count = 0;
  EXPECT_EQ(set->EasyGetSIntValues(nullptr, 1, &count, out), kOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(out[0], 42);
  EXPECT_EQ(out[1], -1) << "only element 0 is written";
}

TEST(ITaggedValSetEasyGet, WrongTypeOrCountAnswersFailedAndZero) {
  TSetPtr set = MakeSet();
  set->AddUIntValue(1, 5);
  const double two[] = {1, 2};
  set->AddFloatValues(2, 2, two);
  // Not zero at the start, so the 0 expected after the failure must have been written by the call.
  int32_t sInt = 9;
  EXPECT_EQ(set->EasyGetSIntValue(nullptr, 1, &sInt), kFailed);
  EXPECT_EQ(sInt, 0);
  double f = 9;
  EXPECT_EQ(set->EasyGetFloatValue(nullptr, 2, &f), kFailed) << "two elements for a single";
  EXPECT_EQ(f, 0.0);
  EXPECT_EQ(set->EasyGetFloatValue(nullptr, 3, &f), kNo);
  // A path that leads nowhere is a bad argument, unlike a missing tag, which answers kNo.
  EXPECT_EQ(set->EasyGetFloatValue("nowhere", 2, &f), kInvalidArg);
  EXPECT_EQ(set->EasyGetUIntValue(nullptr, 1, nullptr), kInvalidArg);
  uint32_t count = 5;
  EXPECT_EQ(set->EasyGetStrValue(nullptr, 1, &count, nullptr), kFailed);
  EXPECT_EQ(count, 0u);
  TSetPtr empty = MakeSet();
  // The output is null here too, but the empty set is noticed first. The same call on a set with
  // values answers kInvalidArg, as above.
  EXPECT_EQ(empty->EasyGetUIntValue(nullptr, 1, nullptr), kFailed) << "a set without values";
}

TEST(ITaggedValSetEasyGet, InterfaceValuesKeepBalancedReferences) {
  int destroyed = 0;
  auto* object = new TCounted(&destroyed);
  {
    TSetPtr set = MakeSet();
    ITaggedValSet* sub = AddChild(set.get(), "Sub");
    sub->AddIntfValue(4, object);
    Fundal::IStdInterface* out = nullptr;
    EXPECT_EQ(set->EasyGetIntfValue("sub", 4, &out), kOk);
    EXPECT_EQ(out, object);
    // One reference belongs to the stored value and one to the caller, who returns it on the next
    // line. The test's own hold is not counted.
    EXPECT_EQ(object->GetRefCount(), 2u);
    out->Release();
    // Asking for another type finds the interface first; its reference must not stay behind.
    int32_t sInt = 0;
    // The lookup by tag succeeds and takes a reference before the type turns out to be wrong.
    // Without a release on that way out the count would stay at 2.
    EXPECT_EQ(set->EasyGetSIntValue("sub", 4, &sInt), kFailed);
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(sub->GetRefCount(), 0u) << "the lookup released the set it found";
  }
  EXPECT_EQ(object->GetRefCount(), 0u);
  Fundal::StdClassFree(object);
  EXPECT_EQ(destroyed, 1);
}

TEST(ITaggedValSetEnumValues, IsNotSupported) {
  TSetPtr set = MakeSet();
  set->AddSIntValue(1, 1);
  // Answered before the arguments are looked at, as the null procedure does not lead to
  // kInvalidArg.
  EXPECT_EQ(set->EnumValues(nullptr, nullptr), kNotImplemented);
  EXPECT_EQ(set->EnumValues([](ITaggedValSet*, TaggedValSetValue*, uint32_t, void*) { return 1; }, nullptr),
            kNotImplemented);
}

// -- Sub-sets ------------------------------------------------------------------------

TEST(ITaggedValSetGetSubSetByName, ResolvesPathsByCaseInsensitivePrefix) {
  TSetPtr root = MakeSet("root");
  ITaggedValSet* tools = AddChild(root.get(), "Tools");
  ITaggedValSet* line = AddChild(tools, "Line");
  ITaggedValSet* abc = AddChild(root.get(), "ABC");
  AddChild(root.get(), nullptr);  // matched by an empty part only, and Tools comes first
  ITaggedValSet* deep = AddChild(line, "Deep");
  struct Case {
    const char* path;
    int32_t code;
    ITaggedValSet* found;
  };
  // A part matches when the name begins with it, in any case: "ab" finds "ABC", but "ABCD" is
  // longer than the name and finds nothing. An empty part matches the first sub-set, so "" leads
  // to Tools and "Tools:" on to Line. A null path is the set itself.
  const Case kCases[] = {
      {nullptr, kOk, root.get()},       {"Tools", kOk, tools},
      {"tools:line", kOk, line},         {"Tools:Line:Deep", kOk, deep},
      {"ab", kOk, abc},                  {"t:l:d", kOk, deep},
      {"", kOk, tools},                  {"Tools:", kOk, line},
      {"ABCD", kInvalidArg, nullptr},    {"Tools:Lines", kInvalidArg, nullptr},
      {"x", kInvalidArg, nullptr},       {"Tools:Line:Deep:More", kInvalidArg, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    // Starts as a valid pointer to show that a failed lookup clears it.
    ITaggedValSet* out = root.get();
    EXPECT_EQ(root->GetSubSetByName(c.path, &out), c.code);
    EXPECT_EQ(out, c.found);
    // Applies to the null path as well, where the set hands out a reference to itself.
    if (out != nullptr) out->Release();
  }
  EXPECT_EQ(root->GetSubSetByName("Tools", nullptr), kInvalidArg);
}

TEST(ITaggedValSetGetSubSetByName, RepeatedResolutionKeepsReferenceCounts) {
  TSetPtr root = MakeSet();
  ITaggedValSet* tools = AddChild(root.get(), "Tools");
  ITaggedValSet* line = AddChild(tools, "Line");
  // A reference lost in a single lookup would be easy to miss, but after a hundred rounds it
  // stands out. Tools is merely passed through on the way to Line, so its count shows whether
  // steps in between are released.
  for (int i = 0; i < 100; ++i) {
    ITaggedValSet* out = nullptr;
    ASSERT_EQ(root->GetSubSetByName("Tools:Line", &out), kOk);
    out->Release();
  }
  EXPECT_EQ(tools->GetRefCount(), 0u);
  EXPECT_EQ(line->GetRefCount(), 0u);
  EXPECT_EQ(root->GetRefCount(), 0u);
}

TEST(ITaggedValSetGetSubSetByName, MatchesNamesLongerThanAnyFixedBuffer) {
  TSetPtr root = MakeSet();
  // 304 characters, more than common buffer sizes. The difference lies at the very end, so
  // comparing just the first 256 characters would also accept the longer path below.
  const std::string longName = std::string(300, 'n') + "Tail";
  ITaggedValSet* sub = AddChild(root.get(), longName.c_str());
  ITaggedValSet* out = nullptr;
  const std::string path = std::string(300, 'N') + "tail";
  EXPECT_EQ(root->GetSubSetByName(path.c_str(), &out), kOk);
  EXPECT_EQ(out, sub);
  if (out != nullptr) out->Release();
  const std::string tooLong = longName + "x";
  EXPECT_EQ(root->GetSubSetByName(tooLong.c_str(), &out), kInvalidArg);
}

TEST(ITaggedValSetGetSubSetByID, FindsTheFirstWithTheIdentifier) {
  TSetPtr root = MakeSet();
  AddChild(root.get(), "a", 4);
  ITaggedValSet* second = AddChild(root.get(), "b", 7);
  // Shares identifier 7 with the sub-set before it, and index 1 must win over index 2.
  AddChild(root.get(), "c", 7);
  ITaggedValSet* out = nullptr;
  uint32_t index = 0;
  EXPECT_EQ(root->GetSubSetByID(7, &out, &index), kOk);
  EXPECT_EQ(out, second);
  EXPECT_EQ(index, 1u);
  out->Release();
  EXPECT_EQ(root->GetSubSetByID(9, &out, &index), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(index, kNoIndex);
  // As with values, a lookup that could give nothing back is refused.
  EXPECT_EQ(root->GetSubSetByID(7, nullptr, nullptr), kInvalidArg);
}

TEST(ITaggedValSetAddSubSet, AdoptsWithOwnerReferenceAndModifiedMark) {
  TSetPtr root = MakeSet();
  TSetPtr sub = MakeSet("s");
  root->SetModified(0);
  uint32_t index = kNoIndex;
  EXPECT_EQ(root->AddSubSet(sub.get(), &index), kOk);
  EXPECT_EQ(index, 0u);
  // The test's hold is the uncounted one, and the parent has added its own.
  EXPECT_EQ(sub->GetRefCount(), 1u);
  EXPECT_EQ(sub->GetOwner(), static_cast<Fundal::IStdDataInterface*>(root.get()));
  EXPECT_EQ(root->CheckModified(), kOk);
  root->SetModified(0);
  // The change is made on the sub-set and reported on the root, so the mark must travel along the
  // owner link.
  sub->AddSIntValue(1, 1);
  EXPECT_EQ(root->CheckModified(), kOk) << "a change in the sub-set reaches its owner";
  EXPECT_EQ(root->AddSubSet(sub.get(), &index), kOk) << "duplicates are allowed";
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(root->AddSubSet(nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, kNoIndex);
}

TEST(ITaggedValSetAddSubSet, RefusesCycles) {
  TSetPtr root = MakeSet("root");
  ITaggedValSet* child = AddChild(root.get(), "child");
  ITaggedValSet* grandChild = AddChild(child, "grand");
  // Also through a second parent: the owner link alone would miss this one.
  TSetPtr other = MakeSet("other");
  // grandChild now hangs below two sets and has "other" as its owner, since the last one to adopt
  // it wins. A check that climbs from owner to owner would no longer come past child and root.
  ASSERT_EQ(other->AddSubSet(grandChild, nullptr), kOk);
  uint32_t index = 0;
  EXPECT_EQ(root->AddSubSet(root.get(), &index), kInvalidArg);
  EXPECT_EQ(index, kNoIndex);
  // Each of these would make a set its own descendant. Sets in such a ring hold each other by
  // reference and would never be freed, and a walk down the tree would not end.
  EXPECT_EQ(grandChild->AddSubSet(root.get(), nullptr), kInvalidArg);
  EXPECT_EQ(grandChild->AddSubSet(child, nullptr), kInvalidArg);
  EXPECT_EQ(grandChild->AddSubSet(other.get(), nullptr), kInvalidArg);
  EXPECT_EQ(SubSetCountOf(grandChild), 0u);
  // child then reaches grandChild on two ways, directly and through other. That is sharing and is
  // allowed, as neither way leads back to child.
  EXPECT_EQ(child->AddSubSet(other.get(), nullptr), kOk) << "a sibling tree is no cycle";
}

TEST(ITaggedValSetRemoveSubSet, ReleasesAndClearsTheOwner) {
  TSetPtr root = MakeSet();
  TSetPtr sub = MakeSet("s");
  TSetPtr stranger = MakeSet();
  EXPECT_EQ(root->RemoveSubSet(0), kInvalidArg) << "no sub-sets";
  EXPECT_EQ(root->RemoveSubSetEx(sub.get()), kInvalidArg) << "no sub-sets";
  root->AddSubSet(sub.get(), nullptr);
  root->AddSubSet(sub.get(), nullptr);
  EXPECT_EQ(root->RemoveSubSet(2), kInvalidArg);
  // Not stored here, which is a plain no as long as the set has sub-sets. The same call on an
  // empty set is refused as a bad argument above.
  EXPECT_EQ(root->RemoveSubSetEx(stranger.get()), kNo);
  root->SetModified(0);
  EXPECT_EQ(root->RemoveSubSet(0), kOk);
  EXPECT_EQ(root->CheckModified(), kOk);
  // Two copies brought the count to 2, and taking one away leaves 1: each stored copy has a
  // reference of its own.
  EXPECT_EQ(sub->GetRefCount(), 1u);
  EXPECT_EQ(root->RemoveSubSetEx(sub.get()), kOk);
  EXPECT_EQ(sub->GetRefCount(), 0u);
  EXPECT_EQ(sub->GetOwner(), nullptr);
  EXPECT_EQ(SubSetCountOf(root.get()), 0u);
}

// The list's search looks at its cached node first: with the cache on the second copy, that copy used
// to go instead of the first.
TEST(ITaggedValSetRemoveSubSetEx, RemovesTheFirstOfTwoStoredCopies) {
  TSetPtr root = MakeSet();
  TSetPtr sub = MakeSet("s");
  TSetPtr other = MakeSet("o");
  // The order is sub, other, sub. Removing the first copy leaves other, sub, while removing the
  // second would leave sub, other, so the order tells which one went.
  for (ITaggedValSet* s : {sub.get(), other.get(), sub.get()}) root->AddSubSet(s, nullptr);
  ITaggedValSet* third = nullptr;
  ASSERT_EQ(root->GetSubSet(2, &third), kOk); // leaves the list's cache on the second copy
  third->Release();
  EXPECT_EQ(root->RemoveSubSetEx(sub.get()), kOk);
  ASSERT_EQ(SubSetCountOf(root.get()), 2u);
  for (uint32_t i : {0u, 1u}) {
    ITaggedValSet* stored = nullptr;
    ASSERT_EQ(root->GetSubSet(i, &stored), kOk);
    EXPECT_EQ(stored, i == 0 ? other.get() : sub.get()) << i;
    stored->Release();
  }
}

TEST(ITaggedValSetRemoveSubSet, OwnerLinkFollowsTheLastAdopter) {
  TSetPtr first = MakeSet();
  TSetPtr second = MakeSet();
  TSetPtr sub = MakeSet();
  first->AddSubSet(sub.get(), nullptr);
  second->AddSubSet(sub.get(), nullptr);
  // The sub-set's owner is second by now. Removing it from first may clear the link only if it
  // still points to first.
  EXPECT_EQ(first->RemoveSubSet(0), kOk);
  EXPECT_EQ(sub->GetOwner(), static_cast<Fundal::IStdDataInterface*>(second.get()))
      << "the set that still holds it stays its owner";
}

TEST(ITaggedValSetRemoveSubSet, DuplicateKeepsTheOwnerWhileOneRemains) {
  TSetPtr root = MakeSet();
  TSetPtr sub = MakeSet();
  root->AddSubSet(sub.get(), nullptr);
  root->AddSubSet(sub.get(), nullptr);
  // The owner link belongs to the pair of sets and not to one stored copy, so it is cleared when
  // the last copy goes.
  EXPECT_EQ(root->RemoveSubSet(1), kOk);
  EXPECT_EQ(sub->GetOwner(), static_cast<Fundal::IStdDataInterface*>(root.get()));
  EXPECT_EQ(root->RemoveSubSet(0), kOk);
  EXPECT_EQ(sub->GetOwner(), nullptr);
}

TEST(ITaggedValSetEnumSubSets, StopsWhenTheProcedureAnswersZero) {
  TSetPtr root = MakeSet();
  for (const char* name : {"a", "b", "c"}) AddChild(root.get(), name);
  std::vector<std::string> seen;
  // The lambda captures nothing and can therefore serve as a plain function pointer; the list it
  // fills has to come in through user.
  auto proc = [](ITaggedValSet* sub, uint32_t index, void* user) -> int32_t {
    auto* names = static_cast<std::vector<std::string>*>(user);
    names->push_back(NameOf(sub) + std::to_string(index));
    // Answers 0 at the second sub-set, so "c" must not be visited. Ending early is still a success
    // for the caller.
    return index == 1 ? 0 : 1;
  };
  EXPECT_EQ(root->EnumSubSets(proc, &seen), kOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b1"}));
  EXPECT_EQ(root->EnumSubSets(nullptr, nullptr), kInvalidArg);
}

TEST(ITaggedValSetSwapSubSets, ExchangesPlacesWithinRange) {
  TSetPtr root = MakeSet();
  EXPECT_EQ(root->SwapSubSets(0, 0), kInvalidArg) << "no sub-sets";
  ITaggedValSet* a = AddChild(root.get(), "a");
  ITaggedValSet* b = AddChild(root.get(), "b");
  struct Case {
    uint32_t i, j;
    int32_t code;
  };
  // An index swapped with itself is fine, and 2 is one past the end. It is tried in both places,
  // so each argument needs its own check.
  const Case kCases[] = {{0, 0, kOk}, {0, 2, kInvalidArg}, {2, 0, kInvalidArg}};
  for (const Case& c : kCases) EXPECT_EQ(root->SwapSubSets(c.i, c.j), c.code);
  root->SetModified(0);
  EXPECT_EQ(root->SwapSubSets(0, 1), kOk);
  EXPECT_EQ(SubSetAt(root.get(), 0), b);
  EXPECT_EQ(SubSetAt(root.get(), 1), a);
  // Order counts as arrangement and not as content, so a caller who wants it saved cannot rely on
  // the mark.
  EXPECT_EQ(root->CheckModified(), kNo);
}

// -- Whole set ----------------------------------------------------------------------

TEST(ITaggedValSetClear, KeepsIdentifierAndNameAndReleasesEverything) {
  int destroyed = 0;
  auto* object = new TCounted(&destroyed);
  TSetPtr root = MakeSet("keep", 5);
  root->AddIntfValue(1, object);
  TSetPtr sub = MakeSet();
  root->AddSubSet(sub.get(), nullptr);
  root->SetModified(0);
  EXPECT_EQ(root->Clear(), kOk);
  // Read before the counts, as proof that clearing a set which held something marks it.
  EXPECT_EQ(root->CheckModified(), kOk);
  EXPECT_EQ(ValueCountOf(root.get()), 0u);
  EXPECT_EQ(SubSetCountOf(root.get()), 0u);
  EXPECT_EQ(NameOf(root.get()), "keep");
  EXPECT_EQ(IdOf(root.get()), 5u);
  // Back to the test's own hold: clearing releases the references of the values and does not
  // destroy the objects behind them.
  EXPECT_EQ(object->GetRefCount(), 0u);
  EXPECT_EQ(sub->GetRefCount(), 0u);
  EXPECT_EQ(sub->GetOwner(), nullptr);
  Fundal::StdClassFree(object);
  root->SetModified(0);
  EXPECT_EQ(root->Clear(), kOk);
  EXPECT_EQ(root->CheckModified(), kNo) << "an empty set has nothing to clear";
}

// Builds root(id 3, "root"): values 1:sint 5, 2:text "two"; sub-sets "A"(id 7: value 10:float 1.5,
// sub-set "AA") and "B".
TSetPtr MakeTree() {
  TSetPtr root = MakeSet("root", 3);
  root->AddSIntValue(1, 5);
  root->AddStrValue(2, "two");
  // Borrowed from root, which alone holds it, so the whole tree goes when the caller lets go of
  // root.
  ITaggedValSet* a = AddChild(root.get(), "A", 7);
  a->AddFloatValue(10, 1.5);
  AddChild(a, "AA");
  AddChild(root.get(), "B");
  return root;
}

// Compares two trees' names, values (tag, type, count, elements) and shapes; ids when asked.
void ExpectSameTree(ITaggedValSet* expected, ITaggedValSet* actual, bool compareIds) {
  EXPECT_EQ(NameOf(expected), NameOf(actual));
  if (compareIds) {
    EXPECT_EQ(IdOf(expected), IdOf(actual));
  }
  const uint32_t values = ValueCountOf(expected);
  // Leaves this call at once when the counts differ, since the loop would otherwise index past the
  // shorter set. A caller further up the tree still carries on.
  ASSERT_EQ(values, ValueCountOf(actual));
  for (uint32_t i = 0; i < values; ++i) {
    TaggedValSetValue e = EmptyRecord(), a = EmptyRecord();
    expected->GetValue(i, &e);
    actual->GetValue(i, &a);
    EXPECT_EQ(e.tag, a.tag);
    ASSERT_EQ(e.type, a.type);
    ASSERT_EQ(e.count, a.count);
    // The same rule by which records get an array: texts and blocks always, numbers when there is
    // more than one.
    if (e.type == kTaggedValString || e.type == kTaggedValBinary || e.count > 1) {
      EXPECT_NE(e.data.bytes, a.data.bytes) << "a copy owns its own elements";
      const uint32_t elementSize = e.type == kTaggedValFloat ? 8 : e.type <= kTaggedValUInt ? 4 : 1;
      EXPECT_EQ(std::memcmp(e.data.bytes, a.data.bytes, e.count * elementSize), 0);
    } else if (e.type != kTaggedValInterface) {
      // Compares all 8 bytes of the inline storage. For the signed 5 that includes the 4 bytes the
      // number does not use, so they have to agree too.
      EXPECT_EQ(std::memcmp(&e.data, &a.data, 8), 0);
    }
  }
  const uint32_t subs = SubSetCountOf(expected);
  ASSERT_EQ(subs, SubSetCountOf(actual));
  for (uint32_t i = 0; i < subs; ++i) {
    // Traces pile up through the recursion, so a failure deep in the tree is reported with the
    // names on the way to it.
    SCOPED_TRACE(NameOf(SubSetAt(expected, i)));
    EXPECT_NE(SubSetAt(expected, i), SubSetAt(actual, i));
    ExpectSameTree(SubSetAt(expected, i), SubSetAt(actual, i), compareIds);
  }
}

TEST(ITaggedValSetClone, CopiesEverythingDeeply) {
  TSetPtr root = MakeTree();
  ITaggedValSet* copy = nullptr;
  ASSERT_EQ(root->Clone(&copy), kOk);
  // Takes over the copy's single hold at once, so it is freed even if a check below fails. The
  // cast fits because the copy is of the same class as the set cloned.
  TSetPtr held(static_cast<ITaggedValSetImp*>(copy));
  EXPECT_EQ(copy->GetRefCount(), 0u) << "owned by the caller alone";
  ExpectSameTree(root.get(), copy, /*compareIds=*/true);
  // Each copied sub-set is held by its parent alone: freeing the copy frees them (LeakSanitizer).
  EXPECT_EQ(SubSetAt(copy, 0)->GetRefCount(), 0u);
  EXPECT_EQ(SubSetAt(SubSetAt(copy, 0), 0)->GetRefCount(), 0u);
  EXPECT_EQ(root->Clone(nullptr), kInvalidArg);
}

TEST(ITaggedValSetClone, EveryFailedAllocationAnswersOutOfMemory) {
  TAllocHookReset reset;
  TSetPtr root = MakeTree();
  for (uint32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Points at the source to begin with. After a failure it must be null, or a caller might
    // release the source instead of a copy.
    ITaggedValSet* copy = root.get();
    Fundal::FailNthAllocation(n);
    const int32_t code = root->Clone(&copy);
    Fundal::FailNthAllocation(0);
    if (code == kOk) {
      TSetPtr held(static_cast<ITaggedValSetImp*>(copy));
      ExpectSameTree(root.get(), copy, /*compareIds=*/true);
      break;
    }
    ASSERT_EQ(code, kOutOfMemory);
    EXPECT_EQ(copy, nullptr);
  }
}

TEST(ITaggedValSetMerge, AddsCopiesWithIdentifierZero) {
  TSetPtr target = MakeSet("t", 1);
  target->AddSIntValue(1, 99);
  TSetPtr source = MakeTree();
  EXPECT_EQ(target->Merge(source.get()), kOk);
  // One value of its own and two from the tree make 3. Tag 1 is now there twice, with 99 first, so
  // lookups by tag go on finding the target's own value.
  EXPECT_EQ(ValueCountOf(target.get()), 3u) << "existing values are kept, not joined";
  EXPECT_EQ(SIntAt(target.get(), 0), 99);
  ASSERT_EQ(SubSetCountOf(target.get()), 2u);
  ITaggedValSet* a = SubSetAt(target.get(), 0);
  EXPECT_EQ(NameOf(a), "A");
  EXPECT_EQ(IdOf(a), 0u) << "merged sub-sets carry identifier 0";
  EXPECT_EQ(a->GetRefCount(), 0u) << "held by the target alone";
  // Identifiers are left out of the comparison because merging sets them to 0; everything else
  // must agree.
  ExpectSameTree(SubSetAt(source.get(), 0), a, /*compareIds=*/false);
  EXPECT_EQ(target->Merge(nullptr), kInvalidArg);
}

TEST(ITaggedValSetMerge, InterfaceValuesGainOneReferenceEach) {
  int destroyed = 0;
  auto* object = new TCounted(&destroyed);
  {
    TSetPtr source = MakeSet();
    source->AddIntfValue(1, object);
    TSetPtr target = MakeSet();
    EXPECT_EQ(target->Merge(source.get()), kOk);
    // One reference for the value in source and one for its copy in target. Both are given back
    // when the block ends.
    EXPECT_EQ(object->GetRefCount(), 2u);
  }
  EXPECT_EQ(object->GetRefCount(), 0u);
  Fundal::StdClassFree(object);
  EXPECT_EQ(destroyed, 1);
}

TEST(ITaggedValSetMerge, WithItselfOrAnAncestorEnds) {
  TSetPtr root = MakeTree();
  // A second tree of equal content serves as the measure, as merging changes root itself.
  TSetPtr before = MakeTree();
  EXPECT_EQ(root->Merge(root.get()), kOk);
  // Exactly twice the 2 values and 2 sub-sets there were. Reading the source while adding to it
  // would go on copying its own additions. Index 2 is the first of the new sub-sets, the copy of
  // "A".
  EXPECT_EQ(ValueCountOf(root.get()), 4u);
  ASSERT_EQ(SubSetCountOf(root.get()), 4u);
  ExpectSameTree(SubSetAt(before.get(), 0), SubSetAt(root.get(), 2), /*compareIds=*/false);

  // A sub-set merged with its own parent takes the parent as it was, itself included once.
  TSetPtr parent = MakeSet("p");
  ITaggedValSet* child = AddChild(parent.get(), "c");
  child->AddSIntValue(1, 1);
  EXPECT_EQ(child->Merge(parent.get()), kOk);
  ASSERT_EQ(SubSetCountOf(child), 1u);
  ITaggedValSet* copyOfChild = SubSetAt(child, 0);
  EXPECT_EQ(NameOf(copyOfChild), "c");
  EXPECT_EQ(ValueCountOf(copyOfChild), 1u);
  // The copy shows child as it was before the merge, with its value and no sub-set. Had it been
  // copied after being attached, it would contain itself again, level after level.
  EXPECT_EQ(SubSetCountOf(copyOfChild), 0u);
}

TEST(ITaggedValSetMerge, FailedAllocationsAnswerOutOfMemory) {
  TAllocHookReset reset;
  TSetPtr source = MakeTree();
  for (uint32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // A fresh target each round, because a merge that failed half way may have added something
    // already.
    TSetPtr target = MakeSet();
    Fundal::FailNthAllocation(n);
    const int32_t code = target->Merge(source.get());
    Fundal::FailNthAllocation(0);
    if (code == kOk) break;
    ASSERT_EQ(code, kOutOfMemory);
  }
}

TEST(ITaggedValSetCastTo, AnswersItsOwnAndItsBasesIdentifiers) {
  TSetPtr set = MakeSet();
  // The identifier lookup must lead to the same address as the compiler's own conversion to the
  // interface.
  ITaggedValSet* cast = Fundal::CastTo<ITaggedValSet, ITaggedValSetImp>(set.get());
  EXPECT_EQ(cast, static_cast<ITaggedValSet*>(set.get()));
  // The identifiers of the base classes have to be answered as well, so that code which knows just
  // the base can still ask for it.
  EXPECT_NE(set->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
  EXPECT_NE(set->CastTo(&Fundal::IStdInterfaceImp::ClassID), nullptr);
}

} // namespace
} // namespace Contara
