// Centred and scaled coordinates, and the expansion of a polynomial in them into raw monomials, against
// the polynomial evaluated directly in long double.
#include "Matrix/TPlaneScaling.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace MtxLib {
namespace {

using Fundal::T_POINT2D;

TEST(TPlaneScaling, CentresOnTheMeanAndScalesByTheLargestDeviation) {
  const std::vector<T_POINT2D> points = {{5e5, 5e6}, {5e5 + 4, 5e6 - 1}, {5e5 - 2, 5e6 + 1}};
  const TPlaneScaling s = PlaneScalingOf(3, [&](uint32_t i) { return points[i]; });
  // To the rounding of the mean at 5e5.
  EXPECT_NEAR(s.cx, 5e5 + 2.0 / 3, 1e-9);
  EXPECT_NEAR(s.cy, 5e6, 1e-9);
  EXPECT_NEAR(s.scale, 4 - 2.0 / 3, 1e-9);
  for (const T_POINT2D& p : points) {
    EXPECT_LE(std::fabs(s.X(p.x)), 1.0);
    EXPECT_LE(std::fabs(s.Y(p.y)), 1.0);
  }
  // Points at one place scale by 1.
  const TPlaneScaling one = PlaneScalingOf(2, [](uint32_t) { return T_POINT2D{3, 4}; });
  EXPECT_EQ(one.scale, 1.0);
}

// Every term of each order, with the terms a map lacks (zero) left out even where their powers of the
// centre would overflow.
TEST(ExpandCentredPolynomial, RawMonomialsEvaluateAsTheCentredPolynomial) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (uint32_t order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    const TPlaneScaling from{120.5, -80.25, 40};
    const uint32_t terms = (order + 1) * (order + 2) / 2;
    double c[10] = {}, raw[10] = {};
    for (uint32_t k = 0; k < terms; ++k) c[k] = unit(rng);
    ExpandCentredPolynomial(c, order, from, 2.5, raw);
    for (int probe = 0; probe < 5; ++probe) {
      const double x = from.cx + 50 * unit(rng), y = from.cy + 50 * unit(rng);
      const long double u = (x - from.cx) / from.scale, v = (y - from.cy) / from.scale;
      const long double centred[10] = {1, u, v, u * u, u * v, v * v, u * u * u, u * u * v, u * v * v, v * v * v};
      const long double rawTerms[10] = {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
      long double want = 0, got = 0;
      for (uint32_t k = 0; k < terms; ++k) want += 2.5L * c[k] * centred[k], got += raw[k] * rawTerms[k];
      EXPECT_NEAR(double(got), double(want), 1e-9);
    }
  }
  const double bilinear[6] = {1, 2, 3, 0, 4, 0};  // no x^2, no y^2
  double raw[6] = {};
  ExpandCentredPolynomial(bilinear, 2, {1e200, 1e200, 1}, 1, raw);
  EXPECT_EQ(raw[3], 0.0);
  EXPECT_EQ(raw[5], 0.0);
}

}  // namespace
}  // namespace MtxLib
