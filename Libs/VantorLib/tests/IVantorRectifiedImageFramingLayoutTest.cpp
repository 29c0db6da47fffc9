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
#include "DisagreementCases.h"
#include "FramedCase.h"
#include "VantorProjectFixtures.h"

#include <gtest/gtest.h>

#include "Fundal/testing/EigenSolvers.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Testing::GridSpread;
using Testing::TFramedCase;
using Testing::TRectifiedRig;

using Fundal::kOk;
using Fundal::T_POINT2D;
using Pictal::IGfxRotoTrans;
using namespace Pictal::Testing;

// "A few pixels": an accepted framing may miss the true map by no more than this anywhere on the photo,
// or by kClickDeviations of the standard deviations the judge says the clicking noise carries to there
// (the noise times its ClickCarry, at most 6 pixels a pixel). A miss of the map, the largest over the
// photo, passes five of them about once in 10^5 framings.
constexpr double kFewPixels = 10.0;
constexpr double kClickDeviations = 5.0;

// Whether an accepted framing's largest miss is within what its clicking carries.
bool WithinWhatAClickCarries(double missPx, double noisePx, double clickCarry) {
  return missPx <= kFewPixels || missPx <= kClickDeviations * noisePx * clickCarry;
}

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
    // A fold or a swap leaves residuals as large as the photo (points that disagree) or a map that folds
    // or collapses.
    case TLayout::kFold:
    case TLayout::kSwapped: return {kRotoTransPointsDisagree, kRotoTransMapsDisagree, bend};
    case TLayout::kEdgeMiddles:
      return model == kBilinear ? std::set<int32_t>{kRotoTransBendNotFixed} : std::set<int32_t>{};
  }
  return {};
}

double Diagonal(TPhotoSize photo) { return std::hypot(photo.width, photo.height); }

// Eight points within width / 2 of the diagonal of one line across the photo, each in its own eighth of
// the strip's length (bunched into part of it, they would make a shorter, wider band).
std::vector<T_POINT2D> StripPixels(std::mt19937& rng, TPhotoSize photo, double width) {
  std::uniform_real_distribution<double> turn(-0.3, 0.3), within(0, 1), across(-0.5, 0.5);
  const double d = Diagonal(photo), angle = std::atan2(photo.height, photo.width) + turn(rng);
  const double ux = std::cos(angle), uy = std::sin(angle);
  std::vector<T_POINT2D> points;
  while (points.size() < 8) {
    const double t = ((double(points.size()) + within(rng)) / 8 - 0.5) * 0.8 * d, s = across(rng) * width * d;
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
              const bool right = WithinWhatAClickCarries(miss, noise, framed.Verdict().clickCarry);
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

// -- The layouts users give, at every size ---------------------------------------------------------------

// What a layout of the table must get: framed (right within what a click carries), refused for its
// layout, refused for points that disagree, anything but refused for its layout, or only counted.
enum class TExpect { kFramed, kRefusedLayout, kRefusedDisagreeing, kNotForItsLayout, kCounted };

enum class TUsersLayout {
  kBoardQuarter, kBoardFifth, kBoardTenth, kTwoStoreys, kSpread6, kSpread8, kSpread12, kLongImageSpread,
  kStrip20, kEdgeStrip20, kLine1e3, kThreeOfFourOnALine, kClusterTwentieth, kBentBoard, kSurveyed8
};

struct TUsersLayoutCase {
  TUsersLayout layout;
  const char* name;
  TExpect expect;
  bool longImage;  // on a 20:1 image
};

const TUsersLayoutCase kUsersLayouts[] = {
    {TUsersLayout::kBoardQuarter, "board 1/4", TExpect::kFramed, false},
    {TUsersLayout::kBoardFifth, "board 1/5", TExpect::kFramed, false},
    {TUsersLayout::kBoardTenth, "board 1/10", TExpect::kCounted, false},
    {TUsersLayout::kTwoStoreys, "two storeys", TExpect::kFramed, false},
    {TUsersLayout::kSpread6, "6 spread", TExpect::kFramed, false},
    {TUsersLayout::kSpread8, "8 spread", TExpect::kFramed, false},
    {TUsersLayout::kSpread12, "12 spread", TExpect::kFramed, false},
    {TUsersLayout::kLongImageSpread, "20:1 image, 8 spread", TExpect::kFramed, true},
    {TUsersLayout::kStrip20, "20:1 strip", TExpect::kRefusedLayout, false},
    {TUsersLayout::kEdgeStrip20, "20:1 strip of 12 at its edges", TExpect::kRefusedLayout, false},
    {TUsersLayout::kLine1e3, "line 1e-3", TExpect::kRefusedLayout, false},
    {TUsersLayout::kThreeOfFourOnALine, "3 of 4 on a line", TExpect::kRefusedLayout, false},
    {TUsersLayout::kClusterTwentieth, "cluster 1/20", TExpect::kRefusedLayout, false},
    {TUsersLayout::kBentBoard, "bilinear board 1/2", TExpect::kRefusedDisagreeing, false},
    {TUsersLayout::kSurveyed8, "8 spread, survey error 12 mm", TExpect::kNotForItsLayout, false},
};

// The four corners of a square board `fraction` of the photo's width across, anywhere on the photo.
std::vector<T_POINT2D> BoardCorners(std::mt19937& rng, TPhotoSize photo, double fraction) {
  const double side = fraction * photo.width;
  std::uniform_real_distribution<double> u(0, photo.width - side), v(0, photo.height - side);
  const T_POINT2D low{u(rng), v(rng)};
  return {low, {low.x + side, low.y}, {low.x + side, low.y + side}, {low.x, low.y + side}};
}

// Two rows of four points across a facade, the rows a fifth to two fifths of the photo apart.
std::vector<T_POINT2D> TwoStoreys(std::mt19937& rng, TPhotoSize photo) {
  std::uniform_real_distribution<double> first(0.1, 0.4), apart(0.2, 0.4), jitter(-0.04, 0.04);
  const double y0 = first(rng) * photo.height, y1 = y0 + apart(rng) * photo.height;
  std::vector<T_POINT2D> points;
  for (const double y : {y0, y1})
    for (int k = 0; k < 4; ++k)
      points.push_back({photo.width * (0.1 + 0.8 * k / 3 + jitter(rng)), y + jitter(rng) * photo.height / 4});
  return points;
}

// Three points along a line across the photo, the fourth a tenth to two fifths of the photo's height
// off it.
std::vector<T_POINT2D> ThreeOnALine(std::mt19937& rng, TPhotoSize photo) {
  std::uniform_real_distribution<double> y(0.2, 0.8), off(0.1, 0.4), tilt(-0.15, 0.15);
  const double w = photo.width, h = photo.height, y0 = y(rng) * h, slope = tilt(rng) * h / w;
  std::vector<T_POINT2D> points;
  for (const double x : {0.15 * w, 0.5 * w, 0.85 * w}) points.push_back({x, y0 + slope * (x - 0.5 * w)});
  const double d = off(rng) * h;
  points.push_back({0.4 * w, y0 + slope * (-0.1 * w) + (y0 + d < 0.95 * h ? d : -d)});
  return points;
}

// Twelve points along the two long edges of a strip a twentieth as wide as long across the photo's
// width, at any height, turned up to a tenth of a radian, each in its own twelfth of the strip's
// length: the strip that fixes most, whose twelve points carry a click less than four points of its
// shape would. (Points bunched into part of its length would make a shorter band, no longer a
// twentieth as wide as long: two rows.)
std::vector<T_POINT2D> EdgeStrip(std::mt19937& rng, TPhotoSize photo) {
  std::uniform_real_distribution<double> height(0.2, 0.8), turn(-0.1, 0.1), within(0, 1);
  const double length = 0.95 * photo.width, angle = turn(rng), ux = std::cos(angle), uy = std::sin(angle);
  const T_POINT2D centre{photo.width / 2.0, height(rng) * photo.height};
  std::vector<T_POINT2D> points;
  while (points.size() < 12) {
    const double t = ((double(points.size()) + within(rng)) / 12 - 0.5) * length;
    const double s = (points.size() % 2 == 0 ? 0.5 : -0.5) * length / 20;
    const T_POINT2D p{centre.x + t * ux - s * uy, centre.y + t * uy + s * ux};
    if (p.x >= 0 && p.x <= photo.width && p.y >= 0 && p.y <= photo.height) points.push_back(p);
  }
  return points;
}

// Eight points within a square `fraction` of the photo's width across.
std::vector<T_POINT2D> SquareCluster(std::mt19937& rng, TPhotoSize photo, double fraction) {
  const std::vector<T_POINT2D> board = BoardCorners(rng, photo, fraction);
  std::uniform_real_distribution<double> in(0, fraction * photo.width);
  std::vector<T_POINT2D> points;
  for (int k = 0; k < 8; ++k) points.push_back({board[0].x + in(rng), board[0].y + in(rng)});
  return points;
}

std::vector<T_POINT2D> UsersPixels(TUsersLayout layout, std::mt19937& rng, TPhotoSize photo) {
  switch (layout) {
    case TUsersLayout::kBoardQuarter: return BoardCorners(rng, photo, 0.25);
    case TUsersLayout::kBoardFifth: return BoardCorners(rng, photo, 0.2);
    case TUsersLayout::kBoardTenth: return BoardCorners(rng, photo, 0.1);
    case TUsersLayout::kTwoStoreys: return TwoStoreys(rng, photo);
    case TUsersLayout::kSpread6: return GridSpread(rng, photo, 3, 2);
    case TUsersLayout::kSpread8: return GridSpread(rng, photo, 4, 2);
    case TUsersLayout::kSpread12: return GridSpread(rng, photo, 4, 3);
    case TUsersLayout::kLongImageSpread: return GridSpread(rng, photo, 4, 2);
    case TUsersLayout::kStrip20: return StripPixels(rng, photo, 0.8 / 20);
    case TUsersLayout::kEdgeStrip20: return EdgeStrip(rng, photo);
    case TUsersLayout::kLine1e3: return StripPixels(rng, photo, 1e-3);
    case TUsersLayout::kThreeOfFourOnALine: return ThreeOnALine(rng, photo);
    case TUsersLayout::kClusterTwentieth: return SquareCluster(rng, photo, 0.05);
    case TUsersLayout::kBentBoard: return BoardCorners(rng, photo, 0.5);
    case TUsersLayout::kSurveyed8: return GridSpread(rng, photo, 4, 2);
  }
  return {};
}

// An affine framing's case (the wizard's model) of a layout of the table, its clicks `noise` px off
// their true pixels, over an object 20 m across. The bent board's world points move its corners 80 px
// off every affine map, in turn along and against the world's x. The surveyed points' object is 40 m
// across and their world points are 12 mm off the truth (one standard deviation per coordinate): the
// same survey, 0.4 px off on a 640 px image and 6 px on a 20,000 px one.
TGeorefCase MakeUsersCase(const TUsersLayoutCase& row, const T_POINT2D& offset, TPhotoSize photo, double noise,
                          uint32_t seed) {
  const bool surveyed = row.layout == TUsersLayout::kSurveyed8;
  TGeorefCase c = MakeGeorefCase(kAffine, offset, surveyed ? 40.0 : 20.0, photo, 0, false, seed);
  std::mt19937 rng(seed * 7919u + 3u);
  c.pixels = UsersPixels(row.layout, rng, photo);
  c.noisePixels = noise;
  c.worlds.clear();
  for (const T_POINT2D& p : c.pixels) c.worlds.push_back(c.Truth(p));
  if (row.layout == TUsersLayout::kBentBoard)
    for (size_t k = 0; k < c.worlds.size(); ++k) c.worlds[k].x += (k % 2 == 0 ? 80 : -80) * c.PixelSize();
  std::normal_distribution<double> click(0, 1);
  for (T_POINT2D& p : c.pixels) p.x += noise * click(rng), p.y += noise * click(rng);
  for (T_POINT2D& w : c.worlds)
    if (surveyed) w.x += 0.012 * click(rng), w.y += 0.012 * click(rng);
  return c;
}

// Per family: framings, refusals by reason, those framed more than kFewPixels off the truth, the worst
// miss in pixels and in the standard deviations a click's noise carries to (noise times ClickCarry).
struct TUsersCount {
  int cases = 0, framed = 0, framedOff = 0;
  double worstPx = 0, worstDeviations = 0;
  std::map<int32_t, int> refused;
};

// Whether a case's answer is what its layout must get.
bool AsExpected(TExpect expect, int32_t code, int32_t fault) {
  switch (expect) {
    case TExpect::kFramed: return code == kOk;
    case TExpect::kRefusedLayout: return code != kOk && fault == kRotoTransOnOneLine;
    case TExpect::kRefusedDisagreeing: return code != kOk && fault == kRotoTransPointsDisagree;
    case TExpect::kNotForItsLayout: return fault != kRotoTransOnOneLine && fault != kRotoTransBendNotFixed;
    case TExpect::kCounted: return true;
  }
  return false;
}

// The layouts users give, a table of them x clicking noise x image size x offset: each gets what it must
// (a board a quarter or a fifth across, two storeys, 6 to 12 points spread, spread along a 20:1 image:
// framed; a 20:1 strip (of 8 points inside it, of 12 at its edges), a line of 1e-3, three of four on a
// line, a cluster a twentieth across: refused for their layout; a perspective picture's corners: refused
// as disagreeing; surveyed points: never for their layout), the same answer at every size, and every framing within five of the standard
// deviations the judge says a click carries to (the true map the points were made from the oracle).
// What used to go wrong: boards, two storeys and surveyed points at 20,000 px were refused as points on
// one line (up to 96 %), three of four on one line were framed (36 %), a perspective picture was
// refused as points on one line, and twelve points at the edges of a 20:1 strip were framed (their
// number lowered the carry under the limit).
TEST(IVantorRectifiedImageFramingLayout, UsersLayoutsAreJudgedTheSameAtEverySize) {
  const int widths[] = {640, 6000, 20000};
  const T_POINT2D offsets[] = {{0, 0}, {5e5, 5e6}};
  constexpr int kSeeds = 10;
  std::map<std::string, TUsersCount> families;
  std::vector<std::string> faults;
  uint32_t seed = 1;
  for (const TUsersLayoutCase& row : kUsersLayouts)
    for (const double noise : {0.5, 1.0, 2.0, 3.0})
      for (const T_POINT2D& offset : offsets)
        for (int k = 0; k < kSeeds; ++k, ++seed) {
          std::set<std::pair<int32_t, int32_t>> answers;
          // One layout and one clicking at every size: only the image's size changes.
          for (const int width : widths) {
            const TPhotoSize photo{width, row.longImage ? width / 20 : width * 3 / 4};
            const TGeorefCase c = MakeUsersCase(row, offset, photo, noise, seed);
            const TFramedCase framed(c);
            const std::string name = std::string(row.name) + ", " + c.Name() + (offset.x != 0 ? ", UTM" : "");
            answers.insert({framed.code, framed.Fault()});
            if (!AsExpected(row.expect, framed.code, framed.Fault()))
              faults.push_back(name + ": code " + std::to_string(framed.code) + ", reason " + std::to_string(framed.Fault()));
            const bool checked = framed.code == kOk && row.expect != TExpect::kRefusedDisagreeing &&
                                 row.layout != TUsersLayout::kSurveyed8;
            const double missPx = checked ? LargestMissPx(*framed.rotoTrans, c) : 0.0;
            const double deviations = missPx / (noise * framed.Verdict().clickCarry);
            if (checked && !WithinWhatAClickCarries(missPx, noise, framed.Verdict().clickCarry))
              faults.push_back(name + ": framed " + std::to_string(missPx) + " px off");
            char noiseName[16];
            std::snprintf(noiseName, sizeof noiseName, "%.1f px", noise);
            for (const std::string& family : {std::string(row.name), std::string(row.name) + ", " + noiseName,
                                              std::string(row.name) + ", " + std::to_string(width) + " px"}) {
              TUsersCount& count = families[family];
              ++count.cases;
              if (framed.code != kOk) {
                ++count.refused[framed.Fault()];
                continue;
              }
              ++count.framed;
              count.framedOff += missPx > kFewPixels ? 1 : 0;
              count.worstPx = std::max(count.worstPx, missPx);
              count.worstDeviations = std::max(count.worstDeviations, checked ? deviations : 0.0);
            }
          }
          if (answers.size() != 1) faults.push_back(std::string(row.name) + ": answers differ between sizes");
        }
  std::printf("%-40s %6s %7s %9s %8s %6s  refused %% (reason: share)\n", "family", "cases", "framed", ">10px off",
              "worst px", "sigmas");
  for (const auto& [name, count] : families) {
    std::string refusals;
    for (const auto& [reason, n] : count.refused)
      refusals += " " + std::to_string(reason) + ":" + std::to_string(100.0 * n / count.cases).substr(0, 5);
    std::printf("%-40s %6d %6.1f%% %8.1f%% %8.1f %6.2f %s\n", name.c_str(), count.cases, 100.0 * count.framed / count.cases,
                100.0 * count.framedOff / count.cases, count.worstPx, count.worstDeviations, refusals.c_str());
  }
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 30; ++i) shown += faults[i] + "\n";
  EXPECT_EQ(faults.size(), 0u) << shown;
}

// The image a framing holds over is the raster the user works on: the four corners of a board 60 px
// across near a corner of a 400 x 300 px image carry a click 7.2 times to its far corner and are refused;
// once the image is cropped to the 100 x 100 px around them, 1.3 times, and they frame it. Each answer
// is the same as the judge's over that image.
TEST(IVantorRectifiedImageFramingLayout, AFramingHoldsOverTheImageTheUserWorksOn) {
  const std::vector<T_POINT2D> board = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  struct TExtent {
    uint32_t width, height;
    int32_t code, fault;
  };
  const TExtent extents[] = {{400, 300, Fundal::kFailed, kRotoTransOnOneLine}, {100, 100, kOk, kRotoTransSound}};
  for (const TExtent& extent : extents) {
    SCOPED_TRACE(extent.width);
    TRectifiedRig rig;
    auto& image = dynamic_cast<IVantorRectifiedImageImp&>(*rig.rectified);
    for (const T_POINT2D& p : board) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      point.photoPt = p;
      point.objPt = {5e5 + 0.01 * p.x, 5e6 + 0.01 * p.y, 0};
      ASSERT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    }
    EXPECT_EQ(image.CalcRotoTransOverImage(kRotoTransByPointsAffine, extent.width, extent.height, nullptr), extent.code);
    EXPECT_EQ(image.RotoTransFault(), extent.fault);
    const TPhotoBox photo{{0, 0}, {double(extent.width), double(extent.height)}};
    EXPECT_DOUBLE_EQ(image.FramingVerdict().clickCarry, ClickCarry(TLayoutModel::kAffine, board, photo));
  }
}

// The framing's table holds 256 reference points: 256 used points frame the photo, and more frame it by
// the 256 spread widest (they were refused with no reason, then refused naming the limit).
TEST(IVantorRectifiedImageFramingLayout, MorePointsThanTheTableHoldsFrameThePhotoByThoseItTakes) {
  struct TCountCase {
    int points;
    int32_t code, fault;
  };
  const TCountCase cases[] = {{256, kOk, kRotoTransSound}, {257, kOk, kRotoTransSound}, {1000, kOk, kRotoTransSound}};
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

// -- Two rows of windows -----------------------------------------------------------------------------------

// How far an affine framing of clicks at the true `pixels` with `noise` px per coordinate (at least a
// pixel) lies off at its worst over the photo, at the tail's level: the oracle's, from the design's
// inverse by Eigen in long double at 17 x 13 places over the photo, the normal's tail (the noise known).
double OracleReachPx(const std::vector<T_POINT2D>& pixels, TPhotoSize photo, double noise) {
  using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
  Matrix design(Eigen::Index(pixels.size()), 3);
  for (size_t k = 0; k < pixels.size(); ++k) design.row(Eigen::Index(k)) << 1, pixels[k].x, pixels[k].y;
  const Matrix inverse = (design.transpose() * design).inverse();
  long double worst = 0;
  for (int i = 0; i <= 16; ++i)
    for (int j = 0; j <= 12; ++j) {
      Matrix at(1, 3);
      at << 1, photo.width * i / 16.0L, photo.height * j / 12.0L;
      worst = std::max(worst, (at * inverse * at.transpose())(0, 0));
    }
  return double(std::sqrt(worst)) * std::max(noise, 1.0) * std::sqrt(-2 * std::log(1 - kReachLevel));
}

// Twelve points in two rows of six across a facade, 0.85 of the photo wide, the rows `gap` of the
// photo's height apart (each point up to a hundredth of it off its row), somewhere up the photo.
std::vector<T_POINT2D> TwoRowsOfWindows(std::mt19937& rng, TPhotoSize photo, double gap) {
  std::uniform_real_distribution<double> along(0.075, 0.925), jitter(-0.01, 0.01), unit(0, 1);
  const double low = (0.05 + unit(rng) * (0.9 - gap)) * photo.height;
  std::vector<T_POINT2D> points;
  for (const double y : {low, low + gap * photo.height})
    for (int k = 0; k < 6; ++k) points.push_back({along(rng) * photo.width, y + jitter(rng) * photo.height});
  return points;
}

// Two rows of six windows an eighth to a third of the photo's height apart (a tenth of their length at
// the least: two rows, not points near one line), on photos 640 to 6,000 px
// wide and as tall as three quarters or one and a half of their width (a facade rectified from a
// tilted view reaches far beyond the rows), clicked with 0.5 to 2 px of noise, at the origin and at UTM:
// none whose map is within the noise (the oracle's reach of it at most half the hundredth of the photo a
// framing may be off) is refused for its layout, and an accepted framing lies no further off the true
// map than its page states in at least 99 % of them; rows a fortieth of their length apart are points
// near one line, refused as such at every size. Each family's shares are printed. What used to go
// wrong: rows of windows the photo reached far beyond were refused as points on one line in 3.3 % of
// views where the map would have been 1.7 px off, since twelve points were counted as four of their
// shape.
TEST(IVantorRectifiedImageFramingLayout, TwoRowsOfWindowsAreFramedWhereTheirMapIsWithinTheNoise) {
  struct TRowsCount {
    int cases = 0, within = 0, framed = 0, byReach = 0, onOneLine = 0, loose = 0, beyondStated = 0;
  };
  std::map<std::string, TRowsCount> families;
  std::vector<std::string> faults;
  uint32_t seed = 1;
  for (const int width : {640, 1600, 3000, 6000})
    for (const double tall : {0.75, 1.5})
      for (const double noise : {0.5, 1.0, 2.0})
        for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}})
          for (int k = 0; k < 6; ++k, ++seed) {
            const TPhotoSize photo{width, int(width * tall)};
            std::mt19937 rng(seed);
            const bool nearOneLine = k == 5;
            std::uniform_real_distribution<double> gaps(1.0 / 8, 1.0 / 3);
            const double gap = nearOneLine ? 0.85 * width / 40 / photo.height : gaps(rng);
            TGeorefCase c = MakeGeorefCase(kAffine, offset, 20.0, photo, noise, false, seed);
            const std::vector<T_POINT2D> truePixels = TwoRowsOfWindows(rng, photo, gap);
            c.pixels = truePixels;
            c.worlds.clear();
            for (const T_POINT2D& p : c.pixels) c.worlds.push_back(c.Truth(p));
            std::normal_distribution<double> click(0, noise);
            for (T_POINT2D& p : c.pixels) p.x += click(rng), p.y += click(rng);
            const TFramedCase framed(c);
            const std::string name = c.Name() + (offset.x != 0 ? ", UTM" : "") + ", gap " + std::to_string(gap);
            const bool within = !nearOneLine && OracleReachPx(truePixels, photo, noise) <=
                                                    0.5 * kMaxFramingReach * std::max(photo.width, photo.height);
            const int32_t fault = framed.code == kOk ? kRotoTransSound : framed.Fault();
            if (within && fault != kRotoTransSound) faults.push_back(name + ": within the noise, refused " + std::to_string(fault));
            if (nearOneLine && fault != kRotoTransOnOneLine) faults.push_back(name + ": near one line, reason " + std::to_string(fault));
            const double missPx = framed.code == kOk ? LargestMissPx(*framed.rotoTrans, c) : 0.0;
            char family[64];
            std::snprintf(family, sizeof family, "%s, %5d px, %.2f tall", nearOneLine ? "near one line" : "two rows", width, tall);
            for (const std::string& key : {std::string(family), std::string(nearOneLine ? "near one line" : "two rows")}) {
              TRowsCount& count = families[key];
              ++count.cases;
              count.within += within ? 1 : 0;
              count.framed += framed.code == kOk ? 1 : 0;
              count.byReach += framed.code == kOk && framed.Verdict().byReach ? 1 : 0;
              count.onOneLine += fault == kRotoTransOnOneLine ? 1 : 0;
              count.loose += fault == kRotoTransMapLoose ? 1 : 0;
              count.beyondStated += framed.code == kOk && framed.Verdict().byReach && missPx > framed.Verdict().reachPx ? 1 : 0;
            }
          }
  std::printf("%-36s %6s %7s %7s %8s %9s %7s %7s\n", "family", "cases", "within", "framed", "by reach", "one line",
              "loose", ">stated");
  for (const auto& [name, count] : families)
    std::printf("%-36s %6d %6.1f%% %6.1f%% %7.1f%% %8.1f%% %6.1f%% %7d\n", name.c_str(), count.cases,
                100.0 * count.within / count.cases, 100.0 * count.framed / count.cases, 100.0 * count.byReach / count.cases,
                100.0 * count.onOneLine / count.cases, 100.0 * count.loose / count.cases, count.beyondStated);
  const TRowsCount& rows = families["two rows"];
  EXPECT_LE(rows.beyondStated, 0.01 * std::max(rows.byReach, 1));
  EXPECT_GT(rows.byReach, 0) << "the sweep must hold rows the shape rule refuses";
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 30; ++i) shown += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << shown;
}

}  // namespace
}  // namespace VantorLib
