// A self-adjusting binary search tree of caller keys, each held once, with the size of its subtree in
// every node so the key of a given rank is found by one walk down. Every search, insertion and
// removal splays top-down (the key's node, or the last node met, comes to the root), also when it
// fails; rank searches never change the tree. The Ex forms work on any subtree of this tree's nodes
// and hand back its new root. The tree neither interprets nor frees the keys, and Clear is not
// supported: a user deletes every key before releasing the tree, which frees no node.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Contara {

struct TSplayTreeNode {
  TSplayTreeNode* left;
  TSplayTreeNode* right;
  void* key;
  uint32_t size; // nodes in the subtree rooted here, itself included
};

// Less than 0: `key` belongs to the left of `nodeKey`; greater than 0: to the right; 0: equal.
using TSplayTreeCompareProc = int32_t (*)(const void* key, const void* nodeKey, void* user);

class ISplayTree : public virtual Fundal::IStdInterface {
public:
  // -- Procedures -------------------------------------------------------------
  // Writes whichever pointers are given; kInvalidArg when both are null.
  virtual int32_t GetCompareProc(TSplayTreeCompareProc* proc, void** user) = 0;
  virtual int32_t SetCompareProc(TSplayTreeCompareProc proc, void* user) = 0;

  // -- Splaying ---------------------------------------------------------------
  // Splays the own tree: kOk (also when empty); kFailed without a compare procedure.
  virtual int32_t Splay(void* key) = 0;
  // *out = the subtree's new root; kOk. kInvalidArg for a null tree or out; kFailed without a compare
  // procedure (*out = tree).
  virtual int32_t SplayEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) = 0;

  // -- Insertion and removal --------------------------------------------------
  virtual int32_t Insert(void* key) = 0;
  // Adds the key (a null tree is an empty subtree); *out = the new root, holding the key; kOk also
  // when the key was there already. kInvalidArg for a null out; kFailed without a compare procedure
  // (*out = tree); kOutOfMemory with *out the splayed subtree without the key.
  virtual int32_t InsertEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) = 0;
  virtual int32_t Delete(void* key) = 0;
  // Removes and frees the key's node; *out = the new root (null when empty); kOk. kNo when the key is
  // absent (*out the splayed subtree, null for an empty one); kInvalidArg for a null out; kFailed
  // without a compare procedure (*out = tree).
  virtual int32_t DeleteEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) = 0;

  // -- Ranks ------------------------------------------------------------------
  virtual int32_t FindRank(uint32_t rank, TSplayTreeNode** out) = 0;
  // *out = the node of the 0-based rank; kOk. kNo with *out null when the rank is not below the
  // subtree's size; kInvalidArg for a null out. Needs no compare procedure and does not splay.
  virtual int32_t FindRankEx(uint32_t rank, TSplayTreeNode* tree, TSplayTreeNode** out) = 0;

  // -- Lifetime ---------------------------------------------------------------
  // Not supported: kNotImplemented, nothing changes.
  virtual int32_t Clear() = 0;
};

} // namespace Contara
