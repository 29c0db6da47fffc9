// Eigenvalues and eigenvectors of a small symmetric matrix, by cyclic Jacobi rotations: exact to
// rounding however close the eigenvalues are, where inverse iteration crawls.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace VantorLib {

template <std::size_t N>
using TSymmetric = std::array<std::array<double, N>, N>;

template <std::size_t N>
struct TEigen {
  std::array<double, N> values;
  TSymmetric<N> vectors; // vectors[k][i]: the i-th eigenvector's k-th coordinate (unit columns)
};

// The eigenvalues of `a` (symmetric; only its values are used) with their eigenvectors, in no order.
// A matrix that is not finite comes back unrotated.
template <std::size_t N>
TEigen<N> SymmetricEigen(TSymmetric<N> a) {
  TSymmetric<N> v{};
  for (std::size_t i = 0; i < N; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (std::size_t p = 0; p < N; ++p) {
      diagonal += a[p][p] * a[p][p];
      for (std::size_t q = p + 1; q < N; ++q) off += a[p][q] * a[p][q];
    }
    if (!(off > 1e-34 * diagonal)) break;
    for (std::size_t p = 0; p < N; ++p) {
      for (std::size_t q = p + 1; q < N; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (std::size_t k = 0; k < N; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq, a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < N; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk, a[q][k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < N; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq, v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  TEigen<N> out{};
  for (std::size_t i = 0; i < N; ++i) out.values[i] = a[i][i];
  out.vectors = v;
  return out;
}

// The unit eigenvector of the smallest eigenvalue of `a`.
template <std::size_t N>
std::array<double, N> SmallestEigenvector(const TSymmetric<N>& a) {
  const TEigen<N> e = SymmetricEigen<N>(a);
  std::size_t smallest = 0;
  for (std::size_t i = 1; i < N; ++i)
    if (e.values[i] < e.values[smallest]) smallest = i;
  std::array<double, N> x{};
  for (std::size_t k = 0; k < N; ++k) x[k] = e.vectors[k][smallest];
  return x;
}

} // namespace VantorLib
