/*
 * Slots sit on one of two lists threaded through `next`: the spare stack, or the doubly linked
 * order of live nodes. Allocate moves a slot from the first to the tail of the second and Free
 * moves it back, so neither touches the heap unless the spare stack is empty.
 */
#include "Tarvel3/TChainTreeNodePool.h"

#include <new>

namespace Tarvel3 {

bool TChainTreeNodePool::AddBlock() {
  try {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique<TSlot[]>(kBlockSlots));
  } catch (const std::bad_alloc&) {
    return false;
  }
  TSlot* block = blocks_.back().get();
  // Pushed from last to first, so that block[0] is handed out first.
  for (size_t i = kBlockSlots; i-- > 0;) {
    block[i].next = spare_;
    spare_ = &block[i];
  }
  spareCount_ += kBlockSlots;
  return true;
}

bool TChainTreeNodePool::Reserve(size_t count) {
  while (spareCount_ < count) {
    if (!AddBlock()) return false;
  }
  return true;
}

TTarvelChainTreeNodeRec* TChainTreeNodePool::Allocate() {
  if (spare_ == nullptr && !AddBlock()) return nullptr;
  TSlot* slot = spare_;
  spare_ = slot->next;
  --spareCount_;
  slot->node = TTarvelChainTreeNodeRec{};
  slot->node.poolHandle = slot;
  slot->prev = last_;
  slot->next = nullptr;
  (last_ != nullptr ? last_->next : first_) = slot;
  last_ = slot;
  return &slot->node;
}

// `node` must be live; a walk must fetch Next before this, as `next` is relinked.
void TChainTreeNodePool::Free(TTarvelChainTreeNodeRec* node) {
  TSlot* slot = SlotOf(node);
  (slot->prev != nullptr ? slot->prev->next : first_) = slot->next;
  (slot->next != nullptr ? slot->next->prev : last_) = slot->prev;
  slot->node.poolHandle = nullptr;
  slot->next = spare_;
  spare_ = slot;
  ++spareCount_;
}

void TChainTreeNodePool::Clear() {
  blocks_.clear();
  spare_ = first_ = last_ = nullptr;
  spareCount_ = 0;
}

} // namespace Tarvel3
