#include "Trimesa/TINSpatialOrder.h"

#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINPointsImp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
  static_assert(kOrder <= 16, "a curve position fits the upper 32 bits of a sort word");
  // Each point as its curve position over its place in the list; two stable counting passes over the
  // position's 16-bit halves order them by position and, among equal ones, by place: the order of a
  // stable sort, in linear time.
  const size_t count = handles.size();
  ORTIVEX_ASSERT(count <= UINT32_MAX);
  std::vector<uint64_t> words(count), spare(count);
  for (size_t i = 0; i < count; ++i) {
    const TTINCorePointData& p = *points.Core(handles[i]);
    words[i] = HilbertIndex(p.x, p.y, minimum, maximum) << 32 | i;
  }
  constexpr size_t kDigits = size_t{1} << 16;
  std::vector<size_t> start(kDigits + 1);
  for (const int shift : {32, 48}) {
    std::fill(start.begin(), start.end(), 0);
    for (const uint64_t w : words) ++start[((w >> shift) & (kDigits - 1)) + 1];
    for (size_t d = 1; d <= kDigits; ++d) start[d] += start[d - 1];
    for (const uint64_t w : words) spare[start[(w >> shift) & (kDigits - 1)]++] = w;
    words.swap(spare);
  }
  const std::vector<void*> given = handles;
  for (size_t i = 0; i < count; ++i) handles[i] = given[words[i] & UINT32_MAX];
}

} // namespace Trimesa
