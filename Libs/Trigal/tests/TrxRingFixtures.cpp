/*
 * Builds the point lists that the polygon tests run on: seeded random rings and chains, regular
 * shapes computed from a formula, and a fixed table of awkward rings. Raw 64-bit values become
 * doubles in one place, and the random shapes take their angles, radii and noise from there, so
 * the number and order of draws decide every later point. Rings are closed implicitly by the edge
 * from last to first point, and the spiral and the comb are turned clockwise by the sign of their
 * area.
 */
#include "TrxRingFixtures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Trigal::Fixtures {

using Fundal::T_POINT2D;

// Keeps the top 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53.
// Converting all 64 bits could round up to 1. A raw value of 2^63 becomes 2^52 after the shift and
// gives 0.5.
double UnitDouble(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1p-53; }

double UniformDouble(std::mt19937_64& rng, double lo, double hi) { return lo + (hi - lo) * UnitDouble(rng); }

namespace {
// Halves round away from zero: with grid 1, 2.5 becomes 3 and -2.5 becomes -3. A grid of 0 or less
// leaves the value alone.
double Snap(double v, double grid) { return grid > 0 ? std::round(v / grid) * grid : v; }
} // namespace

Ring RandomStar(std::mt19937_64& rng, int n, double rMin, double rMax, double grid) {
  std::vector<double> angles(n);
  for (double& a : angles) a = UniformDouble(rng, 0, 2 * std::numbers::pi);
  // Descending angles make the ring clockwise. All angles are drawn before the first radius.
  std::sort(angles.begin(), angles.end(), std::greater<>());
  Ring ring;
  ring.reserve(n);
  for (const double a : angles) {
    const double r = UniformDouble(rng, rMin, rMax);
    ring.push_back({Snap(r * std::cos(a), grid), Snap(r * std::sin(a), grid)});
  }
  return ring;
}

// An odd n loses one vertex to the integer division, and n must be at least 4 because half - 1 is
// a divisor.
Ring Spiral(int n, double turns) {
  const int half = n / 2;
  const double span = 2 * std::numbers::pi * turns;
  const auto at = [&](int k, double inset) {
    const double theta = span * k / (half - 1);
    // The radius grows by 2 per radian, about 12.6 per turn, so a band of width 1 never reaches
    // the next winding.
    const double r = 5 + 2 * theta - inset;
    return T_POINT2D{r * std::cos(theta), r * std::sin(theta)};
  };
  Ring ring;
  for (int k = 0; k < half; ++k) ring.push_back(at(k, 0));
  // Walks back inwards so that the two edges join at both ends; going outwards again would send
  // long edges across the band.
  for (int k = half - 1; k >= 0; --k) ring.push_back(at(k, 1));
  return TwiceSignedArea(ring) < 0 ? ring : Reversed(ring);
}

// Gives 4 * teeth points and needs at least one tooth. Comb(1) collects (0,0), (0,12), (1,12),
// (1,2), (2,2), drops the last and lowers (1,2) to (1,0).
Ring Comb(int teeth) {
  Ring ring = {{0, 0}};
  for (int t = 0; t < teeth; ++t) {
    const double x = 2.0 * t;
    ring.push_back({x, 12});
    ring.push_back({x + 1, 12});
    ring.push_back({x + 1, 2});
    ring.push_back({x + 2, 2});
  }
  ring.pop_back();
  ring.back().y = 0; // the last tooth's outer side runs down to the base's corner
  return TwiceSignedArea(ring) < 0 ? ring : Reversed(ring);
}

// Each step goes up, then right, which is already clockwise. Two steps give (0,0), (0,1), (1,1),
// (1,2), (2,2), (2,0).
Ring Staircase(int steps) {
  Ring ring;
  for (int k = 0; k < steps; ++k) {
    ring.push_back({double(k), double(k)});
    ring.push_back({double(k), double(k + 1)});
  }
  ring.push_back({double(steps), double(steps)});
  ring.push_back({double(steps), 0});
  return ring;
}

Ring Zigzag(std::mt19937_64& rng, int n, int leg, double noise) {
  Ring chain;
  for (int i = 0; i < n; ++i) {
    // A triangle wave of period 2 * leg: leg 3 gives heights 0, 1, 2, 3, 2, 1. A leg of 0 would
    // divide by zero.
    const int phase = i % (2 * leg);
    const double y = phase < leg ? phase : 2 * leg - phase;
    // Braces evaluate left to right, so x draws its noise before y on every compiler.
    chain.push_back({i + UniformDouble(rng, -noise, noise), y + UniformDouble(rng, -noise, noise)});
  }
  return chain;
}

Ring NoisyArc(std::mt19937_64& rng, int n, double radius, double noise) {
  Ring chain;
  for (int i = 0; i < n; ++i) {
    // Covers the upper half circle without its end: n = 4 gives 0°, 45°, 90° and 135°.
    const double a = std::numbers::pi * i / n;
    chain.push_back({radius * std::cos(a) + UniformDouble(rng, -noise, noise),
                     radius * std::sin(a) + UniformDouble(rng, -noise, noise)});
  }
  return chain;
}

Ring RandomWalk(std::mt19937_64& rng, int n) {
  Ring chain = {{0, 0}};
  for (int i = 1; i < n; ++i)
    chain.push_back({chain.back().x + UniformDouble(rng, -1, 1), chain.back().y + UniformDouble(rng, -1, 1)});
  return chain;
}

// Works on its own copy, and flips the sign of the ring's signed area.
Ring Reversed(Ring ring) {
  std::reverse(ring.begin(), ring.end());
  return ring;
}

std::vector<NamedRing> AwkwardRings() {
  std::vector<NamedRing> rings;
  // A clockwise square with a point every unit along its sides.
  Ring runs;
  // Each loop stops short of its far corner, which the next loop adds, so the 40 points hold no
  // repeats.
  for (int k = 0; k < 10; ++k) runs.push_back({0, double(k)});
  for (int k = 0; k < 10; ++k) runs.push_back({double(k), 10});
  for (int k = 10; k > 0; --k) runs.push_back({10, double(k)});
  for (int k = 10; k > 0; --k) runs.push_back({double(k), 0});
  rings.push_back({"CollinearRuns", runs});
  // Three points in a row in the middle of a long edge, and a run along a diagonal.
  rings.push_back({"CollinearMidEdge", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}});
  // (2,2) lies on the diagonal from (0,0) to (3,3) and also on the one from (1,3) to (4,0).
  rings.push_back({"CollinearThroughVertices", {{0, 0}, {1, 3}, {2, 2}, {3, 3}, {4, 0}, {2, 1}}});
  // Spikes: out and back along one line, and one a hair wide.
  rings.push_back({"ZeroWidthSpike", {{0, 0}, {0, 4}, {2, 4}, {2, 7}, {2, 4}, {4, 4}, {4, 0}}});
  rings.push_back({"HairWideSpike", {{0, 0}, {0, 4}, {2, 4}, {2, 7}, {2 + 1e-9, 4}, {4, 4}, {4, 0}}});
  rings.push_back({"InwardSpike", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 0}, {2, 3}, {2, 0}}});
  // Repeated points: consecutive, closing, and a vertex the ring passes twice (a pinch).
  rings.push_back({"ConsecutiveRepeats", {{0, 0}, {0, 0}, {0, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 0}, {0, 0}}});
  rings.push_back({"Pinched", {{0, 0}, {0, 2}, {2, 2}, {3, 4}, {5, 4}, {5, 2}, {2, 2}, {2, 0}}});
  // The slit along x = 5 is walked in and out, so (5,0) and (5,3) occur twice; the hole runs
  // counterclockwise.
  rings.push_back({"KeyholeSquare",
                   {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {5, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}, {5, 3}, {5, 0}}});
  // Crossings.
  rings.push_back({"BowTie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  rings.push_back({"Pentagram", {{0, 10}, {6, -8}, {-9.5, 3}, {9.5, 3}, {-6, -8}}});
  rings.push_back({"Figure8Twice", {{0, 0}, {0, 2}, {2, 0}, {2, 2}, {0, 0}, {-1, 1}, {0, 2}, {1, 3}}});
  // Scale: tiny rings keep the tolerance at 1, huge and far-off ones test the arithmetic.
  rings.push_back({"Tiny", {{0, 0}, {0, 1e-6}, {1e-6, 1e-6}, {2e-6, 0.5e-6}, {1e-6, 0}}});
  // Products of raw coordinates are near 1e18, where doubles lie 128 apart, while twice this
  // ring's area is only 20.
  rings.push_back({"FarOff", {{1e9, 1e9}, {1e9, 1e9 + 4}, {1e9 + 2, 1e9 + 1}, {1e9 + 4, 1e9 + 4}, {1e9 + 4, 1e9}}});
  // Squaring 1e200 overflows a double to infinity.
  rings.push_back({"Huge", {{-1e200, -1e200}, {-1e200, 1e200}, {0, 0}, {1e200, 1e200}, {1e200, -1e200}}});
  // Points of a circle (nearly collinear triples everywhere) and an L with a reflex corner.
  Ring circle;
  for (int k = 0; k < 24; ++k) {
    // The negative angle makes the circle clockwise.
    const double a = -2 * std::numbers::pi * k / 24;
    circle.push_back({std::round(1e6 * std::cos(a)) / 1e6, std::round(1e6 * std::sin(a)) / 1e6});
  }
  rings.push_back({"Circle", circle});
  rings.push_back({"LShape", {{0, 0}, {0, 6}, {2, 6}, {2, 2}, {6, 2}, {6, 0}}});
  rings.push_back({"Comb", Comb(12)});
  rings.push_back({"Staircase", Staircase(60)});
  return rings;
}

} // namespace Trigal::Fixtures
