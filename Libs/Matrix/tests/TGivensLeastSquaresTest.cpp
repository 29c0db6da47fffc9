// The row-by-row least squares against Eigen's SVD of the whole matrix: singular values of every
// leading block, the smallest right singular vector, and the solution.
#include "Matrix/TGivensLeastSquares.h"

#include "Fundal/testing/EigenSolvers.h"
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace MtxLib {
namespace {

struct TSystem {
  Eigen::MatrixXd a;
  Eigen::MatrixXd b;  // two columns
};

// Random rows whose columns span `spread` orders of magnitude in their scale, so that the blocks range
// from well to badly conditioned.
TSystem RandomSystem(std::mt19937& random, Eigen::Index rows, Eigen::Index columns, double spread) {
  std::uniform_real_distribution<double> value(-1, 1);
  TSystem s{Eigen::MatrixXd(rows, columns), Eigen::MatrixXd(rows, 2)};
  for (Eigen::Index i = 0; i < rows; ++i) {
    for (Eigen::Index j = 0; j < columns; ++j)
      s.a(i, j) = value(random) * std::pow(10.0, -spread * j / columns);
    s.b(i, 0) = value(random), s.b(i, 1) = 3 * value(random);
  }
  return s;
}

TGivensLeastSquares Fed(const TSystem& s) {
  TGivensLeastSquares ls(static_cast<uint32_t>(s.a.cols()));
  for (Eigen::Index i = 0; i < s.a.rows(); ++i) {
    const Eigen::RowVectorXd row = s.a.row(i);
    ls.AddRow(row.data(), {s.b(i, 0), s.b(i, 1)});
  }
  return ls;
}

TEST(TGivensLeastSquares, SingularValuesOfEveryLeadingBlockMatchEigen) {
  std::mt19937 random(3);
  for (const double spread : {0.0, 4.0, 8.0}) {
    for (Eigen::Index n = 1; n <= 10; ++n) {
      for (const Eigen::Index m : {n, n + 1, 4 * n + 7}) {
        SCOPED_TRACE(testing::Message() << "spread " << spread << " n " << n << " m " << m);
        const TSystem s = RandomSystem(random, m, n, spread);
        const TGivensLeastSquares ls = Fed(s);
        for (Eigen::Index k = 1; k <= n; ++k) {
          const Eigen::JacobiSVD<Eigen::MatrixXd> svd(s.a.leftCols(k), Eigen::ComputeFullV);
          const Eigen::VectorXd expected = svd.singularValues();
          double sigma[10], smallest[10];
          ls.SingularValues(static_cast<uint32_t>(k), sigma, smallest);
          for (Eigen::Index j = 0; j < k; ++j)
            EXPECT_NEAR(sigma[j], expected[j], 1e-12 * expected[0]) << k << " " << j;
          // Its relative error grows as the condition itself.
          const double condition = expected[0] / expected[k - 1];
          EXPECT_NEAR(ls.Condition(static_cast<uint32_t>(k)), condition, 1e-13 * condition * condition);
          // The smallest vector up to its sign: |A v| is the smallest singular value.
          const Eigen::VectorXd v = Eigen::Map<const Eigen::VectorXd>(smallest, k);
          EXPECT_NEAR(v.norm(), 1.0, 1e-12);
          EXPECT_NEAR((s.a.leftCols(k) * v).norm(), expected[k - 1], 1e-12 * expected[0]);
        }
      }
    }
  }
}

TEST(TGivensLeastSquares, SolvesAsEigensLeastSquares) {
  std::mt19937 random(5);
  for (Eigen::Index n = 1; n <= 10; ++n) {
    for (const Eigen::Index m : {n, 3 * n + 2}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " m " << m);
      const TSystem s = RandomSystem(random, m, n, 2.0);
      const Eigen::MatrixXd expected = s.a.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(s.b);
      const TGivensLeastSquares ls = Fed(s);
      for (uint32_t side = 0; side < 2; ++side) {
        double x[10];
        ASSERT_TRUE(ls.Solve(side, x));
        for (Eigen::Index j = 0; j < n; ++j)
          EXPECT_NEAR(x[j], expected(j, side), 1e-9 * expected.col(side).norm()) << side << " " << j;
      }
    }
  }
}

// A column that is twice another: the condition is infinite or beyond anything a fit accepts, and a
// column never touched leaves a zero on R's diagonal, which Solve refuses.
// |R^-T t|^2 is t^T (A^T A)^-1 t over every leading block: what a fit of those columns does to unit
// noise at a point with terms t.
TEST(TGivensLeastSquares, WhitenedTermsGiveTheFitsVariance) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-2, 2);
  for (Eigen::Index n = 1; n <= 10; ++n) {
    const TSystem s = RandomSystem(random, 3 * n + 2, n, 3.0);
    const TGivensLeastSquares ls = Fed(s);
    for (Eigen::Index k = 1; k <= n; ++k) {
      SCOPED_TRACE(testing::Message() << "n " << n << " k " << k);
      Eigen::VectorXd t(k);
      for (Eigen::Index j = 0; j < k; ++j) t[j] = value(random);
      const Eigen::MatrixXd block = s.a.leftCols(k);
      const double expected = t.dot((block.transpose() * block).ldlt().solve(t));
      double z[10];
      ASSERT_TRUE(ls.Whiten(static_cast<uint32_t>(k), t.data(), z));
      const double variance = Eigen::Map<const Eigen::VectorXd>(z, k).squaredNorm();
      EXPECT_NEAR(variance, expected, 1e-9 * expected);
    }
  }
  // A column of zeros leaves R a zero on its diagonal: no variance to give.
  TGivensLeastSquares ls(2);
  for (int i = 0; i < 3; ++i) ls.AddRow(std::array<double, 2>{1.0 + i, 0.0}.data(), {1.0, 2.0});
  double z[2];
  const double t[2] = {1.0, 1.0};
  EXPECT_FALSE(ls.Whiten(2, t, z));
}

TEST(TGivensLeastSquares, DependentAndEmptyColumns) {
  TGivensLeastSquares dependent(3);
  for (int i = 0; i < 6; ++i) {
    const double row[3] = {1.0, i * 0.5, i * 1.0};
    dependent.AddRow(row, {double(i), 1.0});
  }
  EXPECT_GT(dependent.Condition(3), 1e14);
  EXPECT_LT(dependent.Condition(2), 10.0);

  TGivensLeastSquares empty(2);
  const double row[2] = {1.0, 0.0};
  empty.AddRow(row, {1.0, 2.0});
  EXPECT_EQ(empty.Condition(2), std::numeric_limits<double>::infinity());
  double x[2];
  EXPECT_FALSE(empty.Solve(0, x));
}

}  // namespace
}  // namespace MtxLib
