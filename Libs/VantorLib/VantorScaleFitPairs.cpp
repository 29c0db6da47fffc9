#include "VantorLib/VantorScaleFitPairs.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace VantorLib {

namespace {

// The indices of `objects` in the order of their bearings from their centre (ties in index order).
std::vector<std::size_t> OrderOfBearings(std::span<const Fundal::T_POINT2D> objects) {
  double centreX = 0, centreY = 0;
  for (const Fundal::T_POINT2D& p : objects) centreX += p.x, centreY += p.y;
  const auto n = static_cast<double>(objects.size());
  centreX /= n, centreY /= n;
  std::vector<double> bearing;
  bearing.reserve(objects.size());
  for (const Fundal::T_POINT2D& p : objects) bearing.push_back(std::atan2(p.y - centreY, p.x - centreX));
  std::vector<std::size_t> order(objects.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bearing[a] < bearing[b]; });
  return order;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> ScaleFitPairs(std::span<const Fundal::T_POINT2D> objects,
                                                               std::size_t capacity) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  const std::size_t n = objects.size();
  if (n < 2) return pairs;
  if (n * (n - 1) / 2 <= capacity) {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    return pairs;
  }
  // Short lengths weigh little against the clicks' noise, and lengths of one direction leave the
  // other axis's scale to their small components: points a stride apart in the order of bearings are
  // opposite about the centre for a stride of half the count, each stride down a step less so. Every
  // stride from n / 2 down to 1 gives its own pairs, so none is given twice.
  const std::vector<std::size_t> order = OrderOfBearings(objects);
  // Half a turn's pairs reach every point from the first ceil(n / 2) starts; where the fit takes fewer,
  // they are taken evenly over that half turn, so that the lengths still run in every direction and no
  // point is in two of them.
  const std::size_t half = n / 2, reach = (n + 1) / 2;
  if (reach > capacity) {
    for (std::size_t k = 0; k < capacity; ++k) {
      const std::size_t start = k * reach / capacity;
      pairs.push_back(std::minmax(order[start], order[(start + half) % n]));
    }
    return pairs;
  }
  for (std::size_t stride = half; stride >= 1 && pairs.size() < capacity; --stride) {
    const std::size_t starts = 2 * stride == n ? stride : n; // half a turn pairs each point with its opposite once
    for (std::size_t k = 0; k < starts && pairs.size() < capacity; ++k)
      pairs.push_back(std::minmax(order[k], order[(k + stride) % n]));
  }
  return pairs;
}

}  // namespace VantorLib
