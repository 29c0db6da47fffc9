// The code table at 10^3 to 10^5 rows: loading a wide table (every row a child of the root) and a
// deep one (every row a child of the one before), O(N) in both since parent codes are found through
// the code index; a lookup by a unique code (O(1)) and a text search that walks the whole tree (O(N)).
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/ITolvexDBImp.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using VantorLib::ITolvexDBImp;
using VantorLib::TolvexDBRecord;
using TablePtr = Fundal::TOwnedPtr<ITolvexDBImp>;

// A code-table file of n rows; `deep`: each row's parent is the row before, else the root.
std::string WriteTable(int64_t n, bool deep) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ortivex-bench-codes-" + std::to_string(n) + (deep ? "d" : "w") + ".csv"))
                               .string();
  std::ofstream out(path);
  out << ",C0,Root text,R,0\n";
  for (int64_t i = 1; i < n; ++i)
    out << 'C' << (deep ? i - 1 : 0) << ",C" << i << ",\"Text of record " << i << ", with a comma\",S," << i
        << ".5\n";
  return path;
}

void Load(benchmark::State& state, bool deep) {
  const std::string path = WriteTable(state.range(0), deep);
  for (auto _ : state) {
    TablePtr table(new ITolvexDBImp());
    benchmark::DoNotOptimize(table->LoadFromCSVFile(path.c_str()));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.SetComplexityN(state.range(0));
}

void LoadWideTable(benchmark::State& state) { Load(state, false); }
void LoadDeepTable(benchmark::State& state) { Load(state, true); }

TablePtr LoadedTable(int64_t n) {
  const std::string path = WriteTable(n, false);
  TablePtr table(new ITolvexDBImp());
  table->LoadFromCSVFile(path.c_str());
  std::filesystem::remove(path);
  return table;
}

void RecordByCode(benchmark::State& state) {
  TablePtr table = LoadedTable(state.range(0));
  const std::string code = std::to_string(state.range(0) - 1).insert(0, 1, 'c');
  TolvexDBRecord record{};
  record.size = sizeof record;
  for (auto _ : state) benchmark::DoNotOptimize(table->GetRecByCode(code.c_str(), &record));
  state.SetComplexityN(state.range(0));
}

void TextSearchToTheEnd(benchmark::State& state) {
  TablePtr table = LoadedTable(state.range(0));
  const std::string text = "record " + std::to_string(state.range(0) - 1) + ",";
  uint32_t id = 0;
  for (auto _ : state) benchmark::DoNotOptimize(table->FindFirstMatch(text.c_str(), &id));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(LoadWideTable)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(LoadDeepTable)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(RecordByCode)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(TextSearchToTheEnd)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
