#include "Imaging/BmpCodec.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/ByteIO.h"
#include "Imaging/Convert.h"
#include "Imaging/DecodeProgress.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Imaging {

using namespace Fundal;

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// Run-length data may end a row (or the picture) in a two-byte code, whatever the row's width, so its
// best case is a row of 65,535 pixels in two bytes; no encoder does better than that over a picture.
constexpr uint64_t kRlePixelsPerByte = 32768;

struct TDibHeader {
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = Win32::BI_RGB;
  uint32_t colourUsed = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t masks[3] = {}; // red, green, blue
  uint32_t paletteEntryBytes = 4;
};

bool IsWindowsHeader(uint32_t size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// Reads the header at the reader's position and, with bit fields, the masks; the reader then stands at
// the colour table.
int32_t ReadDibHeader(TByteReader& r, bool allowOs2, TDibHeader& h) {
  const size_t start = r.Pos();
  if (!r.U32LE(h.headerSize)) return BadData();
  const bool core = h.headerSize == kCoreHeaderBytes;
  const bool os2v2 = !core && !IsWindowsHeader(h.headerSize) && h.headerSize >= 16 && h.headerSize <= 64;
  if ((core || os2v2) && !allowOs2) return BadData();
  if (!core && !os2v2 && !IsWindowsHeader(h.headerSize)) return BadData();
  if (!r.Has(h.headerSize - 4)) return BadData();
  int64_t height = 0;
  uint16_t planes = 0, bpp = 0;
  if (core) {
    uint16_t w = 0, hh = 0;
    r.U16LE(w), r.U16LE(hh), r.U16LE(planes), r.U16LE(bpp);
    h.width = w, height = hh;
    h.paletteEntryBytes = 3;
  } else {
    int32_t w = 0, hh = 0;
    r.I32LE(w), r.I32LE(hh), r.U16LE(planes), r.U16LE(bpp);
    if (w <= 0 || hh == 0 || hh == INT32_MIN) return BadData();
    h.width = static_cast<uint32_t>(w);
    height = hh;
    if (h.headerSize >= 20) r.U32LE(h.compression);
    if (h.headerSize >= 40) {
      uint32_t sizeImage = 0;
      r.U32LE(sizeImage), r.I32LE(h.xPelsPerMeter), r.I32LE(h.yPelsPerMeter), r.U32LE(h.colourUsed);
    }
    if (os2v2 && h.compression != Win32::BI_RGB && h.compression != Win32::BI_RLE8 && h.compression != Win32::BI_RLE4) {
      return BadData(); // OS/2 Huffman and RLE24
    }
  }
  h.topDown = height < 0;
  h.height = static_cast<uint32_t>(height < 0 ? -height : height);
  h.bitsPerPixel = bpp;
  if (planes != 1 || h.width == 0 || h.height == 0) return BadData();
  if (!r.Seek(start + h.headerSize)) return BadData();
  if (h.compression == Win32::BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) return BadData();
    const size_t masksAt = h.headerSize == kInfoHeaderBytes ? start + h.headerSize : start + 40;
    TByteReader m(r.Here() - r.Pos(), r.Size());
    if (!m.Seek(masksAt) || !m.U32LE(h.masks[0]) || !m.U32LE(h.masks[1]) || !m.U32LE(h.masks[2])) return BadData();
    if (h.headerSize == kInfoHeaderBytes) r.Skip(12);
  } else if (h.compression == Win32::BI_RGB) {
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return BadData();
  } else if (!(h.compression == Win32::BI_RLE8 && bpp == 8) && !(h.compression == Win32::BI_RLE4 && bpp == 4)) {
    return BadData();
  }
  return kOk;
}

// The entries the colour table holds: biClrUsed, else 2^bits for paletted depths.
uint64_t TableEntries(const TDibHeader& h) {
  if (h.colourUsed != 0) return h.colourUsed;
  return h.bitsPerPixel <= 8 ? uint64_t{1} << h.bitsPerPixel : 0;
}

// The colour table (at most 2^bits entries are used); the reader stays at its start.
int32_t ReadPalette(const TByteReader& r, const TDibHeader& h, RGBQUAD* palette, uint32_t& count) {
  count = 0;
  if (h.bitsPerPixel > 8) return kOk;
  const uint64_t entries = std::min<uint64_t>(TableEntries(h), uint64_t{1} << h.bitsPerPixel);
  TByteReader t = r;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t bgr[4] = {};
    if (!t.Bytes(bgr, h.paletteEntryBytes)) return BadData();
    palette[i] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
  }
  count = static_cast<uint32_t>(entries);
  return kOk;
}

uint32_t DpiOf(int32_t pelsPerMeter) {
  return pelsPerMeter > 0 ? static_cast<uint32_t>(std::lround(pelsPerMeter * 0.0254)) : kDefaultDpi;
}
int32_t PelsPerMeterOf(uint32_t dpi) { return static_cast<int32_t>(std::lround(dpi / 0.0254)); }

struct TMask {
  uint32_t mask, shift, bits;
  explicit TMask(uint32_t m) : mask(m), shift(m != 0 ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  uint8_t Of(uint32_t v) const {
    if (bits == 0) return 0;
    const uint64_t value = (v & mask) >> shift;
    return static_cast<uint8_t>(value * 255 / ((uint64_t{1} << bits) - 1));
  }
};

// The depth the bitmap gets for the file's depth and bit fields.
uint32_t TargetDepth(const TDibHeader& h, bool& copyRows) {
  copyRows = true;
  if (h.compression != Win32::BI_BITFIELDS) return h.bitsPerPixel;
  const uint32_t* m = h.masks;
  if (h.bitsPerPixel == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F) return 16;
  if (h.bitsPerPixel == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF) return 32;
  copyRows = false;
  return 24;
}

int32_t DecodeRows(const uint8_t* bits, size_t available, const TDibHeader& h, TBitmap& out) {
  bool copyRows = true;
  TargetDepth(h, copyRows);
  const size_t fileStride = StrideOf(h.width, h.bitsPerPixel);
  if (available / fileStride < h.height) return BadData();
  const TMask masks[3] = {TMask(h.masks[0]), TMask(h.masks[1]), TMask(h.masks[2])};
  for (uint32_t i = 0; i < h.height; ++i) {
    if (!DecodeGoesOn(i, h.height)) return kNo;
    const uint8_t* in = bits + i * fileStride;
    uint8_t* row = RowOf(out, h.topDown ? i : h.height - 1 - i);
    if (copyRows) {
      std::memcpy(row, in, std::min<size_t>(fileStride, out.stride));
      continue;
    }
    for (uint32_t x = 0; x < h.width; ++x) {
      const uint32_t v = h.bitsPerPixel == 16 ? (in[2 * x] | in[2 * x + 1] << 8)
                                              : (in[4 * x] | in[4 * x + 1] << 8 | in[4 * x + 2] << 16 |
                                                 static_cast<uint32_t>(in[4 * x + 3]) << 24);
      SetPixelAt(out, row, x, RGBQUAD{masks[2].Of(v), masks[1].Of(v), masks[0].Of(v), 0});
    }
  }
  return kOk;
}

// RLE8 and RLE4: runs and absolute groups of indices, row ends, a move and the end; always bottom-up.
// Pixels that would land outside the image are dropped; data that ends before the end mark is bad.
int32_t DecodeRle(const uint8_t* bits, size_t available, const TDibHeader& h, TBitmap& out) {
  const bool four = h.compression == Win32::BI_RLE4;
  TByteReader r(bits, available);
  uint32_t x = 0, line = 0;
  auto put = [&](uint32_t index) {
    if (x < h.width && line < h.height) SetIndexAt(RowOf(out, h.height - 1 - line), x, out.bitsPerPixel, index);
    ++x;
  };
  for (;;) {
    uint8_t count = 0, value = 0;
    if (!r.U8(count) || !r.U8(value)) return BadData();
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) put(four ? ((i & 1) != 0 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0, ++line;
      if (!DecodeGoesOn(line, h.height)) return kNo;
    } else if (value == 1) {
      return kOk;
    } else if (value == 2) {
      uint8_t dx = 0, dy = 0;
      if (!r.U8(dx) || !r.U8(dy)) return BadData();
      x += dx, line += dy;
    } else {
      const uint32_t bytes = four ? (value + 1u) / 2 : value;
      if (!r.Has(bytes + (bytes & 1))) return BadData();
      const uint8_t* p = r.Here();
      for (uint32_t i = 0; i < value; ++i) put(four ? ((i & 1) != 0 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      r.Skip(bytes + (bytes & 1));
    }
    if (line > h.height) return kOk; // moved past the image: nothing more can land
  }
}

bool IsRle(const TDibHeader& h) { return h.compression == Win32::BI_RLE8 || h.compression == Win32::BI_RLE4; }

// Whether the `available` bytes of pixel data can hold the rows: uncompressed ones all, run-length ones
// in as many bytes as their best case needs.
bool HoldsRows(const TDibHeader& h, size_t available) {
  if (IsRle(h)) return DataCanHold(available, kRlePixelsPerByte, uint64_t{h.width} * h.height);
  const uint64_t stride = (uint64_t{h.width} * h.bitsPerPixel + 31) / 32 * 4; // a width past the limits too
  return available / stride >= h.height;
}

// Header read; makes the bitmap and decodes the pixels at `bits`.
int32_t DecodeDib(const TDibHeader& h, const RGBQUAD* palette, uint32_t colours, const uint8_t* bits, size_t available,
                  TBitmap* out) {
  bool copyRows = true;
  const uint32_t depth = TargetDepth(h, copyRows);
  if (!HoldsRows(h, available)) return Damaged();
  if (!FitsLimits(h.width, h.height, depth)) return BadData();
  int32_t code = AllocBitmap(out, h.width, h.height, depth, depth <= 8 ? palette : nullptr);
  if (code != kOk) return code;
  if (depth <= 8) out->colourCount = colours;
  out->xDpi = DpiOf(h.xPelsPerMeter);
  out->yDpi = DpiOf(h.yPelsPerMeter);
  code = IsRle(h) ? DecodeRle(bits, available, h, *out) : DecodeRows(bits, available, h, *out);
  if (code != kOk) FreeBitmap(out);
  return code;
}

// Reads the header and colour table of a file; `bitsAt` is where the pixels start.
int32_t ReadBmpHeaders(const uint8_t* data, size_t size, TDibHeader& h, RGBQUAD* palette, uint32_t& colours,
                       uint32_t& bitsAt) {
  TByteReader r(data, size);
  uint8_t b = 0, m = 0;
  uint32_t fileSize = 0, reserved = 0;
  if (!r.U8(b) || !r.U8(m) || b != 'B' || m != 'M' || !r.U32LE(fileSize) || !r.U32LE(reserved) || !r.U32LE(bitsAt)) {
    return BadData();
  }
  int32_t code = ReadDibHeader(r, /*allowOs2=*/true, h);
  if (code != kOk) return code;
  code = ReadPalette(r, h, palette, colours);
  if (code != kOk) return code;
  if (bitsAt < r.Pos() || bitsAt > size) return BadData();
  return kOk;
}

int32_t WriteDib(const TBitmap& bitmap, bool os2, TSinkWriter& w) {
  const uint32_t bpp = bitmap.bitsPerPixel;
  const uint32_t entries = IsPaletted(bpp) ? (os2 ? 1u << bpp : bitmap.colourCount) : 0;
  const uint32_t stride = StrideOf(bitmap.width, bpp);
  if (os2) {
    w.U32LE(kCoreHeaderBytes), w.U16LE(bitmap.width), w.U16LE(bitmap.height), w.U16LE(1), w.U16LE(bpp);
  } else {
    w.U32LE(kInfoHeaderBytes), w.U32LE(bitmap.width), w.U32LE(bitmap.height), w.U16LE(1), w.U16LE(bpp);
    w.U32LE(Win32::BI_RGB), w.U32LE(stride * bitmap.height);
    w.U32LE(static_cast<uint32_t>(PelsPerMeterOf(bitmap.xDpi))), w.U32LE(static_cast<uint32_t>(PelsPerMeterOf(bitmap.yDpi)));
    w.U32LE(entries), w.U32LE(0);
  }
  for (uint32_t i = 0; i < entries; ++i) {
    const RGBQUAD& c = bitmap.palette[i];
    w.U8(c.rgbBlue), w.U8(c.rgbGreen), w.U8(c.rgbRed);
    if (!os2) w.U8(0);
  }
  for (uint32_t y = bitmap.height; y-- > 0;) w.Bytes(RowOf(bitmap, y), stride);
  return w.Flush() ? kOk : kFailed;
}

uint64_t DibBytes(const TBitmap& bitmap, bool os2) {
  const uint32_t bpp = bitmap.bitsPerPixel;
  const uint64_t entries = IsPaletted(bpp) ? (os2 ? 1u << bpp : bitmap.colourCount) : 0;
  return (os2 ? kCoreHeaderBytes : kInfoHeaderBytes) + entries * (os2 ? 3 : 4) +
         uint64_t{StrideOf(bitmap.width, bpp)} * bitmap.height;
}

} // namespace

int32_t DecodeBmp(const uint8_t* data, size_t size, TBitmap* out) {
  *out = EmptyBitmap();
  TDibHeader h;
  RGBQUAD palette[256] = {};
  uint32_t colours = 0, bitsAt = 0;
  const int32_t code = ReadBmpHeaders(data, size, h, palette, colours, bitsAt);
  if (code != kOk) return code;
  return DecodeDib(h, palette, colours, data + bitsAt, size - bitsAt, out);
}

int32_t PingBmp(const uint8_t* data, size_t size, TImageInfo* info) {
  TDibHeader h;
  RGBQUAD palette[256] = {};
  uint32_t colours = 0, bitsAt = 0;
  const int32_t code = ReadBmpHeaders(data, size, h, palette, colours, bitsAt);
  if (code != kOk) return code;
  if (!HoldsRows(h, size - bitsAt)) return Damaged(h.width, h.height, info);
  bool copyRows = true;
  *info = TImageInfo{h.width, h.height, TargetDepth(h, copyRows), DpiOf(h.xPelsPerMeter), DpiOf(h.yPelsPerMeter)};
  return kOk;
}

int32_t EncodeBmp(const TBitmap& bitmap, bool os2, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  if (os2 && (bitmap.bitsPerPixel == 16 || bitmap.bitsPerPixel == 32)) {
    TBitmap converted;
    const int32_t code = ConvertBitmap(bitmap, 24, false, &converted);
    if (code != kOk) return code;
    const int32_t written = EncodeBmp(converted, os2, sink);
    FreeBitmap(&converted);
    return written;
  }
  const uint64_t dib = DibBytes(bitmap, os2);
  const uint64_t headerAndTable = dib - uint64_t{StrideOf(bitmap.width, bitmap.bitsPerPixel)} * bitmap.height;
  TSinkWriter w(sink);
  w.U8('B'), w.U8('M'), w.U32LE(static_cast<uint32_t>(std::min<uint64_t>(kFileHeaderBytes + dib, UINT32_MAX)));
  w.U32LE(0), w.U32LE(static_cast<uint32_t>(kFileHeaderBytes + headerAndTable));
  return WriteDib(bitmap, os2, w);
}

int32_t DecodePackedDIB(const uint8_t* data, size_t size, TBitmap* out) {
  *out = EmptyBitmap();
  TByteReader r(data, size);
  TDibHeader h;
  int32_t code = ReadDibHeader(r, /*allowOs2=*/false, h);
  if (code != kOk) return code;
  if (h.compression != Win32::BI_RGB && h.compression != Win32::BI_BITFIELDS) return BadData();
  RGBQUAD palette[256] = {};
  uint32_t colours = 0;
  code = ReadPalette(r, h, palette, colours);
  if (code != kOk) return code;
  if (!r.Skip(static_cast<size_t>(std::min<uint64_t>(TableEntries(h) * 4, SIZE_MAX)))) return BadData();
  return DecodeDib(h, palette, colours, r.Here(), r.Left(), out);
}

size_t PackedDIBSize(const TBitmap& bitmap) { return static_cast<size_t>(DibBytes(bitmap, false)); }

int32_t EncodePackedDIB(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  TSinkWriter w(sink);
  return WriteDib(bitmap, false, w);
}

} // namespace Imaging
