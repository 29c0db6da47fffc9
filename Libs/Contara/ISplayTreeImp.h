// The implementation of ISplayTree: Sleator and Tarjan's top-down splay, with the subtree sizes
// repaired along the two side-tree spines in the same pass.
#pragma once

#include "Contara/ISplayTree.h"
#include "Fundal/IStdInterfaceImp.h"

namespace Contara {

class ISplayTreeImp : public ISplayTree, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ISplayTreeImp() = default;
  ~ISplayTreeImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetCompareProc(TSplayTreeCompareProc* proc, void** user) override;
  int32_t SetCompareProc(TSplayTreeCompareProc proc, void* user) override;
  int32_t Splay(void* key) override;
  int32_t SplayEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) override;
  int32_t Insert(void* key) override;
  int32_t InsertEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) override;
  int32_t Delete(void* key) override;
  int32_t DeleteEx(void* key, TSplayTreeNode* tree, TSplayTreeNode** out) override;
  int32_t FindRank(uint32_t rank, TSplayTreeNode** out) override;
  int32_t FindRankEx(uint32_t rank, TSplayTreeNode* tree, TSplayTreeNode** out) override;
  int32_t Clear() override;

private:
  int32_t Compare(const void* key, const TSplayTreeNode* node) const {
    return compareProc_(key, node->key, compareUser_);
  }
  // The top-down splay of a non-null subtree; answers its new root.
  TSplayTreeNode* SplayNonEmpty(const void* key, TSplayTreeNode* tree) const;

  TSplayTreeNode* root_ = nullptr;
  TSplayTreeCompareProc compareProc_ = nullptr;
  void* compareUser_ = nullptr;
};

} // namespace Contara
