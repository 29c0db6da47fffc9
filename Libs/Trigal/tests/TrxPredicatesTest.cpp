// The predicates against an exact rational oracle (GMP): every sign must match, however close to
// degenerate the input. Inputs are doubles, so the oracle sees exactly what the predicates see.
#include "Trigal/TrxPredicates.h"

#include "Trigal/TrxInCircleFixed.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Fundal::T_POINT2D;
using namespace Trigal;

struct P3 {
  double x, y, z;
};

int Sign(const mpq_class& v) { return sgn(v); }
int Sign(long double v) { return v > 0.0L ? 1 : (v < 0.0L ? -1 : 0); }

mpq_class Q(double v) { return mpq_class(v); }

int ExactOrient2d(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return Sign((Q(a.x) - Q(c.x)) * (Q(b.y) - Q(c.y)) - (Q(a.y) - Q(c.y)) * (Q(b.x) - Q(c.x)));
}

int ExactInCircle(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c,
                  const T_POINT2D& d) {
  const mpq_class adx = Q(a.x) - Q(d.x), ady = Q(a.y) - Q(d.y);
  const mpq_class bdx = Q(b.x) - Q(d.x), bdy = Q(b.y) - Q(d.y);
  const mpq_class cdx = Q(c.x) - Q(d.x), cdy = Q(c.y) - Q(d.y);
  return Sign((adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
              (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
              (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady));
}

mpq_class Det3(const mpq_class m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

int ExactOrient3d(const P3& a, const P3& b, const P3& c, const P3& d) {
  const P3* p[3] = {&a, &b, &c};
  mpq_class m[3][3];
  for (int i = 0; i < 3; ++i) {
    m[i][0] = Q(p[i]->x) - Q(d.x);
    m[i][1] = Q(p[i]->y) - Q(d.y);
    m[i][2] = Q(p[i]->z) - Q(d.z);
  }
  return Sign(Det3(m));
}

int ExactInSphere(const P3& a, const P3& b, const P3& c, const P3& d, const P3& e) {
  const P3* p[4] = {&a, &b, &c, &d};
  mpq_class rows[4][4];
  for (int i = 0; i < 4; ++i) {
    rows[i][0] = Q(p[i]->x) - Q(e.x);
    rows[i][1] = Q(p[i]->y) - Q(e.y);
    rows[i][2] = Q(p[i]->z) - Q(e.z);
    rows[i][3] = rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2];
  }
  mpq_class det = 0;
  for (int col = 0; col < 4; ++col) {
    mpq_class minor[3][3];
    for (int r = 1; r < 4; ++r)
      for (int c = 0, k = 0; c < 4; ++c)
        if (c != col)
          minor[r - 1][k++] = rows[r][c];
    const mpq_class term = rows[0][col] * Det3(minor);
    det += (col % 2 == 0) ? term : mpq_class(-term);
  }
  return Sign(det);
}

struct W2 {
  long double v[2];
  explicit W2(const T_POINT2D& p) : v{p.x, p.y} {}
};
struct W3 {
  long double v[3];
  explicit W3(const P3& p) : v{p.x, p.y, p.z} {}
};

// A magnitude bound far beyond any real one: the adaptive routines then never stop early, so
// every one of their stages runs.
const long double kHugeBound = std::ldexp(1.0L, 16000);

// Every exact variant of orient2d: the entry, all adaptive stages, exact and slow.
void ExpectOrient2dSigns(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, int exact) {
  const W2 wa(a), wb(b), wc(c);
  EXPECT_EQ(Sign(orient2d(wa.v, wb.v, wc.v)), exact);
  EXPECT_EQ(Sign(orient2dadapt(wa.v, wb.v, wc.v, kHugeBound)), exact);
  EXPECT_EQ(Sign(orient2dexact(wa.v, wb.v, wc.v)), exact);
  EXPECT_EQ(Sign(orient2dslow(wa.v, wb.v, wc.v)), exact);
}

void ExpectInCircleSigns(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c,
                         const T_POINT2D& d, int exact) {
  const W2 wa(a), wb(b), wc(c), wd(d);
  EXPECT_EQ(Sign(incircle(wa.v, wb.v, wc.v, wd.v)), exact);
  EXPECT_EQ(Sign(incircleadapt(wa.v, wb.v, wc.v, wd.v, kHugeBound)), exact);
  EXPECT_EQ(Sign(incircleexact(wa.v, wb.v, wc.v, wd.v)), exact);
  EXPECT_EQ(Sign(incircleslow(wa.v, wb.v, wc.v, wd.v)), exact);
}

double Ulps(double v, int n) {
  for (; n > 0; --n)
    v = std::nextafter(v, INFINITY);
  for (; n < 0; ++n)
    v = std::nextafter(v, -INFINITY);
  return v;
}


// -- The inline entries against the library's own predicates ---------------------------------
// PtOrientation and InCircleTest decide in the header where plain double arithmetic can; they must
// answer exactly what orient2d (its value, rounded as before) and incircle (its sign) answer.

// Points of awkward kinds: random, nearly collinear and nearly cocircular at magnitudes across the
// whole double range (around the limits where the plain evaluation may over- or underflow and the
// in-circle test changes arithmetic), products near the largest double, zeros, infinities, NaN.
std::vector<T_POINT2D> AwkwardPoints() {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  std::vector<T_POINT2D> pts;
  for (const int e : {-1074, -1060, -1022, -900, -600, -400, -300, -152, -150, -148, -60, 0, 60, 148, 150,
                      152, 300, 400, 509, 511, 600, 900, 1000, 1023}) {
    for (int k = 0; k < 24; ++k) {
      const double s = std::ldexp(1.0, e);
      const T_POINT2D a{unit(rng) * s, unit(rng) * s};
      pts.push_back(a);
      pts.push_back({Ulps(-a.x, nudge(rng)), Ulps(-a.y, nudge(rng))});  // through the origin
      pts.push_back({Ulps(a.x / 2, nudge(rng)), Ulps(a.y / 2, nudge(rng))});
      pts.push_back({0, Ulps(s, nudge(rng))});
      pts.push_back({unit(rng) * s * 0x1p-40, unit(rng) * s});  // one coordinate far smaller
    }
  }
  for (const double big : {1.2e154, 1.34e154, 1.35e154, 1.5e154, 9e307, DBL_MAX})
    for (int k = 0; k < 4; ++k) pts.push_back({big * unit(rng), big * unit(rng)});
  const double inf = HUGE_VAL;
  for (const T_POINT2D p : {T_POINT2D{0, 0}, T_POINT2D{inf, 0}, T_POINT2D{0, -inf}, T_POINT2D{NAN, 1},
                            T_POINT2D{1, NAN}, T_POINT2D{DBL_MIN, 0}, T_POINT2D{0, 4.9e-324}})
    pts.push_back(p);
  return pts;
}

bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// orient2d's value as PtOrientation has always answered it.
double Orient2dRounded(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  const long double v = orient2d(W2(a).v, W2(b).v, W2(c).v);
  return v > DBL_MAX ? HUGE_VAL : (v < -DBL_MAX ? -HUGE_VAL : static_cast<double>(v));
}

TEST(PtOrientation, AnswersOrient2dsValueRoundedToDouble) {
  const std::vector<T_POINT2D> pts = AwkwardPoints();
  std::mt19937_64 rng(32);
  long differ = 0, signsDiffer = 0;
  // The sign is orient2d's own, also where the value rounds to 0 below the double range.
  const auto check = [&](const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
    const double expected = Orient2dRounded(a, b, c);
    differ += !SameDouble(PtOrientation(&a, &b, &c), expected);
    signsDiffer += PtOrientationSign(&a, &b, &c) != Sign(orient2d(W2(a).v, W2(b).v, W2(c).v));
  };
  // Neighbours in the list share a construction (nearly collinear triples); random triples mix
  // magnitudes.
  for (size_t i = 0; i + 2 < pts.size(); ++i) check(pts[i], pts[i + 1], pts[i + 2]);
  for (int n = 0; n < 200000; ++n) check(pts[rng() % pts.size()], pts[rng() % pts.size()], pts[rng() % pts.size()]);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(signsDiffer, 0);
}

// Quadruples of one circle: Pythagorean points of radius 5 * 13 * 17 scaled by 2^scale about a
// centre of magnitude 2^offset, the fourth point nudged by a few ulps or not at all.
std::vector<T_POINT2D> CircleQuadruples(int scale, int offset, std::mt19937_64& rng) {
  const long r = 5 * 13 * 17;
  std::vector<T_POINT2D> on;
  for (long x = -r; x <= r; ++x) {
    const long y = std::lround(std::sqrt(static_cast<double>(r * r - x * x)));
    if (y * y == r * r - x * x) {
      on.push_back({double(x), double(y)});
      on.push_back({double(x), double(-y)});
    }
  }
  std::uniform_int_distribution<int> nudge(-2, 2);
  const double cx = std::ldexp(1.0, offset), cy = -std::ldexp(0.75, offset);
  std::vector<T_POINT2D> quads;
  for (int q = 0; q < 300; ++q)
    for (int k = 0; k < 4; ++k) {
      const T_POINT2D& p = on[rng() % on.size()];
      T_POINT2D v{cx + std::ldexp(p.x, scale), cy + std::ldexp(p.y, scale)};
      if (k == 3 && q % 2 == 1) v = {Ulps(v.x, nudge(rng)), Ulps(v.y, nudge(rng))};
      quads.push_back(v);
    }
  return quads;
}

TEST(InCircleTest, AnswersIncirclesSignEverywhere) {
  std::mt19937_64 rng(33);
  long differ = 0;
  const auto check = [&](const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d) {
    const int expected = incircle(W2(a).v, W2(b).v, W2(c).v, W2(d).v) > 0.0L ? 0 : 1;
    differ += InCircleTest(&a, &b, &c, &d) != expected;
  };
  // Exactly and nearly cocircular, with exact and inexact differences, at scales inside and just
  // beyond the range where the sign is found in double.
  for (const auto& [scale, offset] : {std::pair{0, 30}, std::pair{-20, 0}, std::pair{-40, 20}, std::pair{100, 140},
                                     std::pair{120, 149}, std::pair{125, 151}, std::pair{-170, -140},
                                     std::pair{-170, -152}, std::pair{-300, -280}, std::pair{400, 430}}) {
    const std::vector<T_POINT2D> quads = CircleQuadruples(scale, offset, rng);
    for (size_t i = 0; i + 3 < quads.size(); i += 4) check(quads[i], quads[i + 1], quads[i + 2], quads[i + 3]);
  }
  const std::vector<T_POINT2D> pts = AwkwardPoints();
  for (int n = 0; n < 20000; ++n)
    check(pts[rng() % pts.size()], pts[rng() % pts.size()], pts[rng() % pts.size()], pts[rng() % pts.size()]);
  for (size_t i = 0; i + 3 < pts.size(); ++i) check(pts[i], pts[i + 1], pts[i + 2], pts[i + 3]);
  EXPECT_EQ(differ, 0);
}

// -- Bounds -----------------------------------------------------------------------------

TEST(InitPredicateBounds, MeasuresTheExtendedFormat) {
  const long double eps = std::ldexp(1.0L, -64);
  const TPredicateBounds& b = PredicateBounds();
  EXPECT_EQ(b.splitter, std::ldexp(1.0L, 32) + 1.0L);
  EXPECT_EQ(b.resultErrBound, (3.0L + 8.0L * eps) * eps);
  EXPECT_EQ(b.ccwErrBoundA, (3.0L + 16.0L * eps) * eps);
  EXPECT_EQ(b.iccErrBoundC, (44.0L + 576.0L * eps) * eps * eps);
  EXPECT_EQ(b.ispErrBoundB, (5.0L + 72.0L * eps) * eps);
}

// -- Point tests --------------------------------------------------------------------------

TEST(PtOrientation, CollinearAndCoincidentPointsGiveExactlyZero) {
  const T_POINT2D cases[][3] = {{{0, 0}, {1, 1}, {2, 2}},
                                {{0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}},
                                {{1, 2}, {1, 2}, {5, -3}},
                                {{4, 4}, {4, 4}, {4, 4}},
                                {{-1e150, 3}, {0, 3}, {1e150, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0].x << "," << c[0].y << " " << c[2].x);
    EXPECT_EQ(PtOrientation(&c[0], &c[1], &c[2]), 0.0);
    EXPECT_EQ(PtOrientationSign(&c[0], &c[1], &c[2]), 0);
  }
}

TEST(PtOrientation, CounterclockwiseIsPositiveAndTwiceTheArea) {
  const T_POINT2D a{0, 0}, b{2, 0}, c{0, 3};
  EXPECT_EQ(PtOrientation(&a, &b, &c), 6.0);
  EXPECT_EQ(PtOrientation(&b, &a, &c), -6.0);
  EXPECT_EQ(PtOrientationSign(&a, &b, &c), 1);
  // Beyond the double range: an infinity of the right sign.
  const T_POINT2D far1{-1e300, 0}, far2{1e300, 0}, far3{0, 1e300};
  EXPECT_EQ(PtOrientation(&far1, &far2, &far3), HUGE_VAL);
  EXPECT_EQ(PtOrientation(&far2, &far1, &far3), -HUGE_VAL);
}

// Points a few denormals apart: the determinant lies below the double range, where its rounding to
// double is 0, and the sign is still the exact one, in every order of the points. The first row is
// three corners of a TIN stream whose loader once refused what its writer wrote: the sign came out 0.
TEST(PtOrientationSign, IsExactWhereTheDeterminantLiesBelowTheDoubleRange) {
  const T_POINT2D cases[][3] = {{{8.156e-320, 2.418364423971566e-82},
                                 {1.618954e-318, 4.172013484701003e-309},
                                 {0.0, 8.344026970580806e-309}},
                                {{0, 0}, {4.9e-324, 0}, {0, 4.9e-324}},
                                {{1e-300, 1e-300}, {2e-300, 3e-300}, {-5e-310, 1e-310}},
                                {{1e-310, 0}, {3e-310, 1e-310}, {5e-310, 2e-310}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0].x << "," << c[0].y);
    const int exact = ExactOrient2d(c[0], c[1], c[2]);
    EXPECT_EQ(PtOrientationSign(&c[0], &c[1], &c[2]), exact);
    EXPECT_EQ(PtOrientationSign(&c[1], &c[2], &c[0]), exact);
    EXPECT_EQ(PtOrientationSign(&c[1], &c[0], &c[2]), -exact);
    EXPECT_EQ(PtOrientationSign(&c[2], &c[1], &c[0]), -exact);
  }
  EXPECT_NE(ExactOrient2d(cases[0][0], cases[0][1], cases[0][2]), 0);
}

TEST(PtOrientationSign, ToleranceBandIsClosedAndSymmetric) {
  struct Case {
    double v, tol;
    int sign;
  };
  const Case cases[] = {{0.5, 0.5, 0},  {-0.5, 0.5, 0}, {0.5, -0.5, 0}, {0.51, -0.5, 1},
                        {-0.51, 0.5, -1}, {1e-300, 0, 1}, {-1e-300, 0, -1}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " tol " << c.tol);
    EXPECT_EQ(PtOrientationSign(c.v, c.tol), c.sign);
    if (c.tol == 0) {
      EXPECT_EQ(PtOrientationSign(c.v), c.sign);
    }
  }
  const T_POINT2D a{0, 0}, b{1, 0}, c{0, 1e-9};  // orientation 1e-9, inside the 1e-8 band
  EXPECT_EQ(PtOrientationSign(&a, &b, &c, 1e-8), 0);
  EXPECT_EQ(PtOrientationSign(&a, &b, &c), 1);
}

TEST(InCircleTest, AnswersZeroOnlyStrictlyInsideACounterclockwiseCircle) {
  const T_POINT2D a{1, 0}, b{0, 1}, c{-1, 0}, centre{0, 0}, far{3, 3}, onCircle{0, -1};
  EXPECT_EQ(InCircleTest(&a, &b, &c, &centre), 0);
  EXPECT_EQ(InCircleTest(&c, &b, &a, &centre), 1);  // clockwise: the centre is "outside"
  EXPECT_EQ(InCircleTest(&c, &b, &a, &far), 0);
  EXPECT_EQ(InCircleTest(&a, &b, &c, &far), 1);
  EXPECT_EQ(InCircleTest(&a, &b, &c, &onCircle), 1);
  EXPECT_EQ(InCircleTest(&a, &b, &c, &a), 1);
  EXPECT_EQ(InCircleTest(&a, &b, &c, &b), 1);
}

// -- Exactness oracle ----------------------------------------------------------------------

// Points a few ulps apart around (0.5, 0.5), tested against the line through (12, 12) and
// (24, 24) scaled by 2^12: far enough that the plain extended evaluation gets many signs wrong.
TEST(Orient2dExactness, UlpGridNearALineMatchesTheOracle) {
  const T_POINT2D q{12 * 4096.0, 12 * 4096.0}, r{24 * 4096.0, 24 * 4096.0};
  int mismatches = 0, plainWrong = 0;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      const T_POINT2D p{Ulps(0.5, i - 128), Ulps(0.5, j - 128)};
      const int exact = ExactOrient2d(p, q, r);
      mismatches += Sign(orient2d(W2(p).v, W2(q).v, W2(r).v)) != exact;
      mismatches += PtOrientationSign(&p, &q, &r) != exact;
      plainWrong += Sign(orient2dfast(W2(p).v, W2(q).v, W2(r).v)) != exact;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(plainWrong, 1000);  // the grid really is beyond plain arithmetic
  // The variants on a sample of the same grid.
  for (int i = 0; i < 256; i += 17)
    for (int j = 0; j < 256; j += 13) {
      const T_POINT2D p{Ulps(0.5, i - 128), Ulps(0.5, j - 128)};
      ExpectOrient2dSigns(p, q, r, ExactOrient2d(p, q, r));
    }
}

// The power of two nearest the parameter's magnitude, so that scaled integers stay exact.
class MagnitudeTest : public ::testing::TestWithParam<double> {
protected:
  double Scale() const { return std::ldexp(1.0, std::ilogb(GetParam())); }
};

// Two points far out (2^20 times the scale) on either side of a line through the scale's
// neighbourhood, and a third point near that line at the scale's magnitude, nudged by ulps.
TEST_P(MagnitudeTest, NearlyCollinearPointsMatchTheOracle) {
  const double scale = Scale();
  std::mt19937_64 rng(20260101);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-3, 3);
  int mismatches = 0, plainWrong = 0;
  for (int n = 0; n < 400; ++n) {
    const T_POINT2D a{std::ldexp(unit(rng) * scale, 20), std::ldexp(unit(rng) * scale, 20)};
    const T_POINT2D b{-a.x + unit(rng) * scale, -a.y + unit(rng) * scale};
    // The point of the line at t, computed exactly and only then rounded to double.
    const mpq_class t = mpq_class(0.5) + mpq_class(std::ldexp(unit(rng), -21));
    const double cx = mpq_class(Q(a.x) + t * (Q(b.x) - Q(a.x))).get_d();
    const double cy = mpq_class(Q(a.y) + t * (Q(b.y) - Q(a.y))).get_d();
    const T_POINT2D c{Ulps(cx, nudge(rng)), Ulps(cy, nudge(rng))};
    const int exact = ExactOrient2d(a, b, c);
    mismatches += Sign(orient2d(W2(a).v, W2(b).v, W2(c).v)) != exact;
    plainWrong += Sign(orient2dfast(W2(a).v, W2(b).v, W2(c).v)) != exact;
    // Also where the determinant lies below the double range (at 1e-150 it does).
    mismatches += PtOrientationSign(&a, &b, &c) != exact;
    if (n % 8 == 0)
      ExpectOrient2dSigns(a, b, c, exact);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(plainWrong, 0);
}

// Three exact points of a large circle through the origin (Pythagorean points of radius 25m)
// and a fourth one near the circle close to the origin, at the scale's magnitude.
TEST_P(MagnitudeTest, NearlyCocircularPointsMatchTheOracle) {
  const double scale = Scale();
  const double m = scale * 256, radius = 25 * m;
  const T_POINT2D ring[] = {{24 * m, 32 * m}, {-20 * m, 40 * m}, {7 * m, 49 * m},
                            {-15 * m, 5 * m},  {25 * m, 25 * m},  {-24 * m, 18 * m}};
  std::mt19937_64 rng(777);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2), pick(0, 5);
  int mismatches = 0, plainWrong = 0;
  for (int n = 0; n < 300; ++n) {
    const int i = pick(rng), j = (i + 1 + pick(rng) % 5) % 6;
    int k = (j + 1) % 6;
    if (k == i)
      k = (k + 1) % 6;
    const double x = unit(rng) * scale;
    const double q = x / radius;  // the circle's height there, scaled to stay in range
    const double y = x * q / 2 * (1 + q * q / 4);
    const T_POINT2D d{x, Ulps(y, nudge(rng))};
    const T_POINT2D &a = ring[i], &b = ring[j], &c = ring[k];
    const int exact = ExactInCircle(a, b, c, d);
    mismatches += Sign(incircle(W2(a).v, W2(b).v, W2(c).v, W2(d).v)) != exact;
    mismatches += InCircleTest(&a, &b, &c, &d) != (exact > 0 ? 0 : 1);
    plainWrong += Sign(incirclefast(W2(a).v, W2(b).v, W2(c).v, W2(d).v)) != exact;
    if (n % 10 == 0)
      ExpectInCircleSigns(a, b, c, d, exact);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(plainWrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, MagnitudeTest, ::testing::Values(1e-150, 1.0, 1e150));

TEST(InCircleExactness, ExactlyCocircularIntegerPointsGiveZero) {
  // Points of the circle of radius 65 around (7, -3): 65^2 = 16^2 + 63^2 = 25^2 + 60^2 = ...
  const T_POINT2D ring[] = {{7 + 65, -3},      {7 + 16, -3 + 63}, {7 - 25, -3 + 60},
                            {7 - 63, -3 - 16}, {7 + 33, -3 - 56}, {7 + 39, -3 + 52}};
  for (int i = 0; i < 6; ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % 6];
    const T_POINT2D& c = ring[(i + 3) % 6];
    const T_POINT2D& d = ring[(i + 4) % 6];
    SCOPED_TRACE(i);
    ExpectInCircleSigns(a, b, c, d, 0);
    EXPECT_EQ(InCircleTest(&a, &b, &c, &d), 1);
  }
}

// Swapping two points reverses the sign, a cyclic rotation keeps it, on inputs so close to
// degenerate that only the adaptive stages decide: a segment far out and a point near its line
// close to the origin; a large circle through the origin and a point near it there.
TEST(PredicateSymmetry, SwapsReverseAndRotationsKeepTheSign) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  const double m = 256, radius = 25 * m;
  const T_POINT2D e{24 * m, 32 * m}, f{-20 * m, 40 * m}, g{7 * m, 49 * m};
  int mismatches = 0;
  for (int n = 0; n < 300; ++n) {
    const T_POINT2D a{std::ldexp(unit(rng), 20), std::ldexp(unit(rng), 20)};
    const T_POINT2D b{-a.x + unit(rng), -a.y + unit(rng)};
    const T_POINT2D c{Ulps((a.x + b.x) / 2, nudge(rng)), Ulps((a.y + b.y) / 2, nudge(rng))};
    const int s = PtOrientationSign(&a, &b, &c);
    mismatches += s != ExactOrient2d(a, b, c);
    mismatches += PtOrientationSign(&b, &c, &a) != s;
    mismatches += PtOrientationSign(&c, &a, &b) != s;
    mismatches += PtOrientationSign(&b, &a, &c) != -s;
    mismatches += PtOrientationSign(&a, &c, &b) != -s;
    mismatches += PtOrientationSign(&c, &b, &a) != -s;

    const double x = unit(rng), q = x / radius;
    const T_POINT2D d{x, Ulps(x * q / 2 * (1 + q * q / 4), nudge(rng))};
    const W2 wd(d), we(e), wf(f), wg(g);
    const int ic = Sign(incircle(we.v, wf.v, wg.v, wd.v));
    mismatches += ic != ExactInCircle(e, f, g, d);
    mismatches += Sign(incircle(wf.v, wg.v, we.v, wd.v)) != ic;
    mismatches += Sign(incircle(wg.v, we.v, wf.v, wd.v)) != ic;
    mismatches += Sign(incircle(wf.v, we.v, wg.v, wd.v)) != -ic;
    mismatches += Sign(incircle(we.v, wg.v, wf.v, wd.v)) != -ic;
    mismatches += Sign(incircle(wd.v, wf.v, wg.v, we.v)) != -ic;
  }
  EXPECT_EQ(mismatches, 0);
}

// The space predicates, nothing in the system calls them, checked the same way: points near a
// plane and near a sphere, every exact variant against the oracle.
TEST(SpacePredicates, NearlyCoplanarAndCosphericalPointsMatchTheOracle) {
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  for (int n = 0; n < 60; ++n) {
    SCOPED_TRACE(n);
    const double scale = n % 3 == 0 ? 1e-100 : (n % 3 == 1 ? 1.0 : 1e100);
    const P3 a{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale};
    const P3 b{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale};
    const P3 c{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale};
    const double s = unit(rng), t = unit(rng);
    const P3 d{Ulps(a.x + s * (b.x - a.x) + t * (c.x - a.x), nudge(rng)),
               Ulps(a.y + s * (b.y - a.y) + t * (c.y - a.y), nudge(rng)),
               Ulps(a.z + s * (b.z - a.z) + t * (c.z - a.z), nudge(rng))};
    const W3 wa(a), wb(b), wc(c), wd(d);
    const int o3 = ExactOrient3d(a, b, c, d);
    EXPECT_EQ(Sign(orient3d(wa.v, wb.v, wc.v, wd.v)), o3);
    EXPECT_EQ(Sign(orient3dadapt(wa.v, wb.v, wc.v, wd.v, kHugeBound)), o3);
    EXPECT_EQ(Sign(orient3dexact(wa.v, wb.v, wc.v, wd.v)), o3);
    EXPECT_EQ(Sign(orient3dslow(wa.v, wb.v, wc.v, wd.v)), o3);

    P3 sphere[5];
    for (P3& p : sphere) {
      const double u = unit(rng) * M_PI, v = unit(rng) * M_PI;
      p = {scale * std::cos(u) * std::cos(v), scale * std::sin(u) * std::cos(v),
           scale * std::sin(v)};
    }
    sphere[4] = {Ulps(sphere[4].x, nudge(rng)), sphere[4].y, Ulps(sphere[4].z, nudge(rng))};
    W3 w[5] = {W3(sphere[0]), W3(sphere[1]), W3(sphere[2]), W3(sphere[3]), W3(sphere[4])};
    const int is = ExactInSphere(sphere[0], sphere[1], sphere[2], sphere[3], sphere[4]);
    EXPECT_EQ(Sign(insphere(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), is);
    EXPECT_EQ(Sign(insphereadapt(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v, kHugeBound)), is);
    EXPECT_EQ(Sign(insphereexact(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), is);
    if (n % 6 == 0) {
      EXPECT_EQ(Sign(insphereslow(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), is);
    }
  }
}

// Exactly degenerate inputs whose coordinate differences are not exact in the working format
// (they span more than 64 bits): only the last, exact stage of each adaptive routine can decide
// them, and every term of it must cancel.
TEST(AdaptiveStages, ExactDegeneraciesWithInexactDifferencesGiveZero) {
  // Points (t, 3t) with dense 51-bit t at scales 2^-20, 2^0 and 2^43: the differences need
  // more than 64 bits and their x and y tails are not in proportion, so no term cancels alone.
  std::mt19937_64 rng(8);
  const auto dense = [&](int scale) {
    return std::ldexp(static_cast<double>(rng() >> 13), scale - 51);
  };
  for (int n = 0; n < 20; ++n) {
    const double ta = dense(-20), tb = dense(43), tc = -dense(0);
    const T_POINT2D a{ta, 3 * ta}, b{tb, 3 * tb}, c{tc, 3 * tc};
    SCOPED_TRACE(n);
    const T_POINT2D* pts[3] = {&a, &b, &c};
    int order[3] = {0, 1, 2};
    do {
      ExpectOrient2dSigns(*pts[order[0]], *pts[order[1]], *pts[order[2]], 0);
    } while (std::next_permutation(order, order + 3));
    const T_POINT2D nudged{a.x, Ulps(a.y, n % 2 == 0 ? 1 : -1)};
    ExpectOrient2dSigns(nudged, b, c, ExactOrient2d(nudged, b, c));
  }
  // The circle through the origin with centre (a, 0) holds (2^s, +-2^(s+m)) and
  // (2^(2m+s), +-2^(s+m)) for every m: powers of two far apart in scale.
  for (int m = 34; m < 44; ++m) {
    const int s = -20;
    const T_POINT2D ring[5] = {{std::ldexp(1.0, s), std::ldexp(1.0, s + m)},
                               {std::ldexp(1.0, 2 * m + s), std::ldexp(1.0, s + m)},
                               {std::ldexp(1.0, 2 * m + s), -std::ldexp(1.0, s + m)},
                               {std::ldexp(1.0, s), -std::ldexp(1.0, s + m)},
                               {0.0, 0.0}};
    SCOPED_TRACE(m);
    T_POINT2D turned[5];  // the same ring turned by a quarter: the y differences are inexact
    for (int i = 0; i < 5; ++i)
      turned[i] = {-ring[i].y, ring[i].x};
    for (int i = 0; i < 5; ++i) {
      ExpectInCircleSigns(ring[i], ring[(i + 1) % 5], ring[(i + 2) % 5], ring[(i + 3) % 5], 0);
      ExpectInCircleSigns(turned[i], turned[(i + 2) % 5], turned[(i + 1) % 5],
                          turned[(i + 4) % 5], 0);
    }
    const T_POINT2D nudged{ring[4].x, std::ldexp(1.0, -60)};
    ExpectInCircleSigns(ring[0], ring[1], ring[2], nudged,
                        ExactInCircle(ring[0], ring[1], ring[2], nudged));
  }
  // The same in space: points (x, y, 3x + 5y) of dense 48-bit x, y at scales far apart, and a
  // sphere through the origin.
  const auto onPlane = [&](int scale) {
    const double x = std::ldexp(static_cast<double>(rng() >> 16), scale - 48);
    const double y = std::ldexp(static_cast<double>(rng() >> 16), scale - 48);
    return P3{x, y, 3 * x + 5 * y};
  };
  for (int k = 0; k < 6; ++k) {
    const P3 p[4] = {onPlane(-30), onPlane(40), onPlane(2), onPlane(-5)};
    const W3 w[4] = {W3(p[0]), W3(p[1]), W3(p[2]), W3(p[3])};
    SCOPED_TRACE(k);
    int o[4] = {0, 1, 2, 3};
    do {
      EXPECT_EQ(Sign(orient3d(w[o[0]].v, w[o[1]].v, w[o[2]].v, w[o[3]].v)), 0);
      EXPECT_EQ(Sign(orient3dadapt(w[o[0]].v, w[o[1]].v, w[o[2]].v, w[o[3]].v, kHugeBound)), 0);
    } while (std::next_permutation(o, o + 4));
    EXPECT_EQ(Sign(orient3dexact(w[0].v, w[1].v, w[2].v, w[3].v)), 0);
    EXPECT_EQ(Sign(orient3dslow(w[0].v, w[1].v, w[2].v, w[3].v)), 0);
  }
  for (int m = 30; m < 40; m += 3) {
    const int s = -15;
    const double lo = std::ldexp(1.0, s), hi = std::ldexp(1.0, 2 * m + s);
    const double h = std::ldexp(1.0, s + m);
    const P3 p[5] = {{lo, h, 0}, {hi, h, 0}, {lo, 0, h}, {lo, -h, 0}, {hi, 0, -h}};
    const W3 w[5] = {W3(p[0]), W3(p[1]), W3(p[2]), W3(p[3]), W3(p[4])};
    SCOPED_TRACE(m);
    EXPECT_EQ(Sign(insphere(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), 0);
    EXPECT_EQ(Sign(insphereexact(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), 0);
    EXPECT_EQ(Sign(insphereslow(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v)), 0);
  }
}

// -- The integer stage of InCircleTest ---------------------------------------------------------

// Points whose eight coordinates span exactly `bits` bits above 2^low: random integers of up to 53
// bits placed anywhere in the span, with 2^low and 2^(low + bits - 1) among them.
std::vector<T_POINT2D> SpanningPoints(std::mt19937_64& rng, int bits, int low) {
  std::vector<double> c(8);
  for (double& v : c) {
    const int width = std::min(bits, 53);
    const auto k = static_cast<int64_t>(rng() >> (64 - width));
    const int shift = static_cast<int>(rng() % uint64_t(bits - width + 1));
    v = std::ldexp(static_cast<double>(rng() % 2 ? -k : k), low + shift);
  }
  const uint64_t lowest = rng() % 8, highest = (lowest + 1 + rng() % 7) % 8;
  c[lowest] = std::ldexp(1.0, low);
  c[highest] = -std::ldexp(1.0, low + bits - 1);
  return {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
}

TEST(InCircleSignFixed, MatchesTheOracleWithinItsWidthAndDeclinesBeyond) {
  std::mt19937_64 rng(59);
  // Widths about the one-limb and two-limb limits, at exponents from the subnormal range up.
  const int widths[] = {1, 2, 30, 53, 59, 60, 61, 62, 90, 121, 122, 123, 124, 300};
  const int lows[] = {-1074, -1060, -200, -60, 0, 40, 700};
  int mismatches = 0, declined = 0, taken = 0;
  for (const int bits : widths) {
    for (const int low : lows) {
      for (int n = 0; n < 40; ++n) {
        const std::vector<T_POINT2D> p = SpanningPoints(rng, bits, low);
        int sign = 2;
        if (!detail::InCircleSignFixed(&p[0], &p[1], &p[2], &p[3], &sign)) {
          ++declined;
          mismatches += bits <= detail::kInCircleFixedBits;
          continue;
        }
        ++taken;
        mismatches += bits > detail::kInCircleFixedBits || sign != ExactInCircle(p[0], p[1], p[2], p[3]);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(declined, 0);
  EXPECT_GT(taken, 0);
}

TEST(InCircleSignFixed, TiesAndNearTiesMatchTheOracle) {
  // Exactly cocircular integer points (radius 65) moved far out and scaled, so that the differences
  // are small against the coordinates; every other quadruple has its fourth point an ulp off.
  const T_POINT2D ring[] = {{65, 0}, {16, 63}, {-25, 60}, {-63, -16}, {33, -56}, {39, 52}};
  std::mt19937_64 rng(7);
  int mismatches = 0, ties = 0;
  for (const int offsetBits : {0, 20, 45, 52}) {
    for (const int scale : {-1074, -100, 0, 300}) {
      for (int n = 0; n < 30; ++n) {
        T_POINT2D q[4];
        for (int k = 0; k < 4; ++k) {
          const T_POINT2D& r = ring[(n + 2 * k + k / 3) % 6];
          q[k] = {std::ldexp(r.x + std::ldexp(1.0, offsetBits), scale), std::ldexp(r.y - std::ldexp(1.0, offsetBits), scale)};
        }
        if (n % 2 == 1) q[3].x = Ulps(q[3].x, rng() % 2 ? 1 : -1);
        int sign = 2;
        ASSERT_TRUE(detail::InCircleSignFixed(&q[0], &q[1], &q[2], &q[3], &sign));
        const int exact = ExactInCircle(q[0], q[1], q[2], q[3]);
        ties += exact == 0;
        mismatches += sign != exact;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(ties, 0);
}

TEST(InCircleSignFixed, DeclinesInfinitiesAndNaNsAndTakesZeros) {
  const T_POINT2D a{1, 0}, b{0, 1}, c{-1, 0}, zero{0, 0};
  const T_POINT2D bad[] = {{INFINITY, 0}, {0, -INFINITY}, {NAN, 0}};
  int sign = 2;
  for (const T_POINT2D& d : bad) EXPECT_FALSE(detail::InCircleSignFixed(&a, &b, &c, &d, &sign));
  EXPECT_EQ(sign, 2);
  ASSERT_TRUE(detail::InCircleSignFixed(&a, &b, &c, &zero, &sign));
  EXPECT_EQ(sign, 1);
  ASSERT_TRUE(detail::InCircleSignFixed(&zero, &zero, &zero, &zero, &sign));
  EXPECT_EQ(sign, 0);
}

// Every stage of the adaptive routines on random input of mixed scales.
TEST(AdaptiveStages, EveryStageKeepsTheExactSign) {
  const long double huge = kHugeBound;
  std::mt19937_64 rng(31337);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-25, 25);
  const auto coord = [&] { return std::ldexp(unit(rng), exponent(rng)); };
  for (int n = 0; n < 100; ++n) {
    const T_POINT2D a{coord(), coord()}, b{coord(), coord()}, c{coord(), coord()},
        d{coord(), coord()};
    EXPECT_EQ(Sign(orient2dadapt(W2(a).v, W2(b).v, W2(c).v, huge)), ExactOrient2d(a, b, c));
    EXPECT_EQ(Sign(incircleadapt(W2(a).v, W2(b).v, W2(c).v, W2(d).v, huge)),
              ExactInCircle(a, b, c, d));
    const P3 p[5] = {{coord(), coord(), coord()}, {coord(), coord(), coord()},
                     {coord(), coord(), coord()}, {coord(), coord(), coord()},
                     {coord(), coord(), coord()}};
    const W3 w[5] = {W3(p[0]), W3(p[1]), W3(p[2]), W3(p[3]), W3(p[4])};
    EXPECT_EQ(Sign(orient3dadapt(w[0].v, w[1].v, w[2].v, w[3].v, huge)),
              ExactOrient3d(p[0], p[1], p[2], p[3]));
    EXPECT_EQ(Sign(insphereadapt(w[0].v, w[1].v, w[2].v, w[3].v, w[4].v, huge)),
              ExactInSphere(p[0], p[1], p[2], p[3], p[4]));
  }
}

// -- Expansion arithmetic --------------------------------------------------------------------

mpq_class Value(int len, const long double* e) {
  mpq_class sum = 0;
  for (int i = 0; i < len; ++i) {
    // A working number is exactly hi + lo with two doubles (64 = 53 + 11 bits).
    const double hi = static_cast<double>(e[i]);
    const double lo = static_cast<double>(e[i] - hi);
    sum += Q(hi) + Q(lo);
  }
  return sum;
}

// Every sum routine yields the exact sum; scaling yields the exact product.
TEST(ExpansionArithmetic, SumsAndScalesAreExact) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  using SumFn = int (*)(int, const long double*, int, const long double*, long double*);
  const SumFn sums[] = {expansion_sum,        expansion_sum_zeroelim1,
                        expansion_sum_zeroelim2, fast_expansion_sum,
                        fast_expansion_sum_zeroelim, linear_expansion_sum,
                        linear_expansion_sum_zeroelim};
  for (int n = 0; n < 50; ++n) {
    // Expansions from exact products of random numbers: nonoverlapping, increasing magnitude.
    long double e[8], f[8], h[32], g[32], x[4], y[4];
    const long double a = unit(rng) * 1e10, b = unit(rng) * 1e-3;
    const int xlen = scale_expansion(1, &a, unit(rng) * 3.7e-7, x);
    const int elen = scale_expansion(xlen, x, unit(rng) * 1.3e5, e);
    const int ylen = scale_expansion_zeroelim(1, &b, unit(rng) * 1e8, y);
    const int flen = scale_expansion_zeroelim(ylen, y, unit(rng) * 9e5, f);
    const mpq_class expected = Value(elen, e) + Value(flen, f);
    for (SumFn fn : sums) {
      const int hlen = fn(elen, e, flen, f, h);
      EXPECT_EQ(Value(hlen, h), expected);
    }
    EXPECT_EQ(Value(grow_expansion(elen, e, f[0], h), h), Value(elen, e) + Value(1, f));
    EXPECT_EQ(Value(grow_expansion_zeroelim(elen, e, f[0], h), h), Value(elen, e) + Value(1, f));
    const int clen = compress(elen, e, g);
    EXPECT_EQ(Value(clen, g), Value(elen, e));
    EXPECT_NEAR(static_cast<double>(estimate(clen, g)), Value(elen, e).get_d(),
                1e-12 * std::fabs(Value(elen, e).get_d()));
  }
}

TEST(RandomValues, StayWithinTheirRanges) {
  std::srand(1);
  for (int n = 0; n < 100; ++n) {
    EXPECT_LE(std::fabs(uniformdoublerand()), std::ldexp(1.0L, 53));
    EXPECT_TRUE(std::isfinite(doublerand()));
    EXPECT_LE(std::fabs(narrowdoublerand()), std::ldexp(1.0L, 53 + 7));
    EXPECT_LE(std::fabs(uniformfloatrand()), std::ldexp(1.0f, 24));
    EXPECT_TRUE(std::isfinite(floatrand()));
    EXPECT_LE(std::fabs(narrowfloatrand()), std::ldexp(1.0f, 24 + 7));
  }
}

} // namespace
