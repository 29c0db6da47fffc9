#include "Trigal/TrxClipper2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Fundal::T_POINT2D;
using Trigal::T_CLIPPER2D;

T_CLIPPER2D Clipper(int method) { return T_CLIPPER2D{method, {0, 0, 10, 10}}; }

struct ClipCase {
  const char* name;
  T_POINT2D p1, p2;
  bool visible;
  T_POINT2D q1, q2;
};

// Every method gives the same answers here.
const ClipCase kCases[] = {
    {"RightPartVisible", {5, 5}, {15, 5}, true, {5, 5}, {10, 5}},
    {"Inside", {1, 2}, {3, 4}, true, {1, 2}, {3, 4}},
    {"CornerBelowLeftToSide", {5, 5}, {-5, -3}, true, {5, 5}, {0, 1}},
    {"CornerBelowLeftToBottom", {5, 5}, {-1, -7}, true, {5, 5}, {2.5, 0}},
    {"LeftToRight", {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
    {"RightToLeftKeepsOrder", {15, 5}, {-5, 5}, true, {10, 5}, {0, 5}},
    {"BothAbove", {-5, 12}, {15, 12}, false, {-5, 12}, {15, 12}},
    {"AboveLeftToBelowRight", {-1, 20}, {20, -1}, true, {9, 10}, {10, 9}},
    {"OnTheEdge", {0, -5}, {0, 15}, true, {0, 0}, {0, 10}},
    {"TouchesTheCorner", {-1, 1}, {1, -1}, true, {0, 0}, {0, 0}},
    {"PassesTheCorner", {-1, 0.5}, {0.5, -1}, false, {-1, 0.5}, {0.5, -1}},
    {"DegenerateInside", {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
    {"DegenerateOutside", {-3, 3}, {-3, 3}, false, {-3, 3}, {-3, 3}},
    {"AboveToBelow", {4, 12}, {6, -2}, true, {4 + 2.0 / 7, 10}, {4 + 12.0 / 7, 0}},
};

class ClipLineMethods : public ::testing::TestWithParam<int> {};

TEST_P(ClipLineMethods, ListedCases) {
  const T_CLIPPER2D clipper = Clipper(GetParam());
  for (const ClipCase& c : kCases) {
    SCOPED_TRACE(c.name);
    T_POINT2D q1{99, 99}, q2{99, 99};
    EXPECT_EQ(clipper.ClipLine(c.p1, c.p2, q1, q2), c.visible);
    EXPECT_NEAR(q1.x, c.q1.x, 1e-12);
    EXPECT_NEAR(q1.y, c.q1.y, 1e-12);
    EXPECT_NEAR(q2.x, c.q2.x, 1e-12);
    EXPECT_NEAR(q2.y, c.q2.y, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(SpyLiangBarskyCohenSutherland, ClipLineMethods,
                         ::testing::Values(T_CLIPPER2D::kSPY, T_CLIPPER2D::kLiangBarsky,
                                           T_CLIPPER2D::kCohenSutherland));

TEST(ClipLine, UnknownMethodReturnsTheInput) {
  const T_CLIPPER2D clipper = Clipper(3);
  T_POINT2D q1{}, q2{};
  EXPECT_FALSE(clipper.ClipLine({5, 5}, {15, 5}, q1, q2));
  EXPECT_EQ(q1.x, 5);
  EXPECT_EQ(q2.x, 15);
}

// Whether a clip result is a single point: a segment that only touches the window at a corner,
// where the rounding of one method's intermediate end may decide either way.
bool IsPoint(const T_POINT2D (&q)[2]) {
  return std::fabs(q[0].x - q[1].x) < 1e-9 && std::fabs(q[0].y - q[1].y) < 1e-9;
}

// The three methods agree on random integer segments around the window (up to single-point
// touches), and the visible part lies in the window, q1 on p1's side.
TEST(ClipLine, MethodsAgreeOnRandomSegments) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> coord(-8, 18);
  const T_CLIPPER2D clippers[] = {Clipper(0), Clipper(1), Clipper(2)};
  int disagreements = 0;
  for (int n = 0; n < 20000 && disagreements < 5; ++n) {
    const T_POINT2D p1{double(coord(rng)), double(coord(rng))};
    const T_POINT2D p2{double(coord(rng)), double(coord(rng))};
    T_POINT2D q[3][2];
    bool visible[3];
    for (int m = 0; m < 3; ++m)
      visible[m] = clippers[m].ClipLine(p1, p2, q[m][0], q[m][1]);
    for (int m = 1; m < 3; ++m) {
      bool same = visible[m] == visible[0];
      for (int e = 0; e < 2 && same; ++e)
        same = std::fabs(q[m][e].x - q[0][e].x) < 1e-9 && std::fabs(q[m][e].y - q[0][e].y) < 1e-9;
      const bool touchOnly = visible[m] != visible[0] && IsPoint(visible[m] ? q[m] : q[0]);
      if (!same && !touchOnly) {
        ++disagreements;
        ADD_FAILURE() << "method " << m << " on (" << p1.x << "," << p1.y << ")-(" << p2.x << ","
                      << p2.y << ")";
      }
    }
    if (!visible[0])
      continue;
    for (const T_POINT2D& e : q[0]) {
      EXPECT_GE(e.x, -1e-9);
      EXPECT_LE(e.x, 10 + 1e-9);
      EXPECT_GE(e.y, -1e-9);
      EXPECT_LE(e.y, 10 + 1e-9);
    }
    EXPECT_LE(std::hypot(q[0][0].x - p1.x, q[0][0].y - p1.y),
              std::hypot(q[0][1].x - p1.x, q[0][1].y - p1.y) + 1e-9);
  }
}

TEST(SPYLineClip2D, WritesTheCodeAndLeavesRejectedEndsAlone) {
  Trigal::SPYLINECLIPPERPARAMS params{-1, 20, 20, -1, 0, 0, 10, 10, 0};
  EXPECT_EQ(Trigal::SPYLineClip2D(params), 1);
  EXPECT_EQ(params.Code, 0x96);
  Trigal::SPYLINECLIPPERPARAMS rejected{-5, 12, 15, 12, 0, 0, 10, 10, 0};
  EXPECT_EQ(Trigal::SPYLineClip2D(rejected), 0);
  EXPECT_EQ(rejected.Code, 0x9A);
  EXPECT_EQ(rejected.x1, -5);
  EXPECT_EQ(rejected.x2, 15);
  // A corner pair whose segment passes the window: the table rejects it part way.
  Trigal::SPYLINECLIPPERPARAMS passing{-5, 20, 20, 16, 0, 0, 10, 10, 0};
  EXPECT_EQ(Trigal::SPYLineClip2D(passing), 0);
  EXPECT_EQ(passing.y1, 20);
}

// An end moved onto an edge keeps the extended precision of every intermediate value: on these
// segments, with coordinates far from the window's scale, differences rounded to double first give
// another stored end for some inputs.
TEST(SPYLineClip2D, EdgeMovesKeepExtendedDifferences) {
  using L = long double;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> inside(0.0, 1.0), beyond(1.0, 3.0);
  int sensitive = 0;
  for (int n = 0; n < 2000; ++n) {
    // The first end inside a tall window, the second beyond its right edge.
    const double x1 = 10 * inside(rng), y1 = 1e15 * inside(rng) + 0.1;
    const double x2 = 10 * beyond(rng), y2 = 1e15 * inside(rng) + 0.3;
    Trigal::SPYLINECLIPPERPARAMS params{x1, y1, x2, y2, 0, 0, 10, 2e15, 0};
    ASSERT_EQ(Trigal::SPYLineClip2D(params), 1);
    const double expected = static_cast<double>((L(y1) - y2) * (L(10) - x2) / (L(x1) - x2) + y2);
    const double roundedFirst = static_cast<double>(L(y1 - y2) * (L(10) - x2) / L(x1 - x2) + y2);
    sensitive += expected != roundedFirst;
    EXPECT_EQ(params.x2, 10);
    EXPECT_EQ(params.y2, expected) << n;
  }
  EXPECT_GT(sensitive, 0);  // the inputs do tell the two ways of computing apart
}

} // namespace
