#include "Imaging/PsdCodec.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteIO.h"
#include "Imaging/DecodeProgress.h"
#include "Imaging/PackBits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Imaging {

using namespace Fundal;

namespace {

enum : uint16_t { kModeBitmap = 0, kModeGrey = 1, kModeIndexed = 2, kModeRgb = 3, kModeCmyk = 4, kModeDuotone = 8 };
constexpr uint16_t kResolutionResource = 0x03ED;

struct TPsd {
  uint16_t channels = 0, depth = 0, mode = 0;
  uint32_t width = 0, height = 0;
  RGBQUAD palette[256] = {};
  uint32_t xDpi = kDefaultDpi, yDpi = kDefaultDpi;
  size_t imageData = 0; // offset of the merged image's compression word
};

uint32_t BitmapDepth(const TPsd& p) {
  switch (p.mode) {
    case kModeBitmap: return 1;
    case kModeGrey:
    case kModeDuotone:
    case kModeIndexed: return 8;
    default: return 24;
  }
}

uint32_t DpiOf(uint32_t fixed, uint16_t unit) {
  const double value = fixed / 65536.0;
  if (!(value > 0)) return kDefaultDpi;
  return static_cast<uint32_t>(std::max<long>(std::lround(unit == 2 ? value * 2.54 : value), 1));
}

void ReadResolution(TByteReader resources, TPsd& p) {
  while (resources.Left() > 0) {
    uint32_t signature = 0, bytes = 0;
    uint16_t id = 0;
    uint8_t nameLength = 0;
    if (!resources.U32BE(signature) || !resources.U16BE(id) || !resources.U8(nameLength)) return;
    if (!resources.Skip(nameLength + ((nameLength + 1) & 1)) || !resources.U32BE(bytes) || !resources.Has(bytes)) return;
    if (id == kResolutionResource && bytes >= 16) {
      TByteReader r(resources.Here(), bytes);
      uint32_t h = 0, v = 0;
      uint16_t hUnit = 0, wUnit = 0, vUnit = 0;
      r.U32BE(h), r.U16BE(hUnit), r.U16BE(wUnit), r.U32BE(v), r.U16BE(vUnit);
      p.xDpi = DpiOf(h, hUnit), p.yDpi = DpiOf(v, vUnit);
    }
    resources.Skip(bytes + (bytes & 1));
  }
}

int32_t ReadHeader(const uint8_t* data, size_t size, TPsd& p) {
  TByteReader r(data, size);
  uint32_t signature = 0, length = 0;
  uint16_t version = 0;
  if (!r.U32BE(signature) || signature != 0x38425053 || !r.U16BE(version) || version != 1 || !r.Skip(6)) return BadData();
  if (!r.U16BE(p.channels) || !r.U32BE(p.height) || !r.U32BE(p.width) || !r.U16BE(p.depth) || !r.U16BE(p.mode)) return BadData();
  const uint16_t needed = p.mode == kModeRgb ? 3 : p.mode == kModeCmyk ? 4 : 1;
  const bool depthOk = p.mode == kModeBitmap ? p.depth == 1 : (p.depth == 8 || p.depth == 16);
  const bool modeOk = p.mode == kModeBitmap || p.mode == kModeGrey || p.mode == kModeIndexed || p.mode == kModeRgb ||
                      p.mode == kModeCmyk || p.mode == kModeDuotone;
  if (!modeOk || !depthOk || p.channels < needed || p.channels > kMaxChannels) return BadData();
  if (p.width > kMaxSide || p.height > kMaxSide) return BadData();
  // Colour mode data: the colour table of indexed images.
  if (!r.U32BE(length) || !r.Has(length)) return BadData();
  if (p.mode == kModeIndexed) {
    if (length < 768) return BadData();
    const uint8_t* table = r.Here();
    for (uint32_t i = 0; i < 256; ++i) p.palette[i] = RGBQUAD{table[512 + i], table[256 + i], table[i], 0};
  }
  r.Skip(length);
  if (!r.U32BE(length) || !r.Has(length)) return BadData();
  ReadResolution(TByteReader(r.Here(), length), p);
  r.Skip(length);
  if (!r.U32BE(length) || !r.Skip(length)) return BadData(); // layers and masks
  p.imageData = r.Pos();
  return kOk;
}

uint16_t PlanesOf(const TPsd& p) { return p.mode == kModeRgb ? 3 : p.mode == kModeCmyk ? 4 : 1; }

// Where the rows of the merged image's planes lie: raw, one plane after another, or PackBits, after a
// table of byte counts that has a row for every channel, read or not.
struct TPlaneRows {
  uint16_t planes = 0;
  size_t rowBytes = 0;
  const uint8_t* counts = nullptr; // big-endian 16-bit; null for raw rows
  const uint8_t* first = nullptr;

  uint32_t CountOf(size_t row) const { return uint32_t{counts[2 * row]} << 8 | counts[2 * row + 1]; }
};

// Finds the rows and checks that every row read is there before anything is allocated: raw rows
// whole, packed rows each with at least the bytes that can unpack to a whole row; kDamaged where they
// are not.
int32_t LocatePlaneRows(const uint8_t* data, size_t size, const TPsd& p, TPlaneRows& rows) {
  TByteReader r(data, size);
  r.Seek(p.imageData);
  uint16_t compression = 0;
  if (!r.U16BE(compression) || compression > 1) return BadData();
  rows.planes = PlanesOf(p);
  rows.rowBytes = p.depth == 1 ? (size_t{p.width} + 7) / 8 : size_t{p.width} * p.depth / 8;
  const uint64_t planeRows = uint64_t{rows.planes} * p.height;
  if (compression == 0) {
    if (planeRows * rows.rowBytes > r.Left()) return kDamaged;
    rows.first = r.Here();
    return kOk;
  }
  rows.counts = r.Here();
  if (!r.Skip(2 * uint64_t{p.channels} * p.height)) return kDamaged;
  rows.first = r.Here();
  uint64_t packed = 0;
  for (uint64_t i = 0; i < planeRows; ++i) {
    if (rows.CountOf(i) < PackedBytesAtLeast(rows.rowBytes)) return kDamaged;
    packed += rows.CountOf(i);
  }
  return packed <= r.Left() ? kOk : kDamaged;
}

// The header, and the rows of a picture the bitmap can take: kDamaged (with the declared size in
// `info`, when given) where the file cannot hold them, kFailed past the bitmap's limits.
int32_t ReadPicture(const uint8_t* data, size_t size, TPsd& p, TPlaneRows& rows, TImageInfo* info) {
  int32_t code = ReadHeader(data, size, p);
  if (code == kOk) code = LocatePlaneRows(data, size, p, rows);
  if (code == kDamaged) return Damaged(p.width, p.height, info);
  if (code != kOk) return code;
  return FitsLimits(p.width, p.height, BitmapDepth(p)) ? kOk : BadData();
}

// Puts one row of one plane into the bitmap row: 16-bit samples keep their high (first) byte; planes
// of colour go to red, green and blue in turn, and CMYK's black then scales them.
void PutPlaneRow(const TPsd& p, uint16_t plane, const uint8_t* samples, size_t rowBytes, uint8_t* row) {
  if (p.depth == 1) {
    std::copy_n(samples, rowBytes, row);
    return;
  }
  const size_t step = p.depth / 8;
  if (PlanesOf(p) == 1) {
    for (uint32_t x = 0; x < p.width; ++x) row[x] = samples[x * step];
  } else if (plane < 3) {
    for (uint32_t x = 0; x < p.width; ++x) row[3 * x + 2 - plane] = samples[x * step];
  } else {
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t k = samples[x * step];
      for (uint8_t* c = row + 3 * x; c != row + 3 * x + 3; ++c) *c = static_cast<uint8_t>((*c * k + 127) / 255);
    }
  }
}

// Plane by plane straight into the bitmap, so that no more than a row is held beside it.
int32_t DecodePixels(const TPlaneRows& rows, const TPsd& p, TBitmap& out) {
  std::vector<uint8_t> unpacked(rows.counts != nullptr ? rows.rowBytes : 0);
  const uint8_t* next = rows.first;
  for (uint16_t plane = 0; plane < rows.planes; ++plane) {
    for (uint32_t y = 0; y < p.height; ++y, next += rows.counts == nullptr ? rows.rowBytes : 0) {
      if (!DecodeGoesOn(uint64_t{plane} * p.height + y, uint64_t{rows.planes} * p.height)) return kNo;
      const uint8_t* samples = next;
      if (rows.counts != nullptr) {
        TByteReader row(next, rows.CountOf(size_t{plane} * p.height + y));
        if (!UnpackBits(row, unpacked.data(), rows.rowBytes)) return BadData();
        next += row.Size();
        samples = unpacked.data();
      }
      PutPlaneRow(p, plane, samples, rows.rowBytes, RowOf(out, y));
    }
  }
  return kOk;
}

// The mode an image is written in, and the bitmap converted for it when its depth does not fit.
uint16_t ModeFor(const TBitmap& bitmap) {
  if (!IsPaletted(bitmap.bitsPerPixel)) return kModeRgb;
  if (bitmap.bitsPerPixel == 1 && bitmap.colourCount <= 2) {
    const RGBQUAD& a = bitmap.palette[0];
    const RGBQUAD& b = bitmap.palette[1];
    const bool whiteBlack = a.rgbRed == 255 && a.rgbGreen == 255 && a.rgbBlue == 255 && b.rgbRed == 0 && b.rgbGreen == 0 && b.rgbBlue == 0;
    const bool blackWhite = a.rgbRed == 0 && a.rgbGreen == 0 && a.rgbBlue == 0 && b.rgbRed == 255 && b.rgbGreen == 255 && b.rgbBlue == 255;
    if (whiteBlack || blackWhite) return kModeBitmap;
  }
  return bitmap.bitsPerPixel == 8 && HasGreyPalette(bitmap) ? kModeGrey : kModeIndexed;
}

} // namespace

int32_t DecodePsd(const uint8_t* data, size_t size, TBitmap* out) {
  *out = EmptyBitmap();
  TPsd p;
  TPlaneRows rows;
  int32_t code = ReadPicture(data, size, p, rows, nullptr);
  if (code != kOk) return code;
  const uint32_t depth = BitmapDepth(p);
  RGBQUAD palette[256] = {};
  if (p.mode == kModeBitmap) palette[0] = RGBQUAD{255, 255, 255, 0};
  const RGBQUAD* entries = p.mode == kModeIndexed ? p.palette : p.mode == kModeBitmap ? palette : nullptr;
  code = AllocBitmap(out, p.width, p.height, depth, entries);
  if (code != kOk) return code;
  out->xDpi = p.xDpi, out->yDpi = p.yDpi;
  code = AnswerOnOutOfMemory(kOutOfMemory, [&] { return DecodePixels(rows, p, *out); });
  if (code != kOk) FreeBitmap(out);
  return code;
}

int32_t PingPsd(const uint8_t* data, size_t size, TImageInfo* info) {
  TPsd p;
  TPlaneRows rows;
  const int32_t code = ReadPicture(data, size, p, rows, info);
  if (code == kOk) *info = TImageInfo{p.width, p.height, BitmapDepth(p), p.xDpi, p.yDpi};
  return code;
}

int32_t EncodePsd(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const uint16_t mode = ModeFor(bitmap);
    const uint16_t planes = mode == kModeRgb ? 3 : 1;
    const size_t rowBytes = mode == kModeBitmap ? (size_t{bitmap.width} + 7) / 8 : bitmap.width;
    // Bitmap mode stores 1 for black: invert when index 0 is black.
    const bool invert = mode == kModeBitmap && bitmap.palette[0].rgbRed == 0;
    std::vector<uint8_t> packed, row(rowBytes);
    std::vector<uint16_t> counts;
    for (uint16_t plane = 0; plane < planes; ++plane) {
      for (uint32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* in = RowOf(bitmap, y);
        for (uint32_t x = 0; x < bitmap.width && mode != kModeBitmap; ++x) {
          if (mode == kModeRgb) {
            const RGBQUAD c = PixelAt(bitmap, in, x);
            row[x] = plane == 0 ? c.rgbRed : plane == 1 ? c.rgbGreen : c.rgbBlue;
          } else {
            row[x] = static_cast<uint8_t>(IndexAt(in, x, bitmap.bitsPerPixel));
          }
        }
        if (mode == kModeBitmap) {
          for (size_t k = 0; k < rowBytes; ++k) row[k] = invert ? static_cast<uint8_t>(~in[k]) : in[k];
        }
        const size_t before = packed.size();
        PackBits(row.data(), rowBytes, packed);
        if (packed.size() - before > 0xFFFF) return kFailed;
        counts.push_back(static_cast<uint16_t>(packed.size() - before));
      }
    }
    TSinkWriter w(sink);
    w.Bytes("8BPS", 4), w.U16BE(1), w.Zeros(6), w.U16BE(planes), w.U32BE(bitmap.height), w.U32BE(bitmap.width);
    w.U16BE(mode == kModeBitmap ? 1 : 8), w.U16BE(mode);
    if (mode == kModeIndexed) {
      w.U32BE(768);
      for (int c = 0; c < 3; ++c) {
        for (uint32_t i = 0; i < 256; ++i) {
          const RGBQUAD& e = bitmap.palette[i];
          w.U8(i < bitmap.colourCount ? (c == 0 ? e.rgbRed : c == 1 ? e.rgbGreen : e.rgbBlue) : 0);
        }
      }
    } else {
      w.U32BE(0);
    }
    w.U32BE(28); // one resource: the resolution, 16 bytes of data
    w.Bytes("8BIM", 4), w.U16BE(kResolutionResource), w.U16BE(0), w.U32BE(16);
    w.U32BE(std::min<uint32_t>(bitmap.xDpi, 65535) << 16), w.U16BE(1), w.U16BE(1), w.U32BE(std::min<uint32_t>(bitmap.yDpi, 65535) << 16), w.U16BE(1), w.U16BE(1);
    w.U32BE(0); // no layers
    w.U16BE(1);
    for (uint16_t count : counts) w.U16BE(count);
    w.Bytes(packed.data(), packed.size());
    return w.Flush() ? kOk : kFailed;
  });
}

} // namespace Imaging
