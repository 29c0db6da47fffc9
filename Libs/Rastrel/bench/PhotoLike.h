// The photo-like test image of the benchmark and the comparison program: smooth gradients with a
// little texture, as JPEG and LZW meet them in photographs.
#pragma once

#include <cmath>
#include <cstdint>

#include "Imaging/Bitmap.h"

namespace OrtivexBench {

inline Imaging::TBitmap PhotoLike(uint32_t width, uint32_t height) {
  Imaging::TBitmap b;
  Imaging::AllocBitmap(&b, width, height, 24);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = Imaging::RowOf(b, y);
    for (uint32_t x = 0; x < width; ++x) {
      const double t = std::sin(x * 0.01) * std::cos(y * 0.013);
      row[3 * x] = static_cast<uint8_t>(128 + 100 * t + (x * 7 + y * 3) % 9);
      row[3 * x + 1] = static_cast<uint8_t>((x + y) / 32 % 256);
      row[3 * x + 2] = static_cast<uint8_t>(200 - 90 * t + (x ^ y) % 5);
    }
  }
  return b;
}

} // namespace OrtivexBench
