#include "Trigal/TrxCircle2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Fundal::T_POINT2D;
using Trigal::Calc2CircleTangents;
using Trigal::T_ARC3P2D;
using Trigal::T_CIRCLE2D;
using Trigal::TOneTangent;

constexpr double kPi = std::numbers::pi;

void ExpectPoint(const T_POINT2D& p, double x, double y, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

T_CIRCLE2D UnitCircleAt(double cx, double cy, double r = 1) {
  return T_CIRCLE2D({cx - r, cy}, {cx, cy + r}, {cx + r, cy});
}

// -- Circles ------------------------------------------------------------------------------

TEST(T_CIRCLE2DCalcCRFrom3P, CentreAndRadiusInEveryChordCase) {
  struct Case {
    const char* name;
    T_POINT2D p[3];
    double cx, cy, r;
  };
  const Case cases[] = {
      {"FirstChordLevel", {{0, 0}, {2, 0}, {1, 1}}, 1, 0, 1},
      {"SecondChordLevel", {{1, 1}, {0, 0}, {2, 0}}, 1, 0, 1},
      {"NoChordLevel", {{6, 3}, {2, 7}, {-2, 3}}, 2, 3, 4},
      {"FarFromOrigin", {{1e6 + 5, 1e6}, {1e6, 1e6 + 5}, {1e6 - 3, 1e6 - 4}}, 1e6, 1e6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_CIRCLE2D circle(c.p);
    EXPECT_EQ(circle.Valid, 1);
    ExpectPoint(circle.Center, c.cx, c.cy, 1e-9);
    EXPECT_NEAR(static_cast<double>(circle.R), c.r, 1e-9);
  }
}

// Random triangles, some with level chords (shared y values): the circle passes through all
// three points.
TEST(T_CIRCLE2DCalcCRFrom3P, PassesThroughRandomPoints) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> coord(-50, 50);
  for (int n = 0; n < 2000; ++n) {
    T_POINT2D p[3];
    for (T_POINT2D& q : p)
      q = {coord(rng) / 4.0, coord(rng) / 8.0};
    if (n % 3 == 0)
      p[1].y = p[n % 2 == 0 ? 0 : 2].y;  // a level chord
    const T_CIRCLE2D c(p);
    const double twiceArea =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    ASSERT_EQ(c.Valid, twiceArea != 0 ? 1 : 0) << n;
    if (!c.Valid)
      continue;
    for (const T_POINT2D& q : p)
      EXPECT_NEAR(std::hypot(q.x - c.Center.x, q.y - c.Center.y), static_cast<double>(c.R),
                  1e-9 * static_cast<double>(c.R))
          << n;
  }
}

// Callers take "not valid" to mean "the points are collinear": no circle through a fallback
// slope, and none through two coincident points.
TEST(T_CIRCLE2DCalcCRFrom3P, CollinearOrCoincidentPointsMakeNoCircle) {
  const T_POINT2D cases[][3] = {{{0, 0}, {1, 0}, {5, 0}},     {{0, 0}, {1, 1}, {3, 3}},
                                {{0, 0}, {1, 2}, {-2, -4}},   {{1, 1}, {1, 1}, {4, 7}},
                                {{2, 5}, {2, 5}, {2, 5}},     {{0, 1}, {0, 2}, {0, 9}}};
  for (const auto& p : cases) {
    SCOPED_TRACE(::testing::Message() << p[1].x << "," << p[1].y << " " << p[2].x);
    EXPECT_EQ(T_CIRCLE2D(p).Valid, 0);
    EXPECT_EQ(T_ARC3P2D(p).Valid, 0);
  }
  // A circle that was valid does not stay valid once its points become collinear.
  T_CIRCLE2D reused({0, 0}, {2, 0}, {1, 1});
  reused.P3 = {4, 0};
  reused.CalcCRFrom3P();
  EXPECT_EQ(reused.Valid, 0);
}

// The circle of a triangle is that of the triangle scaled by a power of two and moved: its chords
// keep their cases and the arithmetic scales exactly, so only the last rounding to double differs.
// Triangles a few denormals apart were taken for collinear (their orientation rounds to 0), and ones
// under 1e-8 across had every chord taken for level, which made circles that miss their points.
TEST(T_CIRCLE2DCalcCRFrom3P, ScaledAndMovedTrianglesKeepTheirCircle) {
  struct Place {
    const char* name;
    int scaleExponent;
    T_POINT2D offset;
  };
  const Place places[] = {
      {"denormals apart", -1070, {0, 0}},      {"1e-160 apart", -530, {0, 0}},
      {"1e-9 apart", -30, {0, 0}},             {"1e-3 apart at survey offsets", -10, {5e5, 5e6}},
      {"unit at survey offsets", 0, {5e5, 5e6}}, {"1e6 apart at survey offsets", 20, {5e5, 5e6}},
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-8, 8);
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const double s = std::ldexp(1.0, place.scaleExponent);
    const auto ulp = [](double v) { return std::nextafter(v, HUGE_VAL) - v; };
    const double grid = std::max(ulp(place.offset.x), ulp(place.offset.y));
    int valid = 0;
    for (int n = 0; n < 500; ++n) {
      T_POINT2D p[3];
      for (T_POINT2D& q : p) q = {static_cast<double>(coord(rng)), static_cast<double>(coord(rng))};
      if (n % 3 == 0) p[1].y = p[n % 2 == 0 ? 0 : 2].y; // a level chord
      const T_CIRCLE2D unit(p);
      T_POINT2D moved[3];
      for (int k = 0; k < 3; ++k) moved[k] = {place.offset.x + p[k].x * s, place.offset.y + p[k].y * s};
      const T_CIRCLE2D circle(moved);
      const double twiceArea = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
      EXPECT_EQ(circle.Valid, twiceArea != 0 ? 1 : 0) << n;
      if (circle.Valid == 0 || twiceArea == 0) continue;
      ++valid;
      const double r = static_cast<double>(unit.R) * s;
      EXPECT_NEAR(static_cast<double>(circle.R), r, 1e-15 * r) << n;
      EXPECT_NEAR(circle.Center.x, place.offset.x + unit.Center.x * s, grid + 1e-15 * r) << n;
      EXPECT_NEAR(circle.Center.y, place.offset.y + unit.Center.y * s, grid + 1e-15 * r) << n;
    }
    EXPECT_GT(valid, 300);
  }
}

TEST(T_CIRCLE2DCalc3PFromCR, PointsLeftRightAndTop) {
  T_CIRCLE2D c;
  c.Center = {0, 0};
  c.R = 2;
  c.Calc3PFromCR();
  EXPECT_EQ(c.Valid, 1);
  ExpectPoint(c.P1, -2, 0);
  ExpectPoint(c.P2, 2, 0);
  ExpectPoint(c.P3, 0, 2);
}

TEST(T_CIRCLE2DCalcFromPointsLeastSquares, FitsPointsOfACircle) {
  std::vector<T_POINT2D> pts;
  for (int i = 0; i < 12; ++i)  // a half circle, so the centroid is not the centre
    pts.push_back({3 + 2 * std::cos(i * kPi / 11), -1 + 2 * std::sin(i * kPi / 11)});
  T_CIRCLE2D c;
  c.CalcFromPointsLeastSquares(static_cast<unsigned>(pts.size()), pts.data());
  EXPECT_EQ(c.Valid, 1);
  // The fixed-point rounds converge slowly on a half circle; 100 rounds come close.
  ExpectPoint(c.Center, 3, -1, 1e-5);
  EXPECT_NEAR(static_cast<double>(c.R), 2, 1e-5);
  ExpectPoint(c.P3, c.Center.x, c.Center.y + static_cast<double>(c.R));

  T_CIRCLE2D untouched;
  untouched.CalcFromPointsLeastSquares(0, pts.data());
  EXPECT_EQ(untouched.Valid, 0);
}

TEST(T_CIRCLE2DCalcLineIntersection, SecantTangentAndMiss) {
  T_CIRCLE2D unit = UnitCircleAt(0, 0);
  T_POINT2D out[2];
  const T_POINT2D a{-5, 0}, b{5, 0};
  EXPECT_EQ(unit.CalcLineIntersection(&a, &b, out), 2);
  ExpectPoint(out[0], -1, 0);
  ExpectPoint(out[1], 1, 0);
  EXPECT_EQ(unit.CalcLineIntersection(&b, &a, out), 2);  // ordered along the line
  ExpectPoint(out[0], 1, 0);
  const T_POINT2D t1{-5, 1}, t2{5, 1}, m1{-5, 2}, m2{5, 2};
  EXPECT_EQ(unit.CalcLineIntersection(&t1, &t2, out), 1);
  ExpectPoint(out[0], 0, 1);
  EXPECT_EQ(unit.CalcLineIntersection(&m1, &m2, out), 0);
  EXPECT_EQ(unit.CalcLineIntersection(&a, &a, out), 0);  // no line through one point
  EXPECT_EQ(T_CIRCLE2D().CalcLineIntersection(&a, &b, out), 0);
}

TEST(T_CIRCLE2DCalcCircleIntersection, CodesByDistance) {
  struct Case {
    const char* name;
    double cx, r2;
    int code;
  };
  const Case cases[] = {{"Touching", 2, 1, 2},   {"Crossing", 1, 1, 3}, {"SameCentre", 0, 1, 1},
                        {"Apart", 3, 1, 0},      {"InsideTouching", 1, 2, 2},
                        {"InsideApart", 0.5, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_CIRCLE2D unit = UnitCircleAt(0, 0);
    T_CIRCLE2D other = UnitCircleAt(c.cx, 0, c.r2);
    T_POINT2D out[2];
    EXPECT_EQ(unit.CalcCircleIntersection(other, out), c.code);
  }
  T_CIRCLE2D unit = UnitCircleAt(0, 0), other = UnitCircleAt(1, 0);
  T_POINT2D out[2];
  ASSERT_EQ(unit.CalcCircleIntersection(other, out), 3);
  ExpectPoint(out[0], 0.5, std::sqrt(0.75));
  ExpectPoint(out[1], 0.5, -std::sqrt(0.75));
  T_CIRCLE2D invalid;
  EXPECT_EQ(unit.CalcCircleIntersection(invalid, out), 0);
}

// -- Arcs --------------------------------------------------------------------------------------

TEST(T_ARC3P2DCalcAngles, DirectionAndAngleRange) {
  struct Case {
    const char* name;
    T_POINT2D p[3];
    double direction, start, end;
  };
  const Case cases[] = {
      {"UpperCounterclockwise", {{1, 0}, {0, 1}, {-1, 0}}, 1.0, 0, kPi},
      {"LowerClockwise", {{1, 0}, {0, -1}, {-1, 0}}, 0.0, kPi, 2 * kPi},
      {"UpperClockwise", {{-1, 0}, {0, 1}, {1, 0}}, 0.0, 0, kPi},
      {"ThreeQuarters", {{1, 0}, {-1, 0}, {0, -1}}, 1.0, 0, 1.5 * kPi},
      {"Collinear", {{0, 0}, {1, 1}, {2, 2}}, 1.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_ARC3P2D arc(c.p);
    EXPECT_EQ(arc.Direction, c.direction);
    EXPECT_NEAR(arc.StartAngle, c.start, 1e-12);
    EXPECT_NEAR(arc.EndAngle, c.end, 1e-12);
  }
}

TEST(T_ARC3P2DCalcLineIntersection, KeepsOnlyPointsOnTheArc) {
  struct Case {
    const char* name;
    T_POINT2D p, q;
    int code;
    T_POINT2D first;
  };
  const double h = std::sqrt(0.75);
  const Case cases[] = {
      {"BelowTheChord", {-5, -0.5}, {5, -0.5}, 0, {}},
      {"OneOfTwo", {0.5, -5}, {0.5, 5}, 3, {0.5, h}},
      {"OneOfTwoSecondFirst", {0.5, 5}, {0.5, -5}, 3, {0.5, h}},
      {"Both", {-5, 0.5}, {5, 0.5}, 2, {-h, 0.5}},
      {"TouchingOnArc", {-5, 1}, {5, 1}, 1, {0, 1}},
      {"TouchingOffArc", {-5, -1}, {5, -1}, 0, {}},
      {"ChordLineCounts", {-5, 0}, {5, 0}, 2, {-1, 0}},
  };
  T_ARC3P2D upper({1, 0}, {0, 1}, {-1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT2D out[2] = {{99, 99}, {99, 99}};
    const int code = upper.CalcLineIntersection(&c.p, &c.q, out);
    EXPECT_EQ(code, c.code);
    if (code != 0) {
      ExpectPoint(out[0], c.first.x, c.first.y);
    }
  }
}

TEST(T_ARC3P2DCalcCircleIntersection, FiltersTheCircleCodes) {
  T_ARC3P2D upper({1, 0}, {0, 1}, {-1, 0});
  struct Case {
    const char* name;
    T_CIRCLE2D other;
    int code;
  };
  const Case cases[] = {
      {"BothAbove", UnitCircleAt(0, 1.5), 3},     {"BothBelow", UnitCircleAt(0, -1.5), 0},
      {"OneOfTwo", UnitCircleAt(1.5, -0.5), 4},   {"TouchingOnArc", UnitCircleAt(0, 2), 2},
      {"TouchingOffArc", UnitCircleAt(0, -2), 0}, {"SameCentre", UnitCircleAt(0, 0, 3), 1},
      {"Invalid", T_CIRCLE2D(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_CIRCLE2D other = c.other;
    T_POINT2D out[2];
    const int code = upper.CalcCircleIntersection(other, out);
    EXPECT_EQ(code, c.code);
    if (code >= 2) {
      EXPECT_GE(out[0].y, 0.0);
    }
  }
}

TEST(T_ARC3P2DCalcArcIntersection, PointsMustLieOnBothArcs) {
  T_ARC3P2D upper({1, 0}, {0, 1}, {-1, 0});
  struct Case {
    const char* name;
    T_ARC3P2D other;
    int code;
  };
  // The circle of radius 1 around (1, 0) meets the unit circle at (0.5, +-0.866).
  const Case cases[] = {
      {"LeftHalfOfShiftedCircle", T_ARC3P2D({1, 1}, {0, 0}, {1, -1}), 4},
      {"UpperRightOfShifted", T_ARC3P2D({2, 0}, {1, 1}, {0, 0}), 4},
      {"LowerOfShifted", T_ARC3P2D({0, 0}, {1, -1}, {2, 0}), 0},
      {"Invalid", T_ARC3P2D({0, 0}, {1, 0}, {2, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_ARC3P2D other = c.other;
    T_POINT2D out[2];
    const int code = upper.CalcArcIntersection(other, out);
    EXPECT_EQ(code, c.code);
    if (code >= 2) {
      ExpectPoint(out[0], 0.5, std::sqrt(0.75));
    }
  }
}

// -- Tangents ------------------------------------------------------------------------------------

// A tangent of the given kind touching at pt1 and pt2, which lie on its line.
void ExpectTangent(const TOneTangent& t, int kind, T_POINT2D pt1, T_POINT2D pt2) {
  EXPECT_EQ(t.Kind, kind);
  ExpectPoint(t.Pt1, pt1.x, pt1.y, 1e-9);
  ExpectPoint(t.Pt2, pt2.x, pt2.y, 1e-9);
  long double d1 = 0, d2 = 0;
  t.Line.PtDistance(pt1, 11, d1);
  t.Line.PtDistance(pt2, 11, d2);
  EXPECT_LT(static_cast<double>(d1), 1e-9);
  EXPECT_LT(static_cast<double>(d2), 1e-9);
}

TEST(Calc2CircleTangents, SeparateEqualCircles) {
  TOneTangent out[4];
  ASSERT_EQ(Calc2CircleTangents({0, 0}, 1, {4, 0}, 1, out), 4);
  ExpectTangent(out[0], 1, {0, -1}, {4, -1});
  ExpectTangent(out[1], 1, {0, 1}, {4, 1});
  // Crossing tangents through (2, 0) at +-30 degrees.
  for (int i = 2; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].Kind, 2);
    long double d = 1;
    out[i].Line.PtDistance({2, 0}, 11, d);
    EXPECT_LT(static_cast<double>(d), 1e-12);
    EXPECT_NEAR(std::hypot(out[i].Pt1.x, out[i].Pt1.y), 1, 1e-12);
    EXPECT_NEAR(std::hypot(out[i].Pt2.x - 4, out[i].Pt2.y), 1, 1e-12);
  }
  EXPECT_NEAR(out[2].Pt1.y, -out[3].Pt1.y, 1e-12);
}

TEST(Calc2CircleTangents, TouchingCirclesKeepTheOuterTangentsFirst) {
  // The crossing tangent x = 1 touches both circles at (1, 0): its touching points span no line,
  // and it used to be taken for an outer tangent and listed in place of y = -1.
  TOneTangent out[4];
  const int answer = Calc2CircleTangents({0, 0}, 1, {2, 0}, 1, out);
  ASSERT_GE(answer, 2);
  ExpectTangent(out[0], 1, {0, -1}, {2, -1});
  ExpectTangent(out[1], 1, {0, 1}, {2, 1});
  for (int i = 2; i < answer; ++i) EXPECT_EQ(out[i].Kind, 2);
}

TEST(Calc2CircleTangents, TableOfLayouts) {
  struct Case {
    const char* name;
    T_POINT2D c1;
    double r1;
    T_POINT2D c2;
    double r2;
    int answer;
  };
  const Case cases[] = {
      {"FirstInsideSecond", {0, 0}, 1, {1, 0}, 3, -1},
      {"SecondInsideFirst", {0, 0}, 3, {1, 0}, 1, -2},
      {"SameCentre", {2, 2}, 1, {2, 2}, 1, -1},
      {"ZeroRadiiApart", {0, 0}, 0, {5, 0}, 0, 4},
      {"Overlapping", {0, 0}, 2, {3, 0}, 1.5, 2},
      {"OverlappingEqual", {0, 0}, 1, {1, 0}, 1, 2},
      {"Apart", {0, 0}, 1, {10, 0}, 3, 4},
      {"NegativeRadii", {0, 0}, -1, {10, 0}, -3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOneTangent out[4];
    const int answer = Calc2CircleTangents(c.c1, c.r1, c.c2, c.r2, out);
    EXPECT_EQ(answer, c.answer);
    const int defined = answer > 0 ? answer : 0;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      if (i >= defined) {
        EXPECT_TRUE(answer > 0 || out[i].Kind == 0);
        continue;
      }
      EXPECT_EQ(out[i].Kind, i < 2 ? 1 : 2);
      // The tangent touches each circle at its radius.
      const double ra = std::max(std::fabs(c.r1), 1e-5), rb = std::max(std::fabs(c.r2), 1e-5);
      EXPECT_NEAR(std::hypot(out[i].Pt1.x - c.c1.x, out[i].Pt1.y - c.c1.y), ra, 1e-9);
      EXPECT_NEAR(std::hypot(out[i].Pt2.x - c.c2.x, out[i].Pt2.y - c.c2.y), rb, 1e-9);
    }
    if (answer > 0) {  // out[0] on the right of c1 -> c2, out[1] on the left
      const Trigal::T_LINE2D centres(c.c1, c.c2);
      EXPECT_EQ(centres.PointPos(out[0].Pt1), -1);
      EXPECT_EQ(centres.PointPos(out[1].Pt1), 1);
    }
  }
}

} // namespace
