#include "Imaging/MagickCodec.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/XpmColours.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <Magick++.h>

namespace Imaging {

using namespace Fundal;

namespace {

// GraphicsMagick's colour macros name its types unqualified.
using namespace MagickLib;

// GraphicsMagick's limits: one thread, FitsLimits' sides, no disk, and at most `pixels` pixels, never
// more than a 24-bit bitmap (the largest a decode gives) of the byte limit.
void PrepareMagick(uint64_t pixels = UINT64_MAX) {
  static const bool initialised = [] {
    Magick::InitializeMagick(nullptr);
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

// Whether the file's bytes can hold the pinged picture.
bool HoldsPixels(const Magick::Image& pinged, size_t size, TImageFormat format) {
  const uint64_t w = pinged.columns(), h = pinged.rows();
  return w != 0 && h != 0 && w <= UINT32_MAX && h <= UINT32_MAX && w * h <= PixelsHeld(size, format);
}

// Whether the pinged picture may be read: held by the file and inside FitsLimits at 24 bits, the most a
// decode gives.
bool MayRead(const Magick::Image& pinged, size_t size, TImageFormat format) {
  return HoldsPixels(pinged, size, format) &&
         FitsLimits(static_cast<uint32_t>(pinged.columns()), static_cast<uint32_t>(pinged.rows()), 24);
}

// Reads the whole picture whose ping is `pinged`, refusing one MayRead refuses before its pixels are
// read; kOk or kFailed.
int32_t ReadWhole(Magick::Image& image, const Magick::Image& pinged, const uint8_t* data, size_t size,
                  TImageFormat format) {
  if (!MayRead(pinged, size, format)) return BadData();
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
  try {
    PrepareMagick(); // before any Magick::Image exists
    Magick::Image pinged;
    ReadAny(pinged, data, size, format, /*ping=*/true);
    Magick::Image image;
    if (const int32_t read = ReadWhole(image, pinged, data, size, format); read != kOk) return read;
    const int32_t code = CopyPixels(image, out);
    if (code != kOk) FreeBitmap(out);
    return code;
  } catch (const std::bad_alloc&) {
    FreeBitmap(out);
    return kOutOfMemory;
  } catch (...) {
    FreeBitmap(out);
    return BadData();
  }
}

int32_t PingMagick(const uint8_t* data, size_t size, TImageFormat format, TImageInfo* info) {
  if (CoderOf(format).name == nullptr) return BadData();
  try {
    PrepareMagick();
    Magick::Image image;
    ReadAny(image, data, size, format, /*ping=*/true);
    if (!HoldsPixels(image, size, format)) return BadData();
    uint32_t depth = 0;
    if (const int32_t code = DecodedDepth(image, data, size, format, &depth); code != kOk) return code;
    *info = TImageInfo{static_cast<uint32_t>(image.columns()), static_cast<uint32_t>(image.rows()), depth,
                       Dpi(image.xResolution(), image.resolutionUnits()), Dpi(image.yResolution(), image.resolutionUnits())};
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return BadData();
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
