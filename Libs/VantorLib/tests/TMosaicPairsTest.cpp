// How two tiles of a mosaic are placed one on the other by their shared codes, as the set-up wizard's
// page and the mosaicking component both ask PlaceMosaicPair: the same model in the page's top-down
// frame and the component's bottom-up one, what one scale would miss on tiles of unequal scales against
// the true placement, and whether an overlap could hold codes that fix two scales. Tiles 160 x 120 px,
// the second one shifted right by all but the overlap, turned 1.5 degrees.
#include "VantorLib/TMosaicPairs.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kWidth = 160, kHeight = 120;

// The second tile's pixel of a pixel of the first: shifted by all but `overlap` of the width, turned by
// 1.5 degrees about the first's origin and stretched by `stretchX` along x.
T_POINT2D OnSecond(const T_POINT2D& p, double overlap, double stretchX = 1.0) {
  const double turn = 1.5 * 3.14159265358979323846 / 180, c = std::cos(turn), s = std::sin(turn);
  const double x = p.x - kWidth * (1 - overlap), y = p.y;
  return {stretchX * (c * x - s * y), s * x + c * y};
}

std::array<T_POINT2D, 4> TileOutline() { return {T_POINT2D{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}}; }

// The codes on the first tile, with their pixels on the second; `offPx` moves the last code's click on
// the first tile by that much along x.
struct TPair {
  std::vector<TMosaicPoint> first, second;
};
TPair PairOf(const std::vector<T_POINT2D>& codes, double overlap, double offPx = 0, double stretchX = 1.0) {
  TPair pair;
  for (size_t k = 0; k < codes.size(); ++k) {
    const std::string code = "C" + std::to_string(k);
    pair.second.push_back({code, OnSecond(codes[k], overlap, stretchX)});
    pair.first.push_back({code, {codes[k].x + (k + 1 == codes.size() ? offPx : 0.0), codes[k].y}});
  }
  return pair;
}

// `count` codes at both sides of an overlap of `overlap`, 4 px in, from its top to its bottom.
std::vector<T_POINT2D> CodesAtTheEdges(double overlap, int count) {
  const double left = kWidth * (1 - overlap) + 4, right = kWidth - 5, top = 8, bottom = kHeight - 5;
  std::vector<T_POINT2D> codes;
  for (int k = 0; k < count; ++k) codes.push_back({k % 2 == 0 ? left : right, top + (bottom - top) * k / (count - 1)});
  return codes;
}

std::vector<TMosaicPoint> Flipped(std::vector<TMosaicPoint> points) {
  for (TMosaicPoint& point : points) point.pixel.y = kHeight - 1 - point.pixel.y;
  return points;
}

TMosaicPlacement Place(const TPair& pair, bool twoScales, bool flipped = false) {
  const std::array<T_POINT2D, 4> outline = TileOutline();
  const std::vector<TMosaicPoint> first = flipped ? Flipped(pair.first) : pair.first;
  const std::vector<TMosaicPoint> second = flipped ? Flipped(pair.second) : pair.second;
  TMosaicPlacement placed;
  EXPECT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), MosaicImageBox(first, outline), twoScales, placed), kOk);
  return placed;
}

// A pair's model, the same in the page's frame and in the component's (rows counted from the bottom):
// two scales where the codes spread over an overlap of a half fix them, one where a tenth's overlap
// holds them in a strip, none where they crowd or disagree (one code clicked 40 px off), and none with
// two shared codes.
TEST(TMosaicPairs, APairIsPlacedByTheSameModelInEitherFrame) {
  struct TRow {
    const char* name;
    std::vector<T_POINT2D> codes;
    double overlap, offPx;
    int32_t model;   // among MosaicPairModels(true)
    int32_t reason;  // of the verdict where none
  };
  const TRow rows[] = {
      {"spread over a half", CodesAtTheEdges(0.5, 6), 0.5, 0, 0, kRotoTransSound},
      {"both edges of a tenth", CodesAtTheEdges(0.1, 6), 0.1, 0, 1, kRotoTransSound},
      {"crowded", {{130, 60}, {131, 61}, {130, 62}, {132, 60}}, 0.3, 0, kMosaicNoModel, kRotoTransOnOneLine},
      {"one code clicked 40 px off", CodesAtTheEdges(0.5, 4), 0.5, 40, kMosaicNoModel, kRotoTransPointsDisagree},
      {"two codes", CodesAtTheEdges(0.5, 2), 0.5, 0, kMosaicNoModel, kRotoTransTooFewPoints},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TPair pair = PairOf(row.codes, row.overlap, row.offPx);
    for (const bool flipped : {false, true}) {
      const TMosaicPlacement placed = Place(pair, /*twoScales=*/true, flipped);
      EXPECT_EQ(placed.model, row.model) << flipped;
      EXPECT_EQ(placed.link != nullptr, row.model != kMosaicNoModel) << flipped;
      if (row.model == kMosaicNoModel) {
        EXPECT_EQ(placed.verdict.reason, row.reason) << flipped;
      }
      EXPECT_EQ(placed.Refused(), row.model == kMosaicNoModel && row.reason != kRotoTransTooFewPoints) << flipped;
    }
  }
}

// Placed by one scale, a pair says how far it would lie off at the tile's far corners were its scales
// 2 % apart: against the true placement of a second tile really 2 % wider, within a tenth, for codes at
// both edges of overlaps of 10 to 50 %. A placement by two scales says nothing.
TEST(TMosaicPairs, OneScalesMissOnTilesOfUnequalScalesIsTheTrueOne) {
  for (const double overlap : {0.1, 0.15, 0.25, 0.5}) {
    for (const int count : {4, 6, 8}) {
      SCOPED_TRACE(std::to_string(overlap) + " overlap, " + std::to_string(count) + " codes");
      const std::vector<T_POINT2D> codes = CodesAtTheEdges(overlap, count);
      const TPair equal = PairOf(codes, overlap);
      const TMosaicPlacement placed = Place(equal, /*twoScales=*/false);
      ASSERT_EQ(placed.model, 0);
      const std::array<T_POINT2D, 4> outline = TileOutline();
      const TPhotoBox box = MosaicImageBox(equal.first, outline);
      const double said = OneScaleMissPx(placed, MosaicSharedPairs(equal.first, equal.second), box, 0.02);
      // The truth: the second tile 2 % wider; its placement by one scale against it at the corners.
      const TPair wider = PairOf(codes, overlap, 0, 1.02);
      const TMosaicPlacement widerPlaced = Place(wider, /*twoScales=*/false);
      ASSERT_NE(widerPlaced.link, nullptr);
      double missed = 0;
      for (const T_POINT2D& corner : outline) {
        T_POINT2D placedAt{};
        widerPlaced.link->ApplyRotoTrans(&corner, &placedAt);
        const T_POINT2D truth = OnSecond(corner, overlap, 1.02);
        missed = std::max(missed, std::hypot(placedAt.x - truth.x, placedAt.y - truth.y));
      }
      EXPECT_NEAR(said, missed, 0.1 * missed);
      EXPECT_GT(missed, 0.5);
    }
  }
  const TPair spread = PairOf(CodesAtTheEdges(0.5, 6), 0.5);
  const std::array<T_POINT2D, 4> outline = TileOutline();
  EXPECT_EQ(OneScaleMissPx(Place(spread, true), MosaicSharedPairs(spread.first, spread.second),
                           MosaicImageBox(spread.first, outline), 0.02),
            0.0);
}

// Whether spreading the codes over the overlap could fix two scales: not where they already sit at both
// edges of an overlap of 10 to 15 %, which is too narrow; yes where they stand in a column in the
// middle of an overlap of a third or a half (one scale fixed, two not). A tile whose corners were never set (an outline of no area) stands for
// the box of its codes.
TEST(TMosaicPairs, AnOverlapHoldsCodesFixingTwoScalesOnlyWhereItIsWideEnough) {
  struct TRow {
    const char* name;
    std::vector<T_POINT2D> codes;
    double overlap;
    bool holds;
  };
  const TRow rows[] = {
      {"both edges of a tenth", CodesAtTheEdges(0.10, 6), 0.10, false},
      {"both edges of 15 %", CodesAtTheEdges(0.15, 8), 0.15, false},
      {"a column in the middle of a third", {{133, 10}, {133, 40}, {134, 80}, {133, 110}}, 0.33, true},
      {"a column in the middle of a half", {{120, 10}, {120, 40}, {121, 80}, {120, 110}}, 0.5, true},
  };
  const std::array<T_POINT2D, 4> outline = TileOutline();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TPair pair = PairOf(row.codes, row.overlap);
    const TMosaicPlacement placed = Place(pair, /*twoScales=*/false);
    ASSERT_NE(placed.link, nullptr);
    const TPhotoBox first = MosaicImageBox(pair.first, outline), second = MosaicImageBox(pair.second, outline);
    EXPECT_EQ(OverlapFixesTwoScales(placed, outline, first, outline, second), row.holds);
  }
  const TPair pair = PairOf(rows[2].codes, rows[2].overlap);
  const std::array<T_POINT2D, 4> none{};
  const TMosaicPlacement placed = Place(pair, false);
  const TPhotoBox first = MosaicImageBox(pair.first, outline), second = MosaicImageBox(pair.second, none);
  const std::array<T_POINT2D, 4> secondBox = {second.min, T_POINT2D{second.max.x, second.min.y}, second.max,
                                              T_POINT2D{second.min.x, second.max.y}};
  EXPECT_EQ(OverlapFixesTwoScales(placed, outline, first, none, second),
            OverlapFixesTwoScales(placed, outline, first, secondBox, second));
  EXPECT_FALSE(OverlapFixesTwoScales(TMosaicPlacement{}, outline, MosaicImageBox(pair.first, outline), outline,
                                     MosaicImageBox(pair.second, outline)));
}

}  // namespace
}  // namespace VantorLib
