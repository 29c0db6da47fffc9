// The resampling run of every rectifier: makes the destination raster image and fills it by mapping
// each destination pixel back into the source through a prepared grid.
//
// Destination pixel (dx, dy) (rows from the bottom) takes the sample at the source position (sx, sy)
// the grid gives for that corner point, read at (sx, H - sy - 1) of the top-down source raster and
// written at column dx, row DH - dy - 1. A position outside [0, W) x [0, H) there (NaN included) gets
// the background colour. Columns go in strips of kStripColumns, row by row inside a strip; progress is
// judged column by column after each strip, so a cancel takes effect at the end of a strip.
//
// Images of the system's raster class are read and written through their bitmaps with
// Imaging::TBitmapSampler, a row of points per call; any other IRasterImage goes through its
// interface per pixel (GetPixelRGBEx, SetPixelRGB, SetPixel) with the same result.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorImageRectifierBase.h"

namespace Pixora {
class IRasterImage;
}

namespace VantorLib {

class TVantorGridFrame;

struct TVantorPixelJob {
  Pixora::IRasterImage* source;
  Pixora::IRasterImage* destination;
  const TVantorGridFrame* grid; // prepared
  int32_t method;               // 0 nearest, 1 2 x 2, 2 4 x 4; other values as 0
  uint32_t background;          // colour value
  TVantorProgressProc callback; // may be null
  void* user;
};

class TVantorPixelLoop {
public:
  static constexpr uint32_t kStripColumns = 64;

  explicit TVantorPixelLoop(const TVantorPixelJob& job) : job_(job) {}

  // Makes the destination (the grid's size, the source's depth above 8 bits and 16 bits otherwise, the
  // source's resolution, at least 10 dpi), locks both images for the run, calls the callback with 0
  // before the first pixel and fills the destination. kOk puts the source corners (0, 0), (W - 1, 0),
  // (W - 1, H - 1), (0, H - 1) in destination pixels into `corners` (four points, may be null), which
  // are left alone otherwise; a cancel answers kNo; a failing image call its answer.
  int32_t Run(Fundal::T_POINT2D* corners);

private:
  struct TSource {
    uint32_t width, height, depth, dpi[2];
  };
  class TProgress;
  class TStrips;

  int32_t ReadSource(TSource& source) const;
  int32_t MakeDestination(const TSource& source) const;
  int32_t Corners(const TSource& source, Fundal::T_POINT2D* corners) const;

  TVantorPixelJob job_;
};

} // namespace VantorLib
