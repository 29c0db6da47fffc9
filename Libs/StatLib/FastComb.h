// Counts of arrangements and the k-combinations of 0 .. n-1 by their rank in lexicographic order,
// reached without enumerating the ones before. Counts and ranks are 80-bit extended reals: whole
// numbers below 2^64 are exact in them.
#pragma once

#include <cstdint>

namespace StatLib {

// n!, 0! = 1.
long double Factorial(unsigned n);
// n (n - 1) ... (n - k + 1); 0 when n = 0, k = 0 or n < k.
long double Permutations(unsigned n, unsigned k);
// The binomial coefficient by Pascal's rule, exact while it stays below 2^64; 0 when n = 0, k = 0 or
// n < k (callers that need C(n, 0) = 1 use the combinator's table).
long double Combinations(unsigned n, unsigned k);

// The k-combinations of {0, ..., n - 1}. All combinators share one binomial table, made large enough
// for the largest (n, k) constructed and released with the last combinator. The table is not guarded:
// combinators belong to one thread.
class TFastCombinator {
 public:
  // Throws std::bad_alloc when the table cannot grow.
  TFastCombinator(unsigned n, unsigned k);
  ~TFastCombinator();
  TFastCombinator(const TFastCombinator&) = delete;
  TFastCombinator& operator=(const TFastCombinator&) = delete;

  // C(n, k) from the table (C(i, 0) = 1 there).
  long double Count() const;

  // The combination of 0-based `rank` as k strictly increasing numbers in out[0 .. k-1]. Requires
  // 1 <= k <= n and 0 <= rank < C(n, k): anything else is a caller's fault and stops the program.
  void GetCombination(long double rank, unsigned* out) const;

 private:
  static void BuildTable(unsigned n, unsigned k);

  unsigned n_, k_;
};

}  // namespace StatLib
