// Cost of display lists on 10^6 segments in 10^5 groups: recording (with the bytes each op takes),
// replay into a renderer that only counts, with 100, 10 and 1 % of the groups inside the clip, and
// picks over all groups.
#include "VistaraBenchScene.h"

#include "Contara/IRecList.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Vistara/IDisplayListImp.h"
#include "Vistara/IDisplayListRender.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace Vistara::Bench {
namespace {

using Fundal::kOk;

class TCountingRenderer : public IDisplayListRender, public virtual Fundal::IStdInterfaceImp {
public:
  uint64_t lines = 0;
  uint64_t points = 0;

  int32_t CheckBreak() override { return kOk; }
  int32_t BeginRender() override { return kOk; }
  int32_t EndRender() override { return kOk; }
  int32_t BeginGroup(const TVistaraOpInfo*, uint32_t, const TVistaraExecuteParms*) override { return kOk; }
  int32_t EndGroup(const TVistaraOpInfo*, const TVistaraExecuteParms*) override { return kOk; }
  int32_t GetPenColor(uint32_t*) override { return kOk; }
  int32_t SetPenColor(uint32_t) override { return kOk; }
  int32_t GetPenWidth(int32_t*) override { return kOk; }
  int32_t SetPenWidth(int32_t) override { return kOk; }
  int32_t GetPenStyle(uint32_t*) override { return kOk; }
  int32_t SetPenStyle(uint32_t) override { return kOk; }
  int32_t GetCurPos(int32_t*, int32_t*) override { return kOk; }
  int32_t SetCurPos(int32_t, int32_t) override { return kOk; }
  int32_t Point(int32_t, int32_t) override {
    ++points;
    return kOk;
  }
  int32_t Line(int32_t, int32_t, int32_t, int32_t, const int32_t*) override {
    ++lines;
    return kOk;
  }
  int32_t Text2P(int32_t, int32_t, int32_t, int32_t, const char*, const DLFontDef*) override { return kOk; }
  int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) override {
    *outX = x;
    *outY = y;
    return kOk;
  }
};

// Ops a scene records: per group begin, colour, the first move, one move per segment, end.
constexpr double kOpsPerScene = kGroups * (4.0 + kSegmentsPerGroup);

void BM_Record(benchmark::State& state) {
  const std::vector<TPolyline> scene = MakeScene(100, false);
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    IDisplayListImp list(nullptr);
    RecordScene(list, scene);
    bytes = static_cast<double>(mallinfo2().uordblks - before);
    state.PauseTiming(); // freeing the list is not recording
    list.Clear();
    state.ResumeTiming();
  }
  state.counters["bytes/op"] = bytes / kOpsPerScene;
  state.counters["ops"] = kOpsPerScene;
}
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
  const std::vector<TPolyline> scene = MakeScene(static_cast<int>(state.range(0)), false);
  IDisplayListImp list(nullptr);
  RecordScene(list, scene);
  TCountingRenderer renderer;
  TVistaraExecuteParms parms{};
  parms.size = sizeof parms;
  parms.clipRect = kImageClip;
  parms.hatchScale = 1;
  parms.renderer = &renderer;
  for (auto _ : state) list.Execute(&parms);
  state.counters["lines/run"] = static_cast<double>(renderer.lines) / static_cast<double>(state.iterations());
  state.counters["ops/s"] = benchmark::Counter(kOpsPerScene, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Replay)->Arg(100)->Arg(10)->Arg(1)->ArgName("insidePercent")->Unit(benchmark::kMillisecond);

// One pick at a point with a 3-pixel tolerance and one with a 100 x 100 rectangle, over all groups.
void BM_Pick(benchmark::State& state) {
  const std::vector<TPolyline> scene = MakeScene(100, false);
  IDisplayListImp list(nullptr);
  RecordScene(list, scene);
  const Fundal::T_IPOINT2D point = {2000, 1500};
  const Fundal::T_IRECT2D rect = {1000, 1000, 1100, 1100};
  uint32_t found = 0;
  for (auto _ : state) {
    Contara::IRecList* groups = nullptr;
    if (state.range(0) == 0) {
      list.GetGroupRefsByClipRectAndPt(nullptr, &point, 3, &groups);
    } else {
      list.GetGroupRefsByClipRect(&rect, &groups);
    }
    if (groups != nullptr) groups->GetCount(&found);
    Fundal::StdClassFree(groups);
  }
  state.counters["groups found"] = found;
}
BENCHMARK(BM_Pick)->Arg(0)->Arg(1)->ArgName("rect")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Vistara::Bench
