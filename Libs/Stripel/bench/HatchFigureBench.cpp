// Cost of hatching: a 10^4-vertex star with two families of about 10^3 scanlines each, and the cost
// as the vertex count and as the number of scanlines grow; and of one pick on a finely dashed hatch.
#include "HatchBenchFigures.h"

#include <benchmark/benchmark.h>

#include <cstring>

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

// One pick at the middle of a square of side `side` hatched with DASH (0.5 dash, 0.25 gap, lines 0.125
// apart) at `scale`, with the selector's minima: 10^8 and more dashes on the picked line.
void Pick(benchmark::State& state, double scale, double side) {
  const Fundal::TOwnedPtr<IHatchRegistryImp> registry(new IHatchRegistryImp);
  auto* handler = new IHatchHandlerACADCompImp;
  registry->RegisterHatchHandler(handler);
  handler->Release();
  HatchDefinitionHdr* def = nullptr;
  registry->AllocHatchDef(static_cast<uint32_t>(HatchPatExtraSize(1)), &def);
  std::strcpy(def->name, "DASH");
  PatTail(def)->capacity = PatTail(def)->lineCount = 1;
  HatchPatLine& line = PatLines(def)[0];
  line.spacing = 0.125;
  line.dashCount = 2;
  line.dashes[0] = {0.5, 0.0, 0.5 / 0.75};
  line.dashes[1] = {-0.25, 0.5 / 0.75, 1.0};
  line.patternLength = 0.75;
  HatchID_Dummy* id = nullptr;
  registry->AddHatchDef(handler, def, &id);
  const std::vector<HatchFigurePt> square = {{0, kHatchPtVertex, 0, 0, 0},
                                             {0, kHatchPtVertex, 0, side, 0},
                                             {0, kHatchPtVertex, 0, side, side},
                                             {0, kHatchPtVertex, 0, 0, side}};
  uint64_t segments = 0;
  const Fundal::T_POINT2D middle{side / 2, side / 2};
  int32_t answer = 0;
  for (auto _ : state) {
    HatchFigureParms parms = FigureParms(id, square, &segments);
    parms.scale = scale;
    parms.minSpacing = 1e-7;
    parms.minPatternLength = 1e-7;
    answer = registry->ProxySelectHelper(&parms, 1e-6, &middle);
  }
  state.counters["answer"] = answer; // 0 hit, 1 missed: anything else would time a failure
  registry->UnregisterAllHatchHandlers();
}

void BM_PickFineDashes(benchmark::State& state) {
  Pick(state, state.range(0) == 4 ? 1e-4 : 1e-5, state.range(0) == 4 ? 1e4 : 1e5);
}
// Argument 4: scale 1e-4 over 10^4 units; 5: scale 1e-5 over 10^5 units.
BENCHMARK(BM_PickFineDashes)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Stripel::bench
