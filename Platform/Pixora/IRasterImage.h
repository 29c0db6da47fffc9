// A raster image: pixels addressed by column x and row y (row 0 at the top), colour values as in
// PixoraTypes.h. Pixel operations do not lock: a caller touching many pixels calls Lock once, loops and
// calls Unlock once; the Safe variants lock around each pixel. Every operation that needs pixels answers
// kFailed on an empty image.
#pragma once

#include <cstdint>

#include "Pixora/IBaseImage.h"

namespace Pixora {

class IRasterImage : public virtual IBaseImage {
public:
  // -- Bitmap -----------------------------------------------------------------
  // Bits per pixel: 1, 4, 8 (paletted), 16 (5-5-5), 24 or 32. Empty: kFailed and *out = 0.
  virtual int32_t GetBPP(uint32_t* out) = 0;
  // Replaces the pixels with a new bitmap (zeroed: palette entry 0, or black). Paletted depths without
  // `palette` get 1/4 bits: entry 0 black, entry 1 white, the rest black; 8 bits: a grey ramp. With
  // `palette`, 2^bitsPerPixel entries are read. A side of 0, a side above 65535 or more than 2^31
  // pixel bytes: kFailed with the image empty. Clears the modified mark.
  virtual int32_t CreateNew(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const tagRGBQUAD* palette) = 0;
  // A palette to select into `deviceContext` while painting: the image's own colours for a paletted
  // image (the caller frees it with Win32::DeleteObject), null for any other; kOk.
  virtual int32_t GetPaintPalette(void* deviceContext, void** palette) = 0;
  // Palette entry `index`. No palette or index past it: kFailed and *out white.
  virtual int32_t GetPalColor(uint32_t index, tagRGBQUAD* out) = 0;
  // Every pixel gets the colour; marks the image modified. kOk.
  virtual int32_t InitWithColor(uint32_t colour) = 0;

  // -- Locks --------------------------------------------------------------------
  // Plain counters: Unlock without Lock leaves -1.
  virtual int32_t Lock() = 0;
  virtual int32_t Unlock() = 0;
  // The lock count itself.
  virtual int32_t GetLocks() = 0;

  // -- Pixels -------------------------------------------------------------------
  // The pixel's RGB colour value (paletted images: the entry's colour). Outside the image: kFailed and
  // *colour white.
  virtual int32_t GetPixel(uint32_t x, uint32_t y, uint32_t* colour) = 0;
  // Paletted images store an index value's index, else the entry nearest to the colour; other depths
  // store the colour (an index value through the palette). Marks the image modified.
  virtual int32_t SetPixel(uint32_t x, uint32_t y, uint32_t colour) = 0;
  virtual int32_t GetPixelRGB(uint32_t x, uint32_t y, RGBCOLOR* out) = 0;
  virtual int32_t SetPixelRGB(uint32_t x, uint32_t y, const RGBCOLOR* colour) = 0;
  virtual int32_t SafeGetPixel(uint32_t x, uint32_t y, uint32_t* colour) = 0;
  virtual int32_t SafeSetPixel(uint32_t x, uint32_t y, uint32_t colour) = 0;
  // The colour at real coordinates (pixel (i, j) covers [i, i+1) x [j, j+1)). Mode 0 nearest; 1
  // bilinear over the 2 x 2 pixel centres around (x, y), edges clamped; 2 cubic convolution (a = -1)
  // over 4 x 4 pixels. Outside the image: kNo; other modes: kInvalidArg. On every answer but kOk, *out =
  // *fallback when given, else white. Null out: kInvalidArg with nothing written.
  virtual int32_t GetPixelRGBEx(uint32_t mode, double x, double y, const RGBCOLOR* fallback, RGBCOLOR* out) = 0;
  // Not implemented: kNotImplemented (null out: kInvalidArg).
  virtual int32_t GetRowRGB(uint32_t row, RGBCOLOR* out) = 0;
  // Writes `width` pixels of row `row`: 24 bits stores them as they are, 8 bits stores each one's red
  // byte as the index; any other depth kFailed. Row past the image: kInvalidArg.
  virtual int32_t SetRowRGB(uint32_t row, const RGBCOLOR* pixels) = 0;

  // -- Painting into the image --------------------------------------------------
  // A device context that paints into the pixels (Win32::HDC); kFailed with null when the program has
  // no painting backend. Free it with ReleaseGDIDC.
  virtual int32_t GetGDIDC(void** deviceContext) = 0;
  virtual int32_t ReleaseGDIDC(void* deviceContext) = 0;

  // -- Conversions --------------------------------------------------------------
  // Converts in place to 1, 4, 8, 16, 24 or 32 bits. To paletted depths: an exact palette when the
  // colours fit, else a median-cut palette; `flag` non-zero diffuses the error (Floyd-Steinberg).
  virtual int32_t ConvertToBPP(uint32_t bitsPerPixel, int32_t flag) = 0;
  // A new 1-bit image: pixels whose colour equals one of `colours` become white (index 0), all others
  // black (index 1). This image is unchanged.
  virtual int32_t ConvertToBW(uint32_t count, uint32_t* colours, IRasterImage** out) = 0;
  // A new DIB in a global-memory block (Win32::HGLOBAL): header, palette, bottom-up rows.
  virtual int32_t ConvertToDIB(void** dib) = 0;
  // Replaces the pixels with those of a DIB in a global-memory block (the caller keeps the block).
  virtual int32_t NewFromDIB(void* dib) = 0;
};

} // namespace Pixora
