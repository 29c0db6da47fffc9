// The polygon triangulator against CGAL's constrained Delaunay triangulation of the same random
// star-shaped simple polygon (both start from the list of vertices), at 10^3, 10^4, 10^5 and
// 3 x 10^5 vertices, with each side's growth exponent between the sizes.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "ComparisonTiming.h"
#include "Contara/IRecList.h"
#include "Fundal/IStdInterface.h"
#include "Trigal/TrxPolyTriangulator.h"

namespace {

using Fundal::T_POINT2D;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K>;

// n vertices clockwise around the origin at random angles, radii between 500 and 1000.
std::vector<T_POINT2D> RandomStar(int n) {
  std::mt19937_64 rng(7);
  const auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  std::vector<double> angles(n);
  for (double& a : angles) a = 2 * std::numbers::pi * unit();
  std::sort(angles.begin(), angles.end(), std::greater<>());
  std::vector<T_POINT2D> ring;
  for (const double a : angles) {
    const double r = 500 + 500 * unit();
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// Triangulates the ring; the number of triangles (n - 2 when it succeeds).
uint32_t Ours(const std::vector<T_POINT2D>& ring) {
  Trigal::TPolyTriangulator triangulator;
  for (size_t k = 0; k < ring.size(); ++k) triangulator.AddPt({k, ring[k]}, nullptr);
  Contara::IRecList* result = nullptr;
  triangulator.Execute(&result, Trigal::TPolyTriangulator::kOrderAsGiven);
  uint32_t count = 0;
  if (result != nullptr) result->GetCount(&count);
  Fundal::StdClassFree(result);
  return count;
}

size_t Peer(const std::vector<K::Point_2>& ring) {
  Cdt cdt;
  cdt.insert_constraint(ring.begin(), ring.end(), /*close=*/true);
  return cdt.number_of_faces();
}

} // namespace

int main() {
  std::printf("random star-shaped polygon, median of %d runs\n", Trigal::Comparison::kRepetitions);
  double lastOurs = 0, lastPeer = 0;
  int lastN = 0;
  for (const int n : {1000, 10000, 100000, 300000}) {
    const std::vector<T_POINT2D> ring = RandomStar(n);
    std::vector<K::Point_2> peerRing;
    for (const T_POINT2D& p : ring) peerRing.emplace_back(p.x, p.y);
    if (Ours(ring) != static_cast<uint32_t>(n - 2)) {
      std::printf("the triangulator did not use up the ring of %d vertices\n", n);
      return 1;
    }
    volatile size_t sink = 0;
    const Trigal::Comparison::TMedians m =
        Trigal::Comparison::Measure([&] { sink = sink + Ours(ring); }, [&] { sink = sink + Peer(peerRing); });
    char work[64];
    std::snprintf(work, sizeof work, "%d vertices", n);
    Trigal::Comparison::Report(work, m, 1e-3, "ms");
    if (lastN != 0) {
      const double decades = std::log(double(n) / lastN);
      std::printf("  growth from %d: ours n^%.2f, peer n^%.2f\n", lastN, std::log(m.ours / lastOurs) / decades,
                  std::log(m.peer / lastPeer) / decades);
    }
    lastOurs = m.ours;
    lastPeer = m.peer;
    lastN = n;
  }
  return 0;
}
