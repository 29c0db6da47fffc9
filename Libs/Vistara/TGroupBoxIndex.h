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
struct DLBeginGroupOp;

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
  // Where a top-level group's begin op lies. The op's address holds while the index does (a list
  // grows or moves its side store only by recording, which drops the index).
  struct TGroupAt {
    DL_OPSBLOCK* block;
    DLBeginGroupOp* op;
    uint32_t position; // among the top-level groups, in list order
    uint16_t index;
  };

  bool Built() const { return built_; }
  void Drop() { built_ = false; }
  // Indexes the top-level groups of `blocks` (not null). Throws std::bad_alloc, leaving it dropped.
  void Build(Contara::IRecList* blocks);
  // The top-level groups whose boxes `query` admits, as arguments of Group, in list order. The
  // answer lives until the next query or build. Built only. Throws std::bad_alloc.
  const std::vector<uint32_t>& Query(const TBoxQuery& query);
  // The groups are kept in packed order, so that the groups of one query lie together in memory.
  const TGroupAt& Group(uint32_t hit) const { return groups_[hit]; }

private:
  void Pack();
  // Finds the groups `query` admits under node `node` of level `level` (1 or above), whose own box
  // it admits.
  void Search(uint32_t level, uint32_t node, const TBoxQuery& query);

  std::vector<TGroupAt> groups_;         // in packed order
  std::vector<Fundal::T_IRECT2D> boxes_; // the groups' boxes in packed order, then each level's nodes'
  std::vector<uint32_t> levelStart_;     // where each level begins in boxes_, then boxes_.size()
  std::vector<uint64_t> found_;          // list position above packed index, of each group found
  std::vector<uint32_t> hits_;
  bool built_ = false;
};

} // namespace Vistara
