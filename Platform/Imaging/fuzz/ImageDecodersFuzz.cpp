// Fuzz entries of every decoder of outside bytes: our own BMP (and packed DIB), ILBM and Photoshop
// readers, and the libjpeg, libtiff and GraphicsMagick paths through our code. A decoded bitmap is
// walked once and written back, so a bitmap that claims more than it holds shows up too. The entry of
// whole files reads them as a named file is read (the name's format, then the content's) and holds the
// ping to what the decode gives, a damaged file's answer included.
#include <cstddef>
#include <cstdint>

#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "Imaging/BmpCodec.h"
#include "Imaging/ByteSink.h"
#include "Imaging/IlbmCodec.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/JpegCodec.h"
#include "Imaging/MagickCodec.h"
#include "Imaging/PsdCodec.h"
#include "Imaging/TiffCodec.h"

namespace {

using namespace Imaging;

using TDecoder = int32_t (*)(const uint8_t*, size_t, TBitmap*);

// Small inputs must not ask for gigabytes; a megapixel or so is plenty to reach every path. The limit
// is the process's: it goes back when the input is done, for the tests that run beside the corpus.
class TSmallPixelLimit {
public:
  TSmallPixelLimit() : previous_(PixelByteLimit()) { SetPixelByteLimit(uint64_t{1} << 24); }
  ~TSmallPixelLimit() { SetPixelByteLimit(previous_); }
  TSmallPixelLimit(const TSmallPixelLimit&) = delete;
  TSmallPixelLimit& operator=(const TSmallPixelLimit&) = delete;

private:
  uint64_t previous_;
};

int Check(TDecoder decode, const uint8_t* data, size_t size) {
  const TSmallPixelLimit limit;
  TBitmap bitmap;
  if (decode(data, size, &bitmap) == 0) {
    uint32_t sum = 0;
    for (uint32_t y = 0; y < bitmap.height; ++y) {
      const uint8_t* row = RowOf(bitmap, y);
      for (uint32_t x = 0; x < bitmap.width; ++x) sum += PixelAt(bitmap, row, x).rgbGreen;
    }
    TMemorySink sink;
    EncodeBmp(bitmap, sum % 2 == 0, sink);
    FreeBitmap(&bitmap);
  }
  return 0;
}

int32_t DecodeMagickAny(const uint8_t* data, size_t size, TBitmap* out) {
  // The first byte picks the coder hint, so the formats without a signature are reached too.
  if (size == 0) return 2;
  const TImageFormat hints[] = {TImageFormat::Xpm, TImageFormat::Cut, TImageFormat::Targa, TImageFormat::Pcx,
                                TImageFormat::Wpg, TImageFormat::Pict, TImageFormat::Png, TImageFormat::Pnm, TImageFormat::Sun};
  return DecodeMagick(data + 1, size - 1, hints[data[0] % 9], out);
}

// The thumbnail path's DCT-scaled decode (1/8 for anything from 128 pixels a side up).
int32_t DecodeJpegSmall(const uint8_t* data, size_t size, TBitmap* out) { return DecodeJpegAtLeast(data, size, 16, 16, out); }

// The first byte picks the format a file name would give (or none); the rest is the file.
int ImageFileCheck(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TSmallPixelLimit limit;
  const auto named = static_cast<TImageFormat>(data[0] % (static_cast<uint8_t>(TImageFormat::Targa) + 1));
  TBitmap bitmap;
  const int32_t decoded = DecodeImage(data + 1, size - 1, named, &bitmap);
  TImageInfo info{};
  const int32_t pinged = PingImage(data + 1, size - 1, named, &info);
  // A ping calls damaged only what the decode does (which also sees data that ends early).
  if (pinged == kDamaged) ORTIVEX_ASSERT(decoded == kDamaged);
  if (decoded == Fundal::kOk) {
    ORTIVEX_ASSERT(pinged == Fundal::kOk);
    ORTIVEX_ASSERT(info.width == bitmap.width && info.height == bitmap.height);
    ORTIVEX_ASSERT(info.bitsPerPixel == bitmap.bitsPerPixel);
    FreeBitmap(&bitmap);
  }
  return 0;
}

} // namespace

namespace OrtivexFuzz {
int BmpDecoder(const uint8_t* data, size_t size) {
  Check(&DecodePackedDIB, data, size);
  return Check(&DecodeBmp, data, size);
}
int IlbmDecoder(const uint8_t* data, size_t size) { return Check(&DecodeIlbm, data, size); }
int PsdDecoder(const uint8_t* data, size_t size) { return Check(&DecodePsd, data, size); }
int JpegDecoder(const uint8_t* data, size_t size) {
  Check(&DecodeJpegSmall, data, size);
  return Check(&DecodeJpeg, data, size);
}
int TiffDecoder(const uint8_t* data, size_t size) { return Check(&DecodeTiff, data, size); }
int MagickDecoder(const uint8_t* data, size_t size) { return Check(&DecodeMagickAny, data, size); }
int ImageFile(const uint8_t* data, size_t size) { return ImageFileCheck(data, size); }
} // namespace OrtivexFuzz
