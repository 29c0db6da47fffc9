// The circle fit: exact circles through lattice points, the least-squares solution against a QR
// solve, the radial error means, the arc aperture and the fit of a chain with its quality measures.
#include "Tarvel3/Tarvel3CircleFit.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Tarvel3/Tarvel3Steps.h"
#include "Tarvel3Fixtures.h"

namespace Tarvel3 {
namespace {

using std::numbers::pi;

using Testing::kDone;
using Testing::kNotDone;

// Coordinates are doubles because the fit takes fractional points as well as lattice points.
struct TPoint {
  double x, y;
};

// Feeds the points to a fresh fit and checks the answer of Solve; the returned record still holds
// the start values if Solve did not write it.
Tarvel3CircleParms Fit(const std::vector<TPoint>& points, int32_t expected = kDone) {
  TTarvel3CircleFit fit;
  for (const TPoint& p : points) fit.AddPoint(p.x, p.y);
  // Six different values in the order d, e, f, centreX, centreY, radius, so an untouched record
  // can be recognised by d = 1 and radius = 6.
  Tarvel3CircleParms circle{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(fit.Solve(&circle), expected);
  return circle;
}

TEST(TTarvel3CircleFitSolve, ThreePointsOfTheUnitCircle) {
  const Tarvel3CircleParms c = Fit({{1, 0}, {0, 1}, {-1, 0}});
  EXPECT_NEAR(c.centreX, 0, 1e-15);
  EXPECT_NEAR(c.centreY, 0, 1e-15);
  EXPECT_NEAR(c.radius, 1, 1e-15);
  EXPECT_NEAR(c.f, -1, 1e-15); // x² + y² - 1 = 0
}

TEST(TTarvel3CircleFitSolve, NoCircleLeavesTheRecordUnchanged) {
  struct Case {
    const char* name;
    std::vector<TPoint> points;
  };
  // None of these sets determines one circle: points on a line, fewer than three points, or one
  // point repeated, which counts three times but adds nothing new.
  const Case cases[] = {
      {"Collinear", {{0, 0}, {1, 0}, {2, 0}}},
      {"TwoPoints", {{0, 0}, {1, 1}}},
      {"None", {}},
      {"OnePointThreeTimes", {{2, 2}, {2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tarvel3CircleParms circle = Fit(c.points, kNotDone);
    EXPECT_EQ(circle.d, 1);
    EXPECT_EQ(circle.radius, 6);
  }
  TTarvel3CircleFit fit;
  EXPECT_EQ(fit.Solve(nullptr), kNotDone);
}

TEST(TTarvel3CircleFitSolve, LatticePointsOfCirclesGiveTheirCentreAndRadius) {
  struct Case {
    int32_t radius;
    int32_t cx, cy;
  };
  // Each radius is the hypotenuse of a whole-number right triangle, so there are more exact
  // lattice points than the four on the axes. Radius 5 has 12: four on the axes and eight such as
  // (3, 4) and (-4, 3).
  for (const Case& c : {Case{5, 0, 0}, Case{5, 12, -7}, Case{13, -40, 25}, Case{25, 100, 100}, Case{65, -3, 250}}) {
    SCOPED_TRACE(std::to_string(c.radius) + " at " + std::to_string(c.cx) + ", " + std::to_string(c.cy));
    std::vector<TPoint> points;
    for (int32_t x = -c.radius; x <= c.radius; ++x) {
      for (int32_t y = -c.radius; y <= c.radius; ++y) {
        // The comparison is in whole numbers, so each accepted point lies exactly on the circle
        // and only the solver's own rounding is left for the tolerance.
        if (x * x + y * y == c.radius * c.radius) points.push_back({double(c.cx + x), double(c.cy + y)});
      }
    }
    const Tarvel3CircleParms circle = Fit(points);
    EXPECT_NEAR(circle.centreX, c.cx, 1e-10);
    EXPECT_NEAR(circle.centreY, c.cy, 1e-10);
    EXPECT_NEAR(circle.radius, c.radius, 1e-10);
  }
}

TEST(TTarvel3CircleFitSolve, NoisyArcsAgreeWithAQRSolveOfTheSameFit) {
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 0.4);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    const double cx = 200 * uniform(random) - 100, cy = 200 * uniform(random) - 100;
    const double r = 5 + 80 * uniform(random);
    const double from = 2 * pi * uniform(random), span = 0.5 + 5 * uniform(random);
    // The point count grows from 8 to 103 over the trials, while the arcs span between 0.5 and 5.5
    // radians, so short arcs and nearly full circles both occur.
    const int n = 8 + trial * 5;
    std::vector<TPoint> points;
    Eigen::MatrixXd a(n, 3);
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) {
      const double t = from + span * i / (n - 1);
      // A braced list is evaluated from left to right, so the noise for x is always drawn before
      // the noise for y and the sequence stays repeatable.
      const TPoint p{std::round(cx + r * std::cos(t) + noise(random)), std::round(cy + r * std::sin(t) + noise(random))};
      points.push_back(p);
      // The circle x² + y² + dx + ey + f = 0 is linear in d, e and f, so each point gives one row
      // (x, y, 1) with -(x² + y²) on the right. QR works on these rows directly and does not pass
      // through the normal equations, which makes it an independent check.
      a.row(i) << p.x, p.y, 1.0;
      b(i) = -(p.x * p.x + p.y * p.y);
    }
    const Eigen::Vector3d def = a.colPivHouseholderQr().solve(b);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Tarvel3CircleParms circle = Fit(points);
    // The tolerance grows with the coefficient but never falls below 1e-9. f can reach the tens of
    // thousands for a far centre, where a fixed bound would be too strict.
    EXPECT_NEAR(circle.d, def(0), 1e-9 * std::max(1.0, std::abs(def(0))));
    EXPECT_NEAR(circle.e, def(1), 1e-9 * std::max(1.0, std::abs(def(1))));
    EXPECT_NEAR(circle.f, def(2), 1e-9 * std::max(1.0, std::abs(def(2))));
  }
}

TEST(TTarvel3CircleFitAddPoint, AccumulatesTheNormalEquationsAndClearStartsAgain) {
  TTarvel3CircleFit fit;
  fit.AddPoint(1, 2);
  fit.AddPoint(-3, 0.5);
  EXPECT_EQ(fit.PointCount(), 2u);
  // Rows and columns follow x, y, 1, and the last column is the right-hand side. The squared
  // lengths of the points are 5 and 9.25, so the first row is 10, 0.5, -2 and -(5 - 27.75) =
  // 22.75. Entry (2, 2) is the number of points.
  const double expected[3][4] = {{1 + 9, 2 - 1.5, 1 - 3, -(5 * 1 + 9.25 * -3)},
                                 {2 - 1.5, 4 + 0.25, 2 + 0.5, -(5 * 2 + 9.25 * 0.5)},
                                 {1 - 3, 2 + 0.5, 2, -(5 + 9.25)}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) EXPECT_DOUBLE_EQ(fit.Sum(row, column), expected[row][column]);
  }
  fit.Clear();
  EXPECT_EQ(fit.PointCount(), 0u);
  EXPECT_EQ(fit.Sum(2, 2), 0.0);
}

TEST(AccumulateRadiusError2, RunsTheMeanOfSquaredRadialErrors) {
  const Tarvel3CircleParms circle{0, 0, 0, 1, -1, 2};
  const TPoint points[] = {{3, -1}, {1, 2}, {1, -1}, {4, 3}};
  // Each error is distance minus radius, with radius 2, so a point inside the circle counts as
  // negative.
  const double errors[] = {0.0, 1.0, -2.0, 3.0}; // distances 2, 3, 0 and 5 from (1, -1)
  double mean = 123.0;                         // whatever comes before the first point
  for (uint32_t i = 0; i < 4; ++i) {
    double e = 99;
    // The index is the number of points already in the mean, which is updated as (mean * i + e²) /
    // (i + 1): 0, then 1 / 2, then 5 / 3, then 14 / 4 = 3.5. At index 0 the old mean has no
    // weight.
    mean = AccumulateRadiusError2Ex(i, mean, points[i].x, points[i].y, circle, &e);
    EXPECT_DOUBLE_EQ(e, errors[i]);
  }
  EXPECT_DOUBLE_EQ(mean, (0.0 + 1.0 + 4.0 + 9.0) / 4);
  EXPECT_DOUBLE_EQ(AccumulateRadiusError2(0, 77.0, 1, 2, circle), 1.0);
  EXPECT_DOUBLE_EQ(AccumulateRadiusError2(1, 3.0, 1, 2, circle), (1.0 + 3.0) / 2);
}

TEST(CalcArcAperture, AnglesAboutTheCentreAndTheirDifference) {
  struct Case {
    const char* name;
    TPoint p1, p2;
    double angle1, angle2, aperture;
  };
  // The expected angles are those handed back, without the 2π used for the aperture: -3π/4 and
  // -π/4 are returned as they are. The aperture is an absolute difference, as the centre case
  // shows with π/2 before 0. A point at the centre itself gets π/2.
  const Case cases[] = {
      {"QuarterFromEastToNorth", {1, 0}, {0, 1}, 0, pi / 2, pi / 2},
      // Either angle negative: 2π is added to both, -π/2 and 0 becoming 3π/2 and 2π.
      {"QuarterAcrossZero", {0, -1}, {1, 0}, -pi / 2, 0, pi / 2},
      {"StraightAbove", {0, 5}, {-1, 0}, pi / 2, pi, pi / 2},
      {"StraightBelow", {0, -3}, {0, 2}, -pi / 2, pi / 2, pi},
      {"AtTheCentre", {0, 0}, {1, 0}, pi / 2, 0, pi / 2},
      {"BothNegative", {-1, -1}, {1, -1}, -3 * pi / 4, -pi / 4, pi / 2},
  };
  const Tarvel3CircleParms circle{0, 0, -1, 0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double a1 = 9, a2 = 9;
    EXPECT_NEAR(CalcArcAperture(circle, c.p1.x, c.p1.y, c.p2.x, c.p2.y, &a1, &a2), c.aperture, 1e-15);
    EXPECT_NEAR(a1, c.angle1, 1e-15);
    EXPECT_NEAR(a2, c.angle2, 1e-15);
    // Both angle outputs are optional, and leaving them out must not change the aperture.
    EXPECT_NEAR(CalcArcAperture(circle, c.p1.x, c.p1.y, c.p2.x, c.p2.y, nullptr, nullptr), c.aperture, 1e-15);
  }
  const Tarvel3CircleParms moved{0, 0, 0, 10, -20, 1};
  // Relative to the centre (10, -20) the points are (1, 0) and (0, 1), the quarter turn from the
  // table above.
  EXPECT_NEAR(CalcArcAperture(moved, 11, -20, 10, -19, nullptr, nullptr), pi / 2, 1e-15);
}

// A closed chain along a digital circle: straight digital lines between 48 points of the circle.
Fundal::TOwnedPtr<ITarvelChainImp> CircleChain(Fundal::T_IPOINT2D centre, int32_t radius) {
  std::vector<Fundal::T_IPOINT2D> corners;
  for (int i = 0; i <= 48; ++i) {
    // The remainder makes the last corner use the same angle as the first, so both round to the
    // same pixel and the chain closes exactly.
    const double t = 2 * pi * (i % 48) / 48;
    corners.push_back({centre.x + static_cast<int32_t>(std::lround(radius * std::cos(t))),
                       centre.y + static_cast<int32_t>(std::lround(radius * std::sin(t)))});
  }
  std::string steps;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    // The call is not told the size of this buffer, so every line has to fit in 200 steps. At
    // radius 40 neighbouring corners are only about 5 pixels apart.
    uint32_t line[200];
    uint32_t count = 0;
    LinearStepsDDA(&corners[i], &corners[i + 1], line, &count);
    for (uint32_t k = 0; k < count; ++k) steps += static_cast<char>('0' + line[k]);
  }
  return Testing::MakeChain(corners[0], steps);
}

TEST(Tarvel3FitChain2Circle, FitsTheChainsPointsAndMeasuresTheFit) {
  auto chain = CircleChain({50, -30}, 40);
  Tarvel3CircleParms circle{};
  Tarvel3CircleFitInfo info{};
  ASSERT_EQ(Tarvel3FitChain2Circle(chain.get(), &circle, &info), kDone);
  EXPECT_NEAR(circle.centreX, 50, 0.1);
  EXPECT_NEAR(circle.centreY, -30, 0.1);
  EXPECT_NEAR(circle.radius, 40, 0.5);

  // The same measures computed here from the points the chain passes.
  const auto points = Testing::PointsOf(chain.get());
  TTarvel3CircleFit fit;
  double sum2 = 0, minD = 1e300, maxD = 0, minE = 1e300, maxE = 0;
  for (const auto& p : points) fit.AddPoint(p.x, p.y);
  Tarvel3CircleParms same{};
  ASSERT_EQ(fit.Solve(&same), kDone);
  // Exact equality is meant: the same points added in the same order must give the same radius.
  // The closed chain contributes its start point twice, as first and as last point.
  EXPECT_EQ(same.radius, circle.radius);
  for (const auto& p : points) {
    const double d = std::hypot(p.x - circle.centreX, p.y - circle.centreY);
    const double e = d - circle.radius;
    sum2 += e * e;
    minD = std::min(minD, d);
    maxD = std::max(maxD, d);
    minE = std::min(minE, std::abs(e));
    maxE = std::max(maxE, std::abs(e));
  }
  EXPECT_NEAR(info.meanRadiusError2, sum2 / static_cast<double>(points.size()), 1e-12);
  EXPECT_NEAR(info.minDistance, minD, 1e-12);
  EXPECT_NEAR(info.maxDistance, maxD, 1e-12);
  EXPECT_NEAR(info.minAbsRadiusError, minE, 1e-12);
  EXPECT_NEAR(info.maxAbsRadiusError, maxE, 1e-12);
  const double steps = static_cast<double>(points.size() - 1);
  // Each step counts as √2 long, also a horizontal or vertical one, so coverage can exceed 1. At
  // radius 40, 224 steps would give 224 * 1.414 / 251.3, about 1.26.
  EXPECT_DOUBLE_EQ(info.coverage, steps * std::sqrt(2.0) / (2 * pi * circle.radius));
}

TEST(Tarvel3FitChain2Circle, RefusesShortChainsLinesAndNullsWithZeroedRecords) {
  struct Case {
    const char* name;
    const char* steps;
  };
  // Four steps on a circle of radius 1 around (1, 1): still too short.
  for (const Case& c : {Case{"FourSteps", "7135"}, Case{"StraightLine", "000000"}, Case{"Empty", ""}}) {
    SCOPED_TRACE(c.name);
    auto chain = Testing::MakeChain({0, 1}, c.steps);
    // Both records start with ones because a refusal must zero them, unlike Solve, which leaves
    // its record as it was.
    Tarvel3CircleParms circle{1, 1, 1, 1, 1, 1};
    Tarvel3CircleFitInfo info{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(Tarvel3FitChain2Circle(chain.get(), &circle, &info), kNotDone);
    EXPECT_EQ(circle.radius, 0.0);
    EXPECT_EQ(circle.d, 0.0);
    EXPECT_EQ(info.coverage, 0.0);
    EXPECT_EQ(info.meanRadiusError2, 0.0);
  }
  Tarvel3CircleParms circle{1, 1, 1, 1, 1, 1};
  Tarvel3CircleFitInfo info{1, 1, 1, 1, 1, 1};
  EXPECT_EQ(Tarvel3FitChain2Circle(nullptr, &circle, &info), kNotDone);
  EXPECT_EQ(circle.radius, 0.0);
  EXPECT_EQ(info.coverage, 0.0);
  // This five-step chain is one that can be fitted, as the next test shows, so the refusals here
  // are due to the null records.
  auto chain = Testing::MakeChain({0, 1}, "71357");
  EXPECT_EQ(Tarvel3FitChain2Circle(chain.get(), nullptr, &info), kNotDone);
  EXPECT_EQ(Tarvel3FitChain2Circle(chain.get(), &circle, nullptr), kNotDone);
}

TEST(Tarvel3FitChain2Circle, ReadsAForeignChain) {
  Testing::TForwardingChain chain({0, 1}, "71357");
  Tarvel3CircleParms circle{};
  Tarvel3CircleFitInfo info{};
  ASSERT_EQ(Tarvel3FitChain2Circle(&chain, &circle, &info), kDone);
  // (0, 1), (1, 2), (2, 1), (1, 0), (0, 1), (1, 2): all on the circle of radius 1 around (1, 1).
  EXPECT_NEAR(circle.centreX, 1, 1e-12);
  EXPECT_NEAR(circle.centreY, 1, 1e-12);
  EXPECT_NEAR(circle.radius, 1, 1e-12);
  EXPECT_NEAR(info.maxAbsRadiusError, 0, 1e-12);
}

} // namespace
} // namespace Tarvel3
