#include "StatLib/FastComb.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <vector>

namespace StatLib {

namespace {

// The shared binomial table: rows 0 .. rows - 1, columns 0 .. columns - 1, row by row.
struct TBinomials {
  std::vector<long double> entries;
  unsigned rows = 0, columns = 0;
  unsigned users = 0;

  long double At(unsigned i, unsigned j) const { return entries[size_t{i} * columns + j]; }
};

TBinomials& Table() {
  static TBinomials table;
  return table;
}

// Pascal's rule over the rows 0 .. n, columns 0 .. k: sums of whole numbers, exact below 2^64.
std::vector<long double> PascalRows(unsigned n, unsigned k) {
  const size_t columns = size_t{k} + 1;
  std::vector<long double> rows((size_t{n} + 1) * columns, 0.0L);
  for (size_t i = 0; i <= n; ++i) {
    long double* row = &rows[i * columns];
    row[0] = 1.0L;
    if (i == 0) continue;
    const long double* above = row - columns;
    for (size_t j = 1; j < columns && j <= i; ++j) row[j] = above[j - 1] + above[j];
  }
  return rows;
}

}  // namespace

long double Factorial(unsigned n) {
  long double product = 1.0L;
  for (unsigned i = 2; i <= n; ++i) product *= i;
  return product;
}

long double Permutations(unsigned n, unsigned k) {
  if (n == 0 || k == 0 || n < k) return 0.0L;
  long double product = 1.0L;
  for (unsigned i = n - k + 1; i <= n; ++i) product *= i;
  return product;
}

long double Combinations(unsigned n, unsigned k) {
  if (n == 0 || k == 0 || n < k) return 0.0L;
  k = std::min(k, n - k);  // C(n, k) = C(n, n - k); fewer columns to carry
  // One running row, its columns updated from the right so each sum reads the row above.
  std::vector<long double> row(size_t{k} + 1, 0.0L);
  row[0] = 1.0L;
  for (unsigned i = 1; i <= n; ++i) {
    for (unsigned j = std::min(i, k); j >= 1; --j) row[j] += row[j - 1];
  }
  return row[k];
}

TFastCombinator::TFastCombinator(unsigned n, unsigned k) : n_(n), k_(k) {
  TBinomials& table = Table();
  // A larger table keeps serving the combinators made for the smaller one.
  if (table.rows <= n || table.columns <= k) {
    BuildTable(std::max(n, table.rows == 0 ? 0u : table.rows - 1),
               std::max(k, table.columns == 0 ? 0u : table.columns - 1));
  }
  ++table.users;
}

TFastCombinator::~TFastCombinator() {
  TBinomials& table = Table();
  if (--table.users == 0) table = TBinomials{};
}

void TFastCombinator::BuildTable(unsigned n, unsigned k) {
  TBinomials& table = Table();
  table.entries = PascalRows(n, k);
  table.rows = n + 1;
  table.columns = k + 1;
}

long double TFastCombinator::Count() const { return Table().At(n_, k_); }

void TFastCombinator::GetCombination(long double rank, unsigned* out) const {
  ORTIVEX_ASSERT(k_ >= 1 && k_ <= n_ && rank >= 0.0L && rank < Count());
  const TBinomials& table = Table();
  unsigned next = 0, left = n_;
  for (unsigned place = 0, places = k_; places >= 1; ++place, --places) {
    // Skip the blocks of combinations that begin with a smaller number than the one wanted.
    unsigned skipped = 0;
    for (;;) {
      ++skipped;
      ++next;
      ORTIVEX_ASSERT(skipped <= left);
      const long double block = table.At(left - skipped, places - 1);
      if (rank < block) break;
      rank -= block;
    }
    out[place] = next - 1;
    left -= skipped;
  }
}

}  // namespace StatLib
