/*
 * Two writers turn a bitmap into run-length coded CUT or WPG bytes on a sink. Both refuse an empty
 * bitmap, convert the depth through TDepthView where the format needs it, then pack row by row
 * into a vector and write little-endian fields through TSinkWriter. The packed bytes are gathered
 * before they are written because their length goes ahead of them: per row in CUT, for the whole
 * picture in WPG. Neither writer checks single writes; the answer rests on the final Flush.
 */
#include "Imaging/LegacyWriters.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteIO.h"
#include "Imaging/Convert.h"

#include <algorithm>
#include <vector>

namespace Imaging {

using namespace Fundal;

namespace {

// Owns a converted copy when one was needed; else refers to the original.
class TDepthView {
public:
  // Keeps a pointer to the caller's bitmap, which must outlive the view.
  TDepthView(const TBitmap& bitmap) : bitmap_(&bitmap) {}
  ~TDepthView() { FreeBitmap(&converted_); }
  int32_t ToGrey() { return Take(ConvertToGrey8(*bitmap_, &converted_)); }
  int32_t ToDepth(uint32_t bitsPerPixel) { return Take(ConvertBitmap(*bitmap_, bitsPerPixel, false, &converted_)); }
  const TBitmap& Get() const { return *bitmap_; }

private:
  // A failed conversion leaves the view on the original. After a success the source is converted_
  // itself, so a view converts at most once.
  int32_t Take(int32_t code) {
    if (code == kOk) bitmap_ = &converted_;
    return code;
  }
  const TBitmap* bitmap_;
  TBitmap converted_ = EmptyBitmap();
};

// Dr Halo rows: runs of 3 or more equal bytes as 0x80 | n, literals up to 127 bytes.
void CutRow(const uint8_t* in, uint32_t width, std::vector<uint8_t>& out) {
  uint32_t i = 0;
  while (i < width) {
    uint32_t run = 1;
    while (i + run < width && run < 127 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(0x80 | run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // No run of three starts at i here, so n ends at 1 or more and a count cannot be mistaken for
    // the closing zero.
    uint32_t n = 0;
    while (i + n < width && n < 127 && !(i + n + 2 < width && in[i + n] == in[i + n + 1] && in[i + n] == in[i + n + 2])) ++n;
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), in + i, in + i + n);
    i += n;
  }
  out.push_back(0);
}

// WordPerfect rows: 0x80 | n repeats the next byte n times, n copies n bytes (1 <= n <= 127).
void WpgRow(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < size) {
    size_t run = 1;
    while (i + run < size && run < 127 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(0x80 | run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    size_t n = 1;
    while (i + n < size && n < 127 && !(i + n + 1 < size && in[i + n] == in[i + n + 1])) ++n;
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), in + i, in + i + n);
    i += n;
  }
}

// A record length in WordPerfect's variable form.
void WpgLength(TSinkWriter& w, uint64_t length) {
  if (length < 0xFF) {
    w.U8(static_cast<uint32_t>(length));
  } else if (length < 0x8000) {
    w.U8(0xFF), w.U16LE(static_cast<uint32_t>(length));
  } else {
    w.U8(0xFF), w.U16LE(static_cast<uint32_t>(0x8000 | (length >> 16))), w.U16LE(static_cast<uint32_t>(length & 0xFFFF));
  }
}

// Judges the pixels' colours, so a coloured palette entry that no pixel uses does not count.
bool HasOnlyGreys(const TBitmap& bitmap) {
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const uint8_t* row = RowOf(bitmap, y);
    for (uint32_t x = 0; x < bitmap.width; ++x) {
      const RGBQUAD c = PixelAt(bitmap, row, x);
      if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
    }
  }
  return true;
}

} // namespace

int32_t EncodeCut(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  // Tested before the conversion, which would turn colours into greys unnoticed.
  if (!HasOnlyGreys(bitmap)) return kNotImplemented;
  TDepthView view(bitmap);
  if (!HasGreyPalette(bitmap) || bitmap.bitsPerPixel != 8) {
    const int32_t code = view.ToGrey();
    if (code != kOk) return code;
  }
  const TBitmap& grey = view.Get();
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    TSinkWriter w(sink);
    w.U16LE(grey.width), w.U16LE(grey.height), w.U16LE(0);
    std::vector<uint8_t> row;
    for (uint32_t y = 0; y < grey.height; ++y) {
      row.clear();
      CutRow(RowOf(grey, y), grey.width, row);
      // The row's length field has 16 bits. Literals add a count per 127 bytes and the row a
      // closing zero, so a row narrower than 65535 can still exceed it.
      if (row.size() > 0xFFFF) return kFailed;
      w.U16LE(static_cast<uint32_t>(row.size())), w.Bytes(row.data(), row.size());
    }
    return w.Flush() ? kOk : kFailed;
  });
}

int32_t EncodeWpg(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  TDepthView view(bitmap);
  // Readers take a one-bit WPG bitmap as black and white whatever its colour map.
  const bool blackWhite = bitmap.bitsPerPixel == 1 && HasGreyPalette(bitmap);
  if (!IsPaletted(bitmap.bitsPerPixel) || (bitmap.bitsPerPixel == 1 && !blackWhite)) {
    // A coloured one-bit picture goes to 4 bits to keep its colours, one without a palette to 8.
    const int32_t code = view.ToDepth(IsPaletted(bitmap.bitsPerPixel) ? 4 : 8);
    if (code != kOk) return code;
  }
  const TBitmap& image = view.Get();
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    // Rounded up to whole bytes: 3 pixels at 4 bits take 2.
    const size_t rowBytes = (size_t{image.width} * image.bitsPerPixel + 7) / 8;
    std::vector<uint8_t> data;
    for (uint32_t y = 0; y < image.height; ++y) WpgRow(RowOf(image, y), rowBytes, data);
    const uint32_t entries = 1u << image.bitsPerPixel;
    const auto units = [](uint32_t pixels, uint32_t dpi) {
      // Size in 1200ths of an inch: 300 pixels at 100 dpi give 3600. The product is 64-bit so it
      // cannot wrap, a zero dpi counts as 1, and the result is capped to its 16-bit field.
      return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{pixels} * 1200 / std::max<uint32_t>(dpi, 1), 0xFFFF));
    };
    TSinkWriter w(sink);
    // The 16 is the size of this header, where the first record starts.
    w.U8(0xFF), w.Bytes("WPC", 3), w.U32LE(16), w.U8(1), w.U8(0x16), w.U8(1), w.U8(0), w.U16LE(0), w.U16LE(0);
    w.U8(0x0F), WpgLength(w, 6), w.U8(1), w.U8(0), w.U16LE(units(image.width, image.xDpi)), w.U16LE(units(image.height, image.yDpi));
    w.U8(0x0E), WpgLength(w, 4 + 3 * uint64_t{entries}), w.U16LE(0), w.U16LE(entries);
    for (uint32_t i = 0; i < entries; ++i) w.U8(image.palette[i].rgbRed), w.U8(image.palette[i].rgbGreen), w.U8(image.palette[i].rgbBlue);
    // The 10 counts the five 16-bit fields ahead of the packed rows.
    w.U8(0x0B), WpgLength(w, 10 + uint64_t{data.size()});
    w.U16LE(image.width), w.U16LE(image.height), w.U16LE(image.bitsPerPixel);
    w.U16LE(std::min<uint32_t>(image.xDpi, 0xFFFF)), w.U16LE(std::min<uint32_t>(image.yDpi, 0xFFFF));
    w.Bytes(data.data(), data.size());
    w.U8(0x10), WpgLength(w, 0);
    return w.Flush() ? kOk : kFailed;
  });
}

} // namespace Imaging
