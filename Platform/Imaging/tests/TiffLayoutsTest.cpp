// The TIFF reader over the layouts writers use for large pictures: strips, one strip of the whole
// picture (GraphicsMagick's), tiles and separate planes, with samples it takes as they are and samples
// libtiff must convert (CMYK, JPEG's YCbCr, palettes of 2 bits, turned pictures). Each is read as
// libtiff's own whole-picture reading (tiff2rgba) gives it, reports its progress band by band, stops at
// once when told, and holds no more than its bitmap in any one block: never a 32-bit copy of the whole
// picture, nor a whole strip of it.
#include "Imaging/DecodeProgress.h"

#include "CraftedFiles.h"
#include "ExternalTools.h"
#include "ProgressChecks.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/AllocationLimit.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using namespace Fundal;

// Tall enough for many bands of 64 rows (the last one short), odd in width.
constexpr uint32_t kWidth = 203;
constexpr uint32_t kHeight = 1500;

using Testing::RunTool;

// A picture no code packs to nothing, written as an RGB TIFF of LZW strips.
void WritePicture(const std::string& file) {
  TBitmap picture;
  ASSERT_EQ(AllocBitmap(&picture, kWidth, kHeight, 24), kOk);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      SetPixelAt(picture, RowOf(picture, y), x, RGBQUAD{uint8_t(x * 5 + y), uint8_t(y / 3), uint8_t(x ^ y), 0});
  TFileSink sink;
  ASSERT_TRUE(sink.Open(file.c_str()));
  ASSERT_EQ(EncodeImage(picture, TImageFormat::Tiff, TEncodeOptions{}, sink), kOk);
  ASSERT_TRUE(sink.Commit());
  FreeBitmap(&picture);
}

// YCbCr samples without compression, subsampled 2 x 2 (which no tool here writes): blocks of four Y,
// then Cb and Cr, in one strip. Its rows cannot be read one by one: it is read in whole strips.
std::string SubsampledYCbCr() {
  const uint32_t blocksAcross = (kWidth + 1) / 2, blocksDown = (kHeight + 1) / 2;
  std::string data;
  for (uint32_t by = 0; by < blocksDown; ++by)
    for (uint32_t bx = 0; bx < blocksAcross; ++bx)
      data += {char(16 + (bx * 3 + by) % 200), char(40 + bx % 180), char(60 + by % 170), char(90 + (bx ^ by) % 150),
               char(128 + int(bx % 60) - 30), char(128 + int(by % 50) - 25)};
  const uint32_t bytes = static_cast<uint32_t>(data.size());
  return Crafted::Tiff({{256, 4, {kWidth}}, {257, 4, {kHeight}}, {258, 3, {8, 8, 8}}, {259, 3, {1}}, {262, 3, {6}},
                        {273, 4, {0}}, {277, 3, {3}}, {278, 4, {kHeight}}, {279, 4, {bytes}}, {530, 3, {2, 2}}},
                       data);
}

struct TLayout {
  const char* name;
  // Shell commands making it from picture.tif (and cmyk.tif, palette.tif, made first) into the file.
  std::string make;
  bool banded = true; // read in bands of rows; else in whole strips
  // libtiff holds the strip's bytes whole as it reads them (bits stored low bit first, put in order as
  // they are read): a block larger than the bitmap where the code packs this picture into more bytes.
  bool rawStripHeld = false;
};

std::vector<TLayout> Layouts() {
  const std::string h = std::to_string(kHeight);
  return {
      {"RGB, strips of 8 rows", "tiffcp -r 8 picture.tif out.tif"},
      {"RGB, one strip", "tiffcp -c lzw -r " + h + " picture.tif out.tif"},
      {"RGB, tiles", "tiffcp -c lzw -t -w 64 -l 64 picture.tif out.tif"},
      {"RGB, separate planes, one strip", "tiffcp -c lzw -p separate -r " + h + " picture.tif out.tif"},
      {"CMYK, one strip", "tiffcp -c lzw -r " + h + " cmyk.tif out.tif"},
      {"CMYK, one strip without compression", "tiffcp -c none -r " + h + " cmyk.tif out.tif"},
      {"CMYK, strips of 16 rows", "tiffcp -c zip -r 16 cmyk.tif out.tif"},
      {"CMYK, tiles", "tiffcp -c lzw -t -w 64 -l 64 cmyk.tif out.tif"},
      {"CMYK, separate planes, one strip", "tiffcp -c lzw -p separate -r " + h + " cmyk.tif out.tif"},
      {"CMYK, one strip, mirrored", "tiffcp -c lzw -r " + h + " cmyk.tif out.tif && tiffset -s 274 2 out.tif"},
      {"CMYK, one strip, upside down and mirrored", "tiffcp -c lzw -r " + h + " cmyk.tif out.tif && tiffset -s 274 3 out.tif"},
      {"JPEG YCbCr, one strip", "tiffcp -c jpeg -r " + h + " picture.tif out.tif"},
      {"JPEG YCbCr, strips of 16 rows", "tiffcp -c jpeg -r 16 picture.tif out.tif"},
      {"JPEG YCbCr, tiles", "tiffcp -c jpeg -t -w 64 -l 64 picture.tif out.tif"},
      {"palette of 2 bits, one strip", "tiffcp -c lzw -r " + h + " palette.tif out.tif"},
      {"palette of 2 bits, one strip, upside down", "tiffcp -c lzw -r " + h + " palette.tif out.tif && tiffset -s 274 4 out.tif"},
      {"YCbCr subsampled without compression, one strip", "", /*banded=*/false},
      // Bits stored low bit first, which libtiff reversed a whole strip at a time.
      {"RGB, one strip, low bit first", "tiffcp -f lsb2msb -c lzw -r " + h + " picture.tif out.tif", true, true},
      {"RGB, one strip, low bit first, deflate", "tiffcp -f lsb2msb -c zip -r " + h + " picture.tif out.tif"},
      {"RGB, strips of 8 rows, low bit first, PackBits", "tiffcp -f lsb2msb -c packbits -r 8 picture.tif out.tif"},
      {"RGB, tiles, low bit first", "tiffcp -f lsb2msb -c lzw -t -w 64 -l 64 picture.tif out.tif"},
      {"RGB, separate planes, one strip, low bit first",
       "tiffcp -f lsb2msb -c lzw -p separate -r " + h + " picture.tif out.tif"},
      {"CMYK, one strip, low bit first", "tiffcp -f lsb2msb -c lzw -r " + h + " cmyk.tif out.tif", true, true},
      {"palette of 2 bits, one strip, low bit first", "tiffcp -f lsb2msb -c lzw -r " + h + " palette.tif out.tif"},
      {"JPEG YCbCr, one strip, low bit first", "tiffcp -f lsb2msb -c jpeg -r " + h + " picture.tif out.tif"},
  };
}

class TiffLayouts : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WritePicture(folder_.File("picture.tif")));
    ASSERT_TRUE(Run("gm convert picture.tif -colorspace CMYK cmyk.tif"));
    ASSERT_TRUE(Run("gm convert picture.tif -colors 4 -type palette -depth 2 palette.tif"));
  }
  bool Run(const std::string& commands) const {
    return RunTool("cd '" + folder_.Path().string() + "' && " + commands);
  }
  // The layout's file, made in the folder.
  std::string Make(const TLayout& layout) const {
    const std::string file = folder_.File("out.tif");
    if (layout.make.empty()) OrtivexTest::WriteBytes(file, SubsampledYCbCr());
    else EXPECT_TRUE(Run("rm -f out.tif && " + layout.make)) << layout.make;
    return file;
  }
  // The picture as libtiff's own reading of the whole gives it.
  TBitmap Oracle(const std::string& file) const {
    TBitmap read;
    EXPECT_TRUE(Run("tiff2rgba -n -M 0 '" + file + "' oracle.tif"));
    EXPECT_EQ(LoadImageFile(folder_.File("oracle.tif").c_str(), &read), kOk);
    return read;
  }

  OrtivexTest::TTempFolder folder_;
};

TEST_F(TiffLayouts, EachReadsAsLibtiffReadsTheWholePicture) {
  for (const TLayout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const std::string file = Make(layout);
    TBitmap expected = Oracle(file), read;
    ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
    ASSERT_EQ(std::tie(read.width, read.height), std::tie(expected.width, expected.height));
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < read.height; ++y)
      for (uint32_t x = 0; x < read.width; ++x) {
        const RGBQUAD a = PixelAt(read, RowOf(read, y), x), b = PixelAt(expected, RowOf(expected, y), x);
        wrong += std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue) != std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0u);
    FreeBitmap(&read);
    FreeBitmap(&expected);
  }
}

// Band by band: a share that grows step by step (not the start of one strip of the whole picture and
// then nothing), and a stop heeded at once.
TEST_F(TiffLayouts, EachReportsItsShareBandByBandAndStopsAtOnce) {
  for (const TLayout& layout : Layouts()) {
    if (!layout.banded) continue;
    SCOPED_TRACE(layout.name);
    const std::string file = Make(layout);
    Testing::ExpectStepByStepAndStoppedAtOnce([&](TBitmap* out) { return LoadImageFile(file.c_str(), out); });
  }
}

// No block asked for while reading is larger than the bitmap read into: a 32-bit copy of the whole
// picture, or a whole strip of CMYK samples, is a third larger. (The one strip libtiff must decode
// whole, subsampled YCbCr, and the strips whose bytes it holds whole are left out.)
TEST_F(TiffLayouts, EachHoldsNoBlockLargerThanItsBitmap) {
  const std::size_t bitmapBytes = std::size_t{StrideOf(kWidth, 24)} * kHeight;
  for (const TLayout& layout : Layouts()) {
    if (!layout.banded || layout.rawStripHeld) continue;
    SCOPED_TRACE(layout.name);
    const std::string file = Make(layout);
    TBitmap read;
    int32_t code = kFailed;
    std::size_t largest = 0;
    {
      const Fundal::Testing::TAllocationLimit limit(bitmapBytes);
      code = LoadImageFile(file.c_str(), &read);
      largest = limit.Largest();
    }
    EXPECT_EQ(code, kOk) << ResultName(code) << ", largest block " << largest;
    EXPECT_LE(largest, bitmapBytes);
    FreeBitmap(&read);
  }
}

// A short, wide picture stored low bit first in one LZW strip: libtiff reversed the strip whole as its
// first row was read, so the read reported its eight rows alone, the first after the whole strip, and
// a stop waited for it. Its bits are now put in order band by band between reports (the first half of
// the share), and a stop among them is heeded at once, leaving nothing.
TEST(DecodeTiff, BitsStoredLowBitFirstArePutInOrderBandByBand) {
  const OrtivexTest::TTempFolder folder;
  TBitmap picture;
  ASSERT_EQ(AllocBitmap(&picture, 60000, 8, 24), kOk);
  uint32_t noise = 12345; // LZW packs none of it
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x, noise = noise * 1103515245u + 12345u)
      SetPixelAt(picture, RowOf(picture, y), x, RGBQUAD{uint8_t(noise >> 24), uint8_t(noise >> 16), uint8_t(noise >> 8), 0});
  TFileSink sink;
  ASSERT_TRUE(sink.Open(folder.File("picture.tif").c_str()));
  ASSERT_EQ(EncodeImage(picture, TImageFormat::Tiff, TEncodeOptions{}, sink), kOk);
  ASSERT_TRUE(sink.Commit());
  const std::string file = folder.File("low-bit-first.tif");
  ASSERT_TRUE(RunTool("tiffcp -f lsb2msb -c lzw -r 8 '" + folder.File("picture.tif") + "' '" + file + "'"));
  std::vector<uint64_t> ordering; // the shares (in percent) of the first half
  TBitmap read;
  {
    const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
      if (2 * done < total) ordering.push_back(done * 100 / total);
      return true;
    });
    ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
  }
  EXPECT_GE(ordering.size(), 8u); // 1.4 MB in bands of 128 KiB
  EXPECT_TRUE(std::is_sorted(ordering.begin(), ordering.end()));
  uint32_t wrong = 0;
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x) {
      const RGBQUAD a = PixelAt(read, RowOf(read, y), x), b = PixelAt(picture, RowOf(picture, y), x);
      wrong += std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue) != std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue) ? 1 : 0;
    }
  EXPECT_EQ(wrong, 0u);
  FreeBitmap(&read);
  bool stopped = false;
  uint32_t afterStop = 0;
  {
    const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
      afterStop += stopped ? 1 : 0;
      stopped = stopped || 4 * done >= total;
      return !stopped;
    });
    EXPECT_EQ(LoadImageFile(file.c_str(), &read), kNo);
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(afterStop, 0u);
  EXPECT_FALSE(IsAllocated(read));
  FreeBitmap(&picture);
}

} // namespace
} // namespace Imaging
