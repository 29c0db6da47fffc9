// The shell's work over large selections: the selection-properties aggregate of 10^4 to 10^6 selected
// line vectors against a plain loop that reads the same values of the same vectors (the least any
// aggregate must do), and one page of the entity table at 10^4 to 10^6 entities, which must not
// grow with the entity count. After the runs the aggregate/plain-loop ratios (target <= 2) and the
// page times per size are printed.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "shell/DataTables.h"
#include "shell/SelectionProps.h"
#include "shell/TMainFormDataLinker.h"

namespace {

using Fundal::kOk;
using VantorLib::IVantorVector;

constexpr uint32_t kAppIdLineVector = 5003;
constexpr int kPageRows = 30;
constexpr int kTableColumns = 8;

// `count` line vectors of an image window, each drawn as a selected line entity. Colours cycle over
// three values so the colour slot disagrees; everything else agrees except the coordinates.
struct TLineScene {
  explicit TLineScene(uint32_t count) {
    block.vectors = vectors.get();
    block.drawing = &drawing;
    held.reserve(count);
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    for (uint32_t i = 0; i < count; ++i) {
      IVantorVector* made = nullptr;
      if (vectors->NewVector(&kind, &made, nullptr, nullptr) != kOk) std::abort();
      held.push_back(Fundal::TRefPtr<IVantorVector>::Adopt(made));
      const double x = i % 1000, y = static_cast<double>(i / 1000);
      const VantorLib::VantorVectorVertex a{sizeof a, {x, y}, {x, y, 0}};
      const VantorLib::VantorVectorVertex b{sizeof b, {x + 3, y + 4}, {x + 3, y + 4, 0}};
      made->AddVtx(&a, nullptr);
      made->AddVtx(&b, nullptr);
      made->SetColor(0x0000FFu << (8 * (i % 3)));
      VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
      made->GetRuntimeID(&id);
      Planora::ICADEntity* entity = nullptr;
      if (drawing.NewEntity(Planora::kCADKindLine, kAppIdLineVector, &entity, 0) != kOk) std::abort();
      entity->SetAppData(0, id, 0);
      entity->Select(0);
      entity->Release();
    }
  }

  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
  std::vector<Fundal::TRefPtr<IVantorVector>> held;
  Vantor::TMnFormLinkData block;
};

// One scene per size, made once for all benchmarks of that size.
TLineScene& SceneOf(int64_t count) {
  static std::map<int64_t, std::unique_ptr<TLineScene>> scenes;
  auto& slot = scenes[count];
  if (!slot) slot = std::make_unique<TLineScene>(static_cast<uint32_t>(count));
  return *slot;
}

// The thread's processor time: the machine is shared, so wall time would measure the neighbours.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds per iteration of every repetition of each benchmark by size, for the closing summary.
using TTimes = std::map<int64_t, std::vector<double>>;
TTimes aggregateTimes, plainTimes, pageTimes;

void Record(TTimes& times, const benchmark::State& state, double seconds) {
  if (state.iterations() > 0) times[state.range(0)].push_back(seconds / static_cast<double>(state.iterations()));
}

double Median(std::vector<double> runs) {
  std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2), runs.end());
  return runs[runs.size() / 2];
}

void BM_SelectionAggregate(benchmark::State& state) {
  TLineScene& scene = SceneOf(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    Vantor::CollectSelectedEntityProps(scene.block);
    seconds += CpuSeconds() - start;
    benchmark::DoNotOptimize(scene.block.props.values[33].equalCount);
  }
  if (scene.block.props.total != static_cast<uint32_t>(state.range(0))) state.SkipWithError("not every line counted");
  Record(aggregateTimes, state, seconds);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same values of the same vectors read in a loop over the vectors themselves: code, colour,
// layer, line style, width, both vertices and the length, each compared with the first vector's.
void BM_PlainLoop(benchmark::State& state) {
  TLineScene& scene = SceneOf(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    char firstCode[256] = {}, firstStyle[256] = {};
    uint32_t firstColor = 0, firstLayer = 0;
    int32_t firstWidth = 0;
    double firstCoords[8] = {}, firstLength = 0;
    int64_t equal = 0;
    bool first = true;
    for (const auto& held : scene.held) {
      IVantorVector& v = *held.get();
      char code[256] = {}, style[256] = {};
      uint32_t length = sizeof code;
      v.GetCode(code, &length);
      length = sizeof style;
      v.GetLineStyleName(style, &length);
      uint32_t color = 0, layer = 0;
      v.GetColor(&color);
      v.GetLayerIndex(&layer);
      int32_t width = 0;
      v.GetLineWidth(&width);
      double coords[8] = {};
      for (uint32_t k = 0; k < 2; ++k) {
        VantorLib::VantorVectorVertex vertex{sizeof vertex, {}, {}};
        v.GetVtx(k, &vertex);
        coords[4 * k] = vertex.image.x, coords[4 * k + 1] = vertex.image.y;
        coords[4 * k + 2] = vertex.world.x, coords[4 * k + 3] = vertex.world.y;
      }
      double measure = 0;
      v.GetLength(&measure);
      if (first) {
        std::memcpy(firstCode, code, sizeof code), std::memcpy(firstStyle, style, sizeof style);
        firstColor = color, firstLayer = layer, firstWidth = width, firstLength = measure;
        std::memcpy(firstCoords, coords, sizeof coords);
        first = false;
      }
      equal += strcasecmp(code, firstCode) == 0;
      equal += strcasecmp(style, firstStyle) == 0;
      equal += (color == firstColor) + (layer == firstLayer) + (width == firstWidth);
      equal += std::fabs(measure - firstLength) < 1e-5;
      for (int k = 0; k < 8; ++k) equal += std::fabs(coords[k] - firstCoords[k]) < 1e-5;
    }
    seconds += CpuSeconds() - start;
    benchmark::DoNotOptimize(equal);
  }
  Record(plainTimes, state, seconds);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A repaint of the page in the middle of the table: every cell of its rows.
void BM_VectorsTablePage(benchmark::State& state) {
  TLineScene& scene = SceneOf(state.range(0));
  const int top = static_cast<int>(state.range(0) / 2);
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    size_t characters = 0;
    for (int row = top; row < top + kPageRows; ++row) {
      for (int column = 0; column < kTableColumns; ++column)
        characters += Vantor::VectorsTableCell(scene.block, column, row).size();
      characters += Vantor::VectorsTableRowSelected(scene.block, row);
    }
    seconds += CpuSeconds() - start;
    benchmark::DoNotOptimize(characters);
  }
  Record(pageTimes, state, seconds);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(5)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_SelectionAggregate)->Apply(Sizes);
BENCHMARK(BM_PlainLoop)->Apply(Sizes);
BENCHMARK(BM_VectorsTablePage)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Medians of the repetitions (thread processor time):\n");
  for (const auto& [count, runs] : aggregateTimes)
    if (const auto plain = plainTimes.find(count); plain != plainTimes.end()) {
      const double ours = Median(runs), loop = Median(plain->second);
      std::printf("aggregate/plain loop at %lld lines: %.3f ms / %.3f ms = %.2f\n", static_cast<long long>(count),
                  ours * 1e3, loop * 1e3, ours / loop);
    }
  for (const auto& [count, runs] : pageTimes)
    std::printf("entity table page (%d rows) at %lld entities: %.1f us\n", kPageRows, static_cast<long long>(count),
                Median(runs) * 1e6);
  return 0;
}
