// Reads colours of a bitmap at real coordinates, for the loops that resample whole images (rotation,
// rectification, mosaics, thumbnails). Pixel (i, j) covers [i, i+1) x [j, j+1); its centre is
// (i + 0.5, j + 0.5). The callers of the single-point forms test that (x, y) lies inside
// [0, width) x [0, height) first; the samplers then never read outside the bitmap. The single-point
// forms are inline so the loops inline them; the depth switch inside PixelAt is the same for every
// pixel of a loop and costs no virtual call. SampleRow serves a row of points at once with the depth
// chosen once per row; its samples equal the single-point forms' bit for bit. The interpolated
// channels (bilinear, bicubic) are truncated unless the sampler is made to round them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Imaging/Bitmap.h"

namespace Imaging {

class TBitmapSampler {
public:
  // How the interpolated channels become whole numbers: truncated, as the raster's interpolated read
  // gives them, or rounded to the nearest (halves up), which keeps a resampled image's mean level.
  enum class TChannels { kTruncated, kRounded };

  explicit TBitmapSampler(const TBitmap& bitmap, TChannels channels = TChannels::kTruncated)
      : bitmap_(bitmap), bias_(channels == TChannels::kRounded ? 0.5 : 0.0) {}

  bool Contains(double x, double y) const {
    return x >= 0.0 && y >= 0.0 && x < bitmap_.width && y < bitmap_.height;
  }
  RGBQUAD At(uint32_t x, uint32_t y) const { return PixelAt(bitmap_, RowOf(bitmap_, y), x); }

  // The pixel that contains (x, y).
  RGBQUAD Nearest(double x, double y) const { return NearestWith(AnyDepth{bitmap_}, x, y); }
  // Bilinear over the 2 x 2 pixel centres around (x, y); beyond the outer centres the edge pixels
  // repeat.
  RGBQUAD Bilinear(double x, double y) const { return BilinearWith(AnyDepth{bitmap_}, x, y); }
  // Cubic convolution (a = -1) over the 4 x 4 pixel centres around (x, y): with u = x - 0.5 and
  // v = y - 0.5 in centre coordinates, the pixels from (floor(u) - 1, floor(v) - 1), with t and s the
  // fractions of u and v; neighbours past an edge are replaced by the nearest one inside. At a pixel's
  // centre it gives that pixel, as Nearest and Bilinear do. Channels are clamped to 0..255.
  RGBQUAD Bicubic(double x, double y) const { return BicubicWith(AnyDepth{bitmap_}, x, y); }

  // Samples the points (xs[i], ys[i]), i < count, with `method` (0 Nearest, 1 Bilinear, 2 Bicubic; any
  // other value as 0) into out[i]; a point outside the bitmap, NaN included, gets `outside`.
  void SampleRow(uint32_t method, uint32_t count, const double* xs, const double* ys, RGBQUAD outside,
                 RGBQUAD* out) const;

  // As SampleRow, storing the colours from column x on of a row of a true-colour bitmap, as
  // SetPixelsAt does.
  void SampleRowInto(uint32_t method, uint32_t count, const double* xs, const double* ys, RGBQUAD outside,
                     const TBitmap& target, uint8_t* row, uint32_t x) const;

  // Asks the caches for the rows SampleRow(method, ...) will read for these points, so that a loop can
  // call it some rows ahead of its sampling. Reads nothing itself.
  void PrefetchRow(uint32_t method, uint32_t count, const double* xs, const double* ys) const;

  // For tests of the row forms: the widest vectors they may use, 512, 256 or 0 bits (the default is
  // whatever the processor has). The samples are the same whatever the width.
  static void SetWidestVectors(uint32_t bits);

  // One channel of the cubic through pm (at -1), p0, p1 and p2 at fraction t.
  static double Cubic(double t, double pm, double p0, double p1, double p2) {
    return p0 + t * ((p1 - pm) + t * ((2 * pm - 2 * p0 + p1 - p2) + t * (p2 - p1 + p0 - pm)));
  }

private:
  // Pixel readers: any depth through PixelAt, or blue-green-red bytes `Bytes` apart.
  struct AnyDepth {
    const TBitmap& bitmap;
    RGBQUAD operator()(const uint8_t* row, uint32_t x) const { return PixelAt(bitmap, row, x); }
  };
  template <uint32_t Bytes>
  struct Bgr {
    RGBQUAD operator()(const uint8_t* row, uint32_t x) const {
      const uint8_t* p = row + Bytes * x;
      return RGBQUAD{p[0], p[1], p[2], 0};
    }
  };
  template <class Sink>
  bool BilinearRowWide(uint32_t count, const double* xs, const double* ys, RGBQUAD outside, const Sink& sink) const;
  template <class Method, class Read>
  void SampleRowWith(Method method, const Read& read, uint32_t count, const double* xs, const double* ys,
                     RGBQUAD outside, RGBQUAD* out) const;

  template <class Read>
  RGBQUAD NearestWith(const Read& read, double x, double y) const {
    return read(RowOf(bitmap_, static_cast<uint32_t>(y)), static_cast<uint32_t>(x));
  }

  template <class Read>
  RGBQUAD BilinearWith(const Read& read, double x, double y) const {
    const Axis ax = AxisAt(x - 0.5, bitmap_.width), ay = AxisAt(y - 0.5, bitmap_.height);
    const uint8_t* row0 = RowOf(bitmap_, ay.i0);
    const uint8_t* row1 = RowOf(bitmap_, ay.i1);
    const RGBQUAD p00 = read(row0, ax.i0), p10 = read(row0, ax.i1);
    const RGBQUAD p01 = read(row1, ax.i0), p11 = read(row1, ax.i1);
    const double w00 = (1 - ax.f) * (1 - ay.f), w10 = ax.f * (1 - ay.f), w01 = (1 - ax.f) * ay.f, w11 = ax.f * ay.f;
    auto mix = [&](uint8_t RGBQUAD::*c) {
      return static_cast<uint8_t>(p00.*c * w00 + p10.*c * w10 + p01.*c * w01 + p11.*c * w11 + bias_);
    };
    return RGBQUAD{mix(&RGBQUAD::rgbBlue), mix(&RGBQUAD::rgbGreen), mix(&RGBQUAD::rgbRed), 0};
  }

  template <class Read>
  RGBQUAD BicubicWith(const Read& read, double x, double y) const {
    uint32_t cols[4], rows[4];
    const double t = Neighbours(x - 0.5, bitmap_.width, cols);
    const double s = Neighbours(y - 0.5, bitmap_.height, rows);
    double h[3][4];
    for (int j = 0; j < 4; ++j) {
      const uint8_t* row = RowOf(bitmap_, rows[j]);
      RGBQUAD p[4];
      for (int i = 0; i < 4; ++i) p[i] = read(row, cols[i]);
      h[0][j] = Cubic(t, p[0].rgbBlue, p[1].rgbBlue, p[2].rgbBlue, p[3].rgbBlue);
      h[1][j] = Cubic(t, p[0].rgbGreen, p[1].rgbGreen, p[2].rgbGreen, p[3].rgbGreen);
      h[2][j] = Cubic(t, p[0].rgbRed, p[1].rgbRed, p[2].rgbRed, p[3].rgbRed);
    }
    auto channel = [&](int c) {
      const double v = Cubic(s, h[c][0], h[c][1], h[c][2], h[c][3]);
      return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + bias_);
    };
    return RGBQUAD{channel(0), channel(1), channel(2), 0};
  }

  struct Axis {
    uint32_t i0, i1;
    double f;
  };
  // The two centres around v (in centre coordinates) and the weight of the second, clamped to the edges.
  static Axis AxisAt(double v, uint32_t size) {
    const double base = std::floor(v);
    const double f = v - base;
    const auto i = static_cast<int64_t>(base);
    const auto last = static_cast<int64_t>(size) - 1;
    return Axis{static_cast<uint32_t>(std::clamp<int64_t>(i, 0, last)),
                static_cast<uint32_t>(std::clamp<int64_t>(i + 1, 0, last)), f};
  }
  // Columns (or rows) floor(v) - 1 .. floor(v) + 2, each clamped to the bitmap (v lies in
  // [-0.5, size - 0.5)), and the fraction of v.
  static double Neighbours(double v, uint32_t size, uint32_t out[4]) {
    const auto c0 = static_cast<int64_t>(std::floor(v));
    const double t = v - static_cast<double>(c0);
    const auto last = static_cast<int64_t>(size) - 1;
    for (int64_t k = 0; k < 4; ++k) out[k] = static_cast<uint32_t>(std::clamp<int64_t>(c0 - 1 + k, 0, last));
    return t;
  }

  const TBitmap& bitmap_;
  double bias_; // added to an interpolated channel before it is truncated
};

} // namespace Imaging
