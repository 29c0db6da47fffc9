// Speed of the TIN kernel: the builder over uniform, clustered and lattice points; seeded random points
// inserted into an enclosing triangle in batches of 10 with Delaunay optimisation after each batch;
// point location queries; and the TIN stream written to and read from memory.
#include "Com/MemoryStream.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINBuilderImp.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace Trimesa::testing {
namespace {

// Shared by BuildTin and BM_InsertBatched, so the TINs used for queries and streams grow in the
// same steps as the one whose insertion is timed.
constexpr uint32_t kBatch = 10;

// Setup for the query and stream benchmarks, made by batched insertion and not by ITINBuilderImp.
// The reseeding and the fixed point seed 42 give each call with the same count the same input.
TinLists BuildTin(uint32_t count) {
  SeedTINRandom(1);
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 1);
  const std::vector<void*> points = AddPoints(tin.points.get(), RandomPoints(count, 42));
  InsertAndOptimize(tin.trgs.get(), points, kBatch);
  return tin;
}

// Point sets of the builder benchmark.
enum EDistribution { kUniform, kClustered, kLattice };

std::vector<Xyz> Distribution(EDistribution kind, uint32_t count) {
  switch (kind) {
    case kUniform:
      return RandomPoints(count, 42);
    case kClustered: {
      // Gaussian clusters of 1,000 points each around uniform centres.
      std::mt19937_64 random(43);
      std::uniform_real_distribution<double> unit(0, 1);
      std::normal_distribution<double> spread(0, 0.01);
      std::vector<Xyz> points(count);
      Xyz centre{};
      for (uint32_t i = 0; i < count; ++i) {
        // A new centre is drawn at i = 0, 1000, 2000 and so on, so 100,000 points make 100
        // clusters. As i = 0 draws one too, the zero centre above is never used.
        if (i % 1000 == 0) centre = Xyz{unit(random), unit(random)};
        // The braces fix the order of the draws, left to right; reordering them changes the point
        // set for the same seed. The spread is unbounded, so points may fall outside the unit
        // square.
        points[i] = Xyz{centre.x + spread(random), centre.y + spread(random), unit(random)};
      }
      return points;
    }
    case kLattice: {
      // The smallest side whose square holds count: for 100,000 the root is about 316.2, so side
      // is 317, and the last row, 315, gets only 145 points.
      const auto side = static_cast<uint32_t>(std::ceil(std::sqrt(double(count))));
      std::vector<Xyz> points;
      // Row by row: with side 317, i = 317 is the point (0, 1). The corners of each unit cell lie
      // exactly on one circle, so either diagonal is Delaunay.
      for (uint32_t i = 0; i < count; ++i) points.push_back(Xyz{double(i % side), double(i / side), 0});
      return points;
    }
  }
  return {};
}

// The coordinates are made once, before the loop. Each iteration fills new lists from them with
// the timer paused, since a build changes its lists; only Execute is timed.
void BM_Build(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<Xyz> coordinates = Distribution(static_cast<EDistribution>(state.range(1)), count);
  for (auto _ : state) {
    state.PauseTiming();
    SeedTINRandom(1);
    TinLists tin = MakeTinLists();
    AddPoints(tin.points.get(), coordinates);
    tin.trgs->AddRef();  // the builder takes over a reference
    auto* builder = new ITINBuilderImp(tin.trgs.get());
    state.ResumeTiming();
    benchmark::DoNotOptimize(builder->Execute(nullptr, nullptr));
    state.PauseTiming();
    Fundal::StdClassFree(builder);
    tin = TinLists{};  // freeing is not part of the build
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// Six runs, two sizes by three kinds. The kind travels as an integer and is cast back in BM_Build,
// so reordering EDistribution changes what the reported kind numbers mean.
BENCHMARK(BM_Build)
    ->ArgNames({"points", "kind"})
    ->ArgsProduct({{100000, 1000000}, {kUniform, kClustered, kLattice}})
    ->Unit(benchmark::kMillisecond);

// Adding the points to the list is setup here; the timer covers only their insertion into the
// triangulation and the optimisation after each batch.
void BM_InsertBatched(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<Xyz> coordinates = RandomPoints(count, 42);
  for (auto _ : state) {
    state.PauseTiming();
    SeedTINRandom(1);
    TinLists tin = MakeTinLists();
    AddEnclosingTriangle(tin, 0, 0, 1);
    const std::vector<void*> points = AddPoints(tin.points.get(), coordinates);
    state.ResumeTiming();
    InsertAndOptimize(tin.trgs.get(), points, kBatch);
    state.PauseTiming();
    tin = TinLists{};  // freeing is not part of the insertion
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertBatched)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The TIN is built once and only queried. The queries use seed 7, not the points' 42, so they are
// not simply the vertices again.
void BM_FindTrgByPt(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  TinLists tin = BuildTin(count);
  const std::vector<Xyz> queries = RandomPoints(4096, 7);
  TTINTrgsFindTrgResult result{};
  result.size = sizeof result;
  size_t i = 0;
  for (auto _ : state) {
    const Fundal::T_POINT2D q{queries[i].x, queries[i].y};
    benchmark::DoNotOptimize(tin.trgs->FindTrgByPt(&q, &result));
    // Cycles through the 4096 prepared queries, going from 4095 back to 0, so no random numbers
    // are drawn in the timed loop.
    i = (i + 1) % queries.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindTrgByPt)->Arg(100000)->Arg(1000000);

// Each iteration writes to a new stream, so none starts with earlier output; creating and
// releasing the stream is part of the measured time.
void BM_StreamWrite(benchmark::State& state) {
  TinLists tin = BuildTin(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    auto* stream = new Com::MemoryStream();
    ITINSaverImp saver;
    benchmark::DoNotOptimize(saver.Execute(tin.trgs.get(), stream));
    // The setter replaces the total, so the bytes so far are read back and added to.
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(stream->Size()));
    stream->Release();
  }
}
BENCHMARK(BM_StreamWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state) {
  TinLists source = BuildTin(static_cast<uint32_t>(state.range(0)));
  auto* stream = new Com::MemoryStream();
  ITINSaverImp saver;
  saver.Execute(source.trgs.get(), stream);
  for (auto _ : state) {
    state.PauseTiming();
    TinLists tin = MakeTinLists();
    // The stream is shared by all iterations, and writing or an earlier read has moved its
    // position, so each load must start by rewinding it.
    stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    state.ResumeTiming();
    ITINLoaderImp loader;
    benchmark::DoNotOptimize(loader.Execute(tin.trgs.get(), stream));
    state.PauseTiming();
    tin = TinLists{};
    state.ResumeTiming();
  }
  // Every iteration reads the same stream, so its size times the iterations is the total. The size
  // must be taken before the release below.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream->Size()));
  stream->Release();
}
BENCHMARK(BM_StreamRead)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Trimesa::testing
