/*
 * Exercises a binary heap of elements ordered by a double key that is computed at insertion and
 * kept in a pair. Insert hands out the pair, which records key, element and 1-based position;
 * DecreaseKey and Remove use it to reach the element anywhere in the heap. The KeyedHeap fixture
 * wraps insertion, draining and a look at the array order. The tests cover refused keys and pairs,
 * ties, freezing and failed allocations, and a random run compares the heap with an ordered set.
 */
#include "Contara/IKeyedBinaryHeapImp.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ContaraFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

// Elements are doubles; the key is the value plus the offset the data pointer names.
double KeyOfDouble(const void* element, void* data) {
  // A null data pointer counts as an offset of 0, so the fixture's heap uses the plain value as
  // key.
  const double offset = data == nullptr ? 0.0 : *static_cast<double*>(data);
  return *static_cast<const double*>(element) + offset;
}

// The heap is given the address of this variable and not the procedure itself, so the variable
// must outlive the heap; at namespace scope it does.
const TKeyedBinaryHeapKeyProc kKeyOfDouble = KeyOfDouble;
const TKeyedBinaryHeapPair kNoPair{}; // an address that tells "not written" from a written null

struct KeyedHeap {
  ~KeyedHeap() { StdClassFree(heap); }
  // The pair belongs to the heap and is freed when its element is removed, so callers must not use
  // the returned pointer after that.
  const TKeyedBinaryHeapPair* Insert(const double* element) const {
    const TKeyedBinaryHeapPair* pair = nullptr;
    EXPECT_EQ(heap->Insert(element, &pair), kOk);
    return pair;
  }
  std::vector<const void*> Drain() const { return testing::DrainHeap(heap); }
  std::vector<const void*> InArrayOrder() const { return testing::HeapInArrayOrder(heap); }
  IKeyedBinaryHeapImp* heap = new IKeyedBinaryHeapImp(&kKeyOfDouble, nullptr);
};

TEST(IKeyedBinaryHeapDecreaseKey, MovesAPairUpAndRefusesAnIncrease) {
  KeyedHeap h;
  const double a = 5, b = 3, c = 8;
  const TKeyedBinaryHeapPair* pa = h.Insert(&a);
  const TKeyedBinaryHeapPair* pb = h.Insert(&b);
  const TKeyedBinaryHeapPair* pc = h.Insert(&c);
  EXPECT_EQ(pb->position, 1u);
  EXPECT_EQ(pa->position, 2u);
  EXPECT_EQ(pc->position, 3u);
  // The key 1 passes the parent's 3, so c moves from position 3 to 1 and b takes its place at 3.
  // The double c itself stays 8: from here on the pair's key orders the heap, which is why c
  // drains before a.
  EXPECT_EQ(h.heap->DecreaseKey(pc, 1), kOk);
  EXPECT_EQ(pc->position, 1u);
  EXPECT_EQ(pc->key, 1.0);
  EXPECT_EQ(h.heap->DecreaseKey(pa, 6), kFailed);
  // A test for "greater than the old key" alone would let a NaN through, since such a comparison
  // is false.
  EXPECT_EQ(h.heap->DecreaseKey(pa, std::nan("")), kFailed);
  EXPECT_EQ(pa->key, 5.0);
  EXPECT_EQ(h.heap->DecreaseKey(pa, 5), kOk); // equal is accepted and moves nothing
  EXPECT_EQ(pa->position, 2u);
  EXPECT_EQ(h.heap->Remove(pb), kOk);
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&c, &a}));
}

// A NaN key compares false with every key: once accepted, the keys 5, 4, NaN, 3, 2, 1, 0.5 came out
// as 2, 0.5, 1, 4, 5, NaN, 3. It is refused like a NaN given to DecreaseKey, frozen or not.
TEST(IKeyedBinaryHeapInsert, AKeyThatIsNotANumberIsRefusedAndAddsNothing) {
  const double values[] = {5, 4, std::nan(""), 3, 2, 1, 0.5};
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "not frozen");
    KeyedHeap h;
    if (frozen) h.heap->Freeze();
    for (const double& v : values) {
      const TKeyedBinaryHeapPair* pair = &kNoPair;
      EXPECT_EQ(h.heap->Insert(&v, &pair), std::isnan(v) ? kFailed : kOk);
      // Starting at kNoPair makes a null here proof that the refused Insert wrote it.
      EXPECT_EQ(pair == nullptr, std::isnan(v));
    }
    EXPECT_EQ(h.heap->Thaw(), kOk);
    std::vector<double> drained;
    for (const void* e : h.Drain()) drained.push_back(*static_cast<const double*>(e));
    EXPECT_EQ(drained, (std::vector<double>{0.5, 1, 2, 3, 4, 5}));
  }
}

TEST(IKeyedBinaryHeapRemove, RefusesAPairThatIsNotWhereItsPositionSays) {
  KeyedHeap h;
  const double values[] = {4, 6, 5};
  std::vector<const TKeyedBinaryHeapPair*> pairs;
  for (const double& v : values) pairs.push_back(h.Insert(&v));
  // Pairs are recognised by address as well as by position. The other two copies carry positions
  // outside 1 to 3, the range valid for three elements.
  TKeyedBinaryHeapPair copy = *pairs[1]; // the right position, but not the stored pair
  TKeyedBinaryHeapPair beyond = *pairs[1];
  beyond.position = 4;
  TKeyedBinaryHeapPair zero = *pairs[1];
  zero.position = 0;
  for (const TKeyedBinaryHeapPair* bad : {&copy, &beyond, &zero}) {
    EXPECT_EQ(h.heap->Remove(bad), kFailed);
    EXPECT_EQ(h.heap->DecreaseKey(bad, 0), kFailed);
  }
  EXPECT_EQ(h.heap->Remove(nullptr), kInvalidArg);
  EXPECT_EQ(h.heap->DecreaseKey(nullptr, 0), kInvalidArg);
  EXPECT_EQ(h.InArrayOrder().size(), 3u);
  EXPECT_EQ(h.heap->Remove(pairs[2]), kOk); // a leaf: lifted to the top first
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&values[0], &values[1]}));
}

TEST(IKeyedBinaryHeapSiftDown, EqualKeysLetTheRightChildUp) {
  KeyedHeap h;
  const double a = 1, b = 5, c = 5, d = 9;
  for (const double* v : {&a, &b, &c, &d}) h.Insert(v);
  // Once a is taken, the last element d goes on top with b and c tied below it, and c, the right
  // child, moves up. Taking c then leaves b above d.
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&a, &c, &b, &d}));
}

TEST(IKeyedBinaryHeapFreeze, DecreasesWaitForTheThaw) {
  KeyedHeap h;
  const double values[] = {1, 2, 3, 4};
  std::vector<const TKeyedBinaryHeapPair*> pairs;
  h.heap->Freeze();
  h.heap->Freeze(); // does not nest
  for (const double& v : values) pairs.push_back(h.Insert(&v));
  // The new key is stored at once but the pair stays at position 4. The single Thaw restores the
  // order, and key 0 rises past 2 and 1 to the top.
  EXPECT_EQ(h.heap->DecreaseKey(pairs[3], 0), kOk);
  EXPECT_EQ(pairs[3]->position, 4u); // not moved while frozen
  EXPECT_EQ(h.heap->IsFrozen(), kOk);
  EXPECT_EQ(h.heap->Thaw(), kOk);
  EXPECT_EQ(h.heap->IsFrozen(), kNo);
  EXPECT_EQ(pairs[3]->position, 1u);
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&values[3], &values[0], &values[1], &values[2]}));
}

TEST(IKeyedBinaryHeapKeys, AreComputedOnceAtInsertion) {
  TKeyedBinaryHeapKeyProc keyFn = nullptr;
  double offset = 10;
  // Declared after keyFn and offset so that it is destroyed before them; the heap holds the
  // addresses of both.
  KeyedHeap h;
  h.heap->SetKeyFn(&keyFn);
  const double a = 1, b = 2;
  const TKeyedBinaryHeapPair stale{};
  const TKeyedBinaryHeapPair* pair = &stale;
  EXPECT_EQ(h.heap->Insert(&a, &pair), kFailed); // the variable holds no procedure yet
  EXPECT_EQ(pair, nullptr);
  keyFn = KeyOfDouble;
  h.heap->SetData(&offset);
  const TKeyedBinaryHeapPair* pa = h.Insert(&a);
  EXPECT_EQ(pa->key, 11.0);
  h.heap->SetData(nullptr); // keys already computed stay
  const TKeyedBinaryHeapPair* pb = h.Insert(&b);
  EXPECT_EQ(pb->key, 2.0);
  // The keys 11 and 2 were made with different offsets, and neither is recomputed, so b drains
  // before a although its value is larger.
  EXPECT_EQ(pa->key, 11.0);
  keyFn = nullptr; // the stored keys still order the heap
  EXPECT_EQ(h.Drain(), (std::vector<const void*>{&b, &a}));
}

TEST(IKeyedBinaryHeapInsert, OutOfMemoryAddsNothing) {
  KeyedHeap h;
  const double a = 1;
  // The first round fails before an array exists, so the second round allocates it anew and its
  // second allocation is the pair.
  for (uint32_t failing : {1u, 2u}) { // the array, then the pair
    FailNthAllocation(failing);
    const TKeyedBinaryHeapPair* pair = nullptr;
    EXPECT_EQ(h.heap->Insert(&a, &pair), kOutOfMemory);
    EXPECT_EQ(pair, nullptr);
    EXPECT_TRUE(h.InArrayOrder().empty());
  }
  EXPECT_EQ(h.heap->Clear(), kOk);
  auto* fresh = new IKeyedBinaryHeapImp();
  EXPECT_EQ(fresh->Clear(), kOk);
  EXPECT_EQ(fresh->CastTo(&IKeyedBinaryHeapImp::ClassID), static_cast<IKeyedBinaryHeap*>(fresh));
  StdClassFree(fresh);
}

// Random insertions, removals of the top, removals and key decreases anywhere, and freeze-thaw
// rounds against an ordered set of (key, element).
TEST(IKeyedBinaryHeapRandom, AgreesWithAnOrderedSetOfKeys) {
  KeyedHeap h;
  std::vector<double> pool(3000);
  std::mt19937 random(99);
  for (double& v : pool) v = static_cast<double>(random() % 400);
  // Including the address in the entry keeps elements with equal keys apart.
  std::set<std::pair<double, const void*>> model;
  std::map<const void*, const TKeyedBinaryHeapPair*> pairs;
  size_t next = 0;
  bool frozen = false;
  // Needs a non-empty map, as the remainder by zero is undefined; both callers test for that
  // first. The elements lie in one vector, so address order is index order and the picks repeat
  // from run to run.
  auto any = [&]() { return std::next(pairs.begin(), static_cast<long>(random() % pairs.size())); };
  for (int op = 0; op < 6000; ++op) {
    const uint32_t choice = random() % 20;
    if (choice < 8 && next < pool.size()) {
      const double* element = &pool[next++];
      pairs[element] = h.Insert(element);
      model.emplace(*element, element);
    } else if (choice < 13) {
      void* top = nullptr;
      ASSERT_EQ(h.heap->RemoveTop(&top), kOk);
      ASSERT_EQ(top == nullptr, model.empty());
      if (top == nullptr) continue;
      // Among equal keys the heap may hand out a different element than the set's first entry. The
      // entry is therefore found by element, and just its key is compared with the minimum, which
      // holds only while unfrozen.
      auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.second == top; });
      ASSERT_NE(it, model.end());
      if (!frozen) {
        ASSERT_EQ(it->first, model.begin()->first);
      }
      model.erase(it);
      pairs.erase(top);
    } else if (choice < 16 && !pairs.empty()) {
      const auto it = any();
      // The key must be read before Remove, since the pair is gone afterwards.
      model.erase({it->second->key, it->first}); // the heap frees the pair
      ASSERT_EQ(h.heap->Remove(it->second), kOk);
      pairs.erase(it);
    } else if (choice < 19 && !pairs.empty()) {
      const auto it = any();
      // Copied first because DecreaseKey overwrites the key in the pair, and the old one is needed
      // to find the model's entry. The decrease may be 0, which the heap accepts.
      const double oldKey = it->second->key;
      const double newKey = oldKey - static_cast<double>(random() % 50);
      ASSERT_EQ(h.heap->DecreaseKey(it->second, newKey), kOk);
      model.erase({oldKey, it->first});
      model.emplace(newKey, it->first);
    } else if (frozen) {
      ASSERT_EQ(h.heap->Thaw(), kOk);
      frozen = false;
    } else {
      h.heap->Freeze();
      frozen = true;
    }
    if (op % 100 != 0) continue;
    const std::vector<const void*> elements = h.InArrayOrder();
    ASSERT_EQ(elements.size(), model.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      const TKeyedBinaryHeapPair* pair = pairs.at(elements[i]);
      // Positions must match the array even while frozen, since Remove and DecreaseKey rely on
      // them.
      ASSERT_EQ(pair->position, i + 1);
      ASSERT_EQ(pair->element, elements[i]);
      if (!frozen && i > 0) {
        // Index i holds position i + 1, whose parent is at position (i + 1) / 2. For i = 4 that is
        // position 5 with its parent at position 2, index 1.
        ASSERT_LE(pairs.at(elements[(i + 1) / 2 - 1])->key, pair->key);
      }
    }
  }
}

} // namespace
} // namespace Contara
