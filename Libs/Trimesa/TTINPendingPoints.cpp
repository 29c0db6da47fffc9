#include "Trimesa/TTINPendingPoints.h"

#include "Fundal/ResultCodes.h"

#include <cstddef>
#include <utility>

namespace Trimesa {

void TTINPendingPoints::Assign(std::vector<void*> handles) {
  handles_ = std::move(handles);
  tree_.clear();
  front_ = 0;
  left_ = static_cast<uint32_t>(handles_.size());
}

void TTINPendingPoints::BuildTree() {
  const uint32_t n = static_cast<uint32_t>(handles_.size());
  tree_.assign(std::size_t{n} + 1, 0);
  // Linear construction: every node adds its count into its parent.
  for (uint32_t i = 1; i <= n; ++i) {
    tree_[i] += i > front_ ? 1 : 0;
    const uint32_t parent = i + (i & (0u - i));
    if (parent <= n) tree_[parent] += tree_[i];
  }
  highBit_ = 1;
  while (highBit_ * 2 <= n) highBit_ *= 2;
}

void TTINPendingPoints::Clear() {
  handles_.clear();
  tree_.clear();
  front_ = 0;
  left_ = 0;
}

uint32_t TTINPendingPoints::Find(uint32_t position) const {
  ORTIVEX_ASSERT(position < left_);
  // Descend to the last index whose prefix count is still at most `position`: the next is the one.
  uint32_t index = 0, before = position;
  for (uint32_t step = highBit_; step != 0; step /= 2) {
    const uint32_t next = index + step;
    if (next < tree_.size() && tree_[next] <= before) {
      index = next;
      before -= tree_[next];
    }
  }
  return index;
}

void* TTINPendingPoints::Take(uint32_t position) {
  ORTIVEX_ASSERT(position < left_);
  if (tree_.empty()) {
    if (position == 0) {
      --left_;
      return handles_[front_++];
    }
    BuildTree();
  }
  const uint32_t found = Find(position) + 1;  // 1-based
  for (uint32_t i = found; i < tree_.size(); i += i & (0u - i)) --tree_[i];
  --left_;
  return handles_[found - 1];
}

} // namespace Trimesa
