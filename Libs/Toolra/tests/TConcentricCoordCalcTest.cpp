/*
 * Checks a walker that visits the cells of square rings around a centre. BeginConcentric selects a
 * ring by its distance and GetNext then hands out one cell per call until it answers 0; without a
 * begun ring there is nothing to hand out. One walker can begin ring after ring, in any order of
 * distance.
 */
#include "Toolra/TConcentricCoordCalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace Toolra {
namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

Cells Ring(TConcentricCoordCalc& walker, uint32_t d) {
  // The cap in the loop below ends a walk that never answers 0, so such a fault fails the test
  // instead of hanging it.
  Cells cells;
  EXPECT_EQ(walker.BeginConcentric(d), 1);
  Fundal::T_IPOINT2D cell{};
  while (walker.GetNext(&cell) == 1 && cells.size() < 100000) cells.emplace_back(cell.x, cell.y);
  EXPECT_EQ(walker.GetNext(&cell), 0);
  return cells;
}

TEST(TConcentricCoordCalcGetNext, NothingBeforeARingIsBegun) {
  const Fundal::T_IPOINT2D centre{10, 10}, extent{20, 20};
  TConcentricCoordCalc walker(&centre, &extent);
  Fundal::T_IPOINT2D cell{};
  EXPECT_EQ(walker.GetNext(&cell), 0);
  EXPECT_EQ(walker.BeginConcentric(1), 1);
  EXPECT_EQ(walker.GetNext(nullptr), 0);
}

TEST(TConcentricCoordCalcGetNext, FirstRingInOrder) {
  const Fundal::T_IPOINT2D centre{10, 10}, extent{20, 20};
  TConcentricCoordCalc walker(&centre, &extent);
  const Cells expected{{9, 9}, {10, 9}, {11, 9}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}};
  EXPECT_EQ(Ring(walker, 1), expected);
  EXPECT_EQ(Ring(walker, 0), (Cells{{10, 10}}));
}

TEST(TConcentricCoordCalcGetNext, EachRingIsTheSquareAtItsDistance) {
  const Fundal::T_IPOINT2D centre{0, 0}, extent{8, 8};
  TConcentricCoordCalc walker(&centre, &extent);
  for (uint32_t d = 1; d <= 6; ++d) {
    SCOPED_TRACE(d);
    const Cells cells = Ring(walker, d);
    // A square of side 2d + 1 less the one of side 2d - 1 inside it leaves 8d cells: for d = 1, 9
    // - 1 = 8.
    EXPECT_EQ(cells.size(), 8u * d);
    EXPECT_EQ(std::set(cells.begin(), cells.end()).size(), cells.size()); // no cell twice
    for (auto [x, y] : cells) EXPECT_EQ(std::max(std::abs(x), std::abs(y)), static_cast<int32_t>(d));
  }
  EXPECT_EQ(Ring(walker, 1).front(), (std::pair<int32_t, int32_t>{-1, -1})); // not clipped
}

TEST(TConcentricCoordCalcBeginConcentric, RingsBeyondTheCoordinateRangeAreRefused) {
  // 2147483640 + 7 is exactly the largest int32_t, so distance 7 still fits and 8 does not.
  const Fundal::T_IPOINT2D centre{2147483640, 0};
  TConcentricCoordCalc walker(&centre, nullptr);
  EXPECT_EQ(walker.BeginConcentric(7), 1);
  EXPECT_EQ(walker.BeginConcentric(8), 0);
  Fundal::T_IPOINT2D cell{};
  // Ring 7 was begun and not walked, but the refused call leaves no ring to continue.
  EXPECT_EQ(walker.GetNext(&cell), 0);
  EXPECT_EQ(walker.BeginConcentric(0xFFFFFFFFu), 0);
}

} // namespace
} // namespace Toolra
