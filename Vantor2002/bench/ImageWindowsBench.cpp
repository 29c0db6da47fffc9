// The two heavy steps of painting an image window: replaying the display list into the back buffer,
// and painting the visible part of a large raster into it at zooms from 0.05 to 4.
#include <algorithm>
#include <cstdint>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "BenchSegments.h"
#include "Fundal/ResultCodes.h"
#include "Rastrel/ILTRasterImageImp.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_ReplaySegments(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  auto list = VantorBench::MakeSegmentList(groups, kWidth, kHeight, 1080, nullptr);
  Vantor::TDisplayListRenderParms parms{};
  parms.clip = {0, 0, kWidth, kHeight};
  parms.zoom = 1;
  for (auto _ : state) {
    list->CreateBackBuffer(kWidth, kHeight);
    if (list->SetRenderParms(&parms) < 0) state.SkipWithError("replay refused");
  }
  state.SetItemsProcessed(state.iterations() * groups);
}
BENCHMARK(BM_ReplaySegments)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A `width` x `height` 24-bit raster with a cheap non-uniform pattern; null without memory for it.
Pixora::IRasterImage* PatternRaster(uint32_t width, uint32_t height) {
  auto* image = new Pixora::ILTRasterImageImp(nullptr);
  if (image->CreateNew(width, height, 24, nullptr) != Fundal::kOk) {
    image->Release();
    return nullptr;
  }
  for (uint32_t y = 0; y < height; y += 7)
    for (uint32_t x = 0; x < width; x += 5) image->SetPixel(x, y, (x * 2654435761u) ^ (y * 40503u));
  return image;
}

// A 6000 x 4000 raster, made once.
Pixora::IRasterImage* BigRaster() {
  static Pixora::IRasterImage* raster = PatternRaster(6000, 4000);
  return raster;
}

// The window shows the image's top-left corner at zoom/100: the visible source rectangle painted onto
// the part of the 1920 x 1080 buffer it covers.
void BM_RasterPaint(benchmark::State& state) {
  const double zoom = static_cast<double>(state.range(0)) / 100.0;
  Pixora::IRasterImage* raster = BigRaster();
  if (raster == nullptr) {
    state.SkipWithError("no memory for the raster");
    return;
  }
  const int sourceW = std::min(6000, static_cast<int>(kWidth / zoom));
  const int sourceH = std::min(4000, static_cast<int>(kHeight / zoom));
  const Fundal::T_IRECT2D source{0, 0, sourceW, sourceH};
  const Fundal::T_IRECT2D destination{0, 0, static_cast<int>(sourceW * zoom), static_cast<int>(sourceH * zoom)};
  auto list = Fundal::TRefPtr<Vantor::IVantorDisplayList>::Adopt(new Vantor::IVantorDisplayList(nullptr, nullptr));
  list->CreateBackBuffer(kWidth, kHeight);
  for (auto _ : state)
    if (list->DrawRasterToBackBuffer(raster, &source, &destination) != Fundal::kOk)
      state.SkipWithError("paint refused");
  state.SetItemsProcessed(state.iterations() * destination.xMax * destination.yMax);
}
BENCHMARK(BM_RasterPaint)->Arg(5)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// A 12000 x 9000 photo of 24 bits (324 MB), made once.
Pixora::IRasterImage* LargePhoto() {
  static Pixora::IRasterImage* photo = PatternRaster(12000, 9000);
  return photo;
}

// A photo shown smaller than it is, as its window paints it: seen whole (fitted into the 1920 x 1080
// window less its margins, zoom 0.116) and at zoom 0.5 (the window full of it).
void BM_ReducedPhotoPaint(benchmark::State& state) {
  Pixora::IRasterImage* photo = LargePhoto();
  if (photo == nullptr) {
    state.SkipWithError("no memory for the photo");
    return;
  }
  const bool whole = state.range(0) == 0;
  const double zoom = whole ? std::min((kWidth - 40) / 12000.0, (kHeight - 40) / 9000.0) : 0.5;
  const int sourceW = whole ? 12000 : static_cast<int>(kWidth / zoom);
  const int sourceH = whole ? 9000 : static_cast<int>(kHeight / zoom);
  const Fundal::T_IRECT2D source{0, 0, sourceW, sourceH};
  const int left = whole ? 20 : 0, top = whole ? 20 : 0;
  const Fundal::T_IRECT2D destination{left, top, left + static_cast<int>(sourceW * zoom),
                                      top + static_cast<int>(sourceH * zoom)};
  auto list = Fundal::TRefPtr<Vantor::IVantorDisplayList>::Adopt(new Vantor::IVantorDisplayList(nullptr, nullptr));
  list->CreateBackBuffer(kWidth, kHeight);
  for (auto _ : state)
    if (list->DrawRasterToBackBuffer(photo, &source, &destination) != Fundal::kOk) state.SkipWithError("paint refused");
  state.SetItemsProcessed(state.iterations() * (destination.xMax - left) * (destination.yMax - top));
}
BENCHMARK(BM_ReducedPhotoPaint)->ArgName("zoomHalf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// The canvas behind the back buffer makes fonts, which need the GUI application.
int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
