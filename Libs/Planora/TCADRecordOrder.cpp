#include "Planora/TCADRecordOrder.h"

#include <cstdlib>

namespace Planora {

TCADRecordOrder::~TCADRecordOrder() { std::free(entries_); }

bool TCADRecordOrder::Record(Node* node, CADEntityDataHdr* record) {
  if (count_ == capacity_) {
    const size_t capacity = capacity_ == 0 ? 256 : capacity_ * 2;
    auto* grown = static_cast<Entry*>(std::realloc(entries_, capacity * sizeof(Entry)));
    if (grown == nullptr) {
      // Walks go on through the list; the next one tries again.
      std::free(entries_);
      entries_ = nullptr;
      count_ = capacity_ = 0;
      return false;
    }
    entries_ = grown;
    capacity_ = capacity;
  }
  entries_[count_++] = {node, record};
  return true;
}

} // namespace Planora
