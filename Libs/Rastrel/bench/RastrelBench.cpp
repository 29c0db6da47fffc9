// Speed of the heavy image work: decoding and encoding a 24-megapixel photo-like image in memory,
// resampling it with the three samplers, and making a thumbnail-sized reduction.
#include "Imaging/Bitmap.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/TBitmapSampler.h"
#include "Imaging/Transform.h"

#include <cmath>

#include <benchmark/benchmark.h>

namespace {

using namespace Imaging;

// A smooth photo-like 24-bit image: gradients with a little texture.
TBitmap PhotoLike(uint32_t width, uint32_t height) {
  TBitmap b;
  AllocBitmap(&b, width, height, 24);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = RowOf(b, y);
    for (uint32_t x = 0; x < width; ++x) {
      const double t = std::sin(x * 0.01) * std::cos(y * 0.013);
      row[3 * x] = static_cast<uint8_t>(128 + 100 * t + (x * 7 + y * 3) % 9);
      row[3 * x + 1] = static_cast<uint8_t>((x + y) / 32 % 256);
      row[3 * x + 2] = static_cast<uint8_t>(200 - 90 * t + (x ^ y) % 5);
    }
  }
  return b;
}

const TBitmap& Photo() {
  static const TBitmap photo = PhotoLike(6000, 4000);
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

} // namespace
