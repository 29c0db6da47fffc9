// How two tiles of a mosaic are placed one on the other by their shared codes, as the set-up wizard's
// page and the mosaicking component both ask PlaceMosaicPair: the same model in the page's top-down
// frame and the component's bottom-up one, what one scale would miss on tiles of unequal scales against
// the true placement, whether an overlap could hold codes that fix two scales (tiles 640 x 480 px, the
// second one shifted right by all but the overlap, turned 1.5 degrees), and pairs as users give them,
// one code slipped among them, against the true placement.
#include "VantorLib/TMosaicPairs.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kWidth = 640, kHeight = 480;

// The second tile's pixel of a pixel of the first: shifted by all but `overlap` of the width, turned by
// 1.5 degrees about the first's origin and stretched by `stretchX` along x.
T_POINT2D OnSecond(const T_POINT2D& p, double overlap, double stretchX = 1.0) {
  const double turn = 1.5 * 3.14159265358979323846 / 180, c = std::cos(turn), s = std::sin(turn);
  const double x = p.x - kWidth * (1 - overlap), y = p.y;
  return {stretchX * (c * x - s * y), s * x + c * y};
}

// The first tile's pixel of a pixel of the second: OnSecond undone.
T_POINT2D OnFirst(const T_POINT2D& q, double overlap, double stretchX = 1.0) {
  const double turn = 1.5 * 3.14159265358979323846 / 180, c = std::cos(turn), s = std::sin(turn);
  const double x = q.x / stretchX, y = q.y;
  return {c * x + s * y + kWidth * (1 - overlap), -s * x + c * y};
}

// A sweep's table, printed only where the test fails: a passing run prints nothing, a failing one the
// rates of every family beside the rows it failed on.
class TTableOnFailure {
public:
  TTableOnFailure() = default;
  ~TTableOnFailure() {
    if (::testing::Test::HasFailure()) std::fputs(text_.c_str(), stdout);
  }
  TTableOnFailure(const TTableOnFailure&) = delete;
  TTableOnFailure& operator=(const TTableOnFailure&) = delete;

  template <typename... TValues>
  void Row(const char* format, TValues... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    text_ += line;
  }

private:
  std::string text_;
};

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

// `count` codes at both sides of an overlap of `overlap`, 16 px in, from its top to its bottom.
std::vector<T_POINT2D> CodesAtTheEdges(double overlap, int count) {
  const double left = kWidth * (1 - overlap) + 16, right = kWidth - 20, top = 32, bottom = kHeight - 20;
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
  EXPECT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), MosaicImageBox(first, outline),
                            MosaicImageBox(second, outline), twoScales, placed),
            kOk);
  return placed;
}

// A pair's model, the same in the page's frame and in the component's (rows counted from the bottom):
// two scales where the codes spread over an overlap of a half fix them and show them (the second tile
// 2 % wider), one where they show none (tiles of one scale) or a tenth's overlap holds them in a strip,
// none where they crowd or disagree (one code clicked 160 px off), and none with two shared codes.
TEST(TMosaicPairs, APairIsPlacedByTheSameModelInEitherFrame) {
  struct TRow {
    const char* name;
    std::vector<T_POINT2D> codes;
    double overlap, offPx, stretchX;
    int32_t model;   // TMosaicPlacement::model, two scales asked
    int32_t reason;  // of the verdict where none
  };
  const TRow rows[] = {
      {"spread over a half, 2 % wider", CodesAtTheEdges(0.5, 6), 0.5, 0, 1.02, 0, kRotoTransSound},
      {"spread over a half, one scale", CodesAtTheEdges(0.5, 6), 0.5, 0, 1, 1, kRotoTransSound},
      {"both edges of a tenth", CodesAtTheEdges(0.1, 6), 0.1, 0, 1, 1, kRotoTransSound},
      {"crowded", {{520, 240}, {524, 244}, {520, 248}, {528, 240}}, 0.3, 0, 1, kMosaicNoModel, kRotoTransOnOneLine},
      {"one code clicked 160 px off", CodesAtTheEdges(0.5, 4), 0.5, 160, 1, kMosaicNoModel, kRotoTransPointsDisagree},
      {"two codes", CodesAtTheEdges(0.5, 2), 0.5, 0, 1, kMosaicNoModel, kRotoTransTooFewPoints},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TPair pair = PairOf(row.codes, row.overlap, row.offPx, row.stretchX);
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

// Placed by one scale, a pair says how far it would lie off at the tiles' far corners were its scales 2 %
// apart: against the true placement of a second tile really 2 % wider, at both tiles' corners, within a
// tenth, for codes at both edges of overlaps of 10 to 50 %. A placement by two scales (codes spread over
// a half, showing the second tile 2 % wider) says nothing.
TEST(TMosaicPairs, OneScalesMissOnTilesOfUnequalScalesIsTheTrueOne) {
  for (const double overlap : {0.1, 0.15, 0.25, 0.5}) {
    for (const int count : {4, 6, 8}) {
      SCOPED_TRACE(std::to_string(overlap) + " overlap, " + std::to_string(count) + " codes");
      const std::vector<T_POINT2D> codes = CodesAtTheEdges(overlap, count);
      const TPair equal = PairOf(codes, overlap);
      const TMosaicPlacement placed = Place(equal, /*twoScales=*/false);
      ASSERT_EQ(placed.model, 0);
      const double said = OneScaleMissPx(placed, MosaicSharedPairs(equal.first, equal.second), placed.region, 0.02);
      // The truth: the second tile 2 % wider; its placement by one scale against it at the corners of
      // both tiles.
      const TPair wider = PairOf(codes, overlap, 0, 1.02);
      const TMosaicPlacement widerPlaced = Place(wider, /*twoScales=*/false);
      ASSERT_NE(widerPlaced.link, nullptr);
      double missed = 0;
      for (const T_POINT2D& corner : TileOutline()) {
        for (const T_POINT2D& onFirst : {corner, OnFirst(corner, overlap, 1.02)}) {
          T_POINT2D placedAt{};
          widerPlaced.link->ApplyRotoTrans(&onFirst, &placedAt);
          const T_POINT2D truth = OnSecond(onFirst, overlap, 1.02);
          missed = std::max(missed, std::hypot(placedAt.x - truth.x, placedAt.y - truth.y));
        }
      }
      EXPECT_NEAR(said, missed, 0.1 * missed);
      EXPECT_GT(missed, 0.5);
    }
  }
  const TPair spread = PairOf(CodesAtTheEdges(0.5, 6), 0.5, 0, 1.02);
  const TMosaicPlacement placed = Place(spread, true);
  ASSERT_EQ(placed.model, 0);
  EXPECT_EQ(OneScaleMissPx(placed, MosaicSharedPairs(spread.first, spread.second), placed.region, 0.02), 0.0);
}

// Whether spreading the codes over the overlap could fix two scales within a twentieth of the tile: not
// where they already sit at both edges of an overlap of 5 or 10 % of 640 px, which is too narrow; yes at
// both edges of 15 %, and where they stand in a column in the middle of an overlap of a third or a half
// (one scale fixed, two not). A tile whose corners were never set (an outline of no area) stands for the
// box of its codes.
TEST(TMosaicPairs, AnOverlapHoldsCodesFixingTwoScalesOnlyWhereItIsWideEnough) {
  struct TRow {
    const char* name;
    std::vector<T_POINT2D> codes;
    double overlap;
    bool holds;
  };
  const TRow rows[] = {
      {"both edges of a twentieth", CodesAtTheEdges(0.05, 6), 0.05, false},
      {"both edges of a tenth", CodesAtTheEdges(0.10, 6), 0.10, false},
      {"both edges of 15 %", CodesAtTheEdges(0.15, 8), 0.15, true},
      {"a column in the middle of a third", {{532, 40}, {532, 160}, {536, 320}, {532, 440}}, 0.33, true},
      {"a column in the middle of a half", {{480, 40}, {480, 160}, {484, 320}, {480, 440}}, 0.5, true},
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
  const TPair pair = PairOf(rows[3].codes, rows[3].overlap);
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

// -- Pairs as users give them, against the true placement ---------------------------------------------------

// The true placement of a pair of tiles `width` x 3/4 of it: the second tile's pixel of a pixel of the
// first, shifted right by all but `overlap` of the width and up or down by up to 2 % of the height,
// turned up to 1.5 degrees, scaled by 0.95 to 1.05 and stretched along x by up to 1 % (tiles rectified a
// little apart), and back.
struct TTruePair {
  double width, height, shiftX, shiftY, turn, scale, stretch, shear = 0;  // shear: x along y (axes a little off square)

  T_POINT2D OnSecond(const T_POINT2D& p) const {
    const double y = (p.y - shiftY) / scale, x = (p.x - shiftX - shear * (p.y - shiftY)) / (scale * (1 + stretch));
    return {std::cos(turn) * x - std::sin(turn) * y, std::sin(turn) * x + std::cos(turn) * y};
  }
  T_POINT2D OnFirst(const T_POINT2D& q) const {
    const double x = std::cos(turn) * q.x + std::sin(turn) * q.y, y = -std::sin(turn) * q.x + std::cos(turn) * q.y;
    return {x * scale * (1 + stretch) + shear * y * scale + shiftX, y * scale + shiftY};
  }
};

TTruePair RandomPair(std::mt19937& random, double width, double overlap) {
  std::uniform_real_distribution<double> unit(-1, 1);
  const double height = 0.75 * width;
  return {width, height, width * (1 - overlap), 0.02 * height * unit(random), 1.5 * std::numbers::pi / 180 * unit(random),
          1 + 0.05 * unit(random), 0.005 * (1 + unit(random))};
}

// How far the placement puts the tiles' far corners off the truth, pixels: the first tile's corners
// placed on the second, and the second's where the truth puts them on the first.
double FarCornersMissPx(Pictal::IGfxRotoTrans& link, const TTruePair& truth) {
  const std::array<T_POINT2D, 4> corners = {T_POINT2D{0, 0}, {truth.width, 0}, {truth.width, truth.height}, {0, truth.height}};
  double worst = 0;
  for (const T_POINT2D& corner : corners) {
    for (const T_POINT2D& onFirst : {corner, truth.OnFirst(corner)}) {
      T_POINT2D placed{};
      EXPECT_EQ(link.ApplyRotoTrans(&onFirst, &placed), kOk);
      const T_POINT2D exact = truth.OnSecond(onFirst);
      worst = std::max(worst, std::hypot(placed.x - exact.x, placed.y - exact.y));
    }
  }
  return worst;
}

// A family of the sweep: tiles, overlap, codes, the slip of one code (0: none) and the clicks' noise.
struct TSlipFamily {
  double width, overlap;
  int codes;
  double slipPx, noisePx;
};

// What a family got: refused naming the slipped code first, refused otherwise, placed (by two scales of
// those), placed more than kMosaicReach of the width off at the far corners, placed further off than
// the page states.
struct TSlipCount {
  int trials = 0, refusedNamingIt = 0, refusedOtherwise = 0, placed = 0, byTwoScales = 0, placedOff = 0, beyondStated = 0;
  double worstShare = 0;
  void Add(const TSlipCount& other) {
    trials += other.trials, refusedNamingIt += other.refusedNamingIt, refusedOtherwise += other.refusedOtherwise;
    placed += other.placed, byTwoScales += other.byTwoScales, placedOff += other.placedOff;
    beyondStated += other.beyondStated, worstShare = std::max(worstShare, other.worstShare);
  }
  // Refused naming the slipped code, or placed within kMosaicReach of the width.
  double RightShare() const { return double(refusedNamingIt + placed - placedOff) / trials; }
};

// One pair of the family: codes at both edges of the overlap in turn, from its top to its bottom, 2 %
// of the width in; each clicked with the noise on either tile; the slipped one moved on one tile.
TSlipCount PlaceOnePair(const TSlipFamily& family, std::mt19937& random) {
  const TTruePair truth = RandomPair(random, family.width, family.overlap);
  std::normal_distribution<double> click(0, family.noisePx);
  std::uniform_real_distribution<double> unit(0, 1);
  const double inset = 0.02 * family.width, left = truth.shiftX + inset, right = truth.width - inset;
  const double top = 0.05 * truth.height, bottom = 0.95 * truth.height;
  std::vector<TMosaicPoint> first, second;
  for (int k = 0; k < family.codes; ++k) {
    const T_POINT2D at{k % 2 == 0 ? left : right, top + (bottom - top) * k / (family.codes - 1)};
    const T_POINT2D onSecond = truth.OnSecond(at);
    const std::string code = "K" + std::to_string(k);
    first.push_back({code, {at.x + click(random), at.y + click(random)}});
    second.push_back({code, {onSecond.x + click(random), onSecond.y + click(random)}});
  }
  const size_t slipped = size_t(unit(random) * family.codes);
  if (family.slipPx > 0) {
    const double angle = 2 * std::numbers::pi * unit(random);
    T_POINT2D& moved = (unit(random) < 0.5 ? first : second)[slipped].pixel;
    moved.x += family.slipPx * std::cos(angle), moved.y += family.slipPx * std::sin(angle);
  }
  const TPhotoBox tile{{0, 0}, {truth.width, truth.height}};
  TMosaicPlacement placed;
  EXPECT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), tile, tile, /*twoScales=*/true, placed), kOk);
  TSlipCount count;
  count.trials = 1;
  if (placed.link == nullptr) {
    const bool named = family.slipPx > 0 && !placed.verdict.residuals.empty() &&
                       placed.verdict.residuals.front().name == first[slipped].code;
    (named ? count.refusedNamingIt : count.refusedOtherwise) = 1;
    return count;
  }
  const double missPx = FarCornersMissPx(*placed.link, truth);
  count.placed = 1;
  count.byTwoScales = placed.model == 0 ? 1 : 0;
  count.placedOff = missPx > kMosaicReach * truth.width ? 1 : 0;
  // The page states both: how far clicks may move the placement, and for one scale how far tiles whose
  // scales are 2 % apart would lie off (these are up to 1 % apart).
  const double statedPx = placed.verdict.reachPx + OneScaleMissPx(placed, MosaicSharedPairs(first, second), placed.region, 0.02);
  count.beyondStated = missPx > statedPx ? 1 : 0;
  count.worstShare = missPx / truth.width;
  return count;
}

// Pairs of 600 and 3,000 px tiles overlapping by 10 to 25 %, 4 or 6 codes at both edges of the overlap
// clicked with 0.5 or 1 px of noise on each tile (2 px counted), placed by the wizard's default (two
// scales where the codes fix them), one code slipped by 20 or 30 px (scaled with the tile) on one tile:
// each is refused naming the slipped code first or placed within a twentieth of the width at the far
// corners, in at least 95 % of each size, count of codes and slip; without the slip, every pair is
// placed; and a placement lies no further off than the page states in at least 98 % (how far clicks may
// move it, and by one scale how far tiles whose scales are 2 % apart would lie off). The true placement
// is the oracle. What used to go wrong: one code 20 px off among six on 600 px tiles overlapping by a
// fifth was placed in 195 of 200 pairs, 120 of them with a far corner more than 5 % of the width off.
TEST(TMosaicPairs, ASlippedCodeIsRefusedNamedOrThePairPlacedWithinATwentieth) {
  TTableOnFailure table;
  std::mt19937 random(116);
  constexpr int kTrials = 8;
  std::map<std::string, TSlipCount> families, groups;
  TSlipCount all, counted;
  for (const double width : {600.0, 3000.0})
    for (const int codes : {4, 6})
      for (const double slip : {0.0, 20.0, 30.0})
        for (const double noise : {0.5, 1.0, 2.0})
          for (const double overlap : {0.10, 0.15, 0.20, 0.25}) {
            const TSlipFamily family{width, overlap, codes, slip * width / 600, noise};
            TSlipCount count;
            for (int trial = 0; trial < kTrials; ++trial) count.Add(PlaceOnePair(family, random));
            char name[96];
            std::snprintf(name, sizeof name, "%4.0f px, %d codes, slip %2.0f, %.1f px, %2.0f %%", width, codes, slip, noise,
                          overlap * 100);
            families[name] = count;
            // 2 px of clicking is counted, not held to the bars.
            if (noise > 1.0) {
              counted.Add(count);
              continue;
            }
            std::snprintf(name, sizeof name, "%4.0f px, %d codes, slip %2.0f", width, codes, slip);
            groups[name].Add(count);
            all.Add(count);
            if (slip == 0) {
              EXPECT_EQ(count.placed, count.trials) << name << ", " << noise << " px, overlap " << overlap;
            }
          }
  table.Row("%-38s %6s %7s %7s %7s %6s %6s %7s %6s\n", "family", "pairs", "named", "refused", "placed", "two", ">5%",
            ">stated", "worst");
  for (const auto* counts : {&families, &groups})
    for (const auto& [name, count] : *counts)
      table.Row("%-38s %6d %6.1f%% %6.1f%% %6.1f%% %5.1f%% %5.1f%% %6.1f%% %5.1f%%\n", name.c_str(), count.trials,
                100.0 * count.refusedNamingIt / count.trials, 100.0 * count.refusedOtherwise / count.trials,
                100.0 * count.placed / count.trials, 100.0 * count.byTwoScales / count.trials,
                100.0 * count.placedOff / count.trials, 100.0 * count.beyondStated / std::max(count.placed, 1),
                100.0 * count.worstShare);
  for (const auto& [name, count] : groups) {
    EXPECT_GE(count.RightShare(), 0.95) << name;
    RecordProperty(name, testing::PrintToString(count.RightShare()));
  }
  EXPECT_LE(all.beyondStated, (1 - kReachLevel) * all.placed);
  EXPECT_GT(all.placed, 0);
  table.Row("2 px of clicking: %d pairs, %d placed, %d more than 5 %% off, %d beyond the page\n", counted.trials,
            counted.placed, counted.placedOff, counted.beyondStated);
}

// Clean pairs of 800 x 600 px tiles, 8 codes at both edges of overlaps of 15 to 33 % (2 and 4.5 % of the
// width in from them) clicked within half a pixel on either tile, tiles up to 1 % apart in scale and 1 %
// off square: every pair is placed, within 3 px of the true placement at its codes and over the part
// the tiles share, and no further off at the far corners than the page states (how far clicks may move
// it, and by one scale how far tiles 2 % apart would lie off) in at least 98 %.
TEST(TMosaicPairs, CleanCodesAtBothEdgesOfAnOverlapPlaceThePairWithinTheirClicks) {
  TTableOnFailure table;
  std::mt19937 random(126);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::normal_distribution<double> click(0, 0.5);
  int pairs = 0, beyondStated = 0;
  table.Row("%-22s %6s %6s %6s %7s %6s\n", "overlap, inset", "pairs", "two", "codes", "overlap", "far");
  for (const double overlap : {0.15, 0.20, 0.25, 0.33}) {
    for (const double inset : {0.02, 0.045}) {
      int byTwo = 0;
      double worstCodes = 0, worstOverlap = 0, worstFar = 0;
      for (int trial = 0; trial < 12; ++trial, ++pairs) {
        TTruePair truth = RandomPair(random, 800, overlap);
        truth.shear = 0.01 * unit(random);
        const double left = truth.shiftX + inset * truth.width, right = truth.width * (1 - inset);
        const double top = 0.05 * truth.height, bottom = 0.95 * truth.height;
        std::vector<T_POINT2D> at;
        std::vector<TMosaicPoint> first, second;
        for (int k = 0; k < 8; ++k) {
          at.push_back({k % 2 == 0 ? left : right, top + (bottom - top) * k / 7});
          const T_POINT2D onSecond = truth.OnSecond(at.back());
          first.push_back({"K" + std::to_string(k), {at.back().x + click(random), at.back().y + click(random)}});
          second.push_back({"K" + std::to_string(k), {onSecond.x + click(random), onSecond.y + click(random)}});
        }
        const TPhotoBox tile{{0, 0}, {truth.width, truth.height}};
        const auto shared = MosaicSharedPairs(first, second);
        TMosaicPlacement placed;
        ASSERT_EQ(PlaceMosaicPair(shared, tile, tile, /*twoScales=*/true, placed), kOk);
        ASSERT_NE(placed.link, nullptr) << overlap << ", " << inset << ": " << placed.verdict.reason;
        byTwo += placed.model == 0 ? 1 : 0;
        const auto missPx = [&](const T_POINT2D& p) {
          T_POINT2D q{};
          placed.link->ApplyRotoTrans(&p, &q);
          const T_POINT2D exact = truth.OnSecond(p);
          return std::hypot(q.x - exact.x, q.y - exact.y);
        };
        for (const T_POINT2D& code : at) worstCodes = std::max(worstCodes, missPx(code));
        for (const T_POINT2D& corner : CornersOf({{truth.shiftX, 0}, {truth.width, truth.height}}))
          worstOverlap = std::max(worstOverlap, missPx(corner));
        const double far = FarCornersMissPx(*placed.link, truth);
        worstFar = std::max(worstFar, far);
        beyondStated += far > placed.verdict.reachPx + OneScaleMissPx(placed, shared, placed.region, 0.02) ? 1 : 0;
      }
      table.Row("%4.0f %%, %3.1f %% in %10d %6d %6.1f %7.1f %6.1f\n", overlap * 100, inset * 100, 12, byTwo, worstCodes,
                worstOverlap, worstFar);
      EXPECT_LE(worstCodes, 3.0) << overlap << ", " << inset;
      EXPECT_LE(worstOverlap, 3.0) << overlap << ", " << inset;
    }
  }
  EXPECT_LE(beyondStated, (1 - kReachLevel) * pairs);
}

// -- A code slipped among codes that agree within a click's noise ------------------------------------------

// How the codes of a pair lie: at both edges of an overlap of 15 to 33 %, over three columns of a half
// overlap, or spread at random over a half.
enum class TCodeLayout { kEdges, kColumns, kSpread };

struct TCleanFamily {
  double width;
  TCodeLayout layout;
  int codes;
};

// The codes' pixels on the first tile of `truth` (overlapping by truth's shift), 2 % of the width in
// from the overlap's sides, 5 % of the height from the top and bottom.
std::vector<T_POINT2D> CodesLaidOut(TCodeLayout layout, const TTruePair& truth, int codes, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double inset = 0.02 * truth.width, left = truth.shiftX + inset, right = truth.width - inset;
  const double top = 0.05 * truth.height, bottom = 0.95 * truth.height;
  std::vector<T_POINT2D> at;
  for (int k = 0; k < codes; ++k) {
    const double down = top + (bottom - top) * k / (codes - 1);
    switch (layout) {
      case TCodeLayout::kEdges: at.push_back({k % 2 == 0 ? left : right, down}); break;
      case TCodeLayout::kColumns: at.push_back({left + (right - left) * (k % 3) / 2, down}); break;
      case TCodeLayout::kSpread: at.push_back({left + (right - left) * unit(random), top + (bottom - top) * unit(random)}); break;
    }
  }
  return at;
}

// What the slip search made of a pair: refused as disagreeing with the code `slipped` named first (the
// slipped code; none for a clean pair), refused as disagreeing otherwise, and whether the slip search
// refused it (before it, such a pair was placed); refused otherwise with the slipped code first among its
// residuals (the code that fits worst); whether its codes were taken for showing a second scale; placed,
// and no further off at both tiles' far corners than the page states.
struct TSlipCall {
  bool refusedDisagreeing = false, namedIt = false, bySlipSearch = false;
  bool refusedFirst = false, secondScale = false, placedWithin = false;
  bool refused = false;
  int32_t reason = kRotoTransSound;  // the verdict's
};

TSlipCall PlaceClicked(const TTruePair& truth, const std::vector<T_POINT2D>& at, double noisePx, double slipPx,
                       std::mt19937& random) {
  std::normal_distribution<double> click(0, noisePx);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TMosaicPoint> first, second;
  for (size_t k = 0; k < at.size(); ++k) {
    const T_POINT2D onSecond = truth.OnSecond(at[k]);
    const std::string code = "K" + std::to_string(k);
    first.push_back({code, {at[k].x + click(random), at[k].y + click(random)}});
    second.push_back({code, {onSecond.x + click(random), onSecond.y + click(random)}});
  }
  const size_t slipped = size_t(unit(random) * double(at.size()));
  if (slipPx > 0) {
    const double angle = 2 * std::numbers::pi * unit(random);
    T_POINT2D& moved = (unit(random) < 0.5 ? first : second)[slipped].pixel;
    moved.x += slipPx * std::cos(angle), moved.y += slipPx * std::sin(angle);
  }
  const TPhotoBox tile{{0, 0}, {truth.width, truth.height}};
  TMosaicPlacement placed;
  EXPECT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), tile, tile, /*twoScales=*/true, placed), kOk);
  TSlipCall call;
  call.refused = placed.link == nullptr;
  call.reason = placed.verdict.reason;
  call.refusedDisagreeing = placed.link == nullptr && placed.verdict.reason == kRotoTransPointsDisagree;
  call.namedIt = call.refusedDisagreeing && slipPx > 0 && !placed.verdict.residuals.empty() &&
                 placed.verdict.residuals.front().name == first[slipped].code;
  call.bySlipSearch = placed.slipped != kNoPoint;
  call.refusedFirst = placed.link == nullptr && slipPx > 0 && !placed.verdict.residuals.empty() &&
                      placed.verdict.residuals.front().name == first[slipped].code;
  call.secondScale = placed.secondScale.Shown();
  call.placedWithin = placed.link != nullptr && FarCornersMissPx(*placed.link, truth) <= placed.verdict.reachPx;
  if (call.bySlipSearch) {
    EXPECT_EQ(placed.verdict.residuals.front().index, placed.slipped);
  }
  return call;
}

TTruePair TruePairFor(TCodeLayout layout, double width, std::mt19937& random) {
  const double overlaps[] = {0.15, 0.20, 0.25, 0.33};
  return RandomPair(random, width, layout == TCodeLayout::kEdges ? overlaps[random() % 4] : 0.5);
}

// Clean pairs (no code slipped) of 600, 800 and 3,000 px tiles, 3 to 12 codes at both edges of 15-33 %
// overlaps, over three columns of a half or spread over it, clicked with 0.5 to 3 px of noise on either
// tile, tiles up to 1 % apart in scale: the slip search refuses at most 1 % of each family's pairs (the
// true placement has no slip). Codes clicked within 3 px on either tile are 4.2 px off per coordinate,
// past the noise the judge allows: it refused a few of them before and still does (counted apart).
TEST(FindMosaicSlip, CleanPairsAreSeldomCalledSlipped) {
  std::mt19937 random(1261);
  constexpr int kPerNoise = 40;
  const double noises[] = {0.5, 1.0, 2.0, 3.0};
  const char* const layouts[] = {"edges", "columns", "spread"};
  TTableOnFailure table;
  table.Row("%-28s %6s %9s %9s %9s\n", "clean family", "pairs", "slipped", "refused", "before");
  for (const double width : {600.0, 800.0, 3000.0})
    for (const TCodeLayout layout : {TCodeLayout::kEdges, TCodeLayout::kColumns, TCodeLayout::kSpread})
      for (const int codes : {3, 4, 5, 6, 8, 10, 12}) {
        int pairs = 0, slipped = 0, refused = 0;
        for (const double noise : noises)
          for (int trial = 0; trial < kPerNoise; ++trial, ++pairs) {
            const TTruePair truth = TruePairFor(layout, width, random);
            const TSlipCall call = PlaceClicked(truth, CodesLaidOut(layout, truth, codes, random), noise, 0, random);
            slipped += call.bySlipSearch ? 1 : 0;
            refused += call.refusedDisagreeing ? 1 : 0;
          }
        char name[64];
        std::snprintf(name, sizeof name, "%4.0f px, %-7s, %2d codes", width, layouts[int(layout)], codes);
        table.Row("%-28s %6d %8.1f%% %8.1f%% %8.1f%%\n", name, pairs, 100.0 * slipped / pairs, 100.0 * refused / pairs,
                  100.0 * (refused - slipped) / pairs);
        EXPECT_LE(slipped, 0.01 * pairs) << name;
      }
}

// One code slipped by 10, 20 or 30 px on one tile among 6 or 8 clicked with 0.5 to 3 px, on 600, 800
// and 3,000 px tiles: how often the pair is refused naming it first, before the slip search (the judge
// alone) and after. The others' noise floored at 3 px holds the bar of a code's residual left out at
// 12.7 px times the square root of its variance (8 codes), 1.1 to 2.2 clicks' (a code at a corner of
// the layout the most): 20 px among 8 clicked within 0.5 or 1 px, over three columns of a half or at
// both edges of an overlap, is named in at least 95 % of such pairs and 70 % of each family, the misses
// codes at the corners slipped towards the placement's own error. 10 px among codes clicked within 3 px
// is no more than their noise tells.
TEST(FindMosaicSlip, ASlippedCodeIsNamedFirst) {
  std::mt19937 random(1262);
  constexpr int kTrials = 40;
  const char* const layouts[] = {"edges", "columns", "spread"};
  int slippedPairs = 0, slippedNamed = 0;
  TTableOnFailure table;
  table.Row("%-36s %6s %9s %9s\n", "slipped family", "pairs", "before", "after");
  for (const double width : {600.0, 800.0, 3000.0})
    for (const TCodeLayout layout : {TCodeLayout::kEdges, TCodeLayout::kColumns, TCodeLayout::kSpread})
      for (const int codes : {6, 8})
        for (const double slip : {10.0, 20.0, 30.0})
          for (const double noise : {0.5, 1.0, 2.0, 3.0}) {
            int before = 0, after = 0;
            for (int trial = 0; trial < kTrials; ++trial) {
              const TTruePair truth = TruePairFor(layout, width, random);
              const TSlipCall call = PlaceClicked(truth, CodesLaidOut(layout, truth, codes, random), noise, slip, random);
              after += call.namedIt ? 1 : 0;
              before += call.namedIt && !call.bySlipSearch ? 1 : 0;
            }
            char name[64];
            std::snprintf(name, sizeof name, "%4.0f px, %-7s, %d codes, %2.0f px, %.1f", width, layouts[int(layout)], codes,
                          slip, noise);
            table.Row("%-36s %6d %8.1f%% %8.1f%%\n", name, kTrials, 100.0 * before / kTrials, 100.0 * after / kTrials);
            if (slip == 20 && codes == 8 && noise <= 1 && layout != TCodeLayout::kSpread) {
              EXPECT_GE(after, 0.7 * kTrials) << name;
              slippedPairs += kTrials, slippedNamed += after;
            }
          }
  table.Row("20 px among 8, 0.5-1 px, columns and edges: %d of %d named\n", slippedNamed, slippedPairs);
  EXPECT_GE(slippedNamed, 0.95 * slippedPairs);
}

// -- Clean pairs by the truth they come from -----------------------------------------------------------------

// A sweep's truth: tiles of one scale (a similarity), x and y scales `stretch` apart, or axes `shear` off
// square; each with a random turn, scale and shift as RandomPair's.
struct TTruthKind {
  const char* name;
  double stretch, shear;
};
constexpr TTruthKind kTruths[] = {{"similarity", 0, 0},       {"scales 0.5 % apart", 0.005, 0},
                                  {"scales 1 % apart", 0.01, 0}, {"scales 2 % apart", 0.02, 0},
                                  {"scales 3 % apart", 0.03, 0}, {"1 % shear", 0, 0.01}};

// What the pairs of a row of the sweep got, against the true placement: by which model, how far off at
// the codes, over the part the tiles share and at both tiles' far corners (pixels), how many further off
// at the far corners than the page states, and how many placed by one scale more than 3 px off at their
// own codes (a placement that does not fit its codes).
struct TCleanRow {
  int pairs = 0, byTwo = 0, byOne = 0, refusedLoose = 0, refusedOtherwise = 0, beyondStated = 0, oneScaleOffCodes = 0;
  double codes = 0, overlap = 0, far = 0, farUniform = 0, worstStatedShare = 0;
};

// One clean pair: `codes` codes at both edges of the overlap, `inset` of the width in, from its top to its
// bottom, each clicked on either tile with Gaussian noise of `noisePx` or, where `uniform`, within
// +-noisePx; placed by two scales where the codes fix them.
void PlaceCleanPair(const TTruthKind& kind, double width, double overlap, double inset, int codes, double noisePx,
                    bool uniform, std::mt19937& random, TCleanRow& row) {
  TTruePair truth = RandomPair(random, width, overlap);
  truth.stretch = kind.stretch, truth.shear = kind.shear;
  std::normal_distribution<double> gauss(0, noisePx);
  std::uniform_real_distribution<double> flat(-noisePx, noisePx);
  const auto click = [&] { return uniform ? flat(random) : gauss(random); };
  const double left = truth.shiftX + inset * width, right = width * (1 - inset);
  const double top = 0.05 * truth.height, bottom = 0.95 * truth.height;
  std::vector<T_POINT2D> at;
  std::vector<TMosaicPoint> first, second;
  for (int k = 0; k < codes; ++k) {
    at.push_back({k % 2 == 0 ? left : right, top + (bottom - top) * k / (codes - 1)});
    const T_POINT2D onSecond = truth.OnSecond(at.back());
    first.push_back({"K" + std::to_string(k), {at.back().x + click(), at.back().y + click()}});
    second.push_back({"K" + std::to_string(k), {onSecond.x + click(), onSecond.y + click()}});
  }
  const TPhotoBox tile{{0, 0}, {truth.width, truth.height}};
  TMosaicPlacement placed;
  ASSERT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), tile, tile, /*twoScales=*/true, placed), kOk);
  ++row.pairs;
  if (placed.link == nullptr) {
    ++(placed.verdict.reason == kRotoTransMapLoose ? row.refusedLoose : row.refusedOtherwise);
    return;
  }
  ++(placed.model == 0 ? row.byTwo : row.byOne);
  const auto missPx = [&](const T_POINT2D& p) {
    T_POINT2D q{};
    placed.link->ApplyRotoTrans(&p, &q);
    const T_POINT2D exact = truth.OnSecond(p);
    return std::hypot(q.x - exact.x, q.y - exact.y);
  };
  double codesPx = 0, overlapPx = 0;
  for (const T_POINT2D& code : at) codesPx = std::max(codesPx, missPx(code));
  for (const T_POINT2D& corner : CornersOf({{truth.shiftX, 0}, {truth.width, truth.height}}))
    overlapPx = std::max(overlapPx, missPx(corner));
  const double farPx = FarCornersMissPx(*placed.link, truth);
  row.codes = std::max(row.codes, codesPx), row.overlap = std::max(row.overlap, overlapPx), row.far = std::max(row.far, farPx);
  if (uniform) row.farUniform = std::max(row.farUniform, farPx);
  row.beyondStated += farPx > placed.verdict.reachPx ? 1 : 0;
  row.worstStatedShare = std::max(row.worstStatedShare, placed.verdict.reachShare);
  row.oneScaleOffCodes += placed.model != 0 && codesPx > 3 ? 1 : 0;
}

void PrintCleanRow(TTableOnFailure& table, const std::string& name, const TCleanRow& row) {
  table.Row("%-40s %5d %5d %5d %5d %5d %6.1f %7.1f %6.1f %6.1f %6.1f%% %5d %5d\n", name.c_str(), row.pairs, row.byTwo,
            row.byOne, row.refusedLoose, row.refusedOtherwise, row.codes, row.overlap, row.far, row.farUniform,
            100 * row.worstStatedShare, row.beyondStated, row.oneScaleOffCodes);
}

// Clean pairs of 800 x 600 px tiles, 8 codes at both edges of overlaps of 15 to 33 %, clicked with half
// a pixel of noise (Gaussian, and uniform within it) on either tile, and of 600 and 3,000 px tiles with 3,
// 4 and 6 codes, by the truth they come from, the true placement the oracle. Tiles of one scale are placed
// by one, those clicked within half a pixel within 3 px of the truth over both tiles; where the scales
// truly differ the codes show it beyond their clicks and the pair is placed by two, or by one where they
// cannot; no pair of 800 px tiles is placed by one scale more than 3 px off at its own codes; wherever
// placed, no further off at the far corners than the page states in at least 98 % (a placement by one
// scale counting a difference of scales its codes cannot show). What used to go wrong: every such pair of
// 800 px tiles was placed by two scales, tiles of one scale 3.9-7.5 px off at the far corners where one
// scale is within 3.4; pairs of 3,000 px tiles 1 % apart in scale with three codes by one scale 4.5 px off
// at their codes, which show the second scale.
TEST(TMosaicPairs, CleanPairsArePlacedByTheModelTheirCodesFix) {
  TTableOnFailure table;
  std::mt19937 random(127);
  table.Row("%-40s %5s %5s %5s %5s %5s %6s %7s %6s %6s %7s %5s %5s\n", "truth, tiles, codes, overlap", "pairs", "two",
            "one", "loose", "other", "codes", "overlap", "far", "far+-.5", "stated", ">stat", "off");
  TCleanRow all;
  const auto sweep = [&](const TTruthKind& kind, double width, int codes, double overlap, int trials, double inset = 0.02) {
    TCleanRow row;
    for (int trial = 0; trial < trials; ++trial)
      for (const bool uniform : {false, true}) PlaceCleanPair(kind, width, overlap, inset, codes, 0.5, uniform, random, row);
    char name[64];
    std::snprintf(name, sizeof name, "%s, %4.0f px, %d, %2.0f %%%s", kind.name, width, codes, overlap * 100,
                  inset > 0.02 ? ", 4.5 % in" : "");
    PrintCleanRow(table, name, row);
    all.pairs += row.pairs, all.beyondStated += row.beyondStated;
    return row;
  };
  for (const TTruthKind& kind : kTruths) {
    for (const double overlap : {0.15, 0.20, 0.25, 0.33}) {
      const TCleanRow row = sweep(kind, 800, 8, overlap, 8);
      EXPECT_EQ(row.oneScaleOffCodes, 0) << kind.name << ", " << overlap;
      if (kind.stretch == 0 && kind.shear == 0) {
        EXPECT_EQ(row.byOne, row.pairs) << overlap;
        EXPECT_LE(row.farUniform, 3.0) << overlap;
      }
    }
  }
  for (const TTruthKind& kind : {kTruths[0], kTruths[2]})
    for (const double width : {600.0, 3000.0})
      for (const int codes : {3, 4, 6})
        for (const double overlap : {0.15, 0.25}) sweep(kind, width, codes, overlap, 12);
  // Three codes on 600 px tiles, further in from the overlap's edges: one scale's two checks count their
  // noise's tail (9.9 times it) in the reach.
  for (const TTruthKind& kind : {kTruths[0], kTruths[2]})
    for (const double overlap : {0.15, 0.20, 0.25, 0.33}) sweep(kind, 600, 3, overlap, 12, 0.045);
  EXPECT_LE(all.beyondStated, (1 - kReachLevel) * all.pairs);
}

// -- Three codes, and a slip among codes in one column ---------------------------------------------------

// How three codes lie in the overlap: a triangle at its edges (top and bottom at one side, the middle at
// the other), one column down its middle, or at random over it.
enum class TThreeLayout { kTriangle, kColumn, kSpread };

// What three-code pairs of a family got, against the true placement: placed (by one scale), further off
// at the far corners than the page states; refused with a reach past the limit (by its own figures),
// refused as three codes that cannot tell a difference of scales from a slip, refused with a reach
// within the limit (a refusal its figures do not bear out), refused otherwise (crowded).
struct TThreeCount {
  int pairs = 0, placed = 0, beyondStated = 0, refusedPast = 0, refusedUntold = 0, refusedWithin = 0, refusedOther = 0;
  // The most a placement states as a share of the tile, where its codes show a second scale, and where
  // they do not (a bound that counts scales up to kMostHiddenScales apart); the most one lies off.
  double worstShownShare = 0, worstStatedShare = 0, worstMissShare = 0;
};

void PlaceThreeCodes(const TTruthKind& kind, double width, TThreeLayout layout, double overlap, double noisePx,
                     std::mt19937& random, TThreeCount& count) {
  TTruePair truth = RandomPair(random, width, overlap);
  truth.stretch = kind.stretch, truth.shear = kind.shear;
  std::normal_distribution<double> click(0, noisePx);
  std::uniform_real_distribution<double> unit(0, 1);
  const double inset = 0.02 * width, left = truth.shiftX + inset, right = width - inset, middle = (left + right) / 2;
  const double top = 0.05 * truth.height, bottom = 0.95 * truth.height;
  std::vector<T_POINT2D> at;
  switch (layout) {
    case TThreeLayout::kTriangle: at = {{left, top}, {right, (top + bottom) / 2}, {left, bottom}}; break;
    case TThreeLayout::kColumn: at = {{middle, top}, {middle, (top + bottom) / 2}, {middle, bottom}}; break;
    case TThreeLayout::kSpread:
      for (int k = 0; k < 3; ++k) at.push_back({left + (right - left) * unit(random), top + (bottom - top) * unit(random)});
      break;
  }
  std::vector<TMosaicPoint> first, second;
  for (size_t k = 0; k < at.size(); ++k) {
    const T_POINT2D onSecond = truth.OnSecond(at[k]);
    first.push_back({"K" + std::to_string(k), {at[k].x + click(random), at[k].y + click(random)}});
    second.push_back({"K" + std::to_string(k), {onSecond.x + click(random), onSecond.y + click(random)}});
  }
  const TPhotoBox tile{{0, 0}, {truth.width, truth.height}};
  TMosaicPlacement placed;
  ASSERT_EQ(PlaceMosaicPair(MosaicSharedPairs(first, second), tile, tile, /*twoScales=*/true, placed), kOk);
  ++count.pairs;
  if (placed.link == nullptr) {
    const TFitVerdict& verdict = placed.verdict;
    if (verdict.reason == kRotoTransMapLoose && verdict.reachShare <= kMosaicReach) ++count.refusedWithin;
    else if (verdict.reason == kRotoTransMapLoose) ++count.refusedPast;
    else if (placed.ScalesUntold() && verdict.reason != kRotoTransOnOneLine) ++count.refusedUntold;
    else ++count.refusedOther;
    return;
  }
  ++count.placed;
  const double missPx = FarCornersMissPx(*placed.link, truth);
  count.beyondStated += missPx > placed.verdict.reachPx ? 1 : 0;
  double& worst = placed.secondScale.Shown() ? count.worstShownShare : count.worstStatedShare;
  worst = std::max(worst, placed.verdict.reachShare);
  count.worstMissShare = std::max(count.worstMissShare, missPx / width);
}

// Clean pairs of 600 and 3,000 px tiles sharing three codes (a triangle at the overlap's edges, a column
// down its middle, spread over it), overlaps of a tenth to a half, clicked with 0.5 or 1 px of noise on
// either tile, tiles of one scale, scales 0.5 or 1 % apart or axes 1 % off square; two scales asked,
// which three codes cannot fix: none is refused by a reach within the limit a pair is accepted under;
// where they lie beyond the clicks by one scale, a refusal says they cannot tell a difference of scales
// from a slipped code; a pair placed by one scale lies no further off at both tiles' far corners than
// it states, at kReachLevel, and where its codes show a second scale what it states is within the limit
// (where they show none, what it states is a bound for tiles up to kMostHiddenScales apart, and may pass
// it). The true placement is the oracle.
// What used to go wrong: such pairs of 3,000 px tiles 1 % apart were refused in 728 of 1,200 as showing
// two scales they do not fix, by words naming a difference of scales alone.
TEST(TMosaicPairs, ThreeCodesArePlacedByOneScaleWithinTheLimitOrRefusedForWhatTheyCannotTell) {
  TTableOnFailure table;
  std::mt19937 random(132);
  const char* const layouts[] = {"triangle", "column", "spread"};
  TThreeCount all;
  table.Row("%-36s %5s %6s %5s %5s %6s %6s %5s %6s %7s %6s\n", "three codes: truth, tiles, layout", "pairs", "placed",
            ">stat", "past", "untold", "within", "other", "shown", "hidden", "miss");
  for (const TTruthKind& kind : {kTruths[0], kTruths[1], kTruths[2], kTruths[5]})
    for (const double width : {600.0, 3000.0})
      for (const TThreeLayout layout : {TThreeLayout::kTriangle, TThreeLayout::kColumn, TThreeLayout::kSpread}) {
        TThreeCount count;
        for (const double overlap : {0.1, 0.2, 1.0 / 3, 0.5})
          for (const double noise : {0.5, 1.0})
            for (int trial = 0; trial < 4; ++trial) PlaceThreeCodes(kind, width, layout, overlap, noise, random, count);
        char name[64];
        std::snprintf(name, sizeof name, "%s, %4.0f px, %s", kind.name, width, layouts[int(layout)]);
        table.Row("%-36s %5d %6d %5d %5d %6d %6d %5d %5.1f%% %6.1f%% %5.1f%%\n", name, count.pairs, count.placed,
                  count.beyondStated, count.refusedPast, count.refusedUntold, count.refusedWithin, count.refusedOther,
                  100 * count.worstShownShare, 100 * count.worstStatedShare, 100 * count.worstMissShare);
        EXPECT_EQ(count.refusedWithin, 0) << name;
        EXPECT_LE(count.worstShownShare, kMosaicReach) << name;
        all.pairs += count.pairs, all.placed += count.placed, all.beyondStated += count.beyondStated;
      }
  EXPECT_LE(all.beyondStated, (1 - kReachLevel) * all.placed);
  EXPECT_GT(all.placed, 0.8 * all.pairs);
}

// One of six codes in one column down the middle of overlaps of a tenth to a half, moved 20 or 30 px on
// one of 600 or 3,000 px tiles, the others clicked with 0.5 or 1 px of noise, tiles up to 1 % apart in
// scale, two scales asked: named first as slipped, 30 px in at least 95 % of each family, 20 px in at
// least 85 % of all and 65 % of each. The misses are 20 px among codes clicked within a pixel, whose
// residual against the others' placement lies within the tail of their own noise at the slip test's
// level (17-22 px against bounds of 20-34 px, Student's with six checks): each is placed by one scale
// no further off than it states, or refused naming the slipped code first as the one that fits worst.
// A column fixes no second scale, and no pair whose slip is not named is taken for showing one: a second
// scale fitted to its codes follows the slip across the column by their clicks' scatter alone (where a
// column's codes show one, it is no more than their noise's own tail). What used to go wrong: 3 of the
// 96 pairs moved 20 px were refused as showing scales that differ, one naming first a code that had not
// slipped (by two scales, which a column does not fix).
TEST(FindMosaicSlip, ASlipInAColumnIsNamedBeforeAnyVerdictOnScales) {
  std::mt19937 random(1321);
  constexpr int kTrials = 12;
  int namedAt20 = 0, pairsAt20 = 0;
  TTableOnFailure table;
  table.Row("%-34s %6s %7s %7s %7s %7s\n", "column of six: tiles, slip, overlap", "pairs", "named", "first", "placed", "scales");
  for (const double width : {600.0, 3000.0})
    for (const double slip : {20.0, 30.0})
      for (const double overlap : {0.1, 0.2, 1.0 / 3, 0.5}) {
        int named = 0, refusedFirst = 0, placedWithin = 0, secondScale = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
          const TTruePair truth = RandomPair(random, width, overlap);
          const double x = (truth.shiftX + width) / 2, top = 0.05 * truth.height, bottom = 0.95 * truth.height;
          std::vector<T_POINT2D> at;
          for (int k = 0; k < 6; ++k) at.push_back({x, top + (bottom - top) * k / 5});
          const TSlipCall call = PlaceClicked(truth, at, trial % 2 == 0 ? 0.5 : 1.0, slip, random);
          named += call.namedIt ? 1 : 0;
          refusedFirst += !call.namedIt && call.refusedFirst ? 1 : 0;
          placedWithin += call.placedWithin ? 1 : 0;
          secondScale += call.secondScale && !call.namedIt ? 1 : 0;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%4.0f px, %2.0f px, %2.0f %%", width, slip, 100 * overlap);
        table.Row("%-34s %6d %6.1f%% %6d %7d %7d\n", name, kTrials, 100.0 * named / kTrials, refusedFirst, placedWithin,
                  secondScale);
        EXPECT_GE(named, (slip < 30 ? 0.65 : 0.95) * kTrials) << name;
        EXPECT_EQ(named + refusedFirst + placedWithin, kTrials) << name;
        EXPECT_EQ(secondScale, 0) << name;
        if (slip < 30) namedAt20 += named, pairsAt20 += kTrials;
      }
  EXPECT_GE(namedAt20, 0.85 * pairsAt20);
}

// One of six codes in one column, moved 20 or 30 px on one of 600 or 3,000 px tiles with overlaps of a
// tenth to a half, the others clicked with 0.5 or 1 px of noise: a pair refused is refused as its codes
// disagreeing or as placed loosely, the slipped code first, never another. What used to go wrong: two
// scales fitted to a column's codes turn with their clicks' scatter across it and follow the slip, and
// the search by them named the code beside the slipped one first (4 of these 1,920 pairs; 8 of 5,760
// over other draws, 30 px slips among codes clicked within half a pixel among them), or the slip made
// the codes look as if they showed a second scale, and the pair was refused as codes on one line (4 of
// the 5,760).
TEST(FindMosaicSlip, ASlipInAColumnIsNeverLaidOnAnotherCode) {
  std::mt19937 random(1322);
  constexpr int kTrials = 60;
  TTableOnFailure table;
  table.Row("%-40s %6s %7s %7s %7s\n", "column of six: tiles, slip, overlap, clicks", "pairs", "named", "other", "reason");
  for (const double width : {600.0, 3000.0})
    for (const double slip : {20.0, 30.0})
      for (const double overlap : {0.1, 0.2, 1.0 / 3, 0.5})
        for (const double noise : {0.5, 1.0}) {
          int named = 0, other = 0, reason = 0;
          for (int trial = 0; trial < kTrials; ++trial) {
            const TTruePair truth = RandomPair(random, width, overlap);
            const double x = (truth.shiftX + width) / 2, top = 0.05 * truth.height, bottom = 0.95 * truth.height;
            std::vector<T_POINT2D> at;
            for (int k = 0; k < 6; ++k) at.push_back({x, top + (bottom - top) * k / 5});
            const TSlipCall call = PlaceClicked(truth, at, noise, slip, random);
            named += call.namedIt ? 1 : 0;
            other += call.refused && !call.refusedFirst ? 1 : 0;
            reason += call.refused && call.reason != kRotoTransPointsDisagree && call.reason != kRotoTransMapLoose ? 1 : 0;
          }
          char name[64];
          std::snprintf(name, sizeof name, "%4.0f px, %2.0f px, %2.0f %%, %.1f px", width, slip, 100 * overlap, noise);
          table.Row("%-40s %6d %6.1f%% %7d %7d\n", name, kTrials, 100.0 * named / kTrials, other, reason);
          EXPECT_EQ(other, 0) << name;
          EXPECT_EQ(reason, 0) << name;
        }
}

// Whether codes show a second scale, at the codes as they lie: six in a column, one of them a pixel off
// it across (a click's scatter), on tiles 3 % apart in scale, show none, with that code slipped 30 px
// across the column or not: a second scale fitted there follows the slip, and the slip is named (it was
// taken for scales that differ); six at both edges of a half's overlap show the 3 %.
TEST(TMosaicPairs, CodesShowASecondScaleOnlyWhereTheyLieToShowOne) {
  struct TRow {
    const char* name;
    std::vector<T_POINT2D> codes;
    double slipPx;
    bool shown;
  };
  std::vector<T_POINT2D> column;
  for (int k = 0; k < 6; ++k) column.push_back({k == 0 ? 481.0 : 480.0, 40 + 80.0 * k});
  const TRow rows[] = {{"a column", column, 0, false},
                       {"a column, one code slipped across it", column, 30, false},
                       {"both edges of a half", CodesAtTheEdges(0.5, 6), 0, true}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TPair pair = PairOf(row.codes, 0.5, 0, 1.03);
    pair.second.front().pixel.x += row.slipPx;
    const TMosaicPlacement placed = Place(pair, /*twoScales=*/true);
    EXPECT_EQ(placed.secondScale.Shown(), row.shown) << placed.secondScale.excessSquaresPx;
    if (row.slipPx > 0) {
      EXPECT_NE(placed.slipped, kNoPoint);
      ASSERT_FALSE(placed.verdict.residuals.empty());
      EXPECT_EQ(placed.verdict.residuals.front().name, "C0");
    } else {
      EXPECT_NE(placed.link, nullptr);
    }
  }
}

}  // namespace
}  // namespace VantorLib

