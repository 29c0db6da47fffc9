// Building and saving a drawing of N entities (lines, circles, arcs, four-vertex polylines, texts,
// points) as DXF and as DWG release 2000, 10^4 to 10^6: linear in N; the DWG should take no longer.
// The file goes to /dev/shm when there is one, so that the disk does not time itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchDrawing.h"
#include "Autrel/IACADDocument.h"
#include "Fundal/ResultCodes.h"

namespace {

std::string BenchFile(const char* extension) {
  const std::filesystem::path shm("/dev/shm");
  const std::filesystem::path folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  return (folder / (std::string("ortivex-autrel-bench.") + extension)).string();
}

void Save(benchmark::State& state, int32_t format, const char* extension) {
  const std::string file = BenchFile(extension);
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    if (Autrel::Bench::SaveBenchDrawing(count, file.c_str(), format) != Fundal::kOk) state.SkipWithError("save failed");
  }
  state.SetComplexityN(state.range(0));
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::remove(file.c_str());
}

void SaveDrawing(benchmark::State& state) { Save(state, Autrel::kACADSaveDXF, "dxf"); }
void SaveDrawingDwg(benchmark::State& state) { Save(state, Autrel::kACADSaveDWG, "dwg"); }

} // namespace

BENCHMARK(SaveDrawing)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(SaveDrawingDwg)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
