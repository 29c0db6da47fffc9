/*
 * Tests IsSimpleRing against a slow reference that applies the definition to every pair of edges.
 * A table of hand-judged rings checks the reference and the function together; after that the
 * reference alone supplies the expected answer for random rings. Small grid rings bring out
 * touching and overlapping cases, larger stars bring longer rings with occasional damage.
 */
#include "Trigal/TrxSimpleRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Trigal/TrxPredicates.h"
#include "TrxRingFixtures.h"

namespace Trigal {
namespace {

using Fundal::T_POINT2D;
using Fixtures::Ring;

// Only zero and opposite signs are used below, so it does not matter which turn counts as
// positive.
int Orientation(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return PtOrientationSign(&a, &b, &c);
}

// Tells whether c lies on the closed segment ab, ends included. Both ranges are needed: on a
// vertical segment the x test alone would accept every point of the line.
bool OnSegment(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return Orientation(a, b, c) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
}

// Every pair of edges, by the definition: distinct vertices, neighbouring edges not folded onto
// each other, other edges apart.
bool SimpleByPairs(const Ring& ring) {
  const size_t n = ring.size();
  // Also keeps the neighbour logic below sound, since two points would give two edges sharing both
  // ends.
  if (n < 3) return false;
  // Ruling out repeats first means every edge below has a length; for a zero-length edge each
  // orientation would be 0.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (ring[i].x == ring[j].x && ring[i].y == ring[j].y) return false;
  for (size_t i = 0; i < n; ++i) {
    const T_POINT2D &a = ring[i], &b = ring[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const T_POINT2D &c = ring[j], &d = ring[(j + 1) % n];
      // The second half catches the closing edge, j = n - 1, paired with edge 0. In a triangle all
      // pairs are neighbours.
      const bool following = j == i + 1 || (j + 1) % n == i;
      if (following) {
        // The shared vertex and the two far ends: folded when a far end lies on the other edge.
        const T_POINT2D& shared = j == i + 1 ? b : a;
        const T_POINT2D& farA = j == i + 1 ? a : b;
        const T_POINT2D& farB = j == i + 1 ? d : c;
        // Neighbours always touch at the shared vertex, so the general test would reject every
        // ring. In (4,0), (2,0), (6,0) the far end (4,0) lies on the edge from (2,0) to (6,0),
        // which is a fold; a straight run through a vertex is not.
        if (OnSegment(shared, farA, farB) || OnSegment(shared, farB, farA)) return false;
        continue;
      }
      const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
      const int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
      // Both products must be negative: one alone only says that an edge crosses the other's line,
      // perhaps beyond its ends.
      if (o1 * o2 < 0 && o3 * o4 < 0) return false;
      // Catches touching and collinear overlap, where orientations are 0: two overlapping segments
      // have at least one end on the other.
      if (OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b)) return false;
    }
  }
  return true;
}

TEST(IsSimpleRing, NamedRingsAsTheDefinitionSays) {
  struct Case {
    const char* name;
    Ring ring;
    bool simple;
  };
  // In VerticalEdgesInLine two edges share the line x = 1 but cover 3 to 2 and 1 to 0, so the gap
  // keeps the ring simple.
  const Case cases[] = {
      {"Triangle", {{0, 0}, {0, 1}, {1, 0}}, true},
      {"FlatTriangle", {{0, 0}, {1, 0}, {2, 0}}, false},
      {"TwoPoints", {{0, 0}, {1, 0}}, false},
      {"SquareWithMidpoint", {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 0}}, true},
      {"BowTie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
      {"ZeroWidthSpike", {{0, 0}, {0, 4}, {2, 4}, {2, 7}, {2, 4}, {4, 4}, {4, 0}}, false},
      {"FoldedBack", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 0}, {6, 0}}, false},
      {"VertexOnEdge", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 0}, {2, 4}, {1, 2}}, false},
      {"VertexOnVerticalEdge", {{0, 0}, {0, 4}, {3, 4}, {0, 2}, {3, 0}}, false},
      {"Pinched", {{0, 0}, {0, 2}, {2, 2}, {3, 4}, {5, 4}, {5, 2}, {2, 2}, {2, 0}}, false},
      {"OverlappingEdges", {{0, 0}, {0, 4}, {1, 4}, {1, 1}, {3, 1}, {3, 4}, {4, 4}, {4, 0}, {2, 0}, {2, 1}, {1, 1.5}}, false},
      {"VerticalEdgesInLine", {{0, 0}, {0, 3}, {1, 3}, {1, 2}, {2, 2}, {2, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 0}}, true},
      {"Comb", Fixtures::Comb(20), true},
      {"Spiral", Fixtures::Spiral(400, 5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SimpleByPairs(c.ring), c.simple); // the table itself is right
    EXPECT_EQ(IsSimpleRing(c.ring), c.simple);
    // Being simple does not depend on direction, though the order in which edges are met may
    // change.
    EXPECT_EQ(IsSimpleRing(Fixtures::Reversed(c.ring)), c.simple);
  }
}

TEST(IsSimpleRing, AgreesWithEveryPairOnSmallGridRings) {
  // Coordinates on a 5 x 5 grid: repeated vertices, vertical edges, collinear overlaps, vertices
  // on edges and crossings in every combination.
  std::mt19937_64 rng(3);
  int simple = 0;
  for (int round = 0; round < 40000; ++round) {
    // Three to ten vertices on 25 grid points, few enough for the quadratic reference to run 40000
    // times.
    const size_t n = 3 + rng() % 8;
    Ring ring;
    for (size_t k = 0; k < n; ++k) ring.push_back({double(rng() % 5), double(rng() % 5)});
    const bool expected = SimpleByPairs(ring);
    simple += expected;
    ASSERT_EQ(IsSimpleRing(ring), expected) << round;
  }
  // Guards against a sample so full of crossings that always answering false would nearly pass.
  EXPECT_GT(simple, 1000);
}

TEST(IsSimpleRing, AgreesWithEveryPairOnLargerRings) {
  std::mt19937_64 rng(4);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // 10 to 159 vertices; even rounds snap to whole numbers, odd rounds keep full precision.
    // Together with the cycle of three below, every pairing comes up once in six rounds.
    Ring ring = Fixtures::RandomStar(rng, 10 + static_cast<int>(rng() % 150), 1, 20, round % 2 == 0 ? 1.0 : 0.0);
    // Now and then one vertex moved somewhere else, which usually makes edges cross or touch.
    if (round % 3 == 0) ring[rng() % ring.size()] = ring[rng() % ring.size()];
    // The new place is a whole-number point from -20 to 19 on each axis. Rounds with remainder 2
    // keep their star unchanged.
    if (round % 3 == 1) ring[rng() % ring.size()] = {double(rng() % 40) - 20, double(rng() % 40) - 20};
    EXPECT_EQ(IsSimpleRing(ring), SimpleByPairs(ring));
  }
}

} // namespace
} // namespace Trigal
