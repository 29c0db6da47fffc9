/*
 * Checks a linked list that stores fixed-size records in its nodes and hands those nodes out as
 * handles. Random operations run against a model first; hand-worked lists then fix codes, order
 * and edge cases. Three pieces of state recur: the last-access cache, an index and node that Get
 * sets and later walks may start from; the pool of spare nodes, which serves insertions without
 * asking the heap; and the node blocks, which must live as long as a node in them is used.
 * FailNthAllocation makes a chosen allocation fail, which also proves whether one took place; 0
 * ends that.
 */
#include "Contara/IRecListImp.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ContaraFixtures.h"
#include "Contara/TNodeList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "ListDifferential.h"

namespace Contara::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Node = IRecList::Node;

// Reads through memcpy, so the alignment and type of the raw record bytes do not matter. From a
// larger record it takes the first four bytes, which is the key of the Keyed structs below.
int32_t IntOf(const void* record) {
  int32_t value = 0;
  std::memcpy(&value, record, sizeof value);
  return value;
}

// Tells ListDifferential how to drive this kind of list: how to make one, how to pass a value in
// and read it back, and which callbacks fit its operations. The record is the value itself, so Arg
// passes an address to copy from, which must stay good during the call.
struct RecListAdapter {
  using List = IRecList;
  static constexpr bool kIsPointerList = false;
  static constexpr uint32_t kPoolingOption = 1;

  static IRecList* Make() { return new IRecListImp(sizeof(int32_t)); }
  static const void* Arg(const int32_t& value) { return &value; }
  static int32_t Value(const void* record) { return IntOf(record); }
  // Sign is needed here: an answer of -2 makes InsertSorted insert nothing, and a plain difference
  // of keys could come to that.
  static int32_t SortedInsert(const void* newRecord, const void* record, const void*, int32_t) {
    return Sign(SortKey(IntOf(newRecord)) - SortKey(IntOf(record)));
  }
  // A plain difference will do for Sort, which goes by whether the answer is below, at or above
  // zero.
  static int32_t Compare(const void* first, const void* second, void*) {
    return SortKey(IntOf(first)) - SortKey(IntOf(second));
  }
  static int32_t Match(const void* record, const void* key, const void*) {
    return IntOf(record) == *static_cast<const int32_t*>(key) ? 0 : 1;
  }
  static int32_t FindIndex(IRecList* list, int32_t value, uint32_t* index) {
    return list->FindIndex(&Match, nullptr, &value, index);
  }
  static void LogClear(void* record, Node*, void* user) {
    static_cast<std::vector<int32_t>*>(user)->push_back(IntOf(record));
  }
};

// Answers the sign of (new - existing), comparing int32_t records.
int32_t SignOfDifference(const void* newRecord, const void* record, const void*, int32_t) {
  // Answers the sign and not the difference: for 1 against an existing 3 the difference is -2,
  // which InsertSorted takes as a refusal, while -1 puts the new record before the 3. With 0 the
  // new record goes behind its equal.
  return Sign(IntOf(newRecord) - IntOf(record));
}

TEST(IRecListModel, RandomOperationsMatchStdList) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    // The seeds are fixed so that a failing run can be repeated, and the trace names the one that
    // failed.
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    ListDifferential<RecListAdapter>(seed).Run(3000);
  }
}

// -- Object model ------------------------------------------------------------------

TEST(IRecListCastTo, AnswersItsInterfaceAndDelegatesOthers) {
  Owned<IRecList> list = MakeIntList();
  EXPECT_EQ(list->CastTo(&IRecListImp::ClassID), static_cast<void*>(list.get()));
  EXPECT_NE(list->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
  // A class ID is passed as the address of a variable, and TForeignRecList below tells IDs apart
  // by that address, so a variable of its own makes an ID this list does not know.
  static const char* const kOther = "Other";
  EXPECT_EQ(list->CastTo(&kOther), nullptr);
}

// -- Options and pool ------------------------------------------------------------------

TEST(IRecListOptions, RecordSizeZeroIsTakenAsFourUntilSetExplicitly) {
  Owned<IRecList> list(new IRecListImp(0));
  int32_t size = -1;
  EXPECT_EQ(list->GetOption(0, &size), kOk);
  EXPECT_EQ(size, 4);
  // The constructor replaces 0 by 4, whereas the option takes 0 as it is. Such a list still has
  // nodes to count, but no record bytes, so copying one answers kOk and writes nothing.
  EXPECT_EQ(list->SetOption(0, 0), kOk);
  EXPECT_EQ(list->GetOption(0, &size), kOk);
  EXPECT_EQ(size, 0);
  Node* node = nullptr;
  EXPECT_EQ(list->Append(nullptr, &node), kOk);
  EXPECT_EQ(list->CheckCount(1, 1), kOk);
  int32_t untouched = 77;
  EXPECT_EQ(list->CopyDataEx(node, &untouched), kOk); // no record bytes to copy
  EXPECT_EQ(untouched, 77);
}

TEST(IRecListOptions, UnknownOptionsAndNullValueAnswerInvalidArg) {
  Owned<IRecList> list = MakeIntList();
  int32_t value = 5;
  // A refused option still sets the value to 0, so the 5 is lost. Further down, option 2 is the
  // limit of the spare pool, 64, and option 1 the pooling switch, which is off in a new list.
  EXPECT_EQ(list->GetOption(3, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(list->GetOption(0, nullptr), kInvalidArg);
  EXPECT_EQ(list->SetOption(3, 1), kInvalidArg);
  EXPECT_EQ(list->GetOption(2, &value), kOk);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(list->GetOption(1, &value), kOk);
  EXPECT_EQ(value, 0);
}

TEST(IRecListOptions, RecordSizeChangesOnlyWhileEmptyAndEmptiesThePool) {
  Owned<IRecList> list = MakeIntList({1});
  ASSERT_EQ(list->SetOption(1, 1), kOk);
  // The node in the list was made for a 4-byte record, so a size of 8 has to be refused while it
  // is there.
  EXPECT_EQ(list->SetOption(0, 8), kFailed);
  int32_t size = 0;
  list->GetOption(0, &size);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(IntsOf(list.get()), std::vector<int32_t>{1});

  ASSERT_EQ(list->Clear(0), kOk); // one spare node pooled now
  EXPECT_EQ(list->SetOption(0, 8), kOk);
  list->GetOption(0, &size);
  EXPECT_EQ(size, 8);
  // The spare 4-byte node is gone: the next node must come from the heap.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(list->Append(nullptr, nullptr), kOutOfMemory);
  Fundal::FailNthAllocation(0);
}

TEST(IRecListPool, KeepsAtMostTheLimitOfSpareNodesAndPoolingOffFreesThem) {
  Owned<IRecList> list = MakeIntList();
  ASSERT_EQ(list->SetOption(1, 1), kOk);
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(list->Append(&i, nullptr), kOk);
  // Of the 100 removed nodes 64 stay in the pool, its limit, and the other 36 do not.
  ASSERT_EQ(list->RemoveRange(0, kNone, 0), kOk);

  // 64 appends are served by spare nodes; the 65th needs the heap, which is made to fail.
  Fundal::FailNthAllocation(1);
  for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(list->Append(nullptr, nullptr), kOk) << i;
  EXPECT_EQ(list->Append(nullptr, nullptr), kOutOfMemory);
  Fundal::FailNthAllocation(0);

  ASSERT_EQ(list->Clear(0), kOk); // 64 spare nodes again
  // Switching pooling off has to empty the pool at once; otherwise the append below would find a
  // spare node and answer kOk.
  EXPECT_EQ(list->SetOption(1, 0), kOk);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(list->Append(nullptr, nullptr), kOutOfMemory);
  Fundal::FailNthAllocation(0);
}

TEST(IRecListPool, NodeTakenFromThePoolIsZeroFilled) {
  // The pattern differs from zero in each byte, so anything left over from the old record would
  // show after Append(nullptr), which stores a record of zeros.
  Owned<IRecList> list = MakeIntList({0x5A5A5A5A});
  ASSERT_EQ(list->SetOption(1, 1), kOk);
  ASSERT_EQ(list->RemoveRange(0, 1, 0), kOk);
  Fundal::FailNthAllocation(1); // proves the node is the pooled one
  EXPECT_EQ(list->Append(nullptr, nullptr), kOk);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(IntsOf(list.get()), std::vector<int32_t>{0});
}

// -- Node storage ------------------------------------------------------------------

// A list built by appends lies in memory in its order, whatever the record size, and every record is
// aligned as a heap block would be.
TEST(IRecListStorage, AppendedNodesLieInOrderWithAlignedRecords) {
  for (uint32_t size : {1u, 4u, 12u, 24u, 40u, 100u}) {
    SCOPED_TRACE(::testing::Message() << "record size " << size);
    Owned<IRecList> list(new IRecListImp(size));
    for (int i = 0; i < 500; ++i) ASSERT_EQ(list->Append(nullptr, nullptr), kOk);
    const auto nodes = NodesOf(list.get());
    const auto at = [&](size_t i) { return reinterpret_cast<uintptr_t>(nodes[i]); };
    // The first pair of nodes sets the stride, and a step into another block may differ from it.
    // At least 480 of the 499 steps must match, which leaves room for 19 such changes.
    size_t inStride = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      void* record = nullptr;
      list->GetDataEx(nodes[i], &record);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(std::max_align_t), 0u) << i;
      if (i > 0 && at(i) - at(i - 1) == at(1) - at(0)) ++inStride;
    }
    EXPECT_GE(inStride, nodes.size() - 20);
  }
}

// Records appended into reserved room (of the list's own or of a region) lie in one block and read
// back as any; the allocation hook is still asked once per record, so failures answer as before.
TEST(IRecListStorage, ReservedRecordsLieInOneBlockAndStillAskTheHook) {
  // Declared before the loop and so destroyed after the lists whose nodes may lie in it.
  TNodeRegion region;
  for (TNodeRegion* from : {static_cast<TNodeRegion*>(nullptr), &region}) {
    Owned<IRecList> list = MakeIntList({1});
    // Room for 300 records, which the values 2 to 301 fill exactly.
    ReserveRecords(list.get(), 300, from);
    std::vector<int32_t> expected{1};
    for (int32_t value = 2; value <= 301; ++value) {
      ASSERT_EQ(list->Append(&value, nullptr), kOk);
      expected.push_back(value);
    }
    const auto nodes = NodesOf(list.get());
    const auto at = [&](size_t i) { return reinterpret_cast<uintptr_t>(nodes[i]); };
    // Starts at 2 because node 0, the record 1, was made before the room was reserved and may lie
    // elsewhere. Nodes 1 and 2 give the stride.
    for (size_t i = 2; i < nodes.size(); ++i) ASSERT_EQ(at(i) - at(i - 1), at(2) - at(1)) << i;
    Fundal::FailNthAllocation(1);
    const int32_t refused = 0;
    EXPECT_EQ(list->Append(&refused, nullptr), kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(IntsOf(list.get()), expected);
  }
}

// A list of another implementation, as the record helpers see it: it does not answer as this library's.
class TForeignRecList final : public IRecListImp {
public:
  using IRecListImp::IRecListImp;
  // Hides just the one ID. Storage and list behaviour are inherited, so a difference between the
  // two runs below comes from the way AppendRecordToFill picks for the list.
  void* CastTo(Fundal::ClassIdRef classId) override {
    return classId == &IRecListImp::ClassID ? nullptr : IRecListImp::CastTo(classId);
  }
};

// A record appended for the caller to fill takes the last place with its node, the cache stays, and
// a failed allocation leaves the list and `out` as they were; a list of another implementation gets
// an ordinary zero-filled append.
TEST(IRecListAppendToFill, TakesTheLastPlaceAndFailsWithoutAChange) {
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another implementation" : "this library's list");
    Owned<IRecList> list(foreign ? new TForeignRecList(sizeof(int32_t)) : new IRecListImp(sizeof(int32_t)));
    for (const int32_t value : {1, 3}) ASSERT_EQ(list->Append(&value, nullptr), kOk);
    // A pooled node with a record in it shows whether the append clears.
    ASSERT_EQ(list->SetOption(1, 1), kOk);
    const int32_t stale = 0x5A5A5A5A;
    ASSERT_EQ(list->Append(&stale, nullptr), kOk);
    // The removed node goes to the pool with its old bytes, and the append below takes it. That
    // leaves the pool empty, so the second append has to allocate and can be made to fail.
    ASSERT_EQ(list->RemoveRange(2, 1, 0), kOk);
    Node* cached = nullptr;
    ASSERT_EQ(list->Get(0, &cached), kOk);

    Node* node = nullptr;
    void* record = AppendRecordToFill(list.get(), &node);
    ASSERT_NE(record, nullptr);
    // Zeros are checked for the other implementation alone. In this library's list the new record
    // may still hold old bytes, so the caller has to write all of it.
    if (foreign) {
      EXPECT_EQ(IntOf(record), 0);
    }
    const int32_t seven = 7;
    std::memcpy(record, &seven, sizeof seven);
    EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3, 7}));
    EXPECT_EQ(NodesOf(list.get()).back(), node);
    void* data = nullptr;
    ASSERT_EQ(list->GetDataEx(node, &data), kOk);
    EXPECT_EQ(data, record);
    EXPECT_EQ(LastAccessOf(list.get()).node, cached);
    EXPECT_EQ(LastAccessOf(list.get()).index, 0u);

    // A variable's own address serves as a pointer that is neither null nor a node. It is compared
    // but not followed, and shows whether a call wrote to its out-argument.
    Node* sentinel = reinterpret_cast<Node*>(&sentinel);
    Node* out = sentinel;
    Fundal::FailNthAllocation(1);
    EXPECT_EQ(AppendRecordToFill(list.get(), &out), nullptr);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3, 7}));
    EXPECT_EQ(LastAccessOf(list.get()).node, cached);
  }
  EXPECT_EQ(AppendRecordToFill(nullptr), nullptr);
}

// A removed node's memory serves the next insertion, pooling off.
TEST(IRecListStorage, RemovedNodeIsReusedWithinTheList) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  Node* middle = NodesOf(list.get())[1];
  // After RemoveNode the handle is dead: the same address comes back below as the node of record
  // 9. RemoveLink is the call that leaves a node usable.
  ASSERT_EQ(list->RemoveNode(middle, 0), kOk);
  Node* fresh = nullptr;
  const int32_t nine = 9;
  ASSERT_EQ(list->Append(&nine, &fresh), kOk);
  EXPECT_EQ(fresh, middle);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3, 9}));
}

// The moved nodes live in the other list's node blocks: they must outlive that list (ASan), and the
// other list keeps as many spare nodes as it had.
TEST(IRecListStorage, ConcatenatedNodesOutliveTheOtherListWhichKeepsItsPool) {
  Owned<IRecList> list = MakeIntList({1});
  for (int round = 0; round < 3; ++round) {
    // This list dies at the end of each round while the nodes it gave away live on, so the
    // receiving list must keep their blocks alive.
    Owned<IRecList> other = MakeIntList({7, 8, 9});
    ASSERT_EQ(other->SetOption(1, 1), kOk);
    const int32_t spare = 5;
    ASSERT_EQ(other->Append(&spare, nullptr), kOk);
    ASSERT_EQ(other->RemoveRange(3, 1, 0), kOk); // one spare node pooled
    ASSERT_EQ(list->Concat(other.get()), kOk);
    Fundal::FailNthAllocation(1); // served by a spare node, so the heap is not asked
    EXPECT_EQ(other->Append(&spare, nullptr), kOk);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(IntsOf(other.get()), std::vector<int32_t>{5});
  }
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 7, 8, 9, 7, 8, 9, 7, 8, 9}));
  ASSERT_EQ(list->RemoveRange(1, 3, 0), kOk); // freed into the adopted blocks, then reused
  for (int32_t value : {4, 5, 6}) ASSERT_EQ(list->Append(&value, nullptr), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 7, 8, 9, 7, 8, 9, 4, 5, 6}));
}

// A node taken out of a list (unlinked, or in a chain handed out) stays valid while that list lives, also
// when another list has taken the list's remaining nodes with Concat and has gone since; the list goes on
// working and gives the nodes back when it goes (ASan sees an early free, LeakSanitizer a late one).
TEST(IRecListStorage, NodesTakenOutOfAListOutliveTheListThatConcatenatedIt) {
  enum class Way { kRemoveLink, kReleaseControl };
  for (const Way way : {Way::kRemoveLink, Way::kReleaseControl}) {
    SCOPED_TRACE(way == Way::kRemoveLink ? "RemoveLink" : "ReleaseControl");
    Owned<IRecList> list = MakeIntList({1, 2, 3, 4});
    Node* kept = NodesOf(list.get())[1];
    if (way == Way::kRemoveLink) {
      ASSERT_EQ(list->RemoveLink(kept), kOk);
    } else {
      Node *first = nullptr, *last = nullptr;
      ASSERT_EQ(list->ReleaseControl(&first, &last), kOk);
      // ReleaseControl emptied the list, so 1, 3 and 4 are appended again. Both ways then enter
      // the loop with the same records and with the node of 2 outside the list.
      for (int32_t value : {1, 3, 4}) ASSERT_EQ(list->Append(&value, nullptr), kOk);
    }
    for (int generation = 0; generation < 3; ++generation) {
      Owned<IRecList> taker = MakeIntList({9});
      ASSERT_EQ(taker->Concat(list.get()), kOk);
      EXPECT_EQ(IntsOf(taker.get()), (std::vector<int32_t>{9, 1, 3, 4}));
      // The taker goes together with the nodes it took. The kept node was made by the same list,
      // so reading 2 from it below shows that the blocks it needs are still there.
      taker.reset();
      int32_t value = 0;
      EXPECT_EQ(list->CopyDataEx(kept, &value), kOk);
      EXPECT_EQ(value, 2);
      for (int32_t again : {1, 3, 4}) ASSERT_EQ(list->Append(&again, nullptr), kOk);
      // Another node taken out in each round, whose blocks the next taker shares as well.
      ASSERT_EQ(list->RemoveLink(NodesOf(list.get())[0]), kOk);
      // value is 2 from the copy above. The list goes from {3, 4} to {2, 3, 4}, back to {3, 4} and
      // on to {1, 3, 4}, so each round starts with the same records.
      ASSERT_EQ(list->Prepend(&value, nullptr), kOk);
      ASSERT_EQ(list->RemoveNode(NodesOf(list.get())[0], 0), kOk);
      const int32_t one = 1;
      ASSERT_EQ(list->Prepend(&one, nullptr), kOk);
    }
    int32_t value = 0;
    EXPECT_EQ(list->CopyDataEx(kept, &value), kOk);
    EXPECT_EQ(value, 2);
  }
}

// Keeping the unlinked nodes of the other list costs Concat one allocation: when it fails, both lists
// stay as they were, pooled spare nodes included.
TEST(IRecListStorage, ConcatThatCannotKeepUnlinkedNodesChangesNothing) {
  Owned<IRecList> list = MakeIntList({1});
  Owned<IRecList> other = MakeIntList({7, 8, 9, 6});
  ASSERT_EQ(other->SetOption(1, 1), kOk);
  ASSERT_EQ(other->RemoveNode(NodesOf(other.get())[3], 0), kOk); // one spare node pooled
  Node* kept = NodesOf(other.get())[1];
  // Unlinking 8 before the join is what makes Concat allocate. The other list now has 7 and 9
  // linked, 6 as a spare node and 8 outside.
  ASSERT_EQ(other->RemoveLink(kept), kOk);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(list->Concat(other.get()), kOutOfMemory);
  Fundal::FailNthAllocation(1); // served by the spare node: the heap is not asked
  const int32_t five = 5;
  EXPECT_EQ(other->Append(&five, nullptr), kOk);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(IntsOf(list.get()), std::vector<int32_t>{1});
  EXPECT_EQ(IntsOf(other.get()), (std::vector<int32_t>{7, 9, 5}));
  // The same call succeeds once memory is there, so the failed one left nothing half done. The
  // node of 8 can still be read through the other list, although 7 and 9 have moved away.
  EXPECT_EQ(list->Concat(other.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 7, 9, 5}));
  EXPECT_EQ(other->IsEmpty(), kOk);
  int32_t value = 0;
  EXPECT_EQ(other->CopyDataEx(kept, &value), kOk);
  EXPECT_EQ(value, 8);
}

// -- Insertion ------------------------------------------------------------------

TEST(IRecListInsert, PositionsOutArgumentAndCache) {
  struct InsertCase {
    const char* name;
    uint32_t index;
    int32_t code;
    std::vector<int32_t> after;
    uint32_t cacheIndex; // kNone: no cache
  };
  // An insertion in the middle leaves the cache at the new index, while one at the head or at the
  // count sets none. The count itself is a valid index and appends; one more is refused and sets
  // the out-argument to null.
  const InsertCase kCases[] = {// the list starts as {1, 2, 3}; insert 9
                               {"AtHead", 0, kOk, {9, 1, 2, 3}, kNone},
                               {"InMiddle", 2, kOk, {1, 2, 9, 3}, 2},
                               {"AtCountAppends", 3, kOk, {1, 2, 3, 9}, kNone},
                               {"PastCount", 4, kInvalidArg, {1, 2, 3}, kNone}};
  for (const InsertCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Owned<IRecList> list = MakeIntList({1, 2, 3});
    const int32_t nine = 9;
    Node* out = reinterpret_cast<Node*>(&out);
    EXPECT_EQ(list->Insert(&nine, c.index, &out), c.code);
    EXPECT_EQ(IntsOf(list.get()), c.after);
    if (c.code == kOk) {
      EXPECT_EQ(out, NodesOf(list.get())[c.index]);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(LastAccessOf(list.get()).index, c.cacheIndex);
  }
}

TEST(IRecListInsertEx, NullNodePrependsLastNodeAppendsOtherwiseAfter) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  const auto nodes = NodesOf(list.get());
  const int32_t values[] = {7, 8, 9};
  // The handles were read before the insertions and stay good through them: nodes[0] is still the
  // record 1 after 8 has gone in front of it, so 9 lands behind the 1.
  EXPECT_EQ(list->InsertEx(&values[0], nodes[2], nullptr), kOk);
  EXPECT_EQ(list->InsertEx(&values[1], nullptr, nullptr), kOk);
  EXPECT_EQ(list->InsertEx(&values[2], nodes[0], nullptr), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{8, 1, 9, 2, 3, 7}));
}

TEST(IRecListInsertSorted, EqualRecordsGoAfterExistingOnes) {
  struct Keyed {
    int32_t key;
    int32_t sequence;
  };
  Owned<IRecList> list(new IRecListImp(sizeof(Keyed)));
  // 3 goes in first, 1 before it, 2 between them and the second 2 behind its equal. The keys then
  // read 1, 2, 2, 3 and the sequences 1, 2, 3, 0.
  for (Keyed k : {Keyed{3, 0}, Keyed{1, 1}, Keyed{2, 2}, Keyed{2, 3}}) {
    Node* out = nullptr;
    ASSERT_EQ(list->InsertSorted(&k, &SignOfDifference, nullptr, &out), kOk);
    Keyed stored{};
    list->CopyDataEx(out, &stored);
    EXPECT_EQ(stored.sequence, k.sequence);
  }
  std::vector<int32_t> sequences;
  for (Node* node : NodesOf(list.get())) {
    Keyed k{};
    list->CopyDataEx(node, &k);
    sequences.push_back(k.sequence);
  }
  EXPECT_EQ(sequences, (std::vector<int32_t>{1, 2, 3, 0}));
}

TEST(IRecListInsertSorted, EmptyListAppendsWithoutAskingAndMinusTwoInsertsNothing) {
  // Static because the lambda may capture nothing if it is to convert to a plain function pointer.
  // It is reset at once, since the value would survive into a repeated run in the same process.
  static int calls = 0;
  calls = 0;
  auto refuse = [](const void*, const void*, const void*, int32_t) -> int32_t {
    ++calls;
    return -2;
  };
  Owned<IRecList> list = MakeIntList();
  const int32_t five = 5;
  // There is no record to compare with, so the first one goes in even under a procedure that
  // refuses everything.
  EXPECT_EQ(list->InsertSorted(&five, refuse, nullptr, nullptr), kOk);
  EXPECT_EQ(calls, 0);
  Node* out = reinterpret_cast<Node*>(&out);
  EXPECT_EQ(list->InsertSorted(&five, refuse, nullptr, &out), kNo);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(IntsOf(list.get()), std::vector<int32_t>{5});
  EXPECT_EQ(list->InsertSorted(&five, nullptr, nullptr, &out), kInvalidArg);
}

TEST(IRecListInsertSorted, PassesTheLastFlag) {
  static std::vector<int32_t> flags;
  flags.clear();
  // An answer of 1 means further on, so the procedure is asked about each record in turn. At the
  // third the flag is 1, and going on from there appends.
  auto after = [](const void*, const void*, const void*, int32_t isLast) -> int32_t {
    flags.push_back(isLast);
    return 1;
  };
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  const int32_t four = 4;
  EXPECT_EQ(list->InsertSorted(&four, after, nullptr, nullptr), kOk);
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 3, 4}));
}

// Every inserting operation answers 30 with the list unchanged; only Append keeps its out-argument.
TEST(IRecListAllocation, FailedInsertionsLeaveTheListUnchanged) {
  struct FailCase {
    const char* name;
    int32_t (*insert)(IRecList*, Node** out);
    bool outKept;
  };
  // Static, so the lambdas below can use it without a capture and stay convertible to plain
  // function pointers.
  static const int32_t kNine = 9;
  const FailCase kCases[] = {
      {"Append", [](IRecList* l, Node** o) { return l->Append(&kNine, o); }, true},
      {"Prepend", [](IRecList* l, Node** o) { return l->Prepend(&kNine, o); }, false},
      {"InsertEx", [](IRecList* l, Node** o) { return l->InsertEx(&kNine, NodesOf(l)[0], o); }, false},
      {"InsertExAtLast", [](IRecList* l, Node** o) { return l->InsertEx(&kNine, NodesOf(l)[2], o); }, false},
      {"Insert", [](IRecList* l, Node** o) { return l->Insert(&kNine, 1, o); }, false},
      {"InsertAtCount", [](IRecList* l, Node** o) { return l->Insert(&kNine, 3, o); }, false},
      {"InsertSorted",
       [](IRecList* l, Node** o) { return l->InsertSorted(&kNine, &SignOfDifference, nullptr, o); }, false},
      {"InsertSortedMiddle",
       [](IRecList* l, Node** o) {
         // 2 belongs before the 3, whereas 9 runs past the last record, so the two InsertSorted
         // rows meet the failed allocation at different places.
         const int32_t two = 2;
         return l->InsertSorted(&two, &SignOfDifference, nullptr, o);
       },
       false},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Owned<IRecList> list = MakeIntList({1, 3, 5});
    Node* cached = nullptr;
    // Puts the cache at index 1 for the failing call to disturb. A Prepend that works would shift
    // it to 2, so the new node has to be obtained before the cache or a link is touched.
    list->Get(1, &cached);
    Node* sentinel = reinterpret_cast<Node*>(&sentinel);
    Node* out = sentinel;
    Fundal::FailNthAllocation(1);
    EXPECT_EQ(c.insert(list.get(), &out), kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(out, c.outKept ? sentinel : nullptr);
    EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(LastAccessOf(list.get()).index, 1u);
    EXPECT_EQ(LastAccessOf(list.get()).node, cached);
  }
}

// -- Indexed access and the cache ------------------------------------------------------

TEST(IRecListWalk, StartsFromTheNearestNodeWithTheDocumentedTies) {
  struct WalkCase {
    const char* name;
    uint32_t count;
    bool hasCache;
    uint32_t cacheIndex;
    uint32_t index;
    TListWalkPlan plan;
  };
  using enum EListWalkOrigin;
  // A plan is the origin, the number of steps and whether they go forward. Index 6 of 10 is 4
  // steps from the cache at 2 but 9 - 6 = 3 from the last node. Index 4 is 4 steps from both the
  // first node and the cache at 8, and the first node wins; index 5 of 11 is 5 from either end and
  // starts at the first too.
  const WalkCase kCases[] = {
      {"NoCacheNearHead", 100, false, 0, 5, {kFirst, 5, true}},
      {"ForwardFromCache", 100, true, 5, 7, {kCache, 2, true}},
      {"BackFromLast", 100, true, 7, 95, {kLast, 4, false}},
      {"BackFromCache", 100, true, 95, 90, {kCache, 5, false}},
      {"CacheItself", 100, true, 90, 90, {kCache, 0, true}},
      {"TieAfterCacheGoesBackFromLast", 10, true, 2, 6, {kLast, 3, false}},
      {"TieBeforeCacheGoesFromFirst", 10, true, 8, 4, {kFirst, 4, true}},
      {"NoCacheNearTail", 100, false, 0, 98, {kLast, 1, false}},
      {"NoCacheTieFromFirst", 11, false, 0, 5, {kFirst, 5, true}},
  };
  for (const WalkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanListWalk(c.count, c.hasCache, c.cacheIndex, c.index), c.plan);
  }
}

TEST(IRecListGet, FindsTheRightNodeFromEveryOriginAndMovesTheCache) {
  Owned<IRecList> list = MakeIntList();
  for (int32_t i = 0; i < 100; ++i) list->Append(&i, nullptr);
  const auto nodes = NodesOf(list.get());
  // The order matters, as each Get moves the cache that the next may start from: 7 lies just
  // behind the cache at 5, 95 is nearer to the last node, and 90 lies just before the cache at 95.
  for (uint32_t index : {5u, 7u, 95u, 90u, 0u, 99u, 50u, 49u, 51u}) {
    SCOPED_TRACE(index);
    Node* node = nullptr;
    ASSERT_EQ(list->Get(index, &node), kOk);
    EXPECT_EQ(node, nodes[index]);
    EXPECT_EQ(LastAccessOf(list.get()).index, index);
    EXPECT_EQ(LastAccessOf(list.get()).node, nodes[index]);
  }
}

TEST(IRecListGet, EmptyListAnswersInvalidArgWithNullWhileGetFirstAnswersOk) {
  Owned<IRecList> list = MakeIntList();
  Node* node = reinterpret_cast<Node*>(&node);
  EXPECT_EQ(list->Get(0, &node), kInvalidArg);
  EXPECT_EQ(node, nullptr);
  node = reinterpret_cast<Node*>(&node);
  // An empty list is no failure for GetFirst, which answers kOk, so the caller has to test the
  // node. Get has no valid index there and refuses even 0.
  EXPECT_EQ(list->GetFirst(&node), kOk);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(list->Get(0, nullptr), kInvalidArg);
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
}

TEST(IRecListPrepend, ShiftsAHeldCacheIndexOnSameNode) {
  Owned<IRecList> list = MakeIntList({0, 1, 2, 3, 4, 5});
  Node* cached = nullptr;
  list->Get(4, &cached);
  const int32_t value = 9;
  // The cached node moves from index 4 to 5. If the index stayed at 4, a later walk from the cache
  // would end one node off.
  EXPECT_EQ(list->Prepend(&value, nullptr), kOk);
  EXPECT_EQ(LastAccessOf(list.get()).index, 5u);
  EXPECT_EQ(LastAccessOf(list.get()).node, cached);
}

// -- Removal ------------------------------------------------------------------

TEST(IRecListRemoveRange, CountsStartsAndClearCalls) {
  struct RangeCase {
    const char* name;
    uint32_t start;
    uint32_t count;
    int32_t code;
    std::vector<int32_t> after;
    std::vector<int32_t> cleared;
  };
  // A count of kNone and a count past the end both stop at the last record. Even the row that
  // removes nothing answers kOk and loses the cache, while the refused start keeps it at 3.
  const RangeCase kCases[] = {// the list starts as {1, 2, 3, 4}, a cache at index 3
                              {"ToTheEnd", 1, kNone, kOk, {1}, {2, 3, 4}},
                              {"Two", 1, 2, kOk, {1, 4}, {2, 3}},
                              {"PastTheEnd", 2, 9, kOk, {1, 2}, {3, 4}},
                              {"None", 1, 0, kOk, {1, 2, 3, 4}, {}},
                              {"StartAtCount", 4, 1, kInvalidArg, {1, 2, 3, 4}, {}}};
  for (const RangeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearLog log;
    Owned<IRecList> list = MakeIntList({1, 2, 3, 4});
    list->SetClearProc(&ClearLog::Record, &log);
    Node* node = nullptr;
    list->Get(3, &node);
    // The last argument asks for the clear procedure on each removed record.
    EXPECT_EQ(list->RemoveRange(c.start, c.count, 1), c.code);
    EXPECT_EQ(IntsOf(list.get()), c.after);
    EXPECT_EQ(log.records, c.cleared);
    EXPECT_EQ(LastAccessOf(list.get()).index, c.code == kOk ? kNone : 3u);
  }
}

TEST(IRecListRemoveLink, LeavesTheNodeToTheCallerWithItsRecord) {
  ClearLog log;
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  list->SetClearProc(&ClearLog::Record, &log);
  Node* middle = NodesOf(list.get())[1];
  EXPECT_EQ(list->RemoveLink(middle), kOk);
  EXPECT_EQ(list->RemoveLink(nullptr), kInvalidArg);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3}));
  Node* link = reinterpret_cast<Node*>(&link);
  // Both links are null afterwards, so the node no longer leads into the list; a caller who needs
  // its neighbours has to fetch them before the unlinking.
  list->GetNext(middle, &link);
  EXPECT_EQ(link, nullptr);
  list->GetPrev(middle, &link);
  EXPECT_EQ(link, nullptr);
  int32_t value = 0;
  list->CopyDataEx(middle, &value);
  EXPECT_EQ(value, 2);
  Node* fresh = nullptr;
  ASSERT_EQ(list->Append(nullptr, &fresh), kOk); // the unlinked node is not handed out again
  EXPECT_NE(fresh, middle);
  list->CopyDataEx(middle, &value);
  EXPECT_EQ(value, 2);
  list.reset();
  // The log holds what was still linked at the end: 1, 3 and the zeros of the empty append. 2 is
  // absent, so whatever an unlinked record owns is for the caller to free.
  EXPECT_EQ(log.records, (std::vector<int32_t>{1, 3, 0})); // never cleared by the list
}

TEST(IRecListRemoveNode, CachedNodeHandsTheCacheOnOrBack) {
  struct CacheCase {
    const char* name;
    uint32_t cached;
    uint32_t removed;
    uint32_t cacheAfter;
    int32_t cachedValueAfter;
  };
  // When 11 goes, its follower 12 takes over index 1; when 12 goes, there is no follower and the
  // cache steps back to 11. Removing a node other than the cached one drops the cache, even at
  // index 0, which a later removal does not shift.
  const CacheCase kCases[] = {// the list starts as {10, 11, 12}
                              {"ToFollower", 1, 1, 1, 12},
                              {"LastToPredecessor", 2, 2, 1, 11},
                              {"OtherNodeDrops", 0, 1, kNone, 0}};
  for (const CacheCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Owned<IRecList> list = MakeIntList({10, 11, 12});
    Node* node = nullptr;
    list->Get(c.cached, &node);
    EXPECT_EQ(list->RemoveNode(NodesOf(list.get())[c.removed], 1), kOk);
    const LastAccess access = LastAccessOf(list.get());
    EXPECT_EQ(access.index, c.cacheAfter);
    if (c.cacheAfter != kNone) {
      int32_t value = 0;
      list->CopyDataEx(const_cast<Node*>(static_cast<const Node*>(access.node)), &value);
      EXPECT_EQ(value, c.cachedValueAfter);
    }
  }
  Owned<IRecList> single = MakeIntList({1});
  Node* only = nullptr;
  single->Get(0, &only);
  // The one node has neither follower nor predecessor, so the cache has to become empty instead of
  // naming a removed node.
  EXPECT_EQ(single->RemoveNode(only, 0), kOk);
  EXPECT_EQ(LastAccessOf(single.get()).index, kNone);
}

// -- Search ------------------------------------------------------------------

int32_t MatchInt(const void* record, const void* key, const void*) {
  return IntOf(record) == *static_cast<const int32_t*>(key) ? 0 : 1;
}

TEST(IRecListFindCustom, MinusTwoStopsWithOkAndNoNode) {
  Owned<IRecList> list = MakeIntList({1, 2});
  auto stop = [](const void*, const void*, const void*) -> int32_t { return -2; };
  uint32_t index = 0;
  Node* node = reinterpret_cast<Node*>(&node);
  // A search ended by -2 answers kOk just as a hit does, so the code alone does not say that
  // something was found. The caller has to look at the node or the index.
  EXPECT_EQ(list->FindCustom(nullptr, stop, nullptr, &index, &node), kOk);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(index, kNone);
  const int32_t two = 2;
  EXPECT_EQ(list->FindCustom(&two, &MatchInt, nullptr, &index, &node), kOk);
  EXPECT_EQ(index, 1u);
  // A hit moves the cache here, unlike in Find and FindIndex, whose tests below find it where it
  // was.
  EXPECT_EQ(LastAccessOf(list.get()).index, 1u);
  const int32_t three = 3;
  EXPECT_EQ(list->FindCustom(&three, &MatchInt, nullptr, &index, &node), kNo);
  EXPECT_EQ(index, kNone);
  EXPECT_EQ(list->FindCustom(&three, nullptr, nullptr, &index, &node), kInvalidArg);
}

TEST(IRecListFindIndex, CachedMatchWinsOverAnEarlierOne) {
  Owned<IRecList> list = MakeIntList({7, 1, 7});
  Node* node = nullptr;
  list->Get(2, &node);
  int32_t seven = 7;
  uint32_t index = 0;
  // The cached node is tried first, so the answer is a match but not always the first one: 2 here,
  // although index 0 matches too. With the cache on the record 1, which does not match, the answer
  // is 0.
  EXPECT_EQ(list->FindIndex(&MatchInt, nullptr, &seven, &index), kOk);
  EXPECT_EQ(index, 2u);
  list->Get(1, &node);
  EXPECT_EQ(list->FindIndex(&MatchInt, nullptr, &seven, &index), kOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(LastAccessOf(list.get()).index, 1u); // not moved by the search
  EXPECT_EQ(list->FindIndex(&MatchInt, nullptr, &seven, nullptr), kInvalidArg);
  EXPECT_EQ(list->FindIndex(nullptr, nullptr, &seven, &index), kInvalidArg);
}

TEST(IRecListFind, PassesKeyFirstAndLeavesTheCache) {
  Owned<IRecList> list = MakeIntList({4, 5, 6});
  // The key comes first and is not const, the reverse of the procedures for FindCustom and
  // FindIndex, so one written for those would mix up key and record here.
  auto byKey = [](void* key, const void* record, void*) -> int32_t {
    return IntOf(record) == *static_cast<int32_t*>(key) ? 0 : 1;
  };
  int32_t five = 5;
  Node* node = nullptr;
  EXPECT_EQ(list->Find(byKey, nullptr, &five, &node), kOk);
  EXPECT_EQ(node, NodesOf(list.get())[1]);
  int32_t nine = 9;
  EXPECT_EQ(list->Find(byKey, nullptr, &nine, &node), kNo);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(list->Find(nullptr, nullptr, &nine, &node), kInvalidArg);
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
}

TEST(IRecListGetNodeIndex, NodeOfAnotherListAnswersFailed) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  Owned<IRecList> other = MakeIntList({1});
  uint32_t index = 0;
  // Both lists hold a record 1, so it is the node that counts and not its content. The index is
  // kNone after the failure, not the 0 it held before.
  EXPECT_EQ(list->GetNodeIndex(NodesOf(other.get())[0], &index), kFailed);
  EXPECT_EQ(index, kNone);
  EXPECT_EQ(list->GetNodeIndex(NodesOf(list.get())[2], &index), kOk);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(list->GetNodeIndex(nullptr, &index), kInvalidArg);
}

// -- Record data ------------------------------------------------------------------

TEST(IRecListData, OutOfRangeAndNullArguments) {
  Owned<IRecList> list = MakeIntList({1, 2});
  int32_t value = 99;
  // Two records have the indices 0 and 1, so 2 is the first one refused. The buffer is filled with
  // zeros even then, so it has to have room for a whole record whatever the index.
  EXPECT_EQ(list->CopyData(2, &value), kInvalidArg);
  EXPECT_EQ(value, 0); // zero-filled
  value = 99;
  EXPECT_EQ(list->CopyDataEx(nullptr, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(list->CopyData(1, nullptr), kInvalidArg);
  void* record = &value;
  EXPECT_EQ(list->GetData(2, &record), kInvalidArg);
  EXPECT_EQ(record, nullptr);
  record = &value;
  EXPECT_EQ(list->GetDataEx(nullptr, &record), kInvalidArg);
  EXPECT_EQ(record, nullptr);
  const int32_t five = 5;
  EXPECT_EQ(list->SetData(2, &five), kInvalidArg);
  EXPECT_EQ(list->SetData(0, nullptr), kInvalidArg);
  EXPECT_EQ(list->SetDataEx(NodesOf(list.get())[0], nullptr), kInvalidArg);
  EXPECT_EQ(list->SetDataEx(nullptr, &five), kInvalidArg);
  EXPECT_EQ(list->SetDataEx(NodesOf(list.get())[1], &five), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 5}));
}

TEST(IRecListSetData, DoesNotCallTheClearProcedure) {
  ClearLog log;
  Owned<IRecList> list = MakeIntList({1});
  list->SetClearProc(&ClearLog::Record, &log);
  const int32_t two = 2;
  // The old record is overwritten without a call, so anything it owns has to be released by the
  // caller beforehand.
  EXPECT_EQ(list->SetData(0, &two), kOk);
  EXPECT_TRUE(log.records.empty());
}

// -- Counts ------------------------------------------------------------------

TEST(IRecListCount, CheckCountAndIsEmpty) {
  Owned<IRecList> list = MakeIntList();
  EXPECT_EQ(list->CheckCount(0, 0), kOk);
  EXPECT_EQ(list->IsEmpty(), kOk);
  EXPECT_EQ(list->GetCount(nullptr), kInvalidArg);
  const int32_t one = 1;
  list->Append(&one, nullptr);
  // Both bounds belong to the range: one record is outside 0 to 0 and inside 1 to 5.
  EXPECT_EQ(list->CheckCount(0, 0), kNo);
  EXPECT_EQ(list->CheckCount(1, 5), kOk);
  EXPECT_EQ(list->IsEmpty(), kNo);
}

// -- Walks ------------------------------------------------------------------

TEST(IRecListForEach, StopsWhenTheProcedureAnswersZero) {
  static int calls = 0;
  calls = 0;
  auto stopAtOnce = [](void*, void*, Node*) -> int32_t {
    ++calls;
    return 0;
  };
  Owned<IRecList> empty = MakeIntList();
  // kNo tells that the procedure ended the walk. An empty list makes no call that could do so and
  // answers kOk.
  EXPECT_EQ(empty->ForEach(stopAtOnce, nullptr), kOk);
  EXPECT_EQ(calls, 0);
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  EXPECT_EQ(list->ForEach(stopAtOnce, nullptr), kNo);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list->ForEach(nullptr, nullptr), kInvalidArg);
}

TEST(IRecListForEach, VisitMayRemoveItsOwnNode) {
  Owned<IRecList> list = MakeIntList({1, 2, 3, 4});
  auto removeEven = [](void* record, void* user, Node* node) -> int32_t {
    // The node may be gone when the procedure returns, so the walk has to know the following one
    // before the call. Removing 4 also covers the case where the visited node is the last.
    if (IntOf(record) % 2 == 0) static_cast<IRecList*>(user)->RemoveNode(node, 0);
    return 1;
  };
  EXPECT_EQ(list->ForEach(removeEven, list.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 3}));
}

// The end is left out: from 0 to 10 appends the ten records 0 to 9.
void AppendInts(IRecList& list, int32_t from, int32_t to) {
  for (int32_t v = from; v < to; ++v) list.Append(&v, nullptr);
}

// The walk asks ahead for the memory after each node, as a list filled by appends lies; lists laid
// out otherwise (built from the front, in the middle, reordered, joined, long enough for many blocks)
// are still visited in their own order, each record once.
TEST(IRecListForEach, VisitsInListOrderWhereverTheNodesLie) {
  struct LayoutCase {
    const char* name;
    void (*build)(IRecList& list);
  };
  const LayoutCase cases[] = {
      {"Appended", [](IRecList& l) { AppendInts(l, 0, 10); }},
      {"Prepended", [](IRecList& l) { for (int32_t v = 0; v < 10; ++v) l.Prepend(&v, nullptr); }},
      {"InsertedInTheMiddle",
       [](IRecList& l) {
         // v / 2 is never above the count, which is v at this point, so no insertion is refused.
         // The first two go to the head and the later ones inside the list.
         for (int32_t v = 0; v < 10; ++v) l.Insert(&v, v / 2, nullptr);
       }},
      {"Reversed", [](IRecList& l) { AppendInts(l, 0, 10); l.Reverse(); }},
      {"SortedDescending",
       [](IRecList& l) {
         AppendInts(l, 0, 10);
         l.Sort([](const void* a, const void* b, void*) -> int32_t { return IntOf(b) - IntOf(a); }, nullptr);
       }},
      {"Joined",
       [](IRecList& l) {
         // This list ends with the lambda, before the walk begins, so the walk visits nodes whose
         // first list is gone.
         Owned<IRecList> other = MakeIntList({20, 21, 22});
         AppendInts(l, 0, 5);
         l.Concat(other.get());
       }},
      {"ManyBlocks", [](IRecList& l) { AppendInts(l, 0, 5000); }},
      {"ManyBlocksWithHoles",
       [](IRecList& l) {
         AppendInts(l, 0, 3000);
         // Leaves 1000 of the 3000 records. The 500 appended next may take freed places, so the
         // order in the list and the order in memory part; 1500 records are left to visit.
         l.RemoveRange(100, 2000, 0);
         AppendInts(l, 5000, 5500);
       }},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<IRecList> list = MakeIntList();
    c.build(*list);
    std::vector<int32_t> visited;
    auto collect = [](void* record, void* user, Node*) -> int32_t {
      static_cast<std::vector<int32_t>*>(user)->push_back(IntOf(record));
      return 1;
    };
    EXPECT_EQ(list->ForEach(collect, &visited), kOk);
    EXPECT_EQ(visited, IntsOf(list.get()));
    EXPECT_EQ(visited.size(), RecordCount(list.get()));
  }
}

// A hint for walkers over many lists: it reads nothing, so the records, their order and the last-access
// cache stay as they were; a null list is ignored.
TEST(PrefetchListHead, ChangesNoAnswer) {
  Owned<IRecList> list = MakeIntList({4, 5, 6});
  Node* cached = nullptr;
  ASSERT_EQ(list->Get(1, &cached), kOk);
  PrefetchListHead(list.get());
  PrefetchListHead(nullptr);
  Node* node = nullptr;
  uint32_t index = 0;
  EXPECT_EQ(list->GetLastAccess(&node, &index), kOk);
  EXPECT_EQ(node, cached);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{4, 5, 6}));
}

TEST(IRecListForEachEx, PassesTheSlotToEveryCall) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  // slot is the address of the caller's pointer, hence the two dereferences below. Each call
  // reaches the same total: 1 + 2 + 3 = 6.
  auto sum = [](void* record, void*, Node*, void** slot) -> int32_t {
    *static_cast<int32_t*>(*slot) += IntOf(record);
    return 1;
  };
  int32_t total = 0;
  void* slot = &total;
  EXPECT_EQ(list->ForEachEx(sum, nullptr, &slot), kOk);
  EXPECT_EQ(total, 6);
}

// -- Ordering ------------------------------------------------------------------

TEST(IRecListSort, IsStableAndKeepsHandlesAndRecordAddresses) {
  struct Keyed {
    int32_t key;
    int32_t sequence;
  };
  auto byKey = [](const void* a, const void* b, void*) -> int32_t {
    return static_cast<const Keyed*>(a)->key - static_cast<const Keyed*>(b)->key;
  };
  Owned<IRecList> list(new IRecListImp(sizeof(Keyed)));
  // Key 0 stands at position 7, key 1 at 1, 3, 6, key 2 at 2, 5 and key 3 at 0, 4, 8. A stable
  // sort keeps the order within each key, so these groups, read one after the other, are the
  // expected sequences.
  const int32_t keys[] = {3, 1, 2, 1, 3, 2, 1, 0, 3};
  std::vector<Node*> handles;
  std::vector<void*> addresses;
  for (int32_t i = 0; i < 9; ++i) {
    Keyed k{keys[i], i};
    Node* node = nullptr;
    list->Append(&k, &node);
    handles.push_back(node);
    void* record = nullptr;
    list->GetDataEx(node, &record);
    addresses.push_back(record);
  }
  EXPECT_EQ(list->Sort(byKey, nullptr), kOk);
  std::vector<int32_t> sequences;
  for (Node* node : NodesOf(list.get())) {
    Keyed k{};
    list->CopyDataEx(node, &k);
    sequences.push_back(k.sequence);
  }
  EXPECT_EQ(sequences, (std::vector<int32_t>{7, 1, 3, 6, 2, 5, 0, 4, 8}));
  // Sorting may change links but not move record bytes: each handle must still give its old
  // address and the record stored through it, since callers hold on to both.
  for (size_t i = 0; i < handles.size(); ++i) {
    void* record = nullptr;
    list->GetDataEx(handles[i], &record);
    EXPECT_EQ(record, addresses[i]);
    EXPECT_EQ(static_cast<Keyed*>(record)->sequence, static_cast<int32_t>(i));
  }
}

TEST(IRecListSort, ShortListsNeverCallTheProcedureAndNullProcedureIsRefused) {
  static int calls = 0;
  calls = 0;
  auto counting = [](const void*, const void*, void*) -> int32_t {
    ++calls;
    return 0;
  };
  Owned<IRecList> empty = MakeIntList();
  Owned<IRecList> one = MakeIntList({1});
  // Shorter than two records means nothing to compare. A counting procedure that answers 0 would
  // not change the order, so the count is what shows a needless call.
  EXPECT_EQ(empty->Sort(counting, nullptr), kOk);
  EXPECT_EQ(one->Sort(counting, nullptr), kOk);
  EXPECT_EQ(calls, 0);
  Owned<IRecList> two = MakeIntList({2, 1});
  EXPECT_EQ(two->Sort(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(IntsOf(two.get()), (std::vector<int32_t>{2, 1}));
}

TEST(IRecListSwapNodes, FirstAndLastOfTwoExchangeEnds) {
  Owned<IRecList> list = MakeIntList({1, 2});
  const auto nodes = NodesOf(list.get());
  // This pair is the hardest to relink: the two are neighbours, so their links name each other,
  // and they are both ends, so the list's first and last have to change as well.
  EXPECT_EQ(list->SwapNodes(nodes[0], nodes[1]), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{2, 1}));
  Node* end = nullptr;
  list->GetFirst(&end);
  EXPECT_EQ(end, nodes[1]);
  list->GetLast(&end);
  EXPECT_EQ(end, nodes[0]);
  EXPECT_EQ(list->SwapNodes(nodes[0], nullptr), kInvalidArg);
}

TEST(IRecListMoveToHead, FirstNodeIsNoChangeAndEmptyListIsRefused) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  Node* cached = nullptr;
  list->Get(2, &cached);
  EXPECT_EQ(list->MoveToHead(NodesOf(list.get())[0]), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(LastAccessOf(list.get()).index, 2u);
  Owned<IRecList> empty = MakeIntList();
  // The node is a real one but belongs to another list; the empty list has nothing to move and
  // must not take it in.
  EXPECT_EQ(empty->MoveToHead(NodesOf(list.get())[0]), kInvalidArg);
  EXPECT_EQ(empty->MoveToTail(NodesOf(list.get())[0]), kInvalidArg);
}

TEST(IRecListReverse, ReversesAndDropsTheCache) {
  Owned<IRecList> list = MakeIntList({1, 2, 3});
  Node* node = nullptr;
  list->Get(1, &node);
  // The middle of three records keeps index 1 through a reversal, yet the cache is dropped all the
  // same.
  EXPECT_EQ(list->Reverse(), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
}

// -- Moving and copying between lists ------------------------------------------------

TEST(IRecListConcat, EmptyOtherChangesNothing) {
  Owned<IRecList> list = MakeIntList({1, 2});
  Owned<IRecList> other = MakeIntList();
  Node* node = nullptr;
  list->Get(0, &node);
  // With nothing to move, even the cache stays at 0; a join that moves nodes sets it anew, as the
  // next test shows.
  EXPECT_EQ(list->Concat(other.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(LastAccessOf(list.get()).index, 0u);
  EXPECT_EQ(list->Concat(nullptr), kInvalidArg);
}

TEST(IRecListConcat, MovesNodesAndLeavesOtherWithItsPoolAndClearProcedure) {
  Owned<IRecList> list = MakeIntList({1, 2});
  ClearLog log;
  Owned<IRecList> other = MakeIntList({3, 4});
  other->SetClearProc(&ClearLog::Record, &log);
  other->SetOption(1, 1);
  const auto moved = NodesOf(other.get());
  EXPECT_EQ(list->Concat(other.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(NodesOf(list.get())[2], moved[0]); // moved, not copied
  EXPECT_EQ(other->CheckCount(0, 0), kOk);
  // After the join the cache is at 2 - 1 = 1, the index of the last record the list had before it.
  EXPECT_EQ(LastAccessOf(list.get()).index, 1u);
  TRecListClearProc proc = nullptr;
  other->GetClearProc(&proc, nullptr);
  EXPECT_EQ(proc, &ClearLog::Record);
  int32_t pooling = 0;
  other->GetOption(1, &pooling);
  EXPECT_EQ(pooling, 1);
  // Moving is not removing: the records live on in the receiving list, so the clear procedure of
  // the other must not see them.
  EXPECT_TRUE(log.records.empty());
}

TEST(IRecListConcat, IntoEmptyListDropsTheCacheAndWithItselfChangesNothing) {
  Owned<IRecList> list = MakeIntList();
  Owned<IRecList> other = MakeIntList({3, 4});
  EXPECT_EQ(list->Concat(other.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(LastAccessOf(list.get()).index, kNone);
  // Linking a list's last node to its own first would turn the chain into a ring and walks would
  // not end, so this case must be caught before any relinking.
  EXPECT_EQ(list->Concat(list.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{3, 4}));
}

// Nodes of another record size would be read past their end and pooled with the wrong size.
TEST(IRecListConcat, OtherRecordSizeIsRefused) {
  Owned<IRecList> list = MakeIntList({1});
  Owned<IRecList> wide(new IRecListImp(8));
  wide->Append(nullptr, nullptr);
  EXPECT_EQ(list->Concat(wide.get()), kFailed);
  EXPECT_EQ(IntsOf(list.get()), std::vector<int32_t>{1});
  EXPECT_EQ(wide->CheckCount(1, 1), kOk);
}

TEST(IRecListCopy, SizeMismatchEmptySourceAndItself) {
  ClearLog log;
  Owned<IRecList> list = MakeIntList({1, 2});
  list->SetClearProc(&ClearLog::Record, &log);
  Owned<IRecList> wide(new IRecListImp(8));
  // The sizes have to be compared before the old records are cleared, or a refused copy would lose
  // {1, 2}. A copy of the list to itself must also return before the clearing, which would empty
  // its own source.
  EXPECT_EQ(list->Copy(wide.get()), kFailed);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list->Copy(list.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(log.records.empty());
  Owned<IRecList> empty = MakeIntList();
  EXPECT_EQ(list->Copy(empty.get()), kOk);
  EXPECT_EQ(list->IsEmpty(), kOk);
  // The two records replaced by an empty source go through the clear procedure, once each and in
  // list order.
  EXPECT_EQ(log.records, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list->Copy(nullptr), kInvalidArg);
}

TEST(IRecListCopy, CopiesRecordsByValue) {
  Owned<IRecList> list = MakeIntList({9});
  Owned<IRecList> source = MakeIntList({1, 2, 3});
  EXPECT_EQ(list->Copy(source.get()), kOk);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 3}));
  const int32_t seven = 7;
  // Changed after the copy, so a node or record shared by the two lists would show as a 7 in the
  // copy.
  source->SetData(0, &seven);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 3}));
}

TEST(IRecListAppendEx, RangesOfAnotherListAndOfItself) {
  struct AppendCase {
    const char* name;
    uint32_t start;
    uint32_t count;
    int32_t code;
    std::vector<int32_t> after;
  };
  // start has to name a record of the source, so 3 is refused. A count past the end takes what
  // there is: from index 2 that is just the 3.
  const AppendCase kCases[] = {// this list {0}, the source {1, 2, 3}
                               {"ToTheEnd", 1, kNone, kOk, {0, 2, 3}},
                               {"One", 0, 1, kOk, {0, 1}},
                               {"FewerWhenSourceEnds", 2, 5, kOk, {0, 3}},
                               {"StartAtCount", 3, 1, kInvalidArg, {0}}};
  for (const AppendCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Owned<IRecList> list = MakeIntList({0});
    Owned<IRecList> source = MakeIntList({1, 2, 3});
    EXPECT_EQ(list->AppendEx(source.get(), c.start, c.count), c.code);
    EXPECT_EQ(IntsOf(list.get()), c.after);
  }
  Owned<IRecList> list = MakeIntList({1, 2});
  EXPECT_EQ(list->AppendEx(list.get(), 0, kNone), kOk); // ends: the run is fixed first
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2, 1, 2}));
  Owned<IRecList> wide(new IRecListImp(8));
  wide->Append(nullptr, nullptr);
  EXPECT_EQ(list->AppendEx(wide.get(), 0, 1), kFailed);
  EXPECT_EQ(list->AppendEx(nullptr, 0, 1), kInvalidArg);
}

TEST(IRecListAppendEx, StopsAtAFailedAllocationKeepingWhatWasAppended) {
  Owned<IRecList> list = MakeIntList();
  Owned<IRecList> source = MakeIntList({1, 2, 3});
  // Each record needs an allocation of its own, and the third fails when 1 and 2 are already in.
  // Unlike Concat, AppendEx can leave a partial result, which the caller has to expect after
  // kOutOfMemory.
  Fundal::FailNthAllocation(3);
  EXPECT_EQ(list->AppendEx(source.get(), 0, kNone), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(IntsOf(list.get()), (std::vector<int32_t>{1, 2}));
}

TEST(IRecListReleaseControl, HandsTheChainToTheCaller) {
  ClearLog log;
  Owned<IRecList> list = MakeIntList({1, 2});
  list->SetClearProc(&ClearLog::Record, &log);
  const auto nodes = NodesOf(list.get());
  Node* first = nullptr;
  Node* last = nullptr;
  // A call without room for both ends has to refuse before it lets go of the chain, for otherwise
  // the nodes would be lost. The next call still gets both.
  EXPECT_EQ(list->ReleaseControl(&first, nullptr), kInvalidArg);
  EXPECT_EQ(list->ReleaseControl(&first, &last), kOk);
  EXPECT_EQ(first, nodes[0]);
  EXPECT_EQ(last, nodes[1]);
  EXPECT_EQ(list->IsEmpty(), kOk);
  int32_t value = 0;
  list->CopyDataEx(last, &value); // still valid while the list lives
  EXPECT_EQ(value, 2);
  // The list goes without clearing the records it handed over, so that task passes to the caller,
  // who has to do it while the list still lives.
  list.reset();
  EXPECT_TRUE(log.records.empty());
}

// -- Clearing ------------------------------------------------------------------

TEST(IRecListClear, ClearArgumentAndDestructorCallTheProcedureOncePerRecord) {
  // Stands outside the block so that it still exists when the list's destructor calls the
  // procedure with its address.
  ClearLog log;
  {
    Owned<IRecList> list = MakeIntList({1, 2});
    list->SetClearProc(&ClearLog::Record, &log);
    // With 0 the records 1 and 2 go without a call. The destructor takes no such argument and does
    // call, so the log ends up with just the three records added later.
    EXPECT_EQ(list->Clear(0), kOk);
    EXPECT_TRUE(log.records.empty());
    const int32_t values[] = {3, 4, 5};
    for (const int32_t& value : values) list->Append(&value, nullptr);
  }
  EXPECT_EQ(log.records, (std::vector<int32_t>{3, 4, 5}));
}

TEST(IRecListClearProc, GetAndSet) {
  ClearLog log;
  Owned<IRecList> list = MakeIntList();
  // Refused because both out-arguments are null, as for GetLastAccess below. One null is accepted:
  // the Concat test asks for the procedure alone.
  EXPECT_EQ(list->GetClearProc(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(list->SetClearProc(&ClearLog::Record, &log), kOk);
  TRecListClearProc proc = nullptr;
  void* user = nullptr;
  EXPECT_EQ(list->GetClearProc(&proc, &user), kOk);
  EXPECT_EQ(proc, &ClearLog::Record);
  EXPECT_EQ(user, &log);
  EXPECT_EQ(list->GetLastAccess(nullptr, nullptr), kInvalidArg);
}

} // namespace
} // namespace Contara::testing
