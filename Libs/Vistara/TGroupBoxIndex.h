// An index over the boxes of one display list's top-level groups, so that a box query visits only
// the groups it can meet instead of every group of the list. A packed R-tree (sort-tile-recursive,
// 16 entries a node) in contiguous arrays. It copies the boxes and points at the begin ops, so every
// change to the list's ops, groups or boxes must drop it; the list rebuilds it at its next query.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <vector>

namespace Contara {
class IRecList;
}

namespace Vistara {

struct DL_OPSBLOCK;

// The boxes a query admits: box.xMin <= xMax, box.xMax >= xMin, and so in y. 64-bit, so a point
// widened by any tolerance fits. Each condition is monotone in one coordinate, which is why a node
// box made of its entries' smallest minima and largest maxima admits every query one entry admits,
// whatever the entries (empty or inverted boxes included).
struct TBoxQuery {
  int64_t xMin;
  int64_t yMin;
  int64_t xMax;
  int64_t yMax;

  bool Admits(const Fundal::T_IRECT2D& box) const {
    return box.xMin <= xMax && box.yMin <= yMax && box.xMax >= xMin && box.yMax >= yMin;
  }
};

class TGroupBoxIndex {
public:
  // Where a top-level group's begin op lies.
  struct TGroupAt {
    DL_OPSBLOCK* block;
    uint16_t index;
  };

  bool Built() const { return built_; }
  void Drop() { built_ = false; }
  // Indexes the top-level groups of `blocks` (not null). Throws std::bad_alloc, leaving it dropped.
  void Build(Contara::IRecList* blocks);
  // The list positions of the top-level groups whose boxes `query` admits, ascending. The answer
  // lives until the next query or build. Built only. Throws std::bad_alloc.
  const std::vector<uint32_t>& Query(const TBoxQuery& query);
  const TGroupAt& Group(uint32_t position) const { return groups_[position]; }

private:
  void Pack();
  void Search(uint32_t level, uint32_t node, const TBoxQuery& query);

  std::vector<TGroupAt> groups_;         // in list order
  std::vector<Fundal::T_IRECT2D> boxes_; // the groups' boxes in packed order, then each level's nodes'
  std::vector<uint32_t> packed_;         // the list position of each packed group
  std::vector<uint32_t> levelStart_;     // where each level begins in boxes_, then boxes_.size()
  std::vector<uint32_t> hits_;
  bool built_ = false;
};

} // namespace Vistara
