#include "GdiCanvas/DIBSource.h"

#include <algorithm>
#include <cstdlib>

namespace GdiCanvas {

namespace {

constexpr uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace

bool TDIBSource::Describe(const Win32::BITMAPINFO* info, const void* bits, int32_t xSrc, int32_t ySrc,
                          int32_t wSrc, int32_t hSrc) {
  if (bits == nullptr || info == nullptr || wSrc <= 0 || hSrc <= 0) return false;
  const Win32::BITMAPINFOHEADER& h = info->bmiHeader;
  const uint32_t depth = h.biBitCount;
  if (h.biCompression != Win32::BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  const int64_t width = h.biWidth, height = std::abs(int64_t{h.biHeight});
  if (xSrc < 0 || ySrc < 0 || xSrc + int64_t{wSrc} > width || ySrc + int64_t{hSrc} > height) return false;
  bits_ = static_cast<const uint8_t*>(bits);
  height_ = height;
  stride_ = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
  depth_ = depth;
  bottomUp_ = h.biHeight > 0;
  if (depth <= 8) {
    const uint32_t count = h.biClrUsed != 0 ? std::min<uint32_t>(h.biClrUsed, 256) : (1u << depth);
    for (uint32_t i = 0; i < count; ++i) {
      const Win32::RGBQUAD& q = info->bmiColors[i];
      palette_[i] = Opaque(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
  return true;
}

uint32_t TDIBSource::At(const uint8_t* row, int32_t x) const {
  switch (depth_) {
    case 32: {
      const uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      return Opaque(p[2], p[1], p[0]);
    }
    case 24: {
      const uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      return Opaque(p[2], p[1], p[0]);
    }
    case 16: {  // 5-5-5
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      auto wide = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
      return Opaque(wide((v >> 10) & 31), wide((v >> 5) & 31), wide(v & 31));
    }
    case 8:
      return palette_[row[x]];
    case 4:
      return palette_[(row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15];
    case 1:
      return palette_[(row[x / 8] >> (7 - (x & 7))) & 1];
    default:
      return 0xFF000000u;
  }
}

}  // namespace GdiCanvas
