// Reading a device-independent bitmap's pixels as opaque Qt colours (0xFFRRGGBB): what the device
// contexts over an image and over a painter share.
#pragma once

#include "Win32/WinGdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

}  // namespace GdiCanvas
