// The selection edits over a large selection: a move and a rotation of 10^5 selected polylines of 10
// vertices (their vectors' image and world points and their entities, as the tools' completions do it,
// without the display list), and the display list recorded again from that drawing alone, which the
// window does after every edit.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "DrawTargetScene.h"
#include "EditScene.h"
#include "Fundal/ResultCodes.h"

namespace {

using Fundal::T_POINT2D;
using Vantor::TSelectionEdit;

VantorBench::TEditScene& Scene() {
  static VantorBench::TEditScene scene(VantorBench::kEditPolylines);
  return scene;
}

void Counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * VantorBench::kEditPolylines);
  state.counters["ns/polyline"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * VantorBench::kEditPolylines,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The edit made by `make`(1), then by `make`(-1), in turn, so that the scene stays where it is.
template <class MakeEdit>
void EditBackAndForth(benchmark::State& state, MakeEdit make) {
  VantorBench::TEditScene& scene = Scene();
  double sign = 1;
  for (auto _ : state) {
    if (Vantor::EditSelection(scene, make(sign), false) != Fundal::kOk) state.SkipWithError("edit failed");
    sign = -sign;
  }
  Counters(state);
}

void BM_MoveSelection(benchmark::State& state) {
  EditBackAndForth(state, [](double sign) {
    return TSelectionEdit::Move({sign * 3.5, sign * -2}, {sign * 0.04, sign * 0.07});
  });
}
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond);

void BM_RotateSelection(benchmark::State& state) {
  const T_POINT2D centre{2000, 1500};
  EditBackAndForth(state, [&](double sign) {
    return TSelectionEdit::Rotate(centre, VantorBench::EditWorldOf(centre), sign * 0.3);
  });
}
BENCHMARK(BM_RotateSelection)->Unit(benchmark::kMillisecond);

// RebuildDisplayList(false): the list emptied and the drawing recorded into it at zoom 1.
void BM_RebuildDisplayList(benchmark::State& state) {
  VantorBench::TEditScene& scene = Scene();
  VantorBench::TRecordRig rig(1.0);
  for (auto _ : state)
    if (rig.Record(*scene.drawing.get()) != Fundal::kOk) state.SkipWithError("DisplayTo failed");
  Counters(state);
}
BENCHMARK(BM_RebuildDisplayList)->Unit(benchmark::kMillisecond);

} // namespace
