#include "Imaging/MagickCodec.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/ByteIO.h"
#include "Imaging/ByteSink.h"
#include "Imaging/DecodeProgress.h"
#include "Imaging/XpmColours.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include <Magick++.h>

namespace Imaging {

using namespace Fundal;

namespace {

// GraphicsMagick's colour macros name its types unqualified.
using namespace MagickLib;

// A read's progress, in thousandths that never go back (a coder may make several passes), and whether
// the decode's observer stopped it: some coders then end the read early without an exception.
thread_local uint64_t magickDone = 0;
thread_local bool magickStopped = false;

extern "C" MagickPassFail OnMagickProgress(const char*, const magick_int64_t quantum,
                                           const magick_uint64_t span, MagickLib::ExceptionInfo*) {
  if (span == 0 || quantum < 0) return MagickPass;
  magickDone = std::max(magickDone, std::min<uint64_t>(static_cast<uint64_t>(quantum), span) * 1000 / span);
  if (DecodeGoesOn(magickDone, 1000)) return MagickPass;
  magickStopped = true;
  return MagickFail;
}

// GraphicsMagick's limits: one thread, FitsLimits' sides, no disk, and at most `pixels` pixels, never
// more than a 24-bit bitmap (the largest a decode gives) of the byte limit.
void PrepareMagick(uint64_t pixels = UINT64_MAX) {
  static const bool initialised = [] {
    Magick::InitializeMagick(nullptr);
    MagickLib::SetMonitorHandler(OnMagickProgress);
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxSide);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxSide);
    MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
    return true;
  }();
  (void)initialised;
  MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, static_cast<int64_t>(std::min(pixels, PixelByteLimit() / 3)));
}

struct TCoder {
  const char* name;
  // The most pixels one byte of the format's files holds: its densest run or code over its smallest
  // pixels, which no real picture passes. A picture that would need more is refused before it is read.
  uint64_t pixelsPerByte;
};

TCoder CoderOf(TImageFormat format) {
  switch (format) {
    case TImageFormat::Png: return {"PNG", 8 * 1032};  // Deflate's 1032 bytes a byte, of 1-bit pixels
    case TImageFormat::Pcx: return {"PCX", 252};       // a run of 63 bytes in two, of 1-bit pixels
    case TImageFormat::Xpm: return {"XPM", 1};         // a character at least for each pixel
    case TImageFormat::Pnm: return {"PNM", 8};         // raw bitmaps, eight pixels a byte
    case TImageFormat::Cut: return {"CUT", 512};       // a run of 127 bytes in two, of up to 8 pixels each
    case TImageFormat::Sun: return {"SUN", 683};       // a run of 256 bytes in three, of 1-bit pixels
    case TImageFormat::Pict: return {"PICT", 512};     // PackBits' 128 bytes in two, of 1-bit pixels
    case TImageFormat::Targa: return {"TGA", 64};      // a run of 128 pixels in two bytes
    // Two bytes repeat a row up to 255 times, so a page of one colour packs better still; this allows a
    // row of 65,535 pixels in two bytes, as the run-length bitmaps' end-of-row code does.
    case TImageFormat::Wpg: return {"WPG", 32768};
    default: return {nullptr, 0};
  }
}

// The most pixels the file's bytes can hold in the format (none in a format without a coder).
uint64_t PixelsHeld(size_t size, TImageFormat format) {
  const uint64_t perByte = CoderOf(format).pixelsPerByte;
  return perByte != 0 && size > UINT64_MAX / perByte ? UINT64_MAX : size * perByte;
}

// The size a file declares, as a ping gives it or its header holds it. Zero sides for a header that
// declares none.
struct TDeclared {
  uint64_t width = 0;
  uint64_t height = 0;
};

// PNM: "P1" to "P6", then the width and the height in decimals, blanks and comments ('#' to the line's
// end) between.
TDeclared PnmSize(const uint8_t* data, size_t size) {
  size_t at = 2;
  const auto number = [&]() -> uint64_t {
    while (at < size && (std::isspace(data[at]) != 0 || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      } else {
        ++at;
      }
    }
    uint64_t value = 0;
    const size_t first = at;
    while (at < size && at - first < 10 && std::isdigit(data[at]) != 0) value = value * 10 + (data[at++] - '0');
    return value;
  };
  const uint64_t width = number();
  return {width, number()};
}

// The size a header declares, read here for the formats whose header is a few fixed fields: where
// GraphicsMagick's ping refuses a file (some of its coders weigh the data against the size themselves,
// and every one against the pixel limit) it gives no size, and a damaged file is told by it. The
// header's fixed fields must hold together first: the signature where the format has one, the fields'
// few legal values where it has none (a text file named .tga is no damaged Targa file).
TDeclared DeclaredSize(const uint8_t* data, size_t size, TImageFormat format) {
  TByteReader r(data, size);
  uint16_t a = 0, b = 0, c = 0, d = 0;
  uint32_t w = 0, h = 0;
  const auto startsWith = [&](std::string_view signature) {
    return size >= signature.size() && std::memcmp(data, signature.data(), signature.size()) == 0;
  };
  switch (format) {
    case TImageFormat::Png: // the IHDR chunk after the signature
      if (!startsWith("\x89PNG\r\n\x1A\n") || !r.Seek(16) || !r.U32BE(w) || !r.U32BE(h)) return {};
      return {w, h};
    case TImageFormat::Pcx: // version 0 to 5, run-length coded; the window, inclusive
      if (size < 128 || data[0] != 0x0A || data[1] > 5 || data[2] != 1) return {};
      if (!r.Seek(4) || !r.U16LE(a) || !r.U16LE(b) || !r.U16LE(c) || !r.U16LE(d) || c < a || d < b) return {};
      return {uint64_t{c} - a + 1, uint64_t{d} - b + 1};
    case TImageFormat::Cut: // the width, the height and a zero word
      if (!r.U16LE(a) || !r.U16LE(b) || !r.U16LE(c) || c != 0) return {};
      return {a, b};
    case TImageFormat::Targa: { // a colour map or none, a known image type and pixel depth
      if (size < 18 || data[1] > 1) return {};
      const uint8_t type = data[2], depth = data[16];
      const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
      const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
      if (!typeOk || !depthOk || !r.Seek(12) || !r.U16LE(a) || !r.U16LE(b)) return {};
      return {a, b};
    }
    case TImageFormat::Sun:
      if (!startsWith("\x59\xA6\x6A\x95") || !r.Seek(4) || !r.U32BE(w) || !r.U32BE(h)) return {};
      return {w, h};
    case TImageFormat::Pict: { // the frame after the preamble and the picture size: top, left, bottom, right
      if (!r.Seek(514) || !r.U16BE(a) || !r.U16BE(b) || !r.U16BE(c) || !r.U16BE(d)) return {};
      const int32_t width = int16_t(d) - int16_t(b), height = int16_t(c) - int16_t(a);
      return width > 0 && height > 0 ? TDeclared{uint64_t(width), uint64_t(height)} : TDeclared{};
    }
    case TImageFormat::Pnm:
      return size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' ? PnmSize(data, size) : TDeclared{};
    default: return {};
  }
}

// A declared size (a ping's or a header's) against the file's bytes: kOk where they can hold it, kDamaged
// (the size in `info`, when given) where they cannot, kFailed where it is no size of whole pixels a
// bitmap's sides can count.
int32_t JudgeSize(const TDeclared& declared, size_t size, TImageFormat format, TImageInfo* info) {
  const uint64_t w = declared.width, h = declared.height;
  if (w == 0 || h == 0 || w > UINT32_MAX || h > UINT32_MAX) return BadData();
  if (w * h <= PixelsHeld(size, format)) return kOk;
  return Damaged(static_cast<uint32_t>(w), static_cast<uint32_t>(h), info);
}

// The answer for a file GraphicsMagick refused: kDamaged (the declared size in `info`, when given)
// where its header declares a size its bytes cannot hold, else kFailed.
int32_t Refused(const uint8_t* data, size_t size, TImageFormat format, TImageInfo* info) {
  const int32_t code = JudgeSize(DeclaredSize(data, size, format), size, format, info);
  return code == kOk ? BadData() : code;
}

uint8_t Byte(MagickLib::Quantum q) { return static_cast<uint8_t>(ScaleQuantumToChar(q)); }
MagickLib::Quantum QuantumOf(uint8_t v) { return ScaleCharToQuantum(v); }

uint32_t Dpi(double resolution, MagickLib::ResolutionType units) {
  if (!(resolution > 0) || !(resolution < 1e7)) return kDefaultDpi;
  const double dpi = units == MagickLib::PixelsPerCentimeterResolution ? resolution * 2.54 : resolution;
  return static_cast<uint32_t>(std::max<long>(std::lround(dpi), 1));
}

bool IsMapped(const Magick::Image& image) {
  return image.classType() == MagickLib::PseudoClass && image.constImage()->colors >= 1 && image.constImage()->colors <= 256;
}

uint32_t DepthOf(const Magick::Image& image) {
  if (IsMapped(image)) {
    const uint32_t n = static_cast<uint32_t>(image.constImage()->colors);
    return n <= 2 ? 1 : n <= 16 ? 4 : 8;
  }
  return image.constImage()->is_grayscale ? 8 : 24;
}

// Whether the header names true colour where GraphicsMagick's ping claims a colour map: its PNG and Sun
// readers give an 8-bit colour map to the ping of files they then decode as true colour.
bool HasTrueColourHeader(const uint8_t* data, size_t size, TImageFormat format) {
  constexpr size_t kPngColourType = 25; // in IHDR: 2 RGB, 6 RGB with alpha
  constexpr size_t kSunDepth = 12;      // big-endian bits per pixel
  if (format == TImageFormat::Png) return size > kPngColourType && (data[kPngColourType] == 2 || data[kPngColourType] == 6);
  if (format == TImageFormat::Sun) return size >= kSunDepth + 4 && data[kSunDepth] == 0 && data[kSunDepth + 1] == 0 && data[kSunDepth + 2] == 0 && data[kSunDepth + 3] >= 24;
  return false;
}

void Read(Magick::Image& image, const uint8_t* data, size_t size, TImageFormat format, bool ping) {
  image.quiet(true);
  const Magick::Blob blob(data, size);
  // The coder is always named: GraphicsMagick's own recognition would also reach coders that read
  // other files or run scripts (MVG, MSL, SVG ...), which outside bytes must never do.
  image.magick(CoderOf(format).name);
  // Named as "CUT:" the coder is binding; a named magick alone still yields to GraphicsMagick's look at
  // the first bytes, which takes many CUT files for PCX.
  image.fileName(std::string(CoderOf(format).name) + ":");
  if (ping) image.ping(blob);
  else image.read(blob);
}

// X11's values for the names GraphicsMagick would read with the web's values.
void ReadXpm(Magick::Image& image, const uint8_t* data, size_t size, bool ping) {
  const std::string hex = XpmWithHexColours(std::string_view(reinterpret_cast<const char*>(data), size), X11ColourOfDisputedName);
  if (hex.empty()) Read(image, data, size, TImageFormat::Xpm, ping);
  else Read(image, reinterpret_cast<const uint8_t*>(hex.data()), hex.size(), TImageFormat::Xpm, ping);
}

// A read (not a ping) may make no more pixels than the file holds: a backstop to MayRead, for coders
// whose read makes other pictures than their ping reports.
void ReadAny(Magick::Image& image, const uint8_t* data, size_t size, TImageFormat format, bool ping) {
  PrepareMagick(ping ? UINT64_MAX : PixelsHeld(size, format));
  if (format == TImageFormat::Xpm) ReadXpm(image, data, size, ping);
  else Read(image, data, size, format, ping);
}

// The value of a name GraphicsMagick's XPM writer puts in: X11's, which is GraphicsMagick's own for all
// but the disputed names.
bool WrittenColourOfName(std::string_view name, RGBQUAD* colour) {
  if (X11ColourOfDisputedName(name, colour)) return true;
  MagickLib::PixelPacket packet{};
  MagickLib::ExceptionInfo exception;
  MagickLib::GetExceptionInfo(&exception);
  const bool found = MagickLib::QueryColorDatabase(std::string(name).c_str(), &packet, &exception) != MagickFail;
  MagickLib::DestroyExceptionInfo(&exception);
  if (found) *colour = RGBQUAD{Byte(packet.blue), Byte(packet.green), Byte(packet.red), 0};
  return found;
}

int32_t CopyPixels(const Magick::Image& image, TBitmap* out) {
  const uint32_t w = static_cast<uint32_t>(image.columns()), h = static_cast<uint32_t>(image.rows());
  const uint32_t depth = DepthOf(image);
  RGBQUAD palette[256] = {};
  const bool mapped = IsMapped(image);
  if (mapped) {
    const MagickLib::PixelPacket* map = image.constImage()->colormap;
    for (uint32_t i = 0; i < image.constImage()->colors; ++i) {
      palette[i] = RGBQUAD{Byte(map[i].blue), Byte(map[i].green), Byte(map[i].red), 0};
    }
  }
  int32_t code = AllocBitmap(out, w, h, depth, mapped ? palette : nullptr);
  if (code != kOk) return code;
  if (mapped) out->colourCount = static_cast<uint32_t>(image.constImage()->colors);
  Magick::Image& source = const_cast<Magick::Image&>(image);
  for (uint32_t y = 0; y < h; ++y) {
    const MagickLib::PixelPacket* pixels = source.getConstPixels(0, y, w, 1);
    if (pixels == nullptr) return BadData();
    const MagickLib::IndexPacket* indexes = mapped ? source.getConstIndexes() : nullptr;
    if (mapped && indexes == nullptr) return BadData();
    uint8_t* row = RowOf(*out, y);
    for (uint32_t x = 0; x < w; ++x) {
      if (mapped) {
        SetIndexAt(row, x, depth, std::min<uint32_t>(indexes[x], out->colourCount - 1));
      } else if (depth == 8) {
        row[x] = Byte(pixels[x].red);
      } else {
        row[3 * x] = Byte(pixels[x].blue), row[3 * x + 1] = Byte(pixels[x].green), row[3 * x + 2] = Byte(pixels[x].red);
      }
    }
  }
  out->xDpi = Dpi(image.xResolution(), image.resolutionUnits());
  out->yDpi = Dpi(image.yResolution(), image.resolutionUnits());
  return kOk;
}

// A GraphicsMagick image of the bitmap: colour-mapped for paletted bitmaps (unless trueColour), else
// direct colour.
MagickLib::Image* MakeImage(const TBitmap& bitmap, bool mapped) {
  MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
  MagickLib::Image* image = info != nullptr ? MagickLib::AllocateImage(info) : nullptr;
  if (info != nullptr) MagickLib::DestroyImageInfo(info);
  if (image == nullptr) return nullptr;
  image->columns = bitmap.width;
  image->rows = bitmap.height;
  image->x_resolution = bitmap.xDpi;
  image->y_resolution = bitmap.yDpi;
  image->units = MagickLib::PixelsPerInchResolution;
  if (mapped && MagickLib::AllocateImageColormap(image, std::max<uint32_t>(bitmap.colourCount, 1)) == MagickFail) {
    MagickLib::DestroyImage(image);
    return nullptr;
  }
  if (mapped) {
    for (uint32_t i = 0; i < image->colors; ++i) {
      const RGBQUAD& c = bitmap.palette[i];
      image->colormap[i].red = QuantumOf(c.rgbRed), image->colormap[i].green = QuantumOf(c.rgbGreen);
      image->colormap[i].blue = QuantumOf(c.rgbBlue), image->colormap[i].opacity = 0;
    }
  }
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    MagickLib::PixelPacket* pixels = MagickLib::SetImagePixels(image, 0, y, bitmap.width, 1);
    MagickLib::IndexPacket* indexes = mapped ? MagickLib::AccessMutableIndexes(image) : nullptr;
    if (pixels == nullptr || (mapped && indexes == nullptr)) {
      MagickLib::DestroyImage(image);
      return nullptr;
    }
    const uint8_t* row = RowOf(bitmap, y);
    for (uint32_t x = 0; x < bitmap.width; ++x) {
      const RGBQUAD c = PixelAt(bitmap, row, x);
      if (mapped) indexes[x] = static_cast<MagickLib::IndexPacket>(std::min(IndexAt(row, x, bitmap.bitsPerPixel), image->colors - 1));
      pixels[x].red = QuantumOf(c.rgbRed), pixels[x].green = QuantumOf(c.rgbGreen), pixels[x].blue = QuantumOf(c.rgbBlue);
      pixels[x].opacity = 0;
    }
    if (MagickLib::SyncImagePixels(image) == MagickFail) {
      MagickLib::DestroyImage(image);
      return nullptr;
    }
  }
  return image;
}

// Every palette entry a grey, but not the grey ramp (white and black, or black, white and zeros).
bool HasShuffledGreys(const TBitmap& bitmap) {
  if (!IsPaletted(bitmap.bitsPerPixel) || HasGreyPalette(bitmap)) return false;
  for (uint32_t i = 0; i < bitmap.colourCount; ++i) {
    const RGBQUAD& c = bitmap.palette[i];
    if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
  }
  return true;
}

const char* WriterOf(const TBitmap& bitmap, TImageFormat format, bool trueColour) {
  if (format != TImageFormat::Pnm) return CoderOf(format).name;
  if (trueColour) return "PPM";
  if (bitmap.bitsPerPixel == 1 && HasGreyPalette(bitmap)) return "PBM";
  return HasGreyPalette(bitmap) ? "PGM" : "PPM";
}

TDeclared SizeOf(const Magick::Image& pinged) { return {pinged.columns(), pinged.rows()}; }

// Whether the pinged picture may be read: kOk when the file holds it and it lies inside FitsLimits at
// 24 bits, the most a decode gives; kDamaged when the file cannot hold it; else kFailed.
int32_t MayRead(const Magick::Image& pinged, size_t size, TImageFormat format) {
  if (const int32_t code = JudgeSize(SizeOf(pinged), size, format, nullptr); code != kOk) return code;
  return FitsLimits(static_cast<uint32_t>(pinged.columns()), static_cast<uint32_t>(pinged.rows()), 24) ? kOk : BadData();
}

// Reads the whole picture whose ping is `pinged`, refusing one MayRead refuses before its pixels are
// read; kOk, kDamaged or kFailed.
int32_t ReadWhole(Magick::Image& image, const Magick::Image& pinged, const uint8_t* data, size_t size,
                  TImageFormat format) {
  if (const int32_t code = MayRead(pinged, size, format); code != kOk) return code;
  ReadAny(image, data, size, format, /*ping=*/false);
  if (image.columns() != pinged.columns() || image.rows() != pinged.rows()) return BadData();
  return kOk;
}

// The depth a decode gives. A colour map of up to 256 entries or a true-colour header settles it; else
// only the pixels tell grey from colour (the pings' grey flag is not the reads': a Sun raster with a
// colour map of more than 256 entries pings as grey), so the picture is read whole.
int32_t DecodedDepth(const Magick::Image& pinged, const uint8_t* data, size_t size, TImageFormat format,
                     uint32_t* depth) {
  if (HasTrueColourHeader(data, size, format)) {
    *depth = 24;
    return kOk;
  }
  if (IsMapped(pinged)) {
    *depth = DepthOf(pinged);
    return kOk;
  }
  Magick::Image image;
  const int32_t code = ReadWhole(image, pinged, data, size, format);
  if (code == kOk) *depth = DepthOf(image);
  return code;
}

} // namespace

int32_t DecodeMagick(const uint8_t* data, size_t size, TImageFormat format, TBitmap* out) {
  *out = EmptyBitmap();
  if (CoderOf(format).name == nullptr) return BadData();
  magickDone = 0;
  magickStopped = false;
  try {
    PrepareMagick(); // before any Magick::Image exists
    Magick::Image pinged;
    ReadAny(pinged, data, size, format, /*ping=*/true);
    Magick::Image image;
    const int32_t read = ReadWhole(image, pinged, data, size, format);
    if (magickStopped) return kNo;
    if (read != kOk) return read;
    const int32_t code = CopyPixels(image, out);
    if (code != kOk) FreeBitmap(out);
    return code;
  } catch (const std::bad_alloc&) {
    FreeBitmap(out);
    return kOutOfMemory;
  } catch (...) {
    FreeBitmap(out);
    if (magickStopped) return kNo;
    return Refused(data, size, format, nullptr);
  }
}

int32_t PingMagick(const uint8_t* data, size_t size, TImageFormat format, TImageInfo* info) {
  if (CoderOf(format).name == nullptr) return BadData();
  try {
    PrepareMagick();
    Magick::Image image;
    ReadAny(image, data, size, format, /*ping=*/true);
    if (const int32_t code = JudgeSize(SizeOf(image), size, format, info); code != kOk) return code;
    uint32_t depth = 0;
    if (const int32_t code = DecodedDepth(image, data, size, format, &depth); code != kOk) return code;
    *info = TImageInfo{static_cast<uint32_t>(image.columns()), static_cast<uint32_t>(image.rows()), depth,
                       Dpi(image.xResolution(), image.resolutionUnits()), Dpi(image.yResolution(), image.resolutionUnits())};
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return Refused(data, size, format, info);
  }
}

int32_t EncodeMagick(const TBitmap& bitmap, TImageFormat format, bool trueColour, TByteSink& sink) {
  const char* coder = WriterOf(bitmap, format, trueColour);
  if (!IsAllocated(bitmap) || coder == nullptr || format == TImageFormat::Cut || format == TImageFormat::Wpg) {
    return kInvalidArg;
  }
  try {
    PrepareMagick();
    // GraphicsMagick's PNG writer stores the indices of a colour-mapped grey image as its grey values,
    // which only the ramp survives: other grey palettes go over as pixels.
    const bool pngGreys = format == TImageFormat::Png && HasShuffledGreys(bitmap);
    const bool mapped = IsPaletted(bitmap.bitsPerPixel) && !trueColour && !pngGreys;
    MagickLib::Image* made = MakeImage(bitmap, mapped);
    if (made == nullptr) return kOutOfMemory;
    Magick::Image image(made);
    image.quiet(true);
    image.magick(coder);
    image.depth(8); // a Q16 build would otherwise write 16-bit samples (maxval 65535)
    if (mapped && HasGreyPalette(bitmap)) image.type(bitmap.bitsPerPixel == 1 ? MagickLib::BilevelType : MagickLib::GrayscaleType);
    else if (mapped) image.type(MagickLib::PaletteType);
    else if (pngGreys && !trueColour) image.type(MagickLib::GrayscaleType);
    else image.type(MagickLib::TrueColorType);
    Magick::Blob blob;
    image.write(&blob);
    if (format == TImageFormat::Xpm) {
      const std::string hex = XpmWithHexColours(std::string_view(static_cast<const char*>(blob.data()), blob.length()), WrittenColourOfName);
      if (!hex.empty()) return sink.Write(hex.data(), hex.size()) ? kOk : kFailed;
    }
    return sink.Write(blob.data(), blob.length()) ? kOk : kFailed;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kFailed;
  }
}

} // namespace Imaging
