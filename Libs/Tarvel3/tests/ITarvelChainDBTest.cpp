// The chain database: references held per entry, application references, enumeration, debug DXF.
#include "Tarvel3/ITarvelChainDBImp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Tarvel3Fixtures.h"
#include "Vcl/tests/TempFolder.h"

namespace Tarvel3 {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::MakeChain;

// The result code is checked here too, so a failing GetChainCount fails the calling test and not
// just the comparison that uses the number.
uint32_t Count(ITarvelChainDB* db) {
  uint32_t count = 0;
  EXPECT_EQ(db->GetChainCount(&count), kOk);
  return count;
}

// The pointer from MakeChain is not a counted reference, so a chain in no database answers 0 and
// still lives. The counts below are therefore exactly the entries: 2 for a, 1 for b.
TEST(ITarvelChainDBEntries, EachEntryHoldsOneReferenceUntilItGoes) {
  auto a = MakeChain({0, 0}, "0");
  auto b = MakeChain({1, 1}, "6");
  {
    Fundal::TOwnedPtr<ITarvelChainDBImp> db(new ITarvelChainDBImp());
    EXPECT_EQ(Count(db.get()), 0u);
    ASSERT_EQ(db->AddChain(a.get()), kOk);
    ASSERT_EQ(db->AddChain(b.get()), kOk);
    ASSERT_EQ(db->AddChain(a.get()), kOk); // the same chain twice: two entries, two references
    EXPECT_EQ(Count(db.get()), 3u);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 1u);

    ITarvelChain* got = nullptr;
    ASSERT_EQ(db->GetChain(1, &got), kOk);
    EXPECT_EQ(got, static_cast<ITarvelChain*>(b.get()));
    // GetChain gives the caller a reference of its own on top of the entry's, hence 2. Without the
    // Release below, b could not be back at 0 at the end.
    EXPECT_EQ(b->GetRefCount(), 2u);
    got->Release();

    // Removal gives back this entry's reference only, so a goes from 2 to 1, and later entries
    // move down: b was at index 1 and is now at 0.
    ASSERT_EQ(db->RemoveChain(0), kOk);
    EXPECT_EQ(a->GetRefCount(), 1u);
    ASSERT_EQ(db->GetChain(0, &got), kOk);
    EXPECT_EQ(got, static_cast<ITarvelChain*>(b.get()));
    got->Release();
  } // the database goes with its entries
  EXPECT_EQ(a->GetRefCount(), 0u);
  EXPECT_EQ(b->GetRefCount(), 0u);
}

TEST(ITarvelChainDBEntries, ClearReleasesEveryChainAndTheDatabaseStaysUsable) {
  auto a = MakeChain({0, 0}, "0");
  ITarvelChainDBImp db;
  db.AddChain(a.get());
  db.AddChain(a.get());
  ASSERT_EQ(db.Clear(), kOk);
  // One chain in two entries needs two releases; releasing once per distinct chain would leave 1.
  EXPECT_EQ(a->GetRefCount(), 0u);
  EXPECT_EQ(Count(&db), 0u);
  ASSERT_EQ(db.AddChain(a.get()), kOk);
  EXPECT_EQ(Count(&db), 1u);
  db.Clear();
}

TEST(ITarvelChainDBEntries, BadIndexesAndNullsAnswerInvalidArg) {
  auto a = MakeChain({0, 0}, "0");
  ITarvelChainDBImp db;
  // Both outs start non-null, so the null found after a refused call must have been written by
  // that call. For the same reason got is set again before the next attempt.
  ITarvelChain* got = a.get();
  void* ref = &db;
  EXPECT_EQ(db.GetChain(0, &got), kInvalidArg); // an empty database
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(db.GetChainAppRef(0, &ref), kInvalidArg);
  EXPECT_EQ(ref, nullptr);
  db.AddChain(a.get());
  got = a.get();
  EXPECT_EQ(db.GetChain(1, &got), kInvalidArg);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(db.GetChain(0, nullptr), kInvalidArg);
  EXPECT_EQ(db.RemoveChain(1), kInvalidArg);
  EXPECT_EQ(db.SetChainAppRef(1, &db), kInvalidArg);
  EXPECT_EQ(db.GetChainAppRef(0, nullptr), kInvalidArg);
  EXPECT_EQ(db.AddChain(nullptr), kInvalidArg);
  EXPECT_EQ(db.GetChainCount(nullptr), kInvalidArg);
  EXPECT_EQ(db.EnumChains(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(db.DebugExportToDXF(nullptr), kInvalidArg);
  EXPECT_EQ(Count(&db), 1u);
  db.Clear();
}

// The reference belongs to the entry, not to the chain: both entries hold the same chain, yet
// setting entry 1 leaves entry 0 null.
TEST(ITarvelChainDBAppRef, StartsNullAndKeepsWhatIsSet) {
  auto a = MakeChain({0, 0}, "0");
  ITarvelChainDBImp db;
  db.AddChain(a.get());
  db.AddChain(a.get());
  int marker = 0;
  void* ref = &marker;
  ASSERT_EQ(db.GetChainAppRef(1, &ref), kOk);
  EXPECT_EQ(ref, nullptr);
  ASSERT_EQ(db.SetChainAppRef(1, &marker), kOk);
  ASSERT_EQ(db.GetChainAppRef(1, &ref), kOk);
  EXPECT_EQ(ref, &marker);
  ASSERT_EQ(db.GetChainAppRef(0, &ref), kOk);
  EXPECT_EQ(ref, nullptr);
  db.Clear();
}

struct TVisit {
  ITarvelChain* chain;
  void* appRef;
  uint32_t index;
};

struct TVisitor {
  std::vector<TVisit> seen;
  size_t stopAfter = 99;
  // Answers 1 to go on and 0 to stop. The visit is recorded before the comparison, so stopAfter =
  // 1 still records one visit (1 < 1 is false), while the default 99 lets three entries run
  // through.
  static int32_t Proc(ITarvelChain* chain, void* appRef, uint32_t index, void* user) {
    auto& v = *static_cast<TVisitor*>(user);
    v.seen.push_back({chain, appRef, index});
    return v.seen.size() < v.stopAfter ? 1 : 0;
  }
};

TEST(ITarvelChainDBEnumChains, VisitsInOrderWithReferenceAndIndexAndStopsOnZero) {
  auto a = MakeChain({0, 0}, "0");
  auto b = MakeChain({1, 1}, "6");
  ITarvelChainDBImp db;
  db.AddChain(a.get());
  db.AddChain(b.get());
  db.AddChain(a.get());
  int marker = 0;
  db.SetChainAppRef(2, &marker);

  TVisitor all;
  ASSERT_EQ(db.EnumChains(&TVisitor::Proc, &all), kOk);
  ASSERT_EQ(all.seen.size(), 3u);
  EXPECT_EQ(all.seen[1].chain, static_cast<ITarvelChain*>(b.get()));
  EXPECT_EQ(all.seen[2].appRef, &marker);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(all.seen[i].index, i);

  TVisitor first;
  first.stopAfter = 1;
  EXPECT_EQ(db.EnumChains(&TVisitor::Proc, &first), kNo);
  EXPECT_EQ(first.seen.size(), 1u);
  db.Clear();
}

TEST(ITarvelChainDBAddChain, FailedAllocationAddsNothing) {
  auto a = MakeChain({0, 0}, "0");
  ITarvelChainDBImp db;
  // A failed attempt may leave neither an entry nor a reference behind. The value 0 in failing
  // marks the run without a failed allocation, which adds the one entry counted afterwards.
  Fundal::Testing::ForEveryNewFailure([&] { return db.AddChain(a.get()); },
                                      [&](int32_t code, uint32_t failing) {
                                        if (failing == 0) return;
                                        EXPECT_EQ(code, kOutOfMemory);
                                        EXPECT_EQ(Count(&db), 0u);
                                        EXPECT_EQ(a->GetRefCount(), 0u);
                                      });
  EXPECT_EQ(Count(&db), 1u);
  db.Clear();
}

TEST(ITarvelChainDBDebugExportToDXF, WritesOpenPolylinesOfEveryPoint) {
  // Also read by ezdxf in the CTest step "Tarvel3DxfReadByEzdxf".
  auto a = MakeChain({1, 2}, "0071");
  auto b = MakeChain({-3, 5}, "");
  auto c = MakeChain({10, 10}, "2345");
  c->OpenClose(0); // a closed chain is written open all the same
  ITarvelChainDBImp db;
  db.AddChain(a.get());
  db.AddChain(b.get());
  db.AddChain(c.get());
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("chains.dxf");
  ASSERT_EQ(db.DebugExportToDXF(name.c_str()), kOk);
  // The files are compared byte by byte, so any change of number format or line ends needs a new
  // reference file as well. Chain b covers the edge case of a single point without steps.
  EXPECT_EQ(OrtivexTest::ReadBytes(name), OrtivexTest::ReadBytes(ORTIVEX_TEST_DATA "/chains.dxf"));
  db.Clear();
}

TEST(ITarvelChainDBDebugExportToDXF, UncreatableFileAnswersFailed) {
  ITarvelChainDBImp db;
  OrtivexTest::TTempFolder folder;
  // The test never creates the folder "missing", so the file cannot be opened.
  EXPECT_EQ(db.DebugExportToDXF(folder.File("missing/chains.dxf").c_str()), kFailed);
}

} // namespace
} // namespace Tarvel3
