// Triangulation cost versus ring size on random star-shaped simple rings.
#include "Trigal/TrxPolyTriangulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Contara/IRecList.h"
#include "Fundal/IStdInterface.h"

namespace {

void BM_TriangulateStar(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::mt19937_64 rng(7);
  const auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  std::vector<double> angles(n);
  for (double& a : angles) a = 2 * std::numbers::pi * unit();
  std::sort(angles.begin(), angles.end(), std::greater<>());
  Trigal::TPolyTriangulator triangulator;
  for (size_t k = 0; k < n; ++k) {
    const double r = 500 + 500 * unit();
    triangulator.AddPt({k, {r * std::cos(angles[k]), r * std::sin(angles[k])}}, nullptr);
  }
  for (auto _ : state) {
    Contara::IRecList* result = nullptr;
    benchmark::DoNotOptimize(triangulator.Execute(&result, 0));
    Fundal::StdClassFree(result);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TriangulateStar)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
