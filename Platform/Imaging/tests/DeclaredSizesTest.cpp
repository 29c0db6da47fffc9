#include "Imaging/ImageFormat.h"

#include "CraftedFiles.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/AllocationLimit.h"
#include "Fundal/testing/NewFailure.h"
#include "Imaging/ByteSink.h"
#include "Imaging/JpegCodec.h"
#include "Imaging/TiffCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using namespace Fundal;
using Crafted::TTiffTag;

// What a refused file may ask for: a few buffers of header size, whatever its header declares.
constexpr uint64_t kFewBytes = uint64_t{4} << 20;

enum class TVerdict {
  Reads,       // legal, at a limit
  PastLimits,  // past the format's limits or the bitmap's
  PastData     // more than the file's data can hold: damaged
};
constexpr TVerdict kReads = TVerdict::Reads, kPastLimits = TVerdict::PastLimits, kPastData = TVerdict::PastData;

// A file with a declared size, whether it reads, and the most its read may ask for in one request: the
// bitmap it decodes to (GraphicsMagick's pixel cache of ten bytes a pixel, for the formats read through
// it), or only a few buffers when it is refused.
struct TDeclaredCase {
  const char* name; // its file in the reader's fuzz corpus, under declared/
  TImageFormat format;
  std::string file;
  TVerdict verdict;
  uint64_t decodedBytes = 0;
};

std::string Zeros(size_t n) { return std::string(n, '\0'); }
std::string Repeat(const std::string& unit, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}
// PackBits (ByteRun1) of `n` zero bytes in the fewest bytes: runs of 128, then the rest.
std::string PackedZeros(size_t n) {
  std::string s = Repeat(std::string("\x81\x00", 2), n / 128);
  if (n % 128 != 0) s += static_cast<char>(257 - n % 128), s += '\0';
  return s;
}
// GraphicsMagick's pixel cache: eight bytes of colour and two of index a pixel, and its own record.
constexpr uint64_t MagickCache(uint64_t pixels) { return 10 * pixels + 4096; }

// Tags of a striped TIFF: one strip of `bytes` at the start of the data unless others are given.
std::vector<TTiffTag> TiffTags(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples, uint16_t compression,
                               uint16_t photometric, uint32_t rowsPerStrip, uint32_t bytes) {
  return {{256, 4, {width}},      {257, 4, {height}},      {258, 3, {bits}},         {259, 3, {compression}},
          {262, 3, {photometric}}, {273, 4, {0}},          {277, 3, {samples}},      {278, 4, {rowsPerStrip}},
          {279, 4, {bytes}}};
}
std::vector<TTiffTag> With(std::vector<TTiffTag> tags, const TTiffTag& added) {
  tags.push_back(added);
  std::sort(tags.begin(), tags.end(), [](const TTiffTag& a, const TTiffTag& b) { return a.tag < b.tag; });
  return tags;
}

// A blank 8-bit image of the size as our LZW TIFF writer writes it.
std::string BlankLzwTiff(uint32_t width, uint32_t height) {
  TBitmap bitmap;
  EXPECT_EQ(AllocBitmap(&bitmap, width, height, 8), kOk);
  TMemorySink sink;
  EXPECT_EQ(EncodeTiff(bitmap, sink), kOk);
  FreeBitmap(&bitmap);
  return std::string(sink.bytes.begin(), sink.bytes.end());
}

std::vector<TDeclaredCase> BmpCases() {
  constexpr uint32_t kRle8 = 1;
  const std::string endOfRow("\x00\x00", 2), endOfPicture("\x00\x01", 2);
  return {
      {"bmp-65536-wide", TImageFormat::Bmp, Crafted::Bmp(65536, 1, 1, 0, Zeros(8196)), kPastLimits},
      {"bmp-65535-wide-1bit", TImageFormat::Bmp, Crafted::Bmp(65535, 1, 1, 0, Zeros(8192), 0, 2), kReads, 8192},
      {"bmp-33-bits", TImageFormat::Bmp, Crafted::Bmp(1, 1, 33, 0, Zeros(8)), kPastLimits},
      {"bmp-colours-used-4G", TImageFormat::Bmp, Crafted::Bmp(1, 1, 8, 0, Zeros(4), 0xFFFFFFFF, 256), kReads, 4},
      {"bmp-30000-square-24bit-no-rows", TImageFormat::Bmp, Crafted::Bmp(30000, 30000, 24, 0, Zeros(64)), kPastData},
      // Run-length rows: a picture that ends at once holds as many pixels as its best case allows.
      {"bmp-rle8-40000-square-ends-at-once", TImageFormat::Bmp, Crafted::Bmp(40000, 40000, 8, kRle8, endOfPicture, 0, 256),
       kPastData},
      {"bmp-rle8-1x65535-ends-at-once", TImageFormat::Bmp, Crafted::Bmp(1, 65535, 8, kRle8, endOfPicture, 0, 256), kReads,
       4 * 65535},
      {"bmp-rle8-16-rows-of-65535", TImageFormat::Bmp,
       Crafted::Bmp(65535, 16, 8, kRle8, Repeat(endOfRow, 16) + endOfPicture, 0, 256), kReads, 65536 * 16},
      {"bmp-rle8-18-rows-in-16-ends", TImageFormat::Bmp,
       Crafted::Bmp(65535, 18, 8, kRle8, Repeat(endOfRow, 16) + endOfPicture, 0, 256), kPastData},
  };
}

std::vector<TDeclaredCase> PsdCases() {
  constexpr uint16_t kGrey = 1, kRgb = 3;
  // Packed rows: a table of 16-bit byte counts (one a row of each channel), then the rows.
  const auto packed = [](uint32_t rows, const std::string& row) {
    std::string table;
    for (uint32_t i = 0; i < rows; ++i) table += static_cast<char>(row.size() >> 8), table += static_cast<char>(row.size());
    return table + Repeat(row, rows);
  };
  return {
      {"psd-65536-wide", TImageFormat::Psd, Crafted::Psd(1, 65536, 1, 8, kGrey, 0, Zeros(64)), kPastLimits},
      {"psd-57-channels", TImageFormat::Psd, Crafted::Psd(57, 1, 1, 8, kRgb, 0, Zeros(57)), kPastLimits},
      {"psd-56-channels", TImageFormat::Psd, Crafted::Psd(56, 1, 1, 8, kRgb, 0, Zeros(56)), kReads, 4},
      {"psd-32-bit-channels", TImageFormat::Psd, Crafted::Psd(1, 1, 1, 32, kGrey, 0, Zeros(4)), kPastLimits},
      {"psd-30000-square-raw-no-rows", TImageFormat::Psd, Crafted::Psd(1, 30000, 30000, 8, kGrey, 0, Zeros(64)), kPastData},
      {"psd-30000x1000-packed-rows-of-0", TImageFormat::Psd, Crafted::Psd(1, 30000, 1000, 8, kGrey, 1, packed(1000, "")),
       kPastData},
      {"psd-65535-wide-packed-fewest", TImageFormat::Psd, Crafted::Psd(1, 65535, 1, 8, kGrey, 1, packed(1, PackedZeros(65535))),
       kReads, 65536},
      {"psd-65535-wide-packed-one-short", TImageFormat::Psd,
       Crafted::Psd(1, 65535, 1, 8, kGrey, 1, packed(1, PackedZeros(65535).substr(2))), kPastData},
      {"psd-rgb16-2000x100-packed", TImageFormat::Psd, Crafted::Psd(3, 2000, 100, 16, kRgb, 1, packed(300, PackedZeros(4000))),
       kReads, 6000 * 100},
  };
}

std::vector<TDeclaredCase> IlbmCases() {
  return {
      {"ilbm-8-planes-30000-square-packed-no-body", TImageFormat::Ilbm, Crafted::Ilbm(30000, 30000, 8, 1, Zeros(16)),
       kPastData},
      {"ilbm-24-planes-65535-square", TImageFormat::Ilbm, Crafted::Ilbm(65535, 65535, 24, 1, Zeros(16)), kPastLimits},
      {"ilbm-9-planes", TImageFormat::Ilbm, Crafted::Ilbm(16, 1, 9, 0, Zeros(18)), kPastLimits},
      {"ilbm-65535-wide-packed-fewest", TImageFormat::Ilbm, Crafted::Ilbm(65535, 1, 1, 1, PackedZeros(8192)), kReads, 8192},
      {"ilbm-65535x2-packed-one-row", TImageFormat::Ilbm, Crafted::Ilbm(65535, 2, 1, 1, PackedZeros(8192)), kPastData},
      {"ilbm-1000-square-raw-one-row", TImageFormat::Ilbm, Crafted::Ilbm(1000, 1000, 8, 0, Zeros(1008)), kPastData},
  };
}

std::vector<TDeclaredCase> JpegCases() {
  // A DC-only progressive scan of blocks all 0 costs a bit a block, the best any Huffman-coded scan does.
  // libjpeg keeps every coefficient of a progressive picture, two bytes a sample, in one block.
  constexpr uint64_t kCoefficients = 2 * 2048 * 2048 + 4096;
  return {
      {"jpeg-grey-65535-square", TImageFormat::Jpeg, Crafted::Jpeg(false, 65535, 65535, 1, Zeros(64)), kPastLimits},
      {"jpeg-grey-20000-square-few-bytes", TImageFormat::Jpeg, Crafted::Jpeg(false, 20000, 20000, 1, Zeros(64)), kPastData},
      {"jpeg-colour-progressive-20000-square-few-bytes", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 20000, 20000, 3, Zeros(64)), kPastData},
      // Past the bitmap's limits whole, but not as a thumbnail (an eighth of each side).
      {"jpeg-colour-progressive-65535-square-few-bytes", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 65535, 65535, 3, Zeros(64)), kPastLimits},
      {"jpeg-grey-progressive-2048-square-a-bit-a-block", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 2048, 2048, 1, Zeros(2048 * 2048 / 64 / 8)), kReads, kCoefficients},
      {"jpeg-grey-progressive-8192-square-its-blocks-short", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 8192, 8192, 1, Zeros(2048 * 2048 / 64 / 8)), kPastData},
      {"jpeg-grey-baseline-2048-square-two-bits-a-block", TImageFormat::Jpeg,
       Crafted::Jpeg(false, 2048, 2048, 1, Zeros(2048 * 2048 / 64 / 4)), kReads, 2048 * 2048},
  };
}

std::vector<TDeclaredCase> TiffCases() {
  constexpr uint16_t kNone = 1, kG4 = 4, kLzw = 5, kPackBits = 32773;
  constexpr uint16_t kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2;
  // Group 4 rows all white below a white row: one bit each (vertical mode 0), then the end of data.
  const std::string g4 = std::string(512, '\xFF') + std::string("\x00\x10\x01", 3);
  // A 16 x 16 grey picture in one tile of side x side pixels.
  const auto tiles = [](uint32_t side, uint32_t bytes, uint16_t compression) {
    return std::vector<TTiffTag>{{256, 4, {16}},          {257, 4, {16}},          {258, 3, {8}},
                                 {259, 3, {compression}}, {262, 3, {kBlackIsZero}}, {322, 4, {side}},
                                 {323, 4, {side}},        {324, 4, {0}},           {325, 4, {bytes}}};
  };
  std::vector<TTiffTag> separate = With(TiffTags(16, 65535, 8, 56, kNone, kBlackIsZero, 1, 64), {284, 3, {2}});
  return {
      // 65,277 x 231 pixels of 264 samples in 219 bytes: the strip alone would be 4 GB.
      {"tiff-264-samples-65277x231-lzw", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(65277, 231, 8, 264, kLzw, kRgb, 231, 97), std::string(97, '\x55')), kPastData},
      {"tiff-65536-wide", TImageFormat::Tiff, Crafted::Tiff(TiffTags(65536, 1, 1, 1, kNone, kBlackIsZero, 1, 8192), Zeros(8192)),
       kPastLimits},
      {"tiff-65535-wide-1bit", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(65535, 1, 1, 1, kNone, kBlackIsZero, 1, 8192), Zeros(8192)), kReads, 8192},
      {"tiff-57-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 8, 57, kNone, kRgb, 1, 57), Zeros(57)), kPastLimits},
      {"tiff-56-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 8, 56, kNone, kRgb, 1, 56), Zeros(56)), kReads, 4},
      {"tiff-32-bit-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 32, 1, kNone, kBlackIsZero, 1, 4), Zeros(4)),
       kPastLimits},
      {"tiff-strip-past-the-end", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(100, 100, 8, 1, kNone, kBlackIsZero, 100, 10000), Zeros(16)), kPastData},
      {"tiff-65535-strips-of-56-planes", TImageFormat::Tiff, Crafted::Tiff(separate, Zeros(1024)), kPastData},
      {"tiff-tile-65536-square-of-16-square", TImageFormat::Tiff, Crafted::Tiff(tiles(65536, 64, kLzw), Zeros(64)), kPastData},
      {"tiff-tile-256-square-of-16-square-packbits", TImageFormat::Tiff,
       Crafted::Tiff(tiles(256, 1024, kPackBits), Repeat(PackedZeros(256), 256)), kReads, 16 * 16},
      {"tiff-g4-8192x4096-a-bit-a-row", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(8192, 4096, 1, 1, kG4, kWhiteIsZero, 4096, 515), g4), kReads, 1024 * 4096},
      {"tiff-g4-8192x5000-a-bit-a-row-short", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(8192, 5000, 1, 1, kG4, kWhiteIsZero, 5000, 515), g4), kPastData},
      {"tiff-lzw-blank-2048x128", TImageFormat::Tiff, BlankLzwTiff(2048, 128), kReads, 2048 * 128},
  };
}

std::vector<TDeclaredCase> MagickCases() {
  const std::string pngRow1bit = '\0' + Zeros(256); // filter byte, 2048 pixels
  return {
      {"png-65535-square", TImageFormat::Png, Crafted::Png(65535, 65535, 1, 0, Crafted::Zlib(Zeros(64))), kPastLimits},
      {"png-20000-square-idat-of-64-bytes", TImageFormat::Png, Crafted::Png(20000, 20000, 8, 0, Crafted::Zlib(Zeros(64))),
       kPastData},
      {"png-1bit-2048-square-deflated", TImageFormat::Png, Crafted::Png(2048, 2048, 1, 0, Crafted::Zlib(Repeat(pngRow1bit, 2048))),
       kReads, MagickCache(2048 * 2048)},
      {"pcx-20000x10000-no-rows", TImageFormat::Pcx, Crafted::Pcx(20000, 10000, 8, Zeros(64)), kPastData},
      {"xpm-20000x10000-no-pixels", TImageFormat::Xpm,
       "/* XPM */\nstatic char *x[] = {\n\"20000 10000 1 1\",\n\"a c #000000\",\n};\n", kPastData},
      {"pgm-20000x10000-no-pixels", TImageFormat::Pnm, "P5 20000 10000 255\n" + Zeros(64), kPastData},
      {"pbm-65535-wide", TImageFormat::Pnm, "P4 65535 1\n" + Zeros(8192), kReads, MagickCache(65535)},
      {"cut-20000x10000-no-rows", TImageFormat::Cut, Crafted::Cut(20000, 10000, Zeros(64)), kPastData},
      {"sun-20000x10000-rle-no-rows", TImageFormat::Sun, Crafted::Sun(20000, 10000, 8, 2, Zeros(64)), kPastData},
      {"tga-20000x10000-rle-no-rows", TImageFormat::Targa, Crafted::Targa(20000, 10000, 11, Zeros(64)), kPastData},
      {"wpg-20000x10000-no-rows", TImageFormat::Wpg, Crafted::Wpg(20000, 10000, Zeros(64)), kPastData},
      {"pict-20000x10000-frame-only", TImageFormat::Pict, Crafted::Pict(20000, 10000, ""), kPastData},
  };
}

std::vector<TDeclaredCase> DeclaredCases() {
  std::vector<TDeclaredCase> cases;
  for (auto* family : {&BmpCases, &PsdCases, &IlbmCases, &JpegCases, &TiffCases, &MagickCases}) {
    for (TDeclaredCase& c : family()) cases.push_back(std::move(c));
  }
  return cases;
}

// The fuzz target that reads a format's files; the Magick target takes the coder from its first byte.
std::string CorpusFileOf(const TDeclaredCase& c, std::string* bytes) {
  static const TImageFormat kMagickHints[] = {TImageFormat::Xpm,  TImageFormat::Cut, TImageFormat::Targa,
                                              TImageFormat::Pcx,  TImageFormat::Wpg, TImageFormat::Pict,
                                              TImageFormat::Png,  TImageFormat::Pnm, TImageFormat::Sun};
  const std::string corpus = std::filesystem::path(ORTIVEX_TEST_DATA).parent_path().parent_path().string() + "/fuzz/corpus/";
  *bytes = c.file;
  switch (c.format) {
    case TImageFormat::Bmp: return corpus + "BmpDecoder/declared/" + c.name;
    case TImageFormat::Psd: return corpus + "PsdDecoder/declared/" + c.name;
    case TImageFormat::Ilbm: return corpus + "IlbmDecoder/declared/" + c.name;
    case TImageFormat::Jpeg: return corpus + "JpegDecoder/declared/" + c.name;
    case TImageFormat::Tiff: return corpus + "TiffDecoder/declared/" + c.name;
    default: {
      const auto hint = std::find(std::begin(kMagickHints), std::end(kMagickHints), c.format) - std::begin(kMagickHints);
      bytes->insert(bytes->begin(), static_cast<char>(hint));
      return corpus + "MagickDecoder/declared/" + c.name;
    }
  }
}

uint64_t AllowanceOf(const TDeclaredCase& c) {
  constexpr uint64_t kHugePage = uint64_t{2} << 20; // pixel blocks are made in whole huge pages
  return std::max(kFewBytes, (c.decodedBytes + kHugePage - 1) / kHugePage * kHugePage);
}

// Every declared size at the formats' limits and past them, and past what the file's data can hold:
// each read (under a limit on the size of any one allocation) gives its answer, and asks at most for
// the bitmap it decodes to, or a few buffers when it refuses the file.
TEST(DecodeImage, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
  for (const TDeclaredCase& c : DeclaredCases()) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
    TBitmap out;
    uint64_t largest = 0;
    int32_t code = kOk;
    {
      Testing::TAllocationLimit limit(AllowanceOf(c));
      code = DecodeImage(data, c.file.size(), c.format, &out);
      largest = limit.Largest();
    }
    EXPECT_EQ(code, c.verdict == kReads ? kOk : kFailed) << ResultName(code);
    EXPECT_LE(largest, AllowanceOf(c));
    EXPECT_EQ(IsAllocated(out), code == kOk);
    FreeBitmap(&out);
  }
}

// The thumbnails' reduced decode of a JPEG (libjpeg keeps the coefficients of a progressive picture at
// full size) checks the declared blocks as the whole decode does.
TEST(DecodeJpegAtLeast, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
  for (const TDeclaredCase& c : JpegCases()) {
    SCOPED_TRACE(c.name);
    TBitmap out;
    uint64_t largest = 0;
    int32_t code = kOk;
    {
      Testing::TAllocationLimit limit(AllowanceOf(c));
      code = DecodeJpegAtLeast(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), 16, 16, &out);
      largest = limit.Largest();
    }
    EXPECT_EQ(code, c.verdict == kReads ? kOk : kFailed) << ResultName(code);
    EXPECT_LE(largest, AllowanceOf(c));
    FreeBitmap(&out);
  }
}

// The files that read at the limits answer out of memory when any one allocation fails, and leak
// nothing.
TEST(DecodeImage, DeclaredSizesAtTheLimitsAnswerOutOfMemoryWhenAnAllocationFails) {
  for (const TDeclaredCase& c : DeclaredCases()) {
    if (c.verdict != kReads) continue;
    SCOPED_TRACE(c.name);
    Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
      TBitmap out;
      const int32_t code = DecodeImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), c.format, &out);
      FreeBitmap(&out);
      return code;
    });
  }
}

// A file whose data cannot hold what it declares is damaged: its ping refuses it as its read does.
// (A legal picture past the bitmap's limits may still be pinged, to tell its size.)
TEST(PingImage, RefusesAFileWhoseDataCannotHoldItsDeclaredSize) {
  for (const TDeclaredCase& c : DeclaredCases()) {
    if (c.verdict == kPastLimits) continue;
    SCOPED_TRACE(c.name);
    TImageInfo info{};
    const int32_t code = PingImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), c.format, &info);
    EXPECT_EQ(code, c.verdict == kReads ? kOk : kFailed) << ResultName(code);
  }
}

// Every crafted file is a seed of its reader's fuzz corpus (which a test replays under the sanitizers).
// ORTIVEX_WRITE_CORPUS=1 writes the files that differ.
TEST(DecodeImage, FuzzCorpusHoldsEveryDeclaredSizeFile) {
  const bool write = std::getenv("ORTIVEX_WRITE_CORPUS") != nullptr;
  for (const TDeclaredCase& c : DeclaredCases()) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    const std::string path = CorpusFileOf(c, &bytes);
    std::ifstream in(path, std::ios::binary);
    const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (held != bytes && write) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << bytes;
      continue;
    }
    EXPECT_TRUE(held == bytes) << path << " differs from the table; ORTIVEX_WRITE_CORPUS=1 writes it";
  }
}

} // namespace
} // namespace Imaging
