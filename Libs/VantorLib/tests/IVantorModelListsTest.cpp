// The five coded lists of the images (a source image's segments and control points, a rectified
// image's control points, known and computed measures) run through the same table of behaviours:
// limits at n and n + 1, numbering, the copy rule, lookups, new codes and what marks the project.
#include "VantorProjectFixtures.h"
#include "VantorLibTestValues.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Testing::Modified;
using Testing::TRectifiedRig;


// Each family: its record, its image, its operations, its rules, and how its payload (every field
// besides size, id, code and flags) is written and read.
struct Cadenti {
  using Record = VantorSrcCadente;
  using Image = IVantorSrcImage;
  // Picks the image of the rig that holds this list. The tests reach a list through this function
  // and the member pointers below, so every family must offer the same names with matching
  // parameters.
  static Image& Of(TRectifiedRig& rig) { return *rig.source; }
  static constexpr auto Count = &Image::GetCadentiCount;
  static constexpr auto Add = &Image::AddCadente;
  static constexpr auto Get = &Image::GetCadente;
  static constexpr auto Set = &Image::SetCadente;
  static constexpr auto Delete = &Image::DeleteCadente;
  static constexpr auto IndexById = &Image::IndexOfCadenteById;
  static constexpr auto IdByIndex = &Image::IdOfCadenteByIndex;
  static constexpr auto IndexByCode = &Image::IndexOfCadenteByCode;
  static constexpr auto NewCode = &Image::NewCadenteCode;
  // kKeptFlags is the mask of flag bits the list stores: a record added with 0xFFFFFFFF reads back
  // as 0x7.
  static constexpr uint32_t kLimit = 2000, kKeptFlags = 0x7;
  // True where Add ignores the identifier in the record and numbers from the counter; false where
  // a given identifier is kept.
  static constexpr bool kAlwaysNextId = true;
  // Gives every field a different value, so a field that is dropped or swapped changes the list
  // Payload returns. With v = 16.25, p1.x is 16.25 and the weight 22.25.
  static void SetPayload(Record& r, double v) {
    r.p1 = {v, v + 1};
    r.p2 = {v + 2, v + 3};
    r.angle = v + 4;
    r.length = v + 5;
    r.weight = v + 6;
  }
  // Must name the same fields as SetPayload: a field missing here would go unchecked. The values
  // used are exact in binary, so they can be compared for equality.
  static std::vector<double> Payload(const Record& r) {
    return {r.p1.x, r.p1.y, r.p2.x, r.p2.y, r.angle, r.length, r.weight};
  }
};

struct SrcGCPoints {
  using Record = VantorSrcGCPoint;
  using Image = IVantorSrcImage;
  static Image& Of(TRectifiedRig& rig) { return *rig.source; }
  static constexpr auto Count = &Image::GetGCPointCount;
  static constexpr auto Add = &Image::AddGCPoint;
  static constexpr auto Get = &Image::GetGCPoint;
  static constexpr auto Set = &Image::SetGCPoint;
  static constexpr auto Delete = &Image::DeleteGCPoint;
  static constexpr auto IndexById = &Image::IndexOfGCPointById;
  static constexpr auto IdByIndex = &Image::IdOfGCPointByIndex;
  static constexpr auto IndexByCode = &Image::IndexOfGCPointByCode;
  static constexpr auto NewCode = &Image::NewGCPointCode;
  static constexpr uint32_t kLimit = 16000, kKeptFlags = 0x3;
  static constexpr bool kAlwaysNextId = false;
  static void SetPayload(Record& r, double v) {
    r.photoPt = {v, v + 1};
    r.objPt = {v + 2, v + 3, v + 4};
    r.weight = v + 5;
  }
  static std::vector<double> Payload(const Record& r) {
    return {r.photoPt.x, r.photoPt.y, r.objPt.x, r.objPt.y, r.objPt.z, r.weight};
  }
};

struct RctfdGCPoints {
  using Record = VantorRctfdGCPoint;
  using Image = IVantorRectifiedImage;
  static Image& Of(TRectifiedRig& rig) { return *rig.rectified; }
  static constexpr auto Count = &Image::GetGCPointCount;
  static constexpr auto Add = &Image::AddGCPoint;
  static constexpr auto Get = &Image::GetGCPoint;
  static constexpr auto Set = &Image::SetGCPoint;
  static constexpr auto Delete = &Image::DeleteGCPoint;
  static constexpr auto IndexById = &Image::IndexOfGCPointById;
  static constexpr auto IdByIndex = &Image::IdOfGCPointByIndex;
  static constexpr auto IndexByCode = &Image::IndexOfGCPointByCode;
  static constexpr auto NewCode = &Image::NewGCPointCode;
  // A mask of three bits, where a source image's control points keep two.
  static constexpr uint32_t kLimit = 16000, kKeptFlags = 0x7;  // not used, plane reference, carried
  static constexpr bool kAlwaysNextId = false;
  static void SetPayload(Record& r, double v) {
    r.photoPt = {v, v + 1};
    r.objPt = {v + 2, v + 3, v + 4};
  }
  static std::vector<double> Payload(const Record& r) {
    return {r.photoPt.x, r.photoPt.y, r.objPt.x, r.objPt.y, r.objPt.z};
  }
};

struct MeasurePayload {
  using Record = VantorRctfdMeasure;
  using Image = IVantorRectifiedImage;
  // The known and the computed measures share a record, an image and a payload, so these parts
  // stand once here. The operations and the limit differ and are left to the two derived families.
  static Image& Of(TRectifiedRig& rig) { return *rig.rectified; }
  static constexpr uint32_t kKeptFlags = 0x1;
  static constexpr bool kAlwaysNextId = false;
  static void SetPayload(Record& r, double v) {
    r.p1 = {v, v + 1};
    r.p2 = {v + 2, v + 3};
    r.length = v + 4;
  }
  static std::vector<double> Payload(const Record& r) { return {r.p1.x, r.p1.y, r.p2.x, r.p2.y, r.length}; }
};

struct KnownMeasures : MeasurePayload {
  static constexpr auto Count = &Image::GetKnownMeasureCount;
  static constexpr auto Add = &Image::AddKnownMeasure;
  static constexpr auto Get = &Image::GetKnownMeasure;
  static constexpr auto Set = &Image::SetKnownMeasure;
  static constexpr auto Delete = &Image::DeleteKnownMeasure;
  static constexpr auto IndexById = &Image::IndexOfKnownMeasureById;
  static constexpr auto IdByIndex = &Image::IdOfKnownMeasureByIndex;
  static constexpr auto IndexByCode = &Image::IndexOfKnownMeasureByCode;
  static constexpr auto NewCode = &Image::NewKnownMeasureCode;
  static constexpr uint32_t kLimit = 2000;
};

struct ComputedMeasures : MeasurePayload {
  static constexpr auto Count = &Image::GetComputedMeasureCount;
  static constexpr auto Add = &Image::AddComputedMeasure;
  static constexpr auto Get = &Image::GetComputedMeasure;
  static constexpr auto Set = &Image::SetComputedMeasure;
  static constexpr auto Delete = &Image::DeleteComputedMeasure;
  static constexpr auto IndexById = &Image::IndexOfComputedMeasureById;
  static constexpr auto IdByIndex = &Image::IdOfComputedMeasureByIndex;
  static constexpr auto IndexByCode = &Image::IndexOfComputedMeasureByCode;
  static constexpr auto NewCode = &Image::NewComputedMeasureCode;
  // The two measure lists have limits of their own: 5000 here against 2000 for the known ones.
  static constexpr uint32_t kLimit = 5000;
};

template <class Family>
class IVantorModelList : public testing::Test {
 protected:
  using Record = typename Family::Record;

  // Starts from a zeroed record, so flags are 0 unless a test sets them. The default identifier
  // kNone asks for the next number, and snprintf cuts a long code to fit and ends it with a
  // terminator.
  static Record MakeRecord(const char* code, uint32_t id = kNone, double payload = 0.0) {
    Record r{};
    r.size = sizeof r;
    r.id = id;
    std::snprintf(r.code, sizeof r.code, "%s", code);
    Family::SetPayload(r, payload);
    return r;
  }
  typename Family::Image& List() { return Family::Of(rig_); }
  // Takes the record by value so that a temporary can be passed. The identifier written back goes
  // into that copy and is lost; AddReturningId is for tests that need it.
  int32_t Add(Record record, uint32_t* index = nullptr) { return (List().*Family::Add)(&record, index); }
  uint32_t AddReturningId(Record record) {
    EXPECT_EQ((List().*Family::Add)(&record, nullptr), kOk);
    return record.id;
  }
  uint32_t Count() {
    uint32_t n = kNone;
    EXPECT_EQ((List().*Family::Count)(&n), kOk);
    return n;
  }
  // A refused index is reported as a failure here, and the caller gets whatever the call left in
  // the record.
  Record At(uint32_t index) {
    Record r{};
    r.size = sizeof r;
    EXPECT_EQ((List().*Family::Get)(index, &r), kOk);
    return r;
  }
  std::string NewCode(const char* prefix) {
    // The buffer has the 64 bytes of a code, its terminator included, and starts with text that
    // would show if nothing were written.
    char code[64] = "junk";
    EXPECT_EQ((List().*Family::NewCode)(prefix, code), kOk);
    return code;
  }

  // The test framework builds a new fixture for each test, so every test starts with empty lists
  // and a counter at 1.
  TRectifiedRig rig_;
};

using Families = testing::Types<Cadenti, SrcGCPoints, RctfdGCPoints, KnownMeasures, ComputedMeasures>;
// Runs each test below once per family. The fixture is a template, which is why the tests reach
// its members through "this" and the family through TypeParam.
TYPED_TEST_SUITE(IVantorModelList, Families);

TYPED_TEST(IVantorModelList, HoldsItsLimitAndRefusesOneMoreWithoutTakingAnIdentifier) {
  for (uint32_t i = 0; i < TypeParam::kLimit; ++i) ASSERT_EQ(this->Add(this->MakeRecord("")), kOk) << i;
  uint32_t index = 0;
  EXPECT_EQ(this->Add(this->MakeRecord("over"), &index), kFailed);
  // A refused Add resets the index to kNone, so the 0 from before can't be taken for a position.
  EXPECT_EQ(index, kNone);
  EXPECT_EQ(this->Count(), TypeParam::kLimit);
  ASSERT_EQ((this->List().*TypeParam::Delete)(0), kOk);
  // Neither the refused record nor the deletion changes the numbering. With a limit of 2000,
  // identifiers 1 to 2000 were given out and the next is 2001, though identifier 1 is free again.
  EXPECT_EQ(this->AddReturningId(this->MakeRecord("")), TypeParam::kLimit + 1);
}

TYPED_TEST(IVantorModelList, NumbersFromItsCounterByTheFamilysRule) {
  if constexpr (TypeParam::kAlwaysNextId) {
    // A segment always takes the next identifier, whatever its record held, and gets it written back.
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("a", 7)), 1u);
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("b", kNone)), 2u);
  } else {
    // A given identifier is kept and the counter raised past it; 0xFFFFFFFF takes the next.
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("a", kNone)), 1u);
    // Raises the counter to 6, the number the next record without an identifier gets.
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("b", 5)), 5u);
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("c", kNone)), 6u);
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("d", 3)), 3u);  // below the counter: kept, counter stays
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("e", kNone)), 7u);
    // The last identifier there is: the counter is then exhausted.
    EXPECT_EQ(this->AddReturningId(this->MakeRecord("f", 0xFFFFFFFE)), 0xFFFFFFFEu);
    typename TypeParam::Record next = this->MakeRecord("g", kNone);
    // Calls the list directly, since AddReturningId expects success.
    EXPECT_EQ((this->List().*TypeParam::Add)(&next, nullptr), kFailed);
  }
  uint32_t index = 9;
  // A record with its own identifier is still accepted when the counter is exhausted, because it
  // needs no number from it. A segment list ignores the 9 and gives 3.
  EXPECT_EQ(this->Add(this->MakeRecord("h", 9)), kOk);
  // Looks up the identifier that was stored, not the 9 that was asked for, so the check holds
  // under both rules. New records go to the end, at count - 1.
  EXPECT_EQ((this->List().*TypeParam::IndexById)(this->At(this->Count() - 1).id, &index), kOk);
  EXPECT_EQ(index, this->Count() - 1);
}

TYPED_TEST(IVantorModelList, CopiesEveryFieldKeepsItsFlagBitsAndCutsTheCode) {
  using Record = typename TypeParam::Record;
  Record in = this->MakeRecord("", 4, 16.25);
  std::memset(in.code, 'x', sizeof in.code);  // no terminator: the kept code is cut to 63 bytes
  in.flags = 0xFFFFFFFF;
  uint32_t index = kNone;
  ASSERT_EQ(this->Add(in, &index), kOk);
  EXPECT_EQ(index, 0u);
  // A caller's record that is larger than the list's own. Get must fill the part it knows, leave
  // the caller's size alone and zero the bytes behind it.
  struct {
    Record record;
    uint8_t tail[9];
  } larger;
  // Without this pattern the zero check on the tail could pass by chance.
  std::memset(&larger, 0xAB, sizeof larger);
  larger.record.size = sizeof larger;
  ASSERT_EQ((this->List().*TypeParam::Get)(0, &larger.record), kOk);
  EXPECT_EQ(larger.record.size, sizeof larger);
  EXPECT_EQ(larger.record.flags, TypeParam::kKeptFlags);
  EXPECT_EQ(std::string(larger.record.code), std::string(63, 'x'));
  EXPECT_EQ(TypeParam::Payload(larger.record), TypeParam::Payload(in));
  for (uint8_t b : larger.tail) EXPECT_EQ(b, 0);

  // Set replaces every field, the identifier included.
  Record changed = this->MakeRecord("Q9", 42, -3.5);
  changed.flags = 1;
  ASSERT_EQ((this->List().*TypeParam::Set)(0, &changed), kOk);
  const Record read = this->At(0);
  // This holds for segments too: Add ignores their identifier, but Set takes it.
  EXPECT_EQ(read.id, 42u);
  EXPECT_STREQ(read.code, "Q9");
  EXPECT_EQ(read.flags, 1u);
  EXPECT_EQ(TypeParam::Payload(read), TypeParam::Payload(changed));

  // Short and null records, bad indexes.
  Record shortRecord = this->MakeRecord("s");
  shortRecord.size = sizeof shortRecord - 1;
  index = 5;
  EXPECT_EQ((this->List().*TypeParam::Add)(&shortRecord, &index), kInvalidArg);
  // The index is reset even when the record itself is refused.
  EXPECT_EQ(index, kNone);
  EXPECT_EQ((this->List().*TypeParam::Add)(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::Get)(0, &shortRecord), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::Set)(0, &shortRecord), kInvalidArg);
  Record full = this->MakeRecord("f");
  EXPECT_EQ((this->List().*TypeParam::Get)(1, &full), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::Set)(1, &full), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::Delete)(1), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::Count)(nullptr), kInvalidArg);
  // None of the refused calls above changed the list.
  EXPECT_EQ(this->Count(), 1u);
}

// The three lookups treat a miss differently: an unknown code answers kNo, an unknown identifier
// kFailed and a bad index kInvalidArg. In each case the output is set to kNone.
TYPED_TEST(IVantorModelList, FindsByIdentifierIndexAndCodeWithoutRegardToCase) {
  this->Add(this->MakeRecord("P1", 10));
  this->Add(this->MakeRecord("p2", 20));
  this->Add(this->MakeRecord("P1", 30));  // codes need not be unique: the first wins
  uint32_t index = 0, id = 0;
  EXPECT_EQ((this->List().*TypeParam::IndexByCode)("p1", &index), kOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ((this->List().*TypeParam::IndexByCode)("P2", &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ((this->List().*TypeParam::IndexByCode)("P3", &index), kNo);
  EXPECT_EQ(index, kNone);
  EXPECT_EQ((this->List().*TypeParam::IndexByCode)("P2", nullptr), kOk);
  EXPECT_EQ((this->List().*TypeParam::IndexByCode)(nullptr, &index), kInvalidArg);
  // Read back because it depends on the family: 20 where a given identifier is kept, 2 for
  // segments.
  const uint32_t secondId = this->At(1).id;
  EXPECT_EQ((this->List().*TypeParam::IndexById)(secondId, &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ((this->List().*TypeParam::IndexById)(999, &index), kFailed);
  EXPECT_EQ(index, kNone);
  // Unlike the lookup by code, the lookup by identifier refuses a null output.
  EXPECT_EQ((this->List().*TypeParam::IndexById)(secondId, nullptr), kInvalidArg);
  EXPECT_EQ((this->List().*TypeParam::IdByIndex)(1, &id), kOk);
  EXPECT_EQ(id, secondId);
  EXPECT_EQ((this->List().*TypeParam::IdByIndex)(3, &id), kInvalidArg);
  EXPECT_EQ(id, kNone);
}

// The search starts at the count plus one and goes down until a code is free. With n records there
// are n + 1 candidates for at most n taken codes, so one is always free. For "P4", "P3", "P2" it
// starts at P4, finds three taken and ends at P1; for "p4", "X", "Y" it stops at P3. A null prefix
// gives the bare number.
TYPED_TEST(IVantorModelList, ProposesTheHighestFreeCodeFromTheCountDown) {
  struct Case {
    std::vector<const char*> codes;
    const char* prefix;
    const char* proposed;
  };
  const Case kCases[] = {
      {{}, "P", "P1"},
      {{"P1", "P2", "P3"}, "P", "P4"},
      {{"P4", "P3", "P2"}, "P", "P1"},  // P4, P3 and P2 are refused
      {{"p4", "X", "Y"}, "P", "P3"},    // without regard to case
      {{"1", "2"}, nullptr, "3"},
  };
  for (const Case& c : kCases) {
    // Each case needs a rig of its own, because records left from the case before would raise the
    // count the search starts from.
    TRectifiedRig rig;
    typename TypeParam::Image& list = TypeParam::Of(rig);
    for (const char* code : c.codes) {
      auto r = this->MakeRecord(code);
      ASSERT_EQ((list.*TypeParam::Add)(&r, nullptr), kOk);
    }
    char proposed[64] = "junk";
    EXPECT_EQ((list.*TypeParam::NewCode)(c.prefix, proposed), kOk);
    EXPECT_STREQ(proposed, c.proposed);
  }
  EXPECT_EQ((this->List().*TypeParam::NewCode)("P", nullptr), kInvalidArg);
  char proposed[64] = "junk";
  // 63 characters, one digit and the terminator need 65 bytes, one more than a code holds, so the
  // prefix is refused and the output emptied.
  const std::string longPrefix(63, 'p');
  EXPECT_EQ((this->List().*TypeParam::NewCode)(longPrefix.c_str(), proposed), kInvalidArg);
  EXPECT_STREQ(proposed, "");
}

TYPED_TEST(IVantorModelList, ChangesMarkTheProjectReadsDoNot) {
  ASSERT_EQ(this->Add(this->MakeRecord("A")), kOk);
  EXPECT_TRUE(Modified(*this->rig_.project));
  // The mark is cleared before each group of calls, so every check shows the effect of the calls
  // since then and not of an earlier change.
  this->rig_.project->SetModified(0);
  this->At(0);
  this->NewCode("A");
  uint32_t index = 0;
  (this->List().*TypeParam::IndexByCode)("A", &index);
  EXPECT_FALSE(Modified(*this->rig_.project));
  auto r = this->MakeRecord("B");
  ASSERT_EQ((this->List().*TypeParam::Set)(0, &r), kOk);
  EXPECT_TRUE(Modified(*this->rig_.project));
  this->rig_.project->SetModified(0);
  ASSERT_EQ((this->List().*TypeParam::Delete)(0), kOk);
  EXPECT_TRUE(Modified(*this->rig_.project));
}

}  // namespace
}  // namespace VantorLib
