// Seeded drawings for the benchmark and the comparison program: records of every kind the standard
// creator makes, in turn, each with a box of its own inside a 1000 x 1000 square, on four layers.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADLayers.h"
#include "Planora/testing/TBoxSelector.h"

#include <cstdint>
#include <random>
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

// `count` records with the bench selector installed.
inline TBenchDrawing MakeBenchDrawing(uint32_t count, uint32_t seed = 2024) {
  TBenchDrawing bench;
  AddBenchLayers(*bench.drawing);
  auto* selector = new Testing::TBoxSelector();
  bench.drawing->SetEntitySelector(selector);
  selector->Release();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> place(0.0, kExtent - 10.0), size(0.0, 10.0);
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    bench.drawing->NewEntity(kKinds[i % std::size(kKinds)], i, &entity, 0);
    CADEntityDataHdr* record = nullptr;
    entity->GetEntityData(&record);
    const double x = place(rng), y = place(rng);
    record->BBox = {{x, y, 0.0}, {x + size(rng), y + size(rng), 0.0}, false};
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
