// The rule for whether points fix a map: the map's uncertainty over the photo against the covariance
// propagated by an independent least-squares solver (Eigen, long double) on raw pixel coordinates, and
// the judge of fitted maps on layouts whose answer is known.
#include "VantorLib/VantorLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Real = long double;
using Matrix = Eigen::Matrix<Real, Eigen::Dynamic, Eigen::Dynamic>;

// The rows of the model's design at a raw pixel: similarity x and y tied by one rotation and scale,
// the others one row of terms for each coordinate.
Matrix DesignRows(TLayoutModel model, Real x, Real y) {
  if (model == TLayoutModel::kSimilarity) {
    Matrix rows(2, 4);
    rows << x, -y, 1, 0, y, x, 0, 1;
    return rows;
  }
  const std::vector<Real> all = {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
  std::vector<Real> terms;
  switch (model) {
    case TLayoutModel::kAffine: terms.assign(all.begin(), all.begin() + 3); break;
    case TLayoutModel::kBilinear: terms = {1, x, y, x * y}; break;
    case TLayoutModel::kPolynomial2: terms.assign(all.begin(), all.begin() + 6); break;
    default: terms = all; break;
  }
  Matrix row(1, Eigen::Index(terms.size()));
  for (size_t k = 0; k < terms.size(); ++k) row(0, Eigen::Index(k)) = terms[k];
  return row;
}

// noise * sqrt(the largest eigenvalue of J (A^T A)^-1 J^T) at the judge's 9 x 9 samples of the photo.
double OracleUncertainty(TLayoutModel model, const std::vector<T_POINT2D>& pixels, const TPhotoBox& photo,
                         double noise) {
  Matrix a(0, 0);
  for (const T_POINT2D& p : pixels) {
    const Matrix rows = DesignRows(model, p.x, p.y);
    a.conservativeResize(a.rows() + rows.rows(), rows.cols());
    a.bottomRows(rows.rows()) = rows;
  }
  const Matrix inverse = (a.transpose() * a).inverse();
  Real worst = 0;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      const Real x = photo.min.x + (photo.max.x - photo.min.x) * i / 8.0L;
      const Real y = photo.min.y + (photo.max.y - photo.min.y) * j / 8.0L;
      const Matrix rows = DesignRows(model, x, y);
      const Matrix c = rows * inverse * rows.transpose();
      const Real largest = c.rows() == 1 ? c(0, 0)
                                         : (c(0, 0) + c(1, 1)) / 2 + std::hypot((c(0, 0) - c(1, 1)) / 2, c(0, 1));
      worst = std::max(worst, largest);
    }
  }
  return double(noise * std::sqrt(worst));
}

TEST(VantorLayoutJudge, UncertaintyIsTheFitsCovarianceOverThePhoto) {
  struct TModelCase {
    TLayoutModel model;
    int points;
    const char* name;
  };
  const TModelCase models[] = {{TLayoutModel::kSimilarity, 3, "similarity"},
                               {TLayoutModel::kAffine, 5, "affine"},
                               {TLayoutModel::kBilinear, 6, "bilinear"},
                               {TLayoutModel::kPolynomial2, 9, "polynomial 2"},
                               {TLayoutModel::kPolynomial3, 14, "polynomial 3"}};
  std::mt19937 rng(42);
  for (const TModelCase& row : models) {
    for (int k = 0; k < 20; ++k) {
      SCOPED_TRACE(std::string(row.name) + " #" + std::to_string(k));
      // The points over part of a photo of 4000 x 3000 px, which then holds beyond them.
      std::uniform_real_distribution<double> u(500, 3500), v(400, 2600);
      std::vector<T_POINT2D> pixels(size_t(row.points));
      for (T_POINT2D& p : pixels) p = {u(rng), v(rng)};
      const TPhotoBox photo{{0, 0}, {4000, 3000}};
      const double expected = OracleUncertainty(row.model, pixels, photo, 0.7);
      EXPECT_NEAR(MapUncertaintyPx(row.model, pixels, photo, 0.7), expected, 1e-7 * expected);
    }
  }
}

// Layouts the model cannot be solved on: no uncertainty is small enough.
TEST(VantorLayoutJudge, PointsThatFixNoMapHaveNoFiniteUncertainty) {
  const TPhotoBox photo{{0, 0}, {3000, 2000}};
  struct TUnfixed {
    TLayoutModel model;
    std::vector<T_POINT2D> pixels;
    const char* name;
  };
  const TUnfixed cases[] = {
      {TLayoutModel::kAffine, {{10, 10}, {500, 500}, {1500, 1500}}, "three on one line"},
      {TLayoutModel::kAffine, {{10, 10}, {500, 20}}, "two points"},
      {TLayoutModel::kSimilarity, {{700, 700}}, "one point"},
      {TLayoutModel::kBilinear, {{1500, 100}, {2900, 1000}, {1500, 1900}, {100, 1000}}, "a cross"},
      {TLayoutModel::kPolynomial2, {{0, 0}, {100, 0}, {200, 0}, {0, 100}, {0, 200}, {0, 300}}, "two lines"}};
  for (const TUnfixed& row : cases) {
    SCOPED_TRACE(row.name);
    // Rounding leaves an exactly singular design some 1e18 px uncertain.
    EXPECT_GT(MapUncertaintyPx(row.model, row.pixels, photo, 1.0), 1e15);
  }
  // The cross fixes an affine map, so the bilinear one is refused for its bend.
  EXPECT_EQ(JudgeLayout(TLayoutModel::kBilinear, cases[3].pixels, photo), kRotoTransBendNotFixed);
  EXPECT_EQ(JudgeLayout(TLayoutModel::kAffine, cases[3].pixels, photo), kRotoTransSound);
  EXPECT_EQ(JudgeLayout(TLayoutModel::kAffine, cases[0].pixels, photo), kRotoTransOnOneLine);
}

// A fitted map of `mode` from pixel-world pairs (world = 0.02 m/px turned by 30 degrees, at UTM; the
// world's y runs as the pixels', so that a similarity fits it).
struct TFitted {
  Pictal::IGfxRotoTransImp map;
  explicit TFitted(int32_t mode, const std::vector<T_POINT2D>& pixels, const std::vector<T_POINT2D>* worlds = nullptr) {
    map.SetOption(0, mode);
    for (size_t i = 0; i < pixels.size(); ++i) {
      Pictal::GfxRotoTransPoint pair{};
      pair.size = sizeof pair;
      pair.first = pixels[i];
      pair.second = worlds != nullptr ? (*worlds)[i] : World(pixels[i]);
      map.AddRefPoint(&pair, nullptr);
    }
    map.Compute();
  }
  static T_POINT2D World(const T_POINT2D& p) {
    const double c = 0.02 * std::cos(0.5236), s = 0.02 * std::sin(0.5236);
    return {512345.25 + c * p.x - s * p.y, 5012345.5 + s * p.x + c * p.y};
  }
};

TEST(VantorLayoutJudge, FittedMapsAreJudgedByLayoutFoldAndResiduals) {
  const TPhotoBox photo{{0, 0}, {3000, 2000}};
  const std::vector<T_POINT2D> rectangle = {{300, 200}, {2700, 200}, {2700, 1800}, {300, 1800}};
  std::vector<T_POINT2D> swapped;
  for (const T_POINT2D& p : rectangle) swapped.push_back(TFitted::World(p));
  std::swap(swapped[2], swapped[3]);  // two adjacent corners' codes exchanged
  // 1 px of disagreement in a spread layout, and 8 px.
  const std::vector<T_POINT2D> spread = {{300, 200}, {2700, 250}, {2650, 1800}, {350, 1750}, {1500, 1000}, {1450, 300}};
  std::vector<T_POINT2D> slightly, badly;
  for (size_t i = 0; i < spread.size(); ++i) {
    const double sign = i % 2 == 0 ? 1 : -1;
    slightly.push_back(TFitted::World({spread[i].x + sign, spread[i].y - sign}));
    badly.push_back(TFitted::World({spread[i].x + 8 * sign, spread[i].y - 8 * sign}));
  }
  struct TJudged {
    const char* name;
    int32_t mode;
    std::vector<T_POINT2D> pixels;
    const std::vector<T_POINT2D>* worlds;
    int32_t reason;
  };
  const TJudged cases[] = {
      {"spread similarity", 0, rectangle, nullptr, kRotoTransSound},
      {"spread affine", 1, rectangle, nullptr, kRotoTransSound},
      {"spread bilinear", 3, rectangle, nullptr, kRotoTransSound},
      {"affine with 1 px of disagreement", 1, spread, &slightly, kRotoTransSound},
      {"affine with 8 px of disagreement", 1, spread, &badly, kRotoTransOnOneLine},
      // A similarity is fixed by points on one line; the others are not.
      {"similarity on a strip of 3e-4", 0, {{100, 100}, {1500, 1001}, {2900, 1900}}, nullptr, kRotoTransSound},
      {"affine on a strip of 3e-4", 1, {{100, 100}, {1500, 1001}, {2900, 1900}, {800, 550}}, nullptr,
       kRotoTransOnOneLine},
      {"similarity in a cluster", 0, {{1400, 900}, {1402, 901}, {1401, 903}}, nullptr, kRotoTransOnOneLine},
      {"affine in a cluster", 1, {{1400, 900}, {1500, 905}, {1450, 990}, {1420, 960}}, nullptr, kRotoTransOnOneLine},
      {"affine with two codes swapped", 1, rectangle, &swapped, kRotoTransMapsDisagree},
      {"bilinear with two codes swapped", 3, rectangle, &swapped, kRotoTransMapsDisagree},
  };
  for (const TJudged& row : cases) {
    SCOPED_TRACE(row.name);
    TFitted fitted(row.mode, row.pixels, row.worlds);
    ASSERT_EQ(fitted.map.CheckRotoTransValid(), kOk);
    double uncertainty = -1;
    EXPECT_EQ(JudgeFitOverPhoto(fitted.map, photo, &uncertainty), row.reason);
    EXPECT_GE(uncertainty, 0.0);
  }
}

}  // namespace
}  // namespace VantorLib
