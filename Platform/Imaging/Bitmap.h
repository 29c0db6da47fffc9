// The pixel store of every raster image: one record (TBitmap) naming a block of rows and a palette.
//
// Rows are stored top-down, each padded to 32 bits: stride = 4 * ceil(width * bitsPerPixel / 32).
// Depths: 1, 4 and 8 bits are palette indices (most significant bits first within a byte; grey images
// are 8 bits with a grey-ramp palette); 16 bits is a little-endian 5-5-5 word (blue in bits 0-4, green
// 5-9, red 10-14); 24 bits is blue, green, red; 32 bits is blue, green, red, unused.
//
// The record is a plain value: copying it copies the handle, not the pixels. FreeBitmap releases the
// blocks; CopyBitmap makes an independent copy. Paletted bitmaps always carry 256 palette slots, so an
// index read from any pixel stays inside the palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Win32/WinGdi.h"

namespace Imaging {

using Win32::RGBQUAD;

inline constexpr uint32_t kMaxSide = 65535;
inline constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 31;
// Resolution of images whose file names none.
inline constexpr uint32_t kDefaultDpi = 96;
inline constexpr uint32_t kBitmapAllocated = 0x01;

struct TBitmap {
  uint32_t size;          // sizeof(TBitmap)
  uint32_t flags;         // kBitmapAllocated while blocks are held
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;  // 1, 4, 8, 16, 24 or 32
  uint32_t stride;        // bytes per row
  uint32_t colourCount;   // palette entries in use; 0 without a palette
  uint32_t xDpi;
  uint32_t yDpi;
  uint8_t* bits;          // height * stride bytes
  RGBQUAD* palette;       // 256 slots for depths up to 8 bits, else null
};

// An empty record with its size word set.
constexpr TBitmap EmptyBitmap() { return TBitmap{sizeof(TBitmap), 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr}; }

constexpr uint32_t StrideOf(uint32_t width, uint32_t bitsPerPixel) {
  return static_cast<uint32_t>((uint64_t{width} * bitsPerPixel + 31) / 32 * 4);
}
constexpr bool IsValidDepth(uint32_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
         bitsPerPixel == 24 || bitsPerPixel == 32;
}
constexpr bool IsPaletted(uint32_t bitsPerPixel) { return bitsPerPixel <= 8; }

inline bool IsAllocated(const TBitmap& bitmap) { return (bitmap.flags & kBitmapAllocated) != 0; }

// The largest pixel block a bitmap may have; kMaxPixelBytes unless lowered (fuzz targets lower it so a
// small input cannot ask for gigabytes). 0 restores the default.
void SetPixelByteLimit(uint64_t bytes);
uint64_t PixelByteLimit();
// True when a bitmap of this size and depth may be made: both sides 1 to kMaxSide, a valid depth and
// no more pixel bytes than the limit. Decoders ask before they allocate anything.
bool FitsLimits(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
// True when `dataBytes` bytes of a code that gives at most `perByte` (> 0) units (decoded bytes, pixels
// or samples, as each decoder states) for each of its bytes can hold `needed` units. Decoders ask this too
// before they allocate, with their code's best case, which no real file passes: a file of a few bytes
// cannot make them ask for more than its data could decode to.
constexpr bool DataCanHold(uint64_t dataBytes, uint64_t perByte, uint64_t needed) {
  return needed / perByte + (needed % perByte != 0 ? 1 : 0) <= dataBytes;
}

// The default palette of a depth: 1 and 4 bits entry 0 black, entry 1 white, the rest black; 8 bits a
// grey ramp. `out` has 256 slots; unused ones are zeroed.
void DefaultPalette(uint32_t bitsPerPixel, RGBQUAD* out);
// The grey ramp of a depth: entry i = i * 255 / (2^bits - 1).
void GreyPalette(uint32_t bitsPerPixel, RGBQUAD* out);
// True when the bitmap is paletted and every used entry i is the grey ramp's entry i.
bool HasGreyPalette(const TBitmap& bitmap);

// Makes `bitmap` a new zeroed bitmap (resolution kDefaultDpi). Paletted depths take 2^bits entries of
// `palette`, or DefaultPalette without one. `bitmap` must be empty. kFailed outside FitsLimits,
// kOutOfMemory when a block cannot be had; the record stays empty then.
int32_t AllocBitmap(TBitmap* bitmap, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                    const RGBQUAD* palette = nullptr);
// Releases the blocks and empties the record. An empty record is left alone.
void FreeBitmap(TBitmap* bitmap);
// A copy with blocks of its own in `copy` (which must be empty); kOutOfMemory leaves it empty.
int32_t CopyBitmap(const TBitmap& source, TBitmap* copy);
// Moves the blocks of `from` into `to`, freeing what `to` held; `from` becomes empty.
void ReplaceBitmap(TBitmap* to, TBitmap* from);

// Row y (no bounds test).
inline uint8_t* RowOf(const TBitmap& bitmap, uint32_t y) { return bitmap.bits + size_t{y} * bitmap.stride; }

inline uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// The palette index at column x of a paletted row.
inline uint32_t IndexAt(const uint8_t* row, uint32_t x, uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15u;
    default: return row[x];
  }
}
inline void SetIndexAt(uint8_t* row, uint32_t x, uint32_t bitsPerPixel, uint32_t index) {
  switch (bitsPerPixel) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((index & 1) != 0 ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) != 0 ? static_cast<uint8_t>((b & 0xF0) | (index & 15)) : static_cast<uint8_t>((b & 0x0F) | (index & 15) << 4);
      break;
    }
    default: row[x] = static_cast<uint8_t>(index);
  }
}

// The colour of column x of a row as blue, green, red (reserved 0); paletted rows go through the palette.
inline RGBQUAD PixelAt(const TBitmap& bitmap, const uint8_t* row, uint32_t x) {
  switch (bitmap.bitsPerPixel) {
    case 16: {
      const uint32_t v = row[2 * x] | static_cast<uint32_t>(row[2 * x + 1]) << 8;
      return RGBQUAD{Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31), 0};
    }
    case 24: return RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
    case 32: return RGBQUAD{row[4 * x], row[4 * x + 1], row[4 * x + 2], 0};
    default: {
      RGBQUAD c = bitmap.palette[IndexAt(row, x, bitmap.bitsPerPixel)];
      c.rgbReserved = 0;
      return c;
    }
  }
}
// Stores a colour at column x of a row of a true-colour bitmap (16, 24 or 32 bits).
inline void SetPixelAt(const TBitmap& bitmap, uint8_t* row, uint32_t x, RGBQUAD c) {
  switch (bitmap.bitsPerPixel) {
    case 16: {
      const uint32_t v = (c.rgbBlue >> 3) | (c.rgbGreen >> 3) << 5 | (c.rgbRed >> 3) << 10;
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 24:
      row[3 * x] = c.rgbBlue, row[3 * x + 1] = c.rgbGreen, row[3 * x + 2] = c.rgbRed;
      break;
    default:
      row[4 * x] = c.rgbBlue, row[4 * x + 1] = c.rgbGreen, row[4 * x + 2] = c.rgbRed, row[4 * x + 3] = 0;
  }
}

// Stores `count` colours from column x on of a row of a true-colour bitmap, as SetPixelAt does one.
void SetPixelsAt(const TBitmap& bitmap, uint8_t* row, uint32_t x, uint32_t count, const RGBQUAD* colours);

// The palette entry nearest to the colour (squared distance; the lowest index among equals).
uint32_t NearestIndex(const TBitmap& bitmap, RGBQUAD colour);

} // namespace Imaging
