#include "Vistara/TGroupBoxIndex.h"

#include "Vistara/DLOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <utility>

namespace Vistara {

namespace {

constexpr uint32_t kFanout = 16;
// The flags the index copies: those a query asks.
constexpr uint8_t kIndexedFlags = kDLGroupHasSubgroups | kDLGroupOutsideClip;

int64_t CenterX(const Fundal::T_IRECT2D& box) { return int64_t{box.xMin} + box.xMax; }
int64_t CenterY(const Fundal::T_IRECT2D& box) { return int64_t{box.yMin} + box.yMax; }

void Enclose(Fundal::T_IRECT2D& box, const Fundal::T_IRECT2D& part) {
  box.xMin = std::min(box.xMin, part.xMin);
  box.yMin = std::min(box.yMin, part.yMin);
  box.xMax = std::max(box.xMax, part.xMax);
  box.yMax = std::max(box.yMax, part.yMax);
}

} // namespace

namespace {

// The top-level groups are those a walk that jumps over every group meets; `visit` gets each one's
// block, index and op in list order.
template <class Visit>
void ForEachTopLevelGroup(Contara::IRecList* blocks, Visit visit) {
  for (TDLCursor at(blocks); !at.AtEnd();) {
    const uint8_t code = at.Slot().code;
    if (code == kOpEmpty) {
      at.SkipEmptyRun();
    } else if (code == kOpBeginGroup) {
      visit(at.Block(), at.Index(), at.Block().BeginGroup(at.Index()));
      at.JumpOverGroup();
    } else {
      at.Next();
    }
  }
}

} // namespace

void TGroupBoxIndex::Build(Contara::IRecList* blocks) {
  built_ = false;
  groups_.clear();
  ForEachTopLevelGroup(blocks, [this](const DL_OPSBLOCK& block, uint16_t index, const DLBeginGroupOp& group) {
    groups_.push_back({group.refs, group.box, block.node, index, static_cast<uint8_t>(group.flags & kIndexedFlags)});
  });
  clipFlagsRead_ = true;
  const size_t words = (groups_.size() + 63) / 64;
  marks_.assign(words, 0);
  markedWords_.assign((words + 63) / 64, 0);
  found_.assign(groups_.size(), 0);
  Pack();
  built_ = true;
}

void TGroupBoxIndex::ReadClipFlags(Contara::IRecList* blocks) {
  size_t position = 0;
  ForEachTopLevelGroup(blocks, [this, &position](const DL_OPSBLOCK&, uint16_t, const DLBeginGroupOp& group) {
    if (position == groups_.size()) return; // the list changed unannounced: the groups indexed only
    uint8_t& flags = groups_[position++].flags;
    flags = static_cast<uint8_t>((flags & ~kDLGroupOutsideClip) | (group.flags & kDLGroupOutsideClip));
  });
  clipFlagsRead_ = true;
}

// Sort-tile-recursive packing: the groups sorted by x into vertical slices of whole leaves, each
// slice sorted by y, so that a leaf holds neighbours; then each level's nodes enclose runs of
// kFanout boxes of the level below, up to one root.
void TGroupBoxIndex::Pack() {
  const auto count = static_cast<uint32_t>(groups_.size());
  std::vector<uint32_t> packed(count); // the list position of each packed group
  std::iota(packed.begin(), packed.end(), 0u);
  const uint32_t leaves = (count + kFanout - 1) / kFanout;
  const auto slices = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const uint32_t perSlice = std::max(slices, 1u) * kFanout;
  const auto boxOf = [this](uint32_t position) -> const Fundal::T_IRECT2D& { return groups_[position].box; };
  std::sort(packed.begin(), packed.end(),
            [&boxOf](uint32_t a, uint32_t b) { return CenterX(boxOf(a)) < CenterX(boxOf(b)); });
  for (uint32_t first = 0; first < count; first += perSlice) {
    std::sort(packed.begin() + first, packed.begin() + std::min(count, first + perSlice),
              [&boxOf](uint32_t a, uint32_t b) { return CenterY(boxOf(a)) < CenterY(boxOf(b)); });
  }
  std::vector<Fundal::T_IRECT2D> tree;
  tree.reserve(count + count / (kFanout - 1) + 2);
  for (const uint32_t position : packed) tree.push_back(boxOf(position));
  positions_.swap(packed);
  levelStart_.assign(1, 0);
  uint32_t begin = 0;
  uint32_t size = count;
  while (size > 1) {
    const uint32_t parents = (size + kFanout - 1) / kFanout;
    for (uint32_t parent = 0; parent < parents; ++parent) {
      const uint32_t first = begin + parent * kFanout;
      Fundal::T_IRECT2D box = tree[first];
      for (uint32_t child = first + 1; child < std::min(begin + size, first + kFanout); ++child) {
        Enclose(box, tree[child]);
      }
      tree.push_back(box);
    }
    begin += size;
    size = parents;
    levelStart_.push_back(begin);
  }
  levelStart_.push_back(begin + size);
  boxes_.swap(tree);
}

std::span<const uint32_t> TGroupBoxIndex::Query(const TBoxQuery& query) {
  foundCount_ = 0;
  if (groups_.empty()) return {};
  const auto top = static_cast<uint32_t>(levelStart_.size()) - 2;
  if (!query.Admits(boxes_[levelStart_[top]])) return {};
  if (top == 0) {
    found_[0] = 0; // a single group is the root
    foundCount_ = 1;
  } else {
    Search(top, 0, query);
    TakeMarked();
  }
  return {found_.data(), foundCount_};
}

void TGroupBoxIndex::Search(uint32_t level, uint32_t node, const TBoxQuery& query) {
  const uint32_t below = levelStart_[level] - levelStart_[level - 1];
  const uint32_t first = node * kFanout, end = std::min(below, first + kFanout);
  const Fundal::T_IRECT2D* boxes = boxes_.data() + levelStart_[level - 1];
  if (level == 1) {
    // About half the children of a leaf's parent are taken, a branch on each would be mispredicted as
    // often: every child is marked, with a bit that is set only when its box is admitted.
    for (uint32_t child = first; child < end; ++child) {
      const uint64_t admitted = query.Admits(boxes[child]) ? 1 : 0;
      const uint32_t position = positions_[child];
      marks_[position / 64] |= admitted << (position % 64);
      markedWords_[position / 4096] |= admitted << (position / 64 % 64);
    }
    return;
  }
  for (uint32_t child = first; child < end; ++child) {
    if (query.Admits(boxes[child])) Search(level - 1, child, query);
  }
}

void TGroupBoxIndex::TakeMarked() {
  uint32_t* found = found_.data();
  for (size_t word = 0; word < markedWords_.size(); ++word) {
    for (uint64_t words = std::exchange(markedWords_[word], 0); words != 0; words &= words - 1) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(words));
      for (uint64_t bits = std::exchange(marks_[at], 0); bits != 0; bits &= bits - 1)
        *found++ = static_cast<uint32_t>(at * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
  }
  foundCount_ = static_cast<uint32_t>(found - found_.data());
}

} // namespace Vistara
