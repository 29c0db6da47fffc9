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
#include <string_view>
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
  PastLimits,  // past the format's limits or the bitmap's, which its data holds: kFailed
  PastData     // more than the file's data can hold, past the limits or not: kDamaged
};
constexpr TVerdict kReads = TVerdict::Reads, kPastLimits = TVerdict::PastLimits, kPastData = TVerdict::PastData;

// A file with a declared size, whether it reads, and the most its read may ask for in one request: the
// bitmap it decodes to (GraphicsMagick's pixel cache of ten bytes a pixel, for the formats read through
// it), or only a few buffers when it is refused; a damaged one, the size its header declares.
struct TDeclaredCase {
  const char* name; // its file in the reader's fuzz corpus, under declared/
  TImageFormat format;
  std::string file;
  TVerdict verdict;
  uint64_t decodedBytes = 0;      // kReads
  uint32_t width = 0, height = 0; // kPastData
};

int32_t CodeOf(TVerdict verdict) {
  return verdict == kReads ? kOk : verdict == kPastData ? kDamaged : kFailed;
}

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
// The readers' fuzz corpora, which double as fixtures.
std::string CorpusFolder() {
  return std::filesystem::path(ORTIVEX_TEST_DATA).parent_path().parent_path().string() + "/fuzz/corpus/";
}
std::string ReadCorpusFile(const std::string& name) {
  std::ifstream in(CorpusFolder() + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
      {"bmp-30000-square-24bit-no-rows", TImageFormat::Bmp, Crafted::Bmp(30000, 30000, 24, 0, Zeros(64)), kPastData, 0, 30000, 30000},
      // Run-length rows: a picture that ends at once holds as many pixels as its best case allows.
      {"bmp-rle8-40000-square-ends-at-once", TImageFormat::Bmp, Crafted::Bmp(40000, 40000, 8, kRle8, endOfPicture, 0, 256),
       kPastData, 0, 40000, 40000},
      {"bmp-rle8-1x65535-ends-at-once", TImageFormat::Bmp, Crafted::Bmp(1, 65535, 8, kRle8, endOfPicture, 0, 256), kReads,
       4 * 65535},
      {"bmp-rle8-16-rows-of-65535", TImageFormat::Bmp,
       Crafted::Bmp(65535, 16, 8, kRle8, Repeat(endOfRow, 16) + endOfPicture, 0, 256), kReads, 65536 * 16},
      {"bmp-rle8-18-rows-in-16-ends", TImageFormat::Bmp,
       Crafted::Bmp(65535, 18, 8, kRle8, Repeat(endOfRow, 16) + endOfPicture, 0, 256), kPastData, 0, 65535, 18},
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
      {"psd-30000-square-raw-no-rows", TImageFormat::Psd, Crafted::Psd(1, 30000, 30000, 8, kGrey, 0, Zeros(64)), kPastData,
       0, 30000, 30000},
      {"psd-30000x1000-packed-rows-of-0", TImageFormat::Psd, Crafted::Psd(1, 30000, 1000, 8, kGrey, 1, packed(1000, "")),
       kPastData, 0, 30000, 1000},
      {"psd-65535-wide-packed-fewest", TImageFormat::Psd, Crafted::Psd(1, 65535, 1, 8, kGrey, 1, packed(1, PackedZeros(65535))),
       kReads, 65536},
      {"psd-65535-wide-packed-one-short", TImageFormat::Psd,
       Crafted::Psd(1, 65535, 1, 8, kGrey, 1, packed(1, PackedZeros(65535).substr(2))), kPastData, 0, 65535, 1},
      {"psd-rgb16-2000x100-packed", TImageFormat::Psd, Crafted::Psd(3, 2000, 100, 16, kRgb, 1, packed(300, PackedZeros(4000))),
       kReads, 6000 * 100},
  };
}

std::vector<TDeclaredCase> IlbmCases() {
  return {
      {"ilbm-8-planes-30000-square-packed-no-body", TImageFormat::Ilbm, Crafted::Ilbm(30000, 30000, 8, 1, Zeros(16)),
       kPastData, 0, 30000, 30000},
      // Past the bitmap's limits too, but damaged first: its body cannot hold a row.
      {"ilbm-24-planes-65535-square", TImageFormat::Ilbm, Crafted::Ilbm(65535, 65535, 24, 1, Zeros(16)), kPastData, 0,
       65535, 65535},
      {"ilbm-9-planes", TImageFormat::Ilbm, Crafted::Ilbm(16, 1, 9, 0, Zeros(18)), kPastLimits},
      {"ilbm-65535-wide-packed-fewest", TImageFormat::Ilbm, Crafted::Ilbm(65535, 1, 1, 1, PackedZeros(8192)), kReads, 8192},
      {"ilbm-65535x2-packed-one-row", TImageFormat::Ilbm, Crafted::Ilbm(65535, 2, 1, 1, PackedZeros(8192)), kPastData, 0,
       65535, 2},
      {"ilbm-1000-square-raw-one-row", TImageFormat::Ilbm, Crafted::Ilbm(1000, 1000, 8, 0, Zeros(1008)), kPastData, 0,
       1000, 1000},
  };
}

std::vector<TDeclaredCase> JpegCases() {
  // A DC-only progressive scan of blocks all 0 costs a bit a block, the best any Huffman-coded scan does.
  // libjpeg keeps every coefficient of a progressive picture, two bytes a sample, in one block.
  constexpr uint64_t kCoefficients = 2 * 2048 * 2048 + 4096;
  return {
      // Past libjpeg's largest side, 65,500 pixels, which it refuses with its header.
      {"jpeg-grey-65535-square", TImageFormat::Jpeg, Crafted::Jpeg(false, 65535, 65535, 1, Zeros(64)), kPastLimits},
      {"jpeg-grey-20000-square-few-bytes", TImageFormat::Jpeg, Crafted::Jpeg(false, 20000, 20000, 1, Zeros(64)), kPastData,
       0, 20000, 20000},
      {"jpeg-colour-progressive-20000-square-few-bytes", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 20000, 20000, 3, Zeros(64)), kPastData, 0, 20000, 20000},
      // Past libjpeg's largest side too, whole or as a thumbnail (an eighth of each side).
      {"jpeg-colour-progressive-65535-square-few-bytes", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 65535, 65535, 3, Zeros(64)), kPastLimits},
      // Past the bitmap's limits whole, but not as a thumbnail: damaged first either way.
      {"jpeg-colour-progressive-40000-square-few-bytes", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 40000, 40000, 3, Zeros(64)), kPastData, 0, 40000, 40000},
      {"jpeg-grey-progressive-2048-square-a-bit-a-block", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 2048, 2048, 1, Zeros(2048 * 2048 / 64 / 8)), kReads, kCoefficients},
      {"jpeg-grey-progressive-8192-square-its-blocks-short", TImageFormat::Jpeg,
       Crafted::Jpeg(true, 8192, 8192, 1, Zeros(2048 * 2048 / 64 / 8)), kPastData, 0, 8192, 8192},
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
       Crafted::Tiff(TiffTags(65277, 231, 8, 264, kLzw, kRgb, 231, 97), std::string(97, '\x55')), kPastData, 0, 65277, 231},
      {"tiff-65536-wide", TImageFormat::Tiff, Crafted::Tiff(TiffTags(65536, 1, 1, 1, kNone, kBlackIsZero, 1, 8192), Zeros(8192)),
       kPastLimits},
      {"tiff-65535-wide-1bit", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(65535, 1, 1, 1, kNone, kBlackIsZero, 1, 8192), Zeros(8192)), kReads, 8192},
      {"tiff-57-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 8, 57, kNone, kRgb, 1, 57), Zeros(57)), kPastLimits},
      {"tiff-56-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 8, 56, kNone, kRgb, 1, 56), Zeros(56)), kReads, 4},
      {"tiff-32-bit-samples", TImageFormat::Tiff, Crafted::Tiff(TiffTags(1, 1, 32, 1, kNone, kBlackIsZero, 1, 4), Zeros(4)),
       kPastLimits},
      {"tiff-strip-past-the-end", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(100, 100, 8, 1, kNone, kBlackIsZero, 100, 10000), Zeros(16)), kPastData, 0, 100, 100},
      // libtiff refuses its directory (one strip offset for 3.67 million strips) before any size is read.
      {"tiff-65535-strips-of-56-planes", TImageFormat::Tiff, Crafted::Tiff(separate, Zeros(1024)), kPastLimits},
      {"tiff-tile-65536-square-of-16-square", TImageFormat::Tiff, Crafted::Tiff(tiles(65536, 64, kLzw), Zeros(64)), kPastData,
       0, 16, 16},
      {"tiff-tile-256-square-of-16-square-packbits", TImageFormat::Tiff,
       Crafted::Tiff(tiles(256, 1024, kPackBits), Repeat(PackedZeros(256), 256)), kReads, 16 * 16},
      {"tiff-g4-8192x4096-a-bit-a-row", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(8192, 4096, 1, 1, kG4, kWhiteIsZero, 4096, 515), g4), kReads, 1024 * 4096},
      {"tiff-g4-8192x5000-a-bit-a-row-short", TImageFormat::Tiff,
       Crafted::Tiff(TiffTags(8192, 5000, 1, 1, kG4, kWhiteIsZero, 5000, 515), g4), kPastData, 0, 8192, 5000},
      {"tiff-lzw-blank-2048x128", TImageFormat::Tiff, BlankLzwTiff(2048, 128), kReads, 2048 * 128},
  };
}

std::vector<TDeclaredCase> MagickCases() {
  const std::string pngRow1bit = '\0' + Zeros(256); // filter byte, 2048 pixels
  return {
      // Past the bitmap's limits too, but damaged first: Deflate packs no more than 1,032 bytes in one.
      {"png-65535-square", TImageFormat::Png, Crafted::Png(65535, 65535, 1, 0, Crafted::Zlib(Zeros(64))), kPastData, 0,
       65535, 65535},
      {"png-20000-square-idat-of-64-bytes", TImageFormat::Png, Crafted::Png(20000, 20000, 8, 0, Crafted::Zlib(Zeros(64))),
       kPastData, 0, 20000, 20000},
      {"png-1bit-2048-square-deflated", TImageFormat::Png, Crafted::Png(2048, 2048, 1, 0, Crafted::Zlib(Repeat(pngRow1bit, 2048))),
       kReads, MagickCache(2048 * 2048)},
      {"pcx-20000x10000-no-rows", TImageFormat::Pcx, Crafted::Pcx(20000, 10000, 8, Zeros(64)), kPastData, 0, 20000, 10000},
      {"xpm-20000x10000-no-pixels", TImageFormat::Xpm,
       "/* XPM */\nstatic char *x[] = {\n\"20000 10000 1 1\",\n\"a c #000000\",\n};\n", kPastData, 0, 20000, 10000},
      {"pgm-20000x10000-no-pixels", TImageFormat::Pnm, "P5 20000 10000 255\n" + Zeros(64), kPastData, 0, 20000, 10000},
      {"pbm-65535-wide", TImageFormat::Pnm, "P4 65535 1\n" + Zeros(8192), kReads, MagickCache(65535)},
      {"cut-20000x10000-no-rows", TImageFormat::Cut, Crafted::Cut(20000, 10000, Zeros(64)), kPastData, 0, 20000, 10000},
      {"sun-20000x10000-rle-no-rows", TImageFormat::Sun, Crafted::Sun(20000, 10000, 8, 2, Zeros(64)), kPastData, 0, 20000,
       10000},
      {"tga-20000x10000-rle-no-rows", TImageFormat::Targa, Crafted::Targa(20000, 10000, 11, Zeros(64)), kPastData, 0, 20000,
       10000},
      {"wpg-20000x10000-no-rows", TImageFormat::Wpg, Crafted::Wpg(20000, 10000, Zeros(64)), kPastData, 0, 20000, 10000},
      {"pict-20000x10000-frame-only", TImageFormat::Pict, Crafted::Pict(20000, 10000, ""), kPastData, 0, 20000, 10000},
  };
}

// A header declaring 60,000 x 60,000 pixels over a few bytes of data, in every format that has a bound
// (a PICT frame's coordinates stop at 32,767: 30,000 there).
std::vector<TDeclaredCase> SixtyThousandSquareCases() {
  constexpr uint32_t k = 60000;
  constexpr uint16_t kLzw = 5, kRgb = 2, kPsdRgb = 3;
  const std::string xpm = "/* XPM */\nstatic char *x[] = {\n\"60000 60000 1 1\",\n\"a c #000000\",\n};\n";
  return {
      {"bmp-60000-square-no-rows", TImageFormat::Bmp, Crafted::Bmp(k, k, 24, 0, Zeros(64)), kPastData, 0, k, k},
      {"jpeg-colour-60000-square-few-bytes", TImageFormat::Jpeg, Crafted::Jpeg(false, k, k, 3, Zeros(64)), kPastData, 0, k, k},
      {"tiff-60000-square-lzw-few-bytes", TImageFormat::Tiff, Crafted::Tiff(TiffTags(k, k, 8, 3, kLzw, kRgb, k, 64), Zeros(64)),
       kPastData, 0, k, k},
      {"psd-60000-square-packed-few-bytes", TImageFormat::Psd, Crafted::Psd(3, k, k, 8, kPsdRgb, 1, Zeros(64)), kPastData, 0,
       k, k},
      {"ilbm-60000-square-packed-few-bytes", TImageFormat::Ilbm, Crafted::Ilbm(k, k, 24, 1, Zeros(64)), kPastData, 0, k, k},
      {"png-60000-square-few-bytes", TImageFormat::Png, Crafted::Png(k, k, 8, 2, Crafted::Zlib(Zeros(64))), kPastData, 0, k, k},
      {"pcx-60000-square-no-rows", TImageFormat::Pcx, Crafted::Pcx(k, k, 8, Zeros(64)), kPastData, 0, k, k},
      {"xpm-60000-square-no-pixels", TImageFormat::Xpm, xpm, kPastData, 0, k, k},
      {"ppm-60000-square-no-pixels", TImageFormat::Pnm, "P6 60000 60000 255\n" + Zeros(64), kPastData, 0, k, k},
      {"cut-60000-square-no-rows", TImageFormat::Cut, Crafted::Cut(k, k, Zeros(64)), kPastData, 0, k, k},
      {"sun-60000-square-rle-no-rows", TImageFormat::Sun, Crafted::Sun(k, k, 24, 2, Zeros(64)), kPastData, 0, k, k},
      {"tga-60000-square-rle-no-rows", TImageFormat::Targa, Crafted::Targa(k, k, 11, Zeros(64)), kPastData, 0, k, k},
      {"wpg-60000-square-no-rows", TImageFormat::Wpg, Crafted::Wpg(k, k, Zeros(64)), kPastData, 0, k, k},
      {"pict-30000-square-frame-only", TImageFormat::Pict, Crafted::Pict(30000, 30000, ""), kPastData, 0, 30000, 30000},
  };
}

std::vector<TDeclaredCase> DeclaredCases() {
  std::vector<TDeclaredCase> cases;
  for (auto* family : {&BmpCases, &PsdCases, &IlbmCases, &JpegCases, &TiffCases, &MagickCases, &SixtyThousandSquareCases}) {
    for (TDeclaredCase& c : family()) cases.push_back(std::move(c));
  }
  return cases;
}

// The fuzz target that reads a format's files; the Magick target takes the coder from its first byte.
std::string CorpusFileOf(const TDeclaredCase& c, std::string* bytes) {
  static const TImageFormat kMagickHints[] = {TImageFormat::Xpm,  TImageFormat::Cut, TImageFormat::Targa,
                                              TImageFormat::Pcx,  TImageFormat::Wpg, TImageFormat::Pict,
                                              TImageFormat::Png,  TImageFormat::Pnm, TImageFormat::Sun};
  const std::string corpus = CorpusFolder();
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
    EXPECT_EQ(code, CodeOf(c.verdict)) << ResultName(code);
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
    EXPECT_EQ(code, CodeOf(c.verdict)) << ResultName(code);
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

// A file whose data cannot hold what it declares is damaged: its ping refuses it as its read does, and
// gives the size its header declares. (A legal picture past the bitmap's limits may still be pinged, to
// tell its size.)
TEST(PingImage, RefusesAFileWhoseDataCannotHoldItsDeclaredSizeAsDamagedWithThatSize) {
  for (const TDeclaredCase& c : DeclaredCases()) {
    if (c.verdict == kPastLimits) continue;
    SCOPED_TRACE(c.name);
    TImageInfo info{};
    const int32_t code = PingImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), c.format, &info);
    EXPECT_EQ(code, CodeOf(c.verdict)) << ResultName(code);
    if (c.verdict != kPastData) continue;
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
  }
}

// Damaged is said of a file of the format only: bytes that are no picture at all answer kFailed
// whatever their name says, and a damaged file under another format's name is damaged all the same.
TEST(DecodeImage, TellsADamagedFileFromOneOfNoKnownFormat) {
  struct TCase {
    const char* name;
    std::string file;
    TImageFormat named;
    int32_t code;
  };
  const std::string text = "This is a text file, not a picture.\n";
  const std::string damaged = Crafted::Bmp(60000, 60000, 24, 0, Zeros(64));
  const TCase cases[] = {
      {"text named .jpg", text, TImageFormat::Jpeg, kFailed},  {"text named .tif", text, TImageFormat::Tiff, kFailed},
      {"text named .png", text, TImageFormat::Png, kFailed},   {"text named .bmp", text, TImageFormat::Bmp, kFailed},
      {"text named .psd", text, TImageFormat::Psd, kFailed},   {"text without a name", text, TImageFormat::Unknown, kFailed},
      {"damaged bmp named .jpg", damaged, TImageFormat::Jpeg, kDamaged},
      {"damaged bmp named .png", damaged, TImageFormat::Png, kDamaged},
      {"damaged bmp without a name", damaged, TImageFormat::Unknown, kDamaged},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
    TBitmap out;
    EXPECT_EQ(DecodeImage(data, c.file.size(), c.named, &out), c.code);
    EXPECT_FALSE(IsAllocated(out));
    TImageInfo info{};
    EXPECT_EQ(PingImage(data, c.file.size(), c.named, &info), c.code);
    if (c.code == kDamaged) {
      EXPECT_EQ(info.width, 60000u);
    }
  }
}

// Arithmetic coding has no floor of bits a block (its decoder reads the end of the data as zeros), so
// such a JPEG is held to the bitmap's limits alone, and the coefficients a progressive one keeps to the
// bitmap's byte limit; none of them is damaged. The flat one was written by cjpeg -arithmetic from a
// PPM of one colour, 0x3366CC; djpeg reads it as 0x3266CC everywhere.
struct TArithmeticCase {
  const char* name; // its file in the JPEG reader's fuzz corpus (under declared/ unless read from a file)
  std::string file;
  int32_t whole;     // DecodeImage
  int32_t thumbnail; // DecodeJpegAtLeast(16, 16)
  uint64_t decodedBytes;
};

std::vector<TArithmeticCase> ArithmeticCases() {
  constexpr uint64_t kFlat = 8000 * 8000 * 3;
  return {
      {"flat-arithmetic-8000-square", ReadCorpusFile("JpegDecoder/flat-arithmetic-8000-square"), kOk, kOk, kFlat},
      // 4.3 GB of grey whole (libjpeg's largest side); its eighth, 64 MB, as a thumbnail.
      {"jpeg-grey-arithmetic-65500-square-no-scan", Crafted::ArithmeticJpeg(false, 65500, 65500, 1, ""), kFailed, kOk,
       8188 * 8188},
      // A progressive picture keeps 2 bytes a sample of coefficients at full size, 3.2 GB here, thumbnail or not.
      {"jpeg-grey-arithmetic-progressive-40000-square-no-scan", Crafted::ArithmeticJpeg(true, 40000, 40000, 1, ""), kFailed,
       kFailed, 0},
  };
}

TEST(DecodeImage, ArithmeticCodedJpegsAreHeldToTheBitmapsLimitsAlone) {
  for (const TArithmeticCase& c : ArithmeticCases()) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
    const uint64_t allowance = std::max(kFewBytes, c.decodedBytes + (uint64_t{4} << 20));
    for (const bool thumbnail : {false, true}) {
      TBitmap out;
      Testing::TAllocationLimit limit(allowance);
      const int32_t code = thumbnail ? DecodeJpegAtLeast(data, c.file.size(), 16, 16, &out)
                                     : DecodeImage(data, c.file.size(), TImageFormat::Jpeg, &out);
      EXPECT_EQ(code, thumbnail ? c.thumbnail : c.whole) << ResultName(code) << (thumbnail ? " (thumbnail)" : "");
      EXPECT_LE(limit.Largest(), allowance);
      FreeBitmap(&out);
    }
    TImageInfo info{};
    EXPECT_EQ(PingImage(data, c.file.size(), TImageFormat::Jpeg, &info), kOk);
  }
}

TEST(DecodeImage, AFlatArithmeticCodedJpegOpensAsItsPicture) {
  const std::string file = ReadCorpusFile("JpegDecoder/flat-arithmetic-8000-square");
  ASSERT_EQ(file.size(), 216u);
  TBitmap out;
  ASSERT_EQ(DecodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), TImageFormat::Jpeg, &out), kOk);
  EXPECT_EQ(out.width, 8000u);
  EXPECT_EQ(out.height, 8000u);
  ASSERT_EQ(out.bitsPerPixel, 24u);
  uint64_t wrong = 0;
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = RowOf(out, y);
    for (uint32_t x = 0; x < out.width; ++x) wrong += row[3 * x] != 0xCC || row[3 * x + 1] != 0x66 || row[3 * x + 2] != 0x32;
  }
  EXPECT_EQ(wrong, 0u);
  FreeBitmap(&out);
}

// Every crafted file is a seed of its reader's fuzz corpus (which a test replays under the sanitizers).
// ORTIVEX_WRITE_CORPUS=1 writes the files that differ.
TEST(DecodeImage, FuzzCorpusHoldsEveryDeclaredSizeFile) {
  const bool write = std::getenv("ORTIVEX_WRITE_CORPUS") != nullptr;
  std::vector<TDeclaredCase> crafted = DeclaredCases();
  for (const TArithmeticCase& c : ArithmeticCases()) {
    if (std::string_view(c.name).starts_with("jpeg-")) crafted.push_back({c.name, TImageFormat::Jpeg, c.file, kReads});
  }
  for (const TDeclaredCase& c : crafted) {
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
