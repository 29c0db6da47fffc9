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
      groups_.push_back({&at.Block(), at.Index()});
      boxes_.push_back(at.Block().BeginGroup(at.Index()).box);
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
  packed_.resize(count);
  std::iota(packed_.begin(), packed_.end(), 0u);
  const uint32_t leaves = (count + kFanout - 1) / kFanout;
  const auto slices = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const uint32_t perSlice = std::max(slices, 1u) * kFanout;
  std::sort(packed_.begin(), packed_.end(),
            [this](uint32_t a, uint32_t b) { return CenterX(boxes_[a]) < CenterX(boxes_[b]); });
  for (uint32_t first = 0; first < count; first += perSlice) {
    std::sort(packed_.begin() + first, packed_.begin() + std::min(count, first + perSlice),
              [this](uint32_t a, uint32_t b) { return CenterY(boxes_[a]) < CenterY(boxes_[b]); });
  }
  std::vector<Fundal::T_IRECT2D> tree;
  tree.reserve(count + count / (kFanout - 1) + 2);
  for (const uint32_t position : packed_) tree.push_back(boxes_[position]);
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
  hits_.clear();
  if (!groups_.empty()) Search(static_cast<uint32_t>(levelStart_.size()) - 2, 0, query);
  std::sort(hits_.begin(), hits_.end());
  return hits_;
}

void TGroupBoxIndex::Search(uint32_t level, uint32_t node, const TBoxQuery& query) {
  if (!query.Admits(boxes_[levelStart_[level] + node])) return;
  if (level == 0) {
    hits_.push_back(packed_[node]);
    return;
  }
  const uint32_t below = levelStart_[level] - levelStart_[level - 1];
  const uint32_t first = node * kFanout;
  for (uint32_t child = first; child < std::min(below, first + kFanout); ++child) {
    Search(level - 1, child, query);
  }
}

} // namespace Vistara
