/*
 * Tests the pointer list, first by random operations and then by fixed cases. An adapter gives the
 * ListDifferential template its list type, value conversions and callbacks, so small integers
 * travel through the list as pointers. Many fixed cases depend on the list remembering the node it
 * accessed last: Get sets that cache, and Remove and FindIndex consult it before searching from
 * the front. One test also covers pointer and record lists created inside a node region.
 */
#include "Contara/IPtrListImp.h"

#include <gtest/gtest.h>

#include <vector>

#include "ContaraFixtures.h"
#include "Contara/IRecListImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "ListDifferential.h"

namespace Contara::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using PtrNode = IPtrList::Node;

// Keeps the low 32 bits, which is enough because the tests store small integers rather than real
// addresses.
int32_t PointerInt(const void* pointer) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer)); }

struct PtrListAdapter {
  using List = IPtrList;
  static constexpr bool kIsPointerList = true;
  static constexpr uint32_t kPoolingOption = 0;

  static IPtrList* Make() { return new IPtrListImp(); }
  // The value itself becomes the pointer, and Value turns it back; no memory lies behind it.
  static const void* Arg(int32_t value) { return P(static_cast<uintptr_t>(value)); }
  static int32_t Value(const void* pointer) { return PointerInt(pointer); }
  // Compares the new element with a stored one through SortKey rather than by the value itself.
  // Compare uses the same key, so sorting and sorted insertion agree on the order.
  static int32_t SortedInsert(void* newPointer, void* pointer, const void*, int32_t) {
    return Sign(SortKey(PointerInt(newPointer)) - SortKey(PointerInt(pointer)));
  }
  static int32_t Compare(void* first, void* second, void*) {
    return SortKey(PointerInt(first)) - SortKey(PointerInt(second));
  }
  // The key is the address of an integer, not an integer disguised as a pointer as in Arg. Zero
  // means a match.
  static int32_t Match(void* pointer, const void* key, const void*) {
    return PointerInt(pointer) == *static_cast<const int32_t*>(key) ? 0 : 1;
  }
  static int32_t FindIndex(IPtrList* list, int32_t value, uint32_t* index) {
    return list->FindIndex(Arg(value), index);
  }
  // The user pointer must be a vector of int32_t, since the cast cannot check it.
  static void LogClear(void* pointer, PtrNode*, void* user) {
    static_cast<std::vector<int32_t>*>(user)->push_back(PointerInt(pointer));
  }
};

TEST(IPtrListModel, RandomOperationsMatchStdList) {
  for (uint32_t seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    ListDifferential<PtrListAdapter>(seed).Run(3000);
  }
}

// Lists whose objects a region holds answer as any, lie one after another in it and outlive it; a
// failing allocation hook answers null for either kind.
TEST(NewListIn, ListsOfARegionAnswerAsAnyAndOutliveIt) {
  // Declared outside the block so that the lists are still alive after the region is destroyed;
  // the last loop then reads them.
  std::vector<Owned<IPtrList>> pointers;
  std::vector<Owned<IRecList>> records;
  {
    TNodeRegion region;
    for (int32_t i = 0; i < 300; ++i) {
      pointers.emplace_back(NewPointerListIn(region));
      records.emplace_back(NewRecordListIn(sizeof i, region));
      ASSERT_NE(pointers.back().get(), nullptr);
      ASSERT_NE(records.back().get(), nullptr);
      // List i gets i % 5 + 1 entries. For i = 7 that is three: pointers 8, 9, 10 and records 0,
      // 1, 2.
      for (int32_t k = 0; k <= i % 5; ++k) {
        ASSERT_EQ(pointers.back()->Append(P(uintptr_t(i + k + 1)), nullptr), kOk);
        // The record list gets the address of the loop variable, so it has to copy the value; the
        // later check would fail if it kept the address.
        ASSERT_EQ(records.back()->Append(&k, nullptr), kOk);
      }
    }
    // Converted to integers because ordering pointers to separate objects with < is not well
    // defined in C++.
    const auto at = [](const void* object) { return reinterpret_cast<uintptr_t>(object); };
    EXPECT_LT(at(pointers[0].get()), at(records[0].get()));
    EXPECT_LT(at(records[0].get()), at(pointers[1].get()));
    for (const bool pointer : {true, false}) {
      // Armed separately for each kind, as one armed failure is used up by one creation.
      Fundal::FailNthAllocation(1);
      if (pointer) {
        EXPECT_EQ(NewPointerListIn(region), nullptr);
      } else {
        EXPECT_EQ(NewRecordListIn(4, region), nullptr);
      }
      Fundal::FailNthAllocation(0);
    }
  }
  for (int32_t i = 0; i < 300; ++i) {
    std::vector<uintptr_t> expectedPointers;
    std::vector<int32_t> expectedRecords;
    for (int32_t k = 0; k <= i % 5; ++k) {
      expectedPointers.push_back(uintptr_t(i + k + 1));
      expectedRecords.push_back(k);
    }
    ASSERT_EQ(PtrsOf(pointers[size_t(i)].get()), expectedPointers) << i;
    ASSERT_EQ(IntsOf(records[size_t(i)].get()), expectedRecords) << i;
  }
}

TEST(IPtrListCastTo, AnswersItsInterfaceAndDelegatesOthers) {
  Owned<IPtrList> list = MakePtrList();
  EXPECT_EQ(list->CastTo(&IPtrListImp::ClassID), static_cast<void*>(list.get()));
  EXPECT_NE(list->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
}

TEST(IPtrListOptions, PoolingAndLimitOnlyOptionTwoIsInvalid) {
  Owned<IPtrList> list = MakePtrList();
  int32_t value = 5;
  EXPECT_EQ(list->GetOption(2, &value), kInvalidArg);
  // Even a refused option writes its output, replacing the 5 with 0.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(list->SetOption(2, 1), kInvalidArg);
  EXPECT_EQ(list->GetOption(1, &value), kOk);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(list->SetOption(0, 1), kOk);
  EXPECT_EQ(list->GetOption(0, &value), kOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(list->GetOption(0, nullptr), kInvalidArg);
}

TEST(IPtrListPack, RemovesNullPointersWithoutTheClearProcedure) {
  ClearLog log;
  Owned<IPtrList> list = MakePtrList({0, 1, 0, 2, 0});
  list->SetClearProc(&ClearLog::Pointer, &log);
  void* pointer = P(9);
  // A stored null is a normal element: the code is kOk, and the 9 is overwritten with null.
  EXPECT_EQ(list->GetData(0, &pointer), kOk);
  EXPECT_EQ(pointer, nullptr);
  PtrNode* node = nullptr;
  // Caches the node that holds 2. That node survives Pack, yet the cache is empty afterwards, so
  // callers must not count on it.
  list->Get(3, &node);
  EXPECT_EQ(list->Pack(), kOk);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{1, 2}));
  EXPECT_TRUE(log.pointers.empty());
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
}

TEST(IPtrListRemove, TakesTheCachedOccurrenceElseTheFirst) {
  struct RemoveCase {
    const char* name;
    uint32_t cached; // kNone: no cache
    std::vector<uintptr_t> after;
  };
  const RemoveCase kCases[] = {// the list holds A, B, A; remove A
                               {"CachedSecond", 2, {1, 2}},
                               {"NoCache", kNone, {2, 1}},
                               {"CacheOnOther", 1, {2, 1}}};
  for (const RemoveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog log;
    Owned<IPtrList> list = MakePtrList({1, 2, 1});
    list->SetClearProc(&ClearLog::Pointer, &log);
    PtrNode* node = nullptr;
    // Called only to set the cache; the node itself is not used.
    if (c.cached != kNone) list->Get(c.cached, &node);
    EXPECT_EQ(list->Remove(P(1), 1), kOk);
    EXPECT_EQ(PtrsOf(list.get()), c.after);
    EXPECT_EQ(log.pointers, std::vector<uintptr_t>{1});
  }
}

TEST(IPtrListRemove, RemovalBeforeTheCacheKeepsItOnTheSameNode) {
  Owned<IPtrList> list = MakePtrList({10, 11, 12, 13, 14, 15, 16});
  PtrNode* cached = nullptr;
  list->Get(5, &cached);
  EXPECT_EQ(list->Remove(P(11), 0), kOk);
  // Removing index 1 shifts the cached node from 5 to 4, so the index has to follow while the node
  // stays the same.
  EXPECT_EQ(LastAccessOf(list.get()).index, 4u);
  EXPECT_EQ(LastAccessOf(list.get()).node, cached);
  EXPECT_EQ(list->Remove(P(16), 0), kOk); // after the cache: unchanged
  EXPECT_EQ(LastAccessOf(list.get()).index, 4u);
  // A missing pointer gives kFailed here, whereas Find and FindIndex answer kNo.
  EXPECT_EQ(list->Remove(P(99), 1), kFailed);
  EXPECT_EQ(LastAccessOf(list.get()).index, 4u);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{10, 12, 13, 14, 15}));
}

TEST(IPtrListFind, NullIsAValidKeyAndOutIsOptional) {
  Owned<IPtrList> list = MakePtrList({1, 0, 2, 0});
  PtrNode* node = nullptr;
  EXPECT_EQ(list->Find(nullptr, &node), kOk);
  EXPECT_EQ(node, NodesOf(list.get())[1]);
  EXPECT_EQ(list->Find(P(2), nullptr), kOk);
  EXPECT_EQ(list->Find(P(3), nullptr), kNo);
  // Set to a real node so that the null written on a miss can be seen.
  node = NodesOf(list.get())[0];
  EXPECT_EQ(list->Find(P(3), &node), kNo);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
}

TEST(IPtrListFindIndex, CachedOccurrenceFirstAndNullIndexRefused) {
  Owned<IPtrList> list = MakePtrList({1, 2, 1});
  uint32_t index = 0;
  EXPECT_EQ(list->FindIndex(P(1), nullptr), kInvalidArg);
  EXPECT_EQ(list->FindIndex(P(1), &index), kOk);
  EXPECT_EQ(index, 0u);
  PtrNode* node = nullptr;
  list->Get(2, &node);
  // The same question gave 0 before; the answer is now 2 because the cached node matches and is
  // taken first.
  EXPECT_EQ(list->FindIndex(P(1), &index), kOk);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(list->FindIndex(P(5), &index), kNo);
  EXPECT_EQ(index, kNone);
}

TEST(IPtrListSetData, ReplacingDoesNotClearTheOldPointer) {
  ClearLog log;
  Owned<IPtrList> list = MakePtrList({1, 2});
  list->SetClearProc(&ClearLog::Pointer, &log);
  EXPECT_EQ(list->SetData(0, P(7)), kOk);
  // Null is allowed as the new data but not as the node.
  EXPECT_EQ(list->SetDataEx(NodesOf(list.get())[1], nullptr), kOk);
  EXPECT_EQ(list->SetData(2, P(7)), kInvalidArg);
  EXPECT_EQ(list->SetDataEx(nullptr, P(7)), kInvalidArg);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{7, 0}));
  // The old pointers 1 and 2 are not reported, so whoever replaces them has to release them.
  EXPECT_TRUE(log.pointers.empty());
}

TEST(IPtrListCopy, SharesThePointersAndClearsTheOldOnes) {
  ClearLog log;
  Owned<IPtrList> list = MakePtrList({5, 6});
  list->SetClearProc(&ClearLog::Pointer, &log);
  Owned<IPtrList> source = MakePtrList({1, 2, 3});
  EXPECT_EQ(list->Copy(source.get()), kOk);
  EXPECT_EQ(PtrsOf(list.get()), PtrsOf(source.get()));
  EXPECT_EQ(log.pointers, (std::vector<uintptr_t>{5, 6}));
  // Copying a list onto itself must not clear it first, or the source would be gone as well.
  EXPECT_EQ(list->Copy(list.get()), kOk);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{1, 2, 3}));
  EXPECT_EQ(list->Copy(nullptr), kInvalidArg);
  // Starts at index 1, and kNone as the count means up to the end, so 2 and 3 are added. A start
  // equal to the length is refused below.
  EXPECT_EQ(list->AppendEx(source.get(), 1, kNone), kOk);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{1, 2, 3, 2, 3}));
  EXPECT_EQ(list->AppendEx(source.get(), 3, 1), kInvalidArg);
}

TEST(IPtrListInsertSorted, StoresTheNewPointerInOrder) {
  auto bySign = [](void* newPointer, void* pointer, const void*, int32_t) -> int32_t {
    return Sign(PointerInt(newPointer) - PointerInt(pointer));
  };
  Owned<IPtrList> list = MakePtrList({1, 3});
  PtrNode* out = nullptr;
  EXPECT_EQ(list->InsertSorted(P(2), bySign, nullptr, &out), kOk);
  EXPECT_EQ(PtrsOf(list.get()), (std::vector<uintptr_t>{1, 2, 3}));
  void* pointer = nullptr;
  // Reads through the returned node to show that it is the new one, not a neighbour.
  EXPECT_EQ(list->GetDataEx(out, &pointer), kOk);
  EXPECT_EQ(pointer, P(2));
}

TEST(IPtrListClear, DestructorClearsEveryPointerOnce) {
  ClearLog log;
  {
    Owned<IPtrList> list = MakePtrList({1, 0, 2});
    list->SetClearProc(&ClearLog::Pointer, &log);
  }
  EXPECT_EQ(log.pointers, (std::vector<uintptr_t>{1, 0, 2}));
}

} // namespace
} // namespace Contara::testing
