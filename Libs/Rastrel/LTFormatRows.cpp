/*
 * Turns the fourteen-entry table of formats into the provider's rows and supplies the callbacks
 * they carry. A load runs from file or stream through an Imaging decoder to a bitmap record, which
 * a new image then takes over. A save goes the other way: it borrows the record of one of our
 * images, derives encoder options from the row and quality level, and hands both to an Imaging
 * encoder. Apart from the constant table nothing is shared between calls, and decoder and encoder
 * codes are narrowed to the provider's answers on the way out.
 */
#include "Rastrel/LTFormatRows.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Streamel/IFIOOStream.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace Pixora {

using namespace Fundal;
using Imaging::TImageFormat;

namespace {

// One format as the table states it. `secondId` is kFmtNone where the format has a single id, and
// unused extension slots are null.
struct TRowSpec {
  uint32_t id;
  uint32_t secondId;
  const char* name;
  const char* extensions[3];
  TImageFormat format;
};

// The position here is the row index that LTFormatRow and the save callbacks use, so reordering
// renumbers the rows. Keep the count in step with kLTFormatRowCount: an extra entry does not
// compile, but a missing one leaves a zeroed row whose null name would reach strncpy.
constexpr TRowSpec kRows[kLTFormatRowCount] = {
    {kFmtBmp, kFmtBmpOS2, "Windows Bitmap (*.bmp)", {"bmp"}, TImageFormat::Bmp},
    {kFmtJpeg, kFmtJpegAlt, "JPEG/JFIF (*.jpg,*.jif,*.jpeg)", {"jpg", "jif", "jpeg"}, TImageFormat::Jpeg},
    {kFmtTiff, kFmtNone, "Tagged Image File Format (*.tif,*.tiff)", {"tif", "tiff"}, TImageFormat::Tiff},
    {kFmtPng, kFmtNone, "Portable Network Graphics (*.png)", {"png"}, TImageFormat::Png},
    {kFmtPcx, kFmtNone, "Zsoft Paintbrush (*.pcx)", {"pcx"}, TImageFormat::Pcx},
    {kFmtXpm, kFmtNone, "XPicMap (*.xpm)", {"xpm"}, TImageFormat::Xpm},
    {kFmtIff, kFmtNone, "Interchange File Format (*.iff)", {"iff"}, TImageFormat::Ilbm},
    {kFmtPbm, kFmtNone, "Portable Bitmap Utilities (*.pbm)", {"pbm"}, TImageFormat::Pnm},
    {kFmtCut, kFmtNone, "Dr Halo (*.cut)", {"cut"}, TImageFormat::Cut},
    {kFmtPsd, kFmtNone, "Photoshop 3.0 (*.psd)", {"psd"}, TImageFormat::Psd},
    {kFmtSun, kFmtNone, "SUN Raster (*.ras)", {"ras"}, TImageFormat::Sun},
    {kFmtWpg, kFmtNone, "WordPerfect [raster] (*.wpg)", {"wpg"}, TImageFormat::Wpg},
    {kFmtPict, kFmtNone, "Macintosh Picture (*.pct,*.pict)", {"pct", "pict"}, TImageFormat::Pict},
    {kFmtTarga, kFmtNone, "Truevision Targa (*.tga)", {"tga"}, TImageFormat::Targa},
};

TImageFormat FormatOfId(uint32_t formatId) {
  for (const TRowSpec& row : kRows) {
    // Twelve rows hold kFmtNone as their second id; without the first test, asking for kFmtNone
    // would answer TIFF, the first of them.
    if (formatId != kFmtNone && (row.id == formatId || row.secondId == formatId)) return row.format;
  }
  return TImageFormat::Unknown;
}

// Decoder answers: out of memory, a damaged file and a stop by the caller's progress observer stay;
// everything else is the failure of a load.
int32_t LoadAnswer(int32_t code) {
  // The saves pass their failures through here too. kOk would fall to the default and come out as
  // kFailed, so callers test for success first.
  switch (code) {
    case kOutOfMemory: return kOutOfMemory;
    case Imaging::kDamaged: return kImgDamaged;
    case kNo: return kNo;
    default: return kFailed;
  }
}

// Wraps a freshly decoded bitmap in a new image bound to the expert.
int32_t WrapBitmap(IImgIOExpert* expert, Imaging::TBitmap* bitmap, IBaseImage** out) {
  Toolra::TMakeAllocSafe guard;
  auto* image = Toolra::NewNoThrow<ILTRasterImageImp>(expert, bitmap);
  if (image == nullptr) {
    // No image took the record over, so the pixels are still ours to free. After success they
    // belong to the image, and the caller must not free its copy of the record.
    Imaging::FreeBitmap(bitmap);
    return kOutOfMemory;
  }
  *out = image;
  return kOk;
}

// The bitmap of one of our images and the encoder options its row and quality give.
int32_t PrepareSave(const TRowSpec& row, uint32_t formatId, IBaseImage* image, bool toFile, Imaging::TBitmap& bitmap,
                    Imaging::TEncodeOptions& options) {
  // An image of another implementation answers null to this id and cannot be saved here, since its
  // bitmap is out of reach.
  auto* raster = image != nullptr ? static_cast<ILTRasterImageImp*>(image->CastTo(&ILTRasterImageImp::ImpClassID)) : nullptr;
  if (raster == nullptr) return kFailed;
  // Only the record is copied; the pixels stay the image's, which is why neither save frees the
  // bitmap afterwards.
  int32_t code = raster->GetHandle(&bitmap);
  if (code != kOk) return code;
  uint32_t level = 0;
  if (raster->GetQualityLevel(&level) != kOk) return kFailed;
  options.jpegQuality = JpegQualityOfLevel(level);
  options.os2Bitmap = row.format == TImageFormat::Bmp && formatId == kFmtBmpOS2;
  // Set for PNG files only; the same image written to a PNG stream leaves it false.
  options.trueColour = toFile && row.format == TImageFormat::Png;
  return kOk;
}

// Writes to the caller's stream at its position.
class TStreamSink : public Imaging::TByteSink {
public:
  explicit TStreamSink(Streamel::IFIOOStream* stream) : stream_(stream) {}
  bool Write(const void* data, size_t size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      // The stream counts in 32 bits, so larger buffers go in pieces of at most 1 GiB: 2.5 GiB
      // becomes 1, 1 and 0.5. When a piece fails, the earlier ones have already been handed over.
      const auto n = static_cast<uint32_t>(std::min<size_t>(size, 1u << 30));
      if (stream_->Write(p, n) != kOk) return false;
      p += n, size -= n;
    }
    return true;
  }

private:
  Streamel::IFIOOStream* stream_;
};

int32_t LoadFile(IImgIOExpert* expert, const char* fileName, IBaseImage** out) {
  // No reduced JPEG scale can cover this minimum, so the picture is decoded at full size.
  return LTLoadFileAtLeast(expert, fileName, UINT32_MAX, UINT32_MAX, out);
}

int32_t ImageInfo(IImgIOExpert*, const char* fileName, IIL_IMGINFO* info) {
  // The caller sets `size` beforehand; it is checked before anything is written, so a smaller
  // record is not overrun.
  if (fileName == nullptr || info == nullptr || info->size < sizeof(IIL_IMGINFO)) return kInvalidArg;
  DSStructInit(info);
  Imaging::TImageInfo found{};
  const int32_t code = Imaging::PingImageFile(fileName, &found);
  // A damaged file goes on, so that its declared size is still filled in before kImgDamaged is
  // answered at the end.
  if (code != kOk && code != Imaging::kDamaged) return LoadAnswer(code);
  std::strncpy(info->fileName, fileName, sizeof info->fileName - 1);
  info->width = found.width;
  info->height = found.height;
  info->bitsPerPixel = found.bitsPerPixel;
  info->horzDpi = found.xDpi;
  info->vertDpi = found.yDpi;
  info->reserved = 0;
  return code == kOk ? kOk : kImgDamaged;
}

int32_t SaveFile(const TRowSpec& row, uint32_t formatId, const char* fileName, IBaseImage* image) {
  if (fileName == nullptr) return kInvalidArg;
  Imaging::TBitmap bitmap;
  Imaging::TEncodeOptions options;
  const int32_t code = PrepareSave(row, formatId, image, /*toFile=*/true, bitmap, options);
  if (code != kOk) return code;
  const int32_t saved = Imaging::SaveImageFile(fileName, bitmap, row.format, options);
  return saved == kOk ? kOk : LoadAnswer(saved);
}

int32_t LoadStream(IImgIOExpert* expert, uint32_t formatId, uint32_t byteCount, Streamel::IFIOIStream* stream, IBaseImage** out) {
  if (out != nullptr) *out = nullptr;
  if (stream == nullptr || out == nullptr) return kFailed;
  uint32_t pos = 0, size = 0;
  int32_t code = stream->GetPos(&pos);
  if (code == kOk) code = stream->GetSize(&size);
  if (code != kOk) return code;
  // The order matters because the subtraction is unsigned: with pos 10 and size 4 it would wrap to
  // 4294967290 and let nearly any byteCount pass.
  if (pos > size || byteCount > size - pos) return kFailed;
  // At least one byte is requested, so a null pointer means out of memory even when byteCount is
  // 0.
  std::unique_ptr<uint8_t, Toolra::TFreeDeleter> bytes(static_cast<uint8_t*>(Toolra::AllocNoThrow(std::max<uint32_t>(byteCount, 1))));
  if (!bytes) return kOutOfMemory;
  if (stream->Read(bytes.get(), byteCount, nullptr) != kOk) return kFailed;
  Imaging::TBitmap bitmap;
  code = Imaging::DecodeImage(bytes.get(), byteCount, FormatOfId(formatId), &bitmap);
  if (code != kOk) return LoadAnswer(code);
  return WrapBitmap(expert, &bitmap, out);
}

int32_t SaveStream(const TRowSpec& row, uint32_t formatId, Streamel::IFIOOStream* stream, IBaseImage* image) {
  // The BMP row refuses a null stream, a null image or a foreign image with kInvalidArg, the other
  // rows with kFailed. The cast is tried here because PrepareSave would answer kFailed for every
  // row.
  const int32_t refused = row.format == TImageFormat::Bmp ? kInvalidArg : kFailed;
  if (stream == nullptr || image == nullptr || image->CastTo(&ILTRasterImageImp::ImpClassID) == nullptr) return refused;
  Imaging::TBitmap bitmap;
  Imaging::TEncodeOptions options;
  const int32_t code = PrepareSave(row, formatId, image, /*toFile=*/false, bitmap, options);
  if (code != kOk) return code;
  TStreamSink sink(stream);
  const int32_t saved = Imaging::EncodeImage(bitmap, row.format, options, sink);
  return saved == kOk ? kOk : LoadAnswer(saved);
}

// The callback's arguments do not name the row, and a plain function pointer cannot carry it, so
// each row gets its own instantiation.
template <size_t Row>
int32_t SaveFileOfRow(IImgIOExpert*, IImgSaver*, uint32_t formatId, const char* fileName, IBaseImage* image) {
  return SaveFile(kRows[Row], formatId, fileName, image);
}

template <size_t Row>
int32_t SaveStreamOfRow(IImgIOExpert*, IImgSaver*, uint32_t formatId, Streamel::IFIOOStream* stream, IBaseImage* image) {
  return SaveStream(kRows[Row], formatId, stream, image);
}

// Expands 0 to 13 into two arrays of instantiated callbacks and picks by the run-time index. `row`
// is not checked here; LTFormatRow has already refused one out of range.
template <size_t... Rows>
constexpr std::pair<TIIOESaveFileProc, TIIOESaveStreamProc> SaveProcs(size_t row, std::index_sequence<Rows...>) {
  constexpr TIIOESaveFileProc files[] = {&SaveFileOfRow<Rows>...};
  constexpr TIIOESaveStreamProc streams[] = {&SaveStreamOfRow<Rows>...};
  return {files[row], streams[row]};
}

} // namespace

uint32_t JpegQualityOfLevel(uint32_t level) {
  // Also keeps the unsigned `level - 2` below from wrapping for 0, the level a new image starts
  // with, and 1.
  level = std::clamp<uint32_t>(level, 2, 100);
  // Quality falls as the level rises: 2 gives 100, 30 gives 100 - 10.96 = 89, and 100 gives 62,
  // the lowest possible.
  return static_cast<uint32_t>(std::lround(100.0 - (level - 2) * 99.0 / 253.0));
}

IIOE_FILEFORMAT LTFormatRow(uint32_t index) {
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (index >= kLTFormatRowCount) return row;
  const TRowSpec& spec = kRows[index];
  row.formatIds[0] = spec.id;
  row.formatIds[1] = spec.secondId;
  row.formatIds[2] = row.formatIds[3] = kFmtNone;
  std::strncpy(row.displayName, spec.name, sizeof row.displayName - 1);
  for (const char* extension : spec.extensions) {
    // Null slots are skipped, so the count ends at 3 for JPEG and 1 for BMP.
    if (extension != nullptr) std::strncpy(row.extensions[row.extensionCount++], extension, sizeof row.extensions[0] - 1);
  }
  row.flags = kIIOEFlagLoad | kIIOEFlagFromFile;
  row.loadFile = &LoadFile;
  row.imageInfo = &ImageInfo;
  row.exifInfo = spec.format == TImageFormat::Jpeg ? &LTReadExifInfoSet : nullptr;
  std::tie(row.saveFile, row.saveStream) = SaveProcs(index, std::make_index_sequence<kLTFormatRowCount>());
  row.loadStream = &LoadStream;
  return row;
}

uint32_t LTFormatIdOfFile(const char* fileName) {
  if (fileName == nullptr) return kFmtAny;
  const TImageFormat format = Imaging::FormatOfImageFile(fileName);
  for (const TRowSpec& row : kRows) {
    // Answers the row's first id, never the second, so a BMP file gives kFmtBmp whatever its
    // variant.
    if (row.format == format) return row.id;
  }
  return kFmtAny;
}

int32_t LTLoadFileAtLeast(IImgIOExpert* expert, const char* fileName, uint32_t minWidth, uint32_t minHeight,
                          IBaseImage** out) {
  // Cleared before the checks, so every failure leaves the caller a null image, even when only the
  // file name was missing.
  if (out != nullptr) *out = nullptr;
  if (fileName == nullptr || out == nullptr) return kInvalidArg;
  Imaging::TBitmap bitmap;
  const int32_t code = Imaging::LoadImageFileAtLeast(fileName, minWidth, minHeight, &bitmap);
  if (code != kOk) return LoadAnswer(code);
  return WrapBitmap(expert, &bitmap, out);
}

} // namespace Pixora
