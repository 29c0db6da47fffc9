// A randomized differential check of a linked list (record list or pointer list) against a std::list
// model. The model also keeps the last-access cache, the spare-node pool and the clear procedure's
// calls, so every step checks contents, count, links in both directions, the cache and which
// elements were cleared; insertions are sometimes made to fail through the allocation hook, and the
// model knows whether a spare node should have saved them.
//
// `Adapter` maps the small integers of the model to the list's elements and supplies its callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "ContaraFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara::testing {

// Elements compare by value / 4 in sorts, so equal keys with different values show stability.
inline int32_t SortKey(int32_t value) { return value / 4; }
inline int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

// The Adapter has to supply List, Make, LogClear, Arg, Value, Compare, SortedInsert, Match,
// FindIndex, kPoolingOption and kIsPointerList. The model writes an appended null as 0, so
// Adapter::Value must answer 0 for such an element.
template <class Adapter>
class ListDifferential {
public:
  using List = typename Adapter::List;
  using Node = typename List::Node;

  // All random choices come from this one generator, so running again with the same seed and the
  // same standard library repeats the same sequence of operations.
  explicit ListDifferential(uint32_t seed) : rng_(seed), list_(Adapter::Make()) {
    list_->SetClearProc(&Adapter::LogClear, &cleared_);
  }

  void Run(int steps) {
    // Stops at the first failure: once list and model disagree, later steps would only report the
    // consequences. The ASSERT macros leave just the function they stand in, so this test is what
    // ends the run.
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
      const int op = Pick(0, 23);
      SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
      RunOp(op);
      // Disarms the hook. An insertion served from a spare node leaves the armed failure unused,
      // and it would otherwise hit some later allocation that the model expects to succeed.
      Fundal::FailNthAllocation(0);
      CheckAgainstModel();
    }
  }

private:
  using Model = std::list<int32_t>;

  // -- Random choices
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // Needs a size above 0: for 0 the range would be 0 to -1, which the distribution does not allow.
  // Callers return early on an empty model.
  uint32_t PickIndex(size_t size) { return static_cast<uint32_t>(Pick(0, static_cast<int>(size) - 1)); }
  // Forty values share ten sort keys, so duplicates and equal keys come up often. The range
  // includes 0, the value that also stands for null.
  int32_t PickValue() { return Pick(0, 39); }
  // An index equal to the size is allowed and gives end(), which OpInsertEx uses to insert behind
  // the last element. ValueAt needs an index below the size.
  Model::iterator At(uint32_t index) { return std::next(model_.begin(), index); }
  int32_t ValueAt(uint32_t index) { return *At(index); }

  // -- Model of the pool: a node comes from the heap unless a spare one is pooled
  bool NeedsHeapNode() const { return !(pooling_ && pooled_ > 0); }
  // Call once for each node of a successful insertion, never after a failed one, or the spare
  // count drifts and later failure codes are predicted wrongly.
  void ModelTakeNode() {
    if (!NeedsHeapNode()) --pooled_;
  }
  void ModelFreeNode() {
    if (pooling_ && pooled_ < poolLimit_) ++pooled_;
  }

  // -- Model of the cache
  void ModelRemoveAt(uint32_t index) {
    // Removing the cached element hands the cache to a neighbour; removing another one drops it.
    // With the cache at 2, removing index 2 of 5 keeps 2, now the follower; removing index 2 of 3
    // moves it to 1; removing the only element empties it.
    if (cache_ && *cache_ == index) {
      if (index + 1 < model_.size()) {
        // the follower takes the same index
      } else if (index > 0) {
        cache_ = index - 1;
      } else {
        cache_.reset();
      }
    } else {
      cache_.reset();
    }
    // Erased last, because the tests above compare the index with the size before the removal.
    model_.erase(At(index));
  }
  // For removals that free the node. Unlinking and moving use ModelRemoveAt alone, since there the
  // node never reaches the pool.
  void ModelDropNode(uint32_t index, int32_t clear) {
    // The value is noted before the removal, which would make the index name another element.
    if (clear != 0) expectedCleared_.push_back(ValueAt(index));
    ModelRemoveAt(index);
    ModelFreeNode();
  }
  void ModelClear(int32_t clear) {
    if (clear != 0) expectedCleared_.insert(expectedCleared_.end(), model_.begin(), model_.end());
    // Counts the nodes into the pool one by one so that the limit applies: with pooling on, 3
    // spares, a limit of 8 and 10 elements, the result is 8. It has to run before the model is
    // emptied.
    for (size_t i = 0; i < model_.size(); ++i) ModelFreeNode();
    model_.clear();
    cache_.reset();
  }

  // Arms the allocation hook for the next insertion now and then; answers the code it should give.
  int32_t MaybeFailNextAllocation() {
    // About one insertion in six is armed to fail.
    if (Pick(0, 5) != 0) return Fundal::kOk;
    Fundal::FailNthAllocation(1);
    // Judged from the pool as it is before the insertion, so callers ask first and update the
    // model afterwards.
    return NeedsHeapNode() ? Fundal::kOutOfMemory : Fundal::kOk;
  }

  void RunOp(int op) {
    switch (op) {
    case 0: return OpAppend(/*null=*/false);
    case 1: return OpAppend(/*null=*/true);
    case 2: return OpPrepend();
    case 3: return OpInsert();
    case 4: return OpInsertEx();
    case 5: return OpInsertSorted();
    case 6: return OpGet();
    case 7: return OpSetData();
    case 8: return OpRemoveNode();
    case 9: return OpRemoveRange();
    case 10: return OpReorder();
    case 11: return OpSwapNodes();
    case 12: return OpSort();
    case 13: return OpMoveToEnd(/*head=*/true);
    case 14: return OpMoveToEnd(/*head=*/false);
    case 15: return OpFindCustom();
    case 16: return OpConcat();
    case 17: return OpCopy();
    case 18: return OpAppendExFromSelf();
    case 19: return OpOptions();
    case 20: return OpFindIndex();
    case 21: return OpRemoveLink();
    case 22: return OpClear();
    default: return OpListSpecific();
    }
  }

  // -- Operations

  void OpAppend(bool null) {
    const int32_t value = null ? 0 : PickValue();
    const int32_t expected = MaybeFailNextAllocation();
    EXPECT_EQ(list_->Append(null ? nullptr : Adapter::Arg(value), nullptr), expected);
    // After a failure the model stays as it was, so the check that follows the step proves that
    // the list did not change either.
    if (expected != Fundal::kOk) return;
    ModelTakeNode();
    model_.push_back(value);
  }

  void ModelPrepend(int32_t value) {
    ModelTakeNode();
    model_.push_front(value);
    // Every element moves up one place, and the cache stays on its node: index 2 becomes 3.
    if (cache_) ++*cache_;
  }

  void OpPrepend() {
    const int32_t value = PickValue();
    const int32_t expected = MaybeFailNextAllocation();
    EXPECT_EQ(list_->Prepend(Adapter::Arg(value), nullptr), expected);
    if (expected == Fundal::kOk) ModelPrepend(value);
  }

  void OpInsert() {
    // The range goes one past the last valid position. With 3 elements, 3 appends and 4 must be
    // refused; the refused case does not arm the hook.
    const uint32_t index = static_cast<uint32_t>(Pick(0, static_cast<int>(model_.size()) + 1));
    const int32_t value = PickValue();
    if (index > model_.size()) {
      EXPECT_EQ(list_->Insert(Adapter::Arg(value), index, nullptr), Fundal::kInvalidArg);
      return;
    }
    const int32_t expected = MaybeFailNextAllocation();
    EXPECT_EQ(list_->Insert(Adapter::Arg(value), index, nullptr), expected);
    if (expected != Fundal::kOk) return;
    if (index == model_.size()) {
      ModelTakeNode();
      model_.push_back(value);
    } else if (index == 0) {
      ModelPrepend(value);
    } else {
      ModelTakeNode();
      model_.insert(At(index), value);
      // Only an insertion between two elements makes the new node the cached one; at either end
      // the append and prepend rules apply.
      cache_ = index;
    }
  }

  void OpInsertEx() {
    const auto nodes = NodesOf(list_.get());
    const int32_t value = PickValue();
    const int position = Pick(-1, static_cast<int>(nodes.size()) - 1); // -1: no node
    const int32_t expected = MaybeFailNextAllocation();
    Node* after = position < 0 ? nullptr : nodes[position];
    EXPECT_EQ(list_->InsertEx(Adapter::Arg(value), after, nullptr), expected);
    if (expected != Fundal::kOk) return;
    // A null node means insertion at the head.
    if (position < 0) return ModelPrepend(value);
    ModelTakeNode();
    model_.insert(At(position + 1), value);
    // Behind the last node this is an append and the cache stays; elsewhere it is dropped. With 4
    // nodes, position 3 keeps it and position 1 does not.
    if (static_cast<size_t>(position) + 1 != nodes.size()) cache_.reset();
  }

  void OpInsertSorted() {
    const int32_t value = PickValue();
    const int32_t expected = MaybeFailNextAllocation();
    EXPECT_EQ(list_->InsertSorted(Adapter::Arg(value), &Adapter::SortedInsert, nullptr, nullptr), expected);
    if (expected != Fundal::kOk) return;
    // Before the first element with a greater key, after all equal ones.
    uint32_t position = 0;
    // The list is usually not sorted here, so the rule is a plain walk to the first greater key.
    // Inserting 4 (key 1) into 1, 5, 6, 9 (keys 0, 1, 1, 2) passes three elements and gives
    // position 3.
    for (auto it = model_.begin(); it != model_.end() && SortKey(*it) <= SortKey(value); ++it) ++position;
    if (position == model_.size()) {
      ModelTakeNode();
      model_.push_back(value);
    } else if (position == 0) {
      ModelPrepend(value);
    } else {
      ModelTakeNode();
      model_.insert(At(position), value);
      cache_.reset();
    }
  }

  void OpGet() {
    // An index equal to the size is the failing case, and the only one on an empty list. It leaves
    // the cache alone.
    const uint32_t index = static_cast<uint32_t>(Pick(0, static_cast<int>(model_.size())));
    Node* node = nullptr;
    if (index == model_.size()) {
      EXPECT_EQ(list_->Get(index, &node), Fundal::kInvalidArg);
      EXPECT_EQ(node, nullptr);
      return;
    }
    EXPECT_EQ(list_->Get(index, &node), Fundal::kOk);
    EXPECT_EQ(node, NodesOf(list_.get())[index]);
    void* element = nullptr;
    EXPECT_EQ(list_->GetData(index, &element), Fundal::kOk);
    EXPECT_EQ(Adapter::Value(element), ValueAt(index));
    cache_ = index;
  }

  void OpSetData() {
    if (model_.empty()) return;
    const uint32_t index = PickIndex(model_.size());
    const int32_t value = PickValue();
    // Nothing is added to expectedCleared_, so replacing an element must not call the clear
    // procedure for the old one.
    EXPECT_EQ(list_->SetData(index, Adapter::Arg(value)), Fundal::kOk);
    *At(index) = value;
    cache_ = index;
  }

  void OpRemoveNode() {
    if (model_.empty()) return;
    const uint32_t index = PickIndex(model_.size());
    const int32_t clear = Pick(0, 1);
    EXPECT_EQ(list_->RemoveNode(NodesOf(list_.get())[index], clear), Fundal::kOk);
    ModelDropNode(index, clear);
  }

  void OpRemoveLink() {
    if (model_.empty()) return;
    const uint32_t index = PickIndex(model_.size());
    Node* node = NodesOf(list_.get())[index];
    EXPECT_EQ(list_->RemoveLink(node), Fundal::kOk);
    void* element = nullptr;
    EXPECT_EQ(list_->GetDataEx(node, &element), Fundal::kOk);
    EXPECT_EQ(Adapter::Value(element), ValueAt(index)); // the unlinked node keeps its element
    unlinked_.push_back({node, ValueAt(index)});
    // No ModelFreeNode here: the unlinked node belongs to the caller and must not be counted as a
    // spare.
    ModelRemoveAt(index);
  }

  void OpRemoveRange() {
    const uint32_t start = static_cast<uint32_t>(Pick(0, static_cast<int>(model_.size())));
    // Covers removing nothing, counts that may run past the end, and the largest count, which
    // removes everything from the start index on.
    const uint32_t counts[] = {0, 1, 2, 5, 0xFFFFFFFF};
    const uint32_t count = counts[Pick(0, 4)];
    const int32_t clear = Pick(0, 1);
    // A start at the end is refused even when the count is 0.
    if (start == model_.size()) {
      EXPECT_EQ(list_->RemoveRange(start, count, clear), Fundal::kInvalidArg);
      return;
    }
    EXPECT_EQ(list_->RemoveRange(start, count, clear), Fundal::kOk);
    // The start index does not advance, because each removal brings the follower to it. With 4
    // elements, start 1 and count 2, the former elements 1 and 2 go.
    for (uint32_t removed = 0; removed < count && start < model_.size(); ++removed) {
      ModelDropNode(start, clear);
    }
    // The cache is dropped even when the count was 0 and nothing was removed.
    cache_.reset();
  }

  void OpReorder() {
    EXPECT_EQ(list_->Reverse(), Fundal::kOk);
    model_.reverse();
    cache_.reset();
  }

  void OpSwapNodes() {
    if (model_.empty()) return;
    const uint32_t i = PickIndex(model_.size());
    // Picked independently of i, so both may name the same node; that swap must succeed too, and
    // still drops the cache.
    const uint32_t j = PickIndex(model_.size());
    const auto nodes = NodesOf(list_.get());
    EXPECT_EQ(list_->SwapNodes(nodes[i], nodes[j]), Fundal::kOk);
    std::swap(*At(i), *At(j));
    cache_.reset();
  }

  void OpSort() {
    const auto nodesBefore = NodesOf(list_.get());
    std::vector<const void*> elementsBefore;
    for (Node* node : nodesBefore) elementsBefore.push_back(ElementOf(node));
    EXPECT_EQ(list_->Sort(&Adapter::Compare, nullptr), Fundal::kOk);
    model_.sort([](int32_t a, int32_t b) { return SortKey(a) < SortKey(b); }); // stable
    cache_.reset();
    // Handles stay valid and keep their elements (records do not move).
    for (size_t i = 0; i < nodesBefore.size(); ++i) EXPECT_EQ(ElementOf(nodesBefore[i]), elementsBefore[i]);
  }

  void OpMoveToEnd(bool head) {
    if (model_.empty()) {
      EXPECT_EQ(list_->MoveToHead(nullptr), Fundal::kInvalidArg);
      return;
    }
    const uint32_t index = PickIndex(model_.size());
    Node* node = NodesOf(list_.get())[index];
    EXPECT_EQ(head ? list_->MoveToHead(node) : list_->MoveToTail(node), Fundal::kOk);
    // A node already at the wanted end stays put, and the cache is left as it was.
    if (index == (head ? 0 : model_.size() - 1)) return;
    const int32_t value = ValueAt(index);
    // A move is modelled as a removal and an insertion without touching the pool, since the node
    // is reused. Moving the cached index 1 of 4 to the head keeps the cache at 1, then raises it
    // to 2: the same follower throughout.
    ModelRemoveAt(index);
    if (head) {
      model_.push_front(value);
      if (cache_) ++*cache_;
    } else {
      model_.push_back(value);
    }
  }

  void OpFindCustom() {
    const int32_t value = PickValue();
    // Starts at 0 rather than at the no-index value, so a miss passes only if the call really
    // writes that value.
    uint32_t index = 0;
    Node* node = nullptr;
    const int32_t code = list_->FindCustom(&value, &Adapter::Match, nullptr, &index, &node);
    uint32_t position = 0;
    // The search runs from the head and ignores the cache, unlike OpFindIndex. A hit is cached; a
    // miss changes nothing.
    for (auto it = model_.begin(); it != model_.end() && *it != value; ++it) ++position;
    if (position == model_.size()) {
      EXPECT_EQ(code, Fundal::kNo);
      EXPECT_EQ(index, kNoListIndexForTests);
      EXPECT_EQ(node, nullptr);
      return;
    }
    EXPECT_EQ(code, Fundal::kOk);
    EXPECT_EQ(index, position);
    EXPECT_EQ(node, NodesOf(list_.get())[position]);
    cache_ = position;
  }

  void OpFindIndex() {
    const int32_t value = PickValue();
    uint32_t index = 0;
    const int32_t code = Adapter::FindIndex(list_.get(), value, &index);
    std::optional<uint32_t> expected;
    // The cached element is tried first, so with duplicates the answer need not be the first
    // match: in 7, 3, 7 with index 2 cached, looking for 7 gives 2. The search does not move the
    // cache.
    if (cache_ && ValueAt(*cache_) == value) {
      expected = cache_;
    } else {
      uint32_t position = 0;
      for (auto it = model_.begin(); it != model_.end() && !expected; ++it, ++position) {
        if (*it == value) expected = position;
      }
    }
    EXPECT_EQ(code, expected ? Fundal::kOk : Fundal::kNo);
    EXPECT_EQ(index, expected.value_or(kNoListIndexForTests));
  }

  // Builds a list of up to 3 elements and records them in values, in order. No clear procedure is
  // set on it here, so what happens to its own elements does not show in cleared_.
  Owned<List> MakeOther(std::vector<int32_t>& values) {
    Owned<List> other(Adapter::Make());
    const int count = Pick(0, 3);
    for (int i = 0; i < count; ++i) {
      values.push_back(PickValue());
      EXPECT_EQ(other->Append(Adapter::Arg(values.back()), nullptr), Fundal::kOk);
    }
    return other;
  }

  void OpConcat() {
    std::vector<int32_t> values;
    Owned<List> other = MakeOther(values);
    if (Pick(0, 3) == 0) return OpConcatInto(other);
    EXPECT_EQ(list_->Concat(other.get()), Fundal::kOk);
    EXPECT_EQ(other->IsEmpty(), Fundal::kOk);
    // Joining an empty list changes nothing, the cache included.
    if (values.empty()) return;
    if (model_.empty()) {
      cache_.reset();
    } else {
      // The former last element becomes the cached one, so this must be computed before the new
      // values are added: with 4 elements it is 3. The nodes are taken over, so the pool count
      // does not change.
      cache_ = static_cast<uint32_t>(model_.size() - 1);
    }
    model_.insert(model_.end(), values.begin(), values.end());
  }

  // Another list takes this list's nodes and goes: the nodes unlinked before stay this list's.
  void OpConcatInto(Owned<List>& other) {
    EXPECT_EQ(other->Concat(list_.get()), Fundal::kOk);
    EXPECT_EQ(list_->IsEmpty(), Fundal::kOk);
    // The nodes taken over go with the other list: this list's pool gains none of them and its
    // clear procedure is not expected to run.
    other.reset();
    if (model_.empty()) return;
    model_.clear();
    cache_.reset();
  }

  void OpCopy() {
    std::vector<int32_t> values;
    Owned<List> source = MakeOther(values);
    EXPECT_EQ(list_->Copy(source.get()), Fundal::kOk);
    // The old elements are cleared, and their nodes may fill the pool before the copies draw on
    // it. With pooling on, no spares and room for 3, copying 2 elements over 3 leaves 1 spare.
    ModelClear(1);
    for (int32_t value : values) {
      ModelTakeNode();
      model_.push_back(value);
    }
  }

  void OpAppendExFromSelf() {
    if (model_.empty()) return;
    const uint32_t start = PickIndex(model_.size());
    const uint32_t count = Pick(0, 1) != 0 ? 0xFFFFFFFF : static_cast<uint32_t>(Pick(0, 3));
    EXPECT_EQ(list_->AppendEx(list_.get(), start, count), Fundal::kOk);
    const size_t copies = std::min<size_t>(count, model_.size() - start);
    // Taken as a snapshot, as the source is the list being extended. Only elements present
    // beforehand are copied: with 4 elements, start 2 and count 3, that is 2 copies.
    const std::vector<int32_t> copied(At(start), std::next(At(start), copies));
    for (int32_t value : copied) {
      ModelTakeNode();
      model_.push_back(value);
    }
    // The start element ends up cached even when the count is 0.
    cache_ = start;
  }

  void OpOptions() {
    switch (Pick(0, 2)) {
    case 0:
      pooling_ = !pooling_;
      EXPECT_EQ(list_->SetOption(Adapter::kPoolingOption, pooling_ ? 1 : 0), Fundal::kOk);
      // Switching pooling off gives up the spares already held.
      if (!pooling_) pooled_ = 0;
      break;
    case 1:
      // Lowering the limit does not discard spares. With 5 held and a new limit of 2, all 5 stay
      // usable, and none is added until fewer than 2 remain.
      poolLimit_ = static_cast<uint32_t>(Pick(0, 8));
      EXPECT_EQ(list_->SetOption(Adapter::kPoolingOption + 1, static_cast<int32_t>(poolLimit_)), Fundal::kOk);
      break;
    default:
      EXPECT_EQ(list_->ClearNodePool(), Fundal::kOk);
      pooled_ = 0;
      break;
    }
  }

  void OpClear() {
    if (Pick(0, 3) != 0) return; // rarely, so lists grow
    const int32_t clear = Pick(0, 1);
    EXPECT_EQ(list_->Clear(clear), Fundal::kOk);
    ModelClear(clear);
  }

  // Remove by value and Pack for pointer lists; more appends for record lists.
  void OpListSpecific() {
    if constexpr (Adapter::kIsPointerList) {
      if (Pick(0, 3) == 0) {
        EXPECT_EQ(list_->Pack(), Fundal::kOk);
        // Dropped before the loop, so the removals below find no cache to move.
        cache_.reset();
        for (uint32_t index = 0; index < model_.size();) {
          // Any element with value 0 counts as null here, including one picked at random, so a
          // pointer list's Adapter::Arg(0) has to be a null pointer. Pack does not call the clear
          // procedure.
          if (ValueAt(index) == 0) {
            ModelDropNode(index, 0);
          } else {
            ++index;
          }
        }
        return;
      }
      const int32_t value = PickValue();
      const int32_t clear = Pick(0, 1);
      std::optional<uint32_t> victim;
      // The same choice as in OpFindIndex: the cached element if it matches, otherwise the first
      // match.
      if (cache_ && ValueAt(*cache_) == value) {
        victim = cache_;
      } else {
        uint32_t position = 0;
        for (auto it = model_.begin(); it != model_.end() && !victim; ++it, ++position) {
          if (*it == value) victim = position;
        }
      }
      EXPECT_EQ(list_->Remove(Adapter::Arg(value), clear), victim ? Fundal::kOk : Fundal::kFailed);
      if (!victim) return;
      // ModelRemoveAt would drop the cache in this case, so the removal is written out here. With
      // index 4 cached and index 1 removed, the cache becomes 3.
      if (cache_ && *cache_ != *victim) {
        // Another node is cached: it stays, one place nearer when the removal was before it.
        const std::optional<uint32_t> kept = *victim < *cache_ ? *cache_ - 1 : *cache_;
        if (clear != 0) expectedCleared_.push_back(ValueAt(*victim));
        model_.erase(At(*victim));
        ModelFreeNode();
        cache_ = kept;
        return;
      }
      // Here either nothing is cached or the victim itself is, and ModelDropNode handles both.
      ModelDropNode(*victim, clear);
    } else {
      OpAppend(/*null=*/false);
    }
  }

  // -- Checks

  const void* ElementOf(Node* node) {
    void* element = nullptr;
    list_->GetDataEx(node, &element);
    return element;
  }

  void CheckAgainstModel() {
    uint32_t count = 0;
    ASSERT_EQ(list_->GetCount(&count), Fundal::kOk);
    // The sizes have to agree before the walk below, which advances through nodes and model
    // together.
    ASSERT_EQ(count, model_.size());
    EXPECT_EQ(list_->IsEmpty(), model_.empty() ? Fundal::kOk : Fundal::kNo);

    const auto nodes = NodesOf(list_.get());
    ASSERT_EQ(nodes.size(), model_.size());
    auto it = model_.begin();
    for (size_t i = 0; i < nodes.size(); ++i, ++it) {
      ASSERT_EQ(Adapter::Value(ElementOf(nodes[i])), *it) << "at index " << i;
      Node* prev = nullptr;
      list_->GetPrev(nodes[i], &prev);
      ASSERT_EQ(prev, i == 0 ? nullptr : nodes[i - 1]) << "back link at index " << i;
    }
    Node* last = nullptr;
    list_->GetLast(&last);
    EXPECT_EQ(last, nodes.empty() ? nullptr : nodes.back());
    // Unlinked nodes stay the caller's: no later insertion may reuse one.
    for (const auto& [node, value] : unlinked_) ASSERT_EQ(Adapter::Value(ElementOf(node)), value);

    // Read after the walk above, which also shows that reading through nodes leaves the cache
    // alone.
    const LastAccess access = LastAccessOf(list_.get());
    if (cache_) {
      ASSERT_LT(*cache_, nodes.size());
      EXPECT_EQ(access.index, *cache_);
      EXPECT_EQ(access.node, nodes[*cache_]);
    } else {
      EXPECT_EQ(access.index, kNoListIndexForTests);
      EXPECT_EQ(access.node, nullptr);
    }
    // Both logs cover the whole run and are never emptied, so a missing, extra or misplaced clear
    // call shows up in the step that caused it.
    EXPECT_EQ(cleared_, expectedCleared_);
  }

  static constexpr uint32_t kNoListIndexForTests = 0xFFFFFFFF;

  std::mt19937 rng_;
  // The list holds this vector's address for its clear procedure. It is declared before list_ so
  // that it is destroyed after it.
  std::vector<int32_t> cleared_;
  std::vector<int32_t> expectedCleared_;
  Owned<List> list_;
  Model model_;
  // Nodes handed out by RemoveLink with the values they held. Entries are never removed, so each
  // one is checked again after every later step.
  std::vector<std::pair<Node*, int32_t>> unlinked_;
  // Empty when nothing is cached; otherwise always below the size of model_, which lets
  // ValueAt(*cache_) be used without a check.
  std::optional<uint32_t> cache_;
  // This and the limit below must match the state of a newly made list, because the constructor
  // sets neither option.
  bool pooling_ = false;
  uint32_t poolLimit_ = 64;
  // Spare nodes the list should be holding. It can exceed poolLimit_ after the limit was lowered.
  uint32_t pooled_ = 0;
};

} // namespace Contara::testing
