/*
 * Folds equations one by one into a small triangle and answers solutions, conditioning and noise
 * magnification from that triangle alone. AddRow is the only method that changes it, so the const
 * queries may be asked at any point between rows. The conditioning queries copy a leading block
 * and hand it to SmallSingularValues, which works on its own copies.
 */
#include "Matrix/TGivensLeastSquares.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace MtxLib {

// Clamped so that the fixed arrays always suffice: 0 becomes 1 and 12 becomes 10.
TGivensLeastSquares::TGivensLeastSquares(uint32_t unknowns) : n_(std::clamp(unknowns, 1u, kMaxUnknowns)) {}

void TGivensLeastSquares::AddRow(const double* terms, const double (&values)[kSides]) {
  const uint32_t width = n_ + kSides;
  double row[kMaxUnknowns + kSides];
  std::copy_n(terms, n_, row);
  std::copy_n(values, kSides, row + n_);
  for (uint32_t j = 0; j < n_; ++j) {
    // An entry that is already zero needs no rotation, and with a zero diagonal the division by
    // rho would be 0 / 0.
    if (row[j] == 0.0) continue;
    double* rj = r_[j];
    // With 3 on the diagonal and 4 in the row, rho is 5, c 0.6 and s 0.8: the diagonal becomes 5
    // and the row's entry 0. A diagonal still at zero gives c = 0, which moves the row into R up
    // to its sign.
    const double rho = std::hypot(rj[j], row[j]);
    const double c = rj[j] / rho, s = row[j] / rho;
    for (uint32_t k = j; k < width; ++k) {
      const double a = rj[k], b = row[k];
      rj[k] = c * a + s * b;
      row[k] = c * b - s * a;
    }
  }
}

void TGivensLeastSquares::SingularValues(uint32_t columns, double* sigma, double* smallest) const {
  const uint32_t k = std::clamp(columns, 1u, n_);
  double block[kMaxUnknowns * kMaxUnknowns] = {}, vectors[kMaxUnknowns * kMaxUnknowns];
  // Packed with stride k, as SmallSingularValues reads it. Entries of r_ below the diagonal are
  // never written and stay 0.
  for (uint32_t i = 0; i < k; ++i) std::copy_n(r_[i], k, block + i * k);
  SmallSingularValues(block, k, sigma, vectors);
  if (smallest != nullptr) std::copy_n(vectors + (k - 1) * k, k, smallest);
}

double TGivensLeastSquares::Condition(uint32_t columns) const {
  double sigma[kMaxUnknowns];
  SingularValues(columns, sigma, nullptr);
  const uint32_t k = std::clamp(columns, 1u, n_);
  return sigma[k - 1] > 0.0 ? sigma[0] / sigma[k - 1] : std::numeric_limits<double>::infinity();
}

bool TGivensLeastSquares::Solve(uint32_t side, double* x) const {
  // Runs upwards from the last unknown, since row i needs every x[k] with k > i. On a false answer
  // the later entries of x may already be written.
  for (uint32_t i = n_; i-- > 0;) {
    if (r_[i][i] == 0.0) return false;
    double sum = r_[i][n_ + side];
    for (uint32_t k = i + 1; k < n_; ++k) sum -= r_[i][k] * x[k];
    x[i] = sum / r_[i][i];
  }
  return true;
}

bool TGivensLeastSquares::Whiten(uint32_t columns, const double* terms, double* z) const {
  const uint32_t k = std::clamp(columns, 1u, n_);
  for (uint32_t i = 0; i < k; ++i) {
    if (r_[i][i] == 0.0) return false;
    double sum = terms[i];
    // The transpose of R is lower triangular, so the substitution runs forwards and reads column i
    // of R.
    for (uint32_t j = 0; j < i; ++j) sum -= r_[j][i] * z[j];
    z[i] = sum / r_[i][i];
  }
  return true;
}

// Rotations from the right make the columns of m orthogonal; their lengths are then the singular values
// and the accumulated rotations the right singular vectors. Accurate for small singular values too,
// which is what the conditioning tests read.
void SmallSingularValues(const double* m, uint32_t n, double* sigma, double* vectors) {
  constexpr uint32_t kMax = TGivensLeastSquares::kMaxUnknowns;
  double a[kMax][kMax], v[kMax][kMax] = {};  // columns as rows: a[j] is column j
  for (uint32_t j = 0; j < n; ++j) {
    for (uint32_t i = 0; i < n; ++i) a[j][i] = m[i * n + j];
    v[j][j] = 1.0;
  }
  for (int sweep = 0; sweep < 60; ++sweep) {
    bool rotated = false;
    for (uint32_t p = 0; p + 1 < n; ++p) {
      for (uint32_t q = p + 1; q < n; ++q) {
        double alpha = 0, beta = 0, gamma = 0;
        for (uint32_t i = 0; i < n; ++i)
          alpha += a[p][i] * a[p][i], beta += a[q][i] * a[q][i], gamma += a[p][i] * a[q][i];
        // Pairs orthogonal to within rounding are left alone, which lets the sweeps end; the zero
        // test also guards the division by gamma.
        if (gamma == 0.0 || std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta)) continue;
        rotated = true;
        const double zeta = (beta - alpha) / (2 * gamma);
        // The smaller root of t^2 + 2 zeta t - 1 = 0, so no rotation exceeds 45 degrees. For
        // columns of equal length zeta is 0 and copysign still gives a t of 1 or -1.
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::hypot(1.0, zeta));
        const double c = 1 / std::hypot(1.0, t), s = c * t;
        auto rotate = [&](double(&x)[kMax][kMax]) {
          for (uint32_t i = 0; i < n; ++i) {
            const double xp = x[p][i], xq = x[q][i];
            x[p][i] = c * xp - s * xq;
            x[q][i] = s * xp + c * xq;
          }
        };
        rotate(a);
        // The same rotation goes into v, so that a stays m times v.
        rotate(v);
      }
    }
    if (!rotated) break;
  }
  uint32_t order[kMax];
  double length[kMax];
  for (uint32_t j = 0; j < n; ++j) {
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += a[j][i] * a[j][i];
    length[j] = std::sqrt(sum);
  }
  std::iota(order, order + n, 0u);
  std::sort(order, order + n, [&](uint32_t x, uint32_t y) { return length[x] > length[y]; });
  for (uint32_t j = 0; j < n; ++j) {
    sigma[j] = length[order[j]];
    if (vectors != nullptr) std::copy_n(v[order[j]], n, vectors + j * n);
  }
}

}  // namespace MtxLib
