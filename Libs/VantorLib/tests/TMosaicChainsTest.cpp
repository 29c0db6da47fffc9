#include "StatLib/FastComb.h"
#include "VantorLib/TMosaicChains.h"

#include <gtest/gtest.h>
#include <random>
#include <tuple>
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

// The chain that places an image best: through links by the scales asked where they reach it, though a
// link by fewer scales would reach it in fewer steps; over every link where they do not; the same
// chain as FindMosaicChain where every link is as asked. The third tile of a row was placed on the first
// tile's single column of codes by one scale, though the four codes it shares over two columns with the
// second tile fix two.
TEST(FindPreferredMosaicChain, TakesLinksByTheScalesAskedWhereTheyReach) {
  constexpr uint8_t kAsked = kMosaicLinkAsAsked, kFellBack = kMosaicLinkFellBack;
  struct TRow {
    const char* name;
    uint32_t n;
    std::vector<std::tuple<uint32_t, uint32_t, uint8_t>> links;
    uint32_t target;
    std::vector<uint32_t> chain;  // empty: none
  };
  const TRow rows[] = {
      {"third tile: by one scale on the first, by two on the second", 3,
       {{0, 1, kAsked}, {0, 2, kFellBack}, {1, 2, kAsked}}, 2, {0, 1}},
      {"by one scale only", 3, {{0, 1, kAsked}, {0, 2, kFellBack}, {1, 2, kFellBack}}, 2, {0}},
      {"as asked all along: the fewest links", 3, {{0, 1, kAsked}, {0, 2, kAsked}, {1, 2, kAsked}}, 2, {0}},
      {"a chain as asked of three links over one by one scale", 4,
       {{0, 1, kAsked}, {1, 2, kAsked}, {2, 3, kAsked}, {0, 3, kFellBack}}, 3, {0, 1, 2}},
      {"the only reach by one scale, then as asked", 3, {{0, 1, kFellBack}, {1, 2, kAsked}}, 2, {0, 1}},
      {"none", 3, {{0, 1, kAsked}}, 2, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    Links links(size_t{row.n} * row.n, kMosaicNoLink);
    for (const auto& [a, b, kind] : row.links) links[a * row.n + b] = links[b * row.n + a] = kind;
    std::vector<uint32_t> chain;
    EXPECT_EQ(FindPreferredMosaicChain(links, row.n, row.target, chain), !row.chain.empty());
    if (!row.chain.empty()) {
      EXPECT_EQ(chain, row.chain);
    }
  }
}

}  // namespace
}  // namespace VantorLib
