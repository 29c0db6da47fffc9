// The seeded drawing of the comparison programs: polylines of 10 to 100 vertices in a 1000 x 1000
// square, each stepping 0.5 to 3 along each axis from a random start (no piece so short that a test takes
// it for a point). The vertices are handed back too, for the peer's own copy.
#pragma once

#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntityPolylineImp.h"

#include <random>
#include <vector>

namespace Planora::Bench {

inline std::vector<std::vector<Fundal::T_POINT2D>> AddSeededPolylines(ICADDrawing& drawing, uint32_t count,
                                                                      uint32_t seed) {
  std::vector<std::vector<Fundal::T_POINT2D>> polylines;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> place(0.0, 1000.0), step(0.5, 3.0), sign(-1.0, 1.0);
  std::uniform_int_distribution<int> vertices(10, 100);
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    drawing.NewEntity(kCADKindPolyline, 0, &entity, 0);
    auto* polyline = static_cast<ICADEntityPolyline*>(entity->CastTo(&ICADEntityPolylineImp::ClassID));
    Fundal::T_POINT2D p{place(rng), place(rng)};
    std::vector<Fundal::T_POINT2D>& points = polylines.emplace_back();
    for (int k = vertices(rng); k > 0; --k) {
      polyline->AddPoint(&p, nullptr);
      points.push_back(p);
      p = {p.x + (sign(rng) < 0 ? -1 : 1) * step(rng), p.y + (sign(rng) < 0 ? -1 : 1) * step(rng)};
    }
    entity->Release();
  }
  return polylines;
}

} // namespace Planora::Bench
