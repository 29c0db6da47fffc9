#include "VantorLib/TVantorPixelLoop.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "Imaging/TBitmapSampler.h"
#include "Pixora/IRasterImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/TVantorGridFrame.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

using namespace Fundal;
using Imaging::RGBQUAD;
using Pixora::ILTRasterImageImp;

namespace {

// The image's own bitmap when it is the system's raster class, else null.
ILTRasterImageImp* RasterImp(Pixora::IRasterImage* image) {
  return static_cast<ILTRasterImageImp*>(image->CastTo(&ILTRasterImageImp::ImpClassID));
}

uint32_t MethodOf(int32_t option) { return option == 1 || option == 2 ? static_cast<uint32_t>(option) : 0u; }

// Asks for the cache lines of `bytes` bytes from `p` on with the intent to write them. PREFETCHW is
// written out: the builtin needs the instruction's target named, and g++ drops the calls of a function
// made of prefetches alone as free of effects. Processors from before it take it as a no-op.
void PrefetchForWriting(const uint8_t* p, size_t bytes) {
  for (size_t b = 0; b < bytes; b += 64) asm volatile("prefetchw %0" : : "m"(p[b]));
}

} // namespace

// -- Progress -----------------------------------------------------------------------------------

class TVantorPixelLoop::TProgress {
public:
  TProgress(const TVantorPixelJob& job, uint32_t columns) : job_(job), columns_(columns) {}

  bool Start() const { return job_.callback == nullptr || job_.callback(0, 0, job_.user) != 0; }

  // Judges the columns [first, end) one by one: a column whose share p = dx 100 / DW exceeds the last
  // one reported by more than one point is reported as ceil(p). False when the callback cancels.
  bool Done(uint32_t first, uint32_t end) {
    if (job_.callback == nullptr) return true;
    for (uint32_t dx = first; dx < end; ++dx) {
      const double p = dx * 100.0 / columns_;
      if (p > last_ + 1.0) {
        if (job_.callback(0, static_cast<uint32_t>(std::ceil(p)), job_.user) == 0) return false;
        last_ = p;
      }
    }
    return true;
  }

private:
  const TVantorPixelJob& job_;
  uint32_t columns_;
  double last_ = 0.0;
};

// -- Strips -------------------------------------------------------------------------------------

class TVantorPixelLoop::TStrips {
public:
  TStrips(const TVantorPixelJob& job, const TSource& source)
      : job_(job), width_(source.width), height_(source.height), rows_(job.grid->DestinationHeight()),
        sourceImp_(RasterImp(job.source)), destinationImp_(RasterImp(job.destination)) {
    const uint32_t c = job.background;
    // An index value cannot be stored in a true-colour destination: SetPixel refuses it and the pixel
    // keeps the black of the fresh bitmap.
    background_ = (c & Pixora::kPaletteIndexFlag) != 0
                      ? RGBQUAD{0, 0, 0, 0}
                      : RGBQUAD{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
  }

  // Every row of the columns [dx0, dx0 + count), count <= kStripColumns.
  void Fill(uint32_t dx0, uint32_t count) {
    if (sourceImp_ != nullptr && destinationImp_ != nullptr) {
      destinationImp_->SetModified(1); // as SetPixel would
      FillFromBitmaps(dx0, count);
    } else {
      FillThroughInterfaces(dx0, count);
    }
  }

private:
  struct TPositions {
    double x[kStripColumns];
    double y[kStripColumns];
  };
  static constexpr uint32_t kAhead = 8;

  // Read positions of the points (dx0 + i, dy) in the top-down source raster.
  void ReadPositions(uint32_t dy, uint32_t dx0, uint32_t count, TPositions& p) const {
    job_.grid->MapDst2SrcRow(dy, dx0, count, p.x, p.y);
    const double h = height_;
    for (uint32_t i = 0; i < count; ++i) p.y[i] = h - p.y[i] - 1.0;
  }

  // Positions are mapped kAhead rows before they are sampled, and the caches asked for what those rows
  // will read and write: a strip goes down rows that lie far apart in memory.
  void FillFromBitmaps(uint32_t dx0, uint32_t count) {
    const Imaging::TBitmapSampler sampler(sourceImp_->Bitmap());
    const Imaging::TBitmap& out = destinationImp_->Bitmap();
    const uint32_t method = MethodOf(job_.method);
    auto prepare = [&](uint32_t dy) {
      TPositions& p = ahead_[dy % kAhead];
      ReadPositions(dy, dx0, count, p);
      sampler.PrefetchRow(method, count, p.x, p.y);
      PrefetchForWriting(Imaging::RowOf(out, rows_ - 1 - dy) + size_t{dx0} * out.bitsPerPixel / 8,
                         size_t{count} * out.bitsPerPixel / 8);
    };
    for (uint32_t dy = 0; dy < std::min(kAhead, rows_); ++dy) prepare(dy);
    for (uint32_t dy = 0; dy < rows_; ++dy) {
      const TPositions& p = ahead_[dy % kAhead];
      sampler.SampleRowInto(method, count, p.x, p.y, background_, out, Imaging::RowOf(out, rows_ - 1 - dy), dx0);
      if (dy + kAhead < rows_) prepare(dy + kAhead);
    }
  }

  void FillThroughInterfaces(uint32_t dx0, uint32_t count) {
    Pixora::IRasterImage& in = *job_.source;
    Pixora::IRasterImage& out = *job_.destination;
    const uint32_t method = MethodOf(job_.method);
    TPositions& p = ahead_[0];
    for (uint32_t dy = 0; dy < rows_; ++dy) {
      ReadPositions(dy, dx0, count, p);
      const uint32_t row = rows_ - 1 - dy;
      for (uint32_t i = 0; i < count; ++i) {
        const double x = p.x[i], y = p.y[i];
        if (x >= 0.0 && y >= 0.0 && x < width_ && y < height_) {
          Pixora::RGBCOLOR colour;
          in.GetPixelRGBEx(method, x, y, nullptr, &colour);
          out.SetPixelRGB(dx0 + i, row, &colour);
        } else {
          out.SetPixel(dx0 + i, row, job_.background);
        }
      }
    }
  }

  const TVantorPixelJob& job_;
  uint32_t width_, height_, rows_;
  ILTRasterImageImp* sourceImp_;
  ILTRasterImageImp* destinationImp_;
  RGBQUAD background_;
  TPositions ahead_[kAhead];
};

// -- Run ----------------------------------------------------------------------------------------

int32_t TVantorPixelLoop::ReadSource(TSource& s) const {
  Pixora::IRasterImage& in = *job_.source;
  int32_t code = in.GetDimensions(&s.width, &s.height);
  if (code == kOk) code = in.GetBPP(&s.depth);
  if (code == kOk) code = in.GetHorzDPI(&s.dpi[0]);
  if (code == kOk) code = in.GetVertDPI(&s.dpi[1]);
  for (uint32_t& dpi : s.dpi) dpi = std::max(dpi, 10u);
  return code;
}

int32_t TVantorPixelLoop::MakeDestination(const TSource& s) const {
  Pixora::tagRGBQUAD palette[256] = {};
  const bool paletted = s.depth <= 8;
  // An entry the source lacks stays as GetPalColor leaves it (white): the destination of a paletted
  // source has 16 bits and no palette of its own anyway.
  if (paletted) {
    for (uint32_t i = 0; i < (1u << s.depth); ++i) job_.source->GetPalColor(i, &palette[i]);
  }
  Pixora::IRasterImage& out = *job_.destination;
  int32_t code = out.CreateNew(job_.grid->DestinationWidth(), job_.grid->DestinationHeight(), paletted ? 16 : s.depth,
                               paletted ? palette : nullptr);
  if (code == kOk) code = out.SetHorzDPI(s.dpi[0]);
  if (code == kOk) code = out.SetVertDPI(s.dpi[1]);
  return code;
}

int32_t TVantorPixelLoop::Corners(const TSource& s, T_POINT2D* corners) const {
  const double w = s.width - 1.0, h = s.height - 1.0;
  const T_POINT2D source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  T_POINT2D mapped[4];
  for (int i = 0; i < 4; ++i) {
    if (const int32_t code = job_.grid->MapSrc2Dst(&source[i], &mapped[i]); code != kOk) return code;
  }
  std::copy_n(mapped, 4, corners);
  return kOk;
}

int32_t TVantorPixelLoop::Run(T_POINT2D* corners) {
  TSource source{};
  if (const int32_t code = ReadSource(source); code != kOk) return code;
  if (const int32_t code = MakeDestination(source); code != kOk) return code;
  if (const int32_t code = job_.source->Lock(); code != kOk) return code;
  if (const int32_t code = job_.destination->Lock(); code != kOk) {
    job_.source->Unlock();
    return code;
  }

  const uint32_t columns = job_.grid->DestinationWidth();
  TProgress progress(job_, columns);
  TStrips strips(job_, source);
  bool cancelled = !progress.Start();
  for (uint32_t dx0 = 0; dx0 < columns && !cancelled; dx0 += kStripColumns) {
    const uint32_t count = std::min(kStripColumns, columns - dx0);
    strips.Fill(dx0, count);
    cancelled = !progress.Done(dx0, dx0 + count);
  }

  job_.destination->Unlock();
  job_.source->Unlock();
  if (cancelled) return kNo;
  return corners != nullptr ? Corners(source, corners) : kOk;
}

} // namespace VantorLib
