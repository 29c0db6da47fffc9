// Cost of hatching: a 10^4-vertex star with two families of about 10^3 scanlines each, and the cost
// as the vertex count and as the number of scanlines grow.
#include "HatchBenchFigures.h"

#include <benchmark/benchmark.h>

namespace Stripel::bench {
namespace {

// Two families at 30 and 120 degrees; 2 R / 1000 apart, so each family has about 1000 scanlines.
constexpr double kThousandLines = 2 * kStarRadius / 1000;

void Hatch(benchmark::State& state, int vertices, double spacing) {
  const TBenchPattern pattern({30.0, 120.0}, spacing);
  const std::vector<HatchFigurePt> star = StarFigure(vertices);
  uint64_t segments = 0;
  for (auto _ : state) {
    HatchFigureParms parms = FigureParms(pattern.Id(), star, &segments);
    pattern.Registry()->HatchFigure(&parms);
  }
  benchmark::DoNotOptimize(segments);
  state.counters["segments/run"] = static_cast<double>(segments) / state.iterations();
}

void BM_HatchStar10k(benchmark::State& state) { Hatch(state, 10000, kThousandLines); }
BENCHMARK(BM_HatchStar10k)->Unit(benchmark::kMillisecond);

void BM_HatchVertexSweep(benchmark::State& state) {
  Hatch(state, static_cast<int>(state.range(0)), kThousandLines);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HatchVertexSweep)
    ->RangeMultiplier(4)
    ->Range(256, 65536)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_HatchLineSweep(benchmark::State& state) {
  Hatch(state, 10000, 2 * kStarRadius / static_cast<double>(state.range(0)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HatchLineSweep)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Stripel::bench
