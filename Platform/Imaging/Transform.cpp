#include "Imaging/Transform.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/TBitmapSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace Imaging {

using namespace Fundal;

namespace {

// A bitmap shaped like `source` (depth, palette, resolution) but width x height.
int32_t AllocLike(const TBitmap& source, uint32_t width, uint32_t height, TBitmap* result) {
  const int32_t code = AllocBitmap(result, width, height, source.bitsPerPixel, source.palette);
  if (code != kOk) return code;
  result->colourCount = source.colourCount;
  result->xDpi = source.xDpi;
  result->yDpi = source.yDpi;
  return kOk;
}

// Copies pixel (sx, sy) of the source to (dx, dy) of the result; same depth.
inline void CopyPixel(const TBitmap& source, uint32_t sx, const uint8_t* in, uint32_t dx, uint8_t* out) {
  const uint32_t bpp = source.bitsPerPixel;
  if (IsPaletted(bpp)) {
    SetIndexAt(out, dx, bpp, IndexAt(in, sx, bpp));
  } else {
    std::memcpy(out + size_t{dx} * bpp / 8, in + size_t{sx} * bpp / 8, bpp / 8);
  }
}

// Quarter turns (1, 2 or 3 times 90 degrees clockwise) move every pixel exactly.
int32_t QuarterTurn(const TBitmap& source, int turns, TBitmap* result) {
  const bool swap = turns != 2;
  const int32_t code = AllocLike(source, swap ? source.height : source.width, swap ? source.width : source.height, result);
  if (code != kOk) return code;
  if (swap) std::swap(result->xDpi, result->yDpi);
  const uint32_t w = source.width, h = source.height;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* in = RowOf(source, y);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t dx, dy;
      if (turns == 1) dx = h - 1 - y, dy = x;
      else if (turns == 2) dx = w - 1 - x, dy = h - 1 - y;
      else dx = y, dy = w - 1 - x;
      CopyPixel(source, x, in, dx, RowOf(*result, dy));
    }
  }
  return kOk;
}

RGBQUAD QuadOf(uint32_t colour) {
  return RGBQUAD{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour), 0};
}

int32_t FreeTurn(const TBitmap& source, double angleRad, uint32_t fillColour, bool bicubic, TBitmap* result) {
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  const double w = source.width, h = source.height;
  const double newW = std::fabs(w * c) + std::fabs(h * s), newH = std::fabs(w * s) + std::fabs(h * c);
  const auto width = static_cast<uint32_t>(std::ceil(newW - 1e-9)), height = static_cast<uint32_t>(std::ceil(newH - 1e-9));
  if (!FitsLimits(width, height, source.bitsPerPixel)) return kFailed;
  const int32_t code = AllocLike(source, width, height, result);
  if (code != kOk) return code;
  const bool paletted = IsPaletted(source.bitsPerPixel);
  const RGBQUAD fill = QuadOf(fillColour);
  const uint32_t fillIndex = paletted ? NearestIndex(source, fill) : 0;
  const TBitmapSampler sampler(source);
  const double cx = w / 2, cy = h / 2, ncx = width / 2.0, ncy = height / 2.0;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = RowOf(*result, y);
    const double dy = y + 0.5 - ncy;
    for (uint32_t x = 0; x < width; ++x) {
      const double dx = x + 0.5 - ncx;
      // Inverse of a clockwise turn on a y-down screen.
      const double sx = cx + dx * c + dy * s, sy = cy - dx * s + dy * c;
      if (!sampler.Contains(sx, sy)) {
        if (paletted) SetIndexAt(out, x, source.bitsPerPixel, fillIndex);
        else SetPixelAt(*result, out, x, fill);
      } else if (paletted) {
        SetIndexAt(out, x, source.bitsPerPixel,
                   IndexAt(RowOf(source, static_cast<uint32_t>(sy)), static_cast<uint32_t>(sx), source.bitsPerPixel));
      } else {
        SetPixelAt(*result, out, x, bicubic ? sampler.Bicubic(std::max(sx, 0.5), std::max(sy, 0.5))
                                            : sampler.Nearest(sx, sy));
      }
    }
  }
  return kOk;
}

// Weights of the source cells covering each destination cell along one axis: destination cell i spans
// [i * scale, (i + 1) * scale) of the source.
struct TSpan {
  uint32_t first;
  std::vector<double> weights; // summing to 1
};
std::vector<TSpan> Spans(uint32_t sourceSize, uint32_t size) {
  std::vector<TSpan> spans(size);
  const double scale = static_cast<double>(sourceSize) / size;
  for (uint32_t i = 0; i < size; ++i) {
    const double a = i * scale, b = std::min<double>((i + 1) * scale, sourceSize);
    auto first = static_cast<uint32_t>(a);
    spans[i].first = first;
    for (uint32_t k = first; k < sourceSize && k < b; ++k) {
      spans[i].weights.push_back((std::min<double>(k + 1, b) - std::max<double>(k, a)) / (b - a));
    }
  }
  return spans;
}

} // namespace

int32_t TrimBitmap(const TBitmap& source, uint32_t left, uint32_t top, uint32_t width, uint32_t height, TBitmap* result) {
  *result = EmptyBitmap();
  if (!IsAllocated(source) || width == 0 || height == 0 || left >= source.width || top >= source.height ||
      width > source.width - left || height > source.height - top) {
    return kInvalidArg;
  }
  const int32_t code = AllocLike(source, width, height, result);
  if (code != kOk) return code;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = RowOf(source, top + y);
    uint8_t* out = RowOf(*result, y);
    if (source.bitsPerPixel >= 8) {
      std::memcpy(out, in + size_t{left} * source.bitsPerPixel / 8, size_t{width} * source.bitsPerPixel / 8);
    } else {
      for (uint32_t x = 0; x < width; ++x) CopyPixel(source, left + x, in, x, out);
    }
  }
  return kOk;
}

int32_t RotateBitmap(const TBitmap& source, int32_t angleHundredths, uint32_t fillColour, bool bicubic, TBitmap* result) {
  *result = EmptyBitmap();
  if (!IsAllocated(source)) return kInvalidArg;
  const int32_t angle = ((angleHundredths % 36000) + 36000) % 36000;
  if (angle == 0) return CopyBitmap(source, result);
  if (angle % 9000 == 0) return QuarterTurn(source, angle / 9000, result);
  return FreeTurn(source, angle / 100.0 * std::numbers::pi / 180.0, fillColour, bicubic, result);
}

int32_t ResizeBitmapArea(const TBitmap& source, uint32_t width, uint32_t height, TBitmap* result) {
  *result = EmptyBitmap();
  if (!IsAllocated(source) || width == 0 || height == 0) return kInvalidArg;
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const std::vector<TSpan> columns = Spans(source.width, width), rows = Spans(source.height, height);
    std::vector<double> sum(3 * size_t{width}); // one destination row being accumulated
    int32_t code = AllocBitmap(result, width, height, 24);
    if (code != kOk) return code;
    result->xDpi = source.xDpi;
    result->yDpi = source.yDpi;
    for (uint32_t y = 0; y < height; ++y) {
      std::fill(sum.begin(), sum.end(), 0.0);
      for (size_t k = 0; k < rows[y].weights.size(); ++k) {
        const uint8_t* in = RowOf(source, rows[y].first + static_cast<uint32_t>(k));
        for (uint32_t x = 0; x < width; ++x) {
          double b = 0, g = 0, r = 0;
          for (size_t j = 0; j < columns[x].weights.size(); ++j) {
            const RGBQUAD c = PixelAt(source, in, columns[x].first + static_cast<uint32_t>(j));
            const double wj = columns[x].weights[j];
            b += c.rgbBlue * wj, g += c.rgbGreen * wj, r += c.rgbRed * wj;
          }
          const double wk = rows[y].weights[k];
          sum[3 * x] += b * wk, sum[3 * x + 1] += g * wk, sum[3 * x + 2] += r * wk;
        }
      }
      uint8_t* out = RowOf(*result, y);
      for (size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<uint8_t>(std::lround(std::clamp(sum[i], 0.0, 255.0)));
    }
    return kOk;
  });
}

} // namespace Imaging
