// The snap tool's candidate search (the entities of the display list's groups whose boxes come within
// 400 device units of the cursor) against Boost.Geometry's R-tree over the same boxes, on the same 1000
// cursor points in one run; beside it the display list's own answer, a new list of groups per question.
// Prints the medians of 7 runs and ours/peer for 10^3, 10^4 and 10^5 sparse lines.
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/TComparison.h"
#include "SnapScene.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostBox, uint32_t>;

int main() {
  constexpr int32_t kReach = Vantor::kSnapCandidateReach;
  double ratioAt100k = 0;
  for (const uint32_t count : {1000u, 10000u, 100000u}) {
    auto scene = VantorBench::MakeSnapScene(count, false, 40);
    VantorBench::TBenchSnapTool tool(*scene);
    std::vector<BoostValue> values;
    values.reserve(scene->boxes.size());
    for (uint32_t i = 0; i < scene->boxes.size(); ++i) {
      const Fundal::T_IRECT2D& b = scene->boxes[i];
      values.emplace_back(BoostBox({b.xMin, b.yMin}, {b.xMax, b.yMax}), i);
    }
    const bgi::rtree<BoostValue, bgi::rstar<16>> tree(values.begin(), values.end());
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> place(0, static_cast<int32_t>(scene->side));
    std::vector<Fundal::T_IPOINT2D> cursors(1000);
    for (auto& c : cursors) c = {place(random), place(random)};
    uint64_t listFound = 0, oursFound = 0, peerFound = 0;
    std::vector<BoostValue> found;
    // The display list's interface: a new list of groups for every question.
    const auto groupList = [&] {
      listFound = 0;
      for (const Fundal::T_IPOINT2D& c : cursors) {
        Contara::IRecList* groups = nullptr;
        if (scene->list->GetGroupRefsByClipRectAndPt(nullptr, &c, kReach, &groups) != Fundal::kOk) continue;
        uint32_t n = 0;
        groups->GetCount(&n);
        listFound += n;
        Fundal::StdClassFree(groups);
      }
    };
    // The snap tool's candidates: the groups' entities in a list made for the question.
    const auto ours = [&] {
      oursFound = 0;
      for (const Fundal::T_IPOINT2D& c : cursors)
        oursFound += tool.CandidateCount({double(c.x), double(c.y)});
    };
    const auto peer = [&] {
      peerFound = 0;
      for (const Fundal::T_IPOINT2D& c : cursors) {
        found.clear();
        const BoostBox reach({c.x - kReach, c.y - kReach}, {c.x + kReach, c.y + kReach});
        tree.query(bgi::intersects(reach), std::back_inserter(found));
        peerFound += found.size();
      }
    };
    groupList();
    ours();
    peer();
    if (listFound != peerFound || oursFound != peerFound) {
      std::printf("mismatch: group list %llu, snap candidates %llu, peer %llu\n",
                  static_cast<unsigned long long>(listFound), static_cast<unsigned long long>(oursFound),
                  static_cast<unsigned long long>(peerFound));
      return 1;
    }
    char work[64];
    std::snprintf(work, sizeof work, "group lists of 1000 moves, %u lines", count);
    OrtivexBench::Compare(work, 7, groupList, peer);
    std::snprintf(work, sizeof work, "candidates of 1000 moves, %u lines", count);
    const double ratio = OrtivexBench::Compare(work, 7, ours, peer);
    if (count == 100000) ratioAt100k = ratio;
  }
  std::printf("snap candidates ours/peer at 10^5 lines: %.2f (target <= 3)\n", ratioAt100k);
  return 0;
}
