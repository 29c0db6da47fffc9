#include "StatLib/FastComb.h"
#include "VantorLib/TMosaicChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// The chain that places an image best: the one whose links' reaches add up least, an image placed on
// the placed image whose codes fix it best; among equal sums the fewest links, then the smaller images;
// the same chain as FindMosaicChain's fewest links where every link reaches alike. A third tile was
// placed on the first by three codes in one column (the page stating 20.2 px) though it shares eight
// codes over three columns with the second.
TEST(FindLeastReachChain, PlacesAnImageOnTheImageWhoseCodesFixItBest) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  struct TRow {
    const char* name;
    uint32_t n;
    std::vector<std::tuple<uint32_t, uint32_t, double>> links;
    uint32_t target;
    std::vector<uint32_t> chain;  // empty: none
  };
  const TRow rows[] = {
      {"third tile: one column on the first, three columns on the second", 3,
       {{0, 1, 6.1}, {0, 2, 20.2}, {1, 2, 5.3}}, 2, {0, 1}},
      {"the direct link reaching least", 3, {{0, 1, 6.1}, {0, 2, 9.0}, {1, 2, 5.3}}, 2, {0}},
      {"alike: the fewest links", 3, {{0, 1, 4}, {0, 2, 8}, {1, 2, 4}}, 2, {0}},
      {"alike and as many links: the smaller image", 4, {{0, 1, 4}, {0, 2, 4}, {1, 3, 4}, {2, 3, 4}}, 3, {0, 1}},
      {"three links over one", 4, {{0, 1, 2}, {1, 2, 2}, {2, 3, 2}, {0, 3, 30}}, 3, {0, 1, 2}},
      {"a link that reaches nowhere is none", 3, {{0, 1, 2}, {0, 2, kNone}, {1, 2, std::nan("")}}, 2, {}},
      {"the first image itself", 2, {}, 0, {0}},
      {"none", 3, {{0, 1, 1}}, 2, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> reaches(size_t{row.n} * row.n, kNone);
    for (const auto& [a, b, reach] : row.links) reaches[a * row.n + b] = reaches[b * row.n + a] = reach;
    std::vector<uint32_t> chain;
    EXPECT_EQ(FindLeastReachChain(reaches, row.n, row.target, chain), !row.chain.empty());
    if (!row.chain.empty()) {
      EXPECT_EQ(chain, row.chain);
    }
  }
  // Every link alike: the fewest links, as the combination search finds them, on random graphs.
  std::mt19937 random(31);
  for (int trial = 0; trial < 100; ++trial) {
    const uint32_t n = 2 + random() % 9;
    Links links(size_t{n} * n, 0);
    std::bernoulli_distribution edge(0.3);
    for (uint32_t a = 0; a < n; ++a)
      for (uint32_t b = a + 1; b < n; ++b) links[a * n + b] = links[b * n + a] = edge(random);
    std::vector<double> reaches(links.size());
    for (size_t k = 0; k < links.size(); ++k) reaches[k] = links[k] != 0 ? 3.0 : kNone;
    for (uint32_t target = 0; target < n; ++target) {
      std::vector<uint32_t> fewest, least;
      const bool found = FindMosaicChain(links, n, target, fewest);
      ASSERT_EQ(FindLeastReachChain(reaches, n, target, least), found);
      if (found) {
        EXPECT_EQ(least.size(), fewest.size()) << "trial " << trial << " target " << target;
      }
    }
  }
}

}  // namespace
}  // namespace VantorLib
