#include "Trimesa/TINSpatialOrder.h"

#include "Trimesa/ITINPointsImp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Trimesa {

namespace {

constexpr int kOrder = 16;
constexpr double kCells = double(1u << kOrder);
constexpr uint32_t kLast = (1u << kOrder) - 1;

uint32_t Cell(double v, double lo, double hi) {
  if (!(hi > lo)) return 0;
  const double t = (v - lo) / (hi - lo) * kCells;
  if (!(t > 0)) return 0;  // also a coordinate that is not a number
  return t >= kLast ? kLast : static_cast<uint32_t>(t);
}

} // namespace

uint64_t HilbertIndex(double x, double y, const Fundal::T_POINT3D& minimum,
                      const Fundal::T_POINT3D& maximum) {
  uint32_t cx = Cell(x, minimum.x, maximum.x), cy = Cell(y, minimum.y, maximum.y);
  uint64_t index = 0;
  for (uint32_t s = 1u << (kOrder - 1); s > 0; s /= 2) {
    const uint32_t rx = (cx & s) != 0 ? 1 : 0, ry = (cy & s) != 0 ? 1 : 0;
    index += uint64_t{s} * s * ((3 * rx) ^ ry);
    // Turn the quadrant so that the curve goes on where the next level expects it (only the lower
    // bits matter from here on).
    if (ry == 0) {
      if (rx == 1) {
        cx = kLast - cx;
        cy = kLast - cy;
      }
      std::swap(cx, cy);
    }
  }
  return index;
}

void SortAlongHilbertCurve(std::vector<void*>& handles, const ITINPointsImp& points,
                           const Fundal::T_POINT3D& minimum, const Fundal::T_POINT3D& maximum) {
  std::vector<std::pair<uint64_t, void*>> keyed;
  keyed.reserve(handles.size());
  for (void* h : handles) {
    const TTINCorePointData& p = *points.Core(h);
    keyed.emplace_back(HilbertIndex(p.x, p.y, minimum, maximum), h);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < handles.size(); ++i) handles[i] = keyed[i].second;
}

} // namespace Trimesa
