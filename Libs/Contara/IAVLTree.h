// A height-balanced binary search tree of two-word key records, each entry with an index of the
// caller's. Entries whose keys compare equal hang in a duplicate chain under the first one.
// Rebalancing moves entries between node objects rather than relinking nodes, so the node at the top of
// a subtree (the root included) never changes. Removing the last entry of a key leaves its node in
// place, marked vacant; nodes are freed only by Clear and destruction (and the last duplicate of a
// chain by Remove). Callers may walk the node records from GetRoot and the searches.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

struct TAVLTreeNodeKeyData {
  uintptr_t key;
  uintptr_t data;
};

// Size-prefixed: `size` holds sizeof(TAVLTreeNode).
struct TAVLTreeNode {
  uint32_t size;
  TAVLTreeNodeKeyData keyData; // all zero while the node is vacant
  TAVLTreeNode* left;
  TAVLTreeNode* right;
  uint32_t index;
  int32_t balance; // height of the right subtree minus that of the left: -1, 0 or +1
  TAVLTreeNode* nextDuplicate;
  uint32_t flags; // kAVLNodeVacant
};

inline constexpr uint32_t kAVLNodeVacant = 1u;

// Less than 0: `key` belongs to the left of `nodeKey`; greater than 0: to the right; 0: equal.
using TAVLTreeCompareProc = int32_t (*)(const TAVLTreeNodeKeyData* key, const TAVLTreeNodeKeyData* nodeKey,
                                        void* user);
// Receives the data word of an entry being dropped.
using TAVLTreeClearProc = void (*)(uintptr_t data, void* user);

// InsertNode's state: the subtree grew, kept its height, or no tree node was added.
inline constexpr uint32_t kAVLStateSame = 0;
inline constexpr uint32_t kAVLStateGrew = 1;
inline constexpr uint32_t kAVLStateNoNode = 2;

class IAVLTree : public virtual Fundal::IStdDataInterface {
public:
  // -- Procedures -------------------------------------------------------------
  // Write whichever pointers are given; kInvalidArg when both are null.
  virtual int32_t GetClearProc(TAVLTreeClearProc* proc, void** user) = 0;
  virtual int32_t SetClearProc(TAVLTreeClearProc proc, void* user) = 0;
  virtual int32_t GetCompareProc(TAVLTreeCompareProc* proc, void** user) = 0;
  virtual int32_t SetCompareProc(TAVLTreeCompareProc proc, void* user) = 0;

  // -- Entries ----------------------------------------------------------------
  // Frees every node, duplicate chains included; with callClear not 0 the clear procedure (when set)
  // first receives the data word of every entry. kOk.
  virtual int32_t Clear(int32_t callClear) = 0;
  // The first tree node whose key compares equal (its duplicates are not visited): kOk with its index.
  // kNo (not found, or the node is vacant) and kFailed (no compare procedure) set *index to
  // 0xFFFFFFFF. kInvalidArg for null, *index unchanged.
  virtual int32_t SearchFirstMatchIndex(const TAVLTreeNodeKeyData* key, uint32_t* index) = 0;
  // As SearchFirstMatchIndex, handing out the node; *out null on kNo and kFailed.
  virtual int32_t SearchFirstMatchNode(const TAVLTreeNodeKeyData* key, TAVLTreeNode** out) = 0;
  // InsertNode from the root.
  virtual int32_t Insert(const TAVLTreeNodeKeyData* key, uint32_t index) = 0;
  // One step of the recursive insertion below `at` (null: the walk left the tree below `parent`).
  // A key equal to a node's goes to the end of its duplicate chain, or refills it when the node is
  // vacant (*state kAVLStateNoNode). kInvalidArg for a null key or state, for at and parent both null
  // in a non-empty tree, and for a null `at` whose place below `parent` is taken; kFailed without a
  // compare procedure; kOutOfMemory when no node can be made (tree unchanged).
  virtual int32_t InsertNode(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* at,
                             TAVLTreeNode* parent, uint32_t* state) = 0;
  // Drops the first entry of the key (the clear procedure gets its data word when callClear is not 0).
  // kOk: it was the key's only entry, its node is now vacant. kNo: the last duplicate took its place,
  // or the tree is empty. kInvalidArg: no entry of the key. kFailed: no compare procedure.
  // The tree is never restructured.
  virtual int32_t Remove(const TAVLTreeNodeKeyData* key, int32_t callClear) = 0;

  // -- Shape ------------------------------------------------------------------
  // Height of the root's left / right subtree (0 when absent); kFailed for an empty tree.
  virtual int32_t LeftDepth(uint32_t* out) = 0;
  virtual int32_t RightDepth(uint32_t* out) = 0;
  // Tree nodes without children in the node's subtree (duplicate chains not counted).
  virtual int32_t NumberOfLeaves(TAVLTreeNode* node, uint32_t* out) = 0;
  // The root, null for an empty tree.
  virtual int32_t GetRoot(TAVLTreeNode** out) = 0;
};

} // namespace Contara
