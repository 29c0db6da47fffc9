// The selection edits over a large selection: Move, Rotate, Scale and Mirror of 10^5 selected polylines of
// 10 vertices (their vectors' image and world points and their entities, as the tools' completions make
// them, without the display list), clicked (made on the pixels, the world points the map of them) and
// typed in world coordinates (made on the world points, the pixels the inverse map), under no
// georeference, an affine one and a bilinear one; beside each edit, a plain loop that makes it on the same
// points held in two arrays (pixels and world points); and the display list recorded again from that
// drawing alone, which the window does after every edit. Compare CPU times: the machine may be shared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawTargetScene.h"
#include "EditScene.h"
#include "Fundal/ResultCodes.h"

namespace {

using Fundal::T_POINT2D;
using Vantor::TSelectionEdit;
using VantorBench::TEditMap;

enum class TOp : int { Move, Rotate, Scale, Mirror };
constexpr const char* kOpNames[] = {"Move", "Rotate", "Scale", "Mirror"};
constexpr TEditMap kMaps[] = {TEditMap::None, TEditMap::Affine, TEditMap::Bilinear};
constexpr T_POINT2D kCentre{2000, 1500};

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

// The edit `op` and, with `back`, the one that undoes it (up to rounding), so that the scene stays where
// it is; in the world its operands are the map's of the pixels' (the same edit typed in metres).
TSelectionEdit EditOf(TOp op, TEditMap map, bool back) {
  const double sign = back ? -1 : 1;
  const auto world = [map](const T_POINT2D& p) { return VantorBench::ExactWorldOf(map, p); };
  const T_POINT2D centre = world(kCentre);
  switch (op) {
  case TOp::Move: return TSelectionEdit::Move({sign * 3.5, sign * -2}, {sign * 0.07, sign * -0.04});
  case TOp::Rotate: return TSelectionEdit::Rotate(kCentre, centre, sign * 0.3);
  case TOp::Scale: return TSelectionEdit::Scale(kCentre, centre, back ? 1 / 1.25 : 1.25);
  case TOp::Mirror: {
    const T_POINT2D a{1000, 200}, b{3100, 2900};
    return TSelectionEdit::Mirror(a, b, world(a), world(b));
  }
  }
  return TSelectionEdit::Move({}, {});
}

void Edit(benchmark::State& state, TOp op, TEditMap map, bool inWorld) {
  VantorBench::TEditScene& scene = Scene();
  scene.UseMap(map);
  bool back = false;
  for (auto _ : state) {
    TSelectionEdit edit = EditOf(op, map, back);
    if (inWorld) edit.InWorld(Vantor::MapsOf(scene));
    if (Vantor::EditSelection(scene, edit, false) != Fundal::kOk) state.SkipWithError("edit failed");
    back = !back;
  }
  Counters(state);
}

// The same points in two arrays, pixels and world points, and the edit made on them with the map's exact
// formula: what the walk over the drawing's lists costs beyond the arithmetic.
struct TPlainPoints {
  std::vector<T_POINT2D> image, world;
  TPlainPoints() {
    for (uint32_t i = 0; i < VantorBench::kEditPolylines; ++i)
      for (const T_POINT2D& p : VantorBench::EditPolylinePoints(i)) {
        image.push_back(p);
        world.push_back(VantorBench::EditWorldOf(p));
      }
  }
};

template <class Op, class Map>
void PlainPass(TPlainPoints& points, const Op& op, const Map& map) {
  for (size_t i = 0; i < points.image.size(); ++i) {
    const T_POINT2D p = op(points.image[i]);
    points.image[i] = p;
    points.world[i] = map(p);
  }
}

template <class Map>
void PlainEdit(TPlainPoints& points, TOp op, bool back, const Map& map) {
  const double sign = back ? -1 : 1;
  switch (op) {
  case TOp::Move: return PlainPass(points, [d = T_POINT2D{sign * 3.5, sign * -2}](const T_POINT2D& p) {
      return T_POINT2D{p.x + d.x, p.y + d.y};
    }, map);
  case TOp::Rotate: {
    const double c = std::cos(sign * 0.3), s = std::sin(sign * 0.3);
    return PlainPass(points, [c, s](const T_POINT2D& p) {
      const double dx = p.x - kCentre.x, dy = p.y - kCentre.y;
      return T_POINT2D{kCentre.x + dx * c - dy * s, kCentre.y + dx * s + dy * c};
    }, map);
  }
  case TOp::Scale: {
    const double f = back ? 1 / 1.25 : 1.25;
    return PlainPass(points, [f](const T_POINT2D& p) {
      return T_POINT2D{kCentre.x + (p.x - kCentre.x) * f, kCentre.y + (p.y - kCentre.y) * f};
    }, map);
  }
  case TOp::Mirror: {
    // About the line from (1000, 200) to (3100, 2900): its unit direction and a point on it.
    const double dx = 2100, dy = 2700, n = std::hypot(dx, dy), ux = dx / n, uy = dy / n;
    return PlainPass(points, [ux, uy](const T_POINT2D& p) {
      const double px = p.x - 1000, py = p.y - 200, along = px * ux + py * uy;
      return T_POINT2D{1000 + 2 * along * ux - px, 200 + 2 * along * uy - py};
    }, map);
  }
  }
}

void Plain(benchmark::State& state, TOp op, TEditMap map) {
  static TPlainPoints points;
  bool back = false;
  for (auto _ : state) {
    // The maps' exact formulas (ExactWorldOf), inline.
    switch (map) {
    case TEditMap::Affine:
      PlainEdit(points, op, back, [](const T_POINT2D& p) {
        return T_POINT2D{5e5 + 0.02 * p.x + 0.004 * p.y, 5e6 - 0.003 * p.x + 0.031 * p.y};
      });
      break;
    case TEditMap::Bilinear:
      PlainEdit(points, op, back, [](const T_POINT2D& p) {
        return T_POINT2D{5e5 + 0.02 * p.x + 0.003 * p.y + 2e-7 * p.x * p.y, 5e6 + 0.001 * p.x + 0.025 * p.y - 1.5e-7 * p.x * p.y};
      });
      break;
    default: PlainEdit(points, op, back, [](const T_POINT2D& p) { return p; }); break;
    }
    benchmark::DoNotOptimize(points.image.data());
    benchmark::ClobberMemory();
    back = !back;
  }
  Counters(state);
}

// Edit/<op>/<map>/<clicked|world> and Plain/<op>/<map>, one after the other for each op and map.
[[maybe_unused]] const bool kRegistered = [] {
  for (int o = 0; o < 4; ++o)
    for (const TEditMap map : kMaps) {
      const TOp op = static_cast<TOp>(o);
      const std::string tail = std::string(kOpNames[o]) + "/" + VantorBench::kEditMapNames[static_cast<int>(map)];
      benchmark::RegisterBenchmark(("Edit/" + tail + "/clicked").c_str(),
                                   [op, map](benchmark::State& s) { Edit(s, op, map, false); })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Edit/" + tail + "/world").c_str(),
                                   [op, map](benchmark::State& s) { Edit(s, op, map, true); })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Plain/" + tail).c_str(), [op, map](benchmark::State& s) { Plain(s, op, map); })
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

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
