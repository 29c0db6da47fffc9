// Speed of the heavy image work: decoding and encoding a 24-megapixel photo-like image in memory,
// resampling it with the three samplers, making a thumbnail-sized reduction, and reading the photo as
// a CMYK TIFF of one strip (libtiff converts it band by band): the whole read, the wait for its first
// progress report and for a stop to take effect.
#include "Imaging/Bitmap.h"
#include "PhotoLike.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/TBitmapSampler.h"
#include "Imaging/Transform.h"

#include "Imaging/DecodeProgress.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace Imaging;


const TBitmap& Photo() {
  static const TBitmap photo = OrtivexBench::PhotoLike(6000, 4000);
  return photo;
}

void EncodeDecode(benchmark::State& state, TImageFormat format) {
  TMemorySink encoded;
  EncodeImage(Photo(), format, TEncodeOptions{}, encoded);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      TMemorySink sink;
      sink.bytes.reserve(encoded.bytes.size());
      benchmark::DoNotOptimize(EncodeImage(Photo(), format, TEncodeOptions{}, sink));
    } else {
      TBitmap decoded;
      benchmark::DoNotOptimize(DecodeImage(encoded.bytes.data(), encoded.bytes.size(), format, &decoded));
      FreeBitmap(&decoded);
    }
  }
}
BENCHMARK_CAPTURE(EncodeDecode, Jpeg, TImageFormat::Jpeg)->ArgName("decode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeDecode, Tiff, TImageFormat::Tiff)->ArgName("decode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeDecode, Bmp, TImageFormat::Bmp)->ArgName("decode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One sample per pixel of a 1000 x 1000 grid over the photo, like a rectifier's inner loop.
void Sample(benchmark::State& state) {
  const TBitmapSampler sampler(Photo());
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int j = 0; j < 1000; ++j) {
      for (int i = 0; i < 1000; ++i) {
        const double x = 10.3 + i * 5.97, y = 7.7 + j * 3.99;
        const RGBQUAD c = state.range(0) == 0 ? sampler.Nearest(x, y) : state.range(0) == 1 ? sampler.Bilinear(x, y) : sampler.Bicubic(x, y);
        sum += c.rgbGreen;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Sample)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void Thumbnail(benchmark::State& state) {
  for (auto _ : state) {
    TBitmap thumb;
    benchmark::DoNotOptimize(ResizeBitmapArea(Photo(), 160, 107, &thumb));
    FreeBitmap(&thumb);
  }
}
BENCHMARK(Thumbnail)->Unit(benchmark::kMillisecond);

// The photo as GraphicsMagick and tiffcp write a CMYK TIFF of one LZW strip; empty when they fail.
std::string OneStripCmyk() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ortivex-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path folder(pattern);
  const std::string rgb = (folder / "rgb.tif").string(), cmyk = (folder / "cmyk.tif").string();
  const std::string strip = (folder / "strip.tif").string();
  std::string bytes;
  if (SaveImageFile(rgb.c_str(), Photo(), TImageFormat::Tiff, TEncodeOptions{}) == 0 &&
      std::system(("gm convert '" + rgb + "' -colorspace CMYK '" + cmyk + "' && tiffcp -c lzw -r 4000 '" + cmyk +
                   "' '" + strip + "'").c_str()) == 0) {
    std::ifstream in(strip, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove_all(folder);
  return bytes;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// stop 0: the whole read; 1: stopped at its first report after half the picture.
void OneStripCmykTiff(benchmark::State& state) {
  static const std::string file = OneStripCmyk();
  if (file.empty()) {
    state.SkipWithError("no CMYK TIFF: GraphicsMagick or tiffcp failed");
    return;
  }
  const bool stop = state.range(0) == 1;
  double firstReportMs = 0, stopMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto stoppedAt = start;
    bool first = true, stopped = false;
    const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
      if (first) firstReportMs += MsSince(start), first = false;
      if (stop && !stopped && 2 * done >= total) stopped = true, stoppedAt = std::chrono::steady_clock::now();
      return !stopped;
    });
    TBitmap decoded;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    benchmark::DoNotOptimize(DecodeImage(bytes, file.size(), TImageFormat::Tiff, &decoded));
    if (stopped) stopMs += MsSince(stoppedAt);
    FreeBitmap(&decoded);
  }
  state.counters["firstReportMs"] = benchmark::Counter(firstReportMs, benchmark::Counter::kAvgIterations);
  if (stop) state.counters["stopMs"] = benchmark::Counter(stopMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OneStripCmykTiff)->ArgName("stop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
