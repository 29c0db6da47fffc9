#include "Toolra/NumericRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Fundal/AllocFailure.h"

namespace Toolra {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(QuadraticRealRoots, RootsInAscendingOrder) {
  struct Case { double a, b, c; int32_t count; double r0, r1; };
  const Case cases[] = {
      {1, -3, 2, 2, 1, 2},   {1, 2, 1, 2, -1, -1}, {0, 2, -4, 1, 2, 99},
      {1, 0, 1, 0, 0, 0},    {0, 0, 5, 0, 99, 99}, {-2, 0, 8, 2, -2, 2},
      {1, -1e8, 1, 2, 1e-8, 1e8}, // the small root keeps its digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    double roots[2] = {99, 99};
    EXPECT_EQ(QuadraticRealRoots(c.a, c.b, c.c, roots), c.count);
    EXPECT_DOUBLE_EQ(roots[0], c.r0);
    EXPECT_DOUBLE_EQ(roots[1], c.r1);
  }
}

struct ApproxTable {
  double xs[3] = {0, 1, 2};
  double ys[3] = {0, 10, 20};
  uint32_t n = 3;
  double below = -100;
  double above = 100;
};

TEST(Approx, InterpolatesEveryValue) {
  struct Case { uint32_t method; double f; double in, out; };
  const Case cases[] = {
      {1, 0, 0.5, 5},  {1, 0, 2, 20},      {1, 0, 1, 10},     {1, 0, 1.25, 12.5},
      {2, 0.25, 0.5, 2.5}, {2, 0.25, 1.5, 12.5}, {1, 0, -1, -100}, {1, 0, 3, 100}, {1, 0, kNaN, -100},
  };
  ApproxTable t;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.in);
    double value = c.in;
    const uint32_t one = 1;
    EXPECT_EQ(Approx(t.xs, t.ys, &t.n, &value, &one, &c.method, &t.below, &t.above, &c.f), 1);
    EXPECT_DOUBLE_EQ(value, c.out);
  }
}

TEST(Approx, BadSettingsLeaveTheValuesUntouched) {
  struct Case { const char* name; uint32_t n; uint32_t method; double f; };
  const Case cases[] = {
      {"MethodZero", 3, 0, 0}, {"MethodThree", 3, 3, 0}, {"WeightAboveOne", 3, 2, 1.5},
      {"NegativeWeight", 3, 2, -0.1}, {"NaNWeight", 3, 2, kNaN}, {"EmptyTable", 0, 1, 0},
  };
  ApproxTable t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double values[2] = {0.5, 1.5};
    const uint32_t count = 2;
    EXPECT_EQ(Approx(t.xs, t.ys, &c.n, values, &count, &c.method, &t.below, &t.above, &c.f), 0);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 1.5);
  }
  const uint32_t one = 1, method = 1;
  double value = 0.5;
  EXPECT_EQ(Approx(t.xs, t.ys, &t.n, &value, &one, &method, nullptr, &t.above, nullptr), 0);
}

TEST(Approx, SinglePointTable) {
  const double x = 1, y = 7, below = -1, above = 1;
  const uint32_t n = 1, count = 3, method = 1;
  double values[3] = {0, 1, 2};
  EXPECT_EQ(Approx(&x, &y, &n, values, &count, &method, &below, &above, nullptr), 1);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], 7);
  EXPECT_EQ(values[2], 1);
}

double Parabola(double t, void* user) {
  ++*static_cast<int*>(user);
  return (t - 2) * (t - 2);
}
double Abs(double t, void*) { return std::fabs(t); }
double AlwaysNaN(double, void*) { return kNaN; }

TEST(FnMinimum, FindsTheMinimumAndPassesTheUserPointer) {
  int calls = 0;
  EXPECT_NEAR(FnMinimum(0, 5, Parabola, &calls, 1e-8), 2, 1e-4);
  EXPECT_GT(calls, 0);
  EXPECT_NEAR(FnMinimum(-3, 1, Abs, nullptr, 1e-6), 0, 1e-5);
}

// Records every abscissa the search asks for.
struct TEvaluations {
  double (*f)(double);
  std::vector<double> at;
};
double Recorded(double t, void* user) {
  auto* evaluations = static_cast<TEvaluations*>(user);
  evaluations->at.push_back(t);
  return evaluations->f(t);
}

// Any minimiser finds the minimum of a parabola; these check the search's own path. On (t - 2)^2 over
// [0, 5]: the start at the golden section of the interval, a golden step into the larger part, a
// golden step back, then the parabola through three points of the function, which is the function
// itself and lands on 2 exactly; at 2 the steps shrink to tol1 = 1e-5 * 2 + tolerance / 3 to either
// side, and the bracket of width 2 tol1 ends the search.
TEST(FnMinimum, GoldenStepsThenAParabolicStepOntoTheMinimumOfAParabola) {
  const double c = (3 - std::sqrt(5.0)) / 2;
  const double tolerance = 1e-8;
  const double tol1 = 1e-5 * 2 + tolerance / 3;
  TEvaluations parabola{[](double t) { return (t - 2) * (t - 2); }, {}};
  EXPECT_NEAR(FnMinimum(0, 5, Recorded, &parabola, tolerance), 2, 1e-12);
  const std::vector<double>& at = parabola.at;
  ASSERT_EQ(at.size(), 6u);
  EXPECT_DOUBLE_EQ(at[0], 5 * c);                     // 1.90983
  EXPECT_DOUBLE_EQ(at[1], at[0] + c * (5 - at[0]));   // 3.09017: x lies left of the middle
  EXPECT_DOUBLE_EQ(at[2], at[0] + c * (0 - at[0]));   // 1.18034: x lies right of the new middle
  EXPECT_NEAR(at[3], 2, 1e-12);                       // the parabolic step
  EXPECT_NEAR(std::fabs(at[4] - at[3]), tol1, 1e-12); // steps of tol1 to either side
  EXPECT_NEAR(at[5] - at[3], at[3] - at[4], 1e-12);
}

// On a straight line every parabola through three points degenerates, so each step is a golden
// section towards the smaller end: after the first step to the right the points shrink by 1 - c.
TEST(FnMinimum, OnALineEveryStepIsAGoldenSection) {
  const double c = (3 - std::sqrt(5.0)) / 2;
  TEvaluations line{[](double t) { return t; }, {}};
  const double x = FnMinimum(0, 1, Recorded, &line, 1e-3);
  EXPECT_LT(x, 2e-3);
  const std::vector<double>& at = line.at;
  ASSERT_GE(at.size(), 10u);
  EXPECT_DOUBLE_EQ(at[0], c);
  EXPECT_DOUBLE_EQ(at[1], c + c * (1 - c));
  for (std::size_t k = 2; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(at[k], c * std::pow(1 - c, static_cast<double>(k - 1)), 1e-12);
  }
}

TEST(FnMinimum, SearchesThatCannotConvergeEnd) {
  EXPECT_TRUE(std::isnan(FnMinimum(0, 1, AlwaysNaN, nullptr, 1e-6)));
  EXPECT_TRUE(std::isnan(FnMinimum(0, 1, nullptr, nullptr, 1e-6)));
  // A zero tolerance with the minimum at 0 shrinks the bracket towards 0 without a stopping width.
  const double x = FnMinimum(-1, 1, Abs, nullptr, 0);
  EXPECT_TRUE(std::isnan(x) || std::fabs(x) < 1e-300);
}

TEST(grsAllocControlPoints, EveryFailedAllocationAnswersNullWithoutLeaks) {
  for (uint32_t failing = 1; failing <= 5; ++failing) {
    SCOPED_TRACE(failing);
    Fundal::FailNthAllocation(failing);
    EXPECT_EQ(grsAllocControlPoints(4), nullptr);
  }
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(grsAllocControlPoints(-1), nullptr);
  grsControlPoints* set = grsAllocControlPoints(4);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 4);
  EXPECT_EQ(set->Y[3], 0.0);
  grsFreeControlPoints(set);
  grsFreeControlPoints(nullptr);
}

grsControlPoints* MakeAffinePoints(const std::vector<std::pair<double, double>>& xy) {
  grsControlPoints* set = grsAllocControlPoints(static_cast<int32_t>(xy.size()));
  for (size_t k = 0; k < xy.size(); ++k) {
    set->x[k] = xy[k].first;
    set->y[k] = xy[k].second;
    set->X[k] = 10 + 2 * xy[k].first;
    set->Y[k] = -5 + 3 * xy[k].second;
  }
  return set;
}

TEST(grsComputeGeoRefEquations, RecoversAnAffineRelation) {
  grsControlPoints* set = MakeAffinePoints({{0, 0}, {1, 0}, {0, 1}, {3, 7}});
  grsGeoRefCoeffs c{};
  ASSERT_EQ(grsComputeGeoRefEquations(set, &c), 0);
  const double expected[4][3] = {{10, 2, 0}, {-5, 0, 3}, {-5, 0.5, 0}, {5.0 / 3, 0, 1.0 / 3}};
  const double* got[4] = {c.XFromxy, c.YFromxy, c.xFromXY, c.yFromXY};
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[t][k], expected[t][k], 1e-12) << t << " " << k;
  double X = 0, Y = 0, x = 0, y = 0;
  EXPECT_EQ(grsGeoRef(3, 7, &X, &Y, c.XFromxy, c.YFromxy), 0);
  EXPECT_NEAR(X, 16, 1e-12);
  EXPECT_NEAR(Y, 16, 1e-12);
  EXPECT_EQ(grsGeoRef(X, Y, &x, &y, c.xFromXY, c.yFromXY), 0);
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(y, 7, 1e-12);
  EXPECT_EQ(grsGeoRef(1, 1, nullptr, &y, c.xFromXY, c.yFromXY), -1);
  grsFreeControlPoints(set);
}

TEST(grsComputeGeoRefEquations, DegeneratePointSetsAnswerMinusOne) {
  grsGeoRefCoeffs c{};
  grsControlPoints* collinear = MakeAffinePoints({{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(grsComputeGeoRefEquations(collinear, &c), -1);
  grsControlPoints* two = MakeAffinePoints({{0, 0}, {1, 0}});
  EXPECT_EQ(grsComputeGeoRefEquations(two, &c), -1);
  EXPECT_EQ(grsComputeGeoRefEquations(nullptr, &c), -1);
  EXPECT_EQ(grsComputeGeoRefEquations(collinear, nullptr), -1);
  grsFreeControlPoints(collinear);
  grsFreeControlPoints(two);
}

} // namespace
} // namespace Toolra
