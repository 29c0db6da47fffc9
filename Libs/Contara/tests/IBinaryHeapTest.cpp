#include "Contara/IBinaryHeapImp.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ContaraFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

int32_t CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x > y ? 1 : x < y ? -1 : 0;
}

const TBinaryHeapCompareProc kAscending = CompareInts;

struct Heap {
  Heap() = default;
  explicit Heap(const TBinaryHeapCompareProc* compare) : heap(new IBinaryHeapImp(compare)) {}
  ~Heap() { StdClassFree(heap); }
  std::vector<const void*> Drain() const { return testing::DrainHeap(heap); }
  std::vector<const void*> InArrayOrder() const { return testing::HeapInArrayOrder(heap); }
  IBinaryHeapImp* heap = new IBinaryHeapImp(&kAscending);
};

// No element stands below its parent.
void ExpectHeapOrder(const std::vector<const void*>& elements) {
  for (size_t i = 1; i < elements.size(); ++i) {
    EXPECT_LE(CompareInts(elements[(i + 1) / 2 - 1], elements[i]), 0) << "position " << i + 1;
  }
}

TEST(IBinaryHeapRemoveTop, HandsOutTheSmallestFirstFrozenOrNot) {
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "unfrozen");
    Heap h;
    int values[] = {5, 3, 8, 1};
    if (frozen) h.heap->Freeze();
    for (int& v : values) ASSERT_EQ(h.heap->Insert(&v), kOk);
    EXPECT_EQ(h.heap->IsFrozen(), frozen ? kOk : kNo);
    if (frozen) {
      EXPECT_EQ(h.InArrayOrder(), (std::vector<const void*>{&values[0], &values[1], &values[2], &values[3]}));
      EXPECT_EQ(h.heap->Thaw(), kOk);
      EXPECT_EQ(h.heap->IsFrozen(), kNo);
    }
    ExpectHeapOrder(h.InArrayOrder());
    EXPECT_EQ(h.Drain(), (std::vector<const void*>{&values[3], &values[1], &values[0], &values[2]}));
    void* top = &values[0];
    EXPECT_EQ(h.heap->RemoveTop(&top), kOk);
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(h.heap->RemoveTop(nullptr), kOk);
  }
}

TEST(IBinaryHeapSiftDown, EqualChildrenLetTheRightOneUp) {
  Heap h;
  int a = 1, b = 5, c = 5, d = 9;
  for (int* v : {&a, &b, &c, &d}) h.heap->Insert(v);
  // Taking a puts d on top between b and c, which tie: c (the right one) moves up.
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&a, &c, &b, &d}));
}

TEST(IBinaryHeapFreeze, DoesNotNest) {
  Heap h;
  int values[] = {4, 2};
  h.heap->Freeze();
  h.heap->Freeze();
  for (int& v : values) h.heap->Insert(&v);
  EXPECT_EQ(h.heap->Thaw(), kOk);
  EXPECT_EQ(h.heap->IsFrozen(), kNo);
  EXPECT_EQ(h.heap->Thaw(), kOk);
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&values[1], &values[0]}));
}

TEST(IBinaryHeapCompare, IsReadFromItsVariableAtEachCall) {
  TBinaryHeapCompareProc compare = nullptr;
  Heap h(&compare);
  int values[] = {7, 2, 9};
  EXPECT_EQ(h.heap->Insert(&values[0]), kFailed); // no procedure yet: nothing is added
  EXPECT_TRUE(h.InArrayOrder().empty());
  compare = CompareInts;
  for (int& v : values) ASSERT_EQ(h.heap->Insert(&v), kOk);
  compare = nullptr;
  void* top = &values[0];
  EXPECT_EQ(h.heap->RemoveTop(&top), kFailed); // cannot restore the order: nothing is taken
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(h.InArrayOrder().size(), 3u);
  h.heap->Freeze();
  EXPECT_EQ(h.heap->Insert(&values[0]), kOk); // frozen: no ordering needed
  EXPECT_EQ(h.heap->Thaw(), kFailed);
  EXPECT_EQ(h.heap->IsFrozen(), kOk); // a failed Thaw leaves the heap frozen
  compare = CompareInts;
  EXPECT_EQ(h.heap->Thaw(), kOk);
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&values[1], &values[0], &values[0], &values[2]}));
  h.heap->SetCompareFn(nullptr);
  int single = 3;
  EXPECT_EQ(h.heap->Insert(&single), kFailed);
}

// The variable a heap reads its order from, and a procedure that hands it on to a counting one at
// its first call: a sift must use the new procedure from its next comparison on.
TBinaryHeapCompareProc gOrderVariable = nullptr;
int gCallsAfterSwitch = 0;

int32_t CountingCompare(const void* a, const void* b) {
  ++gCallsAfterSwitch;
  return CompareInts(a, b);
}

int32_t SwitchOnFirstCall(const void* a, const void* b) {
  gOrderVariable = CountingCompare;
  return CompareInts(a, b);
}

TEST(IBinaryHeapCompare, AProcedureChangedDuringASiftServesItsNextComparison) {
  gOrderVariable = CompareInts;
  gCallsAfterSwitch = 0;
  Heap h(&gOrderVariable);
  int values[] = {1, 2, 3, 4, 5, 6, 7};
  for (int& v : values) ASSERT_EQ(h.heap->Insert(&v), kOk);
  gOrderVariable = SwitchOnFirstCall;
  void* top = nullptr;
  // 7 moves to the top and sinks: the children are compared first, then 7 with the smaller one.
  ASSERT_EQ(h.heap->RemoveTop(&top), kOk);
  EXPECT_EQ(top, &values[0]);
  EXPECT_GT(gCallsAfterSwitch, 0);
  ExpectHeapOrder(h.InArrayOrder());
}

TEST(IBinaryHeapArguments, AnswerTheirCodes) {
  Heap h;
  const TBinaryHeapVisitProc noVisitor = nullptr;
  EXPECT_EQ(h.heap->ForEach(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(h.heap->ForEach(&noVisitor, nullptr), kInvalidArg);
  EXPECT_EQ(h.heap->Insert(nullptr), kInvalidArg);
  EXPECT_EQ(h.heap->Clear(), kOk); // never held anything
  int value = 1;
  EXPECT_EQ(h.heap->Insert(&value), kOk);
  h.heap->Freeze();
  EXPECT_EQ(h.heap->Clear(), kOk);
  EXPECT_EQ(h.heap->IsFrozen(), kNo);
  EXPECT_TRUE(h.InArrayOrder().empty());
  EXPECT_EQ(h.heap->Insert(&value), kOk); // a fresh array
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&value}));
  EXPECT_EQ(h.heap->CastTo(&IBinaryHeapImp::ClassID), static_cast<IBinaryHeap*>(h.heap));
}

TEST(IBinaryHeapInsert, OutOfMemoryAddsNothing) {
  Heap h;
  int value = 1;
  FailNthAllocation(1); // the array itself
  EXPECT_EQ(h.heap->Insert(&value), kOutOfMemory);
  EXPECT_TRUE(h.InArrayOrder().empty());
}

// Random insertions, removals of the top and freeze-thaw rounds against std::priority_queue.
TEST(IBinaryHeapRandom, AgreesWithAPriorityQueue) {
  Heap h;
  std::vector<int> pool(3000);
  std::mt19937 random(777);
  for (int& v : pool) v = static_cast<int>(random() % 500);
  std::priority_queue<int, std::vector<int>, std::greater<>> model;
  size_t next = 0;
  bool frozen = false;
  for (int op = 0; op < 6000; ++op) {
    const uint32_t choice = random() % 20;
    if (choice < 11 && next < pool.size()) {
      ASSERT_EQ(h.heap->Insert(&pool[next]), kOk);
      model.push(pool[next++]);
    } else if (choice < 19) {
      void* top = nullptr;
      ASSERT_EQ(h.heap->RemoveTop(&top), kOk);
      if (frozen) { // no order while frozen: the element is simply gone
        if (top != nullptr) {
          std::vector<int> rest;
          for (; !model.empty(); model.pop()) rest.push_back(model.top());
          rest.erase(std::find(rest.begin(), rest.end(), *static_cast<int*>(top)));
          for (int v : rest) model.push(v);
        }
      } else if (model.empty()) {
        ASSERT_EQ(top, nullptr);
      } else {
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(*static_cast<int*>(top), model.top());
        model.pop();
      }
    } else if (frozen) {
      ASSERT_EQ(h.heap->Thaw(), kOk);
      frozen = false;
    } else {
      h.heap->Freeze();
      frozen = true;
    }
    if (op % 100 == 0) {
      const std::vector<const void*> elements = h.InArrayOrder();
      ASSERT_EQ(elements.size(), model.size());
      if (!frozen) ExpectHeapOrder(elements);
    }
  }
}

} // namespace
} // namespace Contara
