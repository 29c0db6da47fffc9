/*
 * Tests the AVL tree through its public operations, with integers as keys, and checks the node
 * structure behind them. Tree wraps one instance with an ordering and a log of cleared data words;
 * CheckTree walks the nodes, recomputes heights and balances and returns the entries in order, for
 * comparison with a model or an expected count. Two properties run through the tests: removing a
 * key's last entry leaves a vacant node in place, and a rotation moves entries between node
 * objects, so the root stays the same object. The comparison procedure must be set before any
 * search or insertion.
 */
#include "Contara/IAVLTreeImp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

int32_t CompareKeyWords(const TAVLTreeNodeKeyData* key, const TAVLTreeNodeKeyData* nodeKey, void*) {
  return key->key < nodeKey->key ? -1 : key->key > nodeKey->key ? 1 : 0;
}

// Records every data word handed to the clear procedure.
void RecordClear(uintptr_t data, void* user) { static_cast<std::vector<uintptr_t>*>(user)->push_back(data); }

TAVLTreeNodeKeyData Key(uintptr_t key, uintptr_t data = 0) { return TAVLTreeNodeKeyData{key, data}; }

// The tree writes to `cleared` when it is released. That works because the destructor's body runs
// before any member is destroyed, so the log still exists at that moment.
struct Tree {
  Tree() {
    tree->SetCompareProc(CompareKeyWords, nullptr);
    tree->SetClearProc(RecordClear, &cleared);
  }
  ~Tree() { StdClassFree(tree); }
  TAVLTreeNode* Root() const {
    TAVLTreeNode* root = nullptr;
    tree->GetRoot(&root);
    return root;
  }
  uint32_t Search(uintptr_t key, int32_t* code = nullptr) const {
    // Starts at 0, which differs from the 0xFFFFFFFF the tests expect for a missing key, so that
    // answer can only come from the tree.
    uint32_t index = 0;
    const TAVLTreeNodeKeyData k = Key(key);
    const int32_t rc = tree->SearchFirstMatchIndex(&k, &index);
    if (code != nullptr) *code = rc;
    return index;
  }
  int32_t Insert(uintptr_t key, uint32_t index) const {
    // The index doubles as the data word, so the clear log names the entry that went: Insert(5,
    // 10) later logs 10.
    const TAVLTreeNodeKeyData k = Key(key, index);
    return tree->Insert(&k, index);
  }
  int32_t Remove(uintptr_t key, int32_t callClear = 0) const {
    const TAVLTreeNodeKeyData k = Key(key);
    return tree->Remove(&k, callClear);
  }
  std::vector<uintptr_t> cleared;
  IAVLTreeImp* tree = new IAVLTreeImp();
};

// treeNodes counts vacant nodes but not the duplicates chained to a node; height is 0 for an empty
// subtree and 1 for a single node.
struct Shape {
  uint32_t height = 0;
  uint32_t treeNodes = 0;
  uint32_t leaves = 0;
};

// Checks balances, heights, duplicate chains and that the keys of the non-vacant nodes stand in
// strictly increasing order; appends every entry (key, index) in order to `entries`.
Shape CheckSubtree(TAVLTreeNode* node, std::vector<std::pair<uintptr_t, uint32_t>>* entries) {
  if (node == nullptr) return {};
  EXPECT_EQ(node->size, sizeof(TAVLTreeNode));
  const Shape left = CheckSubtree(node->left, entries);
  const bool vacant = (node->flags & kAVLNodeVacant) != 0;
  if (vacant) {
    EXPECT_EQ(node->keyData.key, 0u);
    EXPECT_EQ(node->keyData.data, 0u);
    EXPECT_EQ(node->nextDuplicate, nullptr);
  } else {
    // Vacant nodes record nothing and the walk is in order, so comparing with the last entry
    // recorded is enough to prove the whole sequence increasing.
    if (!entries->empty()) {
      EXPECT_LT(entries->back().first, node->keyData.key);
    }
    // The node is its own first entry; duplicates hang from it in a chain and take no part in the
    // tree, hence no children and balance 0.
    for (TAVLTreeNode* entry = node; entry != nullptr; entry = entry->nextDuplicate) {
      EXPECT_EQ(entry->keyData.key, node->keyData.key);
      if (entry != node) {
        EXPECT_EQ(entry->left, nullptr);
        EXPECT_EQ(entry->right, nullptr);
        EXPECT_EQ(entry->balance, 0);
      }
      entries->emplace_back(entry->keyData.key, entry->index);
    }
  }
  const Shape right = CheckSubtree(node->right, entries);
  // Balance is right height minus left height, so 2 on the right and 1 on the left give 1. The
  // casts come first because an unsigned 1 - 2 would wrap.
  EXPECT_EQ(node->balance, static_cast<int32_t>(right.height) - static_cast<int32_t>(left.height));
  EXPECT_LE(std::abs(node->balance), 1);
  const bool leaf = node->left == nullptr && node->right == nullptr;
  return {1 + std::max(left.height, right.height), 1 + left.treeNodes + right.treeNodes,
          leaf ? 1 : left.leaves + right.leaves};
}

// Checks the whole tree and that its shape operations agree with the walk.
std::vector<std::pair<uintptr_t, uint32_t>> CheckTree(IAVLTreeImp* tree, Shape* shape = nullptr) {
  std::vector<std::pair<uintptr_t, uint32_t>> entries;
  TAVLTreeNode* root = nullptr;
  tree->GetRoot(&root);
  const Shape walked = CheckSubtree(root, &entries);
  // Leaf counts and depths are asked for only with a root, as the tree refuses them otherwise.
  if (root != nullptr) {
    uint32_t leaves = 0;
    EXPECT_EQ(tree->NumberOfLeaves(root, &leaves), kOk);
    EXPECT_EQ(leaves, walked.leaves);
    uint32_t leftDepth = 0;
    uint32_t rightDepth = 0;
    tree->LeftDepth(&leftDepth);
    tree->RightDepth(&rightDepth);
    EXPECT_EQ(1 + std::max(leftDepth, rightDepth), walked.height);
  }
  if (shape != nullptr) *shape = walked;
  return entries;
}

TEST(IAVLTreeInsert, RotationsMoveEntriesAndKeepTheRootObject) {
  struct Case { const char* name; uintptr_t keys[3]; };
  const Case kCases[] = {{"Single", {1, 2, 3}}, {"SingleMirrored", {3, 2, 1}}, {"Double", {3, 1, 2}},
                         {"DoubleMirrored", {1, 3, 2}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Tree t;
    ASSERT_EQ(t.Insert(c.keys[0], 0), kOk);
    TAVLTreeNode* first = t.Root();
    for (uintptr_t key : {c.keys[1], c.keys[2]}) ASSERT_EQ(t.Insert(key, static_cast<uint32_t>(key)), kOk);
    TAVLTreeNode* root = t.Root();
    // Same object, other entry: for 1, 2, 3 this node was made for key 1 and holds 2 after the
    // rotation. A node pointer kept across an insertion may therefore name another key.
    EXPECT_EQ(root, first);
    EXPECT_EQ(root->keyData.key, 2u);
    ASSERT_NE(root->left, nullptr);
    ASSERT_NE(root->right, nullptr);
    EXPECT_EQ(root->left->keyData.key, 1u);
    EXPECT_EQ(root->right->keyData.key, 3u);
    EXPECT_EQ(root->balance, 0);
    EXPECT_EQ(root->left->balance, 0);
    EXPECT_EQ(root->right->balance, 0);
    uint32_t leaves = 0;
    EXPECT_EQ(t.tree->NumberOfLeaves(root, &leaves), kOk);
    EXPECT_EQ(leaves, 2u);
    EXPECT_EQ(t.tree->NumberOfLeaves(root->left, &leaves), kOk);
    EXPECT_EQ(leaves, 1u);
  }
}

TEST(IAVLTreeRemove, TakesTheFirstEntryAndMovesTheLastDuplicateIn) {
  Tree t;
  for (uint32_t index : {10u, 20u, 30u}) ASSERT_EQ(t.Insert(5, index), kOk);
  struct Step { int32_t removeCode; int32_t searchCode; uint32_t index; };
  // Removing 10 brings in 30, the last duplicate; removing 30 brings in 20; removing 20 leaves the
  // node vacant. Remove answers kNo while entries of the key remain and kOk when the last one has
  // gone.
  const Step kSteps[] = {{kNo, kOk, 30}, {kNo, kOk, 20}, {kOk, kNo, 0xFFFFFFFFu}};
  EXPECT_EQ(t.Search(5), 10u);
  for (const Step& step : kSteps) {
    EXPECT_EQ(t.Remove(5, /*callClear=*/1), step.removeCode);
    int32_t code = 0;
    EXPECT_EQ(t.Search(5, &code), step.index);
    EXPECT_EQ(code, step.searchCode);
  }
  EXPECT_EQ(t.cleared, (std::vector<uintptr_t>{10, 30, 20})); // the data word of each removed entry
  EXPECT_EQ(t.Remove(5), kInvalidArg);                          // only a vacant node is left
  EXPECT_EQ(t.Remove(6), kInvalidArg);
  Tree empty;
  EXPECT_EQ(empty.Remove(6), kNo);
}

// A tree of 10, 20, ... 70 is perfectly balanced: 40 at the root, 20 and 60 below it.
TEST(IAVLTreeVacant, VacantNodesStillOrderTheirSubtrees) {
  struct Case {
    const char* name;
    std::vector<uintptr_t> removed;
    std::vector<std::pair<uintptr_t, uint32_t>> inserted; // (key, index) after the removals
    uint32_t treeNodes;                                     // afterwards
  };
  // Vacant nodes still count: a removal alone leaves 7 nodes, and refilling 20 or 40 adds none. 15
  // and 25 get nodes of their own, 7 + 2 = 9. In the last case 35 and 45 add two and 30 goes back
  // into its vacant node, again 9.
  const Case kCases[] = {
      {"InnerNode", {20}, {}, 7},
      {"Root", {40}, {}, 7},
      {"RootAndBothChildren", {40, 20, 60}, {}, 7},
      {"EqualKeyRefillsTheNode", {20}, {{20, 99}}, 7},
      {"RefilledRoot", {40}, {{40, 98}}, 7},
      {"KeyBesideAVacantNodeGoesBelowIt", {20}, {{15, 97}, {25, 96}}, 9},
      {"KeysAroundAVacantRoot", {40, 30}, {{35, 95}, {45, 94}, {30, 93}}, 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Tree t;
    std::map<uintptr_t, uint32_t> model;
    for (uintptr_t key = 10; key <= 70; key += 10) {
      ASSERT_EQ(t.Insert(key, static_cast<uint32_t>(key)), kOk);
      model[key] = static_cast<uint32_t>(key);
    }
    TAVLTreeNode* root = t.Root();
    for (uintptr_t key : c.removed) {
      ASSERT_EQ(t.Remove(key), kOk);
      model.erase(key);
    }
    for (auto [key, index] : c.inserted) {
      ASSERT_EQ(t.Insert(key, index), kOk);
      model[key] = index;
    }
    EXPECT_EQ(t.Root(), root);
    Shape shape;
    const auto entries = CheckTree(t.tree, &shape);
    EXPECT_EQ(shape.treeNodes, c.treeNodes);
    EXPECT_EQ(entries, (std::vector<std::pair<uintptr_t, uint32_t>>(model.begin(), model.end())));
    for (uintptr_t key = 5; key <= 75; key += 5) {
      int32_t code = 0;
      const uint32_t index = t.Search(key, &code);
      const auto it = model.find(key);
      EXPECT_EQ(code, it == model.end() ? kNo : kOk) << key;
      EXPECT_EQ(index, it == model.end() ? 0xFFFFFFFFu : it->second) << key;
    }
  }
}

TEST(IAVLTreeClear, CallsTheClearProcedureOncePerEntryOnlyWhenAsked) {
  Tree t;
  // Keys 0, 1 and 2 get two entries each: 0 and 3, 1 and 4, 2 and 5.
  for (uint32_t i = 0; i < 6; ++i) t.Insert(i % 3, i);
  t.Remove(0); // entry 0 goes, entry 3 takes its place
  t.cleared.clear();
  EXPECT_EQ(t.tree->Clear(0), kOk);
  EXPECT_TRUE(t.cleared.empty());
  EXPECT_EQ(t.Root(), nullptr);

  // Neither procedure is set again, so this also relies on Clear keeping them.
  for (uint32_t i = 0; i < 6; ++i) t.Insert(i % 3, i);
  t.Remove(1);
  t.Remove(1); // key 1 vacant: nothing left to clear for it
  t.cleared.clear();
  EXPECT_EQ(t.tree->Clear(1), kOk);
  std::sort(t.cleared.begin(), t.cleared.end());
  EXPECT_EQ(t.cleared, (std::vector<uintptr_t>{0, 2, 3, 5}));

  std::vector<uintptr_t> atRelease;
  // Made without the fixture so that the log can be read after the release, which has to clear
  // every remaining entry, duplicates included.
  auto* tree = new IAVLTreeImp();
  tree->SetCompareProc(CompareKeyWords, nullptr);
  tree->SetClearProc(RecordClear, &atRelease);
  for (uintptr_t key : {4u, 4u, 9u}) {
    const TAVLTreeNodeKeyData k = Key(key, key * 10);
    tree->Insert(&k, 0);
  }
  StdClassFree(tree);
  std::sort(atRelease.begin(), atRelease.end());
  EXPECT_EQ(atRelease, (std::vector<uintptr_t>{40, 40, 90}));
}

TEST(IAVLTreeArguments, AnswerTheirCodes) {
  Tree t;
  TAVLTreeCompareProc proc = nullptr;
  // Preset to something else, so the check below shows that the call wrote it. Either output may
  // be null, but not both.
  void* user = &t;
  EXPECT_EQ(t.tree->GetCompareProc(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(t.tree->GetCompareProc(&proc, nullptr), kOk);
  EXPECT_EQ(proc, CompareKeyWords);
  EXPECT_EQ(t.tree->GetClearProc(nullptr, &user), kOk);
  EXPECT_EQ(user, &t.cleared);
  EXPECT_EQ(t.tree->GetClearProc(nullptr, nullptr), kInvalidArg);

  uint32_t depth = 7;
  EXPECT_EQ(t.tree->LeftDepth(&depth), kFailed);
  EXPECT_EQ(t.tree->LeftDepth(nullptr), kInvalidArg);
  t.Insert(1, 1);
  EXPECT_EQ(t.tree->LeftDepth(&depth), kOk);
  EXPECT_EQ(depth, 0u);
  EXPECT_EQ(t.tree->RightDepth(&depth), kOk);
  EXPECT_EQ(depth, 0u);

  const TAVLTreeNodeKeyData k = Key(2);
  uint32_t index = 5;
  uint32_t state = 0;
  EXPECT_EQ(t.tree->SearchFirstMatchIndex(nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, 5u);
  EXPECT_EQ(t.tree->InsertNode(&k, 0, nullptr, nullptr, &state), kInvalidArg);
  EXPECT_EQ(t.tree->InsertNode(&k, 0, t.Root(), t.Root(), nullptr), kInvalidArg);
  EXPECT_EQ(t.tree->NumberOfLeaves(nullptr, &index), kInvalidArg);
  EXPECT_EQ(t.tree->GetRoot(nullptr), kInvalidArg);
  TAVLTreeNode shortNode{};
  shortNode.size = 4;
  EXPECT_EQ(t.tree->FindAndRemove(&k, &shortNode, 0), kInvalidArg);

  // Comes last: without a comparison procedure search, insertion and removal all fail, even for
  // key 1, which is in the tree. `node` starts at the root to show that a failed search sets it to
  // null.
  t.tree->SetCompareProc(nullptr, nullptr);
  TAVLTreeNode* node = t.Root();
  EXPECT_EQ(t.tree->SearchFirstMatchNode(&k, &node), kFailed);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(t.Search(1), 0xFFFFFFFFu);
  EXPECT_EQ(t.Insert(2, 2), kFailed);
  EXPECT_EQ(t.Remove(1), kFailed);
}

TEST(IAVLTreeInsertNode, ReportsGrowthAndRefusesToCutOffASubtree) {
  Tree t;
  for (uintptr_t key : {20u, 10u, 30u}) t.Insert(key, 0);
  TAVLTreeNode* root = t.Root();
  const TAVLTreeNodeKeyData low = Key(5);
  uint32_t state = 9;
  // Below the root, the place for 5 is taken by 10's node: attaching there would lose it.
  EXPECT_EQ(t.tree->InsertNode(&low, 0, nullptr, root, &state), kInvalidArg);
  // With the root as the third argument too, the new node may be attached: the path 20, 10, 5
  // makes the height 3 instead of 2.
  EXPECT_EQ(t.tree->InsertNode(&low, 0, root, root, &state), kOk);
  EXPECT_EQ(state, kAVLStateGrew);
  const TAVLTreeNodeKeyData lower = Key(1);
  EXPECT_EQ(t.tree->InsertNode(&lower, 0, root, root, &state), kOk);
  EXPECT_EQ(state, kAVLStateSame); // a rotation below the root absorbed the growth
  ASSERT_EQ(root->left->keyData.key, 5u); // the rotation moved 5 into the node that held 10
  const TAVLTreeNodeKeyData equal = Key(5);
  // An equal key joins the duplicate chain and attaches no tree node, so the third argument may be
  // null here.
  EXPECT_EQ(t.tree->InsertNode(&equal, 7, nullptr, root->left, &state), kOk);
  EXPECT_EQ(state, kAVLStateNoNode);
  EXPECT_EQ(CheckTree(t.tree).size(), 6u);
}

TEST(IAVLTreeInsert, OutOfMemoryLeavesTheTreeUnchanged) {
  Tree t;
  for (uintptr_t key : {1u, 2u}) t.Insert(key, 0);
  for (uintptr_t key : {3u, 2u}) { // a new tree node, then a duplicate
    FailNthAllocation(1);
    EXPECT_EQ(t.Insert(key, 0), kOutOfMemory);
    EXPECT_EQ(CheckTree(t.tree).size(), 2u);
  }
  Tree empty;
  FailNthAllocation(1);
  EXPECT_EQ(empty.Insert(1, 0), kOutOfMemory);
  EXPECT_EQ(empty.Root(), nullptr);
}

// Random insertions, removals and searches against a map from key to its entries' indexes, the
// first of which is the tree node's own.
TEST(IAVLTreeRandom, AgreesWithAMapOfDuplicateLists) {
  Tree t;
  std::map<uintptr_t, std::vector<uint32_t>> model;
  std::mt19937 random(1212);
  uint32_t nextIndex = 1;
  for (int op = 0; op < 5000; ++op) {
    // 300 keys over 5000 operations make duplicates, vacated nodes and refills frequent. About
    // half of the operations insert, a third remove and a sixth search.
    const uintptr_t key = 1 + random() % 300;
    auto it = model.find(key);
    switch (random() % 6) {
    case 0: case 1: case 2:
      ASSERT_EQ(t.Insert(key, nextIndex), kOk);
      model[key].push_back(nextIndex++);
      break;
    case 3: case 4: {
      t.cleared.clear();
      const int32_t rc = t.Remove(key, /*callClear=*/1);
      if (it == model.end()) {
        ASSERT_EQ(rc, kInvalidArg);
        ASSERT_TRUE(t.cleared.empty());
        break;
      }
      ASSERT_EQ(t.cleared, std::vector<uintptr_t>{it->second.front()});
      std::vector<uint32_t>& entries = it->second;
      ASSERT_EQ(rc, entries.size() == 1 ? kOk : kNo);
      // Entries 4, 7, 9 become 9, 7. A single entry is assigned to itself and then dropped.
      entries.front() = entries.back(); // the most recent duplicate takes the first place
      entries.pop_back();
      if (entries.empty()) model.erase(it);
      break;
    }
    default: {
      int32_t code = 0;
      const uint32_t index = t.Search(key, &code);
      ASSERT_EQ(code, it == model.end() ? kNo : kOk);
      ASSERT_EQ(index, it == model.end() ? 0xFFFFFFFFu : it->second.front());
    }
    }
    if (op % 100 != 0) continue;
    std::vector<std::pair<uintptr_t, uint32_t>> expected;
    // The map iterates in key order and each list in chain order, which is the order CheckTree
    // returns.
    for (const auto& [k, indexes] : model) {
      for (uint32_t index : indexes) expected.emplace_back(k, index);
    }
    // Its treeNodes includes vacant nodes, which is what the height bound below needs. For 300
    // nodes the bound is about 11.9, so the height may be at most 11.
    Shape shape;
    ASSERT_EQ(CheckTree(t.tree, &shape), expected);
    // Nodes are never removed, so the height stays within the AVL bound of the nodes made.
    ASSERT_LE(shape.height, 1.45 * std::log2(shape.treeNodes + 2.0));
  }
}

} // namespace
} // namespace Contara
