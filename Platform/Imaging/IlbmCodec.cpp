/*
 * Reads and writes pictures stored as bit planes, each row holding its planes one after another.
 * For reading, ReadChunks fills a TIlbm from the file and checks it; DecodeIlbm then completes the
 * palette, allocates the bitmap and has DecodeBody gather each pixel's bits from the planes,
 * through THamRow for hold-and-modify. PingIlbm stops after ReadChunks, so it judges a file by its
 * chunks and body size without unpacking rows. EncodeIlbm goes the other way, packing the whole
 * body in memory first because the chunk lengths in front of it depend on its size.
 */
#include "Imaging/IlbmCodec.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteIO.h"
#include "Imaging/DecodeProgress.h"
#include "Imaging/PackBits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Imaging {

using namespace Fundal;

namespace {

constexpr uint32_t kCamgHam = 0x800;
constexpr uint32_t kCamgHalfBrite = 0x80;

uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 | static_cast<uint32_t>(t[2]) << 8 | t[3];
}

// What the chunks said. `body` points into the caller's bytes, which must outlive this, and
// `colours` stays 0 where no CMAP gave a palette.
struct TIlbm {
  uint16_t width = 0, height = 0;
  uint8_t planes = 0, masking = 0, compression = 0;
  uint32_t camg = 0;
  RGBQUAD palette[256] = {};
  uint32_t colours = 0;
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
};

bool IsHam(const TIlbm& ilbm) { return (ilbm.camg & kCamgHam) != 0; }

// Rows are padded to 16 pixels: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes a plane.
size_t PlaneBytesOf(const TIlbm& ilbm) { return (size_t{ilbm.width} + 15) / 16 * 2; }
// A row of every plane, the mask plane included.
size_t RowBytesOf(const TIlbm& ilbm) { return PlaneBytesOf(ilbm) * (ilbm.planes + (ilbm.masking == 1 ? 1u : 0u)); }

uint32_t DepthOf(const TIlbm& ilbm) {
  if (IsHam(ilbm)) return 24;
  return ilbm.planes == 1 ? 1 : ilbm.planes <= 4 ? 4 : ilbm.planes <= 8 ? 8 : 24;
}

// The chunks of a picture the bitmap can take: kDamaged (with the declared size in `info`, when
// given) where the body cannot hold its rows, kFailed past the bitmap's limits.
int32_t ReadChunks(const uint8_t* data, size_t size, TIlbm& ilbm, TImageInfo* info) {
  TByteReader r(data, size);
  uint32_t form = 0, length = 0, type = 0;
  if (!r.U32BE(form) || form != Tag("FORM") || !r.U32BE(length) || !r.U32BE(type) || type != Tag("ILBM")) return BadData();
  // The FORM length counts the four type bytes just read. Bytes behind the FORM are ignored.
  if (length < 4 || length - 4 > r.Left()) return BadData();
  TByteReader chunks(r.Here(), length - 4);
  bool header = false;
  while (chunks.Left() > 0) {
    uint32_t id = 0, bytes = 0;
    if (!chunks.U32BE(id) || !chunks.U32BE(bytes) || !chunks.Has(bytes)) return BadData();
    TByteReader c(chunks.Here(), bytes);
    if (id == Tag("BMHD")) {
      uint16_t value = 0;
      // With 20 bytes assured the reads below cannot run out, so their answers are not tested.
      if (bytes < 20) return BadData();
      c.U16BE(ilbm.width), c.U16BE(ilbm.height), c.U16BE(value), c.U16BE(value);
      c.U8(ilbm.planes), c.U8(ilbm.masking), c.U8(ilbm.compression);
      header = true;
    } else if (id == Tag("CMAP")) {
      ilbm.colours = std::min<uint32_t>(bytes / 3, 256);
      for (uint32_t i = 0; i < ilbm.colours; ++i) {
        uint8_t rgb[3] = {};
        c.Bytes(rgb, 3);
        ilbm.palette[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
      }
    } else if (id == Tag("CAMG") && bytes >= 4) {
      c.U32BE(ilbm.camg);
    } else if (id == Tag("BODY")) {
      ilbm.body = chunks.Here();
      ilbm.bodySize = bytes;
    }
    // Steps from the chunk's start, however much `c` read of it; ids not named above are passed
    // over this way.
    chunks.Skip(bytes);
    // Odd chunks carry a pad byte outside their length; a last chunk without one is accepted.
    if ((bytes & 1) != 0 && chunks.Left() > 0) chunks.Skip(1);
  }
  // Tested after the walk, so BMHD, CMAP, CAMG and BODY may come in any order; a repeated one
  // replaces the earlier.
  if (!header || ilbm.body == nullptr) return BadData();
  // Hold-and-modify keeps two planes for the code and at least one for the value.
  const bool planesOk = IsHam(ilbm) ? ilbm.planes >= 3 && ilbm.planes <= 8 : (ilbm.planes >= 1 && ilbm.planes <= 8) || ilbm.planes == 24;
  if (!planesOk || ilbm.compression > 1 || ilbm.masking > 3) return BadData();
  if (ilbm.width == 0 || ilbm.height == 0) return BadData();
  // Every row must be there before anything is allocated: raw rows whole, ByteRun1 rows each in at
  // least the bytes that can unpack to a whole row.
  const uint64_t rowBytes = RowBytesOf(ilbm);
  const uint64_t bodyBytes = ilbm.compression == 0 ? rowBytes : PackedBytesAtLeast(rowBytes);
  // Needs 64 bits: 65535 rows of 204800 bytes (65535 pixels, 24 planes and a mask) pass 13
  // billion.
  if (bodyBytes * ilbm.height > ilbm.bodySize) return Damaged(ilbm.width, ilbm.height, info);
  return FitsLimits(ilbm.width, ilbm.height, DepthOf(ilbm)) ? kOk : BadData();
}

void FinishPalette(TIlbm& ilbm, uint32_t depth) {
  const uint32_t entries = 1u << std::min<uint32_t>(ilbm.planes, 8);
  if (ilbm.colours == 0) {
    RGBQUAD ramp[256];
    GreyPalette(depth, ramp);
    std::copy_n(ramp, 256, ilbm.palette);
    ilbm.colours = 1u << depth;
    return;
  }
  if ((ilbm.camg & kCamgHalfBrite) != 0 && ilbm.planes == 6) {
    // Index 32 + i shows entry i at half strength: red 255 in entry 3 gives red 127 in entry 35.
    for (uint32_t i = 0; i < 32; ++i) {
      const RGBQUAD& c = ilbm.palette[i];
      ilbm.palette[32 + i] = RGBQUAD{static_cast<uint8_t>(c.rgbBlue / 2), static_cast<uint8_t>(c.rgbGreen / 2),
                                     static_cast<uint8_t>(c.rgbRed / 2), 0};
    }
    ilbm.colours = 64;
  }
  // A CMAP may hold more than the planes can address: 32 colours with four planes leave 16.
  ilbm.colours = std::min(ilbm.colours, entries);
}

// Hold-and-modify: the top two planes say whether the value below them picks a palette entry (0) or
// replaces the high bits of the blue (1), red (2) or green (3) of the pixel to the left, keeping its low
// bits as the Amiga's 8-bit chip sets do; each row starts from entry 0. Without a CMAP the entries are
// greys.
class THamRow {
public:
  // Only hold-and-modify images (3 to 8 planes) put pixels through here.
  explicit THamRow(const TIlbm& ilbm)
      : ilbm_(ilbm), valueBits_(std::clamp<uint32_t>(ilbm.planes, 3, 8) - 2u), maxValue_((1u << valueBits_) - 1) {}
  void Start() { pixel_ = Entry(0); }
  // Writes the pixel of `code` as BGR at `target`.
  void Put(uint32_t code, uint8_t* target) {
    // The code's two plane bits lie above the value: with six planes, 0x2A is 2 (red) over the
    // value 10.
    const uint32_t value = code & maxValue_;
    switch (code >> valueBits_) {
      case 0: pixel_ = Entry(value); break;
      case 1: pixel_.rgbBlue = Modified(pixel_.rgbBlue, value); break;
      case 2: pixel_.rgbRed = Modified(pixel_.rgbRed, value); break;
      default: pixel_.rgbGreen = Modified(pixel_.rgbGreen, value); break;
    }
    target[0] = pixel_.rgbBlue, target[1] = pixel_.rgbGreen, target[2] = pixel_.rgbRed;
  }

private:
  uint8_t Modified(uint8_t channel, uint32_t value) const {
    // With six planes, value 10 on a channel of 0x37 gives 0xA7: the new high four bits over the
    // old low four.
    const uint32_t lowBits = 8 - valueBits_;
    return static_cast<uint8_t>(value << lowBits | (channel & ((1u << lowBits) - 1)));
  }
  // Rounded to the nearest grey: with eight planes, 10 of 63 gives (2550 + 31) / 63 = 40.
  uint8_t Scaled(uint32_t value) const { return static_cast<uint8_t>((value * 255 + maxValue_ / 2) / maxValue_); }
  RGBQUAD Entry(uint32_t index) const {
    if (ilbm_.colours == 0) return RGBQUAD{Scaled(index), Scaled(index), Scaled(index), 0};
    return index < ilbm_.colours ? ilbm_.palette[index] : RGBQUAD{};
  }
  const TIlbm& ilbm_;
  uint32_t valueBits_;
  uint32_t maxValue_;
  RGBQUAD pixel_{};
};

int32_t DecodeBody(const TIlbm& ilbm, TBitmap& out) {
  const size_t planeBytes = PlaneBytesOf(ilbm);
  std::vector<uint8_t> row(RowBytesOf(ilbm));
  TByteReader body(ilbm.body, ilbm.bodySize);
  THamRow ham(ilbm);
  for (uint32_t y = 0; y < ilbm.height; ++y) {
    // Asked before each row; kNo makes DecodeIlbm free the bitmap.
    if (!DecodeGoesOn(y, ilbm.height)) return kNo;
    const bool ok = ilbm.compression == 1 ? UnpackBits(body, row.data(), row.size()) : body.Bytes(row.data(), row.size());
    if (!ok) return BadData();
    uint8_t* target = RowOf(out, y);
    ham.Start();
    for (uint32_t x = 0; x < ilbm.width; ++x) {
      uint32_t value = 0;
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      // Plane p gives bit p, and a byte's top bit is its leftmost pixel: x = 10 is bit 0x20 of
      // byte 1. A mask plane lies behind these planes in the row and is not visited.
      for (uint32_t p = 0; p < ilbm.planes; ++p) {
        if ((row[p * planeBytes + x / 8] & bit) != 0) value |= 1u << p;
      }
      if (IsHam(ilbm)) {
        ham.Put(value, target + 3 * x);
      } else if (out.bitsPerPixel == 24) {
        // Planes 0 to 7 are red, 8 to 15 green, 16 to 23 blue; the bitmap wants blue first.
        target[3 * x] = static_cast<uint8_t>(value >> 16), target[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        target[3 * x + 2] = static_cast<uint8_t>(value);
      } else {
        SetIndexAt(target, x, out.bitsPerPixel, value);
      }
    }
  }
  return kOk;
}

} // namespace

int32_t DecodeIlbm(const uint8_t* data, size_t size, TBitmap* out) {
  *out = EmptyBitmap();
  TIlbm ilbm;
  int32_t code = ReadChunks(data, size, ilbm, nullptr);
  if (code != kOk) return code;
  const uint32_t depth = DepthOf(ilbm);
  // Hold-and-modify has depth 24 and passes this by, so THamRow still sees `colours` as 0 without
  // a CMAP.
  if (depth <= 8) FinishPalette(ilbm, depth);
  code = AllocBitmap(out, ilbm.width, ilbm.height, depth, depth <= 8 ? ilbm.palette : nullptr);
  if (code != kOk) return code;
  if (depth <= 8) out->colourCount = std::max<uint32_t>(ilbm.colours, 1);
  code = AnswerOnOutOfMemory(kOutOfMemory, [&] { return DecodeBody(ilbm, *out); });
  if (code != kOk) FreeBitmap(out);
  return code;
}

int32_t PingIlbm(const uint8_t* data, size_t size, TImageInfo* info) {
  TIlbm ilbm;
  const int32_t code = ReadChunks(data, size, ilbm, info);
  if (code == kOk) *info = TImageInfo{ilbm.width, ilbm.height, DepthOf(ilbm), kDefaultDpi, kDefaultDpi};
  return code;
}

int32_t EncodeIlbm(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const bool paletted = IsPaletted(bitmap.bitsPerPixel);
    const uint32_t planes = paletted ? bitmap.bitsPerPixel : 24;
    const size_t planeBytes = (size_t{bitmap.width} + 15) / 16 * 2;
    std::vector<uint8_t> body, row(planeBytes * planes);
    for (uint32_t y = 0; y < bitmap.height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* in = RowOf(bitmap, y);
      for (uint32_t x = 0; x < bitmap.width; ++x) {
        uint32_t value = 0;
        if (paletted) {
          value = IndexAt(in, x, bitmap.bitsPerPixel);
        } else {
          const RGBQUAD c = PixelAt(bitmap, in, x);
          // Red in the low byte puts it in planes 0 to 7, where DecodeBody looks for it.
          value = c.rgbRed | static_cast<uint32_t>(c.rgbGreen) << 8 | static_cast<uint32_t>(c.rgbBlue) << 16;
        }
        for (uint32_t p = 0; p < planes; ++p) {
          if ((value >> p & 1) != 0) row[p * planeBytes + x / 8] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
      }
      // Each plane is packed by its own call, so no run crosses from one plane into the next.
      for (uint32_t p = 0; p < planes; ++p) PackBits(row.data() + p * planeBytes, planeBytes, body);
    }
    const uint32_t entries = paletted ? 1u << planes : 0;
    const uint32_t cmapBytes = 3 * entries;
    const uint64_t bodyPadded = body.size() + (body.size() & 1);
    // Counts the type, then each chunk with its 8-byte head and pad: a 4-bit image gives 4 + 28 +
    // 56 + 8 = 96 plus the body.
    const uint64_t formLength = 4 + (8 + 20) + (paletted ? 8 + cmapBytes + (cmapBytes & 1) : 0) + 8 + bodyPadded;
    if (formLength > UINT32_MAX) return kFailed;
    TSinkWriter w(sink);
    w.Bytes("FORM", 4), w.U32BE(static_cast<uint32_t>(formLength)), w.Bytes("ILBM", 4);
    w.Bytes("BMHD", 4), w.U32BE(20), w.U16BE(bitmap.width), w.U16BE(bitmap.height), w.U16BE(0), w.U16BE(0);
    w.U8(planes), w.U8(0), w.U8(1), w.U8(0), w.U16BE(0), w.U8(1), w.U8(1), w.U16BE(bitmap.width), w.U16BE(bitmap.height);
    if (paletted) {
      w.Bytes("CMAP", 4), w.U32BE(cmapBytes);
      for (uint32_t i = 0; i < entries; ++i) w.U8(bitmap.palette[i].rgbRed), w.U8(bitmap.palette[i].rgbGreen), w.U8(bitmap.palette[i].rgbBlue);
      if ((cmapBytes & 1) != 0) w.U8(0);
    }
    // The chunk states its length without the pad byte, while formLength has counted it.
    w.Bytes("BODY", 4), w.U32BE(static_cast<uint32_t>(body.size())), w.Bytes(body.data(), body.size());
    if ((body.size() & 1) != 0) w.U8(0);
    return w.Flush() ? kOk : kFailed;
  });
}

} // namespace Imaging
