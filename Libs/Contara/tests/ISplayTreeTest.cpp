/*
 * Exercises the splay tree through its public calls: insertion, deletion, splaying, rank lookup,
 * argument checks and failed allocation. A fixture owns one tree with a numeric comparator, and
 * the tests read the contents back in two independent ways: by asking for rank 0, 1, 2 and so on,
 * and by walking the node links while recounting subtree sizes. The root is found through rank
 * queries, so the structural checks depend on FindRank leaving the tree as it is. The last test
 * runs 5000 random operations against a sorted vector.
 */
#include "Contara/ISplayTreeImp.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {
namespace {

using namespace Fundal;

// Keys are small integers carried in the pointer itself.
void* K(uintptr_t value) { return reinterpret_cast<void*>(value); }
uintptr_t V(const void* key) { return reinterpret_cast<uintptr_t>(key); }

int32_t CompareValues(const void* key, const void* nodeKey, void*) {
  // Compares instead of subtracting, because an unsigned pointer-sized difference would wrap or be
  // cut off in the int32_t result.
  return V(key) < V(nodeKey) ? -1 : V(key) > V(nodeKey) ? 1 : 0;
}

// The tree frees no node itself, so the fixture deletes every key before releasing it.
struct SplayTree {
  SplayTree() { tree->SetCompareProc(CompareValues, nullptr); }
  ~SplayTree() {
    // A test may have cleared the comparator, and without one Delete answers kFailed, so it is put
    // back before the nodes are removed.
    tree->SetCompareProc(CompareValues, nullptr);
    TSplayTreeNode* node = nullptr;
    // Rank 0 is asked for afresh each time, since every deletion moves the next smallest key
    // there.
    while (tree->FindRank(0, &node) == kOk) {
      // A key that can't be deleted would stay at rank 0 and keep the loop running forever.
      if (tree->Delete(node->key) != kOk) break;
    }
    StdClassFree(tree);
  }
  // Collects keys by rising rank until FindRank stops answering kOk, so an empty tree gives an
  // empty vector.
  std::vector<uintptr_t> Ranks() const {
    std::vector<uintptr_t> keys;
    TSplayTreeNode* node = nullptr;
    for (uint32_t rank = 0; tree->FindRank(rank, &node) == kOk; ++rank) keys.push_back(V(node->key));
    return keys;
  }
  ISplayTreeImp* tree = new ISplayTreeImp();
};

// Checks order and sizes below `node`; appends the keys in order; answers the subtree's size.
uint32_t CheckSubtree(const TSplayTreeNode* node, std::vector<uintptr_t>* keys) {
  if (node == nullptr) return 0;
  const uint32_t left = CheckSubtree(node->left, keys);
  // The last key collected is the in-order predecessor across the whole tree, not just the left
  // child; the strict comparison also rejects duplicates.
  if (!keys->empty()) {
    EXPECT_LT(keys->back(), V(node->key));
  }
  keys->push_back(V(node->key));
  const uint32_t right = CheckSubtree(node->right, keys);
  EXPECT_EQ(node->size, 1 + left + right) << V(node->key);
  return 1 + left + right;
}

std::vector<uintptr_t> CheckedKeys(const TSplayTreeNode* root) {
  std::vector<uintptr_t> keys;
  CheckSubtree(root, &keys);
  return keys;
}

// The own tree's root is the one node whose size is the whole tree's.
TSplayTreeNode* RootOf(ISplayTree* tree) {
  // With 5 above 3 and 8, ranks 0 to 2 have sizes 1, 3 and 1, so 5 is picked. An empty tree gives
  // nullptr, which CheckedKeys turns into an empty list.
  TSplayTreeNode* any = nullptr;
  if (tree->FindRank(0, &any) != kOk) return nullptr;
  TSplayTreeNode* root = any;
  for (uint32_t rank = 0; tree->FindRank(rank, &any) == kOk; ++rank) {
    if (any->size > root->size) root = any;
  }
  return root;
}

TEST(ISplayTreeInsert, KeysComeOutInRankOrderOnceEach) {
  SplayTree t;
  EXPECT_EQ(t.tree->Insert(K(5)), kOk);
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{5}));
  for (uintptr_t key : {3u, 8u}) EXPECT_EQ(t.tree->Insert(K(key)), kOk);
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{3, 5, 8}));
  // Starting from a non-null pointer proves that a failed lookup writes nullptr itself.
  TSplayTreeNode stale{};
  TSplayTreeNode* node = &stale;
  EXPECT_EQ(t.tree->FindRank(3, &node), kNo);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(t.tree->Insert(K(5)), kOk); // already there: nothing added, 5 splayed to the top
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{3, 5, 8}));
  EXPECT_EQ(V(RootOf(t.tree)->key), 5u);
  EXPECT_EQ(CheckedKeys(RootOf(t.tree)), (std::vector<uintptr_t>{3, 5, 8}));
}

TEST(ISplayTreeDelete, AbsentKeyAnswersNoAndStillSplays) {
  SplayTree t;
  for (uintptr_t key : {5u, 3u, 8u}) t.tree->Insert(K(key));
  // The latest insertion is on top, so 8 must give way when the absent key 4 is looked for below.
  EXPECT_EQ(V(RootOf(t.tree)->key), 8u);
  EXPECT_EQ(t.tree->Delete(K(4)), kNo);
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{3, 5, 8}));
  const uintptr_t top = V(RootOf(t.tree)->key);
  EXPECT_TRUE(top == 3 || top == 5) << top; // a neighbour of 4 came to the top
  EXPECT_EQ(t.tree->Delete(K(5)), kOk);
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{3, 8}));
  EXPECT_EQ(CheckedKeys(RootOf(t.tree)), (std::vector<uintptr_t>{3, 8}));
  SplayTree empty;
  EXPECT_EQ(empty.tree->Delete(K(1)), kNo);
}

TEST(ISplayTreeFindRank, NeverChangesTheTree) {
  SplayTree t;
  // 23 is prime, so keys 1 to 20 map to 20 distinct non-zero values in scrambled order: 7, 14, 21,
  // 5, 12 and so on.
  for (uintptr_t key = 1; key <= 20; ++key) t.tree->Insert(K(key * 7 % 23));
  TSplayTreeNode* root = RootOf(t.tree);
  const std::vector<uintptr_t> before = CheckedKeys(root);
  TSplayTreeNode* node = nullptr;
  // Ranks 20 to 24 lie past the end, so failed lookups are covered too.
  for (uint32_t rank = 0; rank < 25; ++rank) t.tree->FindRank(rank, &node);
  EXPECT_EQ(RootOf(t.tree), root);
  EXPECT_EQ(CheckedKeys(root), before);
  EXPECT_EQ(t.tree->FindRankEx(0, nullptr, &node), kNo); // an empty subtree has size 0
  EXPECT_EQ(t.tree->FindRank(0, nullptr), kInvalidArg);
}

TEST(ISplayTreeArguments, AnswerTheirCodes) {
  SplayTree t;
  TSplayTreeNode* out = nullptr;
  EXPECT_EQ(t.tree->Splay(K(1)), kOk); // empty tree
  EXPECT_EQ(t.tree->SplayEx(K(1), nullptr, &out), kInvalidArg);
  EXPECT_EQ(t.tree->InsertEx(K(1), nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(t.tree->DeleteEx(K(1), nullptr, nullptr), kInvalidArg);
  out = reinterpret_cast<TSplayTreeNode*>(&t);
  EXPECT_EQ(t.tree->DeleteEx(K(1), nullptr, &out), kNo);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(t.tree->Clear(), kNotImplemented);

  TSplayTreeCompareProc proc = nullptr;
  void* user = &t;
  EXPECT_EQ(t.tree->GetCompareProc(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(t.tree->GetCompareProc(&proc, &user), kOk);
  EXPECT_EQ(proc, CompareValues);
  EXPECT_EQ(user, nullptr);

  t.tree->Insert(K(2));
  TSplayTreeNode* root = RootOf(t.tree);
  // From here no comparison is possible. The Ex calls must still hand back the root they were
  // given, so a caller that overwrites its root with the result doesn't lose the tree.
  t.tree->SetCompareProc(nullptr, nullptr);
  TSplayTreeNode* outs[3] = {};
  EXPECT_EQ(t.tree->SplayEx(K(1), root, &outs[0]), kFailed);
  EXPECT_EQ(t.tree->InsertEx(K(1), root, &outs[1]), kFailed);
  EXPECT_EQ(t.tree->DeleteEx(K(1), root, &outs[2]), kFailed);
  for (TSplayTreeNode* handedBack : outs) EXPECT_EQ(handedBack, root);
  EXPECT_EQ(t.tree->Splay(K(1)), kFailed);
  EXPECT_EQ(t.tree->Insert(K(1)), kFailed);
  EXPECT_EQ(t.tree->Delete(K(2)), kFailed);
}

TEST(ISplayTreeClear, IsNotSupportedAndKeepsEveryKey) {
  SplayTree t;
  for (uintptr_t key : {4u, 2u, 6u}) t.tree->Insert(K(key));
  EXPECT_EQ(t.tree->Clear(), kNotImplemented);
  EXPECT_EQ(t.Ranks(), (std::vector<uintptr_t>{2, 4, 6}));
}

TEST(ISplayTreeInsert, OutOfMemoryHandsBackTheSplayedTreeWithoutTheKey) {
  SplayTree t;
  for (uintptr_t key : {10u, 20u, 30u, 40u}) t.tree->Insert(K(key));
  FailNthAllocation(1);
  EXPECT_EQ(t.tree->Insert(K(25)), kOutOfMemory);
  EXPECT_EQ(CheckedKeys(RootOf(t.tree)), (std::vector<uintptr_t>{10, 20, 30, 40}));
  // 25 falls between 20 and 30, so the search ends at one of them and that node is splayed up even
  // though no node could be added.
  const uintptr_t top = V(RootOf(t.tree)->key);
  EXPECT_TRUE(top == 20 || top == 30) << top;
  FailNthAllocation(1);
  TSplayTreeNode* out = reinterpret_cast<TSplayTreeNode*>(&t);
  EXPECT_EQ(t.tree->InsertEx(K(1), nullptr, &out), kOutOfMemory);
  EXPECT_EQ(out, nullptr);
}

TEST(ISplayTreeEx, SeveralTreesShareOneEngine) {
  SplayTree t;
  TSplayTreeNode* odd = nullptr;
  TSplayTreeNode* even = nullptr;
  for (uintptr_t key = 1; key <= 10; ++key) {
    // The reference makes one variable both the root passed in and the place for the new root,
    // which changes with each call.
    TSplayTreeNode*& tree = key % 2 == 0 ? even : odd;
    ASSERT_EQ(t.tree->InsertEx(K(key), tree, &tree), kOk);
  }
  EXPECT_EQ(CheckedKeys(odd), (std::vector<uintptr_t>{1, 3, 5, 7, 9}));
  EXPECT_EQ(CheckedKeys(even), (std::vector<uintptr_t>{2, 4, 6, 8, 10}));
  TSplayTreeNode* node = nullptr;
  EXPECT_EQ(t.tree->FindRankEx(2, even, &node), kOk);
  EXPECT_EQ(V(node->key), 6u);
  for (uintptr_t key = 1; key <= 10; ++key) {
    TSplayTreeNode*& tree = key % 2 == 0 ? even : odd;
    ASSERT_EQ(t.tree->DeleteEx(K(key), tree, &tree), kOk);
  }
  EXPECT_EQ(odd, nullptr);
  EXPECT_EQ(even, nullptr);
}

// Random insertions, deletions, splays and rank queries against a sorted vector.
TEST(ISplayTreeRandom, AgreesWithASortedVector) {
  SplayTree t;
  std::vector<uintptr_t> model;
  std::mt19937 random(424242);
  for (int op = 0; op < 5000; ++op) {
    const uintptr_t key = 1 + random() % 400;
    // The position is both the presence test and the insertion point; it stays valid because the
    // model isn't changed before the switch uses it.
    const auto at = std::lower_bound(model.begin(), model.end(), key);
    const bool present = at != model.end() && *at == key;
    switch (random() % 6) {
    case 0: case 1:
      ASSERT_EQ(t.tree->Insert(K(key)), kOk);
      if (!present) model.insert(at, key);
      // Holds for new and existing keys alike, as inserting a present key still splays it.
      ASSERT_EQ(V(RootOf(t.tree)->key), key);
      break;
    case 2: case 3:
      ASSERT_EQ(t.tree->Delete(K(key)), present ? kOk : kNo);
      if (present) model.erase(at);
      break;
    case 4:
      // Splaying an absent key also answers kOk, so only a present key has a known root.
      ASSERT_EQ(t.tree->Splay(K(key)), kOk);
      if (present) {
        ASSERT_EQ(V(RootOf(t.tree)->key), key);
      }
      break;
    default: {
      // Adding 2 lets the rank reach one past the size, so misses occur, and keeps the divisor
      // above zero when the model is empty.
      const auto rank = static_cast<uint32_t>(random() % (model.size() + 2));
      TSplayTreeNode* node = nullptr;
      ASSERT_EQ(t.tree->FindRank(rank, &node), rank < model.size() ? kOk : kNo);
      if (rank < model.size()) {
        ASSERT_EQ(V(node->key), model[rank]);
      }
    }
    }
    // The full walk visits every node, so it runs only on every hundredth operation, starting with
    // the first.
    if (op % 100 == 0) {
      ASSERT_EQ(CheckedKeys(RootOf(t.tree)), model);
    }
  }
}

} // namespace
} // namespace Contara
