// Seeded drawings for the benchmark and the comparison programs: records of every kind the standard
// creator makes, in turn, each with geometry of its own inside a square of up to 10 x 10 placed in a
// 1000 x 1000 square (its box computed from it), on four layers.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADLayers.h"
#include "Planora/testing/TBoxSelector.h"
#include "Stripel/HatchRecords.h"

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace Planora::Bench {

inline constexpr uint32_t kKinds[] = {kCADKindPoint,  kCADKindLine,   kCADKindPolyline, kCADKindRect,
                                      kCADKindSquare, kCADKindCircle, kCADKindArc,      kCADKindTriangle,
                                      kCADKindText,   kCADKindHatch,  kCADKindXLine,    kCADKindSpline};
inline constexpr double kExtent = 1000.0;

struct TBenchDrawing {
  Fundal::TOwnedPtr<ICADDrawingImp> drawing{new ICADDrawingImp()};
  std::vector<CADEntityRuntimeID_Dummy*> ids; // in drawing order
  std::vector<Trigal::T_BBOX3D> boxes;        // the records' boxes, in drawing order
};

inline void AddBenchLayers(ICADDrawing& drawing) {
  ICADLayers* layers = nullptr;
  drawing.GetLayers(&layers);
  const auto held = Fundal::TRefPtr<ICADLayers>::Adopt(layers);
  for (int i = 0; i < 4; ++i) {
    CADLayerSettings layer{};
    layer.Size = sizeof layer;
    layer.Status = kCADLayerVisible | kCADLayerPrintable;
    layer.Color = 10 + i;
    layers->AddLayer(&layer, nullptr);
  }
}

// Gives the entity of a kind geometry inside the square from (x, y) with side s.
inline void ShapeEntity(ICADEntity* entity, double x, double y, double s) {
  using Fundal::T_POINT2D;
  CADEntityDataHdr* record = nullptr;
  entity->GetEntityData(&record);
  const T_POINT2D c{x + s / 2, y + s / 2};
  const auto set = [&](std::initializer_list<T_POINT2D> points) {
    uint32_t i = 0;
    for (const T_POINT2D& p : points) entity->SetPoint(i++, &p);
  };
  const T_POINT2D wave[] = {{x, y}, {x + s / 4, y + s}, {x + s / 2, y}, {x + 3 * s / 4, y + s}, {x + s, y}};
  switch (record->Type) {
  case kCADKindPoint: set({c}); return;
  case kCADKindLine:
  case kCADKindText:
  case kCADKindXLine: set({{x, y}, {x + s, y + s}}); return;
  case kCADKindRect:
  case kCADKindSquare: set({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}); return;
  case kCADKindCircle: set({c, {x + s, c.y}}); return;
  case kCADKindArc: set({{x + s, c.y}, {x, c.y}, {c.x, y + s}}); return;
  case kCADKindTriangle: set({{x, y}, {x + s, y}, {c.x, y + s}}); return;
  case kCADKindPolyline: {
    auto* polyline = static_cast<ICADEntityPolyline*>(entity->CastTo(&ICADEntityPolylineImp::ClassID));
    for (const T_POINT2D& p : wave) polyline->AddPoint(&p, nullptr);
    return;
  }
  case kCADKindSpline: {
    auto* spline = static_cast<ICADEntitySpline*>(entity->CastTo(&ICADEntitySplineImp::ClassID));
    for (const T_POINT2D& p : wave) spline->AddPoint(&p, nullptr);
    return;
  }
  case kCADKindHatch: {
    auto* hatch = reinterpret_cast<CADEntityData_Hatch*>(record);
    for (const T_POINT2D& p : {T_POINT2D{x, y}, T_POINT2D{x + s, y}, T_POINT2D{x + s, y + s}}) {
      const Stripel::HatchFigurePt vertex{0, 0, 0, p.x, p.y};
      hatch->PathVertices->Append(&vertex, nullptr);
    }
    record->BBox = {{x, y, 0.0}, {x + s, y + s, 0.0}, false};
    return;
  }
  default: return;
  }
}

// `count` records of the kinds in `kinds` in turn, with the bench selector installed (a box selector that
// reads records only, so walks make no entity object for it; the drawing's standard one with
// `boxSelector` false).
inline TBenchDrawing MakeBenchDrawing(uint32_t count, uint32_t seed = 2024, bool boxSelector = true,
                                      std::span<const uint32_t> kinds = kKinds) {
  TBenchDrawing bench;
  AddBenchLayers(*bench.drawing);
  if (boxSelector) {
    auto* selector = new Testing::TRecordBoxSelector();
    bench.drawing->SetEntitySelector(selector);
    selector->Release();
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> place(0.0, kExtent - 10.0), size(0.5, 10.0);
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    bench.drawing->NewEntity(kinds[i % kinds.size()], i, &entity, 0);
    CADEntityDataHdr* record = nullptr;
    entity->GetEntityData(&record);
    const double x = place(rng), y = place(rng);
    ShapeEntity(entity, x, y, size(rng));
    record->Layer = i % 4;
    bench.ids.push_back(record->RuntimeID);
    bench.boxes.push_back(record->BBox);
    entity->Release();
  }
  return bench;
}

// A window select that holds every entity, replacing the selection.
inline CADSelectParams WindowOverEverything() {
  CADSelectParams params{};
  params.size = sizeof params;
  params.Window = 1;
  params.SelectMode = 1;
  params.Pt1 = {-1.0, -1.0};
  params.Pt2 = {kExtent + 1.0, kExtent + 1.0};
  params.AllCandidates = 1;
  return params;
}

} // namespace Planora::Bench
