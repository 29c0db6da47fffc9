// Building and saving a drawing of N entities (lines, circles, arcs, four-vertex polylines, texts,
// points) as DXF release 2000, 10^4 to 10^6: linear in N. The file goes to /dev/shm when there is
// one, so that the disk does not time itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchDrawing.h"
#include "Fundal/ResultCodes.h"

namespace {

std::string BenchFile() {
  const std::filesystem::path shm("/dev/shm");
  const std::filesystem::path folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  return (folder / "ortivex-autrel-bench.dxf").string();
}

void SaveDrawing(benchmark::State& state) {
  const std::string file = BenchFile();
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    if (Autrel::Bench::SaveBenchDrawing(count, file.c_str()) != Fundal::kOk) state.SkipWithError("save failed");
  }
  state.SetComplexityN(state.range(0));
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::remove(file.c_str());
}

} // namespace

BENCHMARK(SaveDrawing)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
