#include "Gestra/testing/ToolEvents.h"
#include "Gestra/TypedPoints.h"
#include "Penvale/TToolGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace Penvale {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

TEST(ClampToInt32, ClampsBeforeTruncating) {
  struct Case {
    double value;
    int32_t result;
  };
  const Case cases[] = {{2.9, 2},
                        {-2.9, -2},
                        {1e12, std::numeric_limits<int32_t>::max()},
                        {-1e12, std::numeric_limits<int32_t>::min()},
                        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ClampToInt32(c.value), c.result);
  }
}

// Typed points share a device point (their image point truncated) within a pixel: without a track
// they are apart when their image points differ at all, and the same point never is.
TEST(DeviceApart, WithoutATrackImagePointsDecide) {
  struct Case {
    const char* name;
    Fundal::T_POINT2D a, b;
    bool apart, apartInBoth;
  };
  const Case cases[] = {
      {"the same point", {10.25, 20}, {10.25, 20}, false, false},
      {"a quarter pixel in x, one device point", {10.25, 20}, {10.5, 20}, true, false},
      {"in x and in y", {10.25, 20}, {10.5, 20.75}, true, true},
      {"survey coordinates a millimetre apart", {500001, 5000001}, {500001.001, 5000001}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gestra::ToolEventCoords a{}, b{};
    a.logic = c.a;
    b.logic = c.b;
    a.device = {ClampToInt32(c.a.x), ClampToInt32(c.a.y)};
    b.device = {ClampToInt32(c.b.x), ClampToInt32(c.b.y)};
    EXPECT_EQ(DeviceApart(a, b, 0, 0, /*both=*/false), c.apart);
    EXPECT_EQ(DeviceApart(a, b, 0, 0, /*both=*/true), c.apartInBoth);
    // A track of any size compares the device points alone.
    EXPECT_EQ(DeviceApart(a, b, 1e-4, 1e-4, /*both=*/false),
              a.device.x != b.device.x || a.device.y != b.device.y);
  }
}

TEST(DirectionAngle, VerticalAndZeroVectorsPointUpOrDown) {
  EXPECT_EQ(DirectionAngle(0.0, 0.0), std::numbers::pi / 2);
  EXPECT_EQ(DirectionAngle(0.0, 3.0), std::numbers::pi / 2);
  EXPECT_EQ(DirectionAngle(0.0, -3.0), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(DirectionAngle(-1.0, 0.0), std::numbers::pi);
}

TEST(SnapTurn, LandsOnTheNearestMultipleKeepingTheSign) {
  struct Case {
    double angleDeg;
    double stepDeg;
    double snappedDeg;
  };
  const Case cases[] = {{47.4, 5, 45}, {47.6, 5, 50},   {7.4, 15, 0}, {7.6, 15, 15},
                        {-7.4, 15, 0}, {-7.6, 15, -15}, {90, 15, 90}, {-172, 15, -165}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angleDeg);
    const double angle = c.angleDeg * kDegree;
    EXPECT_NEAR((angle + SnapTurn(angle, c.stepDeg * kDegree)) / kDegree, c.snappedDeg, 1e-9);
  }
}

TEST(TurnAbout, KeepsTheDistanceAndLeavesZAndViews) {
  Gestra::ToolEventCoords anchor = GestraTesting::MakePoint(100, 100);
  Gestra::ToolEventCoords point = GestraTesting::MakePoint(90, 100);  // 10 to the left
  Gestra::ToolEventCoords out = GestraTesting::MakePoint(0, 0);
  out.real.z = 7.0;
  out.view1 = 3;
  TurnAbout(anchor, point, std::numbers::pi / 2, out);
  EXPECT_NEAR(out.real.x, 100.0, 1e-9);
  EXPECT_NEAR(out.real.y, 90.0, 1e-9);
  EXPECT_NEAR(out.logic.y, 90.0, 1e-9);
  EXPECT_EQ(out.device.x, 100);
  EXPECT_EQ(out.device.y, 90);
  EXPECT_EQ(out.real.z, 7.0);
  EXPECT_EQ(out.view1, 3u);
}

TEST(TurnAbout, HugeDeviceDistancesAreClamped) {
  Gestra::ToolEventCoords anchor = GestraTesting::MakePoint(std::numeric_limits<int32_t>::max(), 0);
  Gestra::ToolEventCoords point = GestraTesting::MakePoint(std::numeric_limits<int32_t>::min(), 0);
  Gestra::ToolEventCoords out{};
  TurnAbout(anchor, point, std::numbers::pi, out);
  EXPECT_EQ(out.device.x, std::numeric_limits<int32_t>::max());
}

// The squared logic corner keeps its fraction (it used to be cut to a whole number: a square of half a
// pixel's side had none in the image).
TEST(SquareCorner, LogicCornerIsSquaredExactlyAndOtherFieldsStay) {
  Gestra::ToolEventCoords first = GestraTesting::MakePoint(0, 0);
  first.logic = {0.5, 0.5};
  Gestra::ToolEventCoords second = GestraTesting::MakePoint(4, 20);
  second.logic = {4.25, 20.5};
  second.real.z = 2.0;
  SquareCorner(first, second);
  EXPECT_EQ(second.device.y, 4);
  EXPECT_EQ(second.logic.y, 4.25);  // 0.5 + 3.75
  EXPECT_EQ(second.logic.x, 4.25);
  EXPECT_EQ(second.real.y, 4.0);
  EXPECT_EQ(second.real.z, 2.0);
}

// Under a georeference that mirrors y, the real frame runs against the logic one: a corner is squared
// in the frame it was given in, so a click's square follows the mouse in the view and a typed one keeps
// the typed side and direction. The frame's side and direction were once taken from the real
// coordinates for a click too, and its square could open away from the mouse.
TEST(SquareCorner, SquaresInTheFrameTheCornerWasGivenIn) {
  const struct {
    const char* name;
    bool typedInReal;
    Fundal::T_POINT2D logic, real; // the second corner; the first is at the origin of both
    Fundal::T_POINT2D squaredLogic, squaredReal;
  } cases[] = {
      // Logic up and to the right, mostly up: real y mirrored.
      {"clicked", false, {3, 10}, {3, -10}, {3, 3}, {3, -3}},
      {"clicked, mostly across", false, {-8, 2}, {-8, -2}, {-2, 2}, {-2, -2}},
      // Typed in real: real's side and direction, logic squared alike on its own axes.
      {"typed in real", true, {3, -10}, {3, 10}, {3, -3}, {3, 3}},
      {"typed in real, mostly across", true, {-4, -7}, {-8, 2}, {-7, -7}, {-2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gestra::ToolEventCoords first = GestraTesting::MakePoint(0, 0);
    Gestra::ToolEventCoords second = GestraTesting::MakePoint(0, 0);
    second.logic = c.logic;
    second.real = {c.real.x, c.real.y, 0};
    if (c.typedInReal) second.view1 = Gestra::kViewRealTyped;
    SquareCorner(first, second);
    EXPECT_EQ(second.logic.x, c.squaredLogic.x);
    EXPECT_EQ(second.logic.y, c.squaredLogic.y);
    EXPECT_EQ(second.real.x, c.squaredReal.x);
    EXPECT_EQ(second.real.y, c.squaredReal.y);
  }
}

}  // namespace
}  // namespace Penvale
