// The intersection snap on dense drawings against Boost.Geometry, in one run: the drawing's FindSnap with
// the intersection alone, every line a candidate and a partner as the window hands them, over 32 to 3,000
// lines crossing in the aperture (a fan through it) and 10^2 to 10^5 short lines over the window's reach.
// The peer asks an R-tree of the same segments (built beforehand) for those whose boxes meet the
// aperture's, keeps those that pass within the aperture and intersects every pair of them: each line's
// nearest crossing, the nearest of all. Both must answer the same nearest crossing. Prints the medians of
// 7 runs and ours/peer for each case.
#include "Fundal/testing/TComparison.h"
#include "Planora/testing/TSnapCrossingScene.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostSegment = bg::model::segment<BoostPoint>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostSegment, uint32_t>;

namespace {

using Planora::Testing::TCrossingFamily;

// The peer's nearest crossing within the aperture (HUGE_VAL for none).
double PeerNearest(const bgi::rtree<BoostValue, bgi::rstar<16>>& tree,
                   const Planora::Testing::TSnapCrossingScene& scene, std::vector<BoostValue>& found) {
  const double a = scene.aperture;
  const BoostPoint cursor(scene.cursor.x, scene.cursor.y);
  found.clear();
  tree.query(bgi::intersects(BoostBox({scene.cursor.x - a, scene.cursor.y - a},
                                      {scene.cursor.x + a, scene.cursor.y + a})),
             std::back_inserter(found));
  std::vector<BoostSegment> near;
  for (const BoostValue& v : found)
    if (bg::distance(cursor, v.first) < a) near.push_back(v.first);
  double nearest = HUGE_VAL;
  std::vector<BoostPoint> points;
  for (size_t i = 0; i < near.size(); ++i)
    for (size_t j = i + 1; j < near.size(); ++j) {
      points.clear();
      bg::intersection(near[i], near[j], points);
      if (points.size() == 1) nearest = std::fmin(nearest, bg::distance(cursor, points[0]));
    }
  return nearest < a ? nearest : HUGE_VAL;
}

} // namespace

int main() {
  struct TCase {
    TCrossingFamily family;
    uint32_t count;
  };
  std::vector<TCase> cases;
  for (const uint32_t count : {32u, 100u, 300u, 1000u, 3000u}) cases.push_back({TCrossingFamily::Fan, count});
  for (const uint32_t count : {100u, 1000u, 10000u, 100000u})
    cases.push_back({TCrossingFamily::ScatteredShort, count});
  int mismatches = 0;
  for (const TCase& c : cases) {
    Planora::Testing::TSnapCrossingScene scene =
        Planora::Testing::MakeSnapCrossingScene(c.family, c.count, 83, {1000, 1000}, 32);
    std::vector<BoostValue> values;
    for (uint32_t i = 0; i < scene.segments.size(); ++i) {
      const auto& s = scene.segments[i];
      values.emplace_back(BoostSegment(BoostPoint(s[0].x, s[0].y), BoostPoint(s[1].x, s[1].y)), i);
    }
    const bgi::rtree<BoostValue, bgi::rstar<16>> tree(values.begin(), values.end());
    Planora::Testing::TSnapCrossingSearch search(scene, /*intersectionOnly=*/true);
    std::vector<BoostValue> found;
    double peerNearest = HUGE_VAL;
    const auto ours = [&] { search.Find(); };
    const auto peer = [&] { peerNearest = PeerNearest(tree, scene, found); };
    for (int i = 0; i < 3; ++i) {
      ours();
      peer();
    }
    char work[80];
    std::snprintf(work, sizeof work, "%s, %u lines", Planora::Testing::NameOf(c.family), c.count);
    OrtivexBench::Compare(work, 7, ours, peer);
    const double oursNearest = search.Count() != 0 ? std::sqrt(search.At(0).Dist2) : HUGE_VAL;
    if (std::fabs(oursNearest - peerNearest) > 1e-9 * scene.aperture && oursNearest != peerNearest) {
      std::printf("mismatch: ours %.17g, peer %.17g\n", oursNearest, peerNearest);
      ++mismatches;
    }
  }
  return mismatches == 0 ? 0 : 1;
}
