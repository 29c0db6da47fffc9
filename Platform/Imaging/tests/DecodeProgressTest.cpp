#include "Imaging/DecodeProgress.h"

#include "CraftedFiles.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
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

} // namespace
} // namespace Imaging
