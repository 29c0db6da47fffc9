// The drawing's walks, lookups, hit tests (the bench's box selector and the standard one) and snap
// searches on seeded drawings of 10^3 to 10^5 records of every
// kind: each walk must stay linear in the number of records, each lookup and each snap over the
// entities under the cursor constant. After the runs the log-log slope of each family from 10^4 to
// 10^5 records is printed (about 0 for constant, about 1 for linear work).
#include "Contara/IPtrListImp.h"
#include "Planora/CADSnapRecords.h"
#include "Planora/ICADDrawTargetImp.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/testing/TRecordingDrawTarget.h"
#include "Planora/testing/TSnapCrossingScene.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"
#include "PlanoraBenchDrawings.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// -- The standard selector -------------------------------------------------------------------------------
// The drawing's own selector over the mix: texts measured by a recording target that answers one box,
// splines at 64 intervals, hatches named "L45" picked through the real registry.

// The pattern-file handler's registry with the 45-degree pattern, read from a file written for it.
struct TL45Registry {
  Stripel::IHatchRegistry* registry = new Stripel::IHatchRegistryImp;
  TL45Registry() {
    auto* handler = new Stripel::IHatchHandlerACADCompImp;
    registry->RegisterHatchHandler(handler);
    handler->Release();
    const auto path = std::filesystem::temp_directory_path() / "planora-bench-l45.pat";
    std::ofstream(path) << "*L45\n45, 0,0, 0,1\n";
    Stripel::HatchDefinitionHdr* defs[1] = {};
    handler->LoadFromFile(path.c_str(), 0, 1, defs);
    std::filesystem::remove(path);
    Stripel::HatchID_Dummy* id = nullptr;
    if (defs[0] != nullptr) registry->AddHatchDef(handler, defs[0], &id);
  }
  ~TL45Registry() {
    registry->UnregisterAllHatchHandlers();
    registry->Release();
  }
};

struct TStdSelectDrawing {
  TL45Registry patterns;
  Testing::TRecordingDrawTarget target;
  Pictal::IGfxDrawTarget* textTarget = static_cast<ICADDrawTarget*>(&target);
  TBenchDrawing bench;

  TStdSelectDrawing(uint32_t count, std::span<const uint32_t> kinds)
      : bench(MakeBenchDrawing(count, 2024, /*boxSelector=*/false, kinds)) {
    target.answersTextBox = true;
    const Fundal::T_POINT2D box[4] = {{500, 500}, {510, 500}, {510, 505}, {500, 505}};
    std::copy(box, box + 4, target.textBox);
    bench.drawing->SetHatchRegistry(patterns.registry);
    bench.drawing->EnumEntities(
        0,
        [](ICADEntity* entity, uint32_t, void*) -> int32_t {
          if (auto* hatch = static_cast<ICADEntityHatch*>(entity->CastTo(&ICADEntityHatchImp::ClassID)))
            hatch->SetHatchName("L45");
          return 1;
        },
        nullptr);
  }
  ~TStdSelectDrawing() { bench.drawing->SetHatchRegistry(nullptr); }

  // A pick at the middle of the field, or a window over everything; the selection is replaced.
  CADSelectParams Params(bool window) {
    CADSelectParams params = WindowOverEverything();
    params.TextTarget = &textTarget;
    params.Window = window ? 1 : 0;
    if (!window) params.Pt1 = {kExtent / 2, kExtent / 2};
    params.Tolerance = 1.0;
    return params;
  }
};

TStdSelectDrawing& StdSelectDrawingOf(uint32_t count, uint32_t kind = 0) {
  static std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<TStdSelectDrawing>> drawings;
  auto& slot = drawings[{count, kind}];
  if (!slot) {
    const uint32_t one[] = {kind};
    slot = std::make_unique<TStdSelectDrawing>(count, kind == 0 ? std::span<const uint32_t>(kKinds)
                                                                : std::span<const uint32_t>(one));
  }
  return *slot;
}

void StdSelect(benchmark::State& state, TStdSelectDrawing& select, bool window) {
  for (auto _ : state) {
    CADSelectParams params = select.Params(window);
    select.bench.drawing->Select(&params);
    benchmark::DoNotOptimize(params.ChangedCount);
  }
  select.bench.drawing->UnselectAll(nullptr, nullptr);
}

void BM_StdSelectPick(benchmark::State& state) {
  StdSelect(state, StdSelectDrawingOf(Size(state)), false);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdSelectPick)->Apply(Linear);

// One figure a click: the figures under the click in the order clicks take them, each with its distance,
// from the index. Its time grows with the figures under the click (counter "hits"), not with the drawing:
// here every text lies under it, the bench's target answering one box for all.
void BM_StdPickOrder(benchmark::State& state) {
  TStdSelectDrawing& select = StdSelectDrawingOf(Size(state));
  std::vector<CADEntityDataHdr*> order;
  for (auto _ : state) {
    const CADSelectParams params = select.Params(false);
    select.bench.drawing->PickOrder(params, 1.0 / 3, order);
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["hits"] = static_cast<double>(order.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdPickOrder)->Apply(Constant)->Unit(benchmark::kMicrosecond);

void BM_StdSelectWindow(benchmark::State& state) {
  StdSelect(state, StdSelectDrawingOf(Size(state)), true);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdSelectWindow)->Apply(Linear);

// Per kind: 10^4 records of one kind, the time of a pick and a window per record.
void BM_StdSelectKind(benchmark::State& state) {
  constexpr uint32_t kRecords = 10000;
  const auto kind = static_cast<uint32_t>(state.range(0));
  const bool window = state.range(1) != 0;
  StdSelect(state, StdSelectDrawingOf(kRecords, kind), window);
  using benchmark::Counter;
  state.counters["ns/record"] = Counter(kRecords, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.SetLabel(window ? "window" : "pick");
}
BENCHMARK(BM_StdSelectKind)
    ->ArgsProduct({{kCADKindPoint, kCADKindLine, kCADKindPolyline, kCADKindRect, kCADKindSquare,
                    kCADKindCircle, kCADKindArc, kCADKindTriangle, kCADKindText, kCADKindHatch, kCADKindXLine,
                    kCADKindSpline},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A screen target that only counts the primitives handed to it, so the drawing's own work is timed.
class TCountingDrawTarget : public ICADDrawTargetImp {
public:
  uint64_t primitives = 0;

  int32_t Point(const Fundal::T_POINT2D*, uint32_t) override { return Count(); }
  int32_t Line(const Fundal::T_POINT2D*, const Fundal::T_POINT2D*, uint32_t) override { return Count(); }
  int32_t Circle(const Fundal::T_POINT2D*, double, uint32_t) override { return Count(); }
  int32_t Arc3P(const Fundal::T_POINT2D*, const Fundal::T_POINT2D*, const Fundal::T_POINT2D*,
                uint32_t) override {
    return Count();
  }
  int32_t Triangle(const Fundal::T_POINT2D*, const Fundal::T_POINT2D*, const Fundal::T_POINT2D*,
                   uint32_t) override {
    return Count();
  }
  int32_t Text2P(const Fundal::T_POINT2D*, const Fundal::T_POINT2D*, const char*,
                 const Pictal::GfxDrawTargetText2PFontSettings*, uint32_t) override {
    return Count();
  }
  int32_t HatchVertex(uint32_t, uint16_t, uint16_t, double, double) override { return Count(); }
  int32_t IsScreenTarget() override { return 1; }

private:
  int32_t Count() {
    ++primitives;
    return Fundal::kOk;
  }
};

void BM_DisplayTo(benchmark::State& state) {
  ICADDrawing& drawing = *DrawingOf(Size(state)).drawing;
  Fundal::TOwnedPtr<TCountingDrawTarget> target(new TCountingDrawTarget());
  for (auto _ : state) drawing.DisplayTo(target.get());
  state.counters["primitives/run"] =
      static_cast<double>(target->primitives) / static_cast<double>(state.iterations());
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

// -- Deleting hatch boundaries ---------------------------------------------------------------------
// n hatched parcels (a line and a hatch that names it as its boundary), the n lines selected and
// deleted at once: each deletion must visit only the hatches that name the deleted record.

Fundal::TOwnedPtr<ICADDrawingImp> MakeHatchedParcels(uint32_t count) {
  Fundal::TOwnedPtr<ICADDrawingImp> drawing(new ICADDrawingImp());
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* line = nullptr;
    ICADEntity* hatch = nullptr;
    drawing->NewEntity(kCADKindLine, i, &line, 0);
    drawing->NewEntity(kCADKindHatch, i, &hatch, 0);
    const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
    ShapeEntity(line, x, y, 5.0);
    static_cast<ICADEntityHatch*>(hatch->CastTo(&ICADEntityHatchImp::ClassID))
        ->AddPathEntity(line, 0, nullptr);
    CADEntityDataHdr* record = nullptr;
    line->GetEntityData(&record);
    drawing->SelectThisEntity(record, 0);
    line->Release();
    hatch->Release();
  }
  return drawing;
}

void BM_DeleteHatchBoundaries(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fundal::TOwnedPtr<ICADDrawingImp> drawing = MakeHatchedParcels(Size(state));
    state.ResumeTiming();
    drawing->DeleteSelectedEntities();
    state.PauseTiming();
    drawing.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteHatchBoundaries)->Apply(Linear)->Unit(benchmark::kMillisecond);

// -- Snapping ----------------------------------------------------------------------------------------

using Fundal::T_POINT2D;

// Every mode the standard snapper knows (intersections with extensions) and the 90-degree constraint.
void FillFullTable(CADSnapEnableParms& table, double aperture2) {
  table = CADSnapEnableParms{};
  table.size = sizeof table;
  table.Aperture2 = aperture2;
  table.Entries = table.EntryStore;
  for (uint32_t mode : {CADSNAP_NODE, CADSNAP_HANDLE, CADSNAP_ENDPOINT, CADSNAP_MIDPOINT, CADSNAP_QUADRANT,
                        CADSNAP_NEAREST, CADSNAP_PERPENDICULAR, CADSNAP_TANGENT, CADSNAP_INTERSECTION,
                        CADSNAP_PARALLEL, CADSNAP_CENTER, CADSNAP_ORTHO})
    table.EntryStore[table.Count++] = {mode, mode == CADSNAP_NEAREST || mode == CADSNAP_ORTHO ? -1000 : 0,
                                       mode == CADSNAP_INTERSECTION ? kCADSnapWantExtensions : uint8_t{0}};
}

// A snap search as the snap tool makes it: the full table, the cursor and a reference point, the given
// entities as candidates (every entity of the drawing without them) and as partners (or the partners
// given apart), ten places.
class TBenchSearch {
public:
  TBenchSearch(ICADDrawing& drawing, T_POINT2D cursor, const std::vector<CADEntityRuntimeID_Dummy*>& ids,
               bool useEntities, bool intersectionsOnly = false,
               const std::vector<CADEntityRuntimeID_Dummy*>* partnerIds = nullptr)
      : drawing_(drawing), entities_(new Contara::IPtrListImp()), partners_(new Contara::IPtrListImp()) {
    FillFullTable(table_, 1.0);
    if (intersectionsOnly) {
      table_.Count = 1;
      table_.EntryStore[0] = {CADSNAP_INTERSECTION, 0, kCADSnapWantExtensions};
    }
    known_.size = sizeof known_;
    known_.CursorPt = cursor;
    known_.Elems[known_.Count++].Key = CADSNAP_KEY_CURSOR;
    known_.Elems[known_.Count].Key = CADSNAP_KEY_REFPOINT;
    known_.Elems[known_.Count++].Value.Point = {cursor.x - 3, cursor.y - 4};
    known_.Elems[known_.Count].Key = CADSNAP_KEY_PARTNERS;
    known_.Elems[known_.Count++].Value.Partners = partnerIds != nullptr ? partners_.get() : entities_.get();
    Hold(ids, *entities_);
    if (partnerIds != nullptr) Hold(*partnerIds, *partners_);
    parms_.size = sizeof parms_;
    parms_.Entities = entities_.get();
    parms_.KnownElems = &known_;
    parms_.EnableParms = &table_;
    parms_.MaxResults = 10;
    parms_.Results = list_.List();
    parms_.UseEntities = useEntities ? 1 : 0;
  }
  uint32_t Find() {
    drawing_.FindSnap(&parms_);
    return list_.Head.Count;
  }

private:
  void Hold(const std::vector<CADEntityRuntimeID_Dummy*>& ids, Contara::IPtrList& list) {
    for (CADEntityRuntimeID_Dummy* id : ids) {
      ICADEntity* entity = nullptr;
      drawing_.GetEntityByID(id, &entity);
      list.Append(entity, nullptr);
      held_.emplace_back(Fundal::TRefPtr<ICADEntity>::Adopt(entity));
    }
  }

  ICADDrawing& drawing_;
  CADSnapEnableParms table_{};
  CADSnapKnownElems known_{};
  TCADSnapResultList<10> list_;
  CADFindSnapParms parms_{};
  Fundal::TOwnedPtr<Contara::IPtrList> entities_;
  Fundal::TOwnedPtr<Contara::IPtrList> partners_;
  std::vector<Fundal::TRefPtr<ICADEntity>> held_;
};

// The ids of the `n` records whose box centres lie nearest to p.
std::vector<CADEntityRuntimeID_Dummy*> NearestRecords(const TBenchDrawing& bench, T_POINT2D p, size_t n) {
  std::vector<std::pair<double, CADEntityRuntimeID_Dummy*>> byDistance;
  for (size_t i = 0; i < bench.ids.size(); ++i) {
    const Trigal::T_BBOX3D& b = bench.boxes[i];
    byDistance.emplace_back(std::hypot((b.min.x + b.max.x) / 2 - p.x, (b.min.y + b.max.y) / 2 - p.y),
                            bench.ids[i]);
  }
  std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<long>(n), byDistance.end());
  std::vector<CADEntityRuntimeID_Dummy*> ids;
  for (size_t i = 0; i < n; ++i) ids.push_back(byDistance[i].second);
  return ids;
}

// The snap tool's search: the ten entities under the cursor, each its own partner.
void BM_FindSnapUnderTheCursor(benchmark::State& state) {
  TBenchDrawing& bench = DrawingOf(Size(state));
  const Trigal::T_BBOX3D& box = bench.boxes[bench.boxes.size() / 2 + 1];
  const T_POINT2D cursor{(box.min.x + box.max.x) / 2, box.min.y};
  TBenchSearch search(*bench.drawing, cursor, NearestRecords(bench, cursor, 10), /*useEntities=*/true);
  uint32_t found = 0;
  for (auto _ : state) found = search.Find();
  state.counters["results"] = found;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindSnapUnderTheCursor)->Apply(Constant)->Unit(benchmark::kMicrosecond);

// Every record of the drawing a candidate; the cursor lies away from everything (also from the construction
// lines), so every record is asked for every mode.
void BM_FindSnapWholeDrawing(benchmark::State& state) {
  TBenchDrawing& bench = DrawingOf(Size(state));
  const T_POINT2D cursor{-5000, 5000};
  TBenchSearch search(*bench.drawing, cursor, NearestRecords(bench, {0, 0}, 10), /*useEntities=*/false);
  uint32_t found = 0;
  for (auto _ : state) found = search.Find();
  state.counters["results"] = found;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindSnapWholeDrawing)->Apply(Linear);

// The intersection snap of the ten entities under the cursor with every record of the drawing as a partner:
// each partner whose box lies away from the cursor costs one box test, so the time grows with the
// candidates times the partners' count, never with the partners' segments (with every polyline a partner,
// one search took minutes).
void BM_FindSnapIntersectionsEveryRecordAPartner(benchmark::State& state) {
  TBenchDrawing& bench = DrawingOf(Size(state));
  const Trigal::T_BBOX3D& box = bench.boxes[bench.boxes.size() / 2 + 1];
  const T_POINT2D cursor{(box.min.x + box.max.x) / 2, box.min.y};
  TBenchSearch search(*bench.drawing, cursor, NearestRecords(bench, cursor, 10), /*useEntities=*/true,
                      /*intersectionsOnly=*/true, &bench.ids);
  uint32_t found = 0;
  for (auto _ : state) found = search.Find();
  state.counters["results"] = found;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindSnapIntersectionsEveryRecordAPartner)->Apply(Linear);

// A polyline of the `count` points point(0) .. point(count - 1); answers its runtime id.
template <class Point>
CADEntityRuntimeID_Dummy* AddBenchPolyline(ICADDrawing& drawing, int count, Point point) {
  ICADEntity* entity = nullptr;
  drawing.NewEntity(kCADKindPolyline, 0, &entity, 0);
  auto* polyline = static_cast<ICADEntityPolyline*>(entity->CastTo(&ICADEntityPolylineImp::ClassID));
  for (int i = 0; i < count; ++i) {
    const T_POINT2D p = point(i);
    polyline->AddPoint(&p, nullptr);
  }
  CADEntityDataHdr* record = nullptr;
  entity->GetEntityData(&record);
  entity->Release();
  return record->RuntimeID;
}

// The intersection snap of the entities under the cursor, each the others' partner: 2 to 32 polylines of
// 2000 vertices, all crossing within the aperture. Each entity's segments are walked once a search for
// those near the cursor, and every candidate pairs those with every partner's: the time grows with the
// candidates' length once and with the square of their count.
void BM_FindSnapIntersectionsOfCandidates(benchmark::State& state) {
  Fundal::TOwnedPtr<ICADDrawingImp> drawing(new ICADDrawingImp());
  std::vector<CADEntityRuntimeID_Dummy*> ids;
  const int64_t count = state.range(0);
  for (int64_t k = 0; k < count; ++k) {
    // Lines through (1000, 1000) in fanned directions, each a chain of 2000 vertices 1 unit apart.
    const double angle = std::numbers::pi * static_cast<double>(k) / static_cast<double>(count) + 0.1;
    ids.push_back(AddBenchPolyline(*drawing, 2000, [&](int i) {
      return T_POINT2D{1000 + (i - 999.5) * std::cos(angle), 1000 + (i - 999.5) * std::sin(angle)};
    }));
  }
  TBenchSearch search(*drawing, {1000.1, 1000.2}, ids, /*useEntities=*/true, /*intersectionsOnly=*/true);
  uint32_t found = 0;
  for (auto _ : state) found = search.Find();
  state.counters["results"] = found;
  state.SetComplexityN(count);
}
BENCHMARK(BM_FindSnapIntersectionsOfCandidates)
    ->RangeMultiplier(2)
    ->Range(2, 32)
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMicrosecond);

// The intersection snap of two polylines of 10^4 vertices each, zigzags that cross at the cursor, each the
// other's partner.
void BM_FindSnapTwoLongPolylines(benchmark::State& state) {
  Fundal::TOwnedPtr<ICADDrawingImp> drawing(new ICADDrawingImp());
  std::vector<CADEntityRuntimeID_Dummy*> ids;
  for (const double sign : {1.0, -1.0})
    ids.push_back(AddBenchPolyline(*drawing, 10000, [sign](int i) {
      return T_POINT2D{i * 0.5, sign * ((i % 2) * 2.0 - 1.0) + 0.001 * i};
    }));
  // The pieces from vertex 5000 to 5001 cross at (2500.25, 5.0005).
  TBenchSearch search(*drawing, {2500.3, 5.05}, ids, /*useEntities=*/true, /*intersectionsOnly=*/true);
  uint32_t found = 0;
  for (auto _ : state) found = search.Find();
  state.counters["results"] = found;
}
BENCHMARK(BM_FindSnapTwoLongPolylines)->Unit(benchmark::kMicrosecond);

// One search as the image window makes it on a dense drawing (end point, midpoint and intersection, every
// line a candidate and a partner, the aperture 32 units): 32 to 3,000 lines crossing in the aperture, in
// each family of layout, and 10^2 to 10^5 short lines scattered over the window's reach.
Testing::TSnapCrossingScene& CrossingSceneOf(Testing::TCrossingFamily family, uint32_t count) {
  static std::map<std::pair<Testing::TCrossingFamily, uint32_t>, std::unique_ptr<Testing::TSnapCrossingScene>> scenes;
  auto& slot = scenes[{family, count}];
  if (!slot)
    slot = std::make_unique<Testing::TSnapCrossingScene>(
        Testing::MakeSnapCrossingScene(family, count, 83, {1000, 1000}, 32));
  return *slot;
}

void BM_FindSnapDense(benchmark::State& state) {
  const auto family = static_cast<Testing::TCrossingFamily>(state.range(1));
  Testing::TSnapCrossingSearch search(CrossingSceneOf(family, Size(state)), /*intersectionOnly=*/false);
  for (auto _ : state) search.Find();
  state.SetLabel(Testing::NameOf(family));
  state.counters["results"] = search.Count();
}
void DenseCases(benchmark::internal::Benchmark* b) {
  for (const Testing::TCrossingFamily family : Testing::kCrossingFamilies)
    for (const int64_t count : {32, 100, 300, 1000, 3000}) b->Args({count, static_cast<int64_t>(family)});
  for (const int64_t count : {100, 1000, 10000, 100000})
    b->Args({count, static_cast<int64_t>(Testing::TCrossingFamily::ScatteredShort)});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FindSnapDense)->Apply(DenseCases);

// -- The slopes --------------------------------------------------------------------------------------

// The console's report, and the time of each family at each size for the slopes printed at the end.
class TSlopeReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& args = run.run_name.args;
      if (args == "10000" || args == "100000")
        times_[run.run_name.function_name][args] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nlog-log slope of the time from 10^4 to 10^5 records:\n");
    for (const auto& [name, bySize] : times_) {
      if (bySize.size() != 2) continue;
      std::printf("  %-36s %6.3f\n", name.c_str(), std::log10(bySize.at("100000") / bySize.at("10000")));
    }
  }

private:
  std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace
} // namespace Planora::Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Planora::Bench::TSlopeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
