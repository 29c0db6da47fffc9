// Surveys framed at every image size, for the test of disagreement by the object's size and its check
// program: 8 control points spread over an object 10 m across (the photo's width; one in each cell of
// a 4 x 2 grid), their coordinates
// surveyed within 10 mm and their pixels clicked within 1 px (standard deviations per coordinate), on
// photos 640 to 40,000 px wide at the origin and at UTM; the same survey with the codes of two points a
// metre or more apart swapped, with one coordinate mistyped by a metre, and the four corners of a board
// that a perspective picture shows 80 px (on a 640 px photo) off where an affine map of the other three
// puts the fourth. One seed gives one survey and one clicking at every size: only the image's
// resolution changes.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/tests/RotoTransScene.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace VantorLib::Testing {

using Fundal::T_POINT2D;

enum class TSurveyFamily { kSurveyed, kSwapped, kMistyped, kPerspective };

struct TSurveyFamilyRow {
  TSurveyFamily family;
  const char* name;
  bool agree;  // the points must be framed; else refused naming the wrong ones
};

inline constexpr TSurveyFamilyRow kSurveyFamilies[] = {
    {TSurveyFamily::kSurveyed, "8 spread, survey 10 mm, clicks 1 px", true},
    {TSurveyFamily::kSwapped, "the same, two codes swapped (1 m or more apart)", false},
    {TSurveyFamily::kMistyped, "the same, a coordinate mistyped by 1 m", false},
    {TSurveyFamily::kPerspective, "perspective board, 80 px at 640 px", false},
};
inline constexpr int kSurveyWidths[] = {640, 6000, 20000, 40000};
inline const T_POINT2D kSurveyOffsets[] = {{0, 0}, {5e5, 5e6}};

inline constexpr double kObjectMetres = 10, kSurveyErrorMetres = 0.01, kClickPx = 1;
inline constexpr double kMistypeMetres = 1, kPerspectiveAt640Px = 80;

struct TSurveyCase {
  Pictal::Testing::TGeorefCase georef;  // its pixels, worlds and photo
  std::vector<uint32_t> wrong;          // the points the refusal must name
};

// One point in each cell of a cols x rows grid over the photo, somewhere in the cell's middle 80 %: points
// spread as a surveyor spreads them.
inline std::vector<T_POINT2D> GridSpread(std::mt19937& rng, Pictal::Testing::TPhotoSize photo, int cols, int rows) {
  std::uniform_real_distribution<double> in(0.1, 0.9);
  std::vector<T_POINT2D> points;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j)
      points.push_back({photo.width * (i + in(rng)) / cols, photo.height * (j + in(rng)) / rows});
  return points;
}

inline TSurveyCase MakeSurveyCase(TSurveyFamily family, int width, const T_POINT2D& offset, uint32_t seed) {
  using namespace Pictal::Testing;
  const TPhotoSize photo{width, width * 3 / 4};
  TSurveyCase c{MakeGeorefCase(kAffine, offset, kObjectMetres, photo, 0, false, seed), {}};
  TGeorefCase& g = c.georef;
  std::mt19937 rng(seed * 7919u + 5u);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> normal(0, 1);
  const double w = photo.width, h = photo.height;
  if (family == TSurveyFamily::kPerspective) {
    g.pixels = {{0.1 * w, 0.1 * h}, {0.9 * w, 0.1 * h}, {0.9 * w, 0.9 * h}, {0.1 * w, 0.9 * h}};
  } else {
    g.pixels = GridSpread(rng, photo, 4, 2);
  }
  g.worlds.clear();
  for (const T_POINT2D& p : g.pixels) g.worlds.push_back(g.Truth(p));
  const uint32_t n = uint32_t(g.pixels.size());
  // Every draw is made in every family, so that one seed is one survey and one clicking in each.
  const uint32_t first = uint32_t(unit(rng) * n) % n, second = (first + 1 + uint32_t(unit(rng) * (n - 1))) % n;
  const double direction = unit(rng) * 6.283185307179586, sign = unit(rng) < 0.5 ? -1 : 1;
  const bool alongX = unit(rng) < 0.5;
  for (T_POINT2D& world : g.worlds)
    world.x += kSurveyErrorMetres * normal(rng), world.y += kSurveyErrorMetres * normal(rng);
  for (T_POINT2D& pixel : g.pixels) pixel.x += kClickPx * normal(rng), pixel.y += kClickPx * normal(rng);
  switch (family) {
    case TSurveyFamily::kSurveyed: break;
    case TSurveyFamily::kSwapped: {
      // Two points at least as far apart as the mistype: codes swapped between points a few centimetres
      // apart are the survey's error, not a blunder.
      uint32_t other = second;
      for (uint32_t k = 0; k < n; ++k, other = (other + 1) % n) {
        const T_POINT2D &a = g.worlds[first], &b = g.worlds[other];
        if (std::hypot(a.x - b.x, a.y - b.y) >= kMistypeMetres) break;
      }
      std::swap(g.worlds[first], g.worlds[other]);
      c.wrong = {first, other};
      break;
    }
    case TSurveyFamily::kMistyped:
      (alongX ? g.worlds[first].x : g.worlds[first].y) += sign * kMistypeMetres;
      c.wrong = {first};
      break;
    case TSurveyFamily::kPerspective: {
      // The corner the picture moves; an affine map spreads the misclosure over all four alike.
      const double off = kPerspectiveAt640Px * w / 640;
      g.pixels[first].x += off * std::cos(direction), g.pixels[first].y += off * std::sin(direction);
      c.wrong = {0, 1, 2, 3};
      break;
    }
  }
  g.noisePixels = kClickPx;
  return c;
}

// The affine map of a case's points, fitted as the image frames them.
inline void FitSurveyCase(const TSurveyCase& c, Pictal::IGfxRotoTransImp& fit) {
  fit.SetOption(0, Pictal::Testing::kAffine);
  for (size_t i = 0; i < c.georef.pixels.size(); ++i) {
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = c.georef.pixels[i];
    pair.second = c.georef.worlds[i];
    std::snprintf(pair.name, sizeof pair.name, "P%zu", i + 1);
    fit.AddRefPoint(&pair, nullptr);
  }
  fit.Compute();
}

// The photo a case is judged over.
inline TPhotoBox SurveyPhoto(const TSurveyCase& c) {
  return {{0, 0}, {double(c.georef.photo.width), double(c.georef.photo.height)}};
}

// The most points a refusal's page names, the largest residuals first.
inline constexpr size_t kPointsNamed = 4;

// Whether the verdict names every wrong point among the first kPointsNamed residuals.
inline bool NamesTheWrongPoints(const TSurveyCase& c, const TFitVerdict& verdict) {
  const size_t named = std::min(kPointsNamed, verdict.residuals.size());
  return std::all_of(c.wrong.begin(), c.wrong.end(), [&](uint32_t wrong) {
    return std::any_of(verdict.residuals.begin(), verdict.residuals.begin() + long(named),
                       [&](const TPointResidual& r) { return r.index == wrong; });
  });
}

// Whether a case got what its family must: framed where the points agree; else refused as points that
// disagree, naming the wrong ones.
inline bool SurveyAnswerRight(const TSurveyFamilyRow& row, const TSurveyCase& c, const TFitVerdict& verdict) {
  if (row.agree) return verdict.reason == kRotoTransSound;
  return verdict.reason == kRotoTransPointsDisagree && NamesTheWrongPoints(c, verdict);
}

}  // namespace VantorLib::Testing
