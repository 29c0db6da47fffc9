#include "Trigal/TrxSnap.h"

#include "Fundal/PlaneSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Fundal::T_POINT2D;
using namespace Trigal;

constexpr long double kNone = 1e30L;

TEST(SnapUtP2LinDist2, SquaredDistanceOrNone) {
  const T_POINT2D p{0, 3}, a{-1, 0}, b{1, 0};
  EXPECT_EQ(snapUtP2LinDist2(&p, &a, &b), 9.0L);
  EXPECT_EQ(snapUtP2LinDist2(&p, &a, &a), kNone);
}

TEST(SnapUtChkP2SegDist2, ToleranceAndBoxRule) {
  struct Case {
    const char* name;
    T_POINT2D p, a, b;
    bool near;
    long double d2Line, d2A, d2B;
  };
  const Case cases[] = {
      {"Within", {5, 0.5}, {0, 0}, {10, 0}, true, 0.25L, 25.25L, 25.25L},
      {"OnTheToleranceIsOut", {5, 1}, {0, 0}, {10, 0}, false, kNone, kNone, kNone},
      {"BeyondTheEnd", {10.05, 0}, {0, 0}, {10, 0}, false, kNone, kNone, kNone},
      {"SlightlyBeyondTheEnd", {10.0005, 0}, {0, 0}, {10, 0}, true, 0, 100.01000025L,
       0.00000025L},
      {"VerticalSkipsTheXRule", {0.5, 5}, {0, 0}, {0, 10}, true, 0.25L, 25.25L, 25.25L},
      {"BeyondInY", {0, 10.2}, {0, 0}, {0, 10}, false, kNone, kNone, kNone},
      {"DegenerateSegment", {0, 0}, {1, 1}, {1, 1}, false, kNone, kNone, kNone},
      // Narrower than the aperture in one axis: the cursor lies beside the segment, outside its extent.
      {"BesideASteepSegment", {-0.09, 5}, {0, 0}, {0.2, 10}, true, 0.036085565773690L, 25.0081L, 25.0841L},
      {"BesideAFlatSegment", {5, -0.09}, {0, 0}, {10, 0.2}, true, 0.036085565773690L, 25.0081L, 25.0841L},
      {"BeyondTheEndOfASteepSegment", {0.2, 10.02}, {0, 0}, {0.2, 10}, false, kNone, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long double d2Line = -1, d2A = -1, d2B = -1;
    EXPECT_EQ(snapUtChkP2SegDist2(1.0L, &c.p, &c.a, &c.b, &d2Line, &d2A, &d2B), c.near);
    EXPECT_NEAR(static_cast<double>(d2Line), static_cast<double>(c.d2Line), 1e-9);
    EXPECT_NEAR(static_cast<double>(d2A), static_cast<double>(c.d2A), 1e-9);
    EXPECT_NEAR(static_cast<double>(d2B), static_cast<double>(c.d2B), 1e-9);
    EXPECT_EQ(snapUtChkP2SegDist2(1.0L, &c.p, &c.a, &c.b, nullptr, nullptr, nullptr), c.near);
  }
}

// The foot may lie beyond an end by 1% of the aperture, whatever the segment's direction and the
// aperture's size; a little farther it fails.
TEST(SnapUtChkP2SegDist2, SlackBeyondTheEndsFollowsTheAperture) {
  for (const double aperture : {0.001, 1.0, 250.0}) {
    for (const double angleDeg : {0.0, 1.0, 30.0, 89.5, 90.0, 135.0, 181.0, 269.9}) {
      SCOPED_TRACE(testing::Message() << "aperture " << aperture << ", angle " << angleDeg);
      const double angle = angleDeg * 3.14159265358979323846 / 180.0;
      const double ux = std::cos(angle), uy = std::sin(angle), len = 7.0 * aperture;
      const T_POINT2D a{3, -2}, b{a.x + len * ux, a.y + len * uy};
      const double beside = 0.5 * aperture; // to the left, within the aperture
      const auto at = [&](double along) {
        return T_POINT2D{a.x + along * ux - beside * uy, a.y + along * uy + beside * ux};
      };
      const long double tol2 = static_cast<long double>(aperture) * aperture;
      const T_POINT2D inside[] = {at(0.0), at(len), at(-0.009 * aperture), at(len + 0.009 * aperture)};
      const T_POINT2D outside[] = {at(-0.011 * aperture), at(len + 0.011 * aperture)};
      for (const T_POINT2D& p : inside)
        EXPECT_TRUE(snapUtChkP2SegDist2(tol2, &p, &a, &b, nullptr, nullptr, nullptr));
      for (const T_POINT2D& p : outside)
        EXPECT_FALSE(snapUtChkP2SegDist2(tol2, &p, &a, &b, nullptr, nullptr, nullptr));
    }
  }
}

TEST(SnapUtIntersect, SegmentsLinesAndTheirBoxes) {
  using Fn = bool (*)(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, const T_POINT2D*,
                      T_POINT2D*, const T_POINT2D*, long double*);
  struct Case {
    const char* name;
    Fn fn;
    T_POINT2D a1, a2, b1, b2;
    bool meet;
    T_POINT2D at;
  };
  const Case cases[] = {
      {"SegSegCross", snapUtSegSegIntersect, {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {"SegSegShort", snapUtSegSegIntersect, {0, 0}, {1, 1}, {3, 0}, {0, 3}, false, {}},
      {"LnSegLong", snapUtLnSegIntersect, {0, 0}, {1, 1}, {3, 0}, {0, 3}, true, {1.5, 1.5}},
      {"LnSegMiss", snapUtLnSegIntersect, {0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {}},
      {"LnLnFar", snapUtLnLnIntersect, {0, 0}, {1, 1}, {10, 0}, {9, 1}, true, {5, 5}},
      {"EndOnSegment", snapUtSegSegIntersect, {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}},
      // Decided exactly: a spacing of doubles past the end is past it, as is 5e-6 (within the 1e-5 of
      // its box that the slack once was).
      {"ASpacingPastTheEnd", snapUtSegSegIntersect, {0, 0}, {1, 0}, {0x1.0000000000001p0, -1},
       {0x1.0000000000001p0, 1}, false, {}},
      {"PastTheEnd", snapUtSegSegIntersect, {0, 0}, {1, 0}, {1.000005, -1}, {1.000005, 1}, false, {}},
      {"BeyondSlack", snapUtSegSegIntersect, {0, 0}, {1, 0}, {1.0001, -1}, {1.0001, 1}, false, {}},
      {"ASpacingPastTheEndOfASmallSegment", snapUtSegSegIntersect, {0, 0}, {1e-3, 0},
       {1e-3 + 5e-16, -1e-3}, {1e-3 + 5e-16, 1e-3}, false, {}},
      {"AtTheEndOfASmallSegment", snapUtSegSegIntersect, {0, 0}, {1e-3, 0}, {1e-3, -1e-3}, {1e-3, 1e-3},
       true, {1e-3, 0}},
      {"PastTheEndOfASmallSegment", snapUtSegSegIntersect, {0, 0}, {1e-3, 0}, {1e-3 + 5e-9, -1e-3},
       {1e-3 + 5e-9, 1e-3}, false, {}},
      {"BeyondSlackOfASmallSegment", snapUtSegSegIntersect, {0, 0}, {1e-3, 0}, {1.1e-3, -1e-3},
       {1.1e-3, 1e-3}, false, {}},
      // Lines a millionth of a millimetre apart and a trillionth of a radian off parallel meet 1 km from
      // the second segment: the slack along it is rounding over the sine, not its extent over the sine.
      {"NearlyParallelApart", snapUtSegSegIntersect, {0, 0}, {1000, 0}, {1500, 1e-9}, {2500, 2e-9}, false,
       {}},
      // A 2 km line at survey coordinates: a crossing 1.9 cm past its end was taken as on it.
      {"PastTheEndOfASurveyLine", snapUtSegSegIntersect, {5e5, 5e6}, {502000, 5e6}, {502000.019, 4999999},
       {502000.019, 5000001}, false, {}},
      {"AtTheEndOfASurveyLine", snapUtSegSegIntersect, {5e5, 5e6}, {502000, 5e6}, {502000, 4999999},
       {502000, 5000001}, true, {502000, 5e6}},
      // The exact crossing's products neither overflow nor underflow at the ends of the double range.
      {"HugeCoordinates", snapUtSegSegIntersect, {0, 0}, {0x1p1000, 0x1p1000}, {0, 0x1p1000}, {0x1p1000, 0},
       true, {0x1p999, 0x1p999}},
      {"TinyCoordinates", snapUtSegSegIntersect, {0, 0}, {0x1p-1000, 0x1p-1000}, {0, 0x1p-1000},
       {0x1p-1000, 0}, true, {0x1p-1001, 0x1p-1001}},
      {"SubnormalCoordinates", snapUtSegSegIntersect, {0, 0}, {0x1p-1070, 0x1p-1070}, {0, 0x1p-1070},
       {0x1p-1070, 0}, true, {0x1p-1071, 0x1p-1071}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT2D out{};
    const T_POINT2D ref{0, 0};
    long double d2 = -1;
    EXPECT_EQ(c.fn(&c.a1, &c.a2, &c.b1, &c.b2, &out, &ref, &d2), c.meet);
    if (c.meet) {
      if (c.fn == snapUtLnLnIntersect) {
        // Off by rounding: at survey coordinates a few spacings of doubles there.
        const double tolerance = std::max(1e-12, 4 * Fundal::SpacingAt(std::max(c.at.x, c.at.y)));
        EXPECT_NEAR(out.x, c.at.x, tolerance);
        EXPECT_NEAR(out.y, c.at.y, tolerance);
      } else {
        // Every crossing of the table is a double: the nearest one is the crossing.
        EXPECT_EQ(out.x, c.at.x);
        EXPECT_EQ(out.y, c.at.y);
      }
      EXPECT_EQ(d2, static_cast<long double>(out.x) * out.x + static_cast<long double>(out.y) * out.y);
    } else {
      EXPECT_EQ(d2, kNone);
    }
  }
}

TEST(SnapUtIntersect, ParallelIdenticalAndPointLinesLeaveOutUntouched) {
  const T_POINT2D a1{0, 0}, a2{1, 1}, p1{0, 1}, p2{1, 2}, same1{2, 2}, same2{3, 3};
  const T_POINT2D* cases[][4] = {
      {&a1, &a2, &p1, &p2}, {&a1, &a2, &same1, &same2}, {&a1, &a1, &p1, &p2}};
  for (const auto& c : cases) {
    T_POINT2D out{7, 7};
    EXPECT_FALSE(snapUtLnLnIntersect(c[0], c[1], c[2], c[3], &out, nullptr, nullptr));
    EXPECT_FALSE(snapUtSegSegIntersect(c[0], c[1], c[2], c[3], &out, nullptr, nullptr));
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 7);
  }
}

} // namespace
