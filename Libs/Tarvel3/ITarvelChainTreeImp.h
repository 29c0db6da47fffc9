// The chain tree. Clients construct it with `new ITarvelChainTreeImp()` (an empty tree: its head and
// sentinel) and free it through the base object model. Nodes live in a pool in allocation order; the
// head and the sentinel are members of the tree and in no pool.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Tarvel3/ITarvelChainTree.h"
#include "Tarvel3/TChainTreeNodePool.h"

namespace Tarvel3 {

class ITarvelChainTreeImp : public ITarvelChainTree, public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelChainTreeImp();
  ~ITarvelChainTreeImp() override;

  int32_t Insert(const TTarvelChainTreeKey& key, const TTarvelChainTreeData& data,
                 TTarvelChainTreeNodeRec** node) override;
  TTarvelChainTreeData* Search(const TTarvelChainTreeKey& key, TTarvelChainTreeNodeRec** node) override;
  uint32_t SearchMulti(const TTarvelChainTreeKey& key, const TTarvelChainTreeData* data) override;
  int32_t Empty() override;
  int32_t Delete(const TTarvelChainTreeKey& key, TTarvelChainTreeData* data) override;
  int32_t DeleteThisNode(TTarvelChainTreeNodeRec* node) override;
  int32_t DeleteFromData(const TTarvelChainTreeKey& key, const TTarvelChainTreeData* which,
                         TTarvelChainTreeData* data) override;
  int32_t BuildFromChainDB(ITarvelChainDB* db) override;
  int32_t JoinSplittedChains(uint32_t gap) override;
  int32_t AutoCloseChains(uint32_t maxDistance) override;
  int32_t EnumChains(TTarvelEnumChainTreeProc proc, void* user) override;

  // -- For checks ------------------------------------------------------------------------------
  // The root (the sentinel when the tree is empty) and the sentinel, to walk the tree.
  const TTarvelChainTreeNodeRec* Root() const { return head_.right; }
  const TTarvelChainTreeNodeRec* Sentinel() const { return &sentinel_; }

private:
  using Node = TTarvelChainTreeNodeRec;

  // -1, 0 or +1 with the current tolerance.
  int Compare(const TTarvelChainTreeKey& a, const TTarvelChainTreeKey& b) const;
  // The direction a search for `key` takes at `node`: left when below; never left of the head.
  bool GoesLeft(const TTarvelChainTreeKey& key, const Node* node) const;
  Node* FindNode(const TTarvelChainTreeKey& key);
  // The join's partner for `n`: the first node on the search path of n's point, within the tolerance,
  // whose chain is open, live and not n's own; the walk goes on into both subtrees of a node within
  // the tolerance that is not such a node. Throws std::bad_alloc.
  Node* FindJoinPartner(const Node* n);
  void Split(const TTarvelChainTreeKey& key);
  Node* Rotate(const TTarvelChainTreeKey& key, Node* y);
  // Takes `t` (a child of `parent` on the key's side) out of the tree and frees it.
  void Remove(const TTarvelChainTreeKey& key, Node* parent, Node* t, TTarvelChainTreeData* data);
  // Inserts both ends of the chain as partner nodes; the pool must hold two spare nodes.
  void InsertEnds(ITarvelChain* chain);
  void Consume(Node* node);
  void ResetHead();

  TChainTreeNodePool pool_;
  Node head_{};
  Node sentinel_{};
  // The insertion's walk: current, parent, grandparent, great-grandparent.
  Node* x_ = nullptr;
  Node* p_ = nullptr;
  Node* g_ = nullptr;
  Node* gg_ = nullptr;
  int64_t tolerance_ = 0;
  // The nodes FindJoinPartner still has to look into, kept between calls.
  std::vector<Node*> pending_;
};

} // namespace Tarvel3
