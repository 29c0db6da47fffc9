// An index over the boxes of one display list's top-level groups, so that a box query visits only
// the groups it can meet instead of every group of the list. A packed R-tree (sort-tile-recursive,
// 16 entries a node) in contiguous arrays. It copies the boxes, references and locations of the
// groups, so every change to the list's ops, groups or boxes must drop it; the list rebuilds it at its
// next query. A replay changes only the groups' clip flags, which it reports (ClipFlagsChanged).
#pragma once

#include "Fundal/FundalTypes.h"
#include "Vistara/VistaraRecords.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Contara {
class IRecList;
}

namespace Vistara {

// The boxes a query admits: box.xMin <= xMax, box.xMax >= xMin, and so in y. 64-bit, so a point
// widened by any tolerance fits. Each condition is monotone in one coordinate, which is why a node
// box made of its entries' smallest minima and largest maxima admits every query one entry admits,
// whatever the entries (empty or inverted boxes included).
struct TBoxQuery {
  int64_t xMin;
  int64_t yMin;
  int64_t xMax;
  int64_t yMax;

  // Without a branch per condition: a search tests many boxes, about half of which pass.
  bool Admits(const Fundal::T_IRECT2D& box) const {
    return (box.xMin <= xMax) & (box.yMin <= yMax) & (box.xMax >= xMin) & (box.yMax >= yMin);
  }
};

class TGroupBoxIndex {
public:
  // What a query hands on of a top-level group, kept here so that a group without nested groups is
  // answered without reading its op. The block handle holds while the index does (a list drops
  // blocks only by changes that drop the index).
  struct TGroupAt {
    TVistaraGroupAppRefs refs;
    Fundal::T_IRECT2D box;
    DLBlockHandle block; // of the begin op
    uint16_t index;      // of the begin op in its block
    uint8_t flags;       // the op's kDLGroupHasSubgroups and kDLGroupOutsideClip (see ClipFlags)
  };

  bool Built() const { return built_; }
  void Drop() { built_ = false; }
  // Indexes the top-level groups of `blocks` (not null). Throws std::bad_alloc, leaving it dropped.
  void Build(Contara::IRecList* blocks);
  // The top-level groups whose boxes `query` admits, as their positions among the top-level groups
  // (arguments of Group), in list order. The answer lives until the next query or build. Built
  // only.
  std::span<const uint32_t> Query(const TBoxQuery& query);
  // Groups are kept in list order, so that a query's answer reads them in the order it hands them on.
  const TGroupAt& Group(uint32_t position) const { return groups_[position]; }

  // A replay changed a group's kDLGroupOutsideClip flag: ClipFlags reads the copies again.
  void ClipFlagsChanged() { clipFlagsRead_ = false; }
  // Brings the copies of the clip flags up to date from `blocks`, the list the index was built from.
  // Built only.
  void ClipFlags(Contara::IRecList* blocks) {
    if (!clipFlagsRead_) ReadClipFlags(blocks);
  }

private:
  void Pack();
  void ReadClipFlags(Contara::IRecList* blocks);
  // Marks the groups `query` admits under node `node` of level `level` (1 or above), whose own box it
  // admits.
  void Search(uint32_t level, uint32_t node, const TBoxQuery& query);
  // Moves the marked positions to the answer in ascending order, clearing the marks.
  void TakeMarked();

  std::vector<TGroupAt> groups_;         // in list order
  std::vector<Fundal::T_IRECT2D> boxes_; // the groups' boxes in packed order, then each level's nodes'
  std::vector<uint32_t> positions_;      // of the groups in packed order
  std::vector<uint32_t> levelStart_;     // where each level begins in boxes_, then boxes_.size()
  // A query marks the positions it finds, a bit each, and each word of marks it touches, a bit each:
  // reading them back in order costs a few steps per group found and one per 4096 groups.
  std::vector<uint64_t> marks_;
  std::vector<uint64_t> markedWords_;
  std::vector<uint32_t> found_; // room for every group, so that a query allocates nothing
  uint32_t foundCount_ = 0;
  bool built_ = false;
  bool clipFlagsRead_ = false;
};

} // namespace Vistara
