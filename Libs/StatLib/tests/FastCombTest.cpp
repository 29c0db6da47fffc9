/*
 * Checks the counting functions and the combination unranking of FastComb against answers worked
 * out independently. Enumerate lists combinations by stepping, and Binomial128 computes counts in
 * integers; neither calls the code under test. Small sizes are compared rank by rank with the full
 * list, while 64 choose 32, too large to list, is probed at ranks whose combinations can be
 * reasoned out. The last tests cover two combinators alive together and the arguments that must
 * stop the program.
 */
#include "StatLib/FastComb.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace StatLib {
namespace {

using Combination = std::vector<unsigned>;

// Every k-combination of 0 .. n-1 in lexicographic order, by stepping the rightmost place that can grow.
std::vector<Combination> Enumerate(unsigned n, unsigned k) {
  std::vector<Combination> all;
  Combination c(k);
  std::iota(c.begin(), c.end(), 0u);
  for (;;) {
    all.push_back(c);
    // Signed, so the scan can run below place 0, which is how the end is recognised. Place i is
    // full at n - k + i: with n 5 and k 2, {0, 4} has place 1 full at 4, so place 0 grows to 1 and
    // the result is {1, 2}.
    int i = static_cast<int>(k) - 1;
    while (i >= 0 && c[i] == n - k + i) --i;
    if (i < 0) return all;
    ++c[i];
    // The places to the right restart at their smallest values; anything larger would skip
    // combinations.
    for (unsigned j = i + 1; j < k; ++j) c[j] = c[j - 1] + 1;
  }
}

Combination Unrank(const TFastCombinator& combinator, long double rank, unsigned k) {
  Combination c(k);
  combinator.GetCombination(rank, c.data());
  return c;
}

// The result for 64 choose 32 fits 64 bits, but the last product before its division, about
// 5.9e19, does not; hence the 128-bit type.
unsigned __int128 Binomial128(unsigned n, unsigned k) {
  unsigned __int128 c = 1;
  for (unsigned i = 1; i <= k; ++i) c = c * (n - k + i) / i;  // exact: c * (n-k+i) is divisible by i
  return c;
}

TEST(Counts, SmallValuesAndEmptyCases) {
  struct Case {
    unsigned n, k;
    long double factorial, permutations, combinations;
  };
  // A k of 0 is expected to count 0, not the textbook 1, and so is a k above n.
  const Case cases[] = {
      {0, 0, 1, 0, 0},    {1, 0, 1, 0, 0},     {5, 2, 120, 20, 10},        {3, 5, 6, 0, 0},
      {7, 0, 5040, 0, 0}, {6, 6, 720, 720, 1}, {10, 3, 3628800, 720, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k);
    EXPECT_EQ(Factorial(c.n), c.factorial);
    EXPECT_EQ(Permutations(c.n, c.k), c.permutations);
    EXPECT_EQ(Combinations(c.n, c.k), c.combinations);
  }
}

TEST(Counts, CombinationsExactForEveryPairUpTo64) {
  // The quotient P(n, k) / k! in 80 bits misses hundreds of these.
  for (unsigned n = 1; n <= 64; ++n) {
    for (unsigned k = 1; k <= n; ++k) {
      const unsigned __int128 exact = Binomial128(n, k);
      ASSERT_EQ(static_cast<unsigned __int128>(Combinations(n, k)), exact) << n << " " << k;
    }
  }
}

TEST(GetCombination, RanksOfFiveChooseTwo) {
  const TFastCombinator combinator(5, 2);
  EXPECT_EQ(combinator.Count(), 10.0L);
  // The pairs beginning with 0 take ranks 0 to 3, so rank 4 is the first beginning with 1, and 9
  // is the last of the ten.
  const std::pair<long double, Combination> cases[] = {{0, {0, 1}}, {3, {0, 4}}, {4, {1, 2}}, {9, {3, 4}}};
  for (const auto& [rank, expected] : cases) EXPECT_EQ(Unrank(combinator, rank, 2), expected) << double(rank);
}

TEST(GetCombination, EveryRankMatchesEnumerationUpTo12) {
  for (unsigned n = 1; n <= 12; ++n) {
    for (unsigned k = 1; k <= n; ++k) {
      const TFastCombinator combinator(n, k);
      const std::vector<Combination> all = Enumerate(n, k);
      ASSERT_EQ(combinator.Count(), static_cast<long double>(all.size()));
      for (size_t rank = 0; rank < all.size(); ++rank) {
        ASSERT_EQ(Unrank(combinator, static_cast<long double>(rank), k), all[rank])
            << n << " " << k << " " << rank;
      }
    }
  }
}

TEST(GetCombination, LargeRanksOf64ChooseHalf) {
  const TFastCombinator combinator(64, 32);
  const unsigned __int128 count = Binomial128(64, 32);
  ASSERT_EQ(static_cast<unsigned __int128>(combinator.Count()), count);
  Combination first(32), last(32);
  std::iota(first.begin(), first.end(), 0u);
  std::iota(last.begin(), last.end(), 32u);
  EXPECT_EQ(Unrank(combinator, 0, 32), first);
  EXPECT_EQ(Unrank(combinator, static_cast<long double>(count - 1), 32), last);
  // Ranks of combinations whose blocks the counts give exactly: {0..30, 63} is the last one
  // beginning with 0..30; the next is {0..29, 31, 32}.
  Combination lastOfPrefix = first;
  lastOfPrefix.back() = 63;
  // With 0..30 fixed, the last place can be 31 to 63, which is 33 combinations at ranks 0 to 32.
  EXPECT_EQ(Unrank(combinator, 32, 32), lastOfPrefix);
  Combination nextPrefix = first;
  nextPrefix[30] = 31, nextPrefix[31] = 32;
  EXPECT_EQ(Unrank(combinator, 33, 32), nextPrefix);
}

TEST(GetCombination, LargerTableKeepsEarlierCombinatorWorking) {
  // Rank 7 is {0, 3, 4}: {0, 1, x} takes ranks 0 to 3 and {0, 2, x} ranks 4 to 6.
  const TFastCombinator small(6, 3);
  const Combination before = Unrank(small, 7, 3);
  {
    const TFastCombinator large(10, 4);
    EXPECT_EQ(Unrank(large, 209, 4), (Combination{6, 7, 8, 9}));
    // Asked while the larger combinator lives and again after it is destroyed, since either moment
    // could disturb what the smaller one uses.
    EXPECT_EQ(Unrank(small, 7, 3), before);
  }
  EXPECT_EQ(Unrank(small, 7, 3), before);
  EXPECT_EQ(Unrank(small, 19, 3), (Combination{3, 4, 5}));
}

TEST(GetCombinationDeath, RankOrSizeOutOfRangeStops) {
  const TFastCombinator combinator(5, 2);
  unsigned out[5];
  // Rank 10 equals the count, so it is the first one past the end.
  EXPECT_DEATH(combinator.GetCombination(10, out), "rank < Count");
  EXPECT_DEATH(combinator.GetCombination(-1, out), "rank >= 0");
  const TFastCombinator empty(3, 0);
  EXPECT_DEATH(empty.GetCombination(0, out), "k_ >= 1");
}

}  // namespace
}  // namespace StatLib
