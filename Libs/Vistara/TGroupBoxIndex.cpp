#include "Vistara/TGroupBoxIndex.h"

#include "Vistara/DLOps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Vistara {

namespace {

constexpr uint32_t kFanout = 16;

int64_t CenterX(const Fundal::T_IRECT2D& box) { return int64_t{box.xMin} + box.xMax; }
int64_t CenterY(const Fundal::T_IRECT2D& box) { return int64_t{box.yMin} + box.yMax; }

void Enclose(Fundal::T_IRECT2D& box, const Fundal::T_IRECT2D& part) {
  box.xMin = std::min(box.xMin, part.xMin);
  box.yMin = std::min(box.yMin, part.yMin);
  box.xMax = std::max(box.xMax, part.xMax);
  box.yMax = std::max(box.yMax, part.yMax);
}

} // namespace

void TGroupBoxIndex::Build(Contara::IRecList* blocks) {
  built_ = false;
  groups_.clear();
  boxes_.clear();
  // The top-level groups are those a walk that jumps over every group meets.
  for (TDLCursor at(blocks); !at.AtEnd();) {
    const uint8_t code = at.Slot().code;
    if (code == kOpEmpty) {
      at.SkipEmptyRun();
    } else if (code == kOpBeginGroup) {
      DLBeginGroupOp& group = at.Block().BeginGroup(at.Index());
      groups_.push_back({&at.Block(), &group, static_cast<uint32_t>(groups_.size()), at.Index()});
      boxes_.push_back(group.box);
      at.JumpOverGroup();
    } else {
      at.Next();
    }
  }
  Pack();
  built_ = true;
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
  std::sort(packed.begin(), packed.end(),
            [this](uint32_t a, uint32_t b) { return CenterX(boxes_[a]) < CenterX(boxes_[b]); });
  for (uint32_t first = 0; first < count; first += perSlice) {
    std::sort(packed.begin() + first, packed.begin() + std::min(count, first + perSlice),
              [this](uint32_t a, uint32_t b) { return CenterY(boxes_[a]) < CenterY(boxes_[b]); });
  }
  std::vector<TGroupAt> groups;
  groups.reserve(count);
  std::vector<Fundal::T_IRECT2D> tree;
  tree.reserve(count + count / (kFanout - 1) + 2);
  for (const uint32_t position : packed) {
    groups.push_back(groups_[position]);
    tree.push_back(boxes_[position]);
  }
  groups_.swap(groups);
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

const std::vector<uint32_t>& TGroupBoxIndex::Query(const TBoxQuery& query) {
  found_.clear();
  hits_.clear();
  if (groups_.empty()) return hits_;
  const auto top = static_cast<uint32_t>(levelStart_.size()) - 2;
  if (!query.Admits(boxes_[levelStart_[top]])) return hits_;
  if (top == 0)
    found_.push_back(0); // a single group is the root
  else
    Search(top, 0, query);
  std::sort(found_.begin(), found_.end());
  hits_.resize(found_.size());
  std::transform(found_.begin(), found_.end(), hits_.begin(), [](uint64_t key) { return uint32_t(key); });
  return hits_;
}

void TGroupBoxIndex::Search(uint32_t level, uint32_t node, const TBoxQuery& query) {
  // The children are tested here rather than each in a call of its own: a leaf's parent passes its
  // admitted groups straight to the answer.
  const uint32_t below = levelStart_[level] - levelStart_[level - 1];
  const uint32_t first = node * kFanout, end = std::min(below, first + kFanout);
  const Fundal::T_IRECT2D* boxes = boxes_.data() + levelStart_[level - 1];
  for (uint32_t child = first; child < end; ++child) {
    if (!query.Admits(boxes[child])) continue;
    if (level == 1)
      found_.push_back(uint64_t{groups_[child].position} << 32 | child);
    else
      Search(level - 1, child, query);
  }
}

} // namespace Vistara
