// Framings by control points laid out as users lay them, good and bad, through the image as the
// Georeferencing wizard frames it: spread over the photo, in strips of 1e-2 to 1e-7 of its diagonal,
// in a cluster, over a map that folds, with two codes swapped on a rectangle, and at the middles of
// the photo's edges; clicked exactly or with 0.5 or 1 px of noise; affine and bilinear framings at the
// origin and at UTM. Each answer is either right over the whole photo, both ways, against the true map
// the points were made from, or refused with the reason of its layout. The counts of each family are
// printed. What used to go wrong: strips were framed hundreds to thousands of pixels off while their
// residuals stayed under a pixel, a folding bilinear map and a collapsed affine one were accepted, and
// points at the edges' middles were refused as lying on one line.
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/tests/RotoTransScene.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "FramedCase.h"
#include "VantorProjectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Testing::TFramedCase;

using Fundal::kOk;
using Fundal::T_POINT2D;
using Pictal::IGfxRotoTrans;
using namespace Pictal::Testing;

// "A few pixels": an accepted framing may miss the true map by no more than this anywhere on the photo.
// The judge bounds one standard deviation of the map's error by 4 px (at least a pixel of clicking
// noise); 10 px is two and a half of them (the table's accepted framings miss by 7 px at most).
constexpr double kFewPixels = 10.0;

enum class TLayout { kSpread, kStrip, kCluster, kFold, kSwapped, kEdgeMiddles };

struct TLayoutCase {
  TLayout layout;
  double stripWidth;  // of the diagonal, for a strip
  const char* name;
};

const TLayoutCase kLayouts[] = {
    {TLayout::kSpread, 0, "spread"},          {TLayout::kStrip, 1e-2, "strip 1e-2"},
    {TLayout::kStrip, 1e-3, "strip 1e-3"},    {TLayout::kStrip, 1e-4, "strip 1e-4"},
    {TLayout::kStrip, 1e-5, "strip 1e-5"},    {TLayout::kStrip, 1e-6, "strip 1e-6"},
    {TLayout::kStrip, 1e-7, "strip 1e-7"},    {TLayout::kCluster, 0, "cluster"},
    {TLayout::kFold, 0, "fold"},              {TLayout::kSwapped, 0, "swapped pair"},
    {TLayout::kEdgeMiddles, 0, "edge middles"}};

// The reasons a layout may be refused with. Spread points must be framed by an affine map (as must
// points at the edges' middles, which fix it); eight points spread over the photo's inner nine tenths
// often leave a bilinear map's bend free at the photo's corners (accepted, they missed the truth there
// by up to 15 px with 1 px of noise).
std::set<int32_t> AllowedReasons(TLayout layout, int32_t model) {
  const int32_t bend = model == kBilinear ? kRotoTransBendNotFixed : kRotoTransOnOneLine;
  switch (layout) {
    case TLayout::kSpread: return model == kBilinear ? std::set<int32_t>{bend} : std::set<int32_t>{};
    case TLayout::kStrip:
    case TLayout::kCluster: return {kRotoTransOnOneLine};
    // A fold or a swap leaves residuals as large as the photo (the affine map: its layout judged with
    // them) or a map that folds or collapses.
    case TLayout::kFold:
    case TLayout::kSwapped: return {kRotoTransOnOneLine, kRotoTransMapsDisagree, bend};
    case TLayout::kEdgeMiddles:
      return model == kBilinear ? std::set<int32_t>{kRotoTransBendNotFixed} : std::set<int32_t>{};
  }
  return {};
}

double Diagonal(TPhotoSize photo) { return std::hypot(photo.width, photo.height); }

// Eight points within width / 2 of the diagonal of one line across the photo.
std::vector<T_POINT2D> StripPixels(std::mt19937& rng, TPhotoSize photo, double width) {
  std::uniform_real_distribution<double> turn(-0.3, 0.3), along(-0.4, 0.4), across(-0.5, 0.5);
  const double d = Diagonal(photo), angle = std::atan2(photo.height, photo.width) + turn(rng);
  const double ux = std::cos(angle), uy = std::sin(angle);
  std::vector<T_POINT2D> points;
  while (points.size() < 8) {
    const double t = along(rng) * d, s = across(rng) * width * d;
    const T_POINT2D p{photo.width / 2.0 + t * ux - s * uy, photo.height / 2.0 + t * uy + s * ux};
    if (p.x >= 0 && p.x <= photo.width && p.y >= 0 && p.y <= photo.height) points.push_back(p);
  }
  return points;
}

// Eight points within 3 % of the diagonal of a place on the photo.
std::vector<T_POINT2D> ClusterPixels(std::mt19937& rng, TPhotoSize photo) {
  const double radius = 0.03 * Diagonal(photo);
  std::uniform_real_distribution<double> u(radius, photo.width - radius), v(radius, photo.height - radius);
  std::uniform_real_distribution<double> r(0, 1), turn(0, 6.2832);
  const T_POINT2D centre{u(rng), v(rng)};
  std::vector<T_POINT2D> points;
  for (int i = 0; i < 8; ++i) {
    const double a = turn(rng), d = radius * std::sqrt(r(rng));
    points.push_back({centre.x + d * std::cos(a), centre.y + d * std::sin(a)});
  }
  return points;
}

std::vector<T_POINT2D> RectangleCorners(TPhotoSize photo) {
  const double w = photo.width, h = photo.height;
  return {{0.1 * w, 0.1 * h}, {0.9 * w, 0.1 * h}, {0.9 * w, 0.9 * h}, {0.1 * w, 0.9 * h}};
}

std::vector<T_POINT2D> EdgeMiddles(TPhotoSize photo) {
  const double w = photo.width, h = photo.height;
  return {{0.5 * w, 0.05 * h}, {0.95 * w, 0.5 * h}, {0.5 * w, 0.95 * h}, {0.05 * w, 0.5 * h}};
}

// A case of the scene (its true map), with the layout's points and their true world points; the noise
// moves the clicked pixels only.
TGeorefCase MakeLayoutCase(const TLayoutCase& layout, int32_t model, const T_POINT2D& offset, TPhotoSize photo,
                           double noise, uint32_t seed) {
  TGeorefCase c = MakeGeorefCase(model, offset, 20.0, photo, 0, model == kBilinear, seed);
  std::mt19937 rng(seed * 7919u + 17u);
  switch (layout.layout) {
    case TLayout::kSpread: c.pixels = SpreadPixels(rng, photo, 8); break;
    case TLayout::kStrip: c.pixels = StripPixels(rng, photo, layout.stripWidth); break;
    case TLayout::kCluster: c.pixels = ClusterPixels(rng, photo); break;
    case TLayout::kFold:
      c.pixels = SpreadPixels(rng, photo, 8);
      // A bend whose Jacobian changes sign a quarter of the photo from its centre.
      c.truth[0][3] = 4 * std::hypot(double(c.truth[0][1]), double(c.truth[1][1])) / photo.height *
                      (c.truth[1][2] < 0 ? -1 : 1);
      c.truth[1][3] = 0;
      break;
    case TLayout::kSwapped: c.pixels = RectangleCorners(photo); break;
    case TLayout::kEdgeMiddles: c.pixels = EdgeMiddles(photo); break;
  }
  c.noisePixels = noise;
  c.worlds.clear();
  for (const T_POINT2D& p : c.pixels) c.worlds.push_back(c.Truth(p));
  if (layout.layout == TLayout::kSwapped) std::swap(c.worlds[2], c.worlds[3]);
  std::normal_distribution<double> click(0, 1);
  if (noise > 0)
    for (T_POINT2D& p : c.pixels) p.x += noise * click(rng), p.y += noise * click(rng);
  return c;
}

// The true map's pixel at world point w, by Newton's method from p (a pixel whose world point is near).
T_POINT2D TrueInverse(const TGeorefCase& c, const T_POINT2D& w, T_POINT2D p) {
  for (int step = 0; step < 50; ++step) {
    const T_POINT2D at = c.Truth(p);
    const long double dx = p.x - c.centreX, dy = p.y - c.centreY;
    const long double j00 = c.truth[0][1] + c.truth[0][3] * dy, j01 = c.truth[0][2] + c.truth[0][3] * dx;
    const long double j10 = c.truth[1][1] + c.truth[1][3] * dy, j11 = c.truth[1][2] + c.truth[1][3] * dx;
    const long double det = j00 * j11 - j01 * j10;
    const long double rx = (long double)w.x - at.x, ry = (long double)w.y - at.y;
    p = {double(p.x + (rx * j11 - ry * j01) / det), double(p.y + (ry * j00 - rx * j10) / det)};
  }
  return p;
}

// The framing's largest miss of the true map over the photo, pixels: image to world (the world miss
// taken back through the true map) and world to image (of the true world point of each pixel).
double LargestMissPx(IGfxRotoTrans& framing, const TGeorefCase& c) {
  double worst = 0;
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 12; ++j) {
      const T_POINT2D p{c.photo.width * i / 16.0, c.photo.height * j / 12.0};
      const T_POINT2D truth = c.Truth(p);
      T_POINT2D world{}, back{};
      if (framing.ApplyRotoTrans(&p, &world) != kOk || framing.ApplyRotoTransInv(&truth, &back) != kOk)
        return INFINITY;
      const T_POINT2D forward = TrueInverse(c, world, p);
      const double miss = std::max(std::hypot(forward.x - p.x, forward.y - p.y), std::hypot(back.x - p.x, back.y - p.y));
      if (!(miss <= worst)) worst = std::isnan(miss) ? INFINITY : miss;
    }
  }
  return worst;
}


// Per family: cases, right framings, wrong ones (accepted but off, or refused for a wrong reason) and
// the refusals by reason.
struct TFamilyCount {
  int cases = 0, right = 0, wrong = 0;
  std::map<int32_t, int> refused;
};

TEST(IVantorRectifiedImageFramingLayout, EachFramingIsRightOverThePhotoOrRefusedForItsLayout) {
  const TPhotoSize photos[] = {{1600, 1200}, {6000, 4000}};
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  constexpr int kSeeds = 4;
  std::map<std::string, TFamilyCount> families;
  std::vector<std::string> faults;
  uint32_t seed = 1;
  for (const int32_t model : {kAffine, kBilinear})
    for (const TLayoutCase& layout : kLayouts)
      for (const double noise : {0.0, 0.5, 1.0})
        for (const T_POINT2D& offset : offsets)
          for (const TPhotoSize photo : photos)
            for (int k = 0; k < kSeeds; ++k) {
              const TGeorefCase c = MakeLayoutCase(layout, model, offset, photo, noise, seed++);
              const TFramedCase framed(c);
              TFamilyCount& family = families[std::string(ModelName(model)) + ", " + layout.name];
              ++family.cases;
              const std::string name = std::string(layout.name) + ", " + c.Name() + (offset.x != 0 ? ", UTM" : "");
              if (framed.code != kOk) {
                const int32_t fault = framed.Fault();
                ++family.refused[fault];
                const bool allowed = AllowedReasons(layout.layout, model).count(fault) != 0;
                family.wrong += allowed ? 0 : 1;
                if (!allowed) faults.push_back(name + ": refused with reason " + std::to_string(fault));
                continue;
              }
              const double miss = LargestMissPx(*framed.rotoTrans, c);
              const bool right = miss <= kFewPixels;
              ++(right ? family.right : family.wrong);
              if (!right) faults.push_back(name + ": accepted " + std::to_string(miss) + " px off");
            }
  int wrong = 0;
  std::printf("%-30s %6s %6s %6s  refused (reason: count)\n", "family", "cases", "right", "wrong");
  for (const auto& [name, family] : families) {
    std::string refusals;
    for (const auto& [reason, count] : family.refused) refusals += " " + std::to_string(reason) + ":" + std::to_string(count);
    std::printf("%-30s %6d %6d %6d %s\n", name.c_str(), family.cases, family.right, family.wrong, refusals.c_str());
    wrong += family.wrong;
  }
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 30; ++i) shown += faults[i] + "\n";
  EXPECT_EQ(wrong, 0) << shown;
}

// The framing's table holds 256 reference points: 256 used points frame the photo, more are refused
// naming the limit (they were refused with no reason).
TEST(IVantorRectifiedImageFramingLayout, MorePointsThanTheTableHoldsAreRefusedNamingTheLimit) {
  struct TCountCase {
    int points;
    int32_t code, fault;
  };
  const TCountCase cases[] = {{256, kOk, kRotoTransSound}, {257, Fundal::kFailed, kRotoTransTooManyPoints},
                              {1000, Fundal::kFailed, kRotoTransTooManyPoints}};
  for (const TCountCase& row : cases) {
    SCOPED_TRACE(row.points);
    std::mt19937 rng(row.points);
    TGeorefCase c = MakeGeorefCase(kAffine, {5e5, 5e6}, 37.0, {6000, 4000}, 0, false, 11);
    c.pixels = SpreadPixels(rng, c.photo, row.points);
    c.worlds.clear();
    for (const T_POINT2D& p : c.pixels) c.worlds.push_back(c.Truth(p));
    const TFramedCase framed(c);
    EXPECT_EQ(framed.code, row.code);
    EXPECT_EQ(framed.Fault(), row.fault);
    if (framed.code == kOk) {
      EXPECT_LE(LargestMissPx(*framed.rotoTrans, c), 1e-3);
    }
  }
}

}  // namespace
}  // namespace VantorLib
