// Depth conversions of bitmaps. To a true-colour depth every pixel keeps its colour (16 bits keeps the
// top five bits of each channel). To a paletted depth of n = 2^bits entries:
// - a paletted source whose palette has at most n entries keeps palette and indices;
// - otherwise, when the image uses at most n distinct colours, those colours become the palette (in
//   order of first appearance) and every pixel keeps its colour exactly;
// - otherwise 1 bit gives black and white by luminance, and 4 or 8 bits a median-cut palette with
//   each pixel mapped to its nearest entry, or with `dither` Floyd-Steinberg error diffusion.
#pragma once

#include <cstdint>

#include "Imaging/Bitmap.h"

namespace Imaging {

// A converted copy in `converted` (which must be empty); resolution kept. kInvalidArg for a depth that
// is not valid, kOutOfMemory when memory runs out (`converted` stays empty).
int32_t ConvertBitmap(const TBitmap& source, uint32_t bitsPerPixel, bool dither, TBitmap* converted);
// The same in place: `bitmap` is replaced only on success.
int32_t ConvertBitmapInPlace(TBitmap* bitmap, uint32_t bitsPerPixel, bool dither);
// An 8-bit grey-ramp copy: each pixel's luminance (0.299 R + 0.587 G + 0.114 B, rounded).
int32_t ConvertToGrey8(const TBitmap& source, TBitmap* grey);
// The luminance used above.
inline uint8_t Luminance(RGBQUAD c) {
  return static_cast<uint8_t>((299 * c.rgbRed + 587 * c.rgbGreen + 114 * c.rgbBlue + 500) / 1000);
}

// The colour as a 0x00RRGGBB key (reserved byte ignored) and back.
inline uint32_t ColourKey(RGBQUAD c) {
  return static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue;
}

} // namespace Imaging
