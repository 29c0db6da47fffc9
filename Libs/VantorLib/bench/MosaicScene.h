// The mosaic the benchmark and the comparison program time: photo-like 6000 x 4000 tiles in a grid of
// `columns` x `rows`, neighbours overlapping by a tenth, each placed by three control points shared
// with its left neighbour (or, in the first column, the one above); bilinear reads, one thread.
#pragma once

#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Rastrel/bench/PhotoLike.h"
#include "VantorLib/IVantorMosaicatorImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorModelRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace OrtivexBench {

inline constexpr uint32_t kTileWidth = 6000, kTileHeight = 4000;
inline constexpr double kStepX = kTileWidth * 0.9, kStepY = kTileHeight * 0.9;

using TRasterPtr = Fundal::TOwnedPtr<Pixora::ILTRasterImageImp>;

class TMosaicScene {
 public:
  // Tile k lies at column k % columns, row k / columns; its pixel p is at p + Offset(k) in tile 0's.
  TMosaicScene(uint32_t columns, uint32_t rows) : columns_(columns) {
    auto* expert = new Pixora::IImgIOExpertImp();
    project_.reset(new VantorLib::IVantorProjectImp(expert));
    Fundal::StdClassFree(expert);
    const Pixora::IIL_IMGINFO info = Info();
    uint32_t id = 0;
    project_->AddSourceImage(&info, &id);
    VantorLib::IVantorSrcImage* source = nullptr;
    project_->GetSourceImage(0, &source);
    source_ = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
    Imaging::TBitmap photo = PhotoLike(kTileWidth, kTileHeight);
    for (uint32_t k = 0; k < columns * rows; ++k) AddTile(k, photo);
    Imaging::FreeBitmap(&photo);
    mosaic_->SetOption(VantorLib::kMosaicOptionMethod, 1);
  }

  VantorLib::IVantorMosaicatorImp& Mosaic() { return *mosaic_; }
  Pixora::ILTRasterImageImp& Tile(uint32_t k) { return *rasters_[k]; }
  uint32_t Count() const { return static_cast<uint32_t>(rasters_.size()); }
  Fundal::T_POINT2D Offset(uint32_t k) const { return {(k % columns_) * kStepX, (k / columns_) * kStepY}; }

 private:
  static Pixora::IIL_IMGINFO Info() {
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    std::strcpy(info.fileName, "tile.jpg");
    info.width = kTileWidth;
    info.height = kTileHeight;
    return info;
  }

  void AddTile(uint32_t k, const Imaging::TBitmap& photo) {
    const Pixora::IIL_IMGINFO info = Info();
    uint32_t id = 0;
    source_->AddComputedImage(VantorLib::kCmpKindRectified, &info, &id);
    VantorLib::IVantorCmpImage* image = nullptr;
    source_->GetComputedImageByID(id, &image);
    images_.push_back(Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(image));
    rasters_.emplace_back(new Pixora::ILTRasterImageImp(nullptr));
    Pixora::ILTRasterImageImp& raster = *rasters_.back();
    raster.CreateNew(kTileWidth, kTileHeight, 24, nullptr);
    const Imaging::TBitmap& bits = raster.Bitmap();
    for (uint32_t y = 0; y < kTileHeight; ++y) {
      std::memcpy(Imaging::RowOf(bits, y), Imaging::RowOf(photo, y), size_t{kTileWidth} * 3);
    }
    if (k > 0) Link(k, k % columns_ != 0 ? k - 1 : k - columns_);
    VantorLib::VantorMosaicatorSrcImage record{};
    record.size = sizeof record;
    record.image = image;
    record.raster = &raster;
    mosaic_->AddSrcImage(&record, nullptr);
  }

  // Three places in the overlap of tiles a and b.
  void Link(uint32_t a, uint32_t b) {
    const Fundal::T_POINT2D oa = Offset(a), ob = Offset(b);
    const double x0 = std::max(oa.x, ob.x) + 50, y0 = std::max(oa.y, ob.y) + 50;
    const Fundal::T_POINT2D places[3] = {{x0, y0}, {x0 + 300, y0 + 20}, {x0 + 40, y0 + 250}};
    for (int i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "P%u_%u_%d", a, b, i);
      for (uint32_t k : {a, b}) AddPoint(k, name, places[i]);
    }
  }

  void AddPoint(uint32_t k, const char* name, const Fundal::T_POINT2D& place) {
    auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(
        images_[k].get());
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "%s", name);
    const Fundal::T_POINT2D o = Offset(k);
    point.photoPt = {place.x - o.x, kTileHeight - 1.0 - (place.y - o.y)};
    rectified->AddGCPoint(&point, nullptr);
  }

  uint32_t columns_;
  Fundal::TOwnedPtr<VantorLib::IVantorProjectImp> project_;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source_;
  std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>> images_;
  std::vector<TRasterPtr> rasters_;
  Fundal::TOwnedPtr<VantorLib::IVantorMosaicatorImp> mosaic_{new VantorLib::IVantorMosaicatorImp()};
};

}  // namespace OrtivexBench
