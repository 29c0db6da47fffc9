#include "Trimesa/TINSpatialOrder.h"

#include "Trimesa/testing/TinFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace Trimesa::testing {
namespace {

// The sort against a stable comparison sort by curve position: points that share a grid cell (repeated
// points, points closer than a cell) keep their list order.
TEST(SortAlongHilbertCurve, OrdersAsAStableSortByCurvePosition) {
  for (const uint32_t count : {0u, 1u, 2u, 100u, 5000u}) {
    SCOPED_TRACE(count);
    std::vector<Xyz> xyz = RandomPoints(count, count + 1, -3e5, 2e5, 1e3);
    std::mt19937 random(count);
    // A third of the points repeat an earlier one or lie a billionth of the box from it.
    for (uint32_t i = 1; i < count; i += 3) {
      const Xyz& earlier = xyz[random() % i];
      xyz[i] = random() % 2 == 0 ? earlier : Xyz{earlier.x + 1e-6, earlier.y - 1e-6, 0};
    }
    TinLists tin = MakeTinLists();
    const std::vector<void*> given = AddPoints(tin.points.get(), xyz);
    Fundal::T_POINT3D lo{}, hi{};
    tin.points->CalcBoundingBox(&lo, &hi);
    std::vector<void*> expected = given;
    const auto position = [&](void* h) {
      const TTINCorePointData& p = *tin.points->Core(h);
      return HilbertIndex(p.x, p.y, lo, hi);
    };
    std::stable_sort(expected.begin(), expected.end(), [&](void* a, void* b) { return position(a) < position(b); });
    std::vector<void*> sorted = given;
    SortAlongHilbertCurve(sorted, *tin.points.get(), lo, hi);
    EXPECT_EQ(sorted, expected);
  }
}

} // namespace
} // namespace Trimesa::testing
