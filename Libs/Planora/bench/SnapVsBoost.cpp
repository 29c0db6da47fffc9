// The nearest-point snap over a whole drawing against Boost.Geometry, in one run: 10^5 seeded polylines of
// 10 to 100 vertices and a cursor near none of them. Ours is FindSnap over every record (an entity object,
// a layer status and the snapper's band test of every segment); the peer measures the comparable
// (squared) distance of the cursor from every segment of the same polylines, kept in one array. Both must
// find nothing within the aperture. Prints the medians of 7 runs and ours/peer after 3 untimed runs.
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/TComparison.h"
#include "Planora/CADSnapRecords.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntityPolylineImp.h"

#include <boost/geometry.hpp>
#include <cstdio>
#include <random>
#include <vector>

namespace bg = boost::geometry;

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostSegment = bg::model::segment<BoostPoint>;

int main() {
  using namespace Planora;
  using Fundal::T_POINT2D;
  constexpr uint32_t kPolylines = 100000;
  constexpr double kAperture2 = 1.0;
  Fundal::TOwnedPtr<ICADDrawingImp> drawing(new ICADDrawingImp());
  std::vector<BoostSegment> segments;
  std::mt19937 rng(99);
  // Steps of 0.5 to 3 in each axis: no piece is so short that the snap's band test takes it for a point
  // and tests only its line.
  std::uniform_real_distribution<double> place(0.0, 1000.0), step(0.5, 3.0), sign(-1.0, 1.0);
  std::uniform_int_distribution<int> vertices(10, 100);
  for (uint32_t i = 0; i < kPolylines; ++i) {
    ICADEntity* entity = nullptr;
    drawing->NewEntity(kCADKindPolyline, 0, &entity, 0);
    auto* polyline = static_cast<ICADEntityPolyline*>(entity->CastTo(&ICADEntityPolylineImp::ClassID));
    T_POINT2D p{place(rng), place(rng)};
    const int n = vertices(rng);
    for (int k = 0; k < n; ++k) {
      polyline->AddPoint(&p, nullptr);
      const T_POINT2D next{p.x + (sign(rng) < 0 ? -1 : 1) * step(rng),
                           p.y + (sign(rng) < 0 ? -1 : 1) * step(rng)};
      if (k + 1 < n) segments.emplace_back(BoostPoint(p.x, p.y), BoostPoint(next.x, next.y));
      p = next;
    }
    entity->Release();
  }
  const T_POINT2D cursor{-50.0, 500.0};

  CADSnapEnableParms table{};
  table.size = sizeof table;
  table.Aperture2 = kAperture2;
  table.Entries = table.EntryStore;
  table.EntryStore[table.Count++] = {CADSNAP_NEAREST, 0, 0};
  CADSnapKnownElems known{};
  known.size = sizeof known;
  known.CursorPt = cursor;
  known.Elems[known.Count++].Key = CADSNAP_KEY_CURSOR;
  TCADSnapResultList<10> list;
  CADFindSnapParms parms{};
  parms.size = sizeof parms;
  parms.KnownElems = &known;
  parms.EnableParms = &table;
  parms.MaxResults = 10;
  parms.Results = list.List();

  const BoostPoint at(cursor.x, cursor.y);
  size_t peerHits = 0;
  const auto ours = [&] { drawing->FindSnap(&parms); };
  const auto peer = [&] {
    peerHits = 0;
    for (const BoostSegment& s : segments)
      if (bg::comparable_distance(at, s) < kAperture2) ++peerHits;
  };
  for (int i = 0; i < 3; ++i) {
    ours();
    peer();
  }
  char work[64];
  std::snprintf(work, sizeof work, "nearest snap, %zu segments", segments.size());
  const double ratio = OrtivexBench::Compare(work, 7, ours, peer);
  if (list.Head.Count != 0 || peerHits != 0) {
    std::printf("mismatch: ours %u, peer %zu results\n", list.Head.Count, peerHits);
    return 1;
  }
  std::printf("ours/peer: %.2f (target <= 3)\n", ratio);
  return 0;
}
