#include "Fundal/PointPrecision.h"

#include "Fundal/FundalTypes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Fundal {
namespace {

// Typed coordinates are known to a few spacings of doubles at their magnitude, never finer than at 1:
// two points a spacing apart coincide, a millimetre apart they do not, at the origin and at 5e6.
TEST(PointPrecision, TypedPointsCoincideWithinTheRoundingOfTheirMagnitude) {
  EXPECT_EQ(RoundingAt(0), RoundingAt(1));
  EXPECT_EQ(RoundingAt(-5e6), RoundingAt(5e6));
  EXPECT_GT(RoundingAt(5e6), 1e-9);
  EXPECT_LT(RoundingAt(5e6), 1e-8);
  for (const T_POINT2D origin : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    SCOPED_TRACE(origin.y);
    const T_POINT2D a = origin, next{std::nextafter(origin.x, 1e300), origin.y}, mm{origin.x + 1e-3, origin.y};
    const double rounding = RoundingAt(Magnitude({a, next}));
    EXPECT_TRUE(Coincide(a, a, rounding));
    EXPECT_TRUE(Coincide(a, next, rounding));
    EXPECT_FALSE(Coincide(a, mm, RoundingAt(Magnitude({a, mm}))));
    // Off a 10 m line by a nanometre: on it at 5e6 (within the rounding there), off it at the origin.
    const T_POINT2D b{origin.x + 10, origin.y}, c{origin.x + 5, origin.y + 1e-9};
    EXPECT_EQ(OnOneLine(a, b, c, RoundingAt(Magnitude({a, b, c}))), origin.y != 0);
    EXPECT_TRUE(OnOneLine(a, b, b, 0)) << "two of them coincide";
  }
}

// A click is known to its screen pixel: the next pixel is apart, a point within one is not.
TEST(PointPrecision, ClicksAreKnownToTheirScreenPixel) {
  const double pixel = 1.0 / 8;
  const T_POINT2D a{100, 100};
  EXPECT_FALSE(Coincide(a, {100 + pixel, 100}, ClickPrecision(pixel)));
  EXPECT_TRUE(Coincide(a, {100 + 0.9 * pixel, 100}, ClickPrecision(pixel)));
  EXPECT_TRUE(OnOneLine(a, {110, 100}, {105, 100 + 0.5 * pixel}, ClickPrecision(pixel)));
  EXPECT_FALSE(OnOneLine(a, {110, 100}, {105, 100 + 2 * pixel}, ClickPrecision(pixel)));
}

}  // namespace
}  // namespace Fundal
