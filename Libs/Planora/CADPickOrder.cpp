#include "Planora/CADPickOrder.h"

#include <algorithm>

namespace Planora {

int32_t PickRank(uint16_t kind) {
  if (kind == kCADKindPoint) return 0;
  return kind == kCADKindHatch ? 2 : 1;
}

void OrderPickHits(std::span<TCADPickHit> hits, double sameNear) {
  const auto nearerFirst = [](const TCADPickHit& a, const TCADPickHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.position > b.position;
  };
  const auto aimedFirst = [](const TCADPickHit& a, const TCADPickHit& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.position > b.position;
  };
  std::stable_sort(hits.begin(), hits.end(), nearerFirst);
  for (auto group = hits.begin(); group != hits.end();) {
    const double reach = group->distance + sameNear;
    const auto end = std::find_if(group, hits.end(), [&](const TCADPickHit& h) { return h.distance > reach; });
    std::stable_sort(group, end, aimedFirst);
    group = end;
  }
}

} // namespace Planora
