// The matrix handle's sharing rules and the solver, checked against an exact rational solve (GMP)
// of the very doubles the solver sees.
#include "Matrix/TGenMtx.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "Fundal/AllocFailure.h"

namespace MtxLib {
namespace {

using Rows = std::vector<std::vector<double>>;

// The first row sets the column count, so all rows must be at least as long. An empty list gives a
// 0 x 0 matrix without touching rows[0].
TGenMtx Make(const Rows& rows) {
  TGenMtx m(static_cast<uint32_t>(rows.size()), rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size()));
  for (uint32_t r = 0; r < m.Rows(); ++r)
    for (uint32_t c = 0; c < m.Cols(); ++c) m.At(r, c) = rows[r][c];
  return m;
}

// Reads through Get, which never unshares, so it can be used in the middle of a sharing test
// without disturbing the counts.
Rows Values(const TGenMtx& m) {
  Rows rows(m.Rows(), std::vector<double>(m.Cols()));
  for (uint32_t r = 0; r < m.Rows(); ++r)
    for (uint32_t c = 0; c < m.Cols(); ++c) rows[r][c] = m.Get(r, c);
  return rows;
}

// Exact solution of a * x = b over the rationals, or nothing when a is singular.
std::optional<std::vector<std::vector<mpq_class>>> ExactSolve(const Rows& a, const Rows& b) {
  // Needs at least one row, because the width of b is taken from b[0].
  const size_t n = a.size(), m = b[0].size();
  std::vector<std::vector<mpq_class>> w(n, std::vector<mpq_class>(n + m));
  for (size_t r = 0; r < n; ++r) {
    // The conversion from a finite double to a rational is exact, so this is the very system the
    // solver gets, with no rounding before the comparison.
    for (size_t c = 0; c < n; ++c) w[r][c] = a[r][c];
    for (size_t c = 0; c < m; ++c) w[r][n + c] = b[r][c];
  }
  for (size_t i = 0; i < n; ++i) {
    // Exact arithmetic needs no largest pivot: the first non-zero entry will do, and finding none
    // at or below row i means that a is singular.
    size_t p = i;
    while (p < n && w[p][i] == 0) ++p;
    if (p == n) return std::nullopt;
    std::swap(w[i], w[p]);
    const mpq_class q = w[i][i];
    for (auto& v : w[i]) v /= q;
    // Clears the column above the pivot as well as below, so the left part ends as the identity
    // and the right part is the solution, with no back substitution.
    for (size_t k = 0; k < n; ++k) {
      if (k == i) continue;
      const mpq_class f = w[k][i];
      for (size_t j = 0; j < n + m; ++j) w[k][j] -= f * w[i][j];
    }
  }
  std::vector<std::vector<mpq_class>> x(n, std::vector<mpq_class>(m));
  for (size_t r = 0; r < n; ++r)
    for (size_t c = 0; c < m; ++c) x[r][c] = w[r][n + c];
  return x;
}

// -- Construction and sharing ---------------------------------------------------------

TEST(TGenMtxConstruct, DefaultIsFourByFourZeros) {
  const TGenMtx m;
  EXPECT_EQ(Values(m), Rows(4, std::vector<double>(4, 0.0)));
  EXPECT_EQ(m.Storage()->shareCount, 1u);
}

TEST(TGenMtxConstruct, SizedIsZeroFilledWithEqualLogicalAndAllocatedSize) {
  const TGenMtx m(2, 3);
  EXPECT_EQ(Values(m), Rows(2, std::vector<double>(3, 0.0)));
  const base_mat& s = *m.Storage();
  EXPECT_EQ(s.nRows, s.allocRows);
  EXPECT_EQ(s.nCols, s.allocCols);
}

TEST(TGenMtxShare, CopySharesUntilTheCopyIsWritten) {
  TGenMtx original = Make({{1, 2}, {3, 4}});
  TGenMtx copy(original);
  EXPECT_EQ(copy.Storage(), original.Storage());
  EXPECT_EQ(original.Storage()->shareCount, 2u);
  EXPECT_EQ(copy.Get(1, 0), 3.0); // reading does not unshare
  EXPECT_EQ(copy.Storage(), original.Storage());

  copy.At(1, 0) = 9.0;
  EXPECT_NE(copy.Storage(), original.Storage());
  EXPECT_EQ(copy.Storage()->shareCount, 1u);
  EXPECT_EQ(original.Storage()->shareCount, 1u);
  EXPECT_EQ(Values(original), (Rows{{1, 2}, {3, 4}}));
  EXPECT_EQ(Values(copy), (Rows{{1, 2}, {9, 4}}));
}

TEST(TGenMtxShare, AssignmentTakesTheSourceAndReleasesItsOwn) {
  TGenMtx a = Make({{1}});
  TGenMtx b = Make({{2}});
  TGenMtx keepA(a);
  b = a;
  EXPECT_EQ(b.Storage(), a.Storage());
  // The three shares are a, keepA and b; the storage that held 2 had b as its only owner and is
  // freed.
  EXPECT_EQ(a.Storage()->shareCount, 3u);
  const TGenMtx& alias = b;
  b = alias; // adds before it releases, so the storage survives
  EXPECT_EQ(a.Storage()->shareCount, 3u);
  EXPECT_EQ(b.Get(0, 0), 1.0);
  {
    // Here the handle is the only owner, the case in which releasing before adding would free the
    // storage about to be assigned. The count goes from 1 to 2 and back.
    TGenMtx last = Make({{5}});
    const TGenMtx& self = last;
    last = self;
    EXPECT_EQ(last.Storage()->shareCount, 1u);
    EXPECT_EQ(last.Get(0, 0), 5.0);
  }
}

TEST(TGenMtxShare, UnshareLeavesTheOldStorageToItsOtherUsers) {
  TGenMtx a = Make({{1, 2}});
  TGenMtx b(a);
  // Remains valid after b leaves, because a still holds its share.
  const base_mat* shared = a.Storage();
  b.Unshare();
  EXPECT_EQ(a.Storage(), shared);
  EXPECT_EQ(shared->shareCount, 1u);
  EXPECT_EQ(Values(b), (Rows{{1, 2}}));
}

// -- Resize -------------------------------------------------------------------------

TEST(TGenMtxResize, KeepsTheOverlapAndZeroFillsTheRest) {
  struct Case {
    const char* name;
    uint32_t rows, cols;
    Rows expected;
  };
  const Rows start{{1, 2, 3}, {4, 5, 6}};
  // Each size differs from the starting 2 x 3, so every case goes through new storage. In the
  // first, the overlap is two rows by two columns and the third row is fresh zeros.
  const Case cases[] = {
      {"TwoByThreeToThreeByTwo", 3, 2, {{1, 2}, {4, 5}, {0, 0}}},
      {"Grow", 3, 4, {{1, 2, 3, 0}, {4, 5, 6, 0}, {0, 0, 0, 0}}},
      {"Shrink", 1, 2, {{1, 2}}},
      {"SameRowsFewerCols", 2, 1, {{1}, {4}}},
      {"Empty", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGenMtx m = Make(start);
    // A second share of the storage, so the test also shows that resizing detaches one handle and
    // leaves the other's size and values alone.
    TGenMtx other(m);
    m.Resize(c.rows, c.cols);
    EXPECT_EQ(m.Rows(), c.rows);
    EXPECT_EQ(m.Cols(), c.cols);
    EXPECT_EQ(Values(m), c.expected);
    EXPECT_EQ(Values(other), start); // the shared storage is left to the other handle
    EXPECT_EQ(m.Storage()->shareCount, 1u);
  }
}

TEST(TGenMtxResize, ToTheCurrentSizeChangesNothing) {
  TGenMtx m = Make({{1, 2, 3}, {4, 5, 6}});
  const base_mat* before = m.Storage();
  m.Resize(2, 3);
  // The same record, not merely equal values: a request for the present size allocates nothing.
  EXPECT_EQ(m.Storage(), before);
  EXPECT_EQ(Values(m), (Rows{{1, 2, 3}, {4, 5, 6}}));
}

// -- PivotRow -----------------------------------------------------------------------

TEST(TGenMtxPivotRow, TakesTheFirstStrictlyLargestNonZero) {
  struct Case {
    const char* name;
    std::vector<double> column;
    uint32_t start;
    int32_t answer;
    std::vector<double> after;
  };
  // The answer is a row index of the whole matrix, not an offset from start: in the last case the
  // 9 above start is passed over and the 2 is found in row 2.
  const Case cases[] = {
      {"AlreadyLargest", {5, 1, -2}, 0, 0, {5, 1, -2}},
      {"LargestBelow", {1, -7, 3}, 0, 1, {-7, 1, 3}},
      {"TieKeepsUpper", {3, -3, 3}, 0, 0, {3, -3, 3}},
      {"TieBelowKeepsFirst", {1, -4, 4}, 0, 1, {-4, 1, 4}},
      {"ZeroOnTopNonZeroBelow", {0, 0, 2}, 0, 2, {2, 0, 0}},
      {"AllZero", {0, 0, 0}, 0, -1, {0, 0, 0}},
      {"NegativeZerosCountAsZero", {-0.0, 0, -0.0}, 0, -1, {-0.0, 0, -0.0}},
      {"RowsAboveStartIgnored", {9, 1, 2}, 1, 2, {9, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t n = static_cast<uint32_t>(c.column.size());
    // Just wide enough for the searched column to be the last one, which also meets the
    // precondition that start is a valid column.
    TGenMtx probe(n, c.start + 1); // the searched column is column `start`
    for (uint32_t r = 0; r < n; ++r) probe.At(r, c.start) = c.column[r];
    EXPECT_EQ(probe.PivotRow(c.start), c.answer);
    for (uint32_t r = 0; r < n; ++r) EXPECT_EQ(probe.Get(r, c.start), c.after[r]) << "row " << r;
  }
}

TEST(TGenMtxPivotRow, ExchangesRowPointersWithoutUnsharing) {
  TGenMtx a = Make({{0, 1}, {2, 3}});
  // The second handle makes the missing unshare visible: an exchange asked of a shows up in b as
  // well. This is why the method is meant for storage with a single owner, such as the solver's
  // work matrix.
  TGenMtx b(a);
  double* const* rows = a.Storage()->rows;
  double* first = rows[0];
  EXPECT_EQ(a.PivotRow(0), 1);
  EXPECT_EQ(a.Storage(), b.Storage());
  EXPECT_EQ(rows[1], first); // the same arrays, exchanged
  EXPECT_EQ(Values(b), (Rows{{2, 3}, {0, 1}}));
}

// -- Solve --------------------------------------------------------------------------

TEST(TGenMtxSolve, OneByOne) {
  const auto x = TGenMtx::Solve(Make({{4}}), Make({{2}}));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Values(*x), (Rows{{0.5}}));
  // The solver's local handle on the solution is gone by now, so the caller owns the storage
  // alone.
  EXPECT_EQ(x->Storage()->shareCount, 1u);
}

TEST(TGenMtxSolve, AnswersNullForBadShapesAndSingularSystems) {
  struct Case {
    const char* name;
    Rows a, b;
  };
  // The first two cases fail on shape, the others on a zero pivot. In the last, the pivot row 4,
  // 2, 2 reduces 2, 1, 1 to zeros, and that row ends up at the bottom, where no pivot is left. The
  // numbers cancel exactly, which matters because the solver has no tolerance.
  const Case cases[] = {
      {"NotSquare", {{1, 2, 3}, {4, 5, 6}}, {{1}, {2}}},
      {"RowMismatch", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1}, {2}}},
      {"SecondRowAMultiple", {{1, 2}, {2, 4}}, {{1}, {2}}},
      {"ZeroColumn", {{0, 2}, {0, 4}}, {{1}, {2}}},
      {"ZeroLastPivot", {{2, 1, 1}, {4, 2, 2}, {1, 3, 5}}, {{1}, {1}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGenMtx a = Make(c.a), b = Make(c.b);
    // A value of its own, so that any assignment on a failed solve would be noticed.
    TGenMtx reduced = Make({{7}});
    EXPECT_EQ(TGenMtx::Solve(a, b), nullptr);
    EXPECT_EQ(TGenMtx::Solve(a, b, reduced), nullptr);
    EXPECT_EQ(Values(reduced), (Rows{{7}}));
    EXPECT_EQ(Values(a), c.a);
    EXPECT_EQ(Values(b), c.b);
  }
}

TEST(TGenMtxSolve, ZeroFirstPivotIsSolvedByAnExchangeAndLeavesTheInputs) {
  const Rows aRows{{0, 1}, {2, 0}}, bRows{{3, 1}, {4, 2}};
  const TGenMtx a = Make(aRows), b = Make(bRows);
  // Keeps a's storage shared during the solve; the count of 2 at the end shows that the solver
  // neither detached a nor kept a share.
  TGenMtx aCopy(a);
  const auto x = TGenMtx::Solve(a, b);
  ASSERT_NE(x, nullptr);
  // Each column of b is a system of its own: the first row of a gives the second unknowns 3 and 1,
  // the second row gives 4 / 2 = 2 and 2 / 2 = 1.
  EXPECT_EQ(Values(*x), (Rows{{2, 1}, {3, 1}}));
  EXPECT_EQ(Values(a), aRows);
  EXPECT_EQ(Values(b), bRows);
  EXPECT_EQ(a.Storage()->shareCount, 2u);
}

// No tolerance: a pivot of 2^-40 is a pivot, and with dyadic numbers the answer is exact.
TEST(TGenMtxSolve, NearSingularIsSolvedExactly) {
  const double eps = std::ldexp(1.0, -40);
  // Subtracting the first row leaves eps on both sides, so the second unknown is eps / eps = 1 and
  // the first is 2 - 1 = 1.
  const Rows aRows{{1, 1}, {1, 1 + eps}}, bRows{{2}, {2 + eps}};
  const auto x = TGenMtx::Solve(Make(aRows), Make(bRows));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Values(*x), (Rows{{1}, {1}}));
}

TEST(TGenMtxSolve, ReducedFormHasAUnitDiagonalAndZerosBelow) {
  // Row 1 becomes the first pivot row (|4| > |2|).
  const TGenMtx a = Make({{2, 1}, {4, 4}}), b = Make({{3}, {8}});
  // Starts as 4 x 4 zeros; the solve replaces its storage, so it comes back as 2 x 3.
  TGenMtx reduced;
  const auto x = TGenMtx::Solve(a, b, reduced);
  ASSERT_NE(x, nullptr);
  // The row 4, 4, 8 becomes 1, 1, 2; twice that taken from 2, 1, 3 leaves 0, -1, -1, and division
  // by -1 gives 0, 1, 1.
  EXPECT_EQ(Values(reduced), (Rows{{1, 1, 2}, {0, 1, 1}}));
  EXPECT_EQ(reduced.Storage()->shareCount, 1u);
  EXPECT_EQ(Values(*x), (Rows{{1}, {1}}));
}

// Random systems, some built with zeros in the pivot positions and rows tied in absolute value,
// against the exact rational solution of the same doubles.
TEST(TGenMtxSolve, RandomSystemsAgreeWithAnExactRationalSolve) {
  // The fixed seed repeats the same draws on each run of a build, so the trial number in a failure
  // message is enough to find the system again.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<int> size(1, 7), cols(1, 3), coin(0, 3);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const int n = size(rng), m = cols(rng);
    Rows a(n, std::vector<double>(n)), b(n, std::vector<double>(m));
    for (int r = 0; r < n; ++r) {
      // One coefficient in four is zero on average.
      for (int c = 0; c < n; ++c) a[r][c] = coin(rng) == 0 ? 0.0 : value(rng);
      // The column wraps round, so each row and each column gets one entry of magnitude 3 or more.
      // For n = 1 it is the diagonal itself.
      a[r][(r + 1) % n] += (r % 2 == 0 ? 1 : -1) * 4.0; // well conditioned, zeros on the diagonal
      for (int c = 0; c < m; ++c) b[r][c] = value(rng);
    }
    if (n > 2 && coin(rng) == 0) {
      // The other entries of column 0 are at most 1 in magnitude, so these two are sure to tie for
      // the lead. The size check keeps them in different rows.
      a[0][0] = 6.0; // two rows tie for the first pivot; the upper one must win
      a[n - 1][0] = -6.0;
    }
    const auto exact = ExactSolve(a, b);
    // A singular draw would fail the test instead of being skipped, so the construction above has
    // to keep the systems solvable.
    ASSERT_TRUE(exact.has_value());
    const auto x = TGenMtx::Solve(Make(a), Make(b));
    ASSERT_NE(x, nullptr);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < m; ++c) {
        const double want = (*exact)[r][c].get_d();
        // Absolute near zero and relative for large values: 1e-12 around 0, 4e-12 around 3.
        EXPECT_NEAR(x->Get(r, c), want, 1e-12 * (1.0 + std::abs(want))) << r << "," << c;
      }
  }
}

TEST(TGenMtxSolve, OutOfMemoryAnswersNullWithoutLeaking) {
  const TGenMtx a = Make({{1, 2, 0}, {0, 1, 3}, {4, 0, 1}}), b = Make({{1}, {2}, {3}});
  uint32_t failing = 1;
  // Fails the first allocation, then the second and so on, until a solve gets through; each
  // allocation of the solver is thus refused once.
  for (;; ++failing) {
    // Built before the failure is armed, so its own allocations are not counted.
    TGenMtx reduced;
    Fundal::FailNthAllocation(failing);
    const auto x = TGenMtx::Solve(a, b, reduced);
    // Disarmed before the checks, whose vectors allocate too.
    Fundal::FailNthAllocation(0);
    if (x != nullptr) break;
    // A failed solve must leave the default 4 x 4 zeros in place.
    EXPECT_EQ(Values(reduced), Rows(4, std::vector<double>(4, 0.0))) << failing;
  }
  // The work matrix alone takes five allocations: record, row table and three rows. Getting past 5
  // shows that failures after it were reached as well.
  EXPECT_GT(failing, 5u); // the work matrix, its rows, the solution and its handle all were tried
}

} // namespace
} // namespace MtxLib
