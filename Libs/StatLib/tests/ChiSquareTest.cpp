#include "StatLib/ChiSquare.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <numbers>

namespace StatLib {
namespace {

// The distribution function in closed form where it has one: erf for one degree of freedom, and for an
// even number 2k the Poisson sum 1 - e^-h (1 + h + ... + h^(k-1) / (k-1)!), h = x / 2.
double ClosedFormCdf(double x, int freedom) {
  if (freedom == 1) return std::erf(std::sqrt(x / 2));
  double term = 1.0, sum = 0.0;
  for (int k = 0; k < freedom / 2; ++k) {
    sum += term;
    term *= x / 2 / (k + 1);
  }
  return 1.0 - std::exp(-x / 2) * sum;
}

// Against the closed forms over the degrees of freedom and the values a fit meets, from the far lower
// tail to the far upper one; the upper tail also by its complement, where the subtraction from 1 hides
// the digits.
TEST(ChiSquareCdf, MatchesTheClosedFormsOfOneAndOfEvenDegreesOfFreedom) {
  for (const int freedom : {1, 2, 4, 6, 8, 12, 20, 40, 80}) {
    for (double x = 1e-6; x < 400; x *= 1.37) {
      SCOPED_TRACE(testing::Message() << "freedom " << freedom << " x " << x);
      const double expected = ClosedFormCdf(x, freedom);
      EXPECT_NEAR(ChiSquareCdf(x, freedom), expected, 1e-13 + 1e-12 * expected);
      if (freedom == 2) {
        EXPECT_NEAR(1 - ChiSquareCdf(x, freedom), std::exp(-x / 2), 1e-15 + 1e-10 * std::exp(-x / 2));
      }
    }
  }
}

// Printed tables' values (to their digits), and the quantiles' own round trip through the distribution
// function for whole and fractional degrees of freedom (shares of lines counted once give fractions).
TEST(ChiSquareQuantile, GivesTheTablesValuesAndInvertsTheDistributionFunction) {
  const struct {
    double p, freedom, x, digits;
  } table[] = {{0.95, 1, 3.841459, 1e-6},  {0.99, 1, 6.634897, 1e-6},   {0.05, 1, 0.00393214, 1e-8},
               {0.99, 2, 9.210340, 1e-6},  {0.05, 2, 0.1025866, 1e-7},  {0.99, 3, 11.344867, 1e-6},
               {0.99, 4, 13.276704, 1e-6}, {0.05, 4, 0.7107230, 1e-7},  {0.10, 4, 1.063623, 1e-6},
               {0.95, 10, 18.307038, 1e-6}, {0.05, 10, 3.940299, 1e-6}, {0.5, 30, 29.33603, 1e-5},
               {0.99, 100, 135.8067, 1e-4}, {0.001, 3, 0.02430, 1e-5}};
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << "p " << row.p << " freedom " << row.freedom);
    EXPECT_NEAR(ChiSquareQuantile(row.p, row.freedom), row.x, row.digits);
  }
  for (const double freedom : {0.3, 0.5, 1.0, 1.5, 2.0, 3.7, 7.0, 25.5, 300.0}) {
    for (const double p : {1e-9, 0.001, 0.01, 0.05, 0.1, 0.5, 0.9, 0.95, 0.99, 0.999}) {
      SCOPED_TRACE(testing::Message() << "p " << p << " freedom " << freedom);
      const double x = ChiSquareQuantile(p, freedom);
      ASSERT_GT(x, 0.0);
      EXPECT_NEAR(ChiSquareCdf(x, freedom), p, 1e-12 + 1e-11 * p);
    }
  }
  EXPECT_NEAR(ChiSquareQuantile(0.99, 2), -2 * std::log(0.01), 1e-12);
}

// P(freedom / 2, x / 2) by its power series summed to convergence at 50 digits (mpmath), from far in
// the lower tail to far in the upper one, in standard deviations of the distribution. The series used
// to stop at 1,000 terms: 5e-8 off at 10^5 degrees of freedom, 1e-2 at 10^6.
const struct {
  double freedom, x, p;
} kCdfOracle[] = {
    {1, 0.001, 2.522712063003961172e-2}, {1, 0.3, 4.1611757922963482135e-1},
    {1, 0.8585786, 6.4586323384414626138e-1}, {1, 1.0, 6.8268949213708589717e-1},
    {1, 1.141421, 7.1464773678497600428e-1}, {1, 2.0, 8.4270079294971486934e-1},
    {1, 2.414214, 8.79761692946745225e-1}, {1, 5.242641, 9.7796020868237255981e-1},
    {1, 8.071068, 9.9550224008730401394e-1}, {1, 12.31371, 9.9955035664381649376e-1},
    {1, 17.97056, 9.999775652008524805e-1}, {1, 30.0, 9.9999995679536942173e-1},
    {1, 80.0, 9.9999999999999999963e-1}, {3.5, 0.001, 1.0391451590927727791e-6},
    {3.5, 0.3, 2.0446755814670026665e-2}, {3.5, 0.8542487, 1.0752900046891368244e-1},
    {3.5, 2.0, 3.397031936182355469e-1}, {3.5, 3.235425, 5.6092521960242221614e-1},
    {3.5, 3.5, 6.0042790026695614175e-1}, {3.5, 3.764575, 6.3705750607467978919e-1},
    {3.5, 6.145751, 8.563175277764060572e-1}, {3.5, 11.43725, 9.8511573075941576411e-1},
    {3.5, 16.72876, 9.9864409760467534623e-1}, {3.5, 24.66601, 9.999665821918047741e-1},
    {3.5, 30.0, 9.9999733819761355089e-1}, {3.5, 35.24902, 9.9999978378869947234e-1},
    {3.5, 80.0, 9.9999999999999992511e-1}, {10, 0.001, 2.6030818297031987926e-19},
    {10, 0.3, 5.5858078481027549619e-7}, {10, 2.0, 3.6598468273437123455e-3},
    {10, 5.527864, 1.4675057200939599924e-1}, {10, 9.552786, 5.1943569660894805962e-1},
    {10, 10.0, 5.5950671493478758856e-1}, {10, 10.44721, 5.9782827419803872802e-1},
    {10, 14.47214, 8.474756909586120654e-1}, {10, 23.41641, 9.9069037250182431792e-1},
    {10, 30.0, 9.9914335878922469961e-1}, {10, 32.36068, 9.9965139152847371178e-1},
    {10, 45.77709, 9.9999842607097933028e-1}, {10, 63.66563, 9.9999999927101796223e-1},
    {10, 80.0, 9.9999999999949795357e-1}, {100, 29.28932, 3.8591352256465272522e-13},
    {100, 57.57359, 2.1062289763589007891e-4}, {100, 85.85786, 1.5775796022511507175e-1},
    {100, 98.58579, 4.787637824563618099e-1}, {100, 100.0, 5.1880831547204328189e-1},
    {100, 101.4142, 5.5829161046903028347e-1}, {100, 114.1421, 8.4207732643544636736e-1},
    {100, 142.4264, 9.9656329748766730827e-1}, {100, 170.7107, 9.9998640710392813537e-1},
    {100, 213.1371, 9.9999999964598728237e-1}, {100, 269.7056, 9.9999999999999998391e-1},
    {1000, 642.2291, 1.6883789904556041596e-20}, {1000, 776.3932, 3.0609095192089264626e-8},
    {1000, 865.8359, 8.7202810482818744184e-4}, {1000, 955.2786, 1.5857171830095567324e-1},
    {1000, 995.5279, 4.6603718117314183374e-1}, {1000, 1000.0, 5.0594714617076035805e-1},
    {1000, 1004.472, 5.4567858756811347543e-1}, {1000, 1044.721, 8.4142103140883930098e-1},
    {1000, 1134.164, 9.9807497210579455726e-1}, {1000, 1223.607, 9.9999859415475796801e-1},
    {1000, 1357.771, 9.9999999999974105167e-1}, {1000, 1536.656, 1.0},
    {10000.0, 8868.629, 4.4517244371411766177e-17}, {10000.0, 9292.893, 1.5421310146452812304e-7},
    {10000.0, 9575.736, 1.1877032658345839173e-3}, {10000.0, 9858.579, 1.5864772158062966839e-1},
    {10000.0, 9985.858, 4.6202572356217639324e-1}, {10000.0, 10000.0, 5.0188063403381735535e-1},
    {10000.0, 10014.14, 5.4167375626501229265e-1}, {10000.0, 10141.42, 8.4135043266602706301e-1},
    {10000.0, 10424.26, 9.9847801925035137185e-1}, {10000.0, 10707.11, 9.9999949962715064408e-1},
    {10000.0, 11131.37, 9.9999999999999424864e-1}, {10000.0, 11697.06, 1.0},
    {100000.0, 96422.29, 2.8408362789634667517e-16}, {100000.0, 97763.93, 2.3734211313503421023e-7},
    {100000.0, 98658.36, 1.2975422868624571142e-3}, {100000.0, 99552.79, 1.5865639600380639926e-1},
    {100000.0, 99955.28, 4.6075925833143194402e-1}, {100000.0, 100000.0, 5.0059470810479331139e-1},
    {100000.0, 100044.7, 5.4039464753987108836e-1}, {100000.0, 100447.2, 8.4133821582214833679e-1},
    {100000.0, 101341.6, 9.9859634854695808046e-1}, {100000.0, 102236.1, 9.9999965608624853215e-1},
    {100000.0, 103577.7, 9.9999999999999869226e-1}, {100000.0, 105366.6, 1.0},
    {300000.0, 293803.2, 3.976262631070801272e-16}, {300000.0, 296127.0, 2.5722976785307399188e-7},
    {300000.0, 297676.2, 1.3194900197465668742e-3}, {300000.0, 299225.4, 1.5865394231718229806e-1},
    {300000.0, 299922.5, 4.6048973543033327091e-1}, {300000.0, 300000.0, 5.003433548589594921e-1},
    {300000.0, 300077.5, 5.4018670582624370428e-1}, {300000.0, 300774.6, 8.4134605311354463617e-1},
    {300000.0, 302323.8, 9.9861948329788665195e-1}, {300000.0, 303873.0, 9.9999968129753622909e-1},
    {300000.0, 306196.8, 9.9999999999999904045e-1}, {300000.0, 309295.2, 1.0},
    {1000000.0, 988686.3, 4.877898622262158945e-16}, {1000000.0, 992928.9, 2.701981621206543439e-7},
    {1000000.0, 995757.4, 1.3333597288328263639e-3}, {1000000.0, 998585.8, 1.5865749590447533121e-1},
    {1000000.0, 999858.6, 4.6036341835697413877e-1}, {1000000.0, 1000000.0, 5.0018806319660550048e-1},
    {1000000.0, 1000141.0, 5.3989483021053980013e-1}, {1000000.0, 1001414.0, 8.4130831797178256187e-1},
    {1000000.0, 1004243.0, 9.9863447487556331891e-1}, {1000000.0, 1007071.0, 9.9999969604422506302e-1},
    {1000000.0, 1011314.0, 9.9999999999999921113e-1}, {1000000.0, 1016971.0, 1.0},
};

TEST(ChiSquareCdf, MatchesTheSeriesSummedToConvergenceUpToAMillionDegreesOfFreedom) {
  for (const auto& row : kCdfOracle) {
    SCOPED_TRACE(testing::Message() << "freedom " << row.freedom << " x " << row.x);
    EXPECT_NEAR(ChiSquareCdf(row.x, row.freedom), row.p, 4e-16 * row.p);
  }
}

// The x of P(freedom / 2, x / 2) = p, found at 50 digits (mpmath, Newton's steps on the series).
const struct {
  double p, freedom, x;
} kQuantileOracle[] = {
    {1e-10, 1, 0.000000000000000000015707963267948967337}, {0.05, 1, 0.0039321400000195231684},
    {0.5, 1, 0.45493642311957275194}, {0.95, 1, 3.8414588206941244691},
    {0.999, 1, 1.0827566170662730649e+1}, {1e-10, 10, 0.052331065631905410232},
    {0.05, 10, 3.9402991361190600947}, {0.5, 10, 9.3418177655919674406},
    {0.95, 10, 1.8307038053275144003e+1}, {0.999, 10, 2.9588298445074416426e+1},
    {1e-10, 1000, 7.4126807171935293902e+2}, {0.05, 1000, 9.2759436302097905077e+2},
    {0.5, 1000, 9.9933341240338096875e+2}, {0.95, 1000, 1.0746794488034409643e+3},
    {0.999, 1000, 1.1439170926196791705e+3}, {1e-10, 100000.0, 9.7181379818053887296e+4},
    {0.05, 100000.0, 9.9265537878160643346e+4}, {0.5, 100000.0, 9.9999333334123462559e+4},
    {0.95, 100000.0, 1.0073673617731899935e+5}, {0.999, 100000.0, 1.0138769553252945475e+5},
    {1e-10, 1000000.0, 9.9102999977428352289e+5}, {0.05, 1000000.0, 9.9767496327647381877e+5},
    {0.5, 1000000.0, 9.9999933333341234574e+5}, {0.95, 1000000.0, 1.0023273107812190613e+6},
    {0.999, 1000000.0, 1.0043759487461416933e+6},
};

TEST(ChiSquareQuantile, MatchesTheOracleUpToAMillionDegreesOfFreedom) {
  for (const auto& row : kQuantileOracle) {
    SCOPED_TRACE(testing::Message() << "p " << row.p << " freedom " << row.freedom);
    EXPECT_NEAR(ChiSquareQuantile(row.p, row.freedom), row.x, 1e-13 * row.x);
  }
}

// An MPFR number of kOracleBits bits, freed with its scope.
constexpr mpfr_prec_t kOracleBits = 320;

class TBig {
public:
  TBig() { mpfr_init2(value_, kOracleBits); }
  explicit TBig(double x) : TBig() { mpfr_set_d(value_, x, MPFR_RNDN); }
  ~TBig() { mpfr_clear(value_); }
  TBig(const TBig&) = delete;
  TBig& operator=(const TBig&) = delete;
  mpfr_ptr get() { return value_; }

private:
  mpfr_t value_;
};

// The oracle of the quantiles: P(a, y) (or Q(a, y) = 1 - P when `upper`) at 320 bits, from the power
// series y^a e^-y / Gamma(a + 1) (1 + y / (a + 1) + y^2 / ((a + 1)(a + 2)) + ...) summed until its
// terms fall below 2^-340 of the sum past their largest; the front factor through MPFR's own
// logarithms and log Gamma. At this precision the subtraction of Q holds every digit a double asks of a
// tail down to 1e-16, and the exponent range holds the smallest quantiles.
void OracleTail(TBig& a, TBig& y, bool upper, TBig& out) {
  TBig term(1.0), sum(1.0), denominator, front, scratch;
  mpfr_set(denominator.get(), a.get(), MPFR_RNDN);
  for (long n = 1;; ++n) {
    mpfr_add_ui(denominator.get(), denominator.get(), 1, MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), y.get(), MPFR_RNDN);
    mpfr_div(term.get(), term.get(), denominator.get(), MPFR_RNDN);
    mpfr_add(sum.get(), sum.get(), term.get(), MPFR_RNDN);
    // The terms grow while a + n < y; past that they only shrink.
    if (mpfr_cmp(denominator.get(), y.get()) > 0 && mpfr_get_exp(term.get()) < mpfr_get_exp(sum.get()) - 340) break;
  }
  mpfr_log(front.get(), y.get(), MPFR_RNDN);
  mpfr_mul(front.get(), front.get(), a.get(), MPFR_RNDN);
  mpfr_sub(front.get(), front.get(), y.get(), MPFR_RNDN);
  mpfr_add_ui(scratch.get(), a.get(), 1, MPFR_RNDN);
  mpfr_lngamma(scratch.get(), scratch.get(), MPFR_RNDN);
  mpfr_sub(front.get(), front.get(), scratch.get(), MPFR_RNDN);
  mpfr_exp(front.get(), front.get(), MPFR_RNDN);
  mpfr_mul(out.get(), front.get(), sum.get(), MPFR_RNDN);
  if (upper) mpfr_ui_sub(out.get(), 1, out.get(), MPFR_RNDN);
}

// Whether the distribution function at x = `end` (its own tail, the one near 0 for p) lies on `end`'s
// side of p: below it for the lower end of a bracket, above it for the upper end.
bool OracleSide(double end, double freedom, double p, bool upperEnd) {
  if (end <= 0) return !upperEnd;
  const bool upperTail = p > 0.5;
  TBig a(freedom), y(end), tail, target(upperTail ? 1.0 - p : p);
  mpfr_div_ui(a.get(), a.get(), 2, MPFR_RNDN);
  mpfr_div_ui(y.get(), y.get(), 2, MPFR_RNDN);
  OracleTail(a, y, upperTail, tail);
  // The upper tail falls as x grows.
  const int cmp = mpfr_cmp(tail.get(), target.get()) * (upperTail ? -1 : 1);
  return upperEnd ? cmp >= 0 : cmp <= 0;
}

// The quantile `x` is right when the true quantile lies within 1e-13 of it, or within the spacing of
// the doubles where they hold no more (subnormal quantiles): the distribution function is below p at
// the bracket's lower end and above it at the upper end, both judged by the oracle.
bool QuantileWithinTolerance(double x, double freedom, double p) {
  const double reach = std::max(1e-13 * x, std::numeric_limits<double>::denorm_min());
  return OracleSide(x - reach, freedom, p, /*upperEnd=*/false) && OracleSide(x + reach, freedom, p, /*upperEnd=*/true);
}

// Degrees of freedom from a thousandth (where most quantiles lie below the doubles) to ten million,
// and p across (0, 1) from a subnormal to the double nearest 1, against the oracle. Below 0.1 degrees
// of freedom every quantile under about 1e-154 used to come out as 0 (the bisection's midpoint
// underflowed); near p = 1 the lower tail hid the digits of 1 - p. Wrong answers are counted by family.
TEST(ChiSquareQuantile, MatchesTheOracleFromAThousandthToTenMillionDegreesOfFreedom) {
  const double freedoms[] = {1e-3, 2e-3, 5e-3, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.2, 0.5, 1,   2,
                             3,    5,    10,   30,   100,  1e3,  1e4,  1e5,  1e6, 3e6, 1e7};
  const double ps[] = {1e-310, 1e-300, 1e-200, 1e-100, 1e-50, 1e-30,    1e-20,     1e-10,
                       1e-7,   1e-4,   1e-3,   0.01,   0.05,  0.1,      0.25,      0.5,
                       0.75,   0.95,   0.99,   0.999,  1 - 1e-4, 1 - 1e-10, std::nextafter(1.0, 0.0)};
  const struct {
    const char* name;
    double below; // the family's degrees of freedom lie under this
  } families[] = {{"under 0.1", 0.1}, {"0.1 to 10", 10.0001}, {"10 to 10^4", 1e4 + 1}, {"10^4 to 10^7", 2e7}};
  int wrong[std::size(families)] = {}, cases[std::size(families)] = {}, subnormal = 0, underflow = 0;
  for (const double freedom : freedoms)
    for (const double p : ps) {
      SCOPED_TRACE(testing::Message() << "p " << p << " freedom " << freedom);
      const double x = ChiSquareQuantile(p, freedom);
      const bool right = x > 0 && QuantileWithinTolerance(x, freedom, p);
      EXPECT_TRUE(right) << x;
      std::size_t family = 0;
      while (freedom >= families[family].below) ++family;
      ++cases[family];
      wrong[family] += right ? 0 : 1;
      subnormal += x < std::numeric_limits<double>::min() ? 1 : 0;
      underflow += x == std::numeric_limits<double>::denorm_min() ? 1 : 0;
    }
  for (std::size_t i = 0; i < std::size(families); ++i)
    std::printf("degrees of freedom %-12s %d of %d quantiles wrong\n", families[i].name, wrong[i], cases[i]);
  std::printf("%d quantiles below the smallest normal double, %d of them below the smallest double\n", subnormal,
              underflow);
  // The sweep reaches both: a test of the subnormal answers that would meet none proves nothing.
  EXPECT_GT(subnormal - underflow, 0);
  EXPECT_GT(underflow, 0);
}

// The quantiles under 1e-180 that came out as 0, in closed form: for few degrees of freedom and small x,
// P(a, y) = y^a / Gamma(a + 1) to far below the doubles' precision, so y = (p Gamma(a + 1))^(1 / a). The
// last is subnormal, held to the doubles' spacing there.
TEST(ChiSquareQuantile, TheSmallQuantilesOfFewDegreesOfFreedomAreTheirValuesNotZero) {
  for (const auto& [p, freedom] : {std::pair{1e-10, 0.09}, std::pair{1e-5, 0.05}, std::pair{0.3, 0.004},
                                   std::pair{1e-8, 0.05}}) {
    SCOPED_TRACE(testing::Message() << "p " << p << " freedom " << freedom);
    const long double a = freedom / 2.0L;
    const double expected = static_cast<double>(2 * std::pow(p * std::tgamma(a + 1), 1 / a));
    ASSERT_LT(expected, 1e-180);
    EXPECT_NEAR(ChiSquareQuantile(p, freedom), expected,
                std::max(1e-12 * expected, std::numeric_limits<double>::denorm_min()));
  }
  // 2 (0.5 Gamma(1.0005))^2000, about 1e-602: the least positive double stands for it.
  EXPECT_EQ(ChiSquareQuantile(0.5, 0.001), std::numeric_limits<double>::denorm_min());
}

// Ten million degrees of freedom are the most taken; beyond, the answer is NaN rather than a guess.
TEST(ChiSquareCdf, TenMillionDegreesOfFreedomAreTheMostTaken) {
  EXPECT_NEAR(ChiSquareCdf(kMaxChiSquareFreedom, kMaxChiSquareFreedom), 0.5, 1e-3);
  EXPECT_NEAR(ChiSquareCdf(ChiSquareQuantile(0.95, kMaxChiSquareFreedom), kMaxChiSquareFreedom), 0.95, 1e-12);
  EXPECT_TRUE(std::isnan(ChiSquareCdf(2e7, std::nextafter(kMaxChiSquareFreedom, 1e300))));
  EXPECT_TRUE(std::isnan(ChiSquareQuantile(0.5, 1e8)));
}

TEST(ChiSquareQuantile, AnswersTheEndsAndRefusesWhatIsNoDistribution) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ChiSquareQuantile(0.0, 3), 0.0);
  EXPECT_EQ(ChiSquareQuantile(1.0, 3), kInfinity);
  EXPECT_EQ(ChiSquareCdf(0.0, 3), 0.0);
  EXPECT_EQ(ChiSquareCdf(-1.0, 3), 0.0);
  EXPECT_EQ(ChiSquareCdf(kInfinity, 3), 1.0);
  for (const double freedom : {0.0, -1.0, kInfinity, kNaN}) {
    SCOPED_TRACE(freedom);
    EXPECT_TRUE(std::isnan(ChiSquareCdf(1.0, freedom)));
    EXPECT_TRUE(std::isnan(ChiSquareQuantile(0.5, freedom)));
  }
  for (const double p : {-0.1, 1.1, kNaN}) EXPECT_TRUE(std::isnan(ChiSquareQuantile(p, 3))) << p;
  EXPECT_TRUE(std::isnan(ChiSquareCdf(kNaN, 3)));
}

}  // namespace
}  // namespace StatLib
