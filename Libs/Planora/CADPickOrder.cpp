#include "Planora/CADPickOrder.h"

#include <algorithm>

namespace Planora {

void OrderPickHits(std::span<TCADPickHit> hits, double sameNear) {
  const auto nearerFirst = [](const TCADPickHit& a, const TCADPickHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.position > b.position;
  };
  const auto laterFirst = [](const TCADPickHit& a, const TCADPickHit& b) { return a.position > b.position; };
  std::stable_sort(hits.begin(), hits.end(), nearerFirst);
  for (auto group = hits.begin(); group != hits.end();) {
    const double reach = group->distance + sameNear;
    const auto end = std::find_if(group, hits.end(), [&](const TCADPickHit& h) { return h.distance > reach; });
    std::stable_sort(group, end, laterFirst);
    group = end;
  }
}

} // namespace Planora
