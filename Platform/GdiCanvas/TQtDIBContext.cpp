#include "GdiCanvas/TQtDIBContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace GdiCanvas {

namespace {

constexpr uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// The DIB's pixel at column x of a row, as an opaque QRgb.
struct TSourceRow {
  const uint8_t* row;
  uint32_t depth;
  const uint32_t* palette; // 256 converted entries for depths up to 8

  uint32_t At(int32_t x) const {
    switch (depth) {
    case 32: {
      const uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      return Opaque(p[2], p[1], p[0]);
    }
    case 24: {
      const uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      return Opaque(p[2], p[1], p[0]);
    }
    case 16: { // 5-5-5
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      auto wide = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
      return Opaque(wide((v >> 10) & 31), wide((v >> 5) & 31), wide(v & 31));
    }
    case 8: return palette[row[x]];
    case 4: return palette[(row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 15];
    case 1: return palette[(row[x / 8] >> (7 - (x & 7))) & 1];
    default: return 0xFF000000u;
    }
  }
};

} // namespace

TQtDIBContext::TQtDIBContext(QImage& target) : target_(target), state_{target.rect(), nullptr} {}

int32_t TQtDIBContext::StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                                     int32_t ySrc, int32_t wSrc, int32_t hSrc, const void* bits,
                                     const Win32::BITMAPINFO* info, uint32_t, uint32_t) {
  if (bits == nullptr || info == nullptr || wDst <= 0 || hDst <= 0 || wSrc <= 0 || hSrc <= 0) return 0;
  const Win32::BITMAPINFOHEADER& h = info->bmiHeader;
  const uint32_t depth = h.biBitCount;
  if (h.biCompression != Win32::BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return 0;
  const int64_t width = h.biWidth, height = std::abs(int64_t{h.biHeight});
  if (xSrc < 0 || ySrc < 0 || xSrc + int64_t{wSrc} > width || ySrc + int64_t{hSrc} > height) return 0;
  const std::size_t stride = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;

  uint32_t palette[256] = {};
  if (depth <= 8) {
    const uint32_t count = h.biClrUsed != 0 ? std::min<uint32_t>(h.biClrUsed, 256) : (1u << depth);
    for (uint32_t i = 0; i < count; ++i) {
      const Win32::RGBQUAD& q = info->bmiColors[i];
      palette[i] = Opaque(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
  const QRect painted = state_.clip.intersected(QRect(xDst, yDst, wDst, hDst));
  if (painted.isEmpty()) return 0;
  // The source column of each painted column, from the destination pixel's centre.
  std::vector<int32_t> columns(static_cast<std::size_t>(painted.width()));
  for (int32_t i = 0; i < painted.width(); ++i)
    columns[i] = xSrc + static_cast<int32_t>((2 * int64_t{painted.left() + i - xDst} + 1) * wSrc / (2 * int64_t{wDst}));
  const auto* base = static_cast<const uint8_t*>(bits);
  for (int32_t y = painted.top(); y <= painted.bottom(); ++y) {
    int64_t sy = ySrc + (2 * int64_t{y - yDst} + 1) * hSrc / (2 * int64_t{hDst});
    if (h.biHeight > 0) sy = height - 1 - sy; // bottom-up rows
    const TSourceRow source{base + static_cast<std::size_t>(sy) * stride, depth, palette};
    auto* out = reinterpret_cast<uint32_t*>(target_.scanLine(y)) + painted.left();
    for (int32_t column : columns) *out++ = source.At(column);
  }
  return painted.height();
}

bool TQtDIBContext::IntersectClipRect(const Win32::RECT& rect) {
  state_.clip = state_.clip.intersected(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
  return true;
}

int32_t TQtDIBContext::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int32_t>(saved_.size());
}

bool TQtDIBContext::RestoreDC(int32_t level) {
  if (level < 1 || level > static_cast<int32_t>(saved_.size())) return false;
  state_ = saved_[static_cast<std::size_t>(level - 1)];
  saved_.resize(static_cast<std::size_t>(level - 1));
  return true;
}

Win32::HPALETTE TQtDIBContext::SelectPalette(Win32::HPALETTE palette, bool) {
  return std::exchange(state_.palette, palette);
}

// A true-colour target maps every colour exactly.
uint32_t TQtDIBContext::RealizePalette() { return 0; }

namespace {

// The context made for a raster image's own pixels owns the QImage that wraps them.
class TOwningDIBContext : public TQtDIBContext {
public:
  explicit TOwningDIBContext(std::unique_ptr<QImage> image) : TQtDIBContext(*image), image_(std::move(image)) {}

private:
  std::unique_ptr<QImage> image_;
};

Win32::HDC MakeDIBContext(const Win32::BITMAPINFO* info, void* bits) {
  if (info == nullptr || bits == nullptr) return nullptr;
  const Win32::BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || h.biCompression != Win32::BI_RGB || h.biWidth <= 0 || h.biHeight >= 0) return nullptr;
  auto image = std::make_unique<QImage>(static_cast<uchar*>(bits), h.biWidth, -h.biHeight,
                                        static_cast<qsizetype>(h.biWidth) * 4, QImage::Format_RGB32);
  return new TOwningDIBContext(std::move(image));
}

} // namespace

void InstallDIBContextFactory() { Win32::SetDIBContextFactory(&MakeDIBContext); }

} // namespace GdiCanvas
