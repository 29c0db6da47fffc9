// Cost of the split of a 10^4-vertex comb across all its teeth, as the comb grows, and of the outline
// of the union of two overlapping stars.
#include "PolyrexBenchShapes.h"
#include "Polyrex/PrxBoolOp.h"
#include "Polyrex/PrxSplit.h"

#include <benchmark/benchmark.h>

namespace Polyrex::bench {
namespace {

void BM_SplitZigzag(benchmark::State& state) {
  PRX_HSHP comb = ClosedShape(Zigzag(static_cast<int>(state.range(0))));
  const PRX_XY a{-1, 5};
  const PRX_XY b{1, 5};
  uint32_t pieces = 0;
  for (auto _ : state) {
    PRX_HSHPSET set = nullptr;
    PrxShpSplitByRay(comb, &a, &b, 1, &set);
    PrxShpSetGetSize(set, &pieces);
    PrxShpSetFree(set);
  }
  state.counters["pieces"] = pieces;
  state.SetComplexityN(state.range(0));
  PrxShpFree(comb);
}
BENCHMARK(BM_SplitZigzag)->RangeMultiplier(4)->Range(256, 65536)->Complexity()->Unit(benchmark::kMillisecond);

void BM_UnionOutlineTwoStars(benchmark::State& state) {
  PRX_HSHPSET stars = TwoStars(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PRX_HSHPSET none = nullptr;
    benchmark::DoNotOptimize(PrxShpSetBoolOp(stars, 5, &none));
  }
  state.SetComplexityN(state.range(0));
  PrxShpSetFree(stars);
}
BENCHMARK(BM_UnionOutlineTwoStars)
    ->RangeMultiplier(2)
    ->Range(125, 1000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Polyrex::bench
