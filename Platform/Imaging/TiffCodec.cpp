#include "Imaging/TiffCodec.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/DecodeProgress.h"
#include "Imaging/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <tiffio.h>

namespace Imaging {

using namespace Fundal;

namespace {

struct TBitOrdering;

// libtiff's view of a file. Reading serves `data` (and maps it, so uncompressed strips and tiles are
// taken from it in place); writing goes to `sink` at libtiff's positions where the sink allows that,
// else it grows `written`, which the caller then appends to its sink.
struct TMemoryFile {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t>* written = nullptr;
  TByteSink* sink = nullptr;
  uint64_t sinkEnd = 0; // bytes the sink holds
  uint64_t pos = 0;
  // Reading a file whose bits are put in order as libtiff reads them; null for others.
  TBitOrdering* ordering = nullptr;
};

// Bits stored low bit first (FillOrder 2) libtiff reverses when it takes a strip, all of it at once: the
// first row of a strip of the whole picture waited, with no report and no stop, for the whole strip.
// Here they are put in order instead as libtiff reads the strip, a band at a time, with the decode's
// reports between bands (half of its share; its rows the other half), and libtiff, unmapped, is told
// they are stored high bit first.
struct TBitOrdering {
  std::vector<std::pair<uint64_t, uint64_t>> strips; // the strips' bytes in the file, sorted and joined
  uint64_t total = 0;                                 // their count
  uint64_t done = 0;                                  // put in order so far
  TDecodeParts* parts = nullptr;
  bool stopped = false;                               // by the decode's observer: reads answer nothing more
};

constexpr uint64_t kOrderBandBytes = 128 * 1024;
constexpr uint32_t kOrderPart = 0, kRowsPart = 1;

// Reverses the bits of the bytes of `bytes` (the file's from `at` on, `size` of them) that lie in a
// strip; answers how many they are.
uint64_t PutInOrder(const TBitOrdering& ordering, uint64_t at, uint8_t* bytes, uint64_t size) {
  const auto& strips = ordering.strips;
  auto strip = std::upper_bound(strips.begin(), strips.end(), at,
                                [](uint64_t offset, const auto& range) { return offset < range.second; });
  uint64_t reversed = 0;
  for (; strip != strips.end() && strip->first < at + size; ++strip) {
    const uint64_t from = std::max(strip->first, at), to = std::min(strip->second, at + size);
    TIFFReverseBits(bytes + (from - at), static_cast<tmsize_t>(to - from));
    reversed += to - from;
  }
  return reversed;
}

// A read of `n` bytes of a file whose bits are put in order, band by band after a report each; a stop
// ends it short, which libtiff takes for a failed read.
tmsize_t ReadInOrder(TMemoryFile& f, uint8_t* buffer, uint64_t n) {
  TBitOrdering& ordering = *f.ordering;
  uint64_t copied = 0;
  while (copied < n && !ordering.stopped) {
    ordering.stopped = !ordering.parts->Report(kOrderPart, ordering.done, ordering.total);
    if (ordering.stopped) break;
    const uint64_t band = std::min(kOrderBandBytes, n - copied), at = f.pos + copied;
    std::memcpy(buffer + copied, f.data + at, band);
    ordering.done += PutInOrder(ordering, at, buffer + copied, band);
    copied += band;
  }
  f.pos += copied;
  return static_cast<tmsize_t>(copied);
}

uint64_t SizeOf(const TMemoryFile& f) { return f.sink != nullptr ? f.sinkEnd : f.written != nullptr ? f.written->size() : f.size; }

extern "C" tmsize_t MemRead(thandle_t handle, void* buffer, tmsize_t n) {
  auto* f = static_cast<TMemoryFile*>(handle);
  const uint64_t size = SizeOf(*f);
  const uint8_t* data = f->written != nullptr ? f->written->data() : f->data;
  if (n < 0 || f->pos >= size || data == nullptr) return 0;
  const auto take = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), size - f->pos));
  if (f->ordering != nullptr) return ReadInOrder(*f, static_cast<uint8_t*>(buffer), take);
  std::memcpy(buffer, data + f->pos, take);
  f->pos += take;
  return static_cast<tmsize_t>(take);
}

extern "C" tmsize_t MemWrite(thandle_t handle, void* buffer, tmsize_t n) {
  auto* f = static_cast<TMemoryFile*>(handle);
  if (n < 0) return -1;
  const uint64_t end = f->pos + static_cast<uint64_t>(n);
  if (f->sink != nullptr) {
    if (!f->sink->WriteAt(f->pos, buffer, static_cast<size_t>(n))) return -1;
    f->pos = end;
    f->sinkEnd = std::max(f->sinkEnd, end);
    return n;
  }
  if (f->written == nullptr) return -1;
  try {
    if (end > f->written->size()) f->written->resize(end);
  } catch (...) {
    return -1;
  }
  std::memcpy(f->written->data() + f->pos, buffer, static_cast<size_t>(n));
  f->pos = end;
  return n;
}

extern "C" toff_t MemSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<TMemoryFile*>(handle);
  const uint64_t size = SizeOf(*f);
  uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? size : 0;
  f->pos = base + offset;
  return f->pos;
}

extern "C" int MemClose(thandle_t) { return 0; }
extern "C" toff_t MemSize(thandle_t handle) { return SizeOf(*static_cast<TMemoryFile*>(handle)); }
// Mapped, libtiff takes strips and tiles from the buffer in place; unmapped, it refuses uncompressed
// tiles whose stored byte count differs from its own reckoning ("Invalid tile byte count"), as in
// tiled files of tiffcp.
extern "C" int MemMap(thandle_t handle, void** base, toff_t* size) {
  auto* f = static_cast<TMemoryFile*>(handle);
  if (f->data == nullptr || f->sink != nullptr || f->written != nullptr || f->ordering != nullptr) return 0;
  *base = const_cast<uint8_t*>(f->data);
  *size = f->size;
  return 1;
}
extern "C" void MemUnmap(thandle_t, void*, toff_t) {}

extern "C" int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// The most bytes one byte of a code can give: its best case, which no real file passes.
constexpr uint64_t kPackBitsRatio = 64;   // two bytes repeat a byte 128 times
constexpr uint64_t kLzwRatio = 4096;      // a code of at least 9 bits stands for fewer than 4,096 bytes
constexpr uint64_t kDeflateRatio = 1032;  // 258 bytes from a length and a distance of a bit each
// The codes libtiff may have besides (Zstandard, LZMA, WebP, LERC, JBIG...): a strip or tile of one flat
// colour packs to a few bytes in each, Zstandard's 128 KiB blocks to 4; this is four times that.
constexpr uint64_t kOtherRatio = uint64_t{1} << 17;

uint64_t BestRatio(uint16_t compression, uint64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return kPackBitsRatio;
    case COMPRESSION_LZW: return kLzwRatio;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return kDeflateRatio;
    // Group 4 codes a row like the one above it in one bit.
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return std::max<uint64_t>(8 * rowBytes, 1);
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG: return kJpegSamplesPerByte;
    default: return kOtherRatio;
  }
}

// Reading, no single block of libtiff's larger than the file could decode to, nor than twice the
// largest bitmap; writing, the bitmap's bound alone.
TTiffPtr Open(TMemoryFile& file, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
  uint64_t largest = std::min<uint64_t>(PixelByteLimit() * 2, INT64_MAX);
  if (file.data != nullptr) largest = std::min(largest, std::max<uint64_t>(file.size, 1) * kOtherRatio);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(largest));
  TIFF* tiff = TIFFClientOpenExt("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap, options);
  TIFFOpenOptionsFree(options);
  if (tiff != nullptr && file.ordering != nullptr) TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  return TTiffPtr(tiff);
}

struct TTiffShape {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint32_t xDpi = kDefaultDpi, yDpi = kDefaultDpi;
  bool tiled = false;
  uint32_t tileWidth = 0, tileLength = 0;
};

uint32_t DpiFrom(float resolution, uint16_t unit) {
  if (!(resolution > 0) || !(resolution < 1e9f)) return kDefaultDpi;
  const double dpi = unit == RESUNIT_CENTIMETER ? resolution * 2.54 : resolution;
  return unit == RESUNIT_NONE ? kDefaultDpi : static_cast<uint32_t>(std::max<long>(std::lround(dpi), 1));
}

TTiffShape ShapeOf(TIFF* tiff) {
  TTiffShape s;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &s.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &s.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &s.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &s.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &s.orientation);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &s.compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &s.fillOrder);
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &s.photometric) == 0) {
    s.photometric = s.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  s.tiled = TIFFIsTiled(tiff) != 0;
  if (s.tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &s.tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &s.tileLength);
  }
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 0) s.xDpi = DpiFrom(x, unit);
  if (TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 0) s.yDpi = DpiFrom(y, unit);
  return s;
}

// Whether the readers take the samples the header declares: 1 to kMaxChannels of 1, 2, 4, 8 or 16 bits.
bool TakesSamples(const TTiffShape& s) {
  const bool bitsOk = s.bits == 1 || s.bits == 2 || s.bits == 4 || s.bits == 8 || s.bits == 16;
  return bitsOk && s.samples != 0 && s.samples <= kMaxChannels;
}

// Whether the strips or tiles hold the image the header declares: kOk, kDamaged (with the declared
// size in `info`, when given) where the bytes each declares, cut at the file's end, times the best
// ratio of the image's code cannot cover all they decode to and the one block a read of one asks for,
// kFailed for a layout of nothing.
int32_t HoldsImage(TIFF* tiff, const TTiffShape& s, uint64_t fileSize, TImageInfo* info) {
  if (s.samples == 0 || s.width == 0 || s.height == 0) return BadData();
  const uint32_t chunks = s.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  const uint64_t chunkBytes = s.tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
  const uint64_t rowBytes = s.tiled ? TIFFTileRowSize64(tiff) : TIFFScanlineSize64(tiff);
  if (chunks == 0 || chunkBytes == 0 || rowBytes == 0) return BadData();
  const uint64_t planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples : 1;
  // Sizes past the limits go on counting at the largest value, so they stay more than any file holds.
  const auto times = [](uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; };
  const uint64_t decoded = s.tiled ? times(chunks, chunkBytes) : times(times(rowBytes, s.height), planes);
  uint64_t held = 0;
  for (uint32_t i = 0; i < chunks && held < fileSize; ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tiff, i);
    if (offset < fileSize) held += std::min<uint64_t>(TIFFGetStrileByteCount(tiff, i), fileSize - offset);
  }
  const uint64_t ratio = BestRatio(s.compression, rowBytes);
  const bool holds = DataCanHold(std::min(held, fileSize), ratio, std::max(decoded, chunkBytes));
  return holds ? kOk : Damaged(s.width, s.height, info);
}

// The bitmap depth a direct read gives, or 0 when the image goes through the RGBA reader.
uint32_t DirectDepth(const TTiffShape& s) {
  if (s.orientation != ORIENTATION_TOPLEFT) return 0;
  // Tiles must start on whole bytes (their width is a multiple of 16 in every writer that keeps the rule).
  if (s.tiled && (s.tileWidth == 0 || s.tileLength == 0 || uint64_t{s.tileWidth} * s.bits % 8 != 0)) return 0;
  const bool oneSample = s.samples == 1 && (s.bits == 1 || s.bits == 4 || s.bits == 8);
  const bool grey = s.photometric == PHOTOMETRIC_MINISBLACK || s.photometric == PHOTOMETRIC_MINISWHITE;
  if (oneSample && (grey || s.photometric == PHOTOMETRIC_PALETTE)) return s.bits;
  if (s.samples == 1 && s.bits == 16 && grey) return 8;
  // A bitmap's palette holds 256 colours: 16-bit indices (GraphicsMagick's palettes of more) are looked up.
  if (s.samples == 1 && s.bits == 16 && s.photometric == PHOTOMETRIC_PALETTE) return 24;
  const bool rgbBits = s.bits == 8 || s.bits == 16;
  if (s.photometric == PHOTOMETRIC_RGB && rgbBits && s.samples >= 3 && s.planar == PLANARCONFIG_CONTIG) return 24;
  return 0;
}

// The colour map of a paletted image, one entry for each index its samples can hold.
bool ReadColourMap(TIFF* tiff, const TTiffShape& s, RGBQUAD* colours) {
  const uint32_t entries = 1u << s.bits;
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b) == 0) return false;
  // Maps are 16 bits per channel; some writers put 8-bit values in them.
  bool eightBit = true;
  for (uint32_t i = 0; i < entries; ++i) eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
  const int shift = eightBit ? 0 : 8;
  for (uint32_t i = 0; i < entries; ++i) {
    colours[i] = RGBQUAD{static_cast<uint8_t>(b[i] >> shift), static_cast<uint8_t>(g[i] >> shift), static_cast<uint8_t>(r[i] >> shift), 0};
  }
  return true;
}

bool ReadPalette(TIFF* tiff, const TTiffShape& s, uint32_t depth, RGBQUAD* palette) {
  if (s.photometric == PHOTOMETRIC_PALETTE) return ReadColourMap(tiff, s, palette);
  GreyPalette(depth, palette);
  if (s.photometric == PHOTOMETRIC_MINISWHITE) std::reverse(palette, palette + (1u << depth));
  return true;
}

// How decoded rows become bitmap rows: the file's shape, the bitmap's depth and, for 16-bit palette
// indices, the colours they look up.
struct TRowCopy {
  const TTiffShape& s;
  uint32_t depth;
  const RGBQUAD* wideColours = nullptr;
};

// 16-bit samples (in the machine's order once libtiff has read them) keep their high byte, as libtiff's
// RGBA reader does; 16-bit indices give their colours.
void CopyRow16(const TRowCopy& c, const uint8_t* in, uint8_t* row, uint32_t x0, uint32_t columns) {
  const auto sample = [in](size_t i) {
    uint16_t v = 0;
    std::memcpy(&v, in + 2 * i, 2);
    return v;
  };
  const auto high = [&sample](size_t i) { return static_cast<uint8_t>(sample(i) >> 8); };
  uint8_t* out = row + 3 * size_t{x0};
  if (c.wideColours != nullptr) {
    for (uint32_t x = 0; x < columns; ++x) {
      const RGBQUAD& colour = c.wideColours[sample(x)];
      out[3 * x] = colour.rgbBlue, out[3 * x + 1] = colour.rgbGreen, out[3 * x + 2] = colour.rgbRed;
    }
  } else if (c.depth == 8) {
    for (uint32_t x = 0; x < columns; ++x) row[x0 + x] = high(x);
  } else {
    for (size_t x = 0, i = 0; x < columns; ++x, i += c.s.samples) out[3 * x] = high(i + 2), out[3 * x + 1] = high(i + 1), out[3 * x + 2] = high(i);
  }
}

// Copies `columns` pixels of one decoded row into the bitmap row from column x0 on (x0 * depth is a
// whole number of bytes): paletted rows as they are, RGB samples as BGR with extra samples dropped.
void CopyRow(const TRowCopy& c, const uint8_t* in, uint8_t* row, uint32_t x0, uint32_t columns) {
  if (c.s.bits == 16) {
    CopyRow16(c, in, row, x0, columns);
    return;
  }
  if (c.depth <= 8) {
    std::memcpy(row + size_t{x0} * c.depth / 8, in, (size_t{columns} * c.depth + 7) / 8);
    return;
  }
  uint8_t* out = row + 3 * size_t{x0};
  for (uint32_t x = 0; x < columns; ++x, in += c.s.samples) out[3 * x] = in[2], out[3 * x + 1] = in[1], out[3 * x + 2] = in[0];
}

using TTiffBuffer = std::unique_ptr<uint8_t, void (*)(void*)>;

TTiffBuffer TiffBuffer(tmsize_t bytes) { return TTiffBuffer(static_cast<uint8_t*>(_TIFFmalloc(bytes)), _TIFFfree); }

// Row by row, so that the progress of a strip of many rows shows too: GraphicsMagick writes the whole
// picture as one strip.
int32_t ReadStrips(TIFF* tiff, const TRowCopy& c, TBitmap* out) {
  const TTiffShape& s = c.s;
  const tmsize_t lineBytes = TIFFScanlineSize(tiff);
  const uint64_t fileStride = (uint64_t{s.width} * s.samples * s.bits + 7) / 8;
  if (lineBytes <= 0 || static_cast<uint64_t>(lineBytes) < fileStride) return BadData();
  TTiffBuffer line = TiffBuffer(lineBytes);
  if (!line) return kOutOfMemory;
  for (uint32_t y = 0; y < s.height; ++y) {
    if (!DecodeGoesOn(y, s.height)) return kNo;
    if (TIFFReadScanline(tiff, line.get(), y, 0) < 0) return BadData();
    CopyRow(c, line.get(), RowOf(*out, y), 0, s.width);
  }
  return kOk;
}

int32_t ReadTiles(TIFF* tiff, const TRowCopy& c, TBitmap* out) {
  const TTiffShape& s = c.s;
  const tmsize_t tileBytes = TIFFTileSize(tiff);
  const tmsize_t rowBytes = TIFFTileRowSize(tiff);
  const uint64_t neededRow = (uint64_t{s.tileWidth} * s.samples * s.bits + 7) / 8;
  if (tileBytes <= 0 || rowBytes <= 0 || static_cast<uint64_t>(rowBytes) < neededRow ||
      static_cast<uint64_t>(tileBytes) < static_cast<uint64_t>(rowBytes) * s.tileLength) {
    return BadData();
  }
  TTiffBuffer tile = TiffBuffer(tileBytes);
  if (!tile) return kOutOfMemory;
  for (uint32_t y0 = 0; y0 < s.height; y0 += std::min(s.tileLength, s.height - y0)) {
    if (!DecodeGoesOn(y0, s.height)) return kNo;
    for (uint32_t x0 = 0; x0 < s.width; x0 += std::min(s.tileWidth, s.width - x0)) {
      if (TIFFReadTile(tiff, tile.get(), x0, y0, 0, 0) < 0) return BadData();
      const uint32_t rows = std::min(s.tileLength, s.height - y0), columns = std::min(s.tileWidth, s.width - x0);
      for (uint32_t i = 0; i < rows; ++i) CopyRow(c, tile.get() + i * rowBytes, RowOf(*out, y0 + i), x0, columns);
    }
  }
  return kOk;
}

int32_t ReadDirect(TIFF* tiff, const TTiffShape& s, uint32_t depth, TBitmap* out) {
  RGBQUAD palette[256] = {};
  if (depth <= 8 && !ReadPalette(tiff, s, depth, palette)) return BadData();
  std::vector<RGBQUAD> wideColours;
  if (depth > 8 && s.photometric == PHOTOMETRIC_PALETTE) {
    wideColours.resize(size_t{1} << s.bits);
    if (!ReadColourMap(tiff, s, wideColours.data())) return BadData();
  }
  int32_t code = AllocBitmap(out, s.width, s.height, depth, depth <= 8 ? palette : nullptr);
  if (code != kOk) return code;
  const TRowCopy copy{s, depth, wideColours.empty() ? nullptr : wideColours.data()};
  return s.tiled ? ReadTiles(tiff, copy, out) : ReadStrips(tiff, copy, out);
}

struct TRgbaCloser {
  void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// The orientations libtiff's RGBA reader turns upside down, and those it mirrors, to give the picture
// from its top-left corner.
bool FlipsRows(uint16_t orientation) {
  return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
         orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}
bool FlipsColumns(uint16_t orientation) {
  return orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_RIGHTTOP ||
         orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
}

// One row of the RGBA reader's colours into a bitmap row (BGR), right to left when `mirrored`.
void CopyRgbaRow(const uint32_t* in, uint8_t* row, uint32_t width, bool mirrored) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t colour = in[mirrored ? width - 1 - x : x];
    row[3 * x] = static_cast<uint8_t>(TIFFGetB(colour));
    row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(colour));
    row[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(colour));
  }
}

// Rows a band of the RGBA reader holds at least: the 32-bit copy is a band of the picture, not all of it.
constexpr uint32_t kBandRows = 64;

// Through the RGBA reader, in bands of whole strips or tiles (a band across a strip's border would
// decode the strip again), for the layouts the reader must decode itself: tiles, and strips whose rows
// cannot be read one by one. Each band comes turned as the whole picture is; a turned band goes where
// the turn puts it.
int32_t ReadRgbaBlocks(TIFF* tiff, TIFFRGBAImage& image, const TTiffShape& s, TBitmap* out) {
  image.req_orientation = ORIENTATION_TOPLEFT;
  uint32_t unit = s.tileLength;
  if (!s.tiled) TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
  unit = std::clamp<uint32_t>(unit, 1, s.height);
  const uint32_t band = std::min<uint64_t>(s.height, (uint64_t{kBandRows} + unit - 1) / unit * unit);
  std::vector<uint32_t> raster(size_t{s.width} * band);
  const bool flipped = FlipsRows(s.orientation);
  for (uint32_t first = 0; first < s.height; first += band) {
    if (!DecodeGoesOn(first, s.height)) return kNo;
    const uint32_t rows = std::min(band, s.height - first);
    image.row_offset = static_cast<int>(first);
    if (TIFFRGBAImageGet(&image, raster.data(), s.width, rows) == 0) return BadData();
    const uint32_t top = flipped ? s.height - first - rows : first;
    for (uint32_t y = 0; y < rows; ++y)
      CopyRgbaRow(raster.data() + size_t{y} * s.width, RowOf(*out, top + y), s.width, false);
  }
  return kOk;
}

// One plane of samples as the RGBA reader's conversion takes it, read row by row into a band: contiguous
// samples have one, separate ones a plane each, read through a handle of its own so that reading one
// plane never makes libtiff decode another's strip again from its start.
struct TPlaneRows {
  TMemoryFile file;
  TTiffPtr own;           // null for the plane the caller's handle reads
  TIFF* tiff = nullptr;
  uint16_t sample = 0;
  tmsize_t lineBytes = 0; // a row of this plane as libtiff decodes it
  std::vector<uint8_t> band;
};

// The planes the conversion of separate samples reads: one for grey and paletted pictures, three for
// the others, and the alpha (for CMYK the black) plane after them.
std::vector<uint16_t> SeparatePlanes(const TIFFRGBAImage& image) {
  const bool oneColour = image.photometric == PHOTOMETRIC_MINISWHITE || image.photometric == PHOTOMETRIC_MINISBLACK ||
                         image.photometric == PHOTOMETRIC_PALETTE;
  std::vector<uint16_t> planes(oneColour ? 1 : 3);
  for (uint16_t i = 0; i < planes.size(); ++i) planes[i] = i;
  if (image.alpha != 0) planes.push_back(static_cast<uint16_t>(planes.size()));
  return planes;
}

// Whether the conversion can be fed rows read one by one: strips, but not YCbCr samples subsampled
// across rows (a row of them is no row of the picture; JPEG decodes them to RGB itself), and separate
// planes only where libtiff sets up nothing on the handle for its conversion (JPEG, LogLuv).
bool ReadsRowByRow(TIFF* tiff, const TIFFRGBAImage& image, const TTiffShape& s) {
  if (s.tiled) return false;
  if (image.photometric == PHOTOMETRIC_YCBCR) {
    uint16_t across = 1, down = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    if (down != 1) return false;
  }
  if (image.isContig != 0) return true;
  const bool plainColours =
      image.photometric == PHOTOMETRIC_MINISWHITE || image.photometric == PHOTOMETRIC_MINISBLACK ||
      image.photometric == PHOTOMETRIC_PALETTE || image.photometric == PHOTOMETRIC_RGB ||
      image.photometric == PHOTOMETRIC_SEPARATED;
  return plainColours && s.compression != COMPRESSION_JPEG && s.compression != COMPRESSION_OJPEG;
}

// The planes' handles and bands; kOutOfMemory when a handle cannot be made (the bytes opened once).
int32_t OpenPlanes(TIFF* tiff, const TIFFRGBAImage& image, const TMemoryFile& file,
                   std::deque<TPlaneRows>& planes) {
  const std::vector<uint16_t> samples = image.isContig != 0 ? std::vector<uint16_t>{0} : SeparatePlanes(image);
  for (const uint16_t sample : samples) {
    TPlaneRows& plane = planes.emplace_back();
    plane.sample = sample;
    plane.tiff = tiff;
    if (sample != 0) {
      plane.file = TMemoryFile{file.data, file.size};
      plane.file.ordering = file.ordering;
      plane.own = Open(plane.file, "r");
      if (!plane.own) return kOutOfMemory;
      plane.tiff = plane.own.get();
    }
    plane.lineBytes = TIFFScanlineSize(plane.tiff);
    if (plane.lineBytes <= 0) return BadData();
    plane.band.resize(static_cast<size_t>(plane.lineBytes) * kBandRows);
  }
  return kOk;
}

// Rows first .. first + rows - 1 of every plane into its band; false when one cannot be decoded.
bool ReadBand(std::deque<TPlaneRows>& planes, uint32_t first, uint32_t rows) {
  for (TPlaneRows& plane : planes)
    for (uint32_t i = 0; i < rows; ++i)
      if (TIFFReadScanline(plane.tiff, plane.band.data() + i * plane.lineBytes, first + i, plane.sample) < 0)
        return false;
  return true;
}

// The band's rows through the conversion's own routine into `raster`, top to bottom as stored.
void ConvertBand(TIFFRGBAImage& image, std::deque<TPlaneRows>& planes, uint32_t first, uint32_t rows,
                 uint32_t* raster) {
  if (image.isContig != 0) {
    image.put.contig(&image, raster, 0, first, image.width, rows, 0, 0, planes[0].band.data());
    return;
  }
  const size_t colours = image.alpha != 0 ? planes.size() - 1 : planes.size();
  uint8_t* const red = planes[0].band.data();
  uint8_t* const green = colours == 3 ? planes[1].band.data() : red;
  uint8_t* const blue = colours == 3 ? planes[2].band.data() : red;
  uint8_t* const alpha = image.alpha != 0 ? planes.back().band.data() : nullptr;
  image.put.separate(&image, raster, 0, first, image.width, rows, 0, 0, red, green, blue, alpha);
}

// Rows read one by one in bands of kBandRows through the conversion, whatever the strips hold (one
// strip of the whole picture, as GraphicsMagick writes them): each strip is decoded once and only a
// band is held in 32 bits. kNotImplemented when the first rows cannot be read so (a code without
// decoding by rows), so that the caller reads the picture in whole strips instead.
int32_t ReadRgbaRows(TIFF* tiff, TIFFRGBAImage& image, const TMemoryFile& file, const TTiffShape& s,
                     TBitmap* out) {
  std::deque<TPlaneRows> planes;
  if (const int32_t code = OpenPlanes(tiff, image, file, planes); code != kOk) return code;
  std::vector<uint32_t> raster(size_t{s.width} * kBandRows);
  const bool upsideDown = FlipsRows(s.orientation), mirrored = FlipsColumns(s.orientation);
  for (uint32_t first = 0; first < s.height; first += kBandRows) {
    if (!DecodeGoesOn(first, s.height)) return kNo;
    const uint32_t rows = std::min(kBandRows, s.height - first);
    if (!ReadBand(planes, first, rows)) return first == 0 ? kNotImplemented : BadData();
    ConvertBand(image, planes, first, rows, raster.data());
    for (uint32_t y = 0; y < rows; ++y) {
      const uint32_t at = upsideDown ? s.height - 1 - (first + y) : first + y;
      CopyRgbaRow(raster.data() + size_t{y} * s.width, RowOf(*out, at), s.width, mirrored);
    }
  }
  return kOk;
}

// Everything the direct reads do not take goes through libtiff's RGBA conversion into 24 bits, a band
// at a time, so that it reports its progress and never holds the whole picture in 32 bits.
int32_t ReadRgba(TIFF* tiff, const TMemoryFile& file, const TTiffShape& s, TBitmap* out) {
  char message[1024];
  TIFFRGBAImage image{};
  if (TIFFRGBAImageOK(tiff, message) == 0 || TIFFRGBAImageBegin(&image, tiff, 0, message) == 0) return BadData();
  const std::unique_ptr<TIFFRGBAImage, TRgbaCloser> begun(&image);
  int32_t code = AllocBitmap(out, s.width, s.height, 24);
  if (code != kOk) return code;
  if (ReadsRowByRow(tiff, image, s)) {
    code = ReadRgbaRows(tiff, image, file, s, out);
    if (code != kNotImplemented) return code;
  }
  return ReadRgbaBlocks(tiff, image, s, out);
}

// The picture through the direct reads where they take it, else through the RGBA conversion.
int32_t ReadPicture(TIFF* tiff, const TMemoryFile& file, const TTiffShape& s, TBitmap* out) {
  const uint32_t depth = DirectDepth(s);
  const int32_t code = depth != 0 ? ReadDirect(tiff, s, depth, out) : ReadRgba(tiff, file, s, out);
  if (code == kOk) out->xDpi = s.xDpi, out->yDpi = s.yDpi;
  return code;
}

// The strips' byte ranges within the file, sorted, those that overlap joined (a byte two strips share
// is put in order once, as it is in each strip libtiff takes), in `ordering`; false (nothing to do)
// unless libtiff would reverse a strip larger than a band whole.
bool OrderingOf(TIFF* tiff, const TTiffShape& s, uint64_t fileSize, TBitOrdering& ordering) {
  // The codes whose raw bytes libtiff reverses before they decode: the fax codes read the bits in either
  // order as they decode, and JPEG's are no bits in an order. Tiles are small: libtiff reverses each.
  const bool reversedWhole = s.compression == COMPRESSION_NONE || s.compression == COMPRESSION_LZW ||
                             s.compression == COMPRESSION_PACKBITS || s.compression == COMPRESSION_DEFLATE ||
                             s.compression == COMPRESSION_ADOBE_DEFLATE;
  if (s.fillOrder != FILLORDER_LSB2MSB || !reversedWhole || s.tiled) return false;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  uint64_t largest = 0;
  for (uint32_t i = 0; i < TIFFNumberOfStrips(tiff); ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tiff, i);
    if (offset >= fileSize) continue;
    const uint64_t bytes = std::min<uint64_t>(TIFFGetStrileByteCount(tiff, i), fileSize - offset);
    ranges.emplace_back(offset, offset + bytes);
    largest = std::max(largest, bytes);
  }
  if (largest <= kOrderBandBytes) return false;
  std::sort(ranges.begin(), ranges.end());
  for (const auto& range : ranges) {
    if (!ordering.strips.empty() && range.first <= ordering.strips.back().second)
      ordering.strips.back().second = std::max(ordering.strips.back().second, range.second);
    else
      ordering.strips.push_back(range);
  }
  for (const auto& [from, to] : ordering.strips) ordering.total += to - from;
  return true;
}

// A picture whose bits are put in order as libtiff reads its strips (TBitOrdering).
int32_t ReadPictureInOrder(const uint8_t* data, size_t size, TBitOrdering& ordering, const TTiffShape& s,
                           TBitmap* out) {
  TDecodeParts parts(2, kRowsPart);
  ordering.parts = &parts;
  TMemoryFile file{data, size};
  file.ordering = &ordering;
  TTiffPtr tiff = Open(file, "r");
  if (!tiff) return BadData();
  const int32_t code = ReadPicture(tiff.get(), file, s, out);
  return ordering.stopped ? kNo : code;
}

// The photometric interpretation and colour map a paletted bitmap is written with.
uint16_t PalettedPhotometric(const TBitmap& bitmap) {
  if (HasGreyPalette(bitmap)) return PHOTOMETRIC_MINISBLACK;
  if (bitmap.bitsPerPixel == 1 && bitmap.colourCount == 2) {
    const RGBQUAD& a = bitmap.palette[0];
    const RGBQUAD& b = bitmap.palette[1];
    if (a.rgbRed == 255 && a.rgbGreen == 255 && a.rgbBlue == 255 && b.rgbRed == 0 && b.rgbGreen == 0 && b.rgbBlue == 0) {
      return PHOTOMETRIC_MINISWHITE;
    }
  }
  return PHOTOMETRIC_PALETTE;
}

int32_t WriteTiff(TIFF* tiff, const TBitmap& bitmap) {
  const bool paletted = IsPaletted(bitmap.bitsPerPixel);
  const uint16_t bits = paletted ? static_cast<uint16_t>(bitmap.bitsPerPixel) : 8;
  const uint16_t samples = paletted ? 1 : 3;
  const uint16_t photometric = paletted ? PalettedPhotometric(bitmap) : PHOTOMETRIC_RGB;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, bitmap.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, bitmap.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(bitmap.xDpi));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(bitmap.yDpi));
  const uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, 0);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  if (photometric == PHOTOMETRIC_PALETTE) {
    const uint32_t entries = 1u << bits;
    std::vector<uint16_t> map(3 * size_t{entries}, 0);
    for (uint32_t i = 0; i < entries; ++i) {
      const RGBQUAD& c = bitmap.palette[i];
      map[i] = static_cast<uint16_t>(c.rgbRed * 257), map[entries + i] = static_cast<uint16_t>(c.rgbGreen * 257);
      map[2 * entries + i] = static_cast<uint16_t>(c.rgbBlue * 257);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
  }
  const size_t fileStride = (size_t{bitmap.width} * samples * bits + 7) / 8;
  std::vector<uint8_t> strip(fileStride * rowsPerStrip);
  for (uint32_t first = 0, index = 0; first < bitmap.height; first += rowsPerStrip, ++index) {
    const uint32_t rows = std::min(rowsPerStrip, bitmap.height - first);
    for (uint32_t i = 0; i < rows; ++i) {
      const uint8_t* in = RowOf(bitmap, first + i);
      uint8_t* out = strip.data() + i * fileStride;
      if (paletted) {
        std::memcpy(out, in, fileStride); // white-is-zero: index 0 is the white entry already
      } else if (bitmap.bitsPerPixel == 24) {
        for (uint32_t x = 0; x < bitmap.width; ++x) out[3 * x] = in[3 * x + 2], out[3 * x + 1] = in[3 * x + 1], out[3 * x + 2] = in[3 * x];
      } else {
        for (uint32_t x = 0; x < bitmap.width; ++x) {
          const RGBQUAD c = PixelAt(bitmap, in, x);
          out[3 * x] = c.rgbRed, out[3 * x + 1] = c.rgbGreen, out[3 * x + 2] = c.rgbBlue;
        }
      }
    }
    if (TIFFWriteEncodedStrip(tiff, index, strip.data(), static_cast<tmsize_t>(fileStride * rows)) < 0) return kFailed;
  }
  return TIFFWriteDirectory(tiff) != 0 ? kOk : kFailed;
}

} // namespace

int32_t DecodeTiff(const uint8_t* data, size_t size, TBitmap* out) {
  *out = EmptyBitmap();
  const int32_t code = AnswerOnOutOfMemory(kOutOfMemory, [&] {
    TMemoryFile file{data, size};
    TTiffPtr tiff = Open(file, "r");
    if (!tiff) return BadData();
    const TTiffShape s = ShapeOf(tiff.get());
    if (const int32_t held = HoldsImage(tiff.get(), s, size, nullptr); held != kOk) return held;
    const uint32_t depth = DirectDepth(s);
    if (!TakesSamples(s) || !FitsLimits(s.width, s.height, depth != 0 ? depth : 24)) return BadData();
    TBitOrdering ordering;
    if (OrderingOf(tiff.get(), s, size, ordering)) return ReadPictureInOrder(data, size, ordering, s, out);
    return ReadPicture(tiff.get(), file, s, out);
  });
  if (code != kOk) FreeBitmap(out);
  return code;
}

int32_t PingTiff(const uint8_t* data, size_t size, TImageInfo* info) {
  TMemoryFile file{data, size};
  TTiffPtr tiff = Open(file, "r");
  if (!tiff) return BadData();
  const TTiffShape s = ShapeOf(tiff.get());
  if (const int32_t held = HoldsImage(tiff.get(), s, size, info); held != kOk) return held;
  if (!TakesSamples(s)) return BadData();
  const uint32_t depth = DirectDepth(s);
  *info = TImageInfo{s.width, s.height, depth != 0 ? depth : 24, s.xDpi, s.yDpi};
  return kOk;
}

int32_t EncodeTiff(const TBitmap& bitmap, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    // A file sink takes libtiff's writes where they fall; a stream gets the finished file in one piece.
    std::vector<uint8_t> bytes;
    TMemoryFile file;
    if (sink.CanWriteAt()) file.sink = &sink;
    else file.written = &bytes;
    {
      TTiffPtr tiff = Open(file, "w");
      if (!tiff) return kFailed;
      const int32_t code = WriteTiff(tiff.get(), bitmap);
      if (code != kOk) return code;
    }
    return file.sink != nullptr || sink.Write(bytes.data(), bytes.size()) ? kOk : kFailed;
  });
}

} // namespace Imaging
