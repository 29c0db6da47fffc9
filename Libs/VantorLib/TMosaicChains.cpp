/*
 * Finds the images through which a target is placed from image 0, by number of links or by summed
 * reach. FindMosaicChain first seeks a chain of rising indices in a table filled backwards from
 * the target, and walks breadth-first only if there is none. FindLeastReachChain settles images in
 * order of their sums. Both walks note each image's parent and read the chain back from the
 * target, which is itself left out.
 */
#include "VantorLib/TMosaicChains.h"

#include <cstddef>
#include <deque>
#include <limits>

namespace VantorLib {

namespace {

// Chains whose intermediates increase, found without enumerating combinations: good[r][v] says that
// from v, r more increasing intermediates and then the link to the target can follow.
bool IncreasingChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                     std::vector<uint32_t>& chain) {
  auto link = [&](uint32_t from, uint32_t to) {
    return from != to && links[std::size_t{from} * n + to] != 0;
  };
  std::vector<uint8_t> good(std::size_t{n} * n, 0);
  auto at = [&](uint32_t r, uint32_t v) -> uint8_t& { return good[std::size_t{r} * n + v]; };
  for (uint32_t v = 0; v < n; ++v) at(0, v) = link(v, target);
  for (uint32_t r = 1; r + 1 < n; ++r) {
    for (uint32_t v = 0; v < n; ++v) {
      for (uint32_t w = v + 1; w < n && at(r, v) == 0; ++w)
        at(r, v) = w != target && link(v, w) && at(r - 1, w);
    }
  }
  // The first row that holds for image 0 has the fewest intermediates.
  for (uint32_t steps = 0; steps + 1 < n; ++steps) {
    if (at(steps, 0) == 0) continue;
    chain.assign(1, 0);
    for (uint32_t left = steps; left > 0; --left) {
      const uint32_t from = chain.back();
      // The table promises a next image, so the search needs no bound; taking the smallest w makes
      // the chain lexicographically least.
      uint32_t w = from + 1;
      while (!(w != target && link(from, w) && at(left - 1, w))) ++w;
      chain.push_back(w);
    }
    return true;
  }
  return false;
}

bool ShortestChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                   std::vector<uint32_t>& chain) {
  constexpr uint32_t kUnseen = UINT32_MAX;
  std::vector<uint32_t> parent(n, kUnseen);
  std::deque<uint32_t> queue{0};
  // Image 0 is its own parent, which marks it as seen.
  parent[0] = 0;
  while (!queue.empty() && parent[target] == kUnseen) {
    const uint32_t from = queue.front();
    queue.pop_front();
    for (uint32_t to = 0; to < n; ++to) {
      if (parent[to] == kUnseen && links[std::size_t{from} * n + to] != 0) {
        parent[to] = from;
        queue.push_back(to);
      }
    }
  }
  if (parent[target] == kUnseen) return false;
  chain.clear();
  for (uint32_t v = parent[target];; v = parent[v]) {
    chain.insert(chain.begin(), v);
    if (v == 0) return true;
  }
}

}  // namespace

bool FindMosaicChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                     std::vector<uint32_t>& chain) {
  if (target == 0) {
    chain.assign(1, 0);
    return true;
  }
  // A rising chain wins even over a shorter one: with 0-1-2-3-5 and 0-4-3-5 linked and target 5,
  // the result is 0, 1, 2, 3.
  return IncreasingChain(links, n, target, chain) || ShortestChain(links, n, target, chain);
}

bool FindLeastReachChain(const std::vector<double>& reachPx, uint32_t n, uint32_t target,
                         std::vector<uint32_t>& chain) {
  // Dijkstra's walk from the first image: the reaches are not negative.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  constexpr uint32_t kUnseen = UINT32_MAX;
  std::vector<double> sum(n, kNone);
  std::vector<uint32_t> links(n, kUnseen), parent(n, kUnseen);
  std::vector<bool> done(n, false);
  sum[0] = 0, links[0] = 0;
  const auto before = [&](double aSum, uint32_t aLinks, uint32_t b) {
    return aSum < sum[b] || (aSum == sum[b] && aLinks < links[b]);
  };
  for (;;) {
    uint32_t from = kUnseen;
    for (uint32_t v = 0; v < n; ++v)
      if (!done[v] && links[v] != kUnseen && (from == kUnseen || before(sum[v], links[v], from))) from = v;
    // With no negative reach, a picked image's sum is final, so the walk can stop at the target.
    if (from == kUnseen || from == target) break;
    done[from] = true;
    for (uint32_t to = 0; to < n; ++to) {
      const double reach = reachPx[std::size_t{from} * n + to];
      // Written this way round, the last test drops NaN as well as infinity.
      if (done[to] || to == from || !(reach < kNone)) continue;
      if (!before(sum[from] + reach, links[from] + 1, to)) continue;
      sum[to] = sum[from] + reach, links[to] = links[from] + 1, parent[to] = from;
    }
  }
  // The range test must come first, as it guards the read of links[target].
  if (target >= n || links[target] == kUnseen) return false;
  chain.clear();
  // The loop below does not run for image 0, which would leave the chain empty.
  if (target == 0) chain.push_back(0);
  for (uint32_t v = target; v != 0;) {
    v = parent[v];
    chain.insert(chain.begin(), v);
  }
  return true;
}

}  // namespace VantorLib
