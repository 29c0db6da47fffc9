// Cost of simplifying a noisy chain versus its length: a zigzag of long straight legs with small
// noise, so the first cut, the splits and the merges all have work to do.
#include "Trigal/TrxPolySimp.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void FillZigzag(Trigal::T_POLYSIMPLIFIER& s, int points) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-0.02, 0.02);
  const int leg = 50;
  for (int i = 0; i < points; ++i) {
    const int phase = i % (2 * leg);
    const double y = phase < leg ? phase : 2 * leg - phase;
    const Fundal::T_POINT2D p{i + noise(rng), y + noise(rng)};
    s.AddBasePt(&p);
  }
}

void BM_SimplifyZigzag(benchmark::State& state) {
  Trigal::T_POLYSIMPLIFIER s;
  FillZigzag(s, static_cast<int>(state.range(0)));
  const Trigal::TPolySimpParms parms{0.1, 0, Trigal::kPolySimpMoveBorders | Trigal::kPolySimpMerge,
                                     nullptr, 0};
  for (auto _ : state) {
    s.Execute(&parms);
    benchmark::DoNotOptimize(s.GetSimpLnCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SimplifyZigzag)->RangeMultiplier(4)->Range(256, 131072)->Complexity();

} // namespace
