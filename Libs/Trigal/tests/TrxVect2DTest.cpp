/*
 * Checks a plane vector and a line stored as coefficients a, b and c. Two points, a least-squares
 * fit or a turn about a point set the coefficients, and the position, distance, projection and
 * intersection queries then read them. The normal (a, b) has length 1, so a·x + b·y + c is the
 * signed distance of a point, positive on the left of the line's direction. Points that define no
 * line leave the three coefficients at zero.
 */
#include "Trigal/TrxVect2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Fundal::T_POINT2D;
using Trigal::T_LINE2D;
using Trigal::T_VECTOR2D;

void ExpectLine(const T_LINE2D& l, long double a, long double b, long double c) {
  EXPECT_NEAR(static_cast<double>(l.a), static_cast<double>(a), 1e-15);
  EXPECT_NEAR(static_cast<double>(l.b), static_cast<double>(b), 1e-15);
  EXPECT_NEAR(static_cast<double>(l.c), static_cast<double>(c), 1e-15);
}

TEST(T_VECTOR2DArithmetic, OperatorsAndLengths) {
  T_VECTOR2D v(3.0L, 4.0L);
  EXPECT_EQ(v.Len(), 5.0L);
  EXPECT_EQ(v.Dot(T_VECTOR2D(T_POINT2D{2, -1})), 2.0L);
  EXPECT_EQ(v.Distance(T_VECTOR2D(0.0L, 0.0L)), 5.0L);
  const T_VECTOR2D sum = v + T_VECTOR2D(1.0L, 1.0L), diff = v - T_VECTOR2D(1.0L, 1.0L);
  EXPECT_EQ(sum.x, 4.0);
  EXPECT_EQ(diff.y, 3.0);
  // (3, 4) becomes (1.5, 2), then (2, 2), then (1, 1); + and - above have left v as it was.
  v *= 0.5L;
  v += T_VECTOR2D(0.5L, 0.0L);
  v /= 2.0L;
  EXPECT_EQ(v.x, 1.0);
  EXPECT_EQ(v.y, 1.0);
  EXPECT_EQ(T_VECTOR2D().x, 0.0);
}

TEST(T_LINE2DFrom2P, NormalPointsLeftAndCoincidentPointsGiveTheZeroLine) {
  T_LINE2D l;
  EXPECT_TRUE(l.From2P({0, 0}, {1, 0}));
  ExpectLine(l, 0, 1, 0);
  EXPECT_EQ(l.PointPos({0, 1}), 1);
  EXPECT_EQ(l.PointPos({0, -1}), -1);
  EXPECT_EQ(l.PointPos({123.5, 0}), 0);

  EXPECT_FALSE(l.From2P({2, 3}, {2, 3}));
  ExpectLine(l, 0, 0, 0);
  // Zero coefficients put any point at position 0, and Intersect answers 2 as for coincident
  // lines, leaving out untouched. The false from From2P is what tells this case apart.
  EXPECT_EQ(l.PointPos({5, -7}), 0);
  T_POINT2D out{9, 9};
  EXPECT_EQ(l.Intersect(T_LINE2D({0, 0}, {1, 1}), &out), 2);
  EXPECT_EQ(out.x, 9);

  // Exact coefficients here; in general c rounds differently from each end.
  const T_LINE2D fwd({1, 2}, {4, 2}), back({4, 2}, {1, 2});
  ExpectLine(back, -fwd.a, -fwd.b, -fwd.c);
  EXPECT_EQ(fwd.Intersect(back, &out), 2);
}

TEST(T_LINE2DIntersect, CrossingParallelAndBoxedAnswers) {
  const T_LINE2D horizontal({0, 0}, {1, 0}), vertical({2, -1}, {2, 1});
  T_POINT2D out{};
  EXPECT_EQ(horizontal.Intersect(vertical, &out), 0);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 0);

  T_POINT2D untouched{7, 7};
  EXPECT_EQ(horizontal.Intersect(T_LINE2D({0, 1}, {5, 1}), &untouched), 1);
  EXPECT_EQ(untouched.x, 7);

  // The meeting point (2, 0) on the box's edge, inside it, and outside it.
  EXPECT_EQ(horizontal.IntersectEx(vertical, {2, 0}, {3, 3}, &out), 3);
  // The corners may come in any order: these span x from 0 to 3 and y from -1 to 3, which hold (2,
  // 0). In the next call x starts at 2.5, so the answer drops from 3 to 0.
  EXPECT_EQ(horizontal.IntersectEx(vertical, {3, 3}, {0, -1}, &out), 3);
  EXPECT_EQ(horizontal.IntersectEx(vertical, {2.5, 0}, {3, 3}, &out), 0);
}

TEST(T_LINE2DCheckPtInRect, ClosedBoxInAnyCornerOrder) {
  const T_POINT2D q1{0, 0}, q2{2, 1};
  for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{2, 1}, T_POINT2D{1, 0}, T_POINT2D{2, 0.5}}) {
    EXPECT_TRUE(T_LINE2D::CheckPtInRect(q1, q2, p));
    EXPECT_TRUE(T_LINE2D::CheckPtInRect(q2, q1, p));
  }
  EXPECT_FALSE(T_LINE2D::CheckPtInRect(q1, q2, {2.0000001, 0.5}));
  EXPECT_FALSE(T_LINE2D::CheckPtInRect(q1, q2, {1, -1e-300}));
}

TEST(T_LINE2DPerpendicularFromP, TurnsTheLineThroughThePoint) {
  T_LINE2D l({0, 0}, {1, 0});
  EXPECT_TRUE(l.PerpendicularFromP({3, 5}));
  // The normal (0, 1) is turned a quarter left to (-1, 0), and c = 3 makes -1·3 + 0·5 + 3 = 0 at
  // the given point.
  ExpectLine(l, -1, 0, 3);
  EXPECT_EQ(l.PointPos({3, -100}), 0);
}

TEST(T_LINE2DProjectPoint, ModesAndRefusals) {
  const T_LINE2D diagonal({0, 0}, {1, 1});
  struct Case {
    const char* name;
    T_LINE2D line;
    T_POINT2D p;
    int mode;
    bool ok;
    T_POINT2D after;
  };
  // Mode 1 moves x, mode 2 moves y and mode 3 drops to the foot of the perpendicular. A refused
  // call leaves the point as it was; 9 is refused here although PtDistance takes it.
  const Case cases[] = {
      {"AlongX", diagonal, {5, 2}, 1, true, {2, 2}},
      {"AlongY", diagonal, {5, 2}, 2, true, {5, 5}},
      {"Foot", diagonal, {2, 0}, 3, true, {1, 1}},
      {"AlongXOnHorizontal", T_LINE2D({0, 1}, {1, 1}), {5, 2}, 1, false, {5, 2}},
      {"AlongYOnVertical", T_LINE2D({1, 0}, {1, 1}), {5, 2}, 2, false, {5, 2}},
      {"Mode4", diagonal, {5, 2}, 4, false, {5, 2}},
      {"Mode9", diagonal, {5, 2}, 9, false, {5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT2D p = c.p;
    EXPECT_EQ(c.line.ProjectPoint(p, c.mode), c.ok);
    EXPECT_NEAR(p.x, c.after.x, 1e-15);
    EXPECT_NEAR(p.y, c.after.y, 1e-15);
  }
}

TEST(T_LINE2DPtDistance, SignedAbsoluteAndAxisMeasures) {
  const T_LINE2D axis({0, 0}, {1, 0});
  const T_LINE2D slanted({0, 0}, {1, 2});  // y = 2x
  struct Case {
    const char* name;
    const T_LINE2D& line;
    T_POINT2D p;
    int mode;
    bool ok;
    long double d;
  };
  // Adding 8 to a mode asks for the absolute value: 11 is 8 + 3. On y = 2x the point (3, 2) is 3 -
  // 1 = 2 along x. A refused call still writes the signed perpendicular distance, -2 here.
  const Case cases[] = {
      {"Signed", axis, {0, -2}, 3, true, -2},   {"Absolute", axis, {0, -2}, 11, true, 2},
      {"FlagAlone", axis, {0, -2}, 8, false, -2}, {"AlongXRefused", axis, {0, -2}, 1, false, -2},
      {"AlongY", axis, {0, -2}, 2, true, -2},   {"AlongYAbsolute", axis, {0, -2}, 10, true, 2},
      {"AlongX", slanted, {3, 2}, 1, true, 2},  {"AlongXAbsolute", slanted, {-1, 2}, 9, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long double d = 99;
    EXPECT_EQ(c.line.PtDistance(c.p, c.mode, d), c.ok);
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.d), 1e-15);
  }
}

TEST(T_LINE2DCalcFromPointsLeastSquares, FitsYOnXAndRefusesVerticalSets) {
  const T_POINT2D line[] = {{0, 1}, {1, 3}, {2, 5}};
  T_LINE2D l;
  EXPECT_TRUE(l.CalcFromPointsLeastSquares(3, line));
  const long double s5 = std::sqrt(5.0L);
  ExpectLine(l, -2 / s5, 1 / s5, -1 / s5);

  const T_POINT2D vertical[] = {{0.1, 1}, {0.1, 3}, {0.1, 5}};  // the sums alone miss this
  // With x = 2 the usual denominator n·Σx² - (Σx)² is 3·12 - 36 = 0 exactly, whereas 0.1 is
  // rounded in binary and can leave a small remainder.
  const T_POINT2D integerVertical[] = {{2, 1}, {2, 3}, {2, 5}};
  struct Case {
    const char* name;
    unsigned n;
    const T_POINT2D* pts;
  };
  for (const Case& c : {Case{"Vertical", 3, vertical}, Case{"IntegerVertical", 3, integerVertical},
                        Case{"OnePoint", 1, line}, Case{"None", 0, line}}) {
    SCOPED_TRACE(c.name);
    T_LINE2D fitted({0, 0}, {1, 1});
    EXPECT_FALSE(fitted.CalcFromPointsLeastSquares(c.n, c.pts));
    ExpectLine(fitted, 0, 0, 0);
  }
}

} // namespace
