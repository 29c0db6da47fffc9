// Crossings of a vertical ray with edges: the rule PrxEdgeBufVRayInt, the split and the union outline
// share. Internal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

inline constexpr double kRayEpsilon = 1e-10;

// -1 or 1 for the side of the vertical line that a point at x-offset d lies on, 0 within epsilon of it.
inline int LineSide(double d, double epsilon) { return std::fabs(d) < epsilon ? 0 : (d < 0.0 ? -1 : 1); }

struct TRayCrossing {
  PRX_POINT point;
  PRX_CROSSDATA data;
};

// y ascending; on equal y a crossing before an on-ray end, two on-ray ends by their edge's middle y.
inline bool RayCrossingLess(const PRX_POINT& pa, const PRX_CROSSDATA& da, const PRX_POINT& pb,
                            const PRX_CROSSDATA& db) {
  if (pa.y != pb.y) return pa.y < pb.y;
  const uint32_t onA = da.kind & kPrxOnRay;
  const uint32_t onB = db.kind & kPrxOnRay;
  if (onA != onB) return onA < onB;
  return onA != 0 && da.middleY < db.middleY;
}

// Appends the crossings of the vertical line at x with edge `index`: one where the edge crosses (x within
// `epsilon` of its x range), both ends when the edge lies within `epsilon` of the line. The public ray
// query takes kRayEpsilon; the split one relative to its figure.
inline void AddRayCrossings(const PRX_EDGE& e, uint32_t index, double x, double epsilon,
                            std::vector<TRayCrossing>* out) {
  const double dx = e.end.x - e.start.x;
  if (std::fabs(dx) >= epsilon) {
    const bool within = (x > e.start.x - epsilon && x < e.end.x + epsilon) ||
                        (x > e.end.x - epsilon && x < e.start.x + epsilon);
    if (!within) return;
    const double t = x - e.start.x;
    const PRX_POINT p{x, e.start.y + (e.end.y - e.start.y) / dx * t,
                      e.start.z + (e.end.z - e.start.z) / dx * t, 0};
    out->push_back({p, {e.shape, e.value, index, -1, kPrxCrossing, 0.0}});
  } else if (std::fabs(x - e.start.x) < epsilon) {
    const double middle = (e.start.y + e.end.y) / 2;
    out->push_back({{x, e.start.y, e.start.z, 0}, {e.shape, e.value, index, -1, kPrxOnRay, middle}});
    out->push_back({{x, e.end.y, e.end.z, 0}, {e.shape, e.value, index, -1, kPrxOnRay, middle}});
  }
}

// Sorts the crossings along the ray and writes each one's position. May throw bad_alloc.
inline void SortRayCrossings(std::vector<TRayCrossing>* crossings) {
  std::stable_sort(crossings->begin(), crossings->end(), [](const TRayCrossing& a, const TRayCrossing& b) {
    return RayCrossingLess(a.point, a.data, b.point, b.data);
  });
  for (std::size_t i = 0; i < crossings->size(); ++i) (*crossings)[i].data.position = static_cast<int32_t>(i);
}

} // namespace Polyrex
