// The raster file formats the codecs know, how a file's format is recognised, and the entry points
// that decode, inspect and encode any of them. Every decoder takes the whole file in memory, checks each
// length against the bytes present, refuses files whose data cannot hold the image they declare
// (DataCanHold, with the best case of their code, which each codec names) as damaged, and images
// outside FitsLimits, before allocating; it answers kOk, kDamaged, kFailed (bad or unsupported data,
// or past the limits), kNo (stopped by the decode's progress observer, DecodeProgress.h) or
// kOutOfMemory; the bitmap is empty unless kOk. A ping refuses a damaged file too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

#include "Imaging/Bitmap.h"

namespace Imaging {

class TByteSink;

// A file of the format whose data cannot hold the picture its header declares: damaged or cut short,
// told apart from kFailed, which also answers bytes that are no picture of the format at all. A ping
// that answers it gives the declared width and height (the rest of its record 0). Where the data
// cannot hold a picture past the bitmap's limits either, the file is damaged.
inline constexpr int32_t kDamaged = 40;

// The most channels (colour, alpha and spot) a picture may carry: Photoshop's limit, which also bounds
// the samples of the TIFF files it writes. The Photoshop and TIFF readers refuse more.
inline constexpr uint32_t kMaxChannels = 56;

enum class TImageFormat : uint8_t {
  Unknown, Bmp, Jpeg, Tiff, Png, Pcx, Xpm, Ilbm, Pnm, Cut, Psd, Sun, Wpg, Pict, Targa
};

struct TImageInfo {
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel; // of the bitmap a decode would give
  uint32_t xDpi;
  uint32_t yDpi;
};

struct TEncodeOptions {
  uint32_t jpegQuality = 75; // IJG quality 1..100
  bool os2Bitmap = false;    // BMP: the OS/2 1.x header (1, 4, 8 and 24 bits)
  bool trueColour = false;   // write 24 bits whatever the bitmap's depth
};

// The format the first bytes show; Unknown for formats without a signature (Dr Halo CUT, Targa files
// without the 2.0 footer) and for anything else.
TImageFormat FormatOfContent(const uint8_t* data, size_t size);
// The format an extension names (case ignored): bmp, jpg/jpeg/jif/jpe, tif/tiff, png, pcx, xpm, iff/lbm,
// pbm/pgm/ppm/pnm, cut, psd, ras/sun, wpg, pct/pict, tga.
TImageFormat FormatOfFileName(const char* fileName);

// Every damaged file's exit (Fundal::BadData's breakpoint too): answers kDamaged. The second sets the
// ping's record (when one is given: a decode has none) to the declared size first.
int32_t Damaged(std::source_location where = std::source_location::current());
int32_t Damaged(uint32_t width, uint32_t height, TImageInfo* info,
                std::source_location where = std::source_location::current());

// Decodes as `hint` says (the format of the file's name), and as the content shows when that fails and
// the content shows another format; by content alone for an Unknown hint. Name first, as some formats
// have no signature (CUT, most Targa files) and some a weak one (PCX, PNM, PICT); content second, as
// files can carry the wrong extension. When neither reads the file, kDamaged wins over kFailed: the
// bytes are that format's, only too few.
int32_t DecodeImage(const uint8_t* data, size_t size, TImageFormat hint, TBitmap* out);
// Width, height, depth and resolution as DecodeImage would give them, in the same order of formats,
// without decoding the pixels where the header settles them. Where hint and content disagree, the
// bytes are decoded as the hint says to tell whether they are what it says. kDamaged with the declared
// width and height where DecodeImage would answer kDamaged for the size the header declares.
int32_t PingImage(const uint8_t* data, size_t size, TImageFormat hint, TImageInfo* info);
// Writes the bitmap in the format. Depths a format cannot hold are converted first (see each codec).
// kInvalidArg for an empty bitmap or a format without a writer; kNotImplemented for a picture the format
// cannot hold (colour as CUT); kFailed when the sink fails.
int32_t EncodeImage(const TBitmap& bitmap, TImageFormat format, const TEncodeOptions& options, TByteSink& sink);

// The same on named files, the extension naming the format (FormatOfFileName). Saving replaces the
// file safely.
int32_t LoadImageFile(const char* fileName, TBitmap* out);
// The same for a picture about to be reduced: a JPEG decodes at libjpeg's smallest scale n/8 that keeps
// both sides at least minWidth x minHeight (see DecodeJpegAtLeast), every other format whole.
int32_t LoadImageFileAtLeast(const char* fileName, uint32_t minWidth, uint32_t minHeight, TBitmap* out);
int32_t PingImageFile(const char* fileName, TImageInfo* info);
// The format LoadImageFile reads the file as; Unknown when the file cannot be read or neither its name
// nor its content gives one.
TImageFormat FormatOfImageFile(const char* fileName);
int32_t SaveImageFile(const char* fileName, const TBitmap& bitmap, TImageFormat format, const TEncodeOptions& options);

} // namespace Imaging
