/*
 * Implements an ordered tree of opaque keys that brings the searched key, or a neighbour of it, to
 * the root on each splay, insertion or removal, and keeps a node count per subtree so that a node
 * can be found by its position. The reordering happens in SplayNonEmpty, which asks the installed
 * compare procedure, so one must be set before keys are used. The plain methods pass root_ to the
 * same work that the Ex forms do on a tree named by its root, with the new root written back
 * through out.
 */
#include "Contara/ISplayTreeImp.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

using namespace Fundal;

namespace {

// A missing child counts as 0, so the size sums below need no null checks.
uint32_t SizeOf(const TSplayTreeNode* node) { return node == nullptr ? 0 : node->size; }

} // namespace

const char* const ISplayTreeImp::ClassID = "ISplayTreeImp";

// Nodes still in the tree are the user's to delete; Clear is not supported.
ISplayTreeImp::~ISplayTreeImp() { Clear(); }

void* ISplayTreeImp::CastTo(ClassIdRef classId) {
  // Identity is the address of the ClassID variable; its text plays no part.
  if (classId == &ClassID) return static_cast<ISplayTree*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Procedures -------------------------------------------------------------

int32_t ISplayTreeImp::GetCompareProc(TSplayTreeCompareProc* proc, void** user) {
  if (proc == nullptr && user == nullptr) return kInvalidArg;
  if (proc != nullptr) *proc = compareProc_;
  if (user != nullptr) *user = compareUser_;
  return kOk;
}

// Nodes already linked are not reordered, so a different order set on a filled tree sends later
// searches down the wrong side.
int32_t ISplayTreeImp::SetCompareProc(TSplayTreeCompareProc proc, void* user) {
  compareProc_ = proc;
  compareUser_ = user;
  return kOk;
}

// -- Splaying ---------------------------------------------------------------

int32_t ISplayTreeImp::Splay(void* key) {
  if (compareProc_ == nullptr) return kFailed;
  if (root_ == nullptr) return kOk;
  SplayEx(key, root_, &root_);
  return kOk;
}

int32_t ISplayTreeImp::SplayEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) {
  if (tree == nullptr || out == nullptr) return kInvalidArg;
  if (compareProc_ == nullptr) {
    *out = tree;
    return kFailed;
  }
  *out = SplayNonEmpty(key, tree);
  return kOk;
}

// -- Insertion and removal --------------------------------------------------

int32_t ISplayTreeImp::Insert(void* key) { return InsertEx(key, root_, &root_); }

// Splays first: an equal key then sits at the top and is kept, with kOk and no new node. Otherwise
// top is a neighbour of the key, the place where the tree can be cut in two. A failed allocation
// still leaves the new root in out, because the splay has already relinked the nodes and the old
// root may be further down.
int32_t ISplayTreeImp::InsertEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) {
  if (out == nullptr) return kInvalidArg;
  *out = tree;
  if (compareProc_ == nullptr) return kFailed;
  TSplayTreeNode* top = tree == nullptr ? nullptr : SplayNonEmpty(key, tree);
  *out = top;
  const int32_t side = top != nullptr ? Compare(key, top) : 0;
  if (top != nullptr && side == 0) return kOk;
  TSplayTreeNode* node = nullptr;
  {
    Toolra::TMakeAllocSafe guard;
    node = Toolra::NewNoThrow<TSplayTreeNode>(TSplayTreeNode{nullptr, nullptr, key, 1});
  }
  if (node == nullptr) return kOutOfMemory;
  if (top != nullptr) {
    // Split the splayed tree around the new key.
    if (side < 0) {
      // With keys 10, 20 and 30, new key 15 and 20 at the top, 10 moves to the new node's left, 20
      // keeps 30 and drops to size 2, and the node gets 1 + 1 + 2 = 4.
      node->left = top->left;
      node->right = top;
      top->left = nullptr;
      top->size = 1 + SizeOf(top->right);
    } else {
      node->right = top->right;
      node->left = top;
      top->right = nullptr;
      top->size = 1 + SizeOf(top->left);
    }
    node->size = 1 + SizeOf(node->left) + SizeOf(node->right);
  }
  *out = node;
  return kOk;
}

int32_t ISplayTreeImp::Delete(void* key) { return DeleteEx(key, root_, &root_); }

int32_t ISplayTreeImp::DeleteEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) {
  if (out == nullptr) return kInvalidArg;
  *out = tree;
  if (compareProc_ == nullptr) return kFailed;
  if (tree == nullptr) return kNo;
  // Read before the splay, which may push this node down and give it a smaller size.
  const uint32_t size = tree->size;
  TSplayTreeNode* top = SplayNonEmpty(key, tree);
  *out = top;
  if (Compare(key, top) != 0) return kNo;
  TSplayTreeNode* rest = top->right;
  if (top->left != nullptr) {
    // The left subtree's largest key comes to its top, which then has no right child.
    rest = SplayNonEmpty(key, top->left);
    rest->right = top->right;
  }
  delete top;
  // Only the joined root's size is stale. With 2 nodes on each side of the deleted one, rest comes
  // out of its splay with size 2 and becomes 5 - 1 = 4.
  if (rest != nullptr) rest->size = size - 1;
  *out = rest;
  return kOk;
}

// -- Ranks ------------------------------------------------------------------

int32_t ISplayTreeImp::FindRank(uint32_t rank, TSplayTreeNode** out) { return FindRankEx(rank, root_, out); }

// Ranks count from 0 in key order. The walk uses sizes alone, so it needs no compare procedure and
// does not splay.
int32_t ISplayTreeImp::FindRankEx(uint32_t rank, TSplayTreeNode* tree, TSplayTreeNode** out) {
  if (out == nullptr) return kInvalidArg;
  while (tree != nullptr) {
    const uint32_t leftSize = SizeOf(tree->left);
    if (rank == leftSize) break;
    if (rank < leftSize) {
      tree = tree->left;
    } else {
      // Skips the left subtree and this node: rank 4 at a node with 2 nodes on its left is rank 1
      // in the right subtree.
      rank -= leftSize + 1;
      tree = tree->right;
    }
  }
  *out = tree;
  return tree == nullptr ? kNo : kOk;
}

// -- Lifetime ---------------------------------------------------------------

int32_t ISplayTreeImp::Clear() { return kNotImplemented; }

// -- Top-down splay ---------------------------------------------------------

// Nodes with keys below `key` gather in a left side tree grown down its right spine, nodes above it
// in a right side tree grown down its left spine; both hang from `header`. The sizes of the spine
// nodes are only known at the end, so they are repaired by one walk down each spine.
TSplayTreeNode* ISplayTreeImp::SplayNonEmpty(const void* key, TSplayTreeNode* t) const {
  TSplayTreeNode header{nullptr, nullptr, nullptr, 0};
  TSplayTreeNode* leftLast = &header;
  TSplayTreeNode* rightLast = &header;
  uint32_t leftSize = 0;
  uint32_t rightSize = 0;
  for (;;) {
    const int32_t side = Compare(key, t);
    if (side < 0) {
      if (t->left == nullptr) break;
      if (Compare(key, t->left) < 0) { // rotate right
        TSplayTreeNode* y = t->left;
        t->left = y->right;
        y->right = t;
        // The next link reads this size through y->right, so it must be correct now. The size of y
        // may stay stale, since y ends on a spine or at the top and gets its size after the loop.
        t->size = SizeOf(t->left) + SizeOf(t->right) + 1;
        t = y;
        if (t->left == nullptr) break;
      }
      rightLast->left = t; // link right
      rightLast = t;
      rightSize += 1 + SizeOf(t->right);
      t = t->left;
    } else if (side > 0) {
      if (t->right == nullptr) break;
      if (Compare(key, t->right) > 0) { // rotate left
        TSplayTreeNode* y = t->right;
        t->right = y->left;
        y->left = t;
        t->size = SizeOf(t->left) + SizeOf(t->right) + 1;
        t = y;
        if (t->right == nullptr) break;
      }
      leftLast->right = t; // link left
      leftLast = t;
      leftSize += 1 + SizeOf(t->left);
      t = t->right;
    } else {
      break;
    }
  }
  // The totals now cover the finished side trees, although t's children are attached only after
  // the walks below.
  leftSize += SizeOf(t->left);
  rightSize += SizeOf(t->right);
  t->size = leftSize + rightSize + 1;
  // The last spine nodes still point at nodes that went elsewhere; cutting the links ends the
  // walks there.
  leftLast->right = nullptr;
  rightLast->left = nullptr;
  // A spine node's subtree is whatever remains of the total: with a total of 6 and 2 nodes on its
  // left, the first gets 6 and the next 6 - 3 = 3.
  for (TSplayTreeNode* y = header.right; y != nullptr; y = y->right) {
    y->size = leftSize;
    leftSize -= 1 + SizeOf(y->left);
  }
  for (TSplayTreeNode* y = header.left; y != nullptr; y = y->left) {
    y->size = rightSize;
    rightSize -= 1 + SizeOf(y->right);
  }
  leftLast->right = t->left;
  rightLast->left = t->right;
  // The sides cross over: the left tree grew along right links, so its root hangs at header.right.
  t->left = header.right;
  t->right = header.left;
  return t;
}

} // namespace Contara
