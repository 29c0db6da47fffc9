// ComputeByPoints over photo-like 6000 x 4000 tiles overlapping by a tenth, bilinear: 2 x 1, 2 x 2
// and 4 x 2 tiles.
#include "MosaicScene.h"

#include <benchmark/benchmark.h>

namespace {

void ComputeByPoints(benchmark::State& state) {
  OrtivexBench::TMosaicScene scene(static_cast<uint32_t>(state.range(0)),
                                   static_cast<uint32_t>(state.range(1)));
  OrtivexBench::TRasterPtr destination(new Pixora::ILTRasterImageImp(nullptr));
  for (auto _ : state) {
    if (scene.Mosaic().ComputeByPoints(destination.get(), nullptr, nullptr) != 0)
      state.SkipWithError("failed");
  }
  uint32_t w = 0, h = 0;
  destination->GetDimensions(&w, &h);
  state.counters["Mpx"] = w * double(h) * 1e-6;
}

}  // namespace

BENCHMARK(ComputeByPoints)
    ->ArgNames({"columns", "rows"})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({4, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
