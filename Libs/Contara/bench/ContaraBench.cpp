// Insert, look up and remove a million items in each search structure, beside the standard container
// that does the same job. Items are distinct integers in a fixed random order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <queue>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "Contara/IAVLTreeImp.h"
#include "Contara/IBinaryHeapImp.h"
#include "Contara/IHashTableImp.h"
#include "Contara/IKeyedBinaryHeapImp.h"
#include "Contara/IQuadTreeImp.h"
#include "Contara/ISplayTreeImp.h"

namespace {

using namespace Contara;

constexpr int64_t kItems = 1000000;

// Built once, on the first call, from a fixed seed, so every benchmark that uses it sees the same
// order. Those benchmarks call it before their timed loop, which keeps the shuffle out of the
// measurement. The hash table and the heaps are given addresses inside this vector, so it must not
// be changed or reallocated.
const std::vector<int>& Items() {
  static const std::vector<int> items = [] {
    std::vector<int> v(kItems);
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), std::mt19937(2026));
    return v;
  }();
  return items;
}

// An iteration puts each item in and takes it out again, often with a lookup between, yet the item
// counts once. Items per second is therefore the rate of whole rounds, not of single operations.
void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Items().size()));
}

// -- Hash table -------------------------------------------------------------

uint32_t HashInt(uint32_t, const void* element, void*) {
  // Unsigned multiplication wraps modulo 2^32, and an odd factor maps distinct integers to
  // distinct hashes: 1 gives 2654435761, 2 gives 5308871522 - 4294967296 = 1013904226.
  return static_cast<uint32_t>(*static_cast<const int*>(element)) * 2654435761u;
}

// Two questions share this procedure. In the equal mode 0 means a match; in any other mode 1 means
// that the stored element is the smaller. For stored 3 and other 5 both modes answer 1, for 5 and
// 5 both answer 0.
int32_t CompareInt(const void* stored, const void* other, void*, int32_t mode) {
  const int a = *static_cast<const int*>(stored);
  const int b = *static_cast<const int*>(other);
  return mode == kHashCmpEqual ? (a == b ? 0 : 1) : (a < b ? 1 : 0);
}

void BM_HashTable(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    auto* table = new IHashTableImp();
    table->SetHashFn(HashInt, nullptr);
    table->SetCmpFn(CompareInt, nullptr);
    // The loop variable is a reference so that the table gets the address of the vector's own
    // element, which outlives the table. With a copy it would be handed the address of a variable
    // that is soon gone.
    for (const int& item : items) table->Insert(const_cast<int*>(&item));
    void* found = nullptr;
    for (const int& item : items) benchmark::DoNotOptimize(table->Lookup(&item, &found));
    for (const int& item : items) table->Remove(&item);
    Fundal::StdClassFree(table);
  }
  SetCounters(state);
}

void BM_StdUnorderedMultiset(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    std::unordered_multiset<int> set;
    for (int item : items) set.insert(item);
    for (int item : items) benchmark::DoNotOptimize(set.find(item));
    // Erasing through the iterator removes one element, where erasing by value would remove all
    // equal ones. find cannot answer end() here, since each item went in once and comes out once.
    for (int item : items) set.erase(set.find(item));
  }
  SetCounters(state);
}

// -- AVL tree ---------------------------------------------------------------

int32_t CompareKeyWords(const TAVLTreeNodeKeyData* key, const TAVLTreeNodeKeyData* nodeKey, void*) {
  return key->key < nodeKey->key ? -1 : key->key > nodeKey->key ? 1 : 0;
}

void BM_AVLTree(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    auto* tree = new IAVLTreeImp();
    tree->SetCompareProc(CompareKeyWords, nullptr);
    for (int item : items) {
      const TAVLTreeNodeKeyData key{static_cast<uintptr_t>(item), 0};
      tree->Insert(&key, static_cast<uint32_t>(item));
    }
    uint32_t index = 0;
    for (int item : items) {
      const TAVLTreeNodeKeyData key{static_cast<uintptr_t>(item), 0};
      benchmark::DoNotOptimize(tree->SearchFirstMatchIndex(&key, &index));
    }
    for (int item : items) {
      const TAVLTreeNodeKeyData key{static_cast<uintptr_t>(item), 0};
      // The 0 asks for no clear call. Removal leaves vacant nodes in the tree, so their memory is
      // given back only by the release below, which is timed too.
      tree->Remove(&key, 0);
    }
    Fundal::StdClassFree(tree);
  }
  SetCounters(state);
}

void BM_StdMultimap(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    std::multimap<uintptr_t, uint32_t> map;
    for (int item : items) map.emplace(static_cast<uintptr_t>(item), static_cast<uint32_t>(item));
    for (int item : items) benchmark::DoNotOptimize(map.find(static_cast<uintptr_t>(item)));
    for (int item : items) map.erase(map.find(static_cast<uintptr_t>(item)));
  }
  SetCounters(state);
}

// -- Splay tree -------------------------------------------------------------

int32_t CompareValues(const void* key, const void* nodeKey, void*) {
  // The pointers are themselves the keys and are not dereferenced. They are compared as integers
  // because `<` on pointers to unrelated objects has no specified result.
  const auto a = reinterpret_cast<uintptr_t>(key);
  const auto b = reinterpret_cast<uintptr_t>(nodeKey);
  return a < b ? -1 : a > b ? 1 : 0;
}

void* AsKey(int item) { return reinterpret_cast<void*>(static_cast<uintptr_t>(item)); }

void BM_SplayTree(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    auto* tree = new ISplayTreeImp();
    tree->SetCompareProc(CompareValues, nullptr);
    for (int item : items) tree->Insert(AsKey(item));
    for (int item : items) benchmark::DoNotOptimize(tree->Splay(AsKey(item)));
    for (int item : items) tree->Delete(AsKey(item));
    Fundal::StdClassFree(tree);
  }
  SetCounters(state);
}

void BM_StdSet(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    std::set<int> set;
    for (int item : items) set.insert(item);
    for (int item : items) benchmark::DoNotOptimize(set.find(item));
    for (int item : items) set.erase(item);
  }
  SetCounters(state);
}

// -- Binary heaps -----------------------------------------------------------

int32_t CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x > y ? 1 : x < y ? -1 : 0;
}

double KeyOfInt(const void* element, void*) { return *static_cast<const int*>(element); }

// The heap constructors take the address of a procedure pointer, not the procedure itself, so the
// pointers need storage that outlives each heap.
const TBinaryHeapCompareProc kCompareInts = CompareInts;
const TKeyedBinaryHeapKeyProc kKeyOfInt = KeyOfInt;

void BM_BinaryHeap(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    auto* heap = new IBinaryHeapImp(&kCompareInts);
    for (const int& item : items) heap->Insert(&item);
    void* top = nullptr;
    for (size_t i = 0; i < items.size(); ++i) heap->RemoveTop(&top);
    Fundal::StdClassFree(heap);
  }
  SetCounters(state);
}

void BM_KeyedBinaryHeap(benchmark::State& state) {
  const std::vector<int>& items = Items();
  // Handles written by Insert. Each round overwrites them all before using them, so none from a
  // freed heap is used again.
  std::vector<const TKeyedBinaryHeapPair*> pairs(items.size());
  for (auto _ : state) {
    auto* heap = new IKeyedBinaryHeapImp(&kKeyOfInt, nullptr);
    for (size_t i = 0; i < items.size(); ++i) heap->Insert(&items[i], &pairs[i]);
    // Lowers every fourth key by kItems: key 5 becomes -999995, below all unshifted keys. This has
    // to come before the first RemoveTop, while every handle in `pairs` still belongs to an
    // element in the heap.
    for (size_t i = 0; i < items.size(); i += 4) heap->DecreaseKey(pairs[i], pairs[i]->key - kItems);
    void* top = nullptr;
    for (size_t i = 0; i < items.size(); ++i) heap->RemoveTop(&top);
    Fundal::StdClassFree(heap);
  }
  SetCounters(state);
}

void BM_StdPriorityQueue(benchmark::State& state) {
  const std::vector<int>& items = Items();
  for (auto _ : state) {
    std::priority_queue<int, std::vector<int>, std::greater<>> queue;
    for (int item : items) queue.push(item);
    for (size_t i = 0; i < items.size(); ++i) queue.pop();
  }
  SetCounters(state);
}

// -- Quadtree ---------------------------------------------------------------

// A million neighbour steps on level 10, wandering in all eight directions.
void BM_QuadTreeNeighbourWalk(benchmark::State& state) {
  auto* tree = new IQuadTreeImp();
  tree->SetTreeDepth(11);
  for (auto _ : state) {
    // Levels 0 to 9 hold 1 + 4 + ... + 4^9 = (4^10 - 1) / 3 = 349525 nodes, and numbering from 0
    // makes that the first index on level 10. Starting here again in each iteration repeats the
    // same walk.
    uint32_t node = ((1u << 20) - 1) / 3; // the first node of level 10
    uint32_t level = 0;
    TQuadTreeCoords cell{};
    tree->GetNodeCoordinates(node, &cell, &level);
    for (int64_t i = 0; i < kItems; ++i) {
      // Each step starts from the node, level and cell the last one left. The direction codes must
      // be eight consecutive values from kQuadAbove: i = 7 takes the last of them and i = 8 the
      // first again.
      tree->GotoNextNode(node, kQuadAbove + static_cast<uint32_t>(i % 8), &level, &cell, &node);
    }
    benchmark::DoNotOptimize(node);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  Fundal::StdClassFree(tree);
}

BENCHMARK(BM_HashTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMultiset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AVLTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMultimap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplayTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedBinaryHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdPriorityQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadTreeNeighbourWalk)->Unit(benchmark::kMillisecond);

} // namespace
