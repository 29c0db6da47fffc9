/*
 * Rewrites a polynomial in centred, scaled coordinates as coefficients of plain x and y, adding to
 * what the result already holds.
 */
#include "Matrix/TPlaneScaling.h"

namespace MtxLib {

void ExpandCentredPolynomial(const double* c, uint32_t order, const TPlaneScaling& from, double factor,
                             double* raw) {
  constexpr double kBinomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (uint32_t degree = 0; degree <= order; ++degree) {
    for (uint32_t j = 0; j <= degree; ++j) {
      const uint32_t i = degree - j;
      // Degree d starts at index d(d + 1) / 2 and j is the power of y: xy has degree 2 and j = 1,
      // so index 3 + 1 = 4.
      const double term = c[degree * (degree + 1) / 2 + j];
      if (term == 0.0) continue;  // a term the map lacks adds nothing, even where its powers overflow
      const double coefficient = term * factor / std::pow(from.scale, degree);
      for (uint32_t p = 0; p <= i; ++p) {
        for (uint32_t q = 0; q <= j; ++q) {
          const double shift = std::pow(-from.cx, i - p) * std::pow(-from.cy, j - q);
          raw[(p + q) * (p + q + 1) / 2 + q] += coefficient * kBinomial[i][p] * kBinomial[j][q] * shift;
        }
      }
    }
  }
}

}  // namespace MtxLib
