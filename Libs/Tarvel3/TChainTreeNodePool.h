// The nodes of a chain tree: records at stable addresses, kept in the order they were allocated
// (freed ones drop out of the order and their slots are reused for later nodes). Slots come in blocks;
// an empty pool holds no memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Tarvel3/ITarvelChainTree.h"

namespace Tarvel3 {

class TChainTreeNodePool {
public:
  TChainTreeNodePool() = default;
  TChainTreeNodePool(const TChainTreeNodePool&) = delete;
  TChainTreeNodePool& operator=(const TChainTreeNodePool&) = delete;

  // Makes sure the next `count` allocations need no memory; false when memory runs out.
  bool Reserve(size_t count);
  // A zeroed node (poolHandle set) at the end of the allocation order; null when memory runs out.
  TTarvelChainTreeNodeRec* Allocate();
  void Free(TTarvelChainTreeNodeRec* node);
  // Frees every node.
  void Clear();

  // The allocation order: the oldest node, and the one after `node`; null at the end.
  TTarvelChainTreeNodeRec* First() const { return first_ != nullptr ? &first_->node : nullptr; }
  static TTarvelChainTreeNodeRec* Next(const TTarvelChainTreeNodeRec* node) {
    TSlot* next = SlotOf(node)->next;
    return next != nullptr ? &next->node : nullptr;
  }

private:
  struct TSlot {
    TTarvelChainTreeNodeRec node;
    TSlot* prev; // allocation order; spare slots are linked through `next` alone
    TSlot* next;
  };
  static constexpr size_t kBlockSlots = 256;
  static TSlot* SlotOf(const TTarvelChainTreeNodeRec* node) { return static_cast<TSlot*>(node->poolHandle); }
  bool AddBlock();

  std::vector<std::unique_ptr<TSlot[]>> blocks_;
  TSlot* spare_ = nullptr;
  size_t spareCount_ = 0;
  TSlot* first_ = nullptr;
  TSlot* last_ = nullptr;
};

} // namespace Tarvel3
