#include "GdiCanvas/DIBSource.h"

#include <algorithm>
#include <cstdlib>

namespace GdiCanvas {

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

}  // namespace GdiCanvas
