// The 2D roto-translation: fits recovering known maps, least-squares fits against QR solves and
// Umeyama's similarity (Eigen), angle and scale read-outs, the saved coefficients and their stored
// bytes.
#include "Pictal/IGfxRotoTransImp.h"

#include "Fundal/testing/EigenSolvers.h"
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "PictalFixtures.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kPi = std::numbers::pi;

using RotoTransPtr = Fundal::TOwnedPtr<IGfxRotoTransImp>;
using Map = std::function<T_POINT2D(const T_POINT2D&)>;

// Value-initialising the record clears the fields not set here. A pair of points leaves distance,
// flags and angle at 0. A segment for model 2 passes its length as the distance, and gives the
// angle with kGfxRotoTransUseAngle when its direction is to count instead of its ends.
GfxRotoTransPoint MakePoint(const T_POINT2D& first, const T_POINT2D& second, double distance = 0,
                            uint32_t flags = 0, double angle = 0) {
  GfxRotoTransPoint p{};
  p.size = sizeof p;
  p.first = first;
  p.second = second;
  p.distance = distance;
  p.flags = flags;
  p.angle = angle;
  return p;
}

// Option 0 is the model: 0 similarity, 1 affine, 2 axis scales, 3 bilinear. The model has to be
// chosen before points are added, because changing it later drops them. SetOption takes an unknown
// model such as 4 as well, and it is Compute that refuses it.
RotoTransPtr MakeTransform(int32_t mode) {
  RotoTransPtr t(new IGfxRotoTransImp());
  EXPECT_EQ(t->SetOption(0, mode), kOk);
  return t;
}

// A transform of `mode` holding first -> map(first) for every first point.
RotoTransPtr MakeFitted(int32_t mode, const std::vector<T_POINT2D>& firsts, const Map& map) {
  // The points are stored but not fitted. Compute is left to the caller, so a test can first clear
  // the modified flag or make an allocation fail, and can check the answer itself.
  RotoTransPtr t = MakeTransform(mode);
  for (const T_POINT2D& p : firsts) {
    const GfxRotoTransPoint point = MakePoint(p, map(p));
    EXPECT_EQ(t->AddRefPoint(&point, nullptr), kOk);
  }
  return t;
}

// A valid transform with the given coefficients, restored from a saved record.
RotoTransPtr MakeRestored(int32_t mode, std::initializer_list<double> coeffs) {
  // The zeroed record leaves the version, point count, errors and unlisted coefficients at 0, so a
  // short list such as {2, 0} is enough. The copy has no bound of its own, so the list must not
  // exceed the record's 32 coefficients.
  GfxRotoTransStreamableCoeffs rec{};
  rec.size = sizeof rec;
  rec.mode = mode;
  std::copy(coeffs.begin(), coeffs.end(), rec.coeffs);
  RotoTransPtr t(new IGfxRotoTransImp());
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kOk);
  return t;
}

// Twelve points of a sheared 4 by 3 grid. Halves, quarters and eighths are exact in binary, so the
// points carry no rounding: x = 2, y = 1 gives (2.125, 0.5). The shear keeps rows and columns off
// the axes. Several tests count on there being 12 points.
std::vector<T_POINT2D> DyadicGrid() {
  std::vector<T_POINT2D> points;
  for (double x : {-3.5, 0.25, 2.0, 6.75})
    for (double y : {-1.5, 1.0, 4.125}) points.push_back({x + y / 8, y - x / 4});
  return points;
}

// The generator is taken by reference, so each call continues its sequence, and adding or moving a
// call changes all later data of the test. The braces fix the order of the draws: x first, then y.
std::vector<T_POINT2D> RandomPoints(std::mt19937& rng, int n, double range) {
  std::uniform_real_distribution<double> coord(-range, range);
  std::vector<T_POINT2D> points(n);
  for (T_POINT2D& p : points) p = {coord(rng), coord(rng)};
  return points;
}

// The allowance is absolute near zero and relative for large values: with tolerance 1e-9 an
// expected 5e4 may be off by about 5e-5. Tolerance 0 demands equality.
void ExpectNear(const T_POINT2D& actual, const T_POINT2D& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance * (1 + std::abs(expected.x)));
  EXPECT_NEAR(actual.y, expected.y, tolerance * (1 + std::abs(expected.y)));
}

// Checks the transform against the maps it should realise on probe points, both ways.
void ExpectMaps(IGfxRotoTrans& t, const Map& forward, const Map& inverse, double tolerance) {
  // The fixed seed gives the same 20 probes within 50 of the origin on each call. Each probe
  // serves once as a first point and once as a second point, and each direction is held against
  // its own reference, so errors that would cancel in a round trip still show.
  std::mt19937 rng(3);
  for (const T_POINT2D& p : RandomPoints(rng, 20, 50)) {
    T_POINT2D out{};
    EXPECT_EQ(t.ApplyRotoTrans(&p, &out), kOk);
    ExpectNear(out, forward(p), tolerance);
    EXPECT_EQ(t.ApplyRotoTransInv(&p, &out), kOk);
    ExpectNear(out, inverse(p), tolerance);
  }
}

// -- Fits recover known maps --------------------------------------------------------------

TEST(IGfxRotoTransCompute, QuarterTurnExample) {
  // Two pairs fix a similarity. The step (1, 0) becomes (0, 1), a quarter turn anticlockwise, and
  // the origin goes to (10, 10). Hence (1, 1) goes to (10 - 1, 10 + 1) = (9, 11). The numbers are
  // small integers, so the results are compared exactly.
  RotoTransPtr t = MakeTransform(0);
  const GfxRotoTransPoint a = MakePoint({0, 0}, {10, 10}), b = MakePoint({1, 0}, {10, 11});
  t->AddRefPoint(&a, nullptr);
  t->AddRefPoint(&b, nullptr);
  ASSERT_EQ(t->Compute(), kOk);
  const T_POINT2D p{1, 1};
  T_POINT2D out{};
  ASSERT_EQ(t->ApplyRotoTrans(&p, &out), kOk);
  EXPECT_EQ(out.x, 9.0);
  EXPECT_EQ(out.y, 11.0);
  // With input and output the same point, the inverse must read both coordinates before it writes
  // either; otherwise y would be computed from the new x.
  ASSERT_EQ(t->ApplyRotoTransInv(&out, &out), kOk); // in place
  EXPECT_EQ(out.x, 1.0);
  EXPECT_EQ(out.y, 1.0);
  double angle = 0;
  EXPECT_EQ(t->GetRotAngle(&angle, 0), kOk);
  EXPECT_EQ(angle, kPi / 2);
  // The x axis now points along +y, which is north, so its azimuth is 0 while its mathematical
  // angle is a quarter turn.
  EXPECT_EQ(t->GetRotAngleAsAzimuth(&angle, 0), kOk);
  EXPECT_EQ(angle, 0.0);
}

TEST(IGfxRotoTransCompute, SimilarityIsRecovered) {
  const double a = 0.75, b = -0.5;
  const Map forward = [&](const T_POINT2D& p) { return T_POINT2D{a * p.x - b * p.y + 3, b * p.x + a * p.y - 2.25}; };
  const Map inverse = [&](const T_POINT2D& p) {
    // The inverse of a similarity is its transposed matrix over the squared scale q = 0.5625 +
    // 0.25 = 0.8125, whose root 0.90139 is the scale expected below.
    const double u = p.x - 3, w = p.y + 2.25, q = a * a + b * b;
    return T_POINT2D{(a * u + b * w) / q, (a * w - b * u) / q};
  };
  RotoTransPtr t = MakeFitted(0, DyadicGrid(), forward);
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, forward, inverse, 1e-12);
  double angle = 0, sx = 0, sy = 0;
  EXPECT_EQ(t->GetRotAngle(&angle, 0), kOk);
  EXPECT_NEAR(angle, std::atan2(b, a), 1e-12);
  EXPECT_EQ(t->GetScalingFactors(&sx, &sy), kOk);
  EXPECT_NEAR(sx, 0.9013878188659973, 1e-12);
  // One scale serves both axes in this model, so the two read-outs must be the same double and not
  // merely close.
  EXPECT_EQ(sx, sy);
  T_POINT2D direct{}, inv{};
  EXPECT_EQ(t->GetRTErrors(&direct, &inv), kOk);
  EXPECT_LT(std::max({direct.x, direct.y, inv.x, inv.y}), 1e-13);
}

TEST(IGfxRotoTransCompute, AffineIsRecovered) {
  // X takes 1.5 and 0.25, Y takes -0.5 and 2, so the determinant is 1.5 * 2 + 0.25 * 0.5 = 3.125.
  // The inverse swaps the diagonal and negates the rest before dividing by it.
  const Map forward = [](const T_POINT2D& p) { return T_POINT2D{1.5 * p.x + 0.25 * p.y + 10, -0.5 * p.x + 2 * p.y - 4}; };
  const Map inverse = [](const T_POINT2D& p) { // determinant 3.125
    const double u = p.x - 10, w = p.y + 4;
    return T_POINT2D{(2 * u - 0.25 * w) / 3.125, (0.5 * u + 1.5 * w) / 3.125};
  };
  RotoTransPtr t = MakeFitted(1, DyadicGrid(), forward);
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, forward, inverse, 1e-12);
  double sx = 0, sy = 0, ratio = 0;
  EXPECT_EQ(t->GetScalingFactors(&sx, &sy), kOk);
  // A scale is the length of one output coordinate's row of coefficients: about 1.521 for X and
  // 2.062 for Y. The columns would give 1.581 and 2.016, so the test tells the two readings apart.
  EXPECT_NEAR(sx, std::hypot(1.5, 0.25), 1e-12);
  EXPECT_NEAR(sy, std::hypot(-0.5, 2.0), 1e-12);
  EXPECT_EQ(t->GetXYScalingRatio(&ratio), kOk);
  // The ratio must be the quotient of the very factors returned above, hence the exact comparison.
  EXPECT_EQ(ratio, sx / sy);
  EXPECT_EQ(t->GetYXScalingRatio(&ratio), kOk);
  EXPECT_EQ(ratio, sy / sx);
}

TEST(IGfxRotoTransCompute, BilinearFitsEachDirection) {
  const Map forward = [](const T_POINT2D& p) {
    return T_POINT2D{1 + 0.5 * p.x - 0.25 * p.y + 0.125 * p.x * p.y, -2 + 0.25 * p.x + 1.5 * p.y - 0.0625 * p.x * p.y};
  };
  RotoTransPtr t = MakeFitted(3, DyadicGrid(), forward);
  ASSERT_EQ(t->Compute(), kOk);
  GfxRotoTransStreamableCoeffs rec{};
  rec.size = sizeof rec;
  ASSERT_EQ(t->GetStreamableCoeffs(&rec), kOk);
  // Coefficients 0 to 3 give X and 4 to 7 give Y, both in the order 1, x, y, xy. The model uses
  // the first 16 places, and the rest must be saved as exact zeros.
  const double expected[8] = {1, 0.5, -0.25, 0.125, -2, 0.25, 1.5, -0.0625};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(rec.coeffs[k], expected[k], 1e-12) << k;
  for (int k = 16; k < 32; ++k) EXPECT_EQ(rec.coeffs[k], 0.0) << k;
}

TEST(IGfxRotoTransCompute, BilinearFromASquareMapsTheCornersBothWays) {
  // Four pairs fix the four coefficients of each coordinate with nothing left over, so the errors
  // are rounding alone. Here X = 2 + 5x - y and Y = 1 + x + 4y + 3xy; the corner (1, 1) gives (6,
  // 9).
  const std::vector<T_POINT2D> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<T_POINT2D> quad{{2, 1}, {7, 2}, {6, 9}, {1, 5}};
  RotoTransPtr t = MakeTransform(3);
  for (size_t i = 0; i < 4; ++i) {
    const GfxRotoTransPoint p = MakePoint(square[i], quad[i]);
    t->AddRefPoint(&p, nullptr);
  }
  ASSERT_EQ(t->Compute(), kOk);
  for (size_t i = 0; i < 4; ++i) {
    T_POINT2D out{};
    t->ApplyRotoTrans(&square[i], &out);
    ExpectNear(out, quad[i], 1e-12);
    t->ApplyRotoTransInv(&quad[i], &out);
    ExpectNear(out, square[i], 1e-12);
  }
  T_POINT2D direct{}, inverse{};
  EXPECT_EQ(t->GetRTErrors(&direct, &inverse), kOk);
  EXPECT_LT(std::max({direct.x, direct.y, inverse.x, inverse.y}), 1e-12);
}

TEST(IGfxRotoTransCompute, AxisScalesFromSegmentLengths) {
  RotoTransPtr t = MakeTransform(2);
  // Segments along the axes with their lengths at x scale 0.5 and y scale 4. The diagonal one
  // splits its length by its angle (its ends alone would split it evenly) and has a negative
  // length that the table makes absolute.
  const double diagonal = std::sqrt(0.5 * 0.5 + 4.0 * 4.0);
  // The first three segments give the scales directly: 4 / 8 and 2 / 4 are 0.5 in x, 8 / 2 is 4 in
  // y. The last spans 1 in both x and y, so at these scales it measures 0.5 by 4, and the angle
  // given with it is the direction of that scaled segment.
  const GfxRotoTransPoint segments[] = {
      MakePoint({0, 0}, {8, 0}, 4.0), MakePoint({1, 1}, {-3, 1}, 2.0), MakePoint({2, 2}, {2, 4}, 8.0),
      MakePoint({5, 5}, {6, 6}, -diagonal, kGfxRotoTransUseAngle, std::atan2(4.0, 0.5))};
  for (const auto& s : segments) ASSERT_EQ(t->AddRefPoint(&s, nullptr), kOk);
  GfxRotoTransPoint kept{};
  kept.size = sizeof kept;
  t->GetRefPointAt(3, &kept);
  EXPECT_EQ(kept.distance, diagonal);
  ASSERT_EQ(t->Compute(), kOk);
  double sx = 0, sy = 0;
  ASSERT_EQ(t->GetScalingFactors(&sx, &sy), kOk);
  EXPECT_NEAR(sx, 0.5, 1e-12);
  EXPECT_NEAR(sy, 4.0, 1e-12);
  const T_POINT2D p{3, -2};
  T_POINT2D out{};
  t->ApplyRotoTrans(&p, &out);
  // Tolerance 0: applying this model is one multiplication per axis with the scales it reports,
  // with no translation and no further rounding.
  ExpectNear(out, {sx * 3, sy * -2}, 0);
  double angle = 1;
  // Axis scales cannot turn anything, so the x axis is always read at 0 and the y axis at a
  // quarter turn. The variable starts at 1 so that an answer left unwritten would show.
  EXPECT_EQ(t->GetRotAngle(&angle, 0), kOk);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(t->GetRotAngle(&angle, 1), kOk);
  EXPECT_EQ(angle, kPi / 2);
}

// A lone segment along x says nothing of y: without an angle its components give y the x scale;
// with angle 0 the y target is 0 and so is the y scale, whose inverse then cannot be taken.
TEST(IGfxRotoTransCompute, AxisScalesFromALoneXSegment) {
  struct Case {
    const char* name;
    uint32_t flags;
    double sy;
  };
  const Case cases[] = {{"ByEnds", 0, 0.5}, {"ByAngle", kGfxRotoTransUseAngle, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeTransform(2);
    const GfxRotoTransPoint s = MakePoint({0, 0}, {8, 0}, 4.0, c.flags, 0.0);
    t->AddRefPoint(&s, nullptr);
    ASSERT_EQ(t->Compute(), kOk);
    double sx = 0, sy = 0;
    t->GetScalingFactors(&sx, &sy);
    EXPECT_NEAR(sx, 0.5, 1e-15);
    EXPECT_NEAR(sy, c.sy, 1e-15);
    const T_POINT2D p{2, 3};
    T_POINT2D out{};
    // One zero scale fails the inverse of the whole point, even though x could still be divided by
    // 0.5.
    EXPECT_EQ(t->ApplyRotoTransInv(&p, &out), c.sy == 0.0 ? kFailed : kOk);
  }
}

// A segment along y whose ends were mapped carries a rounding-noise x extent; its x scale must come
// out as from an exactly vertical segment (next to nothing), not as the noise of the direction over
// the noise of the ends.
TEST(IGfxRotoTransCompute, AxisScalesIgnoreRoundingNoiseAcrossASegment) {
  // The two values are neighbouring doubles, about 1.1e-13 apart. The cosine of the rounded
  // quarter turn is about 6e-17, so the length 4 has an x part near 2.4e-16. Divided by that
  // extent it would give an x scale of about 0.002, far above the 1e-7 allowed below.
  const double x = 673.33892216705874, noisyX = 673.33892216705885;
  const struct {
    const char* name;
    double x2;
  } rows[] = {{"Exact", x}, {"RoundingNoise", noisyX}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RotoTransPtr t = MakeTransform(2);
    const GfxRotoTransPoint s = MakePoint({x, 326.722722257702}, {row.x2, 842.77360671384599}, 4.0,
                                          kGfxRotoTransUseAngle, kPi / 2);
    t->AddRefPoint(&s, nullptr);
    ASSERT_EQ(t->Compute(), kOk);
    double sx = 1, sy = 0;
    t->GetScalingFactors(&sx, &sy);
    EXPECT_LT(std::abs(sx), 1e-7);
    EXPECT_NEAR(sy, 4.0 / (842.77360671384599 - 326.722722257702), 1e-15);
  }
}

// -- Least squares against independent solvers -------------------------------------------

std::vector<T_POINT2D> Noisy(std::mt19937& rng, const std::vector<T_POINT2D>& points, const Map& map) {
  // The noise is drawn from the caller's generator after the points, so the data depend on the
  // order of the calls. A deviation of 0.05 per coordinate makes the residuals far larger than
  // rounding, so that a fit which is not the least-squares one misses the tight tolerances.
  std::normal_distribution<double> noise(0, 0.05);
  std::vector<T_POINT2D> out;
  for (const T_POINT2D& p : points) {
    const T_POINT2D q = map(p);
    out.push_back({q.x + noise(rng), q.y + noise(rng)});
  }
  return out;
}

// Like MakeFitted, but for second points that no map gives exactly. The lists are matched by
// index, so seconds must be at least as long as firsts. Compute is again left to the caller.
RotoTransPtr MakeFromPairs(int32_t mode, const std::vector<T_POINT2D>& firsts, const std::vector<T_POINT2D>& seconds) {
  RotoTransPtr t = MakeTransform(mode);
  for (size_t i = 0; i < firsts.size(); ++i) {
    const GfxRotoTransPoint p = MakePoint(firsts[i], seconds[i]);
    EXPECT_EQ(t->AddRefPoint(&p, nullptr), kOk);
  }
  return t;
}

// Least-squares coefficients of `basis` mapping `from` onto each coordinate of `to`, by QR.
using Basis = std::function<Eigen::VectorXd(const T_POINT2D&)>;
// Each point gives one row of basis values, and one factorisation serves the right-hand sides of
// both x and y. The first point sets the number of columns, so the list must not be empty. The
// columns must be independent, since this decomposition does not pivot. Working on the matrix
// itself, it forms no normal equations.
std::pair<Eigen::VectorXd, Eigen::VectorXd> QrFit(const Basis& basis, const std::vector<T_POINT2D>& from,
                                                  const std::vector<T_POINT2D>& to) {
  const Eigen::Index n = static_cast<Eigen::Index>(from.size());
  Eigen::MatrixXd a(n, basis(from[0]).size());
  Eigen::VectorXd x(n), y(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    a.row(i) = basis(from[i]).transpose();
    x(i) = to[i].x;
    y(i) = to[i].y;
  }
  const auto qr = a.householderQr();
  return {qr.solve(x), qr.solve(y)};
}

Map QrMap(const Basis& basis, const std::pair<Eigen::VectorXd, Eigen::VectorXd>& fit) {
  // The basis and the coefficients are captured by value, so the map can outlive the locals it was
  // built from.
  return [basis, fit](const T_POINT2D& p) {
    const Eigen::VectorXd b = basis(p);
    return T_POINT2D{b.dot(fit.first), b.dot(fit.second)};
  };
}

// The umeyama call with scaling minimises the squared distances in the second system over a
// rotation, one scale and a shift, which is the similarity model's own problem. The scale here is
// about 1.118, the root of 0.2² + 1.1².
TEST(IGfxRotoTransLeastSquares, SimilarityAgreesWithUmeyama) {
  std::mt19937 rng(11);
  const Map truth = [](const T_POINT2D& p) { return T_POINT2D{0.2 * p.x - 1.1 * p.y + 5e4, 1.1 * p.x + 0.2 * p.y - 3e3}; };
  const std::vector<T_POINT2D> firsts = RandomPoints(rng, 12, 2000);
  const std::vector<T_POINT2D> seconds = Noisy(rng, firsts, truth);
  // Dynamic sizes: g++ 12 misreads Eigen's vectorised fixed-size 2D path as an overread.
  Eigen::MatrixXd src(2, firsts.size()), dst(2, firsts.size());
  for (size_t i = 0; i < firsts.size(); ++i) {
    src.col(i) << firsts[i].x, firsts[i].y;
    dst.col(i) << seconds[i].x, seconds[i].y;
  }
  const Eigen::Matrix3d forward = Eigen::umeyama(src, dst, true);
  // The reference for the way back is the inverse of the forward fit. Fitting the first points to
  // the noisy second ones would give a slightly different map.
  const Eigen::Matrix3d inverse = forward.inverse();
  const auto apply = [](const Eigen::Matrix3d& m) {
    return [m](const T_POINT2D& p) {
      const Eigen::Vector3d q = m * Eigen::Vector3d(p.x, p.y, 1);
      return T_POINT2D{q.x(), q.y()};
    };
  };
  RotoTransPtr t = MakeFromPairs(0, firsts, seconds);
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, apply(forward), apply(inverse), 1e-9);
}

TEST(IGfxRotoTransLeastSquares, AffineAgreesWithQrAndItsErrorsWithTheResiduals) {
  std::mt19937 rng(12);
  const Map truth = [](const T_POINT2D& p) { return T_POINT2D{0.9 * p.x + 0.3 * p.y + 700, -0.2 * p.x + 1.4 * p.y - 90}; };
  const std::vector<T_POINT2D> firsts = RandomPoints(rng, 15, 1000);
  const std::vector<T_POINT2D> seconds = Noisy(rng, firsts, truth);
  const Basis basis = [](const T_POINT2D& p) { return Eigen::Vector3d(p.x, p.y, 1); };
  const auto fit = QrFit(basis, firsts, seconds);
  Eigen::Matrix3d m;
  // The basis order x, y, 1 makes each fitted vector a row of the homogeneous matrix as it stands.
  // With 0, 0, 1 as the last row, the matrix can be inverted as a whole for the way back.
  m << fit.first.transpose(), fit.second.transpose(), 0, 0, 1;
  const Eigen::Matrix3d inv = m.inverse();
  const Map inverse = [inv](const T_POINT2D& p) {
    const Eigen::Vector3d q = inv * Eigen::Vector3d(p.x, p.y, 1);
    return T_POINT2D{q.x(), q.y()};
  };
  RotoTransPtr t = MakeFromPairs(1, firsts, seconds);
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, QrMap(basis, fit), inverse, 1e-9);

  double e[4] = {};
  const Map forward = QrMap(basis, fit);
  for (size_t i = 0; i < firsts.size(); ++i) {
    const T_POINT2D f = forward(firsts[i]), b = inverse(seconds[i]);
    // The direct errors compare second points with mapped first points, and the inverse errors
    // compare first points with second points mapped back. The two pairs are therefore in the
    // units of different systems.
    const double r[4] = {seconds[i].x - f.x, seconds[i].y - f.y, firsts[i].x - b.x, firsts[i].y - b.y};
    for (int k = 0; k < 4; ++k) e[k] += r[k] * r[k];
  }
  // The error is the root of the sum of squares divided by the number of points, not the usual
  // root of the mean. Fifteen residuals of 0.05 give 0.194 / 15 = 0.0129, where a root mean square
  // would give 0.05.
  for (double& v : e) v = std::sqrt(v) / static_cast<double>(firsts.size());
  T_POINT2D direct{}, inv2{};
  ASSERT_EQ(t->GetRTErrors(&direct, &inv2), kOk);
  EXPECT_NEAR(direct.x, e[0], 1e-9 * e[0]);
  EXPECT_NEAR(direct.y, e[1], 1e-9 * e[1]);
  EXPECT_NEAR(inv2.x, e[2], 1e-9 * e[2]);
  EXPECT_NEAR(inv2.y, e[3], 1e-9 * e[3]);
}

// The forward map is the least-squares fit; the inverse is the forward map's own inverse, which the
// separately fitted bilinear inverse only approximates for noisy points.
TEST(IGfxRotoTransLeastSquares, BilinearForwardAgreesWithQrAndItsInverseInvertsIt) {
  std::mt19937 rng(13);
  // The determinant of this map's derivative is 0.99 - 0.018x + 0.015y, which stays above 0.6 for
  // points within 10 of the origin. The map does not fold there, so each world point has one pixel
  // to come back to in this range.
  const Map truth = [](const T_POINT2D& p) {
    return T_POINT2D{3 + 1.2 * p.x - 0.1 * p.y + 0.02 * p.x * p.y, -1 + 0.3 * p.x + 0.8 * p.y - 0.01 * p.x * p.y};
  };
  const std::vector<T_POINT2D> firsts = RandomPoints(rng, 20, 10);
  const std::vector<T_POINT2D> seconds = Noisy(rng, firsts, truth);
  const Basis basis = [](const T_POINT2D& p) { return Eigen::Vector4d(1, p.x, p.y, p.x * p.y); };
  RotoTransPtr t = MakeFromPairs(3, firsts, seconds);
  ASSERT_EQ(t->Compute(), kOk);
  const Map forward = QrMap(basis, QrFit(basis, firsts, seconds));
  for (const T_POINT2D& p : firsts) {
    T_POINT2D world{}, back{};
    EXPECT_EQ(t->ApplyRotoTrans(&p, &world), kOk);
    ExpectNear(world, forward(p), 1e-9);
    // The point sent back is the fitted map's own output, not the noisy second point. That is why
    // the round trip can be held to 1e-12 although the noise is 0.05.
    EXPECT_EQ(t->ApplyRotoTransInv(&world, &back), kOk);
    ExpectNear(back, p, 1e-12);
  }
}

// A bilinear map folds along a line (here x - 1.703 y = 1553 about) and takes a world point from a pixel
// on each side of it. The inverse used to settle on whichever its iteration met: the world point of
// pixel (1600, 1200) came back at (3596.9, 27.5), beyond the fold. It is the pixel on the side of the
// pixel origin, where the image lies, fitted or restored alike; a world point no pixel takes has none.
TEST(IGfxRotoTransApply, BilinearInverseIsThePixelOnTheImagesSideOfTheFold) {
  for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    SCOPED_TRACE(offset.x);
    const Map truth = [offset](const T_POINT2D& p) {
      return T_POINT2D{offset.x + 0.02 * p.x + 0.003 * p.y + 2e-5 * p.x * p.y,
                       offset.y + 0.001 * p.x + 0.025 * p.y - 1.5e-5 * p.x * p.y};
    };
    std::vector<T_POINT2D> grid;
    // The 20 control points cover 400 by 300 pixels. Of the pixels tried below, (1600, 1200) and
    // (-300, 500) lie outside them, so the choice of the side must hold where the map is
    // extrapolated.
    for (double x = 0; x <= 400; x += 100)
      for (double y = 0; y <= 300; y += 100) grid.push_back({x, y});
    RotoTransPtr fitted = MakeFitted(3, grid, truth);
    ASSERT_EQ(fitted->Compute(), kOk);
    GfxRotoTransStreamableCoeffs rec{};
    rec.size = sizeof rec;
    ASSERT_EQ(fitted->GetStreamableCoeffs(&rec), kOk);
    RotoTransPtr restored(new IGfxRotoTransImp());
    ASSERT_EQ(restored->InitFromStreamableCoeffs(&rec), kOk);
    // The restored transform has coefficients but no control points, so the side of the fold has
    // to follow from the coefficients for both to agree.
    for (IGfxRotoTransImp* t : {fitted.get(), restored.get()}) {
      // Both pixels take one world point; (3596.9, 27.5) lies beyond the fold.
      for (const T_POINT2D pixel : {T_POINT2D{1600, 1200}, T_POINT2D{-300, 500}, T_POINT2D{200, 150}}) {
        T_POINT2D back{};
        const T_POINT2D world = truth(pixel);
        EXPECT_EQ(t->ApplyRotoTransInv(&world, &back), kOk);
        ExpectNear(back, pixel, 1e-6);
      }
      // The fold is at x - 1.703y = 1553. Pixel (1600, 1200) gives about -444, the same side as
      // the origin's 0, while (3596.9, 27.5) gives about 3550, as far beyond the fold as the first
      // is before it.
      const T_POINT2D twin = truth({3596.9, 27.5});
      T_POINT2D back{};
      EXPECT_EQ(t->ApplyRotoTransInv(&twin, &back), kOk);
      // The twin is rounded to a tenth of a pixel, so the tolerance is wide. ExpectNear scales it
      // to 800.5 in x and 600.5 in y, still less than the 1996.9 and 1172.5 between the two
      // pixels, so an answer beyond the fold fails.
      ExpectNear(back, {1600, 1200}, 0.5);
      // Where the quadratic of the map has no real root.
      const T_POINT2D none{offset.x + 13366.47, offset.y - 1e4};
      // Relative to the offset, eliminating x from the two equations leaves 5.45e-7 y² + 213.4 =
      // 0, the linear term being next to nothing at this point. No real y solves it.
      EXPECT_EQ(t->ApplyRotoTransInv(&none, &back), kFailed) << "no pixel is taken there";
    }
  }
}

// -- Validity ------------------------------------------------------------------------------

TEST(IGfxRotoTransCompute, TooFewPointsChangeNothing) {
  struct Case {
    int32_t mode;
    uint32_t points; // one fewer than the model needs
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 3}}) {
    SCOPED_TRACE(c.mode);
    RotoTransPtr t = MakeTransform(c.mode);
    for (uint32_t i = 0; i < c.points; ++i) {
      const GfxRotoTransPoint point = MakePoint({double(i), 1}, {1, double(i)}, 1);
      t->AddRefPoint(&point, nullptr);
    }
    // The flag is cleared because adding points is not what is tested. A count too low must be
    // noticed before anything changes, so the flag stays clear, unlike after a system that proves
    // singular.
    t->SetModified(0);
    EXPECT_EQ(t->Compute(), kFailed);
    EXPECT_EQ(t->CheckModified(), kNo);

    // A restored transform has no points and stays in force.
    RotoTransPtr restored = MakeRestored(c.mode, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    restored->SetModified(0);
    // Failing for want of points must not cost a restored transform its coefficients, since it has
    // no points from which to fit them again.
    EXPECT_EQ(restored->Compute(), kFailed);
    EXPECT_EQ(restored->CheckRotoTransValid(), kOk);
    EXPECT_EQ(restored->CheckModified(), kNo);
  }
}

TEST(IGfxRotoTransCompute, ASingularSystemFailsAndStillMarksModified) {
  // All first points on one line: the affine model has no unique solution.
  RotoTransPtr t = MakeFitted(1, {{0, 0}, {1, 0}, {3, 0}}, [](const T_POINT2D& p) { return T_POINT2D{p.x, 2 * p.x}; });
  t->SetModified(0);
  EXPECT_EQ(t->Compute(), kFailed);
  EXPECT_EQ(t->CheckRotoTransValid(), kNo);
  // Here the count was sufficient and the solving failed, so the transform counts as changed
  // although it has no valid fit.
  EXPECT_EQ(t->CheckModified(), kOk);
  // Preset to 9 to show that a failing GetRTErrors still writes zeros.
  T_POINT2D direct{9, 9};
  EXPECT_EQ(t->GetRTErrors(&direct, nullptr), kFailed);
  EXPECT_EQ(direct.x, 0.0);
}

// The fits of points work in fixed arrays: no allocation can fail them.
TEST(IGfxRotoTransCompute, FitsOfPointsAllocateNothing) {
  // Model 2 is left out because its solver does allocate, as the memory test further down shows.
  // The map is not a similarity, so model 0 has residuals left over, which does not make its fit
  // fail.
  for (const int32_t mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    RotoTransPtr t = MakeFitted(mode, DyadicGrid(), [](const T_POINT2D& p) { return T_POINT2D{p.y, 2 * p.x}; });
    Fundal::FailNthAllocation(1);
    const int32_t answer = t->Compute();
    // The answer is kept in a variable and the failure switched off before the check, because the
    // test library may allocate when it reports.
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(answer, kOk);
  }
}

// Points on one line, or all at one place, fix no affine or bilinear map across the line (and no map
// at all where they coincide): the fit fails whatever their offset, also when rounding at survey
// coordinates leaves them a hair off the line, and also for a bilinear fit of four points three of
// which are in line.
TEST(IGfxRotoTransCompute, LayoutsThatFixNoMapFail) {
  // The similarity is tried just where all points coincide, since two distinct points on a line
  // already fix it. In the row with three of four in line, x * y is 0 at all four points, so the
  // bilinear fit has nothing to tell its xy coefficient by, while an affine map would be fixed.
  struct Case {
    const char* name;
    std::vector<int32_t> modes;
    std::vector<T_POINT2D> firsts;
  };
  const Case cases[] = {
      {"on one line", {1, 3}, {{0, 0}, {100, 50}, {300, 150}, {400, 200}, {50, 25}}},
      {"on one slanted line, a hair apart", {1, 3}, {{0, 0}, {1000, 300}, {2000, 600.0000000001}, {3000, 900}}},
      {"all at one place", {0, 1, 3}, {{250, 250}, {250, 250}, {250, 250}, {250, 250}}},
      {"three of four in line", {3}, {{0, 0}, {1000, 0}, {2000, 0}, {0, 800}}},
  };
  for (const Case& c : cases) {
    for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}, T_POINT2D{1.5e6, 5e6}}) {
      for (const int32_t mode : c.modes) {
        SCOPED_TRACE(testing::Message() << c.name << ", model " << mode << ", offset " << offset.x);
        RotoTransPtr t = MakeFitted(mode, c.firsts, [&](const T_POINT2D& p) {
          return T_POINT2D{offset.x + 0.001 * p.x - 0.0002 * p.y, offset.y + 0.0002 * p.x + 0.001 * p.y};
        });
        EXPECT_EQ(t->Compute(), kFailed);
        EXPECT_EQ(t->CheckRotoTransValid(), kNo);
      }
    }
  }
}

// Memory running out while the axis scales' normal equations are solved counts as a system without
// solution.
TEST(IGfxRotoTransCompute, OutOfMemoryWhileSolvingAxisScalesFailsTheFit) {
  RotoTransPtr t = MakeTransform(2);
  for (const T_POINT2D& p : DyadicGrid()) {
    const GfxRotoTransPoint segment = MakePoint(p, {p.x + 3, p.y - 2}, 1.5);
    t->AddRefPoint(&segment, nullptr);
  }
  uint32_t failing = 1;
  // Each round makes a later allocation fail, until Compute needs fewer than that number and
  // succeeds, which ends the loop. The same transform is used throughout, so a failed fit must
  // keep its points for the next round.
  for (;; ++failing) {
    Fundal::FailNthAllocation(failing);
    const int32_t answer = t->Compute();
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    EXPECT_EQ(answer, kFailed) << failing;
    EXPECT_EQ(t->CheckRotoTransValid(), kNo) << failing;
  }
  // If the first round had already succeeded, nothing would have been allocated and the loop would
  // have tested no failure.
  EXPECT_GT(failing, 1u);
}

TEST(IGfxRotoTransCompute, AnUnknownModelFails) {
  RotoTransPtr t = MakeTransform(4);
  const GfxRotoTransPoint p = MakePoint({0, 0}, {1, 1});
  t->AddRefPoint(&p, nullptr);
  EXPECT_EQ(t->Compute(), kFailed);
}

TEST(IGfxRotoTransSetOption, OnlyANewModelDropsThePoints) {
  RotoTransPtr t = MakeFitted(1, DyadicGrid(), [](const T_POINT2D& p) { return p; });
  ASSERT_EQ(t->Compute(), kOk);
  uint32_t n = 0;
  // Setting the model already in force must leave both points and fit alone. A different model
  // drops both, as the second SetOption shows.
  EXPECT_EQ(t->SetOption(0, 1), kOk);
  t->GetNumRefPoints(&n);
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(t->CheckRotoTransValid(), kOk);
  EXPECT_EQ(t->SetOption(0, 0), kOk);
  t->GetNumRefPoints(&n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(t->CheckRotoTransValid(), kNo);
  int32_t mode = -1;
  EXPECT_EQ(t->GetOption(0, &mode), kOk);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(t->GetOption(1, &mode), kInvalidArg);
  EXPECT_EQ(t->SetOption(1, 0), kInvalidArg);
  EXPECT_EQ(t->GetOption(0, nullptr), kInvalidArg);
}

TEST(IGfxRotoTransMovePoints, ShiftAndRotateKeepTheFit) {
  struct Case {
    const char* name;
    int32_t mode;
    bool rotate;
    bool withSecond;
    T_POINT2D first, second; // the pair (1, 2) -> (3, 4) afterwards
  };
  // The pair is (1, 2) and (3, 4), shifted by (10, 0) and (0, 20) or turned half round (0, 2) and
  // (0, 4). For axis scales both points are ends of one segment, so the first shift or centre
  // moves both: (3, 4) goes to (13, 4), or to (-3, 0) about (0, 2). In the other models the second
  // point follows the second argument and stays where it is when that is null.
  const Case cases[] = {
      {"ShiftBoth", 1, false, true, {11, 2}, {3, 24}},
      {"ShiftFirstOnly", 1, false, false, {11, 2}, {3, 4}},
      {"ShiftSegmentEnds", 2, false, true, {11, 2}, {13, 4}},
      {"RotateBoth", 0, true, true, {-1, 2}, {-3, 4}},
      {"RotateSegmentEnds", 2, true, true, {-1, 2}, {-3, 0}},
      {"RotateFirstOnly", 3, true, false, {-1, 2}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeTransform(c.mode);
    const GfxRotoTransPoint p = MakePoint({1, 2}, {3, 4}, 5);
    t->AddRefPoint(&p, nullptr);
    for (const T_POINT2D& q : DyadicGrid()) { // enough further points for every model's fit
      const GfxRotoTransPoint more = MakePoint(q, {q.y + 1, 2 * q.x}, 5);
      t->AddRefPoint(&more, nullptr);
    }
    ASSERT_EQ(t->Compute(), kOk);
    t->SetModified(0);
    const T_POINT2D shift1{10, 0}, shift2{0, 20};
    const T_POINT2D centre1{0, 2}, centre2{0, 4};
    if (c.rotate)
      EXPECT_EQ(t->RotateRefPoints(&centre1, c.withSecond ? &centre2 : nullptr, kPi), kOk);
    else
      EXPECT_EQ(t->ShiftRefPoints(&shift1, c.withSecond ? &shift2 : nullptr), kOk);
    GfxRotoTransPoint moved{};
    moved.size = sizeof moved;
    t->GetRefPointAt(0, &moved);
    ExpectNear(moved.first, c.first, 1e-15);
    ExpectNear(moved.second, c.second, 1e-15);
    // Moving the points leaves the transform valid but marks it as modified.
    EXPECT_EQ(t->CheckRotoTransValid(), kOk);
    EXPECT_EQ(t->CheckModified(), kOk);
  }
  RotoTransPtr t = MakeTransform(1);
  EXPECT_EQ(t->ShiftRefPoints(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(t->RotateRefPoints(nullptr, nullptr, 1), kInvalidArg);
}

// -- Application -----------------------------------------------------------------------

TEST(IGfxRotoTransApply, AnInvalidTransformCopiesTheInput) {
  RotoTransPtr t = MakeTransform(1);
  const T_POINT2D in[3] = {{1, 2}, {3, 4}, {5, 6}};
  T_POINT2D out[3] = {};
  // The call fails, yet the output holds the input. A caller that ignores the answer goes on with
  // untransformed coordinates, not with zeros. The multi-point form does the same for all its
  // points.
  EXPECT_EQ(t->ApplyRotoTrans(&in[0], &out[0]), kFailed);
  EXPECT_EQ(out[0].y, 2.0);
  EXPECT_EQ(t->ApplyRotoTransInvMulti(in, out, 3), kFailed);
  EXPECT_EQ(out[2].x, 5.0);
  EXPECT_EQ(t->ApplyRotoTransMulti(nullptr, out, 3), kInvalidArg);
  EXPECT_EQ(t->ApplyRotoTrans(in, nullptr), kInvalidArg);
  EXPECT_EQ(t->CheckRotoTransValid(), kNo);
}

TEST(IGfxRotoTransApply, ADivisorOfZeroCopiesTheInput) {
  struct Case {
    const char* name;
    int32_t mode;
    std::initializer_list<double> coeffs;
  };
  // The bilinear row carries an identity in places 8 to 15, the separately fitted inverse. An
  // inverse that simply applied it would answer with success; the failure has to come from the
  // forward map, which takes (7, 8) from no pixel because Y is always 2X.
  const Case cases[] = {
      {"SimilarityOfScaleZero", 0, {1, 2, 0, 0, 5, 6}},
      {"AffineWithoutInverse", 1, {0, 0, 1, 2, 2, 1, 0, 0}}, // c3 c5 - c2 c4 = 0
      {"AxisScaleZero", 2, {2, 0}},
      // X = x + y, Y = 2 x + 2 y: every pixel of a line goes to one world point.
      {"BilinearWithoutInverse", 3, {0, 1, 1, 0, 0, 2, 2, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeRestored(c.mode, c.coeffs);
    const T_POINT2D in{7, 8};
    T_POINT2D out{};
    EXPECT_EQ(t->ApplyRotoTransInv(&in, &out), kFailed);
    EXPECT_EQ(out.x, 7.0);
    EXPECT_EQ(out.y, 8.0);
    const T_POINT2D many[2] = {{1, 1}, {2, 2}};
    T_POINT2D manyOut[2] = {};
    EXPECT_EQ(t->ApplyRotoTransInvMulti(many, manyOut, 2), kFailed);
    // The forward map divides by nothing, so the same transform still applies in that direction.
    EXPECT_EQ(t->ApplyRotoTrans(&in, &out), kOk);
  }
}

// The multi-point forms, the errors and the azimuth reach the single operations through the
// virtual table.
class CountingRotoTrans : public IGfxRotoTransImp {
public:
  int forward = 0, angles = 0;
  int32_t ApplyRotoTrans(const T_POINT2D* in, T_POINT2D* out) override {
    ++forward;
    return IGfxRotoTransImp::ApplyRotoTrans(in, out);
  }
  int32_t GetRotAngle(double* angle, uint32_t which) override {
    ++angles;
    return IGfxRotoTransImp::GetRotAngle(angle, which);
  }
};

TEST(IGfxRotoTransApply, InternalCallsGoThroughTheVirtualTable) {
  Fundal::TOwnedPtr<CountingRotoTrans> t(new CountingRotoTrans());
  for (const T_POINT2D& p : DyadicGrid()) {
    const GfxRotoTransPoint point = MakePoint(p, {p.y, -p.x});
    t->AddRefPoint(&point, nullptr);
  }
  ASSERT_EQ(t->Compute(), kOk);
  // Compute measures its errors by calling ApplyRotoTrans once for each of the 12 points, so an
  // override also affects the errors. The three points below bring the count to 15.
  EXPECT_EQ(t->forward, 12);
  const T_POINT2D in[3] = {{1, 2}, {3, 4}, {5, 6}};
  T_POINT2D out[3] = {};
  EXPECT_EQ(t->ApplyRotoTransMulti(in, out, 3), kOk);
  EXPECT_EQ(t->forward, 15);
  EXPECT_NEAR(out[2].x, 6, 1e-12);
  EXPECT_NEAR(out[2].y, -5, 1e-12);
  double azimuth = 0;
  EXPECT_EQ(t->GetRotAngleAsAzimuth(&azimuth, 0), kOk);
  EXPECT_EQ(t->angles, 1);
}

// -- Angles and scales ----------------------------------------------------------------------

TEST(IGfxRotoTransGetRotAngle, FollowsEachModelsCoefficients) {
  struct Case {
    const char* name;
    int32_t mode;
    std::initializer_list<double> coeffs;
    uint32_t which;
    int32_t answer;
    double angle;
  };
  // The similarity's x angle is atan2(c2, c3), and its y angle lies a quarter turn further, with a
  // full turn added if negative: -2.034 + 1.571 = -0.464 becomes 5.820. The affine x angle is
  // atan2(-c3, c2) and the y angle atan2(c4, c5). Coefficients that are all zero read as a quarter
  // turn, not as 0.
  const Case cases[] = {
      {"SimilarityX", 0, {0, 0, 1, 1, 0, 0}, 0, kOk, kPi / 4},
      {"SimilarityY", 0, {0, 0, 1, 1, 0, 0}, 1, kOk, 3 * kPi / 4},
      {"SimilarityYTurned", 0, {0, 0, -1, 0.5, 0, 0}, 1, kOk, std::atan2(-1, 0.5) + kPi / 2},
      {"SimilarityYBelowZeroIsClamped", 0, {0, 0, -1, -0.5, 0, 0}, 1, kOk, std::atan2(-1, -0.5) + kPi / 2 + 2 * kPi},
      {"SimilarityExactZeroPositive", 0, {0, 0, 2, 0, 0, 0}, 0, kOk, kPi / 2},
      {"SimilarityExactZeroNegative", 0, {0, 0, -2, 0, 0, 0}, 0, kOk, -kPi / 2},
      {"SimilarityAllZero", 0, {0, 0, 0, 0, 0, 0}, 0, kOk, kPi / 2},
      {"AffineX", 1, {0, 0, 1, -1, 3, 4, 0, 0}, 0, kOk, kPi / 4},
      {"AffineY", 1, {0, 0, 1, -1, 3, 4, 0, 0}, 1, kOk, std::atan2(3, 4)},
      {"AffineXExactZero", 1, {0, 0, 0, 1, 3, 4, 0, 0}, 0, kOk, -kPi / 2},
      {"AffineYExactZero", 1, {0, 0, 1, -1, 0, 0, 0, 0}, 1, kOk, kPi / 2},
      {"AxisScalesX", 2, {2, 3}, 0, kOk, 0},
      {"AxisScalesY", 2, {2, 3}, 1, kOk, kPi / 2},
      {"Bilinear", 3, {1, 1, 1, 1}, 0, kFailed, 0},
      {"WhichTwo", 0, {0, 0, 1, 1, 0, 0}, 2, kFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeRestored(c.mode, c.coeffs);
    // A start value of 99 shows that a refused question still writes 0.
    double angle = 99;
    EXPECT_EQ(t->GetRotAngle(&angle, c.which), c.answer);
    EXPECT_NEAR(angle, c.angle, 1e-15);
  }
  RotoTransPtr invalid = MakeTransform(0);
  double angle = 99;
  EXPECT_EQ(invalid->GetRotAngle(&angle, 0), kFailed);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(invalid->GetRotAngle(nullptr, 0), kInvalidArg);
}

TEST(IGfxRotoTransGetRotAngleAsAzimuth, MeasuresClockwiseFromNorth) {
  struct Case {
    const char* name;
    double rotation; // of the similarity
    uint32_t which;
    int32_t answer;
    double azimuth;
  };
  // The azimuth is a quarter turn minus the angle, brought into 0 to 2 pi: the y axis turned by
  // pi/4 stands at 3 pi/4, giving -pi/4 and so 7 pi/4. A result 1e-7 below 0 is taken as north
  // instead of jumping to nearly a full turn; at 1e-5 it does wrap.
  const Case cases[] = {
      {"QuarterTurnIsNorth", kPi / 2, 0, kOk, 0},
      {"JustPastAQuarterTurnIsStillNorth", kPi / 2 + 1e-7, 0, kOk, 0},
      {"FurtherPastIsNot", kPi / 2 + 1e-5, 0, kOk, 2 * kPi - 1e-5},
      {"NoRotationIsEast", 0, 0, kOk, kPi / 2},
      {"YAxis", 0, 1, kOk, 0},
      {"YAxisTurned", kPi / 4, 1, kOk, 7 * kPi / 4},
      {"WhichTwo", 0, 2, kInvalidArg, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeRestored(0, {0, 0, std::sin(c.rotation), std::cos(c.rotation), 0, 0});
    double azimuth = 99;
    // An axis number other than 0 or 1 is an invalid argument here, while GetRotAngle answers the
    // same number with kFailed.
    EXPECT_EQ(t->GetRotAngleAsAzimuth(&azimuth, c.which), c.answer);
    EXPECT_NEAR(azimuth, c.azimuth, 1e-9);
  }
  RotoTransPtr bilinear = MakeRestored(3, {1});
  double azimuth = 99;
  EXPECT_EQ(bilinear->GetRotAngleAsAzimuth(&azimuth, 0), kFailed);
}

TEST(IGfxRotoTransScales, RemoveRotationsKeepsScalesAndTranslations) {
  struct Case {
    const char* name;
    int32_t mode;
    std::initializer_list<double> before;
    int32_t answer;
    std::vector<double> after;
  };
  // Each pair of coefficients is replaced by its length: 3 and 4 become 5, 12 and 5 become 13. The
  // similarity keeps the length in c3, its cosine place. The affine keeps c2 for x in X and c4 for
  // y in Y and clears c3 and c5. The other places stay as they were.
  const Case cases[] = {
      {"Similarity", 0, {1, 2, 3, 4, 5, 6}, kOk, {1, 2, 0, 5, 5, 6}},
      {"Affine", 1, {1, 2, 3, 4, 12, 5, 7, 8}, kOk, {1, 2, 5, 0, 13, 0, 7, 8}},
      {"AxisScales", 2, {3, 4}, kOk, {3, 4}},
      {"Bilinear", 3, {1, 2, 3, 4}, kFailed, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotoTransPtr t = MakeRestored(c.mode, c.before);
    t->SetModified(0);
    EXPECT_EQ(t->RemoveRotations(), c.answer);
    // The modified flag follows the answer: a refused removal must leave both the coefficients and
    // the flag untouched.
    EXPECT_EQ(t->CheckModified(), c.answer == kOk ? kOk : kNo);
    GfxRotoTransStreamableCoeffs rec{};
    rec.size = sizeof rec;
    ASSERT_EQ(t->GetStreamableCoeffs(&rec), kOk);
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(rec.coeffs[k], c.after[k]) << k;
  }
  RotoTransPtr invalid = MakeTransform(1);
  EXPECT_EQ(invalid->RemoveRotations(), kFailed);
  // Unlike RemoveRotations, removing the scalings of an invalid transform answers kOk.
  EXPECT_EQ(invalid->RemoveScalings(), kOk);
}

TEST(IGfxRotoTransScales, FactorsNeedAValidScalingModel) {
  double sx = 0, sy = 0, ratio = 0;
  RotoTransPtr bilinear = MakeRestored(3, {1, 2});
  EXPECT_EQ(bilinear->GetScalingFactors(&sx, &sy), kFailed);
  EXPECT_EQ(bilinear->GetXYScalingRatio(&ratio), kFailed);
  // On failure the ratio is set to 1, so it starts at 0 here to show the write.
  EXPECT_EQ(ratio, 1.0);
  RotoTransPtr invalid = MakeTransform(0);
  EXPECT_EQ(invalid->GetYXScalingRatio(&ratio), kFailed);
  EXPECT_EQ(invalid->GetScalingFactors(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(invalid->GetXYScalingRatio(nullptr), kInvalidArg);
  RotoTransPtr scales = MakeRestored(2, {2, 8});
  // Either output may be null if the other is given; the call is refused when both are.
  EXPECT_EQ(scales->GetScalingFactors(nullptr, &sy), kOk);
  EXPECT_EQ(sy, 8.0);
  EXPECT_EQ(scales->GetYXScalingRatio(&ratio), kOk);
  EXPECT_EQ(ratio, 4.0);
}

// -- Saved coefficients -------------------------------------------------------------------

TEST(IGfxRotoTransStreamableCoeffs, RestoredTransformsApplyBitForBit) {
  std::mt19937 rng(21);
  const Map truth = [](const T_POINT2D& p) { return T_POINT2D{0.3 * p.x - 0.7 * p.y + 12, 0.6 * p.x + 0.2 * p.y - 5}; };
  for (int32_t mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    const std::vector<T_POINT2D> firsts = RandomPoints(rng, 10, 100);
    RotoTransPtr t = MakeTransform(mode);
    for (const T_POINT2D& p : firsts) {
      const T_POINT2D q = truth(p);
      // For axis scales the second point is the other end of a segment whose length is 2.5, not an
      // image of the first. In the other models the distance plays no part in what is checked
      // here.
      const GfxRotoTransPoint point = MakePoint(p, mode == 2 ? T_POINT2D{p.x + 3, p.y - 1} : q, 2.5);
      t->AddRefPoint(&point, nullptr);
    }
    ASSERT_EQ(t->Compute(), kOk);
    GfxRotoTransStreamableCoeffs rec{};
    rec.size = sizeof rec;
    ASSERT_EQ(t->GetStreamableCoeffs(&rec), kOk);
    EXPECT_EQ(rec.pointCount, 10u);
    EXPECT_EQ(rec.mode, mode);
    uint8_t bytes[kGfxRotoTransCoeffsStoredSize];
    WriteRotoTransCoeffs(rec, bytes);
    GfxRotoTransStreamableCoeffs back{};
    // Reading sets the record's size to the in-memory one, so the result can go straight to
    // InitFromStreamableCoeffs, which refuses a record of another size.
    ASSERT_EQ(ReadRotoTransCoeffs(bytes, sizeof bytes, &back), kOk);
    EXPECT_EQ(back.size, sizeof back);

    RotoTransPtr restored(new IGfxRotoTransImp());
    ASSERT_EQ(restored->InitFromStreamableCoeffs(&back), kOk);
    uint32_t n = 9;
    restored->GetNumRefPoints(&n);
    EXPECT_EQ(n, 0u);
    int32_t restoredMode = -1;
    restored->GetOption(0, &restoredMode);
    EXPECT_EQ(restoredMode, mode);
    for (const T_POINT2D& p : RandomPoints(rng, 10, 100)) {
      T_POINT2D a{}, b{};
      EXPECT_EQ(t->ApplyRotoTrans(&p, &a), restored->ApplyRotoTrans(&p, &b));
      // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as doubles but
      // differ here. Outputs are compared whatever the answers, so failing calls must agree too.
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
      EXPECT_EQ(t->ApplyRotoTransInv(&p, &a), restored->ApplyRotoTransInv(&p, &b));
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    }
    T_POINT2D e1{}, e2{};
    restored->GetRTErrors(&e1, nullptr);
    t->GetRTErrors(&e2, nullptr);
    EXPECT_EQ(e1.x, e2.x);
  }
}

TEST(IGfxRotoTransStreamableCoeffs, RestoredFitSavesWhatItWasReadFromUntilItHasPointsAgain) {
  const Map truth = [](const T_POINT2D& p) { return T_POINT2D{2 * p.x + 1, 2 * p.y - 3}; };
  RotoTransPtr t = MakeTransform(0);
  for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{10, 0}, T_POINT2D{0, 10}}) {
    const GfxRotoTransPoint point = MakePoint(p, truth(p), 1);
    t->AddRefPoint(&point, nullptr);
  }
  ASSERT_EQ(t->Compute(), kOk);
  GfxRotoTransStreamableCoeffs saved{};
  saved.size = sizeof saved;
  ASSERT_EQ(t->GetStreamableCoeffs(&saved), kOk);
  uint8_t bytes[kGfxRotoTransCoeffsStoredSize];
  WriteRotoTransCoeffs(saved, bytes);

  RotoTransPtr restored(new IGfxRotoTransImp());
  GfxRotoTransStreamableCoeffs read{};
  ASSERT_EQ(ReadRotoTransCoeffs(bytes, sizeof bytes, &read), kOk);
  ASSERT_EQ(restored->InitFromStreamableCoeffs(&read), kOk);
  GfxRotoTransStreamableCoeffs again{};
  again.size = sizeof again;
  ASSERT_EQ(restored->GetStreamableCoeffs(&again), kOk);
  uint8_t rewritten[kGfxRotoTransCoeffsStoredSize];
  WriteRotoTransCoeffs(again, rewritten);
  // The saved count is still the 3 points of the first fit, although the restored transform holds
  // none. The stored bytes are compared, not the records, whose padding could differ.
  EXPECT_EQ(std::memcmp(rewritten, bytes, sizeof bytes), 0);

  // Points of its own, fitted again, count instead.
  for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{5, 0}, T_POINT2D{0, 5}, T_POINT2D{5, 5}}) {
    const GfxRotoTransPoint point = MakePoint(p, truth(p), 1);
    restored->AddRefPoint(&point, nullptr);
  }
  // The restored transform keeps its model, so points can be added and fitted without setting the
  // option again.
  ASSERT_EQ(restored->Compute(), kOk);
  ASSERT_EQ(restored->GetStreamableCoeffs(&again), kOk);
  EXPECT_EQ(again.pointCount, 4u);
}

TEST(IGfxRotoTransStreamableCoeffs, StoredBytesFollowTheFixedLayout) {
  GfxRotoTransStreamableCoeffs rec;
  std::memset(&rec, 0, sizeof rec); // padding too: the record is compared as bytes below
  rec.size = sizeof rec;
  rec.pointCount = 3;
  rec.mode = 1;
  const double errors[4] = {0.5, 0.25, 1, 2};
  std::copy(std::begin(errors), std::end(errors), rec.errors);
  rec.coeffs[0] = 1;
  rec.coeffs[1] = 2;
  rec.coeffs[7] = 4;
  rec.coeffs[31] = -2;
  // Written by hand from the layout: 308 = 0x134; IEEE doubles 0.5 = 3FE0..., 0.25 = 3FD0...,
  // 1 = 3FF0..., 2 = 4000..., 4 = 4010..., -2 = C000..., all little-endian.
  const std::vector<uint8_t> expected = Testing::HandWrittenBytes(
      308, {{0, {0x34, 0x01}}, {8, {3}}, {12, {1}}, {16 + 6, {0xE0, 0x3F}}, {24 + 6, {0xD0, 0x3F}},
            {32 + 6, {0xF0, 0x3F}}, {40 + 6, {0x00, 0x40}}, {52 + 6, {0xF0, 0x3F}}, {60 + 6, {0x00, 0x40}},
            {52 + 7 * 8 + 6, {0x10, 0x40}}, {52 + 31 * 8 + 6, {0x00, 0xC0}}});
  // The buffer is filled with 0xEE so that a byte the writer skips shows up, including the four
  // zeros between the errors, which end at 48, and the coefficients, which start at 52.
  std::vector<uint8_t> bytes(308, 0xEE);
  WriteRotoTransCoeffs(rec, bytes.data());
  EXPECT_EQ(bytes, expected);

  GfxRotoTransStreamableCoeffs back;
  std::memset(&back, 0, sizeof back);
  ASSERT_EQ(ReadRotoTransCoeffs(expected.data(), expected.size(), &back), kOk);
  // The stored size is 308 while the record in memory has 312 bytes, so the reader must put back
  // the in-memory size for the two records to match.
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
}

TEST(IGfxRotoTransStreamableCoeffs, ReadingRefusesShortOrForeignBytes) {
  std::vector<uint8_t> bytes(308, 0);
  bytes[0] = 0x34;
  bytes[1] = 0x01;
  GfxRotoTransStreamableCoeffs rec{};
  // The odd mode shows that a refused read leaves the caller's record as it was.
  rec.mode = 77;
  EXPECT_EQ(ReadRotoTransCoeffs(bytes.data(), 307, &rec), kFailed);
  EXPECT_EQ(rec.mode, 77);
  bytes[0] = 0x38; // 312: the in-memory size, not the stored one
  EXPECT_EQ(ReadRotoTransCoeffs(bytes.data(), 308, &rec), kFailed);
  EXPECT_EQ(ReadRotoTransCoeffs(nullptr, 308, &rec), kInvalidArg);
  EXPECT_EQ(ReadRotoTransCoeffs(bytes.data(), 308, nullptr), kInvalidArg);
}

TEST(IGfxRotoTransStreamableCoeffs, GetAndInitRefuseBadRecords) {
  RotoTransPtr invalid = MakeTransform(1);
  GfxRotoTransStreamableCoeffs rec;
  // The fill pattern makes it visible that asking an invalid transform clears the record even
  // though it fails. A record of the wrong size is refused before that, as an invalid argument.
  std::memset(&rec, 0x5A, sizeof rec);
  rec.size = sizeof rec - 1;
  EXPECT_EQ(invalid->GetStreamableCoeffs(&rec), kInvalidArg);
  rec.size = sizeof rec;
  EXPECT_EQ(invalid->GetStreamableCoeffs(&rec), kFailed);
  EXPECT_EQ(rec.mode, 0); // cleared
  EXPECT_EQ(rec.coeffs[3], 0.0);
  EXPECT_EQ(invalid->GetStreamableCoeffs(nullptr), kInvalidArg);

  RotoTransPtr t = MakeFitted(1, DyadicGrid(), [](const T_POINT2D& p) { return p; });
  rec.mode = 1;
  rec.version = 1;
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kInvalidArg);
  // The version is put right again so that the next refusal is due to the size alone; the size is
  // then restored before the model is tried.
  rec.version = 0;
  rec.size = sizeof rec - 1;
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kInvalidArg);
  rec.size = sizeof rec;
  rec.mode = 4;
  // An unknown model in an otherwise well-formed record is a failure, not an invalid argument, and
  // it must be found before the present points are dropped.
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kFailed);
  uint32_t n = 0;
  t->GetNumRefPoints(&n);
  EXPECT_EQ(n, 12u); // nothing changed
  EXPECT_EQ(t->InitFromStreamableCoeffs(nullptr), kInvalidArg);
}

TEST(IGfxRotoTransComputeSQMs, ARestoredTransformHasNoPointsToMeasure) {
  RotoTransPtr t = MakeRestored(1, {0, 0, 1, 0, 1, 0, 0, 0});
  EXPECT_EQ(t->ComputeSQMs(), kFailed);
  T_POINT2D direct{9, 9}, inverse{9, 9};
  // The errors of a restored transform are those of its record, zero here, and can be read even
  // though they cannot be measured again without points.
  EXPECT_EQ(t->GetRTErrors(&direct, &inverse), kOk);
  EXPECT_EQ(direct.x, 0.0);
  EXPECT_EQ(inverse.y, 0.0);
  EXPECT_EQ(t->GetRTErrors(nullptr, nullptr), kInvalidArg);
}

TEST(IGfxRotoTransCastTo, AnswersTheInterfaceForItsClassId) {
  RotoTransPtr t(new IGfxRotoTransImp());
  // The cast gives the address of that base within the object, which can differ from the object's
  // own address when a class has several bases. CastTo must return exactly this address.
  EXPECT_EQ(t->CastTo(&IGfxRotoTransImp::ClassID), static_cast<IGfxRotoTrans*>(t.get()));
  EXPECT_EQ(t->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), static_cast<Fundal::IStdDataInterface*>(t.get()));
}

} // namespace
} // namespace Pictal
