// The mosaic: source-image slots and options, the fail reasons, and mosaics of tiles cut from one
// seeded noise picture at known places, so that every output pixel has a known value.
#include "Fundal/AllocFailure.h"
#include "Imaging/Bitmap.h"
#include "Imaging/TBitmapSampler.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Trigal/TrxVect2D.h"
#include "VantorLib/IVantorMosaicatorImp.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorProjectFixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include "Fundal/testing/EigenSolvers.h"
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using namespace Fundal;
using Imaging::RGBQUAD;
using Testing::AddComputed;
using Testing::CmpImageRef;
using Testing::ComputedByID;
using TRaster = TOwnedPtr<Pixora::ILTRasterImageImp>;

// The noise picture: one colour per whole world cell.
RGBQUAD Noise(double x, double y) {
  const auto cx = static_cast<int64_t>(std::floor(x)), cy = static_cast<int64_t>(std::floor(y));
  uint64_t h =
      static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return RGBQUAD{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), 0};
}

RGBQUAD Grey(uint8_t v) { return RGBQUAD{v, v, v, 0}; }
constexpr RGBQUAD kWhite{255, 255, 255, 0};

bool Near(const RGBQUAD& a, const RGBQUAD& b, int tolerance) {
  return std::abs(a.rgbRed - b.rgbRed) <= tolerance && std::abs(a.rgbGreen - b.rgbGreen) <= tolerance &&
         std::abs(a.rgbBlue - b.rgbBlue) <= tolerance;
}

// A tile's pixel p (top-down) lies at world M p + d; world is image 0's pixel frame. M turns and scales,
// after stretching the tile's x by `stretchX` (a tile rectified with axes of unequal scales).
struct TTile {
  uint32_t width, height;
  T_POINT2D d;
  double angleDegrees = 0, scale = 1, stretchX = 1;

  T_POINT2D World(const T_POINT2D& p) const {
    const double a = angleDegrees * std::numbers::pi / 180, c = std::cos(a) * scale, s = std::sin(a) * scale;
    return {c * stretchX * p.x - s * p.y + d.x, s * stretchX * p.x + c * p.y + d.y};
  }
  T_POINT2D Pixel(const T_POINT2D& w) const {
    const double a = angleDegrees * std::numbers::pi / 180, c = std::cos(a) / scale, s = std::sin(a) / scale;
    const double x = w.x - d.x, y = w.y - d.y;
    return {(c * x + s * y) / stretchX, -s * x + c * y};
  }
};

using TPicture = std::function<RGBQUAD(const TTile&, uint32_t x, uint32_t y)>;

// The noise at the world place of the pixel's centre. For tiles a quarter pixel off whole offsets the
// centre of each output pixel lies in the tile pixel whose own centre is in the same cell, a quarter
// pixel from its borders (whole offsets would leave the mosaic's size and shift to the pair fits'
// last bits, half ones its centres on the tiles' pixel borders).
RGBQUAD NoiseTile(const TTile& t, uint32_t x, uint32_t y) {
  const T_POINT2D w = t.World({x + 0.5, y + 0.5});
  return Noise(w.x, w.y);
}

struct TExtent {
  double minX = 0, minY = 0, maxX, maxY;
};

// The box around points.
TExtent BoxOf(const std::vector<T_POINT2D>& points) {
  TExtent box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const T_POINT2D& p : points)
    box.minX = std::min(box.minX, p.x), box.minY = std::min(box.minY, p.y), box.maxX = std::max(box.maxX, p.x),
    box.maxY = std::max(box.maxY, p.y);
  return box;
}

// A grey picture with a dark square 5 px across at each of `markers` (world places).
TPicture MarkerPicture(std::vector<T_POINT2D> markers) {
  return [markers = std::move(markers)](const TTile& t, uint32_t x, uint32_t y) {
    const T_POINT2D w = t.World({x + 0.5, y + 0.5});
    for (const T_POINT2D& m : markers)
      if (std::fabs(w.x - m.x) < 2.5 && std::fabs(w.y - m.y) < 2.5) return Grey(0);
    return Grey(200);
  };
}

class TMosaicRig {
 public:
  TMosaicRig() : project_(Testing::MakeProject()) {
    Testing::AddSource(*project_);
    source_ = Testing::SourceAt(*project_, 0);
    mosaic_->SetOption(kMosaicOptionBand, 4);
  }

  IVantorMosaicatorImp& Mosaic() { return *mosaic_; }
  Pixora::ILTRasterImageImp& Destination() { return *destination_; }
  const TTile& Tile(size_t i) const { return tiles_[i]; }
  Pixora::ILTRasterImageImp& Raster(size_t i) { return *rasters_[i]; }

  // A rectified image of the tile's picture, added to the mosaic.
  // With `trapezium`, its record gives the corners a promoted image has: its raster's corner pixels.
  size_t AddTile(const TTile& tile, const TPicture& picture = NoiseTile, uint32_t kind = kCmpKindRectified,
                 bool trapezium = false) {
    images_.push_back(ComputedByID(*source_, AddComputed(*source_, kind)));
    rasters_.emplace_back(new Pixora::ILTRasterImageImp(nullptr));
    Pixora::ILTRasterImageImp& raster = *rasters_.back();
    EXPECT_EQ(raster.CreateNew(tile.width, tile.height, 24, nullptr), kOk);
    Imaging::TBitmap& bitmap = raster.Bitmap();
    for (uint32_t y = 0; y < tile.height; ++y) {
      for (uint32_t x = 0; x < tile.width; ++x)
        Imaging::SetPixelAt(bitmap, Imaging::RowOf(bitmap, y), x, picture(tile, x, y));
    }
    tiles_.push_back(tile);
    VantorMosaicatorSrcImage record{};
    record.size = sizeof record;
    record.image = images_.back().get();
    record.raster = &raster;
    if (trapezium) {
      const double w = tile.width - 1.0, h = tile.height - 1.0;
      const T_POINT2D corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
      std::copy(corners, corners + 4, record.corners);
      record.flags = kMosaicCornersGiven;
    }
    EXPECT_EQ(mosaic_->AddSrcImage(&record, nullptr), kOk);
    return tiles_.size() - 1;
  }

  // A control point at the world place `w` on tile i (rows of control points count from the bottom).
  void AddPoint(size_t i, const char* name, const T_POINT2D& w, uint32_t flags = 0) {
    auto* rectified = CastTo<IVantorRectifiedImage, IVantorRectifiedImageImp>(images_[i].get());
    ASSERT_NE(rectified, nullptr);
    const T_POINT2D p = tiles_[i].Pixel(w);
    VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "%s", name);
    point.photoPt = {p.x, tiles_[i].height - 1.0 - p.y};
    point.flags = flags;
    ASSERT_EQ(rectified->AddGCPoint(&point, nullptr), kOk);
  }

  // Places spread over the overlap of tiles a and b, a pixel in from their borders: the four where the
  // overlap's diagonals end and nine over its inside, shared codes that fix the pair's map over both
  // tiles (a click of a pixel on each carries to their far corners no further than a twentieth of a
  // tile at the tiles' sizes here).
  std::vector<T_POINT2D> OverlapPlaces(size_t a, size_t b) const {
    const TTile &ta = tiles_[a], &tb = tiles_[b];
    std::vector<T_POINT2D> inside;
    for (double x = 1; x <= ta.width - 2.0; x += 0.5) {
      for (double y = 1; y <= ta.height - 2.0; y += 0.5) {
        const T_POINT2D w = ta.World({x, y}), q = tb.Pixel(w);
        if (q.x >= 1 && q.y >= 1 && q.x <= tb.width - 2.0 && q.y <= tb.height - 2.0) inside.push_back(w);
      }
    }
    std::vector<T_POINT2D> places;
    if (inside.empty()) return places;
    for (const auto along : {+1.0, -1.0}) {
      const auto key = [along](const T_POINT2D& w) { return w.x + along * w.y; };
      const auto [low, high] = std::minmax_element(inside.begin(), inside.end(),
                                                   [&](const T_POINT2D& p, const T_POINT2D& q) { return key(p) < key(q); });
      places.push_back(*low);
      places.push_back(*high);
    }
    const TExtent box = BoxOf(inside);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const T_POINT2D node{box.minX + (box.maxX - box.minX) * i / 4, box.minY + (box.maxY - box.minY) * j / 4};
        const auto nearest = std::min_element(inside.begin(), inside.end(), [&](const T_POINT2D& p, const T_POINT2D& q) {
          return std::hypot(p.x - node.x, p.y - node.y) < std::hypot(q.x - node.x, q.y - node.y);
        });
        if (std::hypot(nearest->x - node.x, nearest->y - node.y) < 1) places.push_back(*nearest);
      }
    }
    return places;
  }

  // The same named places on two tiles: names in mixed case.
  void Link(size_t a, size_t b, const std::vector<T_POINT2D>& places) {
    int k = 0;
    for (const T_POINT2D& w : places) {
      char name[32];
      std::snprintf(name, sizeof name, "L%zu_%zu_%d", a, b, k++);
      AddPoint(a, name, w);
      name[0] = 'l';
      AddPoint(b, name, w);
    }
  }

  int32_t Compute(TVantorProgressProc progress = nullptr, void* user = nullptr) {
    return mosaic_->ComputeByPoints(destination_.get(), progress, user);
  }
  uint32_t Reason() {
    uint32_t reason = 0;
    EXPECT_EQ(mosaic_->GetComputeFailReason(&reason), kOk);
    return reason;
  }
  RGBQUAD Out(uint32_t c, uint32_t r) {
    const Imaging::TBitmap& b = destination_->Bitmap();
    return Imaging::PixelAt(b, Imaging::RowOf(b, r), c);
  }
  std::array<uint32_t, 2> Size() {
    std::array<uint32_t, 2> size{};
    destination_->GetDimensions(&size[0], &size[1]);
    return size;
  }

 private:
  Testing::ProjectPtr project_;
  Testing::SrcImageRef source_;
  std::vector<CmpImageRef> images_;
  std::vector<TRaster> rasters_;
  std::vector<TTile> tiles_;
  TOwnedPtr<IVantorMosaicatorImp> mosaic_{new IVantorMosaicatorImp()};
  TRaster destination_{new Pixora::ILTRasterImageImp(nullptr)};
};

// The mosaic's pixel grid in image 0's frame: output pixel (c, r) is read at world (c + 0.5 - ox,
// r + 0.5 - oy), and the grid holds every such centre that lies within the box of the tiles' rasters.
struct TGrid {
  double ox, oy;
  uint32_t width, height;
};

TGrid GridOf(TMosaicRig& rig, size_t n) {
  TExtent e{0, 0, double(rig.Tile(0).width), double(rig.Tile(0).height)};
  for (size_t i = 1; i < n; ++i) {
    const TTile& t = rig.Tile(i);
    const double w = t.width, h = t.height;
    for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{w, 0}, T_POINT2D{w, h}, T_POINT2D{0, h}}) {
      const T_POINT2D q = t.World(p);
      e.minX = std::min(e.minX, q.x), e.minY = std::min(e.minY, q.y);
      e.maxX = std::max(e.maxX, q.x), e.maxY = std::max(e.maxY, q.y);
    }
  }
  // The first centre at or right of the box's left edge, the last left of its right edge.
  const double ox = std::max(0.0, -std::ceil(e.minX - 0.5)), oy = std::max(0.0, -std::ceil(e.minY - 0.5));
  const auto count = [](double first, double end) { return static_cast<uint32_t>(std::ceil(end - first)); };
  return {ox, oy, count(0.5 - ox, e.maxX), count(0.5 - oy, e.maxY)};
}

// -- Slots and options --------------------------------------------------------------------------

TEST(IVantorMosaicatorOptions, DefaultsUnknownOptionsAndTheIgnoredZeroBand) {
  IVantorMosaicatorImp mosaic;
  const int32_t defaults[6] = {0, 24, 32, 0, 2, static_cast<int32_t>(0xFF000000)};
  for (uint32_t option = 0; option < 6; ++option) {
    int32_t value = -5;
    EXPECT_EQ(mosaic.GetOption(option, &value), kOk);
    EXPECT_EQ(value, defaults[option]) << option;
  }
  int32_t value = 7;
  EXPECT_EQ(mosaic.GetOption(6, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(mosaic.GetOption(0, nullptr), kInvalidArg);
  EXPECT_EQ(mosaic.SetOption(6, 1), kInvalidArg);
  EXPECT_EQ(mosaic.SetOption(kMosaicOptionBand, 0), kOk);
  EXPECT_EQ(mosaic.GetOption(kMosaicOptionBand, &value), kOk);
  EXPECT_EQ(value, 32) << "a band of 0 keeps the old one";
  EXPECT_EQ(mosaic.SetOption(kMosaicOptionBand, 9), kOk);
  EXPECT_EQ(mosaic.GetOption(kMosaicOptionBand, &value), kOk);
  EXPECT_EQ(value, 9);
  uint32_t reason = 0, max = 0;
  EXPECT_EQ(mosaic.GetComputeFailReason(&reason), kOk);
  EXPECT_EQ(reason, kMosaicNotComputed);
  EXPECT_EQ(mosaic.GetMaxSrcImages(&max), kOk);
  EXPECT_EQ(max, 64u);
}

TEST(IVantorMosaicatorSlots, IdentifiersReferencesAndLimits) {
  TMosaicRig rig;
  const TTile tile{4, 3, {0, 0}};
  rig.AddTile(tile);
  rig.AddTile(tile);
  IVantorMosaicatorImp& mosaic = rig.Mosaic();
  EXPECT_TRUE(Testing::Modified(mosaic));

  VantorMosaicatorSrcImage record{};
  record.size = sizeof record;
  ASSERT_EQ(mosaic.GetSrcImageAt(1, &record), kOk);
  const uint32_t imageRefs = record.image->GetRefCount(), rasterRefs = record.raster->GetRefCount();
  VantorMosaicatorSrcImage copy{};
  copy.size = sizeof copy;
  ASSERT_EQ(mosaic.GetSrcImage(2, &copy), kOk);
  EXPECT_EQ(copy.image, record.image);
  EXPECT_EQ(copy.image->GetRefCount(), imageRefs + 1) << "each copy holds a reference";
  EXPECT_EQ(copy.raster->GetRefCount(), rasterRefs + 1);
  copy.image->Release(), copy.raster->Release();
  record.image->Release(), record.raster->Release();

  const struct {
    bool nullRecord;
    uint32_t size;
    bool nullImage, nullRaster;
  } bad[] = {{true, sizeof record, false, false},
             {false, sizeof record - 1, false, false},
             {false, sizeof record, true, false},
             {false, sizeof record, false, true}};
  for (const auto& b : bad) {
    VantorMosaicatorSrcImage r = record;
    r.size = b.size;
    if (b.nullImage) r.image = nullptr;
    if (b.nullRaster) r.raster = nullptr;
    EXPECT_EQ(mosaic.AddSrcImage(b.nullRecord ? nullptr : &r, nullptr), kInvalidArg);
  }
  record.size = sizeof record - 1;
  EXPECT_EQ(mosaic.GetSrcImageAt(0, &record), kInvalidArg);
  record.size = sizeof record;
  EXPECT_EQ(mosaic.GetSrcImageAt(2, &record), kInvalidArg);

  uint32_t id = 0, index = 0;
  EXPECT_EQ(mosaic.GetSrcImageIDAt(1, &id), kOk);
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(mosaic.DelSrcImage(2), kOk);
  EXPECT_EQ(mosaic.GetSrcImageIndex(2, &index), kInvalidArg);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  rig.AddTile(tile);
  EXPECT_EQ(mosaic.GetSrcImageIDAt(1, &id), kOk);
  EXPECT_EQ(id, 2u) << "deleting the newest identifier hands it out again";
  EXPECT_EQ(mosaic.DelSrcImageAt(0), kOk);
  rig.AddTile(tile);
  EXPECT_EQ(mosaic.GetSrcImageIDAt(1, &id), kOk);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(mosaic.DelSrcImage(9), kInvalidArg);
  EXPECT_EQ(mosaic.DelSrcImageAt(5), kInvalidArg);

  while (true) {
    uint32_t count = 0;
    mosaic.GetNumSrcImages(&count);
    if (count == 64) break;
    rig.AddTile(tile);
  }
  ASSERT_EQ(mosaic.GetSrcImageAt(0, &record), kOk);
  EXPECT_EQ(mosaic.AddSrcImage(&record, nullptr), kFailed) << "64 held";
  record.image->Release(), record.raster->Release();
  EXPECT_EQ(mosaic.Clear(), kOk);
  rig.AddTile(tile);
  EXPECT_EQ(mosaic.GetSrcImageIDAt(0, &id), kOk);
  EXPECT_EQ(id, 1u);
}

// -- Placement ----------------------------------------------------------------------------------

// Every output pixel: white where its centre lies outside the tiles, else the noise of its place
// (blends of equal values within 1).
void ExpectNoiseMosaic(TMosaicRig& rig, size_t n) {
  const TGrid grid = GridOf(rig, n);
  const auto size = rig.Size();
  ASSERT_EQ(size[0], grid.width);
  ASSERT_EQ(size[1], grid.height);
  const double ox = grid.ox, oy = grid.oy;
  int wrong = 0;
  for (uint32_t r = 0; r < size[1]; ++r) {
    for (uint32_t c = 0; c < size[0]; ++c) {
      const T_POINT2D w{c + 0.5 - ox, r + 0.5 - oy};
      bool covered = false;
      for (size_t i = 0; i < n && !covered; ++i) {
        const T_POINT2D p = rig.Tile(i).Pixel(w);
        covered = p.x >= 0 && p.y >= 0 && p.x < rig.Tile(i).width && p.y < rig.Tile(i).height;
      }
      const RGBQUAD expected = covered ? Noise(w.x, w.y) : kWhite;
      if (!Near(rig.Out(c, r), expected, 1) && ++wrong < 5) ADD_FAILURE() << "pixel " << c << ", " << r;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(IVantorMosaicatorComputeByPoints, TilesOfOnePictureRebuildIt) {
  struct Case {
    const char* name;
    std::vector<TTile> tiles;
    std::vector<std::pair<size_t, size_t>> links;
  };
  const Case cases[] = {
      {"two tiles", {{160, 120, {0, 0}}, {144, 112, {100.25, 40.25}}}, {{0, 1}}},
      {"left of and above the first", {{160, 120, {0, 0}}, {144, 112, {-80.25, -39.75}}}, {{0, 1}}},
      {"third through the second",
       {{160, 120, {0, 0}}, {120, 120, {100.25, 20.25}}, {120, 80, {160.75, 60.25}}},
       {{0, 1}, {1, 2}}},
      {"falling chain",
       {{160, 120, {0, 0}}, {120, 120, {200.25, 15.75}}, {120, 120, {100.25, 20.25}}, {120, 120, {282.75, 5.25}}},
       {{0, 2}, {2, 1}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMosaicRig rig;
    for (const TTile& t : c.tiles) rig.AddTile(t);
    for (const auto& [a, b] : c.links) {
      // Places spread over the overlap of the two tiles (so that they fix the pair's map over each
      // tile), and a disabled one that would spoil the fit.
      const TTile &ta = rig.Tile(a), &tb = rig.Tile(b);
      const double x0 = std::max(ta.d.x, tb.d.x) + 1, y0 = std::max(ta.d.y, tb.d.y) + 1;
      rig.Link(a, b, rig.OverlapPlaces(a, b));
      char off[32];
      std::snprintf(off, sizeof off, "off%zu%zu", a, b);
      rig.AddPoint(a, off, {x0 + 1, y0 + 1}, kGCPointNotUsed);
      rig.AddPoint(b, off, {x0 + 2, y0 + 3});
    }
    ASSERT_EQ(rig.Compute(), kOk);
    EXPECT_EQ(rig.Reason(), kMosaicSucceeded);
    ExpectNoiseMosaic(rig, c.tiles.size());
  }
}

// Every output pixel reads the tile at its centre, so each mode gives the tile's own pixels (bilinear
// once gave the truncated mean of each 2 x 2 block, read at the pixels' corners), all of them (the last
// column and row were left out).
TEST(IVantorMosaicatorComputeByPoints, OneTileWithoutPointsIsAnExactCopyInEveryMode) {
  for (const int32_t method : {0, 1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    TMosaicRig rig;
    rig.Mosaic().SetOption(kMosaicOptionMethod, method);
    rig.AddTile({30, 20, {0, 0}});
    ASSERT_EQ(rig.Compute(), kOk);
    ASSERT_EQ(rig.Size(), (std::array<uint32_t, 2>{30, 20}));
    uint32_t differ = 0;
    for (uint32_t r = 0; r < 20; ++r) {
      for (uint32_t c = 0; c < 30; ++c) differ += !Near(rig.Out(c, r), Noise(c + 0.5, r + 0.5), 0);
    }
    EXPECT_EQ(differ, 0u);
    uint32_t dpi = 0;
    rig.Destination().GetHorzDPI(&dpi);
    EXPECT_GE(dpi, 0u);
  }
}

// Tiles of one picture side by side, at whole and quarter-pixel offsets after and before tile 0, each
// with its raster's outline and with the corners a promoted tile records: the mosaic is the union, and
// each output pixel is the top tile's own pixel under its centre, so that every pixel of every tile is
// read. Two 500 x 600 tiles of a 900 x 600 picture came out 899 x 599: every tile's last column and row
// were left out, and a tile reaching half a pixel or more before tile 0 lost its first one too.
TEST(IVantorMosaicatorComputeByPoints, HoldsEveryPixelOfEveryTile) {
  struct Case {
    const char* name;
    std::vector<TTile> tiles;
    std::array<uint32_t, 2> size;
    T_POINT2D shift;  // output pixel (c, r) is read at world (c + 0.5, r + 0.5) - shift
  };
  const Case cases[] = {
      {"one tile", {{160, 120, {0, 0}}}, {160, 120}, {0, 0}},
      {"side by side", {{160, 120, {0, 0}}, {160, 120, {100, 0}}}, {260, 120}, {0, 0}},
      {"before and above", {{160, 120, {0, 0}}, {160, 120, {-100, -30}}}, {260, 150}, {100, 30}},
      {"after and below by fractions", {{160, 120, {0, 0}}, {160, 120, {100.25, 5.75}}}, {260, 126}, {0, 0}},
      {"before by a quarter more", {{160, 120, {0, 0}}, {160, 120, {-100.25, -30.25}}}, {260, 150}, {100, 30}},
      {"before by three quarters more", {{160, 120, {0, 0}}, {160, 120, {-100.75, -30.75}}}, {261, 151}, {101, 31}},
      {"within the first", {{160, 120, {0, 0}}, {100, 80, {30.75, 20.25}}}, {160, 120}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (const bool trapezium : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (trapezium ? ", corners given" : ""));
      TMosaicRig rig;
      for (const TTile& t : c.tiles) rig.AddTile(t, NoiseTile, kCmpKindRectified, trapezium);
      if (c.tiles.size() > 1) rig.Link(0, 1, rig.OverlapPlaces(0, 1));
      ASSERT_EQ(rig.Compute(), kOk);
      ASSERT_EQ(rig.Size(), c.size);
      std::vector<std::vector<bool>> read;
      for (const TTile& t : c.tiles) read.emplace_back(size_t{t.width} * t.height);
      uint32_t wrong = 0;
      for (uint32_t r = 0; r < c.size[1]; ++r) {
        for (uint32_t col = 0; col < c.size[0]; ++col) {
          const T_POINT2D w{col + 0.5 - c.shift.x, r + 0.5 - c.shift.y};
          RGBQUAD expected = kWhite;
          for (size_t i = 0; i < c.tiles.size(); ++i) {
            const T_POINT2D p = c.tiles[i].Pixel(w);
            if (!(p.x >= 0 && p.y >= 0 && p.x < c.tiles[i].width && p.y < c.tiles[i].height)) continue;
            const auto x = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
            read[i][size_t{y} * c.tiles[i].width + x] = true;
            const Imaging::TBitmap& b = rig.Raster(i).Bitmap();
            expected = Imaging::PixelAt(b, Imaging::RowOf(b, y), x);
          }
          if (!Near(rig.Out(col, r), expected, 0) && ++wrong <= 4) ADD_FAILURE() << "pixel " << col << ", " << r;
        }
      }
      EXPECT_EQ(wrong, 0u);
      for (size_t i = 0; i < c.tiles.size(); ++i) {
        const auto missed = std::count(read[i].begin(), read[i].end(), false);
        EXPECT_EQ(missed, 0) << "tile " << i << ": pixels never read, the first at index "
                             << (std::find(read[i].begin(), read[i].end(), false) - read[i].begin());
      }
    }
  }
}

TEST(IVantorMosaicatorComputeByPoints, TurnedAndScaledTileKeepsItsMarkersInPlace) {
  // Dark squares at known places; the second tile turned by 10 degrees and scaled 1.25.
  const std::vector<T_POINT2D> markers = {{200, 120}, {248, 180}, {180, 208}};
  const TPicture picture = MarkerPicture(markers);
  TMosaicRig rig;
  rig.Mosaic().SetOption(kMosaicOptionPlacement,
                         kMosaicKeepRotations | kMosaicKeepScalings | kMosaicTwoScales);
  rig.AddTile({240, 160, {0, 0}}, picture);
  rig.AddTile({240, 200, {130.5, 34.5}, 10, 1.25}, picture);
  rig.Link(0, 1, rig.OverlapPlaces(0, 1));
  ASSERT_EQ(rig.Compute(), kOk);
  const TGrid grid = GridOf(rig, 2);
  const double ox = grid.ox, oy = grid.oy;
  const auto size = rig.Size();
  for (const T_POINT2D& m : markers) {
    double sx = 0, sy = 0, n = 0;
    for (uint32_t r = 0; r < size[1]; ++r) {
      for (uint32_t c = 0; c < size[0]; ++c) {
        if (std::fabs(c - ox - m.x) < 6 && std::fabs(r - oy - m.y) < 6 && rig.Out(c, r).rgbRed < 100) {
          sx += c - ox, sy += r - oy, ++n;
        }
      }
    }
    ASSERT_GT(n, 10) << m.x << " " << m.y;
    EXPECT_NEAR(sx / n + 0.5, m.x, 1.0);
    EXPECT_NEAR(sy / n + 0.5, m.y, 1.0);
  }
}

// The weight of the upper tile across its left border band, from the outline's geometry.
double ExpectedWeight(double x, double innerX) {
  const double d1 = x, d2 = std::fabs(innerX - x);
  double w = d1 / (d1 + d2);
  if (w < 0.1) w = w * std::sin(w) / std::sin(0.1);
  if (w > 0.9) w = 1 - (1 - w) * std::sin(1 - w) / std::sin(0.1);
  return w;
}

TEST(IVantorMosaicatorComputeByPoints, BandBlendsFlatTilesByTheWeightAndTransparencyShowsThrough) {
  const RGBQUAD kClear{1, 2, 3, 0};  // blue, green, red: the colour 0x010203
  auto flat0 = [](const TTile&, uint32_t, uint32_t) { return Grey(100); };
  // The upper tile's rows 30 and below are the transparent colour.
  auto flat1 = [&](const TTile&, uint32_t, uint32_t y) { return y >= 120 ? kClear : Grey(200); };
  TMosaicRig rig;
  rig.Mosaic().SetOption(kMosaicOptionBand, 8);
  rig.AddTile({240, 160, {0, 0}}, flat0);
  rig.AddTile({240, 160, {120.5, 0.5}}, flat1);
  rig.Link(0, 1, rig.OverlapPlaces(0, 1));
  rig.Mosaic().SetOption(kMosaicOptionTransparent, 0x010203);
  ASSERT_EQ(rig.Compute(), kOk);
  // The inner corners of the upper tile: the corners of its raster moved 8 pixels towards the centre
  // (120, 80).
  const double innerX = 8 * 120 / std::hypot(120, 80);
  const uint32_t r = 60;
  for (uint32_t c = 121; c < 121 + 12; ++c) {
    const double x = c + 0.5 - 120.5;  // the pixel's centre in the upper tile
    const double w = x >= innerX ? 1.0 : ExpectedWeight(x, innerX);
    const auto expected = std::lround(100 * (1 - w) + 200 * w);
    EXPECT_NEAR(rig.Out(c, r).rgbRed, expected, 1) << c;
  }
  // Transparent rows: over the lower tile it shows through, beyond it white.
  EXPECT_TRUE(Near(rig.Out(180, 140), Grey(100), 0));
  EXPECT_TRUE(Near(rig.Out(320, 140), kWhite, 0));
  EXPECT_TRUE(Near(rig.Out(320, 80), Grey(200), 0));
}

// -- The computation pixel by pixel -------------------------------------------------------------

double Side(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  return (p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x);
}
bool InsideOf(const T_POINT2D& p, const T_POINT2D* q, int n, const T_POINT2D& reference) {
  auto sign = [](double v) { return v >= -1e-18 ? 1 : -1; };
  for (int m = 0; m < n; ++m) {
    if (sign(Side(p, q[m], q[(m + 1) % n])) != sign(Side(reference, q[0], q[1]))) return false;
  }
  return true;
}

// One tile's outline as the pixel-by-pixel computation keeps it: its raster's rectangle.
struct TLiteralOutline {
  T_POINT2D cut[4], inner[4], cutCentre, innerCentre;
};

TLiteralOutline LiteralOutline(const TTile& t, double cutDistance, double band) {
  const double w = t.width, h = t.height;
  const T_POINT2D corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}}, centre{w / 2, h / 2};
  TLiteralOutline o{};
  for (int k = 0; k < 4; ++k) {
    const double dx = centre.x - corners[k].x, dy = centre.y - corners[k].y, l = std::hypot(dx, dy);
    o.cut[k] = {corners[k].x + dx / l * cutDistance, corners[k].y + dy / l * cutDistance};
    o.inner[k] = {o.cut[k].x + dx / l * band, o.cut[k].y + dy / l * band};
  }
  for (int k = 0; k < 4; ++k) {
    o.cutCentre.x += o.cut[k].x / 4, o.cutCentre.y += o.cut[k].y / 4;
    o.innerCentre.x += o.inner[k].x / 4, o.innerCentre.y += o.inner[k].y / 4;
  }
  return o;
}

TEST(IVantorMosaicatorComputeByPoints, AgreesWithThePixelByPixelComputation) {
  TMosaicRig rig;
  const double cut = 12, band = 24;
  rig.Mosaic().SetOption(kMosaicOptionCut, static_cast<int32_t>(cut));
  rig.Mosaic().SetOption(kMosaicOptionBand, static_cast<int32_t>(band));
  rig.Mosaic().SetOption(kMosaicOptionMethod, 1);
  rig.Mosaic().SetOption(kMosaicOptionPlacement, kMosaicKeepRotations | kMosaicKeepScalings);
  rig.AddTile({200, 160, {0, 0}});
  rig.AddTile({200, 160, {122.5, 50.5}, 7, 1.1});
  rig.AddTile({160, 160, {242.5, 122.5}, -5, 1});
  const std::vector<T_POINT2D> places01 = rig.OverlapPlaces(0, 1), places12 = rig.OverlapPlaces(1, 2);
  rig.Link(0, 1, places01);
  rig.Link(1, 2, places12);
  ASSERT_EQ(rig.Compute(), kOk);

  // The links fitted as the component fits them: pixels of one tile to pixels of the other.
  auto fit = [&](size_t a, size_t b, const std::vector<T_POINT2D>& places) {
    TOwnedPtr<Pictal::IGfxRotoTransImp> link(new Pictal::IGfxRotoTransImp());
    link->SetOption(0, 0);  // one scale
    for (const T_POINT2D& w : places) {
      Pictal::GfxRotoTransPoint pair{};
      pair.size = sizeof pair;
      pair.first = rig.Tile(a).Pixel(w);
      pair.second = rig.Tile(b).Pixel(w);
      EXPECT_EQ(link->AddRefPoint(&pair, nullptr), kOk);
    }
    EXPECT_EQ(link->Compute(), kOk);
    return link;
  };
  const auto link01 = fit(0, 1, places01), link12 = fit(1, 2, places12);

  std::vector<TLiteralOutline> outlines;
  for (size_t i = 0; i < 3; ++i) outlines.push_back(LiteralOutline(rig.Tile(i), cut, band));
  const TGrid grid = GridOf(rig, 3);
  const double ox = grid.ox, oy = grid.oy;
  const auto size = rig.Size();
  ASSERT_EQ(size, (std::array<uint32_t, 2>{grid.width, grid.height}));
  uint32_t differ = 0;
  for (uint32_t r = 0; r < size[1]; ++r) {
    for (uint32_t c = 0; c < size[0]; ++c) {
      T_POINT2D pos[3] = {{c + 0.5 - ox, r + 0.5 - oy}};
      link01->ApplyRotoTrans(&pos[0], &pos[1]);
      link12->ApplyRotoTrans(&pos[1], &pos[2]);
      int top = -1, lower = -1;
      for (int i = 0; i < 3; ++i) {
        const TTile& t = rig.Tile(i);
        const bool covers = pos[i].x >= 0 && pos[i].y >= 0 && pos[i].x < t.width && pos[i].y < t.height &&
                            InsideOf(pos[i], outlines[i].cut, 4, outlines[i].cutCentre);
        if (covers) lower = top, top = i;
      }
      RGBQUAD expected = kWhite;
      auto read = [&](int i) {
        const Imaging::TBitmap& b = rig.Raster(i).Bitmap();
        return Imaging::TBitmapSampler(b, Imaging::TBitmapSampler::TChannels::kRounded).Bilinear(pos[i].x, pos[i].y);
      };
      if (top >= 0 && (lower < 0 || InsideOf(pos[top], outlines[top].inner, 4, outlines[top].innerCentre))) {
        expected = read(top);
      } else if (top >= 0) {
        const TLiteralOutline& o = outlines[top];
        int sector = 3;
        for (int k = 0; k < 3 && sector == 3; ++k) {
          const T_POINT2D tri[3] = {o.cut[k], o.cut[k + 1], o.cutCentre};
          const T_POINT2D g{(tri[0].x + tri[1].x + tri[2].x) / 3, (tri[0].y + tri[1].y + tri[2].y) / 3};
          if (InsideOf(pos[top], tri, 3, g)) sector = k;
        }
        long double d1 = 0, d2 = 0;
        Trigal::T_LINE2D(o.cut[sector], o.cut[(sector + 1) % 4]).PtDistance(pos[top], 8 + 3, d1);
        Trigal::T_LINE2D(o.inner[sector], o.inner[(sector + 1) % 4]).PtDistance(pos[top], 8 + 3, d2);
        double w = static_cast<double>(d1 / (d1 + d2));
        if (w < 0.1) w = w * std::sin(w) / std::sin(0.1);
        if (w > 0.9) w = 1 - (1 - w) * std::sin(1 - w) / std::sin(0.1);
        const RGBQUAD t = read(top), b = read(lower);
        auto mix = [&](uint8_t bv, uint8_t tv) {
          return uint8_t(std::lround(std::clamp(bv * (1 - w) + tv * w, 0.0, 255.0)));
        };
        expected = {mix(b.rgbBlue, t.rgbBlue), mix(b.rgbGreen, t.rgbGreen), mix(b.rgbRed, t.rgbRed), 0};
      }
      differ += !Near(rig.Out(c, r), expected, 1);
    }
  }
  EXPECT_LE(differ, size[0] * size[1] / 1000) << differ << " of " << size[0] * size[1];
}

// -- The pixel grid against OpenCV ---------------------------------------------------------------

// A facade-like grey texture: stripes and blobs of periods 17 to 31 px, within 40 to 215 (never the
// white of uncovered pixels), at texture index (x, y).
double Facade(double x, double y) {
  const double k = 2 * std::numbers::pi;
  return 127.5 + 45 * std::sin(k * x / 23 + 0.3) * std::sin(k * y / 17) + 30 * std::cos(k * (x + 0.6 * y) / 31) +
         12 * std::sin(k * (0.8 * x - y) / 19);
}

cv::Mat FacadeTexture(int width, int height) {
  cv::Mat texture(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<uint8_t>(std::lround(Facade(x, y)));
      texture.at<cv::Vec3b>(y, x) = cv::Vec3b(v, v, v);
    }
  return texture;
}

// Bilinear read of a one-channel float image at (x, y), OpenCV's convention (pixel centres at whole
// coordinates), edges repeated.
double ReadAt(const cv::Mat& image, double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int c, int r) {
    return double(image.at<float>(std::clamp(r, 0, image.rows - 1), std::clamp(c, 0, image.cols - 1)));
  };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// The shift s (output pixels) that best carries the reference onto the mosaic in `window`,
// mosaic(p) = reference(p - s), by Gauss-Newton on the reference read bilinearly.
Eigen::Vector2d ShiftIn(const cv::Mat& mosaic, const cv::Mat& reference, const cv::Rect& window) {
  Eigen::Vector2d s = Eigen::Vector2d::Zero();
  for (int step = 0; step < 4; ++step) {
    Eigen::Matrix2d jj = Eigen::Matrix2d::Zero();
    Eigen::Vector2d jr = Eigen::Vector2d::Zero();
    for (int y = window.y; y < window.br().y; ++y)
      for (int x = window.x; x < window.br().x; ++x) {
        const double px = x - s.x(), py = y - s.y();
        // d mosaic / d s = - gradient of the reference.
        const Eigen::Vector2d g(-(ReadAt(reference, px + 0.5, py) - ReadAt(reference, px - 0.5, py)),
                                -(ReadAt(reference, px, py + 0.5) - ReadAt(reference, px, py - 0.5)));
        jj += g * g.transpose();
        jr += g * (mosaic.at<float>(y, x) - ReadAt(reference, px, py));
      }
    s += jj.ldlt().solve(jr);
  }
  return s;
}

struct TGridFigures {
  double worstShift = 0;  // the largest shift of a window, output pixels
  double meanShift = 0;   // the length of the windows' mean shift
  double bias = 0;        // mean of mosaic - reference over the covered pixels, grey levels
  int windows = 0;
};

// Three tiles of the texture, turned and scaled a little at sub-pixel offsets and warped out of it by
// OpenCV, mosaicked with `method`, against the texture warped by OpenCV straight onto the mosaic's
// grid: the shifts of 15 x 15 windows over everything covered, seams and bands included.
TGridFigures FacadeMosaicFigures(int32_t method) {
  const cv::Mat texture = FacadeTexture(320, 280);
  const cv::Point2d origin(40.3, 30.6);  // the texture index of world (0.5, 0.5), tile 0's first centre
  TMosaicRig rig;
  rig.Mosaic().SetOption(kMosaicOptionMethod, method);
  rig.Mosaic().SetOption(kMosaicOptionBand, 12);
  rig.Mosaic().SetOption(kMosaicOptionPlacement, kMosaicKeepRotations | kMosaicKeepScalings);
  const TTile tiles[] = {{120, 100, {0, 0}}, {124, 104, {70.4, 20.2}, 2, 1.03}, {116, 100, {30.7, 70.6}, -3, 0.97}};
  for (const TTile& tile : tiles) {
    // Tile index p is world World(p + 0.5), texture index World(p + 0.5) - 0.5 + origin.
    const T_POINT2D o = tile.World({0.5, 0.5}), ex = tile.World({1.5, 0.5}), ey = tile.World({0.5, 1.5});
    const cv::Matx23d map(ex.x - o.x, ey.x - o.x, o.x - 0.5 + origin.x, ex.y - o.y, ey.y - o.y, o.y - 0.5 + origin.y);
    auto warped = std::make_shared<cv::Mat>();
    cv::warpAffine(texture, *warped, map, cv::Size(int(tile.width), int(tile.height)),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    rig.AddTile(tile, [warped](const TTile&, uint32_t x, uint32_t y) {
      const cv::Vec3b v = warped->at<cv::Vec3b>(int(y), int(x));
      return RGBQUAD{v[0], v[1], v[2], 0};
    });
  }
  rig.Link(0, 1, rig.OverlapPlaces(0, 1));
  rig.Link(1, 2, rig.OverlapPlaces(1, 2));
  rig.Link(0, 2, rig.OverlapPlaces(0, 2));
  EXPECT_EQ(rig.Compute(), kOk);
  const TGrid grid = GridOf(rig, 3);
  const double ox = grid.ox, oy = grid.oy;
  const auto size = rig.Size();
  // Output pixel (c, r) is world (c + 0.5 - ox, r + 0.5 - oy), texture index (c - ox, r - oy) + origin.
  cv::Mat reference;
  cv::warpAffine(texture, reference, cv::Matx23d(1, 0, origin.x - ox, 0, 1, origin.y - oy),
                 cv::Size(static_cast<int>(size[0]), static_cast<int>(size[1])),
                 cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
  const int rows = static_cast<int>(size[1]), columns = static_cast<int>(size[0]);
  cv::Mat mosaicGrey(rows, columns, CV_32F), referenceGrey, covered(rows, columns, CV_8U);
  reference.convertTo(reference, CV_32FC3);
  cv::extractChannel(reference, referenceGrey, 1);
  double sum = 0;
  int count = 0;
  for (int r = 0; r < mosaicGrey.rows; ++r)
    for (int c = 0; c < mosaicGrey.cols; ++c) {
      const RGBQUAD out = rig.Out(uint32_t(c), uint32_t(r));
      mosaicGrey.at<float>(r, c) = out.rgbGreen;
      covered.at<uint8_t>(r, c) = !Near(out, kWhite, 0);
      if (covered.at<uint8_t>(r, c) != 0) sum += out.rgbGreen - referenceGrey.at<float>(r, c), ++count;
    }
  TGridFigures figures;
  figures.bias = sum / count;
  Eigen::Vector2d sumShift = Eigen::Vector2d::Zero();
  for (int y = 1; y + 16 < mosaicGrey.rows; y += 8)
    for (int x = 1; x + 16 < mosaicGrey.cols; x += 8) {
      const cv::Rect window(x, y, 15, 15);
      if (cv::countNonZero(covered(window)) != window.area()) continue;
      const Eigen::Vector2d shift = ShiftIn(mosaicGrey, referenceGrey, window);
      figures.worstShift = std::max(figures.worstShift, shift.norm());
      sumShift += shift;
      ++figures.windows;
    }
  figures.meanShift = sumShift.norm() / figures.windows;
  return figures;
}

// Every mode puts the tiles where OpenCV's resampling of the texture puts them: the windows' mean shift
// below 0.05 px, and with bilinear reads every window within 0.05 px, seams and bands included (cubic
// convolution with a = -1 moves a sample by up to 0.09 px with the position's fraction, nearest reads
// by up to half a pixel, so only their mean is held to it). Interpolated reads and blends round: no
// bias. The mosaic read each pixel at its corner: bilinear windows up to 0.78 px off, the levels 0.47
// darker.
TEST(IVantorMosaicatorComputeByPoints, TurnedTilesOfATextureLieOnOpenCVsGrid) {
  for (const int32_t method : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    const TGridFigures f = FacadeMosaicFigures(method);
    EXPECT_GE(f.windows, 150);
    EXPECT_LT(f.meanShift, 0.05);
    if (method == 1) {
      EXPECT_LT(f.worstShift, 0.05);
    }
    EXPECT_LT(std::fabs(f.bias), 0.1);
    RecordProperty("method" + std::to_string(method),
                   testing::PrintToString(std::array<double, 3>{f.worstShift, f.meanShift, f.bias}));
  }
}

// -- Fail reasons -------------------------------------------------------------------------------

int32_t CancelAt(uint32_t phase, uint32_t, void* user) {
  return phase == *static_cast<uint32_t*>(user) ? 0 : 1;
}

// Three shared codes of one board column, nearly of one column, and spread, placed with one scale and
// with two: points of one line fix a similarity (a scale and a turn), not an affine map, which they left
// sheared at random across the line (the third photo's squares came out 22.4 x 24.9 mm, 125.7 degrees
// between edges, with no word). Asked for two scales, such a pair is placed by one (it was refused).
TEST(IVantorMosaicatorComputeByPoints, SharedCodesOnALineArePlacedOnlyWhereTheyFixThePlacement) {
  struct TLayoutCase {
    const char* name;
    std::vector<T_POINT2D> places;
    int32_t placement;
    int32_t code;
    uint32_t reason;
  };
  const std::vector<T_POINT2D> column = {{320, 40}, {320, 144}, {320, 264}}, nearly = {{320, 40}, {323.2, 144}, {320, 264}};
  const int32_t oneScale = kMosaicKeepRotations | kMosaicKeepScalings, twoScales = oneScale | kMosaicTwoScales;
  const TLayoutCase cases[] = {
      {"one column, two scales", column, twoScales, kOk, kMosaicSucceeded},  // placed by one scale
      {"nearly one column, two scales", nearly, twoScales, kOk, kMosaicSucceeded},
      {"one column, one scale", column, oneScale, kOk, kMosaicSucceeded},
      {"spread, two scales", {}, twoScales, kOk, kMosaicSucceeded},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMosaicRig rig;
    rig.Mosaic().SetOption(kMosaicOptionPlacement, c.placement);
    rig.AddTile({480, 320, {0, 0}});
    rig.AddTile({480, 320, {242.25, 2.25}, 3, 1.05});
    std::vector<T_POINT2D> places = c.places;
    if (places.empty()) places = rig.OverlapPlaces(0, 1);
    places.resize(3);
    rig.Link(0, 1, places);
    EXPECT_EQ(rig.Compute(), c.code);
    EXPECT_EQ(rig.Reason(), c.reason);
  }
}

// Where the mosaic puts dark squares of the second tile's far corners, against their true places:
// the largest error, pixels; infinity where one is missing.
double MarkerError(TMosaicRig& rig, const std::vector<T_POINT2D>& markers) {
  const auto size = rig.Size();
  double worst = 0;
  for (const T_POINT2D& m : markers) {
    double sx = 0, sy = 0, n = 0;
    const auto from = [](double at) { return uint32_t(std::max(0.0, std::floor(at - 9))); };
    for (uint32_t r = from(m.y); r < size[1] && r < m.y + 9; ++r)
      for (uint32_t c = from(m.x); c < size[0] && c < m.x + 9; ++c)
        if (std::fabs(c + 0.5 - m.x) < 9 && std::fabs(r + 0.5 - m.y) < 9 && rig.Out(c, r).rgbRed < 100)
          sx += c + 0.5, sy += r + 0.5, ++n;
    if (n < 10) return INFINITY;
    worst = std::max(worst, std::hypot(sx / n - m.x, sy / n - m.y));
  }
  return worst;
}

// Two photos 480 px wide overlapping by a share of their width, with 4 to 8 codes spread over the overlap
// and clicked with half a pixel of noise on each, placed by the wizard's default (two scales and a
// turn): an overlap of 15 to 25 % holds its codes in a strip that fixes one scale and a turn but may
// leave two scales sheared across it, so the pair is placed by one scale where two would reach further
// than a twentieth of the photo. Every pair was refused at 15 to 25 %. Each pair is placed by the model
// its codes fix, so a placement is off by no more than three standard deviations of the clicks carried
// kMaxClickCarry times, beside the markers' half-pixel measuring error.
TEST(IVantorMosaicatorComputeByPoints, OverlapsOfAFifthAndMoreArePlacedWithinWhatTheirCodesFix) {
  constexpr uint32_t kWidth = 480, kHeight = 360;
  constexpr double kClickSigma = 0.5;
  const int32_t defaultPlacement = kMosaicKeepRotations | kMosaicKeepScalings | kMosaicTwoScales;
  std::mt19937 random(105);
  std::normal_distribution<double> click(0.0, kClickSigma);
  for (const double overlap : {0.15, 0.20, 0.25, 0.33, 0.50}) {
    int made = 0, trials = 0;
    double worst = 0, sum = 0;
    for (const int codes : {4, 6, 8}) {
      for (int trial = 0; trial < 2; ++trial, ++trials) {
        SCOPED_TRACE(testing::Message() << overlap << " overlap, " << codes << " codes, trial " << trial);
        const TTile second{kWidth, kHeight, {kWidth * (1 - overlap) + 0.25, 3.25}, 1.5, 1.02};
        const std::vector<T_POINT2D> markers = {second.World({kWidth - 12.0, 12}), second.World({kWidth - 12.0, kHeight - 12.0})};
        const TPicture picture = MarkerPicture(markers);
        TMosaicRig rig;
        rig.Mosaic().SetOption(kMosaicOptionPlacement, defaultPlacement);
        rig.AddTile({kWidth, kHeight, {0, 0}}, picture);
        rig.AddTile(second, picture);
        // Codes at both sides of the overlap in turn, from its top to its bottom, 4 px in.
        const double left = second.d.x + 4, right = kWidth - 5.0, top = second.d.y + 8, bottom = kHeight - 5.0;
        for (int k = 0; k < codes; ++k) {
          const T_POINT2D w{k % 2 == 0 ? left : right, top + (bottom - top) * k / (codes - 1)};
          const std::string name = "C" + std::to_string(k);
          rig.AddPoint(0, name.c_str(), {w.x + click(random), w.y + click(random)});
          rig.AddPoint(1, name.c_str(), {w.x + click(random), w.y + click(random)});
        }
        if (rig.Compute() != kOk) continue;
        ++made;
        const double error = MarkerError(rig, markers);
        worst = std::max(worst, error);
        sum += error;
      }
    }
    RecordProperty("overlap" + std::to_string(std::lround(overlap * 100)),
                   testing::PrintToString(std::array<double, 2>{double(made) / trials, worst}));
    std::printf("overlap %2ld %%: made %d of %d, error %.2f px mean, %.2f px largest\n", std::lround(overlap * 100), made,
                trials, sum / std::max(made, 1), worst);
    EXPECT_EQ(made, trials) << overlap;
    EXPECT_LT(worst, 3 * kClickSigma * kMaxClickCarry + 0.5) << overlap;
  }
}

// A third tile shares a single column of codes with the first, which fixes one scale, and four codes
// over two columns with the second, which fix two; its axes' scales are 4 % apart. Placed by two scales
// on the second, its far corners lie where they are; it was placed by one scale on the first (the chain
// of fewest links), some 13 px off at its far corners.
TEST(IVantorMosaicatorComputeByPoints, ATileIsPlacedOnThePairThatFixesTwoScales) {
  const TTile third{320, 240, {280.25, 0.25}, 0, 1, 1.04};
  const std::vector<T_POINT2D> markers = {third.World({312, 12}), third.World({312, 228})};
  const TPicture picture = MarkerPicture(markers);
  TMosaicRig rig;
  rig.Mosaic().SetOption(kMosaicOptionPlacement, kMosaicKeepRotations | kMosaicKeepScalings | kMosaicTwoScales);
  rig.AddTile({320, 240, {0, 0}}, picture);
  rig.AddTile({320, 240, {160.25, 0.25}}, picture);
  rig.AddTile(third, picture);
  rig.Link(0, 1, rig.OverlapPlaces(0, 1));
  rig.Link(0, 2, {{300, 20}, {301, 120}, {300, 220}});
  rig.Link(1, 2, {{300, 30}, {460, 30}, {300, 210}, {460, 210}});
  ASSERT_EQ(rig.Compute(), kOk);
  EXPECT_LT(MarkerError(rig, markers), 1.0);
}

TEST(IVantorMosaicatorComputeByPoints, ReasonsOfEveryFailure) {
  struct Case {
    const char* name;
    std::function<void(TMosaicRig&)> setup;
    int32_t code;
    uint32_t reason;
  };
  const TTile tile{20, 16, {0, 0}}, right{20, 16, {10.5, 2.5}};
  const Case cases[] = {
      {"no images", [](TMosaicRig&) {}, kFailed, kMosaicOtherFailure},
      {"a mosaic image among the sources",
       [&](TMosaicRig& rig) {
         rig.AddTile(tile);
         rig.AddTile(right, NoiseTile, kCmpKindMosaic);
       },
       kFailed, kMosaicNotRectified},
      {"two common points only",
       [&](TMosaicRig& rig) {
         rig.AddTile(tile);
         rig.AddTile(right);
         rig.Link(0, 1, {{12, 4}, {15, 6}});
       },
       kFailed, kMosaicUnlinkable},
      // Two strips 17,000 px long joined end to end: 33,000 px.
      {"far too large",
       [&](TMosaicRig& rig) {
         rig.AddTile({17000, 16, {0, 0}});
         rig.AddTile({17000, 16, {16000.5, 0.5}});
         rig.Link(0, 1, {{16100, 4}, {16900, 4}, {16100, 12}, {16900, 12}, {16500, 8}});
       },
       kFailed, kMosaicTooLarge},
      {"a pair that cannot be fitted",
       [&](TMosaicRig& rig) {
         rig.Mosaic().SetOption(kMosaicOptionPlacement, kMosaicTwoScales);
         rig.AddTile(tile);
         rig.AddTile(right);
         rig.Link(0, 1, {{12, 4}, {13, 4}, {14, 4}});
       },
       kFailed, kMosaicLinkOnOneLine},  // was refused as any other failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMosaicRig rig;
    c.setup(rig);
    EXPECT_EQ(rig.Compute(), c.code);
    EXPECT_EQ(rig.Reason(), c.reason);
  }
}

TEST(IVantorMosaicatorComputeByPoints, CancelNullDestinationMemoryAndGeoRef) {
  for (uint32_t phase : {0u, 1u, 2u}) {
    TMosaicRig rig;
    rig.AddTile({20, 16, {0, 0}});
    EXPECT_EQ(rig.Compute(CancelAt, &phase), kNo) << phase;
    EXPECT_EQ(rig.Reason(), kMosaicCancelled);
    if (phase < 2) {
      EXPECT_EQ(rig.Size(), (std::array<uint32_t, 2>{0, 0})) << "untouched";
    }
  }
  TMosaicRig rig;
  rig.AddTile({160, 128, {0, 0}});
  rig.AddTile({160, 128, {80.5, 20.5}});
  rig.Link(0, 1, rig.OverlapPlaces(0, 1));
  EXPECT_EQ(rig.Mosaic().ComputeByPoints(nullptr, nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(rig.Reason(), kMosaicNoDestination);
  EXPECT_EQ(rig.Mosaic().ComputeByGeoRef(&rig.Destination(), nullptr, nullptr, nullptr), kNotImplemented);
  EXPECT_EQ(rig.Reason(), kMosaicNoDestination) << "kept";
  FailNthAllocation(1);
  EXPECT_EQ(rig.Compute(), kOutOfMemory);
  FailNthAllocation(0);
  EXPECT_EQ(rig.Reason(), kMosaicOutOfMemory);
  EXPECT_EQ(rig.Compute(), kOk);
  EXPECT_EQ(rig.Reason(), kMosaicSucceeded);
}

TEST(IVantorMosaicatorComputeByPoints, ResultDepthFollowsTheOption) {
  TMosaicRig rig;
  rig.AddTile({20, 16, {0, 0}});
  rig.Mosaic().SetOption(kMosaicOptionDepth, 8);
  ASSERT_EQ(rig.Compute(), kOk);
  uint32_t bpp = 0;
  rig.Destination().GetBPP(&bpp);
  EXPECT_EQ(bpp, 8u);
}

}  // namespace
}  // namespace VantorLib
