#include "Imaging/ImageFormat.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/BmpCodec.h"
#include "Imaging/ByteSink.h"
#include "Imaging/Convert.h"
#include "Imaging/FileBytes.h"
#include "Imaging/IlbmCodec.h"
#include "Imaging/JpegCodec.h"
#include "Imaging/LegacyWriters.h"
#include "Imaging/MagickCodec.h"
#include "Imaging/PsdCodec.h"
#include "Imaging/TiffCodec.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace Imaging {

using namespace Fundal;

namespace {

bool StartsWith(const uint8_t* data, size_t size, std::string_view prefix, size_t at = 0) {
  return size >= at + prefix.size() && std::memcmp(data + at, prefix.data(), prefix.size()) == 0;
}

bool IsXpm(const uint8_t* data, size_t size) {
  size_t i = 0;
  while (i < size && i < 64 && std::isspace(data[i]) != 0) ++i;
  return StartsWith(data, size, "/* XPM */", i) || StartsWith(data, size, "! XPM2", i);
}

uint32_t U16At(const uint8_t* data, size_t at) { return data[at] | uint32_t{data[at + 1]} << 8; }

// PCX's signature is one byte, so the whole 128-byte header must hold together: version, run-length
// encoding, a plane layout that exists, a window that is not inside out, the reserved byte and a line
// length that holds the window's width. Dr Halo CUT files often begin like a PCX header.
bool IsPcx(const uint8_t* data, size_t size) {
  if (size < 128 || data[0] != 0x0A || data[1] > 5 || data[1] == 1 || data[2] != 1 || data[64] != 0) return false;
  const uint32_t bits = data[3], planes = data[65];
  const bool layout = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1) ||
                      (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
  const uint32_t xMin = U16At(data, 4), yMin = U16At(data, 6), xMax = U16At(data, 8), yMax = U16At(data, 10);
  if (!layout || xMax < xMin || yMax < yMin) return false;
  const uint32_t lineBytes = U16At(data, 66);
  return lineBytes >= ((xMax - xMin + 1) * bits + 7) / 8;
}

bool IsPict(const uint8_t* data, size_t size) {
  // A 512-byte preamble, the picture size and frame, then the version opcode.
  return StartsWith(data, size, std::string_view("\x00\x11\x02\xFF", 4), 522) ||
         StartsWith(data, size, std::string_view("\x11\x01", 2), 522);
}

} // namespace

TImageFormat FormatOfContent(const uint8_t* data, size_t size) {
  if (data == nullptr) return TImageFormat::Unknown;
  if (StartsWith(data, size, "BM")) return TImageFormat::Bmp;
  if (StartsWith(data, size, "\xFF\xD8\xFF")) return TImageFormat::Jpeg;
  if (StartsWith(data, size, std::string_view("II*\0", 4)) || StartsWith(data, size, std::string_view("MM\0*", 4))) {
    return TImageFormat::Tiff;
  }
  if (StartsWith(data, size, "\x89PNG")) return TImageFormat::Png;
  if (StartsWith(data, size, "FORM") && StartsWith(data, size, "ILBM", 8)) return TImageFormat::Ilbm;
  if (StartsWith(data, size, "8BPS")) return TImageFormat::Psd;
  if (StartsWith(data, size, "\x59\xA6\x6A\x95")) return TImageFormat::Sun;
  if (StartsWith(data, size, "\xFFWPC")) return TImageFormat::Wpg;
  if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return TImageFormat::Pnm;
  if (IsXpm(data, size)) return TImageFormat::Xpm;
  if (IsPcx(data, size)) return TImageFormat::Pcx;
  if (IsPict(data, size)) return TImageFormat::Pict;
  if (size >= 44 && StartsWith(data, size, std::string_view("TRUEVISION-XFILE.\0", 18), size - 18)) return TImageFormat::Targa;
  return TImageFormat::Unknown;
}

TImageFormat FormatOfFileName(const char* fileName) {
  if (fileName == nullptr) return TImageFormat::Unknown;
  std::string_view name(fileName);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return TImageFormat::Unknown;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  struct Entry {
    const char* extension;
    TImageFormat format;
  };
  static const Entry kEntries[] = {
      {"bmp", TImageFormat::Bmp},  {"jpg", TImageFormat::Jpeg}, {"jpeg", TImageFormat::Jpeg}, {"jif", TImageFormat::Jpeg},
      {"jpe", TImageFormat::Jpeg}, {"tif", TImageFormat::Tiff}, {"tiff", TImageFormat::Tiff}, {"png", TImageFormat::Png},
      {"pcx", TImageFormat::Pcx},  {"xpm", TImageFormat::Xpm},  {"iff", TImageFormat::Ilbm},  {"lbm", TImageFormat::Ilbm},
      {"pbm", TImageFormat::Pnm},  {"pgm", TImageFormat::Pnm},  {"ppm", TImageFormat::Pnm},   {"pnm", TImageFormat::Pnm},
      {"cut", TImageFormat::Cut},  {"psd", TImageFormat::Psd},  {"ras", TImageFormat::Sun},   {"sun", TImageFormat::Sun},
      {"wpg", TImageFormat::Wpg},  {"pct", TImageFormat::Pict}, {"pict", TImageFormat::Pict}, {"tga", TImageFormat::Targa}};
  for (const Entry& e : kEntries) {
    if (extension == e.extension) return e.format;
  }
  return TImageFormat::Unknown;
}

namespace {

// Decodes as `format` alone; a JPEG only as large as minWidth x minHeight needs.
int32_t DecodeAs(TImageFormat format, const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight,
                 TBitmap* out) {
  switch (format) {
    case TImageFormat::Unknown: return BadData();
    case TImageFormat::Bmp: return DecodeBmp(data, size, out);
    case TImageFormat::Jpeg: return DecodeJpegAtLeast(data, size, minWidth, minHeight, out);
    case TImageFormat::Tiff: return DecodeTiff(data, size, out);
    case TImageFormat::Ilbm: return DecodeIlbm(data, size, out);
    case TImageFormat::Psd: return DecodePsd(data, size, out);
    default: return DecodeMagick(data, size, format, out);
  }
}

int32_t PingAs(TImageFormat format, const uint8_t* data, size_t size, TImageInfo* info) {
  switch (format) {
    case TImageFormat::Unknown: return BadData();
    case TImageFormat::Bmp: return PingBmp(data, size, info);
    case TImageFormat::Jpeg: return PingJpeg(data, size, info);
    case TImageFormat::Tiff: return PingTiff(data, size, info);
    case TImageFormat::Ilbm: return PingIlbm(data, size, info);
    case TImageFormat::Psd: return PingPsd(data, size, info);
    default: return PingMagick(data, size, format, info);
  }
}

// The formats a file is read as, in turn: the one its name gives, then the one its first bytes show
// when that is another. The name comes first because some formats have no signature (CUT, most Targa
// files) and some signatures are weak (PCX, PNM, PICT): a saved CUT file can begin like a PCX one. The
// content comes second because a file may carry the wrong extension.
struct TCandidates {
  TImageFormat first;
  TImageFormat second; // Unknown when there is none
};

TCandidates CandidatesOf(const uint8_t* data, size_t size, TImageFormat named) {
  const TImageFormat content = FormatOfContent(data, size);
  if (named == TImageFormat::Unknown) return {content, TImageFormat::Unknown};
  return {named, content == named ? TImageFormat::Unknown : content};
}

// Whether the first candidate's answer stands without the second's: a read, no memory, or a stop.
bool Settles(int32_t code) { return code == kOk || code == kOutOfMemory || code == kNo; }

// The answer of two candidates that both refused the file: a file damaged as one format and no picture
// of the other is damaged.
int32_t Refusal(int32_t first, int32_t second) { return first == kDamaged && second == kFailed ? kDamaged : second; }

int32_t DecodeAtLeast(const uint8_t* data, size_t size, TImageFormat named, uint32_t minWidth, uint32_t minHeight,
                      TBitmap* out) {
  *out = EmptyBitmap();
  if (data == nullptr) return BadData();
  const TCandidates formats = CandidatesOf(data, size, named);
  const int32_t code = DecodeAs(formats.first, data, size, minWidth, minHeight, out);
  if (Settles(code) || formats.second == TImageFormat::Unknown) return code;
  return Refusal(code, DecodeAs(formats.second, data, size, minWidth, minHeight, out));
}

// Decodes the whole image as `format` only to learn whether it reads as that; on kOk *info (optional)
// gets what the decode gave. The pixels are not kept.
int32_t DecodeAsNamed(TImageFormat format, const uint8_t* data, size_t size, TImageInfo* info) {
  TBitmap bitmap;
  const int32_t code = DecodeAs(format, data, size, UINT32_MAX, UINT32_MAX, &bitmap);
  if (code != kOk) return code;
  if (info != nullptr) {
    *info = TImageInfo{bitmap.width, bitmap.height, bitmap.bitsPerPixel, bitmap.xDpi, bitmap.yDpi};
  }
  FreeBitmap(&bitmap);
  return kOk;
}

// Where name and content disagree, a ping by the name could take the bytes for what they are not (a
// CUT header is any two sizes): only a decode tells, and then it also gives what a decode gives.
int32_t PingDisputed(const TCandidates& formats, const uint8_t* data, size_t size, TImageInfo* info) {
  const int32_t code = DecodeAsNamed(formats.first, data, size, info);
  if (Settles(code)) return code;
  const int32_t second = PingAs(formats.second, data, size, info);
  // Damaged as the first and no picture of the second (Refusal): the first's ping gives the size it declares.
  if (Refusal(code, second) == kDamaged && second != kDamaged) return PingAs(formats.first, data, size, info);
  return second;
}

// The format of the candidates the bytes are read as.
TImageFormat FormatOfImage(const uint8_t* data, size_t size, TImageFormat named) {
  const TCandidates formats = CandidatesOf(data, size, named);
  if (formats.second == TImageFormat::Unknown) return formats.first;
  return DecodeAsNamed(formats.first, data, size, nullptr) == kOk ? formats.first : formats.second;
}

} // namespace

int32_t Damaged(std::source_location where) {
  BadData(where);
  return kDamaged;
}

int32_t Damaged(uint32_t width, uint32_t height, TImageInfo* info, std::source_location where) {
  if (info != nullptr) *info = TImageInfo{width, height, 0, 0, 0};
  return Damaged(where);
}

int32_t DecodeImage(const uint8_t* data, size_t size, TImageFormat hint, TBitmap* out) {
  return DecodeAtLeast(data, size, hint, UINT32_MAX, UINT32_MAX, out);
}

int32_t PingImage(const uint8_t* data, size_t size, TImageFormat hint, TImageInfo* info) {
  if (data == nullptr) return BadData();
  const TCandidates formats = CandidatesOf(data, size, hint);
  if (formats.second == TImageFormat::Unknown) return PingAs(formats.first, data, size, info);
  return PingDisputed(formats, data, size, info);
}

int32_t EncodeImage(const TBitmap& bitmap, TImageFormat format, const TEncodeOptions& options, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  if (options.trueColour && bitmap.bitsPerPixel != 24) {
    TBitmap converted;
    int32_t code = ConvertBitmap(bitmap, 24, false, &converted);
    if (code != kOk) return code;
    code = EncodeImage(converted, format, options, sink);
    FreeBitmap(&converted);
    return code;
  }
  switch (format) {
    case TImageFormat::Bmp: return EncodeBmp(bitmap, options.os2Bitmap, sink);
    case TImageFormat::Jpeg: return EncodeJpeg(bitmap, options.jpegQuality, sink);
    case TImageFormat::Tiff: return EncodeTiff(bitmap, sink);
    case TImageFormat::Ilbm: return EncodeIlbm(bitmap, sink);
    case TImageFormat::Psd: return EncodePsd(bitmap, sink);
    case TImageFormat::Cut: return EncodeCut(bitmap, sink);
    case TImageFormat::Wpg: return EncodeWpg(bitmap, sink);
    case TImageFormat::Unknown: return kInvalidArg;
    default: return EncodeMagick(bitmap, format, options.trueColour, sink);
  }
}

int32_t LoadImageFile(const char* fileName, TBitmap* out) {
  return LoadImageFileAtLeast(fileName, UINT32_MAX, UINT32_MAX, out);
}

int32_t LoadImageFileAtLeast(const char* fileName, uint32_t minWidth, uint32_t minHeight, TBitmap* out) {
  *out = EmptyBitmap();
  TFileBytes file;
  if (const int32_t code = file.Open(fileName); code != kOk) return code;
  return DecodeAtLeast(file.Data(), file.Size(), FormatOfFileName(fileName), minWidth, minHeight, out);
}

TImageFormat FormatOfImageFile(const char* fileName) {
  TFileBytes file;
  if (file.Open(fileName) != kOk) return TImageFormat::Unknown;
  return FormatOfImage(file.Data(), file.Size(), FormatOfFileName(fileName));
}

int32_t PingImageFile(const char* fileName, TImageInfo* info) {
  TFileBytes file;
  if (const int32_t code = file.Open(fileName); code != kOk) return code;
  return PingImage(file.Data(), file.Size(), FormatOfFileName(fileName), info);
}

int32_t SaveImageFile(const char* fileName, const TBitmap& bitmap, TImageFormat format, const TEncodeOptions& options) {
  TFileSink sink;
  if (!sink.Open(fileName)) return kFailed;
  const int32_t code = EncodeImage(bitmap, format, options, sink);
  if (code != kOk) return code;
  return sink.Commit() ? kOk : kFailed;
}

} // namespace Imaging
