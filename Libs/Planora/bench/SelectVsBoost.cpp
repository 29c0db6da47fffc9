// The drawing's pick and window select with the standard selector against Boost.Geometry, in one run:
// 10^5 seeded polylines of 10 to 100 vertices. Ours is Select over every record (an entity object, a
// layer status and the selector's test of each segment or vertex); the peer loops over the same
// polylines as linestrings with distance(point, linestring) < tolerance for the pick and covered_by for
// the window (of every vertex: Boost has none of a linestring by a box). The window selections must agree;
// the pick may add polylines whose segment box reaches the point past an end (never fewer). Prints the
// medians of 7 runs and ours/peer after 3 untimed runs.
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/TComparison.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntitySelector.h"
#include "Planora/ICADLayers.h"
#include "SeededPolylines.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cstdio>
#include <vector>

namespace bg = boost::geometry;

using BoostPoint = bg::model::d2::point_xy<double>;
using BoostLine = bg::model::linestring<BoostPoint>;
using BoostBox = bg::model::box<BoostPoint>;

int main() {
  using namespace Planora;
  using Fundal::T_POINT2D;
  constexpr uint32_t kPolylines = 100000;
  Fundal::TOwnedPtr<ICADDrawingImp> drawing(new ICADDrawingImp());
  ICADLayers* layers = nullptr;
  drawing->GetLayers(&layers);
  CADLayerSettings layer{};
  layer.Size = sizeof layer;
  layer.Status = kCADLayerVisible | kCADLayerPrintable;
  layers->AddLayer(&layer, nullptr);
  layers->Release();
  std::vector<BoostLine> lines;
  for (const auto& points : Bench::AddSeededPolylines(*drawing, kPolylines, 2828)) {
    BoostLine& line = lines.emplace_back();
    for (const T_POINT2D& p : points) line.emplace_back(p.x, p.y);
  }

  const auto select = [&](CADSelectParams params) {
    params.size = sizeof params;
    params.SelectMode = 1;
    params.AllCandidates = 1;
    drawing->Select(&params);
    uint32_t count = 0;
    drawing->GetSelectedCount(&count);
    return static_cast<size_t>(count);
  };
  CADSelectParams pick{};
  pick.Pt1 = {500.0, 500.0};
  pick.Tolerance = 1.5;
  CADSelectParams window{};
  window.Window = 1;
  window.Pt1 = {200.0, 200.0};
  window.Pt2 = {800.0, 800.0};
  const BoostPoint at(pick.Pt1.x, pick.Pt1.y);
  const BoostBox box(BoostPoint(window.Pt1.x, window.Pt1.y), BoostPoint(window.Pt2.x, window.Pt2.y));

  size_t oursPick = 0, peerPick = 0, oursWindow = 0, peerWindow = 0;
  const auto oursPicking = [&] { oursPick = select(pick); };
  const auto peerPicking = [&] {
    peerPick = 0;
    for (const BoostLine& line : lines) peerPick += bg::distance(at, line) < pick.Tolerance;
  };
  const auto oursWindowing = [&] { oursWindow = select(window); };
  const auto peerWindowing = [&] {
    peerWindow = 0;
    // Boost 1.74 has no covered_by of a linestring by a box; by a convex box it is that of every vertex.
    for (const BoostLine& line : lines)
      peerWindow +=
          std::all_of(line.begin(), line.end(), [&](const BoostPoint& p) { return bg::covered_by(p, box); });
  };
  for (int i = 0; i < 3; ++i) {
    oursPicking();
    peerPicking();
    oursWindowing();
    peerWindowing();
  }
  const double pickRatio = OrtivexBench::Compare("pick, 10^5 polylines", 7, oursPicking, peerPicking);
  const double windowRatio = OrtivexBench::Compare("window, 10^5 polylines", 7, oursWindowing, peerWindowing);
  std::printf("hits: pick ours %zu peer %zu, window ours %zu peer %zu\n", oursPick, peerPick, oursWindow,
              peerWindow);
  if (oursPick < peerPick || oursWindow != peerWindow) {
    std::printf("mismatch\n");
    return 1;
  }
  std::printf("ours/peer: pick %.2f, window %.2f (target <= 3)\n", pickRatio, windowRatio);
  return 0;
}
