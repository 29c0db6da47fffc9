// The drawing's walks and lookups on seeded drawings of 10^3 to 10^5 records of every kind: each walk
// must stay linear in the number of records, each lookup constant.
#include "Planora/testing/TRecordingDrawTarget.h"
#include "PlanoraBenchDrawings.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

namespace Planora::Bench {
namespace {

// One drawing per size, made once for every benchmark that needs it.
TBenchDrawing& DrawingOf(uint32_t count) {
  static std::map<uint32_t, std::unique_ptr<TBenchDrawing>> drawings;
  auto& slot = drawings[count];
  if (!slot) slot = std::make_unique<TBenchDrawing>(MakeBenchDrawing(count));
  return *slot;
}

uint32_t Size(const benchmark::State& state) { return static_cast<uint32_t>(state.range(0)); }

void Linear(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}
void Constant(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::o1);
}

void BM_WindowSelect(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  for (auto _ : state) {
    CADSelectParams params = WindowOverEverything();
    drawing.Select(&params);
    benchmark::DoNotOptimize(params.ChangedCount);
  }
  drawing.UnselectAll(nullptr, nullptr);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WindowSelect)->Apply(Linear);

void BM_DisplayTo(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  Fundal::TOwnedPtr<Testing::TRecordingDrawTarget> target(new Testing::TRecordingDrawTarget());
  for (auto _ : state) {
    target->calls.clear();
    drawing.DisplayTo(target.get());
  }
  state.counters["calls/run"] = static_cast<double>(target->calls.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayTo)->Apply(Linear);

void BM_GetEntityByID(benchmark::State& state) {
  TBenchDrawing& bench = DrawingOf(Size(state));
  std::mt19937 rng(7);
  std::vector<CADEntityRuntimeID_Dummy*> ids(4096);
  for (auto& id : ids) id = bench.ids[rng() % bench.ids.size()];
  size_t next = 0;
  for (auto _ : state) {
    ICADEntity* entity = nullptr;
    bench.drawing->GetEntityByID(ids[next++ % ids.size()], &entity);
    entity->Release();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetEntityByID)->Apply(Constant);

void BM_GetEntityAtWalk(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  for (auto _ : state) {
    for (uint32_t i = 0; i < Size(state); ++i) {
      ICADEntity* entity = nullptr;
      drawing.GetEntityAt(i, &entity);
      entity->Release();
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetEntityAtWalk)->Apply(Linear);

void BM_GetSelectedEntityWalk(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  drawing.InvertSelection(nullptr, nullptr);
  uint32_t count = 0;
  drawing.GetSelectedCount(&count);
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; ++i) {
      ICADEntity* entity = nullptr;
      drawing.GetSelectedEntity(i, &entity);
      entity->Release();
    }
  }
  drawing.UnselectAll(nullptr, nullptr);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetSelectedEntityWalk)->Apply(Linear);

void BM_GetEntityByTypeWalk(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  for (auto _ : state) {
    uint32_t position = kCADPositionNone;
    ICADEntity* entity = nullptr;
    while (drawing.GetEntityByType(kCADKindLine, kCADAnyAppID, &entity, &position) == Fundal::kOk)
      entity->Release();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetEntityByTypeWalk)->Apply(Linear);

int32_t CountEntity(ICADEntity*, uint32_t, void* user) {
  ++*static_cast<uint32_t*>(user);
  return 1;
}

void BM_EnumEntities(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  uint32_t seen = 0;
  for (auto _ : state) drawing.EnumEntities(kCADEnumVisibleOnly, &CountEntity, &seen);
  benchmark::DoNotOptimize(seen);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EnumEntities)->Apply(Linear);

void BM_RecalcBBox(benchmark::State& state) {
  ICADDrawingImp& drawing = *DrawingOf(Size(state)).drawing;
  for (auto _ : state) drawing.RecalcBBox();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecalcBBox)->Apply(Linear);

} // namespace
} // namespace Planora::Bench
