// The bound a search for slipped points skips refits by: for every point and pair of points of layouts
// users give (spread or in a strip, 4 to 30 points, photos of 640 and 6000 px, survey offsets 0 and
// (5e5, 5e6), half a pixel to 3 px of clicking, a map bent a little, none, one or two points typed a
// metre off), the bound never passes the squares the map refitted without them actually leaves, and it
// rules out most removals where points are slipped, so the search refits little.
#include "VantorLib/VantorLeaveOneOut.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorDisagreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

struct TLeaveOutCase {
  int32_t mode;  // the roto-translation's model: 0 similarity, 1 affine, 3 bilinear
  TLayoutModel model;
  int points;
  double widthPx;
  T_POINT2D offset;
  bool strip;   // the points along a strip a tenth of the photo high, else spread over it
  int slips;    // points typed a metre off in X
};

std::vector<Pictal::GfxRotoTransPoint> PairsOf(const TLeaveOutCase& layout, std::mt19937& random) {
  const double width = layout.widthPx, height = width * 2 / 3, metresPerPixel = 12.0 / width;
  std::uniform_real_distribution<double> u(0.05, 0.95), clickNoise(0.5, 3.0);
  std::normal_distribution<double> unit(0, 1);
  const double click = clickNoise(random), bend = layout.mode == 3 ? 0.02 / (width * height) : 0.0;
  const double yScale = layout.mode == 0 ? 1.0 : -1.03, c = std::cos(0.1), s = std::sin(0.1);
  std::vector<Pictal::GfxRotoTransPoint> pairs(size_t(layout.points));
  for (int i = 0; i < layout.points; ++i) {
    const T_POINT2D at{u(random) * width, (layout.strip ? 0.45 + u(random) / 10 : u(random)) * height};
    Pictal::GfxRotoTransPoint& pair = pairs[size_t(i)];
    pair.size = sizeof pair;
    pair.first = {at.x + click * unit(random), at.y + click * unit(random)};
    pair.second = {layout.offset.x + metresPerPixel * (c * at.x - s * yScale * at.y) + bend * at.x * at.y,
                   layout.offset.y + metresPerPixel * (s * at.x + c * yScale * at.y)};
    if (i < layout.slips) pair.second.x += 1.0;
  }
  return pairs;
}

// The squared pixel residuals the map refitted without the pairs `leftOut` leaves the others, as the
// judge reads them (the clicked pixel against the inverse map of the world point); negative where it
// cannot be refitted.
double SquaresWithout(int32_t mode, const std::vector<Pictal::GfxRotoTransPoint>& pairs,
                      const std::vector<uint32_t>& leftOut) {
  const auto out = [&](size_t i) { return std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end(); };
  Pictal::IGfxRotoTransImp refit;
  refit.SetOption(0, mode);
  for (size_t i = 0; i < pairs.size(); ++i)
    if (!out(i)) refit.AddRefPoint(&pairs[i], nullptr);
  if (refit.Compute() != kOk) return -1;
  double squares = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (out(i)) continue;
    T_POINT2D back{};
    if (refit.ApplyRotoTransInv(&pairs[i].second, &back) != kOk) return INFINITY;
    squares += std::pow(back.x - pairs[i].first.x, 2) + std::pow(back.y - pairs[i].first.y, 2);
  }
  return squares;
}

TEST(VantorLeaveOneOut, TheBoundNeverPassesTheRefitsSquaresAndRulesOutMostRemovalsBesideSlips) {
  struct TModel {
    int32_t mode;
    TLayoutModel model;
    int fewest, unknowns;
    const char* name;
  };
  const TModel models[] = {{0, TLayoutModel::kSimilarity, 4, 4, "similarity"},
                           {1, TLayoutModel::kAffine, 5, 6, "affine"},
                           {3, TLayoutModel::kBilinear, 6, 8, "bilinear"}};
  std::mt19937 random(11);
  for (const TModel& m : models) {
    for (const int slips : {0, 1, 2}) {
      int removals[2] = {}, ruledOut[2] = {};
      for (const int points : {m.fewest, 8, 12, 30})
        for (const double width : {640.0, 6000.0})
          for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}})
            for (const bool strip : {false, true})
              for (int draw = 0; draw < 2; ++draw) {
                const TLeaveOutCase layout{m.mode, m.model, points, width, offset, strip, slips};
                const std::vector<Pictal::GfxRotoTransPoint> pairs = PairsOf(layout, random);
                const TLeaveOutBound bound(m.model, pairs);
                std::vector<T_POINT2D> pixels;
                for (const auto& pair : pairs) pixels.push_back(pair.first);
                const double span = SpanOf(pixels);
                std::vector<std::vector<uint32_t>> sets;
                for (uint32_t i = 0; i < uint32_t(points); ++i) {
                  sets.push_back({i});
                  for (uint32_t j = i + 1; j < uint32_t(points) && points <= 12; ++j) sets.push_back({i, j});
                }
                for (const std::vector<uint32_t>& leftOut : sets) {
                  const double least = bound.SquaresWithout(leftOut);
                  const double exact = SquaresWithout(m.mode, pairs, leftOut);
                  const int32_t freedom = 2 * (points - int(leftOut.size())) - m.unknowns;
                  const size_t kind = leftOut.size() - 1;
                  // Only a removal that leaves a slipped point in is for the bound to rule out.
                  const bool slipLeft =
                      slips > int(leftOut.size()) || (slips > 0 && int(leftOut[size_t(slips) - 1]) != slips - 1);
                  if (slipLeft) ++removals[kind];
                  // Summed only until it passes what agreeing points may have, it decides alike.
                  const double most = MostAgreeingSquaresPx(freedom, span);
                  const double enough = bound.SquaresWithout(leftOut, most);
                  EXPECT_LE(enough, least);
                  EXPECT_EQ(enough > most, least > most);
                  if (slipLeft) ruledOut[kind] += least > most;
                  if (exact < 0) continue;  // a layout the refit refuses is never named either way
                  EXPECT_GE(least, 0.0);
                  EXPECT_LE(least, exact) << m.name << " " << points << " points, " << width << " px, strip " << strip
                                          << ", offset " << offset.x << ", without " << leftOut[0] << " of "
                                          << leftOut.size();
                }
              }
      std::printf("%-10s %d slips: of the removals that leave one in, %d of %d single and %d of %d pairs ruled out\n",
                  m.name, slips, ruledOut[0], removals[0], ruledOut[1], removals[1]);
      // Beside a slip of a metre, leaving out good points leaves it: most such removals are ruled out
      // (a layout that hardly checks the slip, a strip of few points, leaves it to the refit).
      if (slips > 0) {
        EXPECT_GE(ruledOut[0], removals[0] * 3 / 4) << m.name;
        EXPECT_GE(ruledOut[1], removals[1] * 3 / 4) << m.name;
      }
    }
  }
}

// Nothing to bound: too few points to check, points not finite, a model without a bound.
TEST(VantorLeaveOneOut, WhatCannotBeBoundedIsLeftToTheRefit) {
  std::mt19937 random(3);
  const auto allZero = [](TLayoutModel model, const std::vector<Pictal::GfxRotoTransPoint>& pairs) {
    const TLeaveOutBound bound(model, pairs);
    for (uint32_t i = 0; i < pairs.size(); ++i)
      for (uint32_t j = i + 1; j <= pairs.size(); ++j) {
        const std::vector<uint32_t> leftOut = j < pairs.size() ? std::vector<uint32_t>{i, j} : std::vector<uint32_t>{i};
        if (bound.SquaresWithout(leftOut) != 0.0) return false;
      }
    return true;
  };
  const TLeaveOutCase three{1, TLayoutModel::kAffine, 3, 6000, {0, 0}, false, 0};
  EXPECT_TRUE(allZero(TLayoutModel::kAffine, PairsOf(three, random)));
  const TLeaveOutCase eight{1, TLayoutModel::kAffine, 8, 6000, {0, 0}, false, 1};
  std::vector<Pictal::GfxRotoTransPoint> pairs = PairsOf(eight, random);
  EXPECT_FALSE(allZero(TLayoutModel::kAffine, pairs));
  EXPECT_TRUE(allZero(TLayoutModel::kPolynomial2, pairs));
  pairs[3].first.x = NAN;
  EXPECT_TRUE(allZero(TLayoutModel::kAffine, pairs));
  const TLeaveOutBound none(TLayoutModel::kBilinear, {});
  const std::vector<uint32_t> first{0}, threePoints{0, 1, 2};
  EXPECT_EQ(none.SquaresWithout(first), 0.0);
  EXPECT_EQ(TLeaveOutBound(TLayoutModel::kAffine, PairsOf(eight, random)).SquaresWithout(threePoints), 0.0);
}

}  // namespace
}  // namespace VantorLib
