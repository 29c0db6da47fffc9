// The rule for whether points fix a map: the map's uncertainty over the image against the covariance
// propagated by an independent least-squares solver (Eigen, long double) on raw pixel coordinates, the
// same ratio at every image size, the layouts users give on either side of the limit, and the judge of
// fitted maps on layouts and residuals whose answer is known.
#include "VantorLib/VantorLayoutJudge.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <gtest/gtest.h>

#include "Fundal/testing/EigenSolvers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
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

// The core takes any model's Jacobian: an affine map written as a caller would write it (six unknowns,
// a row for x and one for y) carries a click as the judge's own affine design does.
TEST(VantorLayoutJudge, TheCoreTakesAnyModelsJacobian) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  const TPhotoBox photo{{-1.5, -1}, {1.5, 1}};
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    std::vector<T_POINT2D> pixels(5);
    for (T_POINT2D& p : pixels) p = {u(rng), u(rng)};
    const T_POINT2D corners[] = {photo.min, {photo.max.x, photo.min.y}, photo.max, {photo.min.x, photo.max.y}};
    const auto rowsOf = [](const T_POINT2D* points) {
      return [points](uint32_t i, double* rowX, double* rowY) {
        const double x[6] = {1, points[i].x, points[i].y, 0, 0, 0}, y[6] = {0, 0, 0, 1, points[i].x, points[i].y};
        std::copy(std::begin(x), std::end(x), rowX);
        std::copy(std::begin(y), std::end(y), rowY);
      };
    };
    // An affine map's uncertainty is largest at a corner of the image.
    const double carry = UncertaintyPerClick({6, false}, 5, rowsOf(pixels.data()), 4, rowsOf(corners));
    EXPECT_NEAR(carry, ClickCarry(TLayoutModel::kAffine, pixels, photo), 1e-9 * carry);
  }
}

// The points and the image scaled alike keep their ratio: a layout gets one answer at every size.
TEST(VantorLayoutJudge, ALayoutCarriesAClickAlikeAtEveryImageSize) {
  const std::vector<T_POINT2D> board = {{0.1, 0.1}, {0.35, 0.1}, {0.35, 0.35}, {0.1, 0.35}};
  for (const TLayoutModel model : {TLayoutModel::kSimilarity, TLayoutModel::kAffine, TLayoutModel::kBilinear}) {
    const double unit = ClickCarry(model, board, {{0, 0}, {1, 0.75}});
    for (const double width : {640.0, 6000.0, 20000.0}) {
      SCOPED_TRACE(width);
      std::vector<T_POINT2D> pixels;
      for (const T_POINT2D& p : board) pixels.push_back({p.x * width, p.y * width});
      EXPECT_NEAR(ClickCarry(model, pixels, {{0, 0}, {width, 0.75 * width}}), unit, 1e-9 * unit);
    }
  }
}

// The layouts users give, each at its worst place on a 4:3 image, on either side of the limit, judged by
// their shape (as four points of it would carry a click).
TEST(VantorLayoutJudge, UsersLayoutsFallOnTheirSideOfTheLimit) {
  const double w = 4000, h = 3000;
  const TPhotoBox photo{{0, 0}, {w, h}};
  const auto board = [](double x, double y, double side) {
    return std::vector<T_POINT2D>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  };
  // Twelve points at the very edges of a strip a twentieth as wide as long, along the diagonal: the
  // strip that fixes most.
  std::vector<T_POINT2D> strip;
  const double d = std::hypot(w, h), length = 0.8 * d, across = length / 20;
  for (int k = 0; k < 12; ++k) {
    const double t = (k / 11.0 - 0.5) * length, s = (k % 2 == 0 ? 0.5 : -0.5) * across;
    strip.push_back({w / 2 + t * w / d - s * h / d, h / 2 + t * h / d + s * w / d});
  }
  // The same across the image's width through its middle, where it fixes most: a click carries less
  // than the limit with twelve points, but four of them in that shape would carry it further.
  std::vector<T_POINT2D> acrossStrip;
  for (int k = 0; k < 12; ++k) acrossStrip.push_back({(0.025 + 0.95 * k / 11) * w, h / 2 + (k % 2 == 0 ? 0.5 : -0.5) * 0.95 * w / 20});
  // The four codes of a mosaic's overlap of a fraction of the image's width, at its corners.
  const auto overlap = [&](double share) {
    const double x0 = w * (1 - share) + 0.05 * share * w, x1 = w - 0.05 * share * w;
    return std::vector<T_POINT2D>{{x0, 0.05 * h}, {x1, 0.05 * h}, {x1, 0.95 * h}, {x0, 0.95 * h}};
  };
  struct TUsersLayout {
    const char* name;
    TLayoutModel model;
    std::vector<T_POINT2D> pixels;
    int32_t reason;
  };
  const TUsersLayout cases[] = {
      {"board 1/4 in a corner", TLayoutModel::kAffine, board(0, 0, w / 4), kRotoTransSound},
      {"board 1/5 in a corner", TLayoutModel::kAffine, board(0, 0, w / 5), kRotoTransSound},
      {"board 1/10 in the middle", TLayoutModel::kAffine, board(w / 2 - w / 20, h / 2 - w / 20, w / 10),
       kRotoTransOnOneLine},
      {"cluster 1/20 in the middle", TLayoutModel::kAffine, board(w / 2 - w / 40, h / 2 - w / 40, w / 20),
       kRotoTransOnOneLine},
      {"12 points at the edges of a 20:1 strip", TLayoutModel::kAffine, strip, kRotoTransOnOneLine},
      {"12 points at the edges of a 20:1 strip across the middle", TLayoutModel::kAffine, acrossStrip,
       kRotoTransOnOneLine},
      {"three of four on a line", TLayoutModel::kAffine, {{500, 500}, {2000, 520}, {3500, 540}, {2000, 2500}},
       kRotoTransOnOneLine},
      {"three points, none checked", TLayoutModel::kAffine, {{500, 500}, {3500, 540}, {2000, 2500}}, kRotoTransSound},
      {"overlap 15 %, one scale", TLayoutModel::kSimilarity, overlap(0.15), kRotoTransSound},
      {"overlap 15 %, two scales", TLayoutModel::kAffine, overlap(0.15), kRotoTransOnOneLine},
      {"overlap 20 %, two scales", TLayoutModel::kAffine, overlap(0.20), kRotoTransSound},
      {"overlap 50 %, one scale", TLayoutModel::kSimilarity, overlap(0.5), kRotoTransSound},
  };
  for (const TUsersLayout& row : cases) {
    SCOPED_TRACE(row.name);
    double carry = 0;
    uint32_t unchecked = 0;
    EXPECT_EQ(JudgeLayout(row.model, row.pixels, photo, &carry, &unchecked), row.reason) << carry;
    // Only the three of four on a line are refused for a lone point; the rest for how far a click carries.
    const bool lone = std::string(row.name) == "three of four on a line";
    EXPECT_EQ(unchecked, lone ? 3u : kNoPoint);
    EXPECT_EQ(LayoutCarry(carry, row.pixels.size()) <= kMaxClickCarry, row.reason == kRotoTransSound || lone) << carry;
  }
  // Judged by its shape, not by the clicks' number: the strip across the middle carries a click less than
  // the limit (it was framed).
  EXPECT_LT(ClickCarry(TLayoutModel::kAffine, acrossStrip, photo), kMaxClickCarry);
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
  // 1 px and 3 px of disagreement in a spread layout (clicking), and 12 px (more than clicking explains).
  const std::vector<T_POINT2D> spread = {{300, 200}, {2700, 250}, {2650, 1800}, {350, 1750}, {1500, 1000}, {1450, 300}};
  std::vector<T_POINT2D> slightly, clicked, badly;
  for (size_t i = 0; i < spread.size(); ++i) {
    const double sign = i % 2 == 0 ? 1 : -1;
    slightly.push_back(TFitted::World({spread[i].x + sign, spread[i].y - sign}));
    clicked.push_back(TFitted::World({spread[i].x + 3 * sign, spread[i].y - 3 * sign}));
    badly.push_back(TFitted::World({spread[i].x + 12 * sign, spread[i].y - 12 * sign}));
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
      {"affine with 3 px of disagreement", 1, spread, &clicked, kRotoTransSound},
      {"affine with 12 px of disagreement", 1, spread, &badly, kRotoTransPointsDisagree},
      // A similarity is fixed by points on one line; the others are not.
      {"similarity on a strip of 3e-4", 0, {{100, 100}, {1500, 1001}, {2900, 1900}}, nullptr, kRotoTransSound},
      {"affine on a strip of 3e-4", 1, {{100, 100}, {1500, 1001}, {2900, 1900}, {800, 550}}, nullptr,
       kRotoTransOnOneLine},
      {"similarity in a cluster", 0, {{1400, 900}, {1402, 901}, {1401, 903}}, nullptr, kRotoTransOnOneLine},
      {"affine in a cluster", 1, {{1400, 900}, {1500, 905}, {1450, 990}, {1420, 960}}, nullptr, kRotoTransOnOneLine},
      // Codes swapped whose map also collapses: named as points that disagree where there are checks
      // (they were refused as a collapsed map, naming none); four points leave a bilinear map none.
      {"affine with two codes swapped", 1, rectangle, &swapped, kRotoTransPointsDisagree},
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
