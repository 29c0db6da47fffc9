// A window select over a drawing against Boost.Geometry's R-tree on the same boxes, in one run: the
// window holds every entity, so both report all of them. Ours walks the drawing (an entity object, a
// layer status and a selector call per record) and rebuilds the selection set; the peer answers from
// its packed tree. Prints the medians of 7 runs and ours/peer for 10^3, 10^4 and 10^5 records, after 20
// runs of each that are not timed: over freshly built data both start up to three times slower and
// settle within about 20 runs.
#include "Fundal/testing/TComparison.h"
#include "PlanoraBenchDrawings.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstdio>
#include <utility>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostBox, uint32_t>;

int main() {
  using namespace Planora;
  double ratioAtLargest = 0;
  for (uint32_t count : {1000u, 10000u, 100000u}) {
    Bench::TBenchDrawing bench = Bench::MakeBenchDrawing(count);
    std::vector<BoostValue> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const Trigal::T_BBOX3D& b = bench.boxes[i];
      values.emplace_back(BoostBox({b.min.x, b.min.y}, {b.max.x, b.max.y}), i);
    }
    const bgi::rtree<BoostValue, bgi::rstar<16>> tree(values.begin(), values.end());
    const CADSelectParams window = Bench::WindowOverEverything();
    const BoostBox query({window.Pt1.x, window.Pt1.y}, {window.Pt2.x, window.Pt2.y});
    uint32_t selected = 0;
    std::vector<BoostValue> found;
    found.reserve(count);
    const auto ours = [&] {
      CADSelectParams params = window;
      bench.drawing->Select(&params);
      bench.drawing->GetSelectedCount(&selected);
    };
    const auto peer = [&] {
      found.clear();
      tree.query(bgi::covered_by(query), std::back_inserter(found));
    };
    for (int i = 0; i < 20; ++i) {
      ours();
      peer();
    }
    char work[64];
    std::snprintf(work, sizeof work, "window select, %u records", count);
    const double ratio = OrtivexBench::Compare(work, 7, ours, peer);
    if (count == 100000) ratioAtLargest = ratio;
    if (selected != count || found.size() != count) {
      std::printf("mismatch: ours %u, peer %zu, expected %u\n", selected, found.size(), count);
      return 1;
    }
  }
  std::printf("ours/peer at 10^5 records: %.2f (target <= 10)\n", ratioAtLargest);
  return 0;
}
