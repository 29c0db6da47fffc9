/*
 * Puts the hits of one click into the sequence in which repeated clicks take them. OrderPickHits
 * reads each hit's rank and a hatch's edge but computes neither, so both must be filled
 * beforehand, from PickRank and HatchEdgeDistance. It works in the caller's span: hatch distances
 * are raised to their outlines', all hits are sorted by distance, and each run of nearly equal
 * ones is sorted again by rank.
 */
#include "Planora/CADPickOrder.h"

#include "Planora/CADHatchPath.h"

#include <algorithm>

namespace Planora {

namespace {

constexpr int32_t kHatchRank = 2;

double SegmentDistance(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Two equal ends give length2 0, and t stays 0 instead of dividing by it. For a (0,0), b (10,0),
  // p (13,4), 130/100 is clamped to 1 and the distance is 5, to b.
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Gives a hatch the distance of the figure hit along its boundary at the click, where there is one.
void PutHatchesBehindTheirOutlines(std::span<TCADPickHit> hits, double sameNear) {
  for (TCADPickHit& hatch : hits) {
    if (hatch.rank != kHatchRank || !std::isfinite(hatch.edge)) continue;
    const TCADPickHit* outline = nullptr;
    for (const TCADPickHit& other : hits)
      if (other.rank != kHatchRank && std::fabs(other.distance - hatch.edge) <= sameNear &&
          (outline == nullptr || other.distance < outline->distance))
        outline = &other;
    // A hatch is only ever moved back. With distance 0, edge 3, an outline at 3.2 and sameNear 1,
    // it becomes 3.2 and shares the outline's group, where rank puts the outline first; left at 0
    // it would form an earlier group.
    if (outline != nullptr) hatch.distance = std::max(hatch.distance, outline->distance);
  }
}

} // namespace

int32_t PickRank(uint16_t kind) {
  if (kind == kCADKindPoint) return 0;
  return kind == kCADKindHatch ? kHatchRank : 1;
}

double HatchEdgeDistance(const CADEntityData_Hatch& hatch, const Fundal::T_POINT2D& at) {
  double nearest = HUGE_VAL;
  // The path under way: its first vertex and the last one met, each joined to the next of its path.
  bool open = false;
  Stripel::HatchFigurePt first{}, last{};
  const auto closePath = [&] {
    if (open) nearest = std::min(nearest, SegmentDistance({last.x, last.y}, {first.x, first.y}, at));
    open = false;
  };
  ForEachHatchElement(
      hatch.PathVertices,
      [&](const Stripel::HatchFigurePt& centre, const Stripel::HatchFigurePt& rim) {
        const double fromCentre = std::hypot(at.x - centre.x, at.y - centre.y);
        nearest = std::min(nearest, std::fabs(fromCentre - HatchCircleRadius(centre, rim)));
        return true;
      },
      [](const Stripel::HatchFigurePt&) { return true; },
      [&](const Stripel::HatchFigurePt& v) {
        if (open && v.path == last.path) {
          nearest = std::min(nearest, SegmentDistance({last.x, last.y}, {v.x, v.y}, at));
        } else {
          // A change of path number ends the path before, whose closing edge is measured while
          // first and last still hold its ends.
          closePath();
          first = v;
          open = true;
        }
        last = v;
        return true;
      });
  // No further vertex follows the last path to close it.
  closePath();
  return nearest;
}

void OrderPickHits(std::span<TCADPickHit> hits, double sameNear) {
  PutHatchesBehindTheirOutlines(hits, sameNear);
  const auto nearerFirst = [](const TCADPickHit& a, const TCADPickHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.position > b.position;
  };
  const auto aimedFirst = [](const TCADPickHit& a, const TCADPickHit& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.position > b.position;
  };
  std::stable_sort(hits.begin(), hits.end(), nearerFirst);
  for (auto group = hits.begin(); group != hits.end();) {
    // Taken before the group is reordered, while its first hit is still the nearest. Distances 0,
    // 0.8 and 1.6 with sameNear 1 give the groups {0, 0.8} and {1.6}; comparing with a tolerance
    // inside one sort would not be a consistent order.
    const double reach = group->distance + sameNear;
    const auto end = std::find_if(group, hits.end(), [&](const TCADPickHit& h) { return h.distance > reach; });
    std::stable_sort(group, end, aimedFirst);
    group = end;
  }
}

} // namespace Planora
