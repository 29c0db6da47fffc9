// A work list of triangle handles kept in contiguous memory: the insertion and the Delaunay
// optimisation append to it, take from its front and remove every entry of a destroyed triangle,
// exactly as they do with a caller's pointer list, without a node per entry. A removed entry is left
// as a null mark that taking skips. Each triangle record counts its entries in the queues of its list
// (TTINTrgRecord::queued), so removing a triangle that stands in none costs no search; the queues of
// one list must therefore be emptied (Clear, Take, RemoveAll) before their triangles are destroyed
// elsewhere.
#pragma once

#include "Contara/IPtrList.h"
#include "Trimesa/TINRecords.h"
#include "Trimesa/TTINItemStore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Trimesa {

class TTINTrgQueue {
 public:
  explicit TTINTrgQueue(const TTINItemStore& trgs) : trgs_(trgs) {}
  ~TTINTrgQueue() { Clear(); }
  TTINTrgQueue(const TTINTrgQueue&) = delete;
  TTINTrgQueue& operator=(const TTINTrgQueue&) = delete;

  // May throw std::bad_alloc, as may CopyFrom and TakeAll.
  void Append(void* trg) {
    items_.push_back(trg);
    ++Queued(trg);
  }
  // Every entry of `trg` from the front on leaves the queue.
  void RemoveAll(void* trg) {
    uint32_t& queued = Queued(trg);
    for (size_t i = head_; i < items_.size() && queued != 0; ++i) {
      if (items_[i] == trg) {
        items_[i] = nullptr;
        --queued;
      }
    }
  }
  bool Empty() {
    SkipRemoved();
    return head_ == items_.size();
  }
  // The front entry, left in the queue; null when the queue is empty.
  void* Front() {
    SkipRemoved();
    return head_ == items_.size() ? nullptr : items_[head_];
  }
  // The front entry, taken out; null when the queue is empty.
  void* Take() {
    SkipRemoved();
    if (head_ == items_.size()) return nullptr;
    void* trg = items_[head_++];
    --Queued(trg);
    return trg;
  }
  void Clear() {
    for (size_t i = head_; i < items_.size(); ++i) {
      if (items_[i] != nullptr) --Queued(items_[i]);
    }
    items_.clear();
    head_ = 0;
  }
  // Appends the entries of `other` in order and empties it.
  void TakeAll(TTINTrgQueue& other) {
    for (size_t i = other.head_; i < other.items_.size(); ++i) {
      if (other.items_[i] != nullptr) items_.push_back(other.items_[i]);
    }
    other.items_.clear();
    other.head_ = 0;
  }
  // The non-null pointers of a list, in order.
  void CopyFrom(Contara::IPtrList* list) {
    Contara::IPtrList::Node* node = nullptr;
    for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
      void* trg = nullptr;
      list->GetDataEx(node, &trg);
      if (trg != nullptr) Append(trg);
    }
  }
  // Appends the entries left to a list; the first failing append's code.
  int32_t CopyTo(Contara::IPtrList* list) const {
    for (size_t i = head_; i < items_.size(); ++i) {
      if (items_[i] == nullptr) continue;
      const int32_t result = list->Append(items_[i], nullptr);
      if (result != 0) return result;
    }
    return 0;
  }

 private:
  uint32_t& Queued(void* trg) const { return trgs_.Record<TTINTrgRecord>(trg)->queued; }
  void SkipRemoved() {
    while (head_ < items_.size() && items_[head_] == nullptr) ++head_;
  }

  const TTINItemStore& trgs_;
  std::vector<void*> items_;
  size_t head_ = 0;
};

} // namespace Trimesa
