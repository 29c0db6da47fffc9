#include "Trigal/TrxPolyOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Trigal/TrxVect2D.h"
#include "TrxRingFixtures.h"

namespace Trigal {
namespace {

using Fundal::T_POINT3D;
using Ring = std::vector<T_POINT3D>;

constexpr double kPi = std::numbers::pi;

// -- Builders and readers --------------------------------------------------------------

// Loads the ring with one offset per vertex (or `offsets[0]` for all when only one is given).
void LoadRing(TPolyOffset& offset, const Ring& ring, const std::vector<double>& offsets,
              int32_t closed = 1) {
  ASSERT_TRUE(offset.InitBasePoly(static_cast<uint32_t>(ring.size()), closed));
  for (uint32_t i = 0; i < ring.size(); ++i) {
    offset.SetBasePolyPt(i, &ring[i]);
    offset.SetBasePolyOfs(i, offsets.size() == 1 ? offsets[0] : offsets[i]);
  }
}

Ring ReadRing(const TPolyOffset& offset, uint32_t index) {
  Ring ring(offset.GetNewPolyNumPts(index));
  for (uint32_t k = 0; k < ring.size(); ++k) EXPECT_TRUE(offset.GetNewPolyPt(index, k, &ring[k]));
  return ring;
}

double SignedArea(const Ring& ring) { return Fixtures::TwiceSignedArea(ring) / 2; }

// Signed distance of p from the line a -> b: positive on its left.
double SideDistance(const T_POINT3D& a, const T_POINT3D& b, const T_POINT3D& p) {
  long double d = 0.0L;
  T_LINE2D({a.x, a.y}, {b.x, b.y}).PtDistance({p.x, p.y}, 3, d);
  return static_cast<double>(d);
}

// A regular hexagon of side `side` with two horizontal edges, corners at 0, 60, ... degrees of its
// circumcircle, given clockwise (or counterclockwise); vertex k has z = k.
Ring MakeHexagon(double side, bool clockwise) {
  Ring ring;
  for (int k = 0; k < 6; ++k) {
    const double angle = (clockwise ? -1.0 : 1.0) * k * kPi / 3;
    ring.push_back({side * std::cos(angle), side * std::sin(angle), double(k)});
  }
  return ring;
}

// -- The regular hexagon -----------------------------------------------------------------------

struct HexagonCase {
  const char* name;
  uint32_t mode;
  double sideSign; // -1: each result vertex lies inside (right of) both adjacent edges
  bool invert;
};

TEST(TPolyOffsetExecute, HexagonCornersLieAtTheOffsetFromBothAdjacentEdges) {
  const HexagonCase cases[] = {{"InsideMode0", 0, -1.0, false},
                               {"OutsideMode1", 1, 1.0, false},
                               {"InvertedOffsetsInside", 0, -1.0, true},
                               {"InvertedOffsetsOutside", 1, 1.0, true}};
  const Ring hexagon = MakeHexagon(10.0, /*clockwise=*/true);
  for (const HexagonCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPolyOffset offset;
    LoadRing(offset, hexagon, {1.0});
    offset.SetMode(c.mode);
    if (c.invert) offset.InvertOffsets();
    ASSERT_EQ(offset.Execute(), 0);
    ASSERT_EQ(offset.GetNewPolyCount(), 1u);
    const Ring result = ReadRing(offset, 0);
    ASSERT_EQ(result.size(), 6u);
    EXPECT_LT(SignedArea(result), 0.0); // clockwise, as kept rings are
    for (int k = 0; k < 6; ++k) {
      const T_POINT3D& prev = hexagon[(k + 5) % 6];
      const T_POINT3D& base = hexagon[k];
      const T_POINT3D& next = hexagon[(k + 1) % 6];
      EXPECT_NEAR(SideDistance(prev, base, result[k]), c.sideSign, 1e-12) << "vertex " << k;
      EXPECT_NEAR(SideDistance(base, next, result[k]), c.sideSign, 1e-12) << "vertex " << k;
      EXPECT_EQ(result[k].z, base.z) << "z comes from the base vertex";
    }
  }
}

TEST(TPolyOffsetExecute, CounterclockwiseRingIsDroppedUnlessKeptAsComputed) {
  TPolyOffset offset;
  LoadRing(offset, MakeHexagon(10.0, /*clockwise=*/false), {1.0});
  EXPECT_EQ(offset.Execute(), -1);
  EXPECT_EQ(offset.GetNewPolyCount(), 0u);

  offset.SetKeepOrg(1);
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring result = ReadRing(offset, 0);
  EXPECT_EQ(result.size(), 6u);
  EXPECT_GT(SignedArea(result), 1e-6); // counterclockwise: Orientation -1
}

TEST(TPolyOffsetExecute, ResultsAccumulateAndTheFilterRunsOverAllOfThem) {
  const Ring hexagon = MakeHexagon(10.0, /*clockwise=*/true);
  TPolyOffset offset;
  LoadRing(offset, hexagon, {1.0});
  ASSERT_EQ(offset.Execute(), 0);
  const Ring inner = ReadRing(offset, 0);
  offset.SetMode(1);
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 2u);
  EXPECT_GT(std::fabs(SignedArea(ReadRing(offset, 0))), std::fabs(SignedArea(inner)));
  const Ring second = ReadRing(offset, 1); // sorted: the outer ring comes first now
  ASSERT_EQ(second.size(), inner.size());
  for (size_t k = 0; k < inner.size(); ++k) EXPECT_EQ(second[k].x, inner[k].x);

  // A counterclockwise ring held from an earlier KeepOrg run is filtered away by the next run.
  TPolyOffset reversed;
  LoadRing(reversed, MakeHexagon(10.0, /*clockwise=*/false), {1.0});
  reversed.SetKeepOrg(1);
  ASSERT_EQ(reversed.Execute(), 0);
  reversed.SetKeepOrg(0);
  EXPECT_EQ(reversed.Execute(), -1);
  EXPECT_EQ(reversed.GetNewPolyCount(), 0u);

  offset.ClearSubPolys();
  EXPECT_EQ(offset.GetNewPolyCount(), 0u);
}

TEST(TPolyOffsetExecute, ModeOtherThanZeroOrOneFailsWithoutChangingAnything) {
  TPolyOffset offset;
  LoadRing(offset, MakeHexagon(10.0, true), {1.0});
  ASSERT_EQ(offset.Execute(), 0);
  offset.SetMode(2);
  EXPECT_EQ(offset.GetMode(), 2u);
  EXPECT_EQ(offset.Execute(), -1);
  EXPECT_EQ(offset.GetNewPolyCount(), 1u);
}

TEST(TPolyOffsetExecute, EdgesExactlyTwiceTheOffsetLongAreOffsetLikeAnyOther) {
  // The circles round the ends of the short edges touch; their common tangent at the touching
  // point must not be taken for an outer tangent.
  const Ring strip = {{0, 0, 0}, {0, 10, 0}, {1, 10, 0}, {1, 0, 0}};
  TPolyOffset offset;
  LoadRing(offset, strip, {0.5});
  offset.SetMode(1);
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring result = ReadRing(offset, 0);
  const Ring expected = {{-0.5, -0.5, 0}, {-0.5, 10.5, 0}, {1.5, 10.5, 0}, {1.5, -0.5, 0}};
  ASSERT_EQ(result.size(), expected.size());
  for (size_t k = 0; k < result.size(); ++k) {
    EXPECT_NEAR(result[k].x, expected[k].x, 1e-12) << k;
    EXPECT_NEAR(result[k].y, expected[k].y, 1e-12) << k;
  }
}

// -- Areas against the closed form of a mitred offset -------------------------------------------

// A random convex ring, clockwise: points on an ellipse at sorted random angles.
Ring MakeConvexRing(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(3, 14);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = count(rng);
  std::vector<double> angles(n);
  for (double& a : angles) a = unit(rng) * 2 * kPi;
  std::sort(angles.begin(), angles.end(), std::greater<>());
  const double rx = 5 + 95 * unit(rng), ry = 5 + 95 * unit(rng);
  const double cx = 200 * unit(rng) - 100, cy = 200 * unit(rng) - 100;
  Ring ring;
  for (double a : angles) ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), 0.0});
  return ring;
}

double InteriorAngle(const T_POINT3D& p, const T_POINT3D& c, const T_POINT3D& n) {
  const double a1 = std::atan2(p.y - c.y, p.x - c.x), a2 = std::atan2(n.y - c.y, n.x - c.x);
  double angle = std::fabs(a1 - a2);
  return angle > kPi ? 2 * kPi - angle : angle;
}

// For edges moved by r with mitred corners: area = A -+ r * perimeter + r^2 * sum cot(angle / 2),
// minus inwards and plus outwards. Also the largest r for which no inner edge vanishes.
struct MitreTerms {
  double area, perimeter, cotSum, largestInnerOffset;
};

MitreTerms Mitre(const Ring& ring) {
  const size_t n = ring.size();
  MitreTerms t{std::fabs(SignedArea(ring)), 0.0, 0.0, 1e300};
  std::vector<double> cot(n);
  for (size_t i = 0; i < n; ++i) {
    cot[i] = 1.0 / std::tan(InteriorAngle(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) / 2);
    t.cotSum += cot[i];
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const double length = std::hypot(ring[j].x - ring[i].x, ring[j].y - ring[i].y);
    t.perimeter += length;
    t.largestInnerOffset = std::min(t.largestInnerOffset, length / (cot[i] + cot[j]));
  }
  return t;
}

TEST(TPolyOffsetExecute, EqualOffsetsOnConvexRingsGiveTheMitredArea) {
  std::mt19937 rng(20261212);
  int tested = 0;
  while (tested < 300) {
    const Ring ring = MakeConvexRing(rng);
    const MitreTerms t = Mitre(ring);
    bool spread = true; // vertices well apart, so that none is merged as a near-duplicate
    for (size_t i = 0; i < ring.size(); ++i)
      spread = spread && std::hypot(ring[i].x - ring[(i + 1) % ring.size()].x,
                                    ring[i].y - ring[(i + 1) % ring.size()].y) > 0.5;
    if (!spread || t.largestInnerOffset < 0.05) continue;
    ++tested;
    const double r = 0.2 * t.largestInnerOffset;
    for (uint32_t mode : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "ring " << tested << " with " << ring.size()
                                      << " vertices, mode " << mode << ", r " << r);
      TPolyOffset offset;
      LoadRing(offset, ring, {r});
      offset.SetMode(mode);
      ASSERT_EQ(offset.Execute(), 0);
      ASSERT_EQ(offset.GetNewPolyCount(), 1u);
      const Ring result = ReadRing(offset, 0);
      EXPECT_EQ(result.size(), ring.size());
      const double sign = mode == 0 ? -1.0 : 1.0;
      const double expected = t.area + sign * r * t.perimeter + r * r * t.cotSum;
      EXPECT_NEAR(-SignedArea(result), expected, 1e-9 * (t.area + 1.0));
    }
  }
}

// -- Vertices without an offset, merged and swallowed vertices --------------------------------

TEST(TPolyOffsetExecute, VerticesWithoutOffsetOrInsideANeighboursCircleKeepTheirPlace) {
  struct Case {
    const char* name;
    std::vector<double> offsets;
    std::vector<int> keptInPlace;
  };
  const Ring square = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}; // clockwise
  const Case cases[] = {
      {"AtMostTenMicronsIsNoOffset", {1.0, 1e-5, 1.0, 0.0}, {1, 3}},
      {"NegativeTinyOffset", {1.0, -1e-5, 1.0, 1.0}, {1}},
      // Vertex 0's circle of radius 20 holds the circles of its neighbours 1 and 3.
      {"CircleHoldingItsNeighbours", {20.0, 1.0, 1.0, 1.0}, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPolyOffset offset;
    LoadRing(offset, square, c.offsets);
    ASSERT_EQ(offset.Execute(), 0);
    ASSERT_EQ(offset.GetNewPolyCount(), 1u);
    const Ring result = ReadRing(offset, 0);
    ASSERT_EQ(result.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      const bool kept = std::find(c.keptInPlace.begin(), c.keptInPlace.end(), k) != c.keptInPlace.end();
      const bool inPlace = result[k].x == square[k].x && result[k].y == square[k].y;
      EXPECT_EQ(inPlace, kept) << "vertex " << k;
    }
  }
}

TEST(TPolyOffsetExecute, MidEdgeVertexMovesStraightInwards) {
  // Vertex 1 lies on the edge 0-2: its two tangent lines are one line.
  const Ring ring = {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  TPolyOffset offset;
  LoadRing(offset, ring, {1.0});
  ASSERT_EQ(offset.Execute(), 0);
  const Ring result = ReadRing(offset, 0);
  ASSERT_EQ(result.size(), 5u);
  EXPECT_NEAR(result[1].x, 1.0, 1e-12);
  EXPECT_NEAR(result[1].y, 5.0, 1e-12);
  EXPECT_NEAR(-SignedArea(result), 64.0, 1e-9);
}

TEST(TPolyOffsetExecute, NearCoincidentBaseVerticesAreMerged) {
  struct Case {
    const char* name;
    Ring ring;
    int32_t code;
    size_t vertices;
  };
  const Case cases[] = {
      {"FourBecomeATriangle", {{0, 0, 0}, {0, 10, 0}, {0.5e-4, 10, 0}, {10, 0, 0}}, 0, 3},
      {"ThreeBecomeTwo", {{0, 0, 0}, {0, 10, 0}, {0.5e-4, 10, 0}}, -1, 0},
      {"TwoVertices", {{0, 0, 0}, {0, 10, 0}}, -1, 0},
      {"NoVertices", {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPolyOffset offset;
    LoadRing(offset, c.ring, {0.5});
    EXPECT_EQ(offset.Execute(), c.code);
    EXPECT_EQ(offset.GetNewPolyCount(), c.vertices == 0 ? 0u : 1u);
    if (c.vertices != 0) {
      EXPECT_EQ(ReadRing(offset, 0).size(), c.vertices);
    }
  }
}

TEST(TPolyOffsetExecute, NeighbourOfASharpCornerIsSwallowedAndTheCornerMoved) {
  // At (0, 10) the corner is sharp and (0.5, 9) lies within twice its offset of the edge (0, 0) to
  // (0, 10): it is merged away and (0, 10) slides down to where the line (0.5, 9)-(10, 0) meets x = 0.
  const Ring ring = {{0, 0, 0}, {0, 10, 0}, {0.5, 9, 0}, {10, 0, 0}};
  TPolyOffset offset;
  LoadRing(offset, ring, {1.0});
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring result = ReadRing(offset, 0);
  ASSERT_EQ(result.size(), 3u);
  const T_POINT3D triangle[3] = {{0, 0, 0}, {0, 9 + 0.5 * 9 / 9.5, 0}, {10, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(SideDistance(triangle[(k + 2) % 3], triangle[k], result[k]), -1.0, 1e-9) << k;
    EXPECT_NEAR(SideDistance(triangle[k], triangle[(k + 1) % 3], result[k]), -1.0, 1e-9) << k;
  }
}

TEST(TPolyOffsetExecute, SharpTrianglesAreOffsetWhateverTheirDirection) {
  // Every corner of these triangles is sharper than a right angle, so the swallow test runs at
  // each; it measures true distances, so no small offset swallows a vertex of a large triangle.
  for (int turn = 0; turn < 12; ++turn) {
    SCOPED_TRACE(turn);
    Ring ring;
    for (int k = 0; k < 3; ++k) {
      const double angle = turn * kPi / 6 - k * 2 * kPi / 3;
      ring.push_back({10 * std::cos(angle), 10 * std::sin(angle), 0});
    }
    TPolyOffset offset;
    LoadRing(offset, ring, {0.5});
    ASSERT_EQ(offset.Execute(), 0);
    ASSERT_EQ(offset.GetNewPolyCount(), 1u);
    EXPECT_EQ(ReadRing(offset, 0).size(), 3u);
  }
}

// -- Self-crossings ------------------------------------------------------------------------------

// A bow-tie whose edges (0,2)-(2,0) and the closing edge (2,2)-(0,0) cross at (1,1). Zero offsets
// make the offset ring the base ring itself.
const Ring kBowTie = {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}};

TEST(TPolyOffsetExecute, CrossingCutsTheRingAndOnlyTheClockwiseLobeIsKept) {
  TPolyOffset offset;
  LoadRing(offset, kBowTie, {0.0});
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring lobe = ReadRing(offset, 0);
  const Ring expected = {{1, 1, 0}, {0, 0, 0}, {0, 2, 0}};
  ASSERT_EQ(lobe.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(lobe[k].x, expected[k].x) << k;
    EXPECT_EQ(lobe[k].y, expected[k].y) << k;
  }
}

TEST(TPolyOffsetExecute, KeptRingHoldsBothCrossingPointsInRingOrder) {
  TPolyOffset offset;
  LoadRing(offset, kBowTie, {0.0});
  offset.SetKeepOrg(1);
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  // The crossing on the closing edge goes to the head of the ring.
  const Ring expected = {{1, 1, 0}, {0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {2, 0, 0}, {2, 2, 0}};
  const Ring ring = ReadRing(offset, 0);
  ASSERT_EQ(ring.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(ring[k].x, expected[k].x) << k;
    EXPECT_EQ(ring[k].y, expected[k].y) << k;
  }
}

TEST(TPolyOffsetExecute, OpenRingIgnoresCrossingsOfTheClosingEdge) {
  TPolyOffset offset;
  LoadRing(offset, kBowTie, {0.0}, /*closed=*/0);
  // Uncut, the two lobes cancel: a ring of no area, dropped.
  EXPECT_EQ(offset.Execute(), -1);
  offset.SetKeepOrg(1);
  ASSERT_EQ(offset.Execute(), 0);
  EXPECT_EQ(ReadRing(offset, 0).size(), 4u);
}

TEST(TPolyOffsetExecute, TouchesWithinTheCrossingGapDoNotCut) {
  // Vertex 3 dips by `dip` below the closing edge along y = 0.
  struct Case {
    const char* name;
    double dip;
    std::vector<double> areas;
  };
  const Case cases[] = {{"Touch", 5e-9, {12.0}}, {"RealCrossings", 1e-3, {6.0, 6.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ring ring = {{0, 0, 0}, {0, 4, 0}, {1, 4, 0}, {2, -c.dip, 0},
                       {3, 4, 0}, {4, 4, 0}, {4, 0, 0}};
    TPolyOffset offset;
    LoadRing(offset, ring, {0.0});
    ASSERT_EQ(offset.Execute(), 0);
    ASSERT_EQ(offset.GetNewPolyCount(), c.areas.size());
    for (uint32_t i = 0; i < c.areas.size(); ++i)
      EXPECT_NEAR(-SignedArea(ReadRing(offset, i)), c.areas[i], 2e-3) << "ring " << i;
  }
}

TEST(TPolyOffsetExecute, NarrowCorridorVanishesAndSplitsTheRing) {
  // Two squares joined by a corridor 1 wide; an inner offset of 1 closes it. The lower right corner
  // of the left square and the lower left corner of the right one stand one unit outwards, so
  // that the crossings lie inside edges rather than on collinear overlaps.
  const Ring ring = {{0, 0, 0},  {0, 10, 0},  {10, 10, 0}, {10, 5.5, 0}, {14, 5.5, 0}, {14, 10, 0},
                     {24, 10, 0}, {24, 0, 0}, {13, 0, 0},  {13, 4.5, 0}, {11, 4.5, 0}, {11, 0, 0}};
  TPolyOffset offset;
  LoadRing(offset, ring, {1.0});
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 2u);
  const Ring expected[2] = {
      {{14, 4.5, 0}, {15, 4.5, 0}, {15, 9, 0}, {23, 9, 0}, {23, 1, 0}, {14, 1, 0}},
      {{10, 4.5, 0}, {10, 1, 0}, {1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 4.5, 0}}};
  for (uint32_t i = 0; i < 2; ++i) {
    const Ring result = ReadRing(offset, i);
    ASSERT_EQ(result.size(), expected[i].size()) << "ring " << i;
    for (size_t k = 0; k < result.size(); ++k) {
      EXPECT_NEAR(result[k].x, expected[i][k].x, 1e-12) << "ring " << i << " vertex " << k;
      EXPECT_NEAR(result[k].y, expected[i][k].y, 1e-12) << "ring " << i << " vertex " << k;
    }
  }
}

// A clockwise ring round a circle of radius 100 with `fingers` fingers 2.5 wide at the base,
// narrowing to 2 at their tips 30 further out, and four points on each arc between them.
Ring MakeFingeredRing(int fingers) {
  Ring ring;
  const auto at = [&](double radius, double angle) {
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
  };
  for (int f = 0; f < fingers; ++f) {
    const double phi = -2 * kPi * f / fingers;
    const double step = -2 * kPi / fingers;
    at(100, phi + 1.25 / 100);
    at(130, phi + 1.0 / 130);
    at(130, phi - 1.0 / 130);
    at(100, phi - 1.25 / 100);
    for (int j = 1; j <= 4; ++j) at(100, phi + step * j / 5);
  }
  return ring;
}

TEST(TPolyOffsetExecute, FingersNarrowerThanTwiceTheOffsetDisappear) {
  // Each finger's offset turns inside out; the cut drops those reversed loops and keeps one ring of
  // the arc points and one crossing per finger.
  TPolyOffset offset;
  LoadRing(offset, MakeFingeredRing(4), {4.0});
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring result = ReadRing(offset, 0);
  EXPECT_EQ(result.size(), 4u + 16u);
  for (const T_POINT3D& p : result) EXPECT_LT(std::hypot(p.x, p.y), 97.0);
}

TEST(TPolyOffsetExecute, InterleavedCrossingsAloneAnswerFailure) {
  // A pentagram: every crossing interleaves with others, so none may cut the ring.
  Ring star;
  for (int k = 0; k < 5; ++k) {
    const double angle = kPi / 2 - k * 4 * kPi / 5;
    star.push_back({10 * std::cos(angle), 10 * std::sin(angle), 0});
  }
  TPolyOffset offset;
  LoadRing(offset, star, {0.0});
  EXPECT_EQ(offset.Execute(), -1);
  EXPECT_EQ(offset.GetNewPolyCount(), 0u);
  offset.SetKeepOrg(1); // uncut: the five vertices and both points of each of the five crossings
  ASSERT_EQ(offset.Execute(), 0);
  EXPECT_EQ(offset.GetNewPolyNumPts(0), 15u);
}

TEST(TPolyOffsetExecute, InterleavedCrossingsLeaveNoVertexInATracedRing) {
  // Six crossings; the ring is cut only at (3.8, 3), where edges 0 and 2 cross. The traced ring
  // runs through the other crossing points on its edges without keeping them as vertices.
  const Ring ring = {{5, 0, 0}, {3, 5, 0}, {1, 3, 0}, {6, 3, 0}, {3, 2, 0}, {5, 4, 0}};
  TPolyOffset offset;
  LoadRing(offset, ring, {0.0});
  ASSERT_EQ(offset.Execute(), 0);
  ASSERT_EQ(offset.GetNewPolyCount(), 1u);
  const Ring expected = {{3.8, 3, 0}, {6, 3, 0}, {3, 2, 0}, {5, 4, 0}, {5, 0, 0}};
  const Ring result = ReadRing(offset, 0);
  ASSERT_EQ(result.size(), expected.size());
  for (size_t k = 0; k < result.size(); ++k) {
    EXPECT_NEAR(result[k].x, expected[k].x, 1e-12) << k;
    EXPECT_NEAR(result[k].y, expected[k].y, 1e-12) << k;
  }
}

// -- Robustness ------------------------------------------------------------------------------------

TEST(TPolyOffsetExecute, RandomRingsEndWithClockwiseRingsLargestFirst) {
  // Random star-shaped and scrambled rings with random offsets: every walk must end, and what
  // comes back obeys the result rules.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 400; ++round) {
    const int n = 3 + static_cast<int>(unit(rng) * 30);
    const bool scrambled = round % 3 == 0;
    Ring ring;
    std::vector<double> offsets;
    for (int i = 0; i < n; ++i) {
      const double angle = scrambled ? unit(rng) * 2 * kPi : -2 * kPi * i / n;
      const double radius = 20 + 80 * unit(rng);
      ring.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)), 0});
      offsets.push_back(unit(rng) < 0.1 ? 0.0 : 1 + 15 * unit(rng));
    }
    SCOPED_TRACE(round);
    TPolyOffset offset;
    LoadRing(offset, ring, offsets, /*closed=*/round % 5 != 0);
    offset.SetMode(round % 2);
    const int32_t code = offset.Execute();
    ASSERT_TRUE(code == 0 || code == -1);
    EXPECT_EQ(code == 0, offset.GetNewPolyCount() > 0);
    double previousArea = 1e300;
    for (uint32_t i = 0; i < offset.GetNewPolyCount(); ++i) {
      const Ring result = ReadRing(offset, i);
      ASSERT_GE(result.size(), 3u);
      const double area = -SignedArea(result);
      EXPECT_GT(area, 0.0);
      EXPECT_LE(area, previousArea * (1 + 1e-12));
      previousArea = area;
    }
  }
}

TEST(TPolyOffsetExecute, OutOfMemoryAnywhereFailsCleanly) {
  const Ring hexagon = MakeHexagon(10.0, true);
  TPolyOffset reference;
  LoadRing(reference, hexagon, {1.0});
  ASSERT_EQ(reference.Execute(), 0);
  const Ring expected = ReadRing(reference, 0);
  int failures = 0;
  bool succeeded = false;
  for (uint32_t nth = 1; nth < 80; ++nth) {
    SCOPED_TRACE(nth);
    Fundal::FailNthAllocation(nth);
    TPolyOffset offset;
    bool loaded = offset.InitBasePoly(6, 1);
    for (uint32_t i = 0; loaded && i < 6; ++i) {
      offset.SetBasePolyPt(i, &hexagon[i]);
      offset.SetBasePolyOfs(i, 1.0);
    }
    const int32_t code = offset.Execute();
    Fundal::FailNthAllocation(0);
    if (code != 0) {
      ++failures;
      EXPECT_EQ(code, -1);
      continue;
    }
    succeeded = true;
    const Ring ring = ReadRing(offset, 0);
    ASSERT_EQ(ring.size(), expected.size());
    for (size_t k = 0; k < ring.size(); ++k) EXPECT_EQ(ring[k].x, expected[k].x);
  }
  EXPECT_GT(failures, 5);
  EXPECT_TRUE(succeeded);
}


// -- Recorded results ------------------------------------------------------------------------

struct OffsetCase {
  const char* name;
  int kind;      // 0 fingered ring, 1 circle, 2 random star, 3 zigzag band, 4 comb
  uint32_t n;
  double offset; // every vertex's; star rings vary it around this
  uint32_t mode;
  int32_t keepOrg;
  int32_t closed;
  int32_t answer;
  uint32_t rings;
  uint64_t fingerprint;
};
// Recorded from the offsetter when it still inserted the crossing points into the array one at a
// time and walked every span of every crossing record.
const OffsetCase kOffsetCases[] = {
    {"Fingers16k", 0, 16384, 4.0, 0, 0, 1, 0, 1, 0xebc005b43b68921du},
    {"Fingers2kOutwards", 0, 2048, 4.0, 1, 0, 1, 0, 1, 0xa77b356667fc8859u},
    {"Fingers2kKeepOrg", 0, 2048, 4.0, 0, 1, 1, 0, 1, 0x5a286f67613e336au},
    {"Fingers2kOpen", 0, 2048, 4.0, 0, 0, 0, 0, 1, 0x0c529713aaf01692u},
    {"Fingers2kThin", 0, 2048, 0.9, 0, 0, 1, 0, 1, 0xd7d6b84924334c47u},
    {"Circle4k", 1, 4096, 1.0, 0, 0, 1, 0, 1, 0x89040d7dbfb2cb3eu},
    {"Star1k", 2, 1000, 3.0, 0, 0, 1, 0, 12, 0xe78284ee3eb3b94au},
    {"Star1kOutwards", 2, 1000, 3.0, 1, 0, 1, 0, 5, 0xdd07ca50a76d9f5bu},
    {"Star1kKeepOrg", 2, 1000, 3.0, 0, 1, 1, 0, 1, 0xe0252dfa78b96f2eu},
    {"Star500Deep", 2, 500, 40.0, 0, 0, 1, 0, 4, 0x9b7ee5617d0984bfu},
    {"Zigzag2k", 3, 2000, 2.5, 0, 0, 1, -1, 0, 0x994f76653e2a3951u},
    {"Comb1k", 4, 1000, 0.7, 0, 0, 1, -1, 0, 0x994f76653e2a3951u},
    {"Comb1kOutwards", 4, 1000, 0.7, 1, 0, 1, 0, 1, 0x37a5df96273c5039u},
};

void SetCaseVertex(TPolyOffset& o, uint32_t i, Fundal::T_POINT2D p, double z, double offset) {
  const Fundal::T_POINT3D q{p.x, p.y, z};
  o.SetBasePolyPt(i, &q);
  o.SetBasePolyOfs(i, offset);
}

void LoadCase(TPolyOffset& o, const OffsetCase& c) {
  const double pi = kPi;
  std::mt19937_64 rng(5);
  Fixtures::Ring ring;
  if (c.kind == 0) {
    // The benchmark's ring: n / 8 fingers 2.5 wide at the base, 2 at the tip and 30 long, four
    // points of arc between them, clockwise.
    const uint32_t fingers = c.n / 8;
    const double radius = 25.0 * std::max(fingers, 4u);
    const double step = -2 * pi / fingers;
    const auto at = [](double r, double a) { return Fundal::T_POINT2D{r * std::cos(a), r * std::sin(a)}; };
    for (uint32_t f = 0; f < fingers; ++f) {
      const double phi = step * f;
      ring.push_back(at(radius, phi + 1.25 / radius));
      ring.push_back(at(radius + 30, phi + 1.0 / (radius + 30)));
      ring.push_back(at(radius + 30, phi - 1.0 / (radius + 30)));
      ring.push_back(at(radius, phi - 1.25 / radius));
      for (int j = 1; j <= 4; ++j) ring.push_back(at(radius, phi + step * j / 5));
    }
  } else if (c.kind == 1) {
    for (uint32_t i = 0; i < c.n; ++i) ring.push_back({100 * std::cos(-2 * pi * i / c.n), 100 * std::sin(-2 * pi * i / c.n)});
  } else if (c.kind == 2) {
    ring = Fixtures::RandomStar(rng, static_cast<int>(c.n), 50, 200);
  } else if (c.kind == 3) {
    // A band folded into a zigzag: many short edges whose offsets cross each other.
    const uint32_t half = c.n / 2;
    for (uint32_t i = 0; i < half; ++i) ring.push_back({double(i), (i % 2) * 3.0});
    for (uint32_t i = half; i-- > 0;) ring.push_back({double(i), (i % 2) * 3.0 - 4.0});
    ring = Fixtures::TwiceSignedArea(ring) < 0 ? ring : Fixtures::Reversed(ring);
  } else {
    ring = Fixtures::Comb(static_cast<int>(c.n / 4));
  }
  o.InitBasePoly(static_cast<uint32_t>(ring.size()), c.closed);
  for (uint32_t i = 0; i < ring.size(); ++i) {
    const double offset = c.kind == 2 ? c.offset * Fixtures::UniformDouble(rng, 0.5, 1.5) : c.offset;
    SetCaseVertex(o, i, ring[i], i * 0.25, offset);
  }
  o.SetMode(c.mode);
  o.SetKeepOrg(c.keepOrg);
}

// Execute's answer and every vertex of every result ring, bit for bit.
uint64_t Fingerprint(const TPolyOffset& offset, int32_t answer) {
  Fixtures::TFingerprint f;
  f.Add(answer);
  for (uint32_t k = 0; k < offset.GetNewPolyCount(); ++k) {
    const Ring ring = ReadRing(offset, k);
    f.Add(static_cast<uint32_t>(ring.size()));
    for (const T_POINT3D& p : ring) f.Add(p);
  }
  return f.Value();
}

TEST(TPolyOffsetExecute, ManyCrossingsGiveTheRecordedRings) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.name);
    TPolyOffset offset;
    LoadCase(offset, c);
    const int32_t answer = offset.Execute();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(offset.GetNewPolyCount(), c.rings);
    EXPECT_EQ(Fingerprint(offset, answer), c.fingerprint) << std::hex << Fingerprint(offset, answer);
  }
}

TEST(TPolyOffsetExecute, OutOfMemoryWhileCuttingAtCrossingsFailsCleanly) {
  // Sixteen fingers that vanish: the crossing points are made, then the array is rebuilt.
  const OffsetCase fingers{"Fingers128", 0, 128, 4.0, 0, 0, 1, 0, 1, 0};
  TPolyOffset reference;
  LoadCase(reference, fingers);
  ASSERT_EQ(reference.Execute(), 0);
  const uint64_t expected = Fingerprint(reference, 0);
  int failures = 0;
  for (uint32_t nth = 1; nth < 400; ++nth) {
    TPolyOffset offset;
    LoadCase(offset, fingers);
    Fundal::FailNthAllocation(nth);
    const int32_t code = offset.Execute();
    Fundal::FailNthAllocation(0);
    if (code != 0) {
      ++failures;
      EXPECT_EQ(code, -1) << nth;
      continue;
    }
    EXPECT_EQ(Fingerprint(offset, code), expected) << nth;
  }
  EXPECT_GT(failures, 50);
}

// -- Accessors ---------------------------------------------------------------------------------

TEST(TPolyOffsetAccess, IndicesOutOfRangeAreRefused) {
  TPolyOffset offset;
  LoadRing(offset, MakeHexagon(10.0, true), {1.0});
  const T_POINT3D far{99, 99, 99};
  offset.SetBasePolyPt(6, &far); // past the ring: ignored
  offset.SetBasePolyOfs(6, 5.0);
  offset.SetBasePolyPt(0, nullptr);
  ASSERT_EQ(offset.Execute(), 0);
  EXPECT_EQ(offset.GetNewPolyNumPts(1), 0u);
  T_POINT3D out{7, 7, 7};
  EXPECT_FALSE(offset.GetNewPolyPt(1, 0, &out));
  EXPECT_FALSE(offset.GetNewPolyPt(0, 6, &out));
  EXPECT_FALSE(offset.GetNewPolyPt(0, 0, nullptr));
  EXPECT_EQ(out.x, 7.0);
  EXPECT_TRUE(offset.GetNewPolyPt(0, 5, &out));
}

} // namespace
} // namespace Trigal
