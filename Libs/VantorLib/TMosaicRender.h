// The pixel run of the mosaic: fills every output row from the images that cover it.
//
// The centre of output pixel (c, r) lies at (m0 + m1 c + m2 r, m3 + m4 c + m5 r) in a source image
// (the image's chain of pair transforms, composed into one affine map), in the image's pixels with
// pixel (i, j) covering [i, i + 1) x [j, j + 1), the sampler's frame. An image covers the pixel when
// that position lies in [0, W) x [0, H) and inside its cut outline; the topmost covering image
// (highest index) gives the pixel, alone inside its inner outline or when nothing lies below, else
// blended with the next lower covering image by the distances to the cut and inner borders.
// Interpolated reads and blends are rounded to the nearest level, so the mosaic keeps the images'
// mean levels. Each covered stretch of
// a row is one interval (the region is convex), so it is found per row and image from a few tests at
// its ends, and the pixels of a run from one image are sampled as a row.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorImageRectifierBase.h"

#include <cstdint>
#include <vector>

namespace Pixora {
class IRasterImage;
}

namespace VantorLib {

// A quadrilateral with its centre (the mean of its corners) and the normalised lines of its edges.
struct TMosaicQuad {
  Fundal::T_POINT2D corner[4];
  Fundal::T_POINT2D centre;
  double line[4][3];  // a, b, c of the edge from corner k to corner k + 1: a x + b y + c signed distance

  void Set(const Fundal::T_POINT2D (&corners)[4]);
  // Inside: every edge sees p on the side the centre has of the first edge (values down to -1e-18
  // counted as that side's positive one).
  bool Contains(const Fundal::T_POINT2D& p) const;
};

struct TMosaicSource {
  Pixora::IRasterImage* raster;
  uint32_t width, height;
  double map[6];  // output pixel -> image position, see above
  TMosaicQuad cut, inner;
};

struct TMosaicJob {
  std::vector<TMosaicSource> sources;  // lowest first
  Pixora::IRasterImage* destination;   // made: width x height, 24 bits
  uint32_t width, height;
  uint32_t method;               // 0 nearest, 1 bilinear, 2 bicubic
  bool transparent;              // whether `transparency` is set
  uint8_t transparency[3];       // red, green, blue
  TVantorProgressProc progress;  // may be null; called (2, percent of rows, user) before each row
  void* user;
};

// Locks every raster for the run. kOk; kNo when the callback cancels; a failing raster call's answer.
// Throws std::bad_alloc.
int32_t RenderMosaic(const TMosaicJob& job);

// The blending weight of the top image at position p (its own pixels): the distance to the cut border
// over the sum of the distances to the cut and inner borders of the sector p lies in, eased near 0
// and 1. Coinciding borders give 1.
double MosaicBlendWeight(const TMosaicSource& top, const Fundal::T_POINT2D& p);

}  // namespace VantorLib
