// The shapes the Polyrex benchmark and its GEOS comparisons share.
#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Polyrex/PrxShape.h"
#include "Polyrex/PrxShapeSet.h"

namespace Polyrex::bench {

// A comb of `vertices` corners: a straight bottom from (0, 0) to the right and teeth from 2 to 10 high
// back to the left, so that the line y = 5 cuts off every tooth.
inline std::vector<PRX_XY> Zigzag(int vertices) {
  const int teeth = (vertices - 2) / 2;
  std::vector<PRX_XY> ring = {{0, 0}, {double(teeth), 0}};
  for (int k = teeth; k > 0; --k) {
    ring.push_back({k - 0.25, 10});
    ring.push_back({k - 0.75, 2});
  }
  return ring;
}

// A star around `centre` of `vertices` corners with seeded radii from r/2 to r.
inline std::vector<PRX_XY> Star(int vertices, PRX_XY centre, double r, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(r / 2, r);
  std::vector<PRX_XY> ring;
  for (int i = 0; i < vertices; ++i) {
    const double a = i * 2 * std::numbers::pi / vertices;
    const double d = radius(rng);
    ring.push_back({centre.x + d * std::cos(a), centre.y + d * std::sin(a)});
  }
  return ring;
}

// A closed shape the caller frees with PrxShpFree.
inline PRX_HSHP ClosedShape(const std::vector<PRX_XY>& ring) {
  PRX_HSHP shape = nullptr;
  PrxShpAlloc(&shape, 0, 32);
  for (const PRX_XY& p : ring) {
    const PRX_POINT v{p.x, p.y, 0, 0};
    PrxShpAddVtx(shape, &v, nullptr, nullptr);
  }
  PrxShpModifyFlags(shape, kPrxShapeClosed, 1);
  return shape;
}

// The two overlapping 10^3-vertex stars of the outline benchmark, as a set the caller frees.
inline PRX_HSHPSET TwoStars(int vertices) {
  PRX_HSHPSET set = nullptr;
  PrxShpSetAlloc(&set, 0, 8);
  PrxShpSetAddShape(set, ClosedShape(Star(vertices, {0, 0}, 100, 1)), nullptr, nullptr);
  PrxShpSetAddShape(set, ClosedShape(Star(vertices, {60, 20}, 100, 2)), nullptr, nullptr);
  return set;
}

} // namespace Polyrex::bench
