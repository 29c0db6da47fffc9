// Linear least squares of at most 10 unknowns with two right-hand sides, fed one row at a time: each
// row is rotated into an upper-triangular R and Q^T b by Givens rotations, so the system is never
// squared (as normal equations square its condition) and the memory stays n x (n + 2) whatever the
// number of rows. The leading k x k block of R is the R of the first k columns alone, so the
// conditioning of every leading set of unknowns is read from the one factorisation.
#pragma once

#include <cstdint>

namespace MtxLib {

class TGivensLeastSquares {
 public:
  static constexpr uint32_t kMaxUnknowns = 10;
  static constexpr uint32_t kSides = 2;

  // `unknowns` from 1 to kMaxUnknowns.
  explicit TGivensLeastSquares(uint32_t unknowns);

  // Adds the equation terms . x = values[s] for both sides s.
  void AddRow(const double* terms, const double (&values)[kSides]);

  // The singular values of the first `columns` columns of the rows added (1 to the unknowns), largest
  // first, into `sigma`; `smallest` (may be null) gets the unit vector v of those columns with the
  // smallest |A v|.
  void SingularValues(uint32_t columns, double* sigma, double* smallest) const;
  // Largest over smallest singular value of the first `columns` columns; infinity when the smallest is 0.
  double Condition(uint32_t columns) const;

  // The least-squares solution of side s into x (the unknowns' count); false when R has a zero on its
  // diagonal.
  bool Solve(uint32_t side, double* x) const;

  // z = R^-T terms over the first `columns` columns (1 to the unknowns), so that |z|^2 is
  // terms^T (A^T A)^-1 terms: how much a least-squares fit of those columns magnifies unit noise in its
  // values at a point whose terms these are. False when R has a zero on its diagonal (z then undefined).
  bool Whiten(uint32_t columns, const double* terms, double* z) const;

 private:
  uint32_t n_;
  double r_[kMaxUnknowns][kMaxUnknowns + kSides] = {};  // R, then Q^T b of each side
};

// The singular values of the n x n matrix m (row-major, n <= 10), largest first, by one-sided Jacobi
// rotations; `vectors` (n x n, may be null) gets the unit right singular vector of sigma[j] as its row j.
void SmallSingularValues(const double* m, uint32_t n, double* sigma, double* vectors);

}  // namespace MtxLib
