// The GDI records and calls the raster libraries rely on: the device-independent bitmap header, the
// palette entry, palettes, and a device context (HDC) that is an abstract painting target. The
// executable implements the target over its GUI toolkit, so no library links one; tests use a
// recording target (Win32Testing).
//
// DIB rows are padded to 32 bits; a positive biHeight stores the rows bottom-up, a negative one top-down.
#pragma once

#include <cstdint>

namespace Win32 {

struct BITMAPINFOHEADER {
  uint32_t biSize; // 40
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes; // 1
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed; // palette entries after the header; 0: 2^biBitCount up to 8 bits, none above
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the DIB header is 40 bytes without padding");

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};
using tagRGBQUAD = RGBQUAD;

// biCompression
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;

// A header with room for a whole 8-bit palette; only biClrUsed (or the default) entries count.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

// A logical palette: the entries a paletted bitmap paints with.
struct TPalette {
  uint32_t count;
  RGBQUAD entries[256];
};
using HPALETTE = TPalette*;

// Raster operation "copy the source".
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
// StretchDIBits usage: the colour table holds RGB values.
inline constexpr uint32_t DIB_RGB_COLORS = 0;

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// A painting target. Coordinates are device pixels, y down. Drawing is clipped to the intersection of
// the clip rectangles set since the last SaveDC.
class TDeviceContext {
public:
  virtual ~TDeviceContext() = default;
  // Draws the source rectangle of the DIB scaled onto the destination rectangle; answers the number of
  // scan lines drawn, 0 on failure.
  virtual int32_t StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                                int32_t ySrc, int32_t wSrc, int32_t hSrc, const void* bits,
                                const BITMAPINFO* info, uint32_t usage, uint32_t rop) = 0;
  // Narrows the clip region; answers false when it cannot.
  virtual bool IntersectClipRect(const RECT& rect) = 0;
  // Pushes the clip region and the selected palette; answers the level (> 0), 0 on failure.
  virtual int32_t SaveDC() = 0;
  // Pops back to `level`; false when there is no such level.
  virtual bool RestoreDC(int32_t level) = 0;
  // Selects the palette (null: the default one) and answers the previous one.
  virtual HPALETTE SelectPalette(HPALETTE palette, bool forceBackground) = 0;
  // Maps the selected palette onto the device; answers the entries mapped.
  virtual uint32_t RealizePalette() = 0;
};
using HDC = TDeviceContext*;

// A palette of `count` (1 to 256) entries, or null when memory runs out or count is out of range.
HPALETTE CreatePalette(const RGBQUAD* entries, uint32_t count);
// Frees a palette made by CreatePalette; false for null.
bool DeleteObject(HPALETTE palette);

// Makes device contexts that paint into a DIB held in memory. The executable installs one over its
// GUI toolkit; without one, CreateDIBDC answers null.
using TDIBContextFactory = HDC (*)(const BITMAPINFO* info, void* bits);
// Installs the factory (null removes it) and answers the one it replaces.
TDIBContextFactory SetDIBContextFactory(TDIBContextFactory factory);
// A device context painting into `bits` laid out as `info` says; null when no factory is installed or
// it fails. The caller frees it with DeleteDC while the bits are still alive.
HDC CreateDIBDC(const BITMAPINFO* info, void* bits);
// Frees a device context made by CreateDIBDC; false for null.
bool DeleteDC(HDC dc);

} // namespace Win32
