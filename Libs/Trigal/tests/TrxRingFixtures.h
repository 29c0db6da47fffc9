// Rings and chains for the polygon tests: random star-shaped rings, spirals, combs and the awkward
// rings that have tripped ear cutters before. Random values come from a 64-bit Mersenne twister
// turned into doubles here (not through the standard distributions, whose results differ between
// libraries), so that a ring is the same wherever the tests run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace Trigal::Fixtures {

using Ring = std::vector<Fundal::T_POINT2D>;

// Uniform in [0, 1).
double UnitDouble(std::mt19937_64& rng);
// Uniform in [lo, hi).
double UniformDouble(std::mt19937_64& rng, double lo, double hi);

// n vertices clockwise around the origin at random angles, with radii uniform in [rMin, rMax):
// simple by construction. With `grid` > 0 every coordinate is rounded to a multiple of it, which
// makes many triples exactly collinear (and may fold the ring onto itself).
Ring RandomStar(std::mt19937_64& rng, int n, double rMin, double rMax, double grid = 0);
// A clockwise band of width 1 wound `turns` times round the origin, n vertices (n even), half on
// its outer edge and half on its inner one.
Ring Spiral(int n, double turns);
// A clockwise comb: a base 2 high and `teeth` teeth 1 wide, 1 apart and 10 long.
Ring Comb(int teeth);
// A clockwise lattice ring of 2 * steps + 2 vertices: a staircase of unit steps from (0, 0) up to
// (steps, steps), closed down the right and along the x axis. Its corners lie by the thousand on
// two lines, so nearly every diagonal passes through other corners.
Ring Staircase(int steps);
// Twice the signed area of a ring of 2D or 3D points in the xy plane (negative when clockwise).
template <class Point>
double TwiceSignedArea(const std::vector<Point>& ring) {
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}
// The ring in reverse order.
Ring Reversed(Ring ring);

// Open chains for the simplifier: a zigzag of straight legs `leg` points long with noise up to
// `noise`, an arc of a circle with noise, and a random walk.
Ring Zigzag(std::mt19937_64& rng, int n, int leg, double noise);
Ring NoisyArc(std::mt19937_64& rng, int n, double radius, double noise);
Ring RandomWalk(std::mt19937_64& rng, int n);

// FNV-1a over bytes, bit for bit: the form in which the tests keep results recorded from earlier
// implementations.
class TFingerprint {
public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 1099511628211u;
  }
  template <class T>
  void Add(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t Value() const { return value_; }

private:
  uint64_t value_ = 14695981039346656037u;
};

// Named rings of every awkward kind the triangulator meets: collinear runs, spikes, repeated
// points, crossings, keyholes, tiny and huge coordinates.
struct NamedRing {
  std::string name;
  Ring ring;
};
std::vector<NamedRing> AwkwardRings();

} // namespace Trigal::Fixtures
