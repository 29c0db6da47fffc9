// Reading a device-independent bitmap's pixels as opaque Qt colours (0xFFRRGGBB): what the device
// contexts over an image and over a painter share.
#pragma once

#include "Win32/WinGdi.h"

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
  uint32_t At(const uint8_t* row, int32_t x) const;

 private:
  const uint8_t* bits_ = nullptr;
  int64_t height_ = 0;
  std::size_t stride_ = 0;
  uint32_t depth_ = 0;
  bool bottomUp_ = false;
  uint32_t palette_[256] = {};  // converted entries for depths up to 8
};

}  // namespace GdiCanvas
