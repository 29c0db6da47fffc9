#include "Imaging/DecodeProgress.h"

#include "CraftedFiles.h"
#include "ExternalTools.h"
#include "ProgressChecks.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using namespace Fundal;

// A 24-bit picture of `width` x `height` with a pattern that no code packs to nothing.
std::string Encoded(TImageFormat format, uint32_t width, uint32_t height) {
  TBitmap bitmap;
  EXPECT_EQ(AllocBitmap(&bitmap, width, height, 24), kOk);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = RowOf(bitmap, y);
    for (uint32_t x = 0; x < width; ++x) SetPixelAt(bitmap, row, x, RGBQUAD{uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y), 0});
  }
  TMemorySink sink;
  EXPECT_EQ(EncodeImage(bitmap, format, TEncodeOptions{}, sink), kOk);
  FreeBitmap(&bitmap);
  return std::string(sink.bytes.begin(), sink.bytes.end());
}

std::string CorpusFile(const std::string& name) {
  const std::string corpus = std::filesystem::path(ORTIVEX_TEST_DATA).parent_path().parent_path().string() + "/fuzz/corpus/";
  std::ifstream in(corpus + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TFile {
  const char* name;
  TImageFormat format;
  std::string bytes;
};

std::vector<TFile> Files() {
  return {
      {"JPEG, baseline", TImageFormat::Jpeg, Encoded(TImageFormat::Jpeg, 300, 200)},
      // Its scans are read into the coefficients before a row comes out: libjpeg's input pass.
      {"JPEG, arithmetic-coded progressive", TImageFormat::Jpeg, Crafted::ArithmeticJpeg(true, 1024, 1024, 1, "")},
      {"TIFF, LZW strips", TImageFormat::Tiff, Encoded(TImageFormat::Tiff, 300, 200)},
      {"BMP", TImageFormat::Bmp, Encoded(TImageFormat::Bmp, 300, 200)},
      {"BMP, run-length", TImageFormat::Bmp, CorpusFile("BmpDecoder/rle8-hand")},
      {"Photoshop", TImageFormat::Psd, Encoded(TImageFormat::Psd, 300, 200)},
      {"ILBM", TImageFormat::Ilbm, Encoded(TImageFormat::Ilbm, 300, 200)},
      // Through GraphicsMagick, whose coders report as they read (its PNG reader does not).
      {"PPM", TImageFormat::Pnm, Encoded(TImageFormat::Pnm, 300, 200)},
  };
}

int32_t Decode(const TFile& file, TBitmap* out) {
  return DecodeImage(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size(), file.format, out);
}

// Each decoder tells its observer how far it has come, a share that never goes back, up to the whole.
TEST(TDecodeProgress, EveryDecoderReportsAShareThatNeverGoesBack) {
  for (const TFile& file : Files()) {
    SCOPED_TRACE(file.name);
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    TBitmap out;
    {
      const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
        reports.emplace_back(done, total);
        return true;
      });
      ASSERT_EQ(Decode(file, &out), kOk);
    }
    FreeBitmap(&out);
    ASSERT_FALSE(reports.empty());
    double share = 0;
    for (const auto& [done, total] : reports) {
      ASSERT_GT(total, 0u);
      ASSERT_LE(done, total);
      EXPECT_GE(static_cast<double>(done) / static_cast<double>(total), share);
      share = static_cast<double>(done) / static_cast<double>(total);
    }
  }
}

// An observer that answers false, at once or halfway, or throws, stops the decode: kNo, nothing made.
TEST(TDecodeProgress, AStopAnswersNoAndLeavesNothing) {
  for (const TFile& file : Files()) {
    SCOPED_TRACE(file.name);
    for (const int stopAt : {1, 0}) {
      int reports = 0;
      TBitmap out;
      int32_t code = kOk;
      {
        const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
          ++reports;
          return stopAt == 1 ? false : 2 * done < total;
        });
        code = Decode(file, &out);
      }
      EXPECT_EQ(code, kNo) << ResultName(code) << (stopAt == 1 ? " at once" : " halfway");
      EXPECT_FALSE(IsAllocated(out));
      EXPECT_GE(reports, 1);
      FreeBitmap(&out);
    }
    TBitmap out;
    const TDecodeProgress throwing([](uint64_t, uint64_t) -> bool { throw std::runtime_error("observer"); });
    EXPECT_EQ(Decode(file, &out), kNo);
    EXPECT_FALSE(IsAllocated(out));
  }
}

// A scope replaces the observer of its thread while it lives; the one before comes back after, and
// without one decodes run on.
TEST(TDecodeProgress, ScopesNestAndGoBack) {
  int outerReports = 0, innerReports = 0;
  EXPECT_TRUE(DecodeGoesOn(1, 2));
  {
    const TDecodeProgress outer([&](uint64_t, uint64_t) { return ++outerReports, true; });
    {
      const TDecodeProgress inner([&](uint64_t, uint64_t) { return ++innerReports, false; });
      EXPECT_FALSE(DecodeGoesOn(1, 2));
    }
    EXPECT_TRUE(DecodeGoesOn(1, 2));
    // Reports past the whole are held to it; a total of 0 counts as 1.
    const TDecodeProgress checking([](uint64_t done, uint64_t total) { return done <= total && total >= 1; });
    EXPECT_TRUE(DecodeGoesOn(5, 0));
  }
  EXPECT_EQ(outerReports, 1);
  EXPECT_EQ(innerReports, 1);
  EXPECT_TRUE(DecodeGoesOn(1, 2));
}

using Testing::RunTool;

std::string Bytes(const TBitmap& bitmap, TImageFormat format) {
  TMemorySink sink;
  EXPECT_EQ(EncodeImage(bitmap, format, TEncodeOptions{}, sink), kOk);
  return std::string(sink.bytes.begin(), sink.bytes.end());
}

// Tall pictures of every reader, as their writers lay them out: GraphicsMagick writes a TIFF as one
// strip of the whole picture, and libtiff's RGBA reader turns a bottom-up one. Made in `folder`.
std::vector<TFile> TallFiles(const OrtivexTest::TTempFolder& folder, const TBitmap& picture) {
  std::vector<TFile> files;
  const std::string strip = folder.File("one-strip.tif"), turned = folder.File("bottom-up.tif");
  EXPECT_TRUE(RunTool("gm convert -size 64x3000 xc:white -compress LZW " + strip));
  OrtivexTest::WriteBytes(turned, Bytes(picture, TImageFormat::Tiff));
  EXPECT_TRUE(RunTool("tiffset -s 274 4 " + turned)); // Orientation: bottom-left
  files.push_back({"TIFF, one strip of GraphicsMagick's", TImageFormat::Tiff, OrtivexTest::ReadBytes(strip)});
  files.push_back({"TIFF, bottom-up", TImageFormat::Tiff, OrtivexTest::ReadBytes(turned)});
  for (const auto& [name, format] : {std::pair{"JPEG", TImageFormat::Jpeg}, {"BMP", TImageFormat::Bmp},
                                     {"Photoshop", TImageFormat::Psd}, {"ILBM", TImageFormat::Ilbm}, {"PPM", TImageFormat::Pnm}})
    files.push_back({name, format, Bytes(picture, format)});
  return files;
}

// Over a large picture every reader reports a share that grows step by step, not only its start, and
// stops as soon as it is told: the TIFF reader read a strip of the whole picture, or a picture libtiff
// turned, in one go, so a long opening showed no progress.
TEST(TDecodeProgress, ALargePictureReportsItsShareStepByStepAndStopsAtOnce) {
  const OrtivexTest::TTempFolder folder;
  TBitmap picture;
  ASSERT_EQ(AllocBitmap(&picture, 64, 3000, 24), kOk);
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x) SetPixelAt(picture, RowOf(picture, y), x, RGBQUAD{uint8_t(x * 4), uint8_t(y), uint8_t(y >> 4), 0});
  for (const TFile& file : TallFiles(folder, picture)) {
    SCOPED_TRACE(file.name);
    // GraphicsMagick's coders may report once more as they end.
    Testing::ExpectStepByStepAndStoppedAtOnce([&](TBitmap* out) { return Decode(file, out); },
                                              file.format == TImageFormat::Pnm ? 1u : 0u);
  }
  FreeBitmap(&picture);
}

// Read in bands, a bottom-up TIFF still comes out whole and upright: each band where the turn puts it.
TEST(DecodeTiff, ABottomUpPictureReadInBandsComesOutUpright) {
  const OrtivexTest::TTempFolder folder;
  TBitmap picture;
  ASSERT_EQ(AllocBitmap(&picture, 5, 203, 24), kOk);
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x) SetPixelAt(picture, RowOf(picture, y), x, RGBQUAD{uint8_t(x), uint8_t(y), uint8_t(y * 7), 0});
  const std::string file = folder.File("bottom-up.tif");
  OrtivexTest::WriteBytes(file, Bytes(picture, TImageFormat::Tiff));
  // Strips of 7 rows: bands of 70, the last one short.
  ASSERT_TRUE(RunTool("tiffcp -r 7 " + file + " " + folder.File("strips.tif")));
  ASSERT_TRUE(RunTool("tiffset -s 274 4 " + folder.File("strips.tif")));
  TBitmap read;
  ASSERT_EQ(LoadImageFile(folder.File("strips.tif").c_str(), &read), kOk);
  ASSERT_EQ(read.height, picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) {
    SCOPED_TRACE(y);
    for (uint32_t x = 0; x < picture.width; ++x) {
      const RGBQUAD a = PixelAt(read, RowOf(read, y), x), b = PixelAt(picture, RowOf(picture, picture.height - 1 - y), x);
      ASSERT_EQ(std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue), std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue));
    }
  }
  FreeBitmap(&read);
  FreeBitmap(&picture);
}

} // namespace
} // namespace Imaging
