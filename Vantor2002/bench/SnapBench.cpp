// The work of one mouse move under the snap tool: the candidate groups near the cursor and the
// drawing's FindSnap over their entities, for 10^3 to 10^6 lines, sparse (some tens within reach) and
// dense (all within reach). Besides the mean, the 50th and 99th percentile of the single moves.
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "SnapScene.h"

namespace {

using VantorBench::TSnapScene;

// Scenes are made once per size and kind: google benchmark calls a benchmark several times.
TSnapScene& SceneOf(uint32_t count, bool dense) {
  static std::map<std::pair<uint32_t, bool>, std::unique_ptr<TSnapScene>> scenes;
  auto& scene = scenes[{count, dense}];
  if (!scene) scene = VantorBench::MakeSnapScene(count, dense, 40);
  return *scene;
}

void BM_SnapMove(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const bool dense = state.range(1) != 0;
  TSnapScene& scene = SceneOf(count, dense);
  auto tool = Fundal::TRefPtr<VantorBench::TBenchSnapTool>::Adopt(new VantorBench::TBenchSnapTool(scene));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(0, scene.side);
  std::vector<double> micros;
  uint64_t found = 0;
  for (auto _ : state) {
    const Fundal::T_POINT2D at{place(random), place(random)};
    const auto start = std::chrono::steady_clock::now();
    found += tool->MoveTo(at) ? 1 : 0;
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(micros.size());
}
BENCHMARK(BM_SnapMove)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
