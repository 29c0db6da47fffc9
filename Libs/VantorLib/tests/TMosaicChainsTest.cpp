#include "StatLib/FastComb.h"
#include "VantorLib/TMosaicChains.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace VantorLib {
namespace {

using Links = std::vector<uint8_t>;

Links Graph(uint32_t n, std::initializer_list<std::pair<uint32_t, uint32_t>> edges) {
  Links links(size_t{n} * n, 0);
  for (const auto& [a, b] : edges) links[a * n + b] = links[b * n + a] = 1;
  return links;
}

// The search of chains by combinations in lexicographic order, for the smallest size first.
bool LiteralChain(const Links& links, uint32_t n, uint32_t target, std::vector<uint32_t>& chain) {
  if (target == 0 || links[target] != 0) {
    chain = {0};
    return true;
  }
  for (uint32_t k = 2; k <= n; ++k) {
    const StatLib::TFastCombinator combinator(n, k);
    std::vector<unsigned> c(k);
    for (long double rank = 0; rank < combinator.Count(); ++rank) {
      combinator.GetCombination(rank, c.data());
      if (c[0] != 0) break;
      bool linked = true;
      for (uint32_t m = 0; m < k && linked; ++m) {
        const uint32_t from = c[m], to = m + 1 < k ? c[m + 1] : target;
        linked = from != to && links[from * n + to] != 0;
      }
      if (linked) {
        chain.assign(c.begin(), c.end());
        return true;
      }
    }
  }
  return false;
}

TEST(FindMosaicChain, EqualsTheCombinationSearchOnRandomGraphs) {
  std::mt19937 random(29);
  int compared = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t n = 2 + random() % 9;
    Links links(size_t{n} * n, 0);
    std::bernoulli_distribution edge(0.25);
    for (uint32_t a = 0; a < n; ++a) {
      for (uint32_t b = a + 1; b < n; ++b) links[a * n + b] = links[b * n + a] = edge(random);
    }
    for (uint32_t target = 0; target < n; ++target) {
      std::vector<uint32_t> expected, found;
      if (!LiteralChain(links, n, target, expected)) continue;
      ASSERT_TRUE(FindMosaicChain(links, n, target, found));
      ASSERT_EQ(found, expected) << "trial " << trial << " target " << target;
      ++compared;
    }
  }
  EXPECT_GT(compared, 300) << "the graphs must exercise the search";
}

TEST(FindMosaicChain, FallingIntermediatesTakeTheShortestWalk) {
  // 0-2, 2-1, 1-3: image 3 has no chain with increasing intermediates.
  const Links links = Graph(4, {{0, 2}, {2, 1}, {1, 3}});
  std::vector<uint32_t> literal, chain;
  EXPECT_FALSE(LiteralChain(links, 4, 3, literal));
  ASSERT_TRUE(FindMosaicChain(links, 4, 3, chain));
  EXPECT_EQ(chain, (std::vector<uint32_t>{0, 2, 1}));
  ASSERT_TRUE(FindMosaicChain(links, 4, 1, chain));
  EXPECT_EQ(chain, (std::vector<uint32_t>{0, 2}));
}

TEST(FindMosaicChain, UnlinkableImageOfSixtyFourAnswersAtOnce) {
  // Every image but the last in one ring: a search by combinations would walk 2^63 of them.
  const uint32_t n = 64;
  Links links(size_t{n} * n, 0);
  for (uint32_t a = 0; a + 2 < n; ++a) links[a * n + a + 1] = links[(a + 1) * n + a] = 1;
  std::vector<uint32_t> chain;
  EXPECT_FALSE(FindMosaicChain(links, n, n - 1, chain));
  ASSERT_TRUE(FindMosaicChain(links, n, n - 2, chain));
  EXPECT_EQ(chain.size(), n - 2);
}

}  // namespace
}  // namespace VantorLib
