// Least squares by normal equations: observation rows are summed into N = sum(row^T row) and
// v = sum(row^T rhs), and N p = v is solved by Gaussian elimination with partial pivoting (MtxLib).
// The fits are small (at most 12 unknowns), so everything lives in fixed arrays.
#pragma once

#include <array>
#include <cstdint>

namespace Pictal {

// p = N^-1 v for the size x size row-major matrix `n`. False, with p untouched, when the system is
// singular (a pivot column exactly 0) or memory runs out.
bool SolveLinearSystem(const double* n, const double* v, uint32_t size, double* p);

template <uint32_t N>
class TNormalEquations {
public:
  void AddRow(const std::array<double, N>& row, double rhs) {
    for (uint32_t i = 0; i < N; ++i) {
      for (uint32_t j = 0; j < N; ++j) n_[i * N + j] += row[i] * row[j];
      v_[i] += row[i] * rhs;
    }
  }

  bool Solve(std::array<double, N>& p) const { return SolveLinearSystem(n_.data(), v_.data(), N, p.data()); }

  // N row by row, and v, for solvers of their own.
  const double* Matrix() const { return n_.data(); }
  const double* RightSide() const { return v_.data(); }

private:
  std::array<double, N * N> n_{};
  std::array<double, N> v_{};
};

} // namespace Pictal
