#include "Imaging/Convert.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace Imaging {

using namespace Fundal;

namespace {

// A 5-5-5 bin of a colour: the key of the histogram and of the nearest-entry cache.
uint32_t Bin(int r, int g, int b) { return static_cast<uint32_t>(r >> 3) << 10 | static_cast<uint32_t>(g >> 3) << 5 | (b >> 3); }

// Median cut over a 5-5-5 histogram: boxes are split at the median of their longest side until
// `count` boxes exist or none can be split; each entry is the weighted mean of its box.
std::vector<RGBQUAD> MedianCutPalette(const TBitmap& source, uint32_t count) {
  std::vector<uint32_t> histogram(32768, 0);
  std::array<std::vector<uint64_t>, 3> sums{std::vector<uint64_t>(32768), std::vector<uint64_t>(32768),
                                            std::vector<uint64_t>(32768)};
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* row = RowOf(source, y);
    for (uint32_t x = 0; x < source.width; ++x) {
      const RGBQUAD c = PixelAt(source, row, x);
      const uint32_t bin = Bin(c.rgbRed, c.rgbGreen, c.rgbBlue);
      ++histogram[bin];
      sums[0][bin] += c.rgbRed, sums[1][bin] += c.rgbGreen, sums[2][bin] += c.rgbBlue;
    }
  }
  struct Box {
    std::vector<uint32_t> bins; // occupied bins
    uint64_t pixels = 0;
  };
  std::vector<Box> boxes(1);
  for (uint32_t bin = 0; bin < 32768; ++bin) {
    if (histogram[bin] != 0) boxes[0].bins.push_back(bin), boxes[0].pixels += histogram[bin];
  }
  auto axisValue = [](uint32_t bin, int axis) { return (bin >> (10 - 5 * axis)) & 31; };
  while (boxes.size() < count) {
    // The box with the most pixels among those holding more than one bin.
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.bins.size() > 1 ? a.pixels : 0) < (b.bins.size() > 1 ? b.pixels : 0);
    });
    if (it->bins.size() < 2) break;
    int axis = 0;
    uint32_t longest = 0;
    for (int a = 0; a < 3; ++a) {
      auto [lo, hi] = std::minmax_element(it->bins.begin(), it->bins.end(),
                                          [&](uint32_t p, uint32_t q) { return axisValue(p, a) < axisValue(q, a); });
      if (axisValue(*hi, a) - axisValue(*lo, a) >= longest) longest = axisValue(*hi, a) - axisValue(*lo, a), axis = a;
    }
    std::sort(it->bins.begin(), it->bins.end(), [&](uint32_t p, uint32_t q) { return axisValue(p, axis) < axisValue(q, axis); });
    uint64_t half = 0;
    size_t split = 0;
    while (split + 1 < it->bins.size() && (half += histogram[it->bins[split]]) * 2 < it->pixels) ++split;
    Box upper;
    upper.bins.assign(it->bins.begin() + static_cast<ptrdiff_t>(split) + 1, it->bins.end());
    it->bins.resize(split + 1);
    it->pixels = 0;
    for (uint32_t bin : it->bins) it->pixels += histogram[bin];
    for (uint32_t bin : upper.bins) upper.pixels += histogram[bin];
    boxes.push_back(std::move(upper));
  }
  std::vector<RGBQUAD> palette;
  for (const Box& box : boxes) {
    uint64_t r = 0, g = 0, b = 0;
    for (uint32_t bin : box.bins) r += sums[0][bin], g += sums[1][bin], b += sums[2][bin];
    const uint64_t n = std::max<uint64_t>(box.pixels, 1);
    palette.push_back(RGBQUAD{static_cast<uint8_t>((b + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
                              static_cast<uint8_t>((r + n / 2) / n), 0});
  }
  return palette;
}

// Nearest palette entries of colours, cached per 5-5-5 bin (exact enough for a quantised palette).
class TNearestCache {
public:
  explicit TNearestCache(const TBitmap& target) : target_(target), cache_(32768, -1) {}
  uint32_t Index(int r, int g, int b) {
    int32_t& slot = cache_[Bin(r, g, b)];
    if (slot < 0) {
      slot = static_cast<int32_t>(NearestIndex(target_, RGBQUAD{static_cast<uint8_t>(b | 4), static_cast<uint8_t>(g | 4),
                                                                static_cast<uint8_t>(r | 4), 0}));
    }
    return static_cast<uint32_t>(slot);
  }

private:
  const TBitmap& target_;
  std::vector<int32_t> cache_;
};

void ToTrueColour(const TBitmap& source, TBitmap& target) {
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(target, y);
    for (uint32_t x = 0; x < source.width; ++x) SetPixelAt(target, out, x, PixelAt(source, in, x));
  }
}

// The distinct colours of the image in order of first appearance, or false when there are more than
// `limit`.
bool DistinctColours(const TBitmap& source, uint32_t limit, std::vector<RGBQUAD>& colours,
                     std::unordered_map<uint32_t, uint32_t>& indexOf) {
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* row = RowOf(source, y);
    for (uint32_t x = 0; x < source.width; ++x) {
      const RGBQUAD c = PixelAt(source, row, x);
      if (indexOf.try_emplace(ColourKey(c), static_cast<uint32_t>(colours.size())).second) {
        if (colours.size() == limit) return false;
        colours.push_back(c);
      }
    }
  }
  return true;
}

void MapExactly(const TBitmap& source, TBitmap& target, const std::unordered_map<uint32_t, uint32_t>& indexOf) {
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(target, y);
    for (uint32_t x = 0; x < source.width; ++x) {
      SetIndexAt(out, x, target.bitsPerPixel, indexOf.at(ColourKey(PixelAt(source, in, x))));
    }
  }
}

void MapNearest(const TBitmap& source, TBitmap& target, bool dither) {
  TNearestCache nearest(target);
  // Errors of the current and the next row, per channel, with a spare column at both ends.
  std::vector<int32_t> errors(dither ? 2 * 3 * (size_t{source.width} + 2) : 0, 0);
  const size_t rowErrors = 3 * (size_t{source.width} + 2);
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(target, y);
    int32_t* current = dither ? errors.data() + (y % 2) * rowErrors : nullptr;
    int32_t* next = dither ? errors.data() + ((y + 1) % 2) * rowErrors : nullptr;
    if (dither) std::fill_n(next, rowErrors, 0);
    for (uint32_t x = 0; x < source.width; ++x) {
      const RGBQUAD c = PixelAt(source, in, x);
      int v[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
      if (dither) {
        for (int k = 0; k < 3; ++k) v[k] = std::clamp(v[k] + current[3 * (x + 1) + k] / 16, 0, 255);
      }
      const uint32_t index = nearest.Index(v[0], v[1], v[2]);
      SetIndexAt(out, x, target.bitsPerPixel, index);
      if (dither) {
        const RGBQUAD& p = target.palette[index];
        const int chosen[3] = {p.rgbRed, p.rgbGreen, p.rgbBlue};
        for (int k = 0; k < 3; ++k) {
          const int e = v[k] - chosen[k];
          current[3 * (x + 2) + k] += e * 7;
          next[3 * x + k] += e * 3;
          next[3 * (x + 1) + k] += e * 5;
          next[3 * (x + 2) + k] += e;
        }
      }
    }
  }
}

void MapBlackWhite(const TBitmap& source, TBitmap& target) {
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(target, y);
    for (uint32_t x = 0; x < source.width; ++x) SetIndexAt(out, x, 1, Luminance(PixelAt(source, in, x)) >= 128 ? 1 : 0);
  }
}

int32_t ToPaletted(const TBitmap& source, uint32_t bitsPerPixel, bool dither, TBitmap* converted) {
  const uint32_t entries = 1u << bitsPerPixel;
  if (IsPaletted(source.bitsPerPixel) && source.colourCount <= entries) {
    int32_t code = AllocBitmap(converted, source.width, source.height, bitsPerPixel, source.palette);
    if (code != kOk) return code;
    converted->colourCount = source.colourCount;
    for (uint32_t y = 0; y < source.height; ++y) {
      const uint8_t* in = RowOf(source, y);
      uint8_t* out = RowOf(*converted, y);
      for (uint32_t x = 0; x < source.width; ++x) SetIndexAt(out, x, bitsPerPixel, IndexAt(in, x, source.bitsPerPixel));
    }
    return kOk;
  }
  std::vector<RGBQUAD> colours;
  std::unordered_map<uint32_t, uint32_t> indexOf;
  const bool exact = DistinctColours(source, entries, colours, indexOf);
  if (!exact) {
    if (bitsPerPixel == 1) {
      colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else {
      colours = MedianCutPalette(source, entries);
    }
  }
  RGBQUAD palette[256] = {};
  std::copy(colours.begin(), colours.end(), palette);
  int32_t code = AllocBitmap(converted, source.width, source.height, bitsPerPixel, palette);
  if (code != kOk) return code;
  converted->colourCount = static_cast<uint32_t>(std::max<size_t>(colours.size(), 1));
  if (exact) {
    MapExactly(source, *converted, indexOf);
  } else if (bitsPerPixel == 1 && !dither) {
    MapBlackWhite(source, *converted);
  } else {
    MapNearest(source, *converted, dither);
  }
  return kOk;
}

} // namespace

int32_t ConvertBitmap(const TBitmap& source, uint32_t bitsPerPixel, bool dither, TBitmap* converted) {
  *converted = EmptyBitmap();
  if (!IsValidDepth(bitsPerPixel) || !IsAllocated(source)) return kInvalidArg;
  const int32_t code = AnswerOnOutOfMemory(kOutOfMemory, [&] {
    if (IsPaletted(bitsPerPixel)) return ToPaletted(source, bitsPerPixel, dither, converted);
    const int32_t alloc = AllocBitmap(converted, source.width, source.height, bitsPerPixel);
    if (alloc == kOk) ToTrueColour(source, *converted);
    return alloc;
  });
  if (code != kOk) {
    FreeBitmap(converted);
    return code == kFailed ? kOutOfMemory : code;
  }
  converted->xDpi = source.xDpi;
  converted->yDpi = source.yDpi;
  return kOk;
}

int32_t ConvertBitmapInPlace(TBitmap* bitmap, uint32_t bitsPerPixel, bool dither) {
  TBitmap converted;
  const int32_t code = ConvertBitmap(*bitmap, bitsPerPixel, dither, &converted);
  if (code == kOk) ReplaceBitmap(bitmap, &converted);
  return code;
}

int32_t ConvertToGrey8(const TBitmap& source, TBitmap* grey) {
  *grey = EmptyBitmap();
  if (!IsAllocated(source)) return kInvalidArg;
  const int32_t code = AllocBitmap(grey, source.width, source.height, 8);
  if (code != kOk) return code == kFailed ? kOutOfMemory : code;
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(*grey, y);
    for (uint32_t x = 0; x < source.width; ++x) out[x] = Luminance(PixelAt(source, in, x));
  }
  grey->xDpi = source.xDpi;
  grey->yDpi = source.yDpi;
  return kOk;
}

} // namespace Imaging
