// The vector collection at 10^3 to 10^5 vectors: making and cloning N vectors (O(N) in total, fresh
// codes included), and single lookups by runtime identifier (O(1)), unique identifier and code
// (walks, O(N)).
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using VantorLib::IVantorVector;
using VantorLib::IVantorVectorsImp;
using VantorLib::VantorVectorKind;
using VectorsPtr = Fundal::TOwnedPtr<IVantorVectorsImp>;

const VantorVectorKind kLine{VantorLib::kVectorLine, 0};

// Fills the collection through the call being measured. NewVectors times it directly, while Lines
// uses it to prepare the other benchmarks, so a change here shifts both.
void AddLines(IVantorVectorsImp& vectors, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    IVantorVector* vector = nullptr;
    vectors.NewVector(&kLine, &vector, nullptr, nullptr);
    // NewVector gives the caller a reference of its own. Dropping it at once leaves the vector to
    // the collection, so resetting the collection frees it.
    vector->Release();
  }
}

VectorsPtr Lines(int64_t n) {
  VectorsPtr vectors(new IVantorVectorsImp());
  AddLines(*vectors, n);
  return vectors;
}

void NewVectors(benchmark::State& state) {
  for (auto _ : state) {
    VectorsPtr vectors(new IVantorVectorsImp());
    AddLines(*vectors, state.range(0));
    // Freeing n vectors is kept out of the timing; the construction of the empty collection stays
    // in.
    state.PauseTiming();
    vectors.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// Each iteration builds its n lines untimed, so every timing starts from the same collection,
// whatever the clones of the iteration before left behind.
void CloneVectors(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    VectorsPtr vectors = Lines(n);
    state.ResumeTiming();
    for (int64_t i = 0; i < n; ++i) vectors->MakeVectorCloneByIndex(uint32_t(i), nullptr, nullptr);
    state.PauseTiming();
    vectors.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

// One lookup per iteration, of a random vector of N.
template <class Lookup>
void LookUp(benchmark::State& state, Lookup&& lookup) {
  const int64_t n = state.range(0);
  VectorsPtr vectors = Lines(n);
  std::mt19937 random(1);
  // Both ends are inclusive, so n = 1000 draws 0 to 999. The fixed seed repeats the same sequence
  // in every run, and the draw itself is part of the time.
  std::uniform_int_distribution<uint32_t> index(0, uint32_t(n - 1));
  for (auto _ : state) benchmark::DoNotOptimize(lookup(*vectors, index(random)));
  state.SetComplexityN(n);
}

void ByRuntimeID(benchmark::State& state) {
  const int64_t n = state.range(0);
  VectorsPtr vectors = Lines(n);
  std::vector<VantorLib::VantorVectorRuntimeID_Dymmy> ids(size_t(n), 0);
  // The identifiers are gathered before the loop, which is why this benchmark does not go through
  // LookUp: only the step from runtime identifier to unique identifier is to be timed.
  for (int64_t i = 0; i < n; ++i) vectors->RuntimeIDByIndex(uint32_t(i), &ids[size_t(i)]);
  std::mt19937 random(1);
  std::uniform_int_distribution<size_t> index(0, size_t(n - 1));
  for (auto _ : state) {
    VantorLib::VantorVectorUniqueID_Dymmy unique = 0;
    benchmark::DoNotOptimize(vectors->UniqueIDByRuntimeID(ids[index(random)], &unique));
    benchmark::DoNotOptimize(unique);
  }
  state.SetComplexityN(n);
}

void ByUniqueID(benchmark::State& state) {
  LookUp(state, [](IVantorVectorsImp& vectors, uint32_t i) {
    uint32_t index = 0;
    // Counts on unique identifiers running from 1 in the order of adding, so index 0 is asked for
    // as 1. Adding the index to the answer makes both reach DoNotOptimize.
    return vectors.IndexByUniqueID(i + 1, &index) + int32_t(index);
  });
}

void ByCode(benchmark::State& state) {
  LookUp(state, [](IVantorVectorsImp& vectors, uint32_t i) {
    char code[24];
    // Index 0 is looked up as "v1" and index 999 as "v1000".
    std::snprintf(code, sizeof code, "v%u", i + 1);
    uint32_t index = 0;
    return vectors.IndexOfVectorByCode(code, &index) + int32_t(index);
  });
}

// The drawn index goes unused: the same request is repeated on n vectors, so the time shows
// whether finding a free code depends on n.
void FreshCode(benchmark::State& state) {
  LookUp(state, [](IVantorVectorsImp& vectors, uint32_t) {
    char code[64];
    return vectors.NewVectorCode(0, "V", code);
  });
}

}  // namespace

// The sizes are 1000, 10000 and 100000. Naming the order makes the library fit that curve and
// report its error, instead of choosing the best fitting one.
BENCHMARK(NewVectors)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(CloneVectors)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(ByRuntimeID)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::o1);
BENCHMARK(ByUniqueID)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(ByCode)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(FreshCode)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::o1);
