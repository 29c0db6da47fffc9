// Reading a device-independent bitmap's pixels as opaque Qt colours (0xFFRRGGBB): what the device
// contexts over an image and over a painter share.
#pragma once

#include "Win32/WinGdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace GdiCanvas {

class TDIBSource {
 public:
  // Checks the header (uncompressed, depth 1, 4, 8, 16 (5-5-5), 24 or 32, width above 0, height not
  // 0) and that the source rectangle lies inside the bitmap; false when it cannot be read.
  bool Describe(const Win32::BITMAPINFO* info, const void* bits, int32_t xSrc, int32_t ySrc, int32_t wSrc,
                int32_t hSrc);

  // Row y counted from the top, whatever the stored order.
  const uint8_t* Row(int64_t y) const {
    return bits_ + static_cast<std::size_t>(bottomUp_ ? height_ - 1 - y : y) * stride_;
  }
  // The pixels of `row` at the columns column(0) .. column(count - 1) into `out`. The depth is chosen
  // once a row: the loops run over whole rows of large images.
  template <class Column>
  void ReadRow(const uint8_t* row, std::size_t count, Column column, uint32_t* out) const {
    switch (depth_) {
      case 32: for (std::size_t i = 0; i < count; ++i) out[i] = Bgr(row + 4 * std::size_t(column(i))); break;
      case 24: for (std::size_t i = 0; i < count; ++i) out[i] = Bgr(row + 3 * std::size_t(column(i))); break;
      case 16: for (std::size_t i = 0; i < count; ++i) out[i] = Rgb555(row, column(i)); break;
      case 8: for (std::size_t i = 0; i < count; ++i) out[i] = palette_[row[column(i)]]; break;
      case 4: for (std::size_t i = 0; i < count; ++i) out[i] = palette_[Nibble(row, column(i))]; break;
      case 1: for (std::size_t i = 0; i < count; ++i) out[i] = palette_[Bit(row, column(i))]; break;
      default: std::fill(out, out + count, 0xFF000000u); break;
    }
  }

 private:
  static constexpr uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
  static uint32_t Bgr(const uint8_t* p) { return Opaque(p[2], p[1], p[0]); }
  static uint32_t Rgb555(const uint8_t* row, int32_t x) {
    const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
    auto wide = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    return Opaque(wide((v >> 10) & 31), wide((v >> 5) & 31), wide(v & 31));
  }
  static uint32_t Nibble(const uint8_t* row, int32_t x) { return (row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15; }
  static uint32_t Bit(const uint8_t* row, int32_t x) { return (row[x / 8] >> (7 - (x & 7))) & 1; }

  const uint8_t* bits_ = nullptr;
  int64_t height_ = 0;
  std::size_t stride_ = 0;
  uint32_t depth_ = 0;
  bool bottomUp_ = false;
  uint32_t palette_[256] = {};  // converted entries for depths up to 8
};

// StretchDIBits' rectangles: the source's (x, y, w, h) drawn over the destination's, both above 0 wide.
struct TStretchRects {
  int32_t xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc;
};

// The source column or row under the centre of destination pixel `at` (an unsmoothed stretch's pick,
// reductions included), for a span of `sourceSize` from `source` over `destinationSize` from `destination`.
inline int64_t SourceUnderCentre(int64_t at, int64_t destination, int64_t destinationSize, int64_t source,
                                 int64_t sourceSize) {
  return source + (2 * (at - destination) + 1) * sourceSize / (2 * destinationSize);
}

// The destination pixels of the part (left, top, width, height) of the destination rectangle, each the
// source pixel under its centre: row y of the part into outRow(y) (width pixels). One pass over the
// pixels painted, however large the source rectangle.
template <class OutRow>
void ReadStretched(const TDIBSource& source, const TStretchRects& r, int32_t left, int32_t top, int32_t width,
                   int32_t height, OutRow outRow) {
  std::vector<int32_t> columns(static_cast<std::size_t>(width));
  for (int32_t i = 0; i < width; ++i)
    columns[static_cast<std::size_t>(i)] =
        static_cast<int32_t>(SourceUnderCentre(left + i, r.xDst, r.wDst, r.xSrc, r.wSrc));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = source.Row(SourceUnderCentre(top + y, r.yDst, r.hDst, r.ySrc, r.hSrc));
    source.ReadRow(row, columns.size(), [&](std::size_t i) { return columns[i]; }, outRow(y));
  }
}

}  // namespace GdiCanvas
