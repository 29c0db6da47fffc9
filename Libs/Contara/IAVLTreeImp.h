// The implementation of IAVLTree and the steps it is built from.
//
// Every node the tree makes carries, behind the public record, a private copy of its entry's key. A
// vacant node's public key record is zeroed, but that copy still orders the subtree below it, so
// searches, insertions and removals keep finding the keys there; an insertion of an equal key
// refills the vacant node. The steps below take nodes of this tree only.
#pragma once

#include "Contara/IAVLTree.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Contara {

class IAVLTreeImp : public IAVLTree, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IAVLTreeImp() = default;
  ~IAVLTreeImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetClearProc(TAVLTreeClearProc* proc, void** user) override;
  int32_t SetClearProc(TAVLTreeClearProc proc, void* user) override;
  int32_t GetCompareProc(TAVLTreeCompareProc* proc, void** user) override;
  int32_t SetCompareProc(TAVLTreeCompareProc proc, void* user) override;
  int32_t Clear(int32_t callClear) override;
  int32_t SearchFirstMatchIndex(const TAVLTreeNodeKeyData* key, uint32_t* index) override;
  int32_t SearchFirstMatchNode(const TAVLTreeNodeKeyData* key, TAVLTreeNode** out) override;
  int32_t Insert(const TAVLTreeNodeKeyData* key, uint32_t index) override;
  int32_t InsertNode(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* at, TAVLTreeNode* parent,
                     uint32_t* state) override;
  int32_t Remove(const TAVLTreeNodeKeyData* key, int32_t callClear) override;
  int32_t LeftDepth(uint32_t* out) override;
  int32_t RightDepth(uint32_t* out) override;
  int32_t NumberOfLeaves(TAVLTreeNode* node, uint32_t* out) override;
  int32_t GetRoot(TAVLTreeNode** out) override;

  // Removal below `node`, answering as Remove; kInvalidArg also for a node whose size word is short.
  int32_t FindAndRemove(const TAVLTreeNodeKeyData* key, TAVLTreeNode* node, int32_t callClear);
  // Frees a subtree with its duplicate chains, calling the clear procedure as Clear does; kOk.
  int32_t DeleteTree(TAVLTreeNode* node, int32_t callClear);
  // Rebalance a subtree whose left / right side is two levels higher by exchanging entries; the node
  // stays on top. kInvalidArg for a null node or a missing child the rotation needs.
  int32_t LeftRotation(TAVLTreeNode* node);
  int32_t RightRotation(TAVLTreeNode* node);
  // Height of a subtree, 1 for a single node; kInvalidArg for null.
  int32_t TreeDepth(TAVLTreeNode* node, uint32_t* out);

private:
  int32_t Compare(const TAVLTreeNodeKeyData* key, TAVLTreeNode* node) const;
  int32_t MakeNode(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode** out);
  int32_t AttachBelow(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* parent, uint32_t* state);
  int32_t AddEqual(const TAVLTreeNodeKeyData* key, uint32_t index, TAVLTreeNode* node, uint32_t* state);
  TAVLTreeNode* FindTreeNode(const TAVLTreeNodeKeyData* key, TAVLTreeNode* from) const;
  int32_t SubtreeDepth(TAVLTreeNode* node, uint32_t* out);
  void DropEntry(TAVLTreeNode* node, int32_t callClear);

  TAVLTreeNode* root_ = nullptr;
  TAVLTreeClearProc clearProc_ = nullptr;
  void* clearUser_ = nullptr;
  TAVLTreeCompareProc compareProc_ = nullptr;
  void* compareUser_ = nullptr;
};

} // namespace Contara
