// The points a build has still to take, in the order they were given: the builder picks them by
// position among those left, and each one it takes leaves the order. A Fenwick tree over the initial
// order counts the points left before each position, so a position is found in O(log n) instead of a
// walk along a shrinking list. While every point taken was the first one left, the points left are
// the tail of the order and need no tree: it is built at the first take from elsewhere.
#pragma once

#include <cstdint>
#include <vector>

namespace Trimesa {

class TTINPendingPoints {
 public:
  // The points to take, in their order.
  void Assign(std::vector<void*> handles);
  void Clear();
  uint32_t Count() const { return left_; }
  // The point at `position` (0-based, below Count()) among those left; it leaves the order. Throws
  // std::bad_alloc when the first take from past the front cannot have its tree.
  void* Take(uint32_t position);
  // The point at `position` among those left, left in the order.
  void* Peek(uint32_t position) const {
    return tree_.empty() ? handles_[front_ + position] : handles_[Find(position)];
  }

 private:
  // The 0-based index into the initial order of the point at `position` among those left.
  uint32_t Find(uint32_t position) const;
  // The tree over the initial order, the first `front_` points counted as taken.
  void BuildTree();

  std::vector<void*> handles_;
  std::vector<uint32_t> tree_;  // 1-based Fenwick tree of 0/1 presence counts; empty while not needed
  uint32_t front_ = 0;          // points taken from the front before the tree was built
  uint32_t left_ = 0;
  uint32_t highBit_ = 0;  // the highest power of two not above the size
};

} // namespace Trimesa
