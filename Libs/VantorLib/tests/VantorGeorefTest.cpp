// The polynomial fits against exact polynomial data, Eigen's least squares and MINPACK's
// Levenberg-Marquardt on the same residuals; the refusals and their codes.
#include "Fundal/AllocFailure.h"
#include "GeorefLayouts.h"
#include "Toolra/Minpack.h"
#include "VantorLib/VantorGeoref.h"

#include "Fundal/testing/EigenSolvers.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VantorLib;

// Control points owned by the test, handed to the fit as a set.
struct TPoints {
  std::vector<double> sx, sy, dx, dy;

  void Add(double x, double y, double u, double v) {
    sx.push_back(x), sy.push_back(y), dx.push_back(u), dy.push_back(v);
  }
  RM_ControlPointsSet Set() const {
    return RM_ControlPointsSet{static_cast<uint32_t>(sx.size()), sx.data(), sy.data(), dx.data(), dy.data()};
  }
  TPoints Swapped() const { return TPoints{dx, dy, sx, sy}; }
};

uint32_t TermCount(uint32_t order) { return (order + 1) * (order + 2) / 2; }

Eigen::VectorXd TermsOf(double x, double y, uint32_t order) {
  const double all[10] = {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
  return Eigen::Map<const Eigen::VectorXd>(all, TermCount(order));
}

// A mild polynomial warp of a 6000 x 4000 frame onto a plane of similar size, of the given order.
Eigen::Vector2d Warp(double x, double y, uint32_t order) {
  double u = 35.5 + 1.02 * x + 0.03 * y, v = -12.25 - 0.02 * x + 0.98 * y;
  if (order >= 2)
    u += 2e-6 * x * x - 1e-6 * x * y + 3e-6 * y * y, v += -1e-6 * x * x + 4e-6 * x * y + 1e-6 * y * y;
  if (order >= 3) u += 1e-10 * x * x * x - 2e-10 * x * y * y, v += 3e-10 * x * x * y + 1e-10 * y * y * y;
  return {u, v};
}

RM_RectifyEqCoeffs Filled(unsigned char byte) {
  RM_RectifyEqCoeffs c;
  std::memset(&c, byte, sizeof(c));
  return c;
}

bool SameBytes(const RM_RectifyEqCoeffs& a, const RM_RectifyEqCoeffs& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(RM_ComputeGeorefEquations, ThreePointsOfAnAffineMapAreFittedExactly) {
  // u = 2 + x / 2 - y / 4, v = -1 + x / 8 + 3 y / 4: dyadic, so every step is exact in binary.
  TPoints p;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {0.0, 8.0}})
    p.Add(x, y, 2 + x / 2 - y / 4, -1 + x / 8 + 3 * y / 4);
  const RM_ControlPointsSet set = p.Set();
  RM_RectifyEqCoeffs c = Filled(0xAB);
  ASSERT_EQ(RM_ComputeGeorefEquations(&set, 1, &c), kGeorefOk);
  EXPECT_EQ(c.valid, 1u);
  EXPECT_EQ(c.order, 1u);
  Eigen::Matrix3d affine;
  affine << 0.5, -0.25, 2, 0.125, 0.75, -1, 0, 0, 1;
  const Eigen::Matrix3d inverse = affine.inverse();
  const double expected[4][3] = {{2, 0.5, -0.25},
                                 {-1, 0.125, 0.75},
                                 {inverse(0, 2), inverse(0, 0), inverse(0, 1)},
                                 {inverse(1, 2), inverse(1, 0), inverse(1, 1)}};
  const double* sets[4] = {c.fwdX, c.fwdY, c.invX, c.invY};
  for (int s = 0; s < 4; ++s) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(sets[s][j], expected[s][j], 1e-12) << s << " " << j;
    for (int j = 3; j < 10; ++j) EXPECT_EQ(sets[s][j], 0.0);
  }
  for (const auto& [x, y] : {std::pair{1.5, -7.0}, {1000.0, 333.0}, {-2.0, 0.25}}) {
    double u, v, bx, by;
    ASSERT_EQ(RM_Georef(x, y, &u, &v, &c, 1), kGeorefOk);
    ASSERT_EQ(RM_Georef(u, v, &bx, &by, &c, 0), kGeorefOk);
    EXPECT_NEAR(bx, x, 1e-12 * std::max(1.0, std::fabs(x)));
    EXPECT_NEAR(by, y, 1e-12 * std::max(1.0, std::fabs(y)));
  }
}

// Exact polynomial data of the fitted order on a 6000 x 4000 frame, with as many points as terms
// and with a 7 x 5 grid: the fit reproduces the polynomial everywhere on the frame. Each direction is
// checked on data exact for it (the inverse of a polynomial is not one).
TEST(RM_ComputeGeorefEquations, ExactPolynomialDataIsReproduced) {
  for (const uint32_t order : {2u, 3u}) {
    for (const bool denseGrid : {false, true}) {
      for (const bool inverse : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << "order " << order << " grid " << denseGrid << " inverse " << inverse);
        TPoints p;
        const auto add = [&](double x, double y) {
          const Eigen::Vector2d w = Warp(x, y, order);
          p.Add(x, y, w.x(), w.y());
        };
        if (denseGrid) {
          for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 5; ++j) add(i * 5999.0 / 6, j * 3999.0 / 4);
        } else {
          // Scattered, so that as many points as terms fix the polynomial (no conic through them all).
          for (uint32_t k = 0; k < TermCount(order); ++k)
            add(std::fmod(37 + k * 1811.3, 6000), std::fmod(91 + k * 1283.7 + k * k * 37, 4000));
        }
        const TPoints used = inverse ? p.Swapped() : p;
        const RM_ControlPointsSet set = used.Set();
        RM_RectifyEqCoeffs c{};
        ASSERT_EQ(RM_ComputeGeorefEquations(&set, order, &c), kGeorefOk);
        for (double x = 0; x <= 6000; x += 500) {
          for (double y = 0; y <= 4000; y += 500) {
            const Eigen::Vector2d w = Warp(x, y, order);
            // Swapped planes make the inverse sets the exact polynomial.
            double u, v;
            ASSERT_EQ(RM_Georef(x, y, &u, &v, &c, inverse ? 0 : 1), kGeorefOk);
            EXPECT_NEAR(u, w.x(), 1e-6);
            EXPECT_NEAR(v, w.y(), 1e-6);
          }
        }
      }
    }
  }
}

// MINPACK's minimiser on the residuals of one coordinate: an independent way to the same least
// squares solution, started from zero.
struct TLmdifProblem {
  const TPoints* points;
  const std::vector<double>* values;
  uint32_t order;
};

int Residuals(void* user, int m, int n, const double* x, double* fvec, int) {
  const TLmdifProblem& p = *static_cast<const TLmdifProblem*>(user);
  const Eigen::Map<const Eigen::VectorXd> coeffs(x, n);
  for (int i = 0; i < m; ++i)
    fvec[i] = TermsOf(p.points->sx[i], p.points->sy[i], p.order).dot(coeffs) - (*p.values)[i];
  return 0;
}

std::vector<double> LmdifFit(const TPoints& points, const std::vector<double>& values, uint32_t order) {
  TLmdifProblem problem{&points, &values, order};
  const int m = static_cast<int>(values.size()), n = static_cast<int>(TermCount(order));
  std::vector<double> x(n, 0.0), fvec(m), diag(n), fjac(size_t(m) * n), qtf(n), wa1(n), wa2(n), wa3(n),
      wa4(m);
  std::vector<int> ipvt(n);
  int nfev = 0;
  const int info = Toolra::lmdif_(&Residuals, &problem, m, n, x.data(), fvec.data(), 1e-15, 1e-15, 0.0,
                                  100000, 0.0, diag.data(), 1, 100.0, 0, &nfev, fjac.data(), m, ipvt.data(),
                                  qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
  EXPECT_GE(info, 1);
  EXPECT_LE(info, 4);
  return x;
}

TEST(RM_ComputeGeorefEquations, NoisyPointsGetTheLeastSquaresFit) {
  std::mt19937 random(16);
  std::uniform_real_distribution<double> frameX(0, 6000), frameY(0, 4000), noise(-2, 2);
  for (const uint32_t order : {1u, 2u, 3u}) {
    SCOPED_TRACE(order);
    TPoints p;
    for (int i = 0; i < 40; ++i) {
      const double x = frameX(random), y = frameY(random);
      const Eigen::Vector2d w = Warp(x, y, 3);
      p.Add(x, y, w.x() + noise(random), w.y() + noise(random));
    }
    const RM_ControlPointsSet set = p.Set();
    RM_RectifyEqCoeffs c{};
    ASSERT_EQ(RM_ComputeGeorefEquations(&set, order, &c), kGeorefOk);
    for (const bool yAxis : {false, true}) {
      const std::vector<double>& values = yAxis ? p.dy : p.dx;
      const std::vector<double> reference = LmdifFit(p, values, order);
      const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
      const Eigen::Map<const Eigen::VectorXd> theirs(reference.data(), reference.size());
      for (size_t i = 0; i < values.size(); ++i) {
        double u, v;
        ASSERT_EQ(RM_Georef(p.sx[i], p.sy[i], &u, &v, &c, 1), kGeorefOk);
        EXPECT_NEAR(yAxis ? v : u, TermsOf(p.sx[i], p.sy[i], order).dot(theirs), 1e-8 * (*hi - *lo));
      }
    }
  }
}

TEST(RM_ComputeGeorefEquations, FourPointsOfOrderOneAreTheLeastSquaresPlane) {
  TPoints p;
  p.Add(0, 0, 1, 2), p.Add(10, 0, 12, 1), p.Add(0, 10, -1, 13), p.Add(10, 10, 10.5, 11);
  const RM_ControlPointsSet set = p.Set();
  RM_RectifyEqCoeffs c = Filled(0xCD);
  ASSERT_EQ(RM_ComputeGeorefEquations(&set, 1, &c), kGeorefOk);
  Eigen::MatrixXd a(4, 3);
  for (int i = 0; i < 4; ++i) a.row(i) = TermsOf(p.sx[i], p.sy[i], 1).transpose();
  const Eigen::Vector3d fx = a.colPivHouseholderQr().solve(Eigen::Map<const Eigen::Vector4d>(p.dx.data()));
  const Eigen::Vector3d fy = a.colPivHouseholderQr().solve(Eigen::Map<const Eigen::Vector4d>(p.dy.data()));
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(c.fwdX[j], fx[j], 1e-12);
    EXPECT_NEAR(c.fwdY[j], fy[j], 1e-12);
  }
  for (const double* set : {c.fwdX, c.fwdY, c.invX, c.invY}) {
    for (int j = 3; j < 10; ++j) EXPECT_EQ(set[j], 0.0);
  }
}

// The failures: code, and what `out` holds afterwards.
TEST(RM_ComputeGeorefEquations, RefusalsAnswerTheirCodes) {
  TPoints good;
  for (int i = 0; i < 15; ++i) good.Add(i * 397 % 6000, i * 1013 % 4000, i * 7.5, i * i * 0.5 + (i % 3));
  TPoints fivePoints;
  for (int i = 0; i < 5; ++i) fivePoints.Add(good.sx[i], good.sy[i], good.dx[i], good.dy[i]);
  TPoints diagonal;
  for (int i = 0; i < 3; ++i) diagonal.Add(i, i, i * 2.0, i + 5.0);
  TPoints collinearSecond = good;
  for (size_t i = 0; i < good.sx.size(); ++i)
    collinearSecond.dx[i] = good.sx[i] * 3, collinearSecond.dy[i] = 5 - good.sx[i];
  TPoints nanPoint = good;
  nanPoint.dy[3] = std::nan("");
  const TPoints empty;

  struct Case {
    const char* name;
    const TPoints* points;  // null: a null set
    uint32_t order;
    int32_t code;
    bool outTouched;
  };
  const Case cases[] = {
      {"OrderZero", &good, 0, kGeorefInvalidArg, false},
      {"OrderFour", &good, 4, kGeorefInvalidArg, false},
      {"NullPoints", nullptr, 1, kGeorefInvalidArg, false},
      {"NotANumber", &nanPoint, 1, kGeorefInvalidArg, false},
      {"NoPoints", &empty, 1, kGeorefTooFewPoints, true},
      {"FivePointsOrderTwo", &fivePoints, 2, kGeorefTooFewPoints, true},
      {"ThreePointsOnTheDiagonal", &diagonal, 1, kGeorefSingular, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RM_ControlPointsSet set = c.points != nullptr ? c.points->Set() : RM_ControlPointsSet{};
    RM_RectifyEqCoeffs out = Filled(0xAB);
    EXPECT_EQ(RM_ComputeGeorefEquations(c.points != nullptr ? &set : nullptr, c.order, &out), c.code);
    if (c.outTouched) {
      EXPECT_EQ(out.valid, 0u);
      EXPECT_EQ(out.order, c.order);
    } else {
      EXPECT_TRUE(SameBytes(out, Filled(0xAB)));
    }
  }
  const RM_ControlPointsSet set = good.Set();
  EXPECT_EQ(RM_ComputeGeorefEquations(&set, 1, nullptr), kGeorefInvalidArg);
  RM_ControlPointsSet missingArray = set;
  missingArray.dstY = nullptr;
  RM_RectifyEqCoeffs out = Filled(0xAB);
  EXPECT_EQ(RM_ComputeGeorefEquations(&missingArray, 1, &out), kGeorefInvalidArg);
  EXPECT_TRUE(SameBytes(out, Filled(0xAB)));

  // Collinear points of the second plane: the forward fit stands, the inverse does not.
  RM_RectifyEqCoeffs reference{};
  ASSERT_EQ(RM_ComputeGeorefEquations(&set, 1, &reference), kGeorefOk);
  const RM_ControlPointsSet collinear = collinearSecond.Set();
  ASSERT_EQ(RM_ComputeGeorefEquations(&collinear, 1, &out), kGeorefSingular);
  EXPECT_EQ(out.valid, 0u);
  EXPECT_NEAR(out.fwdX[1], 3.0, 1e-12);
  EXPECT_NEAR(out.fwdY[0], 5.0, 1e-9);
  for (const double v : out.invX) EXPECT_EQ(v, 0.0);
}

// Points on y = 0.37 x + 13.3 are not exactly collinear in binary: the elimination rarely meets an
// exact zero, but no polynomial is fixed by them.
TEST(RM_ComputeGeorefEquations, PointsOnOneLineAreSingular) {
  for (const uint32_t order : {1u, 2u, 3u}) {
    for (const uint32_t extra : {0u, 5u}) {
      for (const bool onSecondPlane : {false, true}) {
        SCOPED_TRACE(::testing::Message() << order << " +" << extra << " second " << onSecondPlane);
        TPoints p;
        for (uint32_t i = 0; i < TermCount(order) + extra; ++i) {
          const double x = 17.0 + i * 431.7, y = 0.37 * x + 13.3;
          // The other plane's points well spread, so that only the line fails.
          const double u = std::fmod(37 + i * 1811.3, 6000), v = std::fmod(91 + i * 1283.7 + i * i * 37, 4000);
          onSecondPlane ? p.Add(u, v, x, y) : p.Add(x, y, u, v);
        }
        const RM_ControlPointsSet set = p.Set();
        RM_RectifyEqCoeffs out = Filled(0xAB);
        EXPECT_EQ(RM_ComputeGeorefEquations(&set, order, &out), kGeorefSingular);
        EXPECT_EQ(out.valid, 0u);
      }
    }
  }
}

TEST(RM_ComputeGeorefEquations, AllocationFailureAnswersNoMemory) {
  TPoints p;
  for (int i = 0; i < 12; ++i) {
    const double x = i * 397 % 6000, y = i * 1013 % 4000;
    p.Add(x, y, 0.5 * x + 0.1 * y + 1e-5 * x * x, 3 + 0.2 * x - 0.6 * y);
  }
  const RM_ControlPointsSet set = p.Set();
  RM_RectifyEqCoeffs reference{};
  ASSERT_EQ(RM_ComputeGeorefEquations(&set, 2, &reference), kGeorefOk);
  for (const uint32_t failing : {1u, 2u}) {  // the forward system, the inverse one
    SCOPED_TRACE(failing);
    RM_RectifyEqCoeffs out{};
    Fundal::FailNthAllocation(failing);
    EXPECT_EQ(RM_ComputeGeorefEquations(&set, 2, &out), kGeorefNoMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(out.valid, 0u);
    EXPECT_EQ(std::memcmp(out.fwdX, reference.fwdX, sizeof(out.fwdX)) == 0, failing == 2);
  }
}

TEST(RM_Georef, EvaluatesTheTermsOfItsOrderWithTheChosenSets) {
  const double x = 2, y = 3;
  const double terms[10] = {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
  for (const uint32_t order : {1u, 2u, 3u}) {
    for (int j = 0; j < 10; ++j) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " term " << j);
      RM_RectifyEqCoeffs c{};
      c.valid = 1, c.order = order;
      c.fwdX[j] = 1, c.fwdY[j] = 2, c.invX[j] = 3, c.invY[j] = 4;
      const double term = j < int(TermCount(order)) ? terms[j] : 0.0;
      double u, v;
      ASSERT_EQ(RM_Georef(x, y, &u, &v, &c, 1), kGeorefOk);
      EXPECT_EQ(u, term);
      EXPECT_EQ(v, 2 * term);
      ASSERT_EQ(RM_Georef(x, y, &u, &v, &c, 0), kGeorefOk);
      EXPECT_EQ(u, 3 * term);
      EXPECT_EQ(v, 4 * term);
    }
  }
}

TEST(RM_Georef, RefusalsLeaveTheOutputs) {
  RM_RectifyEqCoeffs good{};
  good.valid = 1, good.order = 2, good.fwdX[0] = 1;
  RM_RectifyEqCoeffs invalid = good, orderZero = good, orderFour = good;
  invalid.valid = 0, orderZero.order = 0, orderFour.order = 4;
  double u = 7, v = 8;
  for (const RM_RectifyEqCoeffs* c :
       {&invalid, &orderZero, &orderFour, static_cast<RM_RectifyEqCoeffs*>(nullptr)}) {
    EXPECT_EQ(RM_Georef(1, 1, &u, &v, c, 1), kGeorefInvalidArg);
  }
  EXPECT_EQ(RM_Georef(1, 1, nullptr, &v, &good, 1), kGeorefInvalidArg);
  EXPECT_EQ(RM_Georef(1, 1, &u, nullptr, &good, 1), kGeorefInvalidArg);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(v, 8);
}

}  // namespace

namespace {

using namespace VantorLib::Testing;

// 40 noisy control points of a mildly non-linear map from a 3000 x 2000 pixel image to a plane of
// 1 cm pixels, at three offsets of the plane. On raw coordinates near (5e5, 5e6) the normal equations
// of orders 2 and 3 missed the least-squares fit by up to 116 pixels and still answered 0.
TEST(RM_ComputeGeorefEquations, MatchesLeastSquaresAtRealWorldOffsets) {
  struct Offset {
    double x, y;
  };
  for (const Offset offset : {Offset{0, 0}, Offset{1e3, 2e3}, Offset{5e5, 5e6}, Offset{1.5e6, 5e6}}) {
    for (uint32_t order = 1; order <= 3; ++order) {
      SCOPED_TRACE(testing::Message() << "offset " << offset.x << " order " << order);
      std::mt19937 random(order);
      std::uniform_real_distribution<double> px(0, 3000), py(0, 2000);
      std::normal_distribution<double> noise(0, 0.3);
      std::vector<double> sx, sy, dx, dy;
      for (int i = 0; i < 40; ++i) {
        const double x = px(random), y = py(random);
        sx.push_back(x), sy.push_back(y);
        const double bend = 2e-5 * (x - 1500) * (y - 1000) / 1000;
        dx.push_back(offset.x + 0.01 * (x + 0.02 * y + bend + noise(random)));
        dy.push_back(offset.y + 0.01 * (y - 0.03 * x + bend * bend + noise(random)));
      }
      const RM_ControlPointsSet set{40, sx.data(), sy.data(), dx.data(), dy.data()};
      RM_RectifyEqCoeffs coeffs{};
      const int32_t code = RM_ComputeGeorefEquations(&set, order, &coeffs);
      if (order == 3 && offset.x >= 5e5) {
        EXPECT_EQ(code, kGeorefRecordTooCoarse);
        EXPECT_EQ(coeffs.valid, 0u);
        EXPECT_NE(std::string(RM_GeorefMessage(code)).find("lower order"), std::string::npos);
        continue;
      }
      ASSERT_EQ(code, kGeorefOk);
      const Eigen::VectorXd fx = OracleFit(sx, sy, dx, order), fy = OracleFit(sx, sy, dy, order);
      const Eigen::VectorXd gx = OracleFit(dx, dy, sx, order), gy = OracleFit(dx, dy, sy, order);
      for (int i = 0; i < 40; ++i) {
        double x = 0, y = 0;
        ASSERT_EQ(RM_Georef(sx[i], sy[i], &x, &y, &coeffs, 1), kGeorefOk);
        EXPECT_NEAR(x / 0.01, fx[i] / 0.01, 1e-3) << i; // in pixels of the plane
        EXPECT_NEAR(y / 0.01, fy[i] / 0.01, 1e-3) << i;
        ASSERT_EQ(RM_Georef(dx[i], dy[i], &x, &y, &coeffs, 0), kGeorefOk);
        EXPECT_NEAR(x, gx[i], 1e-3) << i;
        EXPECT_NEAR(y, gy[i], 1e-3) << i;
      }
    }
  }
}

// -- Layouts that cannot fix the order ----------------------------------------------------------

// Orders 1 to 3 of each layout, with either plane first, at offsets 0 and at survey coordinates: a
// layout that leaves the order free answers its own code, whose message names it; the others match
// least squares within 1e-3 px. The normal equations answered 0 for all of them, up to 2.3e4 px off
// at the photo's corners, and at survey offsets refused some with the coordinates' code 5.
TEST(RM_ComputeGeorefEquations, LayoutsThatCannotFixTheOrderAreRefusedByName) {
  struct Case {
    const char* name;
    TLayout layout;
    int32_t codes[3];  // orders 1, 2, 3
    const char* named;
  };
  const Case cases[] = {
      {"spread", TLayout::kSpread, {kGeorefOk, kGeorefOk, kGeorefOk}, ""},
      {"near one line", TLayout::kNearOneLine, {kGeorefSingular, kGeorefSingular, kGeorefSingular}, "one line"},
      {"two crossing lines", TLayout::kCross, {kGeorefOk, kGeorefNearTwoLines, kGeorefNearTwoLines}, "two lines"},
      {"two rows", TLayout::kTwoRows, {kGeorefOk, kGeorefNearTwoLines, kGeorefNearTwoLines}, "two lines"},
      {"circle", TLayout::kCircle, {kGeorefOk, kGeorefNearConic, kGeorefNearConic}, "circle"},
      {"one row and a point", TLayout::kRowAndPoint, {kGeorefOk, kGeorefNearTwoLines, kGeorefNearTwoLines},
       "one row"},
  };
  struct Offset {
    double x, y;
  };
  for (const Case& c : cases) {
    for (const Offset offset : {Offset{0, 0}, Offset{5e5, 5e6}, Offset{1.5e6, 5e6}}) {
      for (const bool swapped : {false, true}) {
        for (uint32_t order = 1; order <= 3; ++order) {
          SCOPED_TRACE(testing::Message() << c.name << " offset " << offset.x << " swapped " << swapped << " order "
                                          << order);
          TControl p = LayoutPoints(c.layout, 30, 0.3, offset.x, offset.y, order);
          if (swapped) std::swap(p.sx, p.dx), std::swap(p.sy, p.dy);
          const RM_ControlPointsSet set{30, p.sx.data(), p.sy.data(), p.dx.data(), p.dy.data()};
          RM_RectifyEqCoeffs coeffs{};
          const int32_t code = RM_ComputeGeorefEquations(&set, order, &coeffs);
          const int32_t expected = c.codes[order - 1];
          if (expected != kGeorefOk) {
            EXPECT_EQ(code, expected);
            EXPECT_EQ(coeffs.valid, 0u);
            const std::string message = RM_GeorefMessage(code);
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_EQ(message.find("coordinates"), std::string::npos) << message;
            continue;
          }
          if (order == 3 && offset.x > 0) {  // the record's own limit, as for any spread
            EXPECT_EQ(code, kGeorefRecordTooCoarse);
            continue;
          }
          ASSERT_EQ(code, kGeorefOk);
          // In photo pixels on both planes: one is 0.01 of the map plane's units.
          const double forwardPixel = swapped ? 1.0 : 0.01, inversePixel = swapped ? 0.01 : 1.0;
          const Eigen::VectorXd fx = OracleFit(p.sx, p.sy, p.dx, order), fy = OracleFit(p.sx, p.sy, p.dy, order);
          const Eigen::VectorXd gx = OracleFit(p.dx, p.dy, p.sx, order), gy = OracleFit(p.dx, p.dy, p.sy, order);
          for (int i = 0; i < 30; ++i) {
            double x = 0, y = 0;
            ASSERT_EQ(RM_Georef(p.sx[i], p.sy[i], &x, &y, &coeffs, 1), kGeorefOk);
            EXPECT_NEAR(x / forwardPixel, fx[i] / forwardPixel, 1e-3) << i;
            EXPECT_NEAR(y / forwardPixel, fy[i] / forwardPixel, 1e-3) << i;
            ASSERT_EQ(RM_Georef(p.dx[i], p.dy[i], &x, &y, &coeffs, 0), kGeorefOk);
            EXPECT_NEAR(x / inversePixel, gx[i] / inversePixel, 1e-3) << i;
            EXPECT_NEAR(y / inversePixel, gy[i] / inversePixel, 1e-3) << i;
          }
        }
      }
    }
  }
}

} // namespace
