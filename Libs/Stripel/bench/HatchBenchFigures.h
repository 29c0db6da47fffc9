// The figure and pattern the hatching benchmark and the GEOS comparison share: a seeded star polygon
// and a pattern of continuous line families made in memory.
#pragma once

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/TOwnedPtr.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"

namespace Stripel::bench {

inline constexpr double kStarRadius = 1000.0;

// A star of `vertices` corners around the origin at even angles, with seeded radii from R/2 to R.
inline std::vector<HatchFigurePt> StarFigure(int vertices, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(0.5 * kStarRadius, kStarRadius);
  std::vector<HatchFigurePt> points;
  points.reserve(vertices);
  for (int i = 0; i < vertices; ++i) {
    const double a = i * 2 * std::numbers::pi / vertices;
    const double r = radius(rng);
    points.push_back({0, kHatchPtVertex, 0, r * std::cos(a), r * std::sin(a)});
  }
  return points;
}

// A registry with the pattern-file handler and one pattern of continuous families at the given angles
// (degrees), `spacing` apart.
class TBenchPattern {
public:
  TBenchPattern(const std::vector<double>& anglesDeg, double spacing)
      : registry_(new IHatchRegistryImp), handler_(new IHatchHandlerACADCompImp) {
    registry_->RegisterHatchHandler(handler_);
    handler_->Release();
    const uint32_t n = static_cast<uint32_t>(anglesDeg.size());
    HatchDefinitionHdr* def = nullptr;
    registry_->AllocHatchDef(static_cast<uint32_t>(HatchPatExtraSize(n)), &def);
    std::strcpy(def->name, "BENCH");
    PatTail(def)->capacity = PatTail(def)->lineCount = n;
    for (uint32_t j = 0; j < n; ++j) {
      PatLines(def)[j].angle = anglesDeg[j] * std::numbers::pi / 180;
      PatLines(def)[j].spacing = spacing;
    }
    registry_->AddHatchDef(handler_, def, &id_);
  }
  ~TBenchPattern() { registry_->UnregisterAllHatchHandlers(); }

  IHatchRegistryImp* Registry() const { return registry_.get(); }
  HatchID_Dummy* Id() const { return id_; }

private:
  Fundal::TOwnedPtr<IHatchRegistryImp> registry_;
  IHatchHandlerACADCompImp* handler_;
  HatchID_Dummy* id_ = nullptr;
};

// Counts what the draw procedure gets, so nothing is optimised away.
inline int32_t CountSegments(HatchFigDrawProcParms* record) {
  if (record->kind == kHatchDrawSegment) ++*reinterpret_cast<uint64_t*>(record->user);
  return 0;
}

inline HatchFigureParms FigureParms(HatchID_Dummy* id, const std::vector<HatchFigurePt>& points,
                                    uint64_t* counter) {
  HatchFigureParms p{};
  p.size = sizeof p;
  p.defId = id;
  p.pathCount = 1;
  p.pointCount = static_cast<uint32_t>(points.size());
  p.points = points.data();
  p.drawProc = &CountSegments;
  p.drawUser = reinterpret_cast<uintptr_t>(counter);
  p.scale = 1.0;
  p.clipRect = {-1e9, -1e9, 1e9, 1e9};
  return p;
}

} // namespace Stripel::bench
