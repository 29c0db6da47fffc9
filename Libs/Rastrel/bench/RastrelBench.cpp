// Speed of the heavy image work: decoding and encoding a 24-megapixel photo-like image in memory,
// resampling it with the three samplers, and making a thumbnail-sized reduction.
#include "Imaging/Bitmap.h"
#include "PhotoLike.h"
#include "Imaging/ByteSink.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/TBitmapSampler.h"
#include "Imaging/Transform.h"

#include <cmath>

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

} // namespace
