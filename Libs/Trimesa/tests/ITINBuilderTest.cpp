/*
 * Runs the TIN builder on small hand-made layouts and on random points, then checks the triangles,
 * edges, point marks and result codes it leaves. Build ties one set of lists, a constraint set and
 * a builder together: a test adds points, turns some of their handles into constraints, runs the
 * build and asks the lists what came of it. The handles returned for added points identify them
 * afterwards, so a test can tell whether a given point or edge made it in, while ValidateTin
 * checks the TIN as a whole. The last tests cover callbacks, options, the holder, the sort order
 * and DXF output.
 */
#include "Fundal/ResultCodes.h"
#include "Toolra/DXFWriter.h"
#include "Trimesa/ITINBuilderImp.h"
#include "Trimesa/ITINConstraintSetImp.h"
#include "Trimesa/ITINHolder.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// The kind byte sits in the top eight bits and shares them with the active flag. A hole has kind
// byte 3, so it becomes 0x43000000.
constexpr uint32_t Kind(uint32_t byte) { return kTINConstraintActive | (byte << 24); }

// A builder over its own point list, with a constraint set to fill.
struct Build {
  TinLists tin = MakeTinLists();
  ITINConstraintSetImp constraints;
  // Declared after the lists and the constraint set, so it is destroyed before them.
  Owned<ITINBuilderImp> builder;
  // Filled by Execute with kTINBuild... bits, and 0 after a build with nothing to report.
  uint32_t diag = 0;

  Build() {
    tin.trgs->AddRef();  // the builder takes over a reference
    builder.reset(new ITINBuilderImp(tin.trgs.get()));
  }
  std::vector<void*> Points(const std::vector<Xyz>& xyz) { return AddPoints(tin.points.get(), xyz); }
  // The local list is released on return, which is fine because the set takes its own reference in
  // AddConstraint. The size must be filled in first, since a record with a short size is refused.
  void Constraint(const std::vector<void*>& pts, uint32_t kind) {
    Owned<Contara::IPtrList> list = PtrListOf(pts);
    TTINConstraintData c{};
    c.size = sizeof c;
    c.points = list.get();
    c.kind = kind;
    constraints.AddConstraint(&c, nullptr);
  }
  // Passing no set is a case of its own, not the same as an empty one: marks that an earlier build
  // left on the points are then kept and obeyed.
  int32_t Run(bool withConstraints = true) {
    return builder->Execute(withConstraints ? &constraints : nullptr, &diag);
  }
  // A point that belongs to the TIN is the end of at least one edge, so an edge count of 0 means
  // it was left out or the build was undone.
  bool Inserted(void* p) { return tin.points->Core(p)->edgeCount > 0; }
  uint32_t Triangles() { return TriangleCount(tin.trgs.get()); }
  // Triangles whose centroid satisfies `where`.
  template <class Where>
  uint32_t TrianglesWhere(Where where) {
    uint32_t n = 0;
    for (void* t : HandlesOf(tin.trgs.get())) {
      T_POINT2D c{0, 0};
      // Each corner adds a third of its coordinates, so c ends up as the mean of the three
      // corners. It lies strictly inside any triangle that has an area, so no triangle is
      // ambiguous just because it touches an outline.
      for (void* p : tin.trgs->Core(t)->pts) {
        c.x += tin.points->Core(p)->x / 3;
        c.y += tin.points->Core(p)->y / 3;
      }
      n += where(c) ? 1 : 0;
    }
    return n;
  }
  uint32_t PointCount() {
    uint32_t n = 0;
    tin.points->GetCount(&n);
    return n;
  }
};

// The corners of the square [0, 10]^2 and a few points inside.
std::vector<Xyz> Frame() {
  // The corners make the hull the full square, so a TIN without constraints covers an area of 100.
  // The area tests below subtract from that.
  return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 7}, {7, 2.5}, {8, 8.5}, {3.5, 3}, {1.5, 4.5}, {6.5, 6}};
}

TEST(ITINBuilderExecute, ThreePointsMakeOneTriangleAndTwoAreTooFew) {
  Build three;
  three.Points({{0, 0}, {3, 0}, {1, 2}});
  ASSERT_EQ(three.Run(false), kOk);
  EXPECT_EQ(three.Triangles(), 1u);
  uint32_t edges = 0;
  three.tin.edges->GetCount(&edges);
  EXPECT_EQ(edges, 3u);
  // The build works with extra enclosing points in this same list, so an unchanged count shows
  // that they were taken out again.
  EXPECT_EQ(three.PointCount(), 3u);
  EXPECT_TRUE(ValidateTin(three.tin.trgs.get()));

  Build two;
  two.Points({{0, 0}, {3, 0}});
  // Too few points is a failure with its own diagnostic bit, unlike identical points, which build
  // successfully into an empty TIN.
  EXPECT_EQ(two.Run(false), kFailed);
  EXPECT_EQ(two.diag, kTINBuildTooFewPoints);
  EXPECT_EQ(two.Triangles(), 0u);
}

TEST(ITINBuilderExecute, IdenticalPointsLeaveNoTriangle) {
  Build b;
  // Only z differs, so in the plane all four fall on one spot. Four handles pass the minimum
  // count, yet no triangle can be formed.
  const std::vector<void*> p = b.Points({{5, 5, 1}, {5, 5, 2}, {5, 5, 3}, {5, 5, 4}});
  ASSERT_EQ(b.Run(false), kOk);
  EXPECT_EQ(b.Triangles(), 0u);
  EXPECT_EQ(b.PointCount(), 4u);
  // Starts at a value other than the expected one, so the check fails if GetCount writes nothing.
  uint32_t edges = 9;
  b.tin.edges->GetCount(&edges);
  EXPECT_EQ(edges, 0u);
}

TEST(ITINBuilderExecute, RandomPointsMakeTheDelaunayTinOfAllOfThem) {
  Build b;
  const std::vector<void*> p = b.Points(RandomPoints(10000, 8, 1000, 2000, 50));
  ASSERT_EQ(b.Run(false), kOk);
  EXPECT_EQ(b.diag, 0u);
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  uint32_t missing = 0;
  for (void* h : p) missing += b.Inserted(h) ? 0 : 1;
  EXPECT_EQ(missing, 0u);
  uint32_t hull = 0;
  for (void* e : HandlesOf(b.tin.edges.get())) {
    const TTINCoreEdgeData& edge = *b.tin.edges->Core(e);
    // An edge with a triangle on one side only lies on the hull.
    hull += (edge.trgs[0] == nullptr || edge.trgs[1] == nullptr) ? 1 : 0;
  }
  // Euler's formula for a triangulation of n points with h of them on the hull gives 2n - 2 - h
  // triangles, and the hull has as many edges as points. A plain square has n = 4 and h = 4, so 2
  // triangles. A missing or doubled triangle breaks the equality.
  EXPECT_EQ(b.Triangles(), 2 * 10000u - 2 - hull);
}

TEST(ITINBuilderExecute, ThePointListBoxIsTheDataBoxAfterAnyBuild) {
  // The enclosing points lie in the list during a build and would widen its box. Both a finished
  // and a cancelled build must therefore leave the box of the four data points, here (-3, -1, -4)
  // to (5, 9, 7).
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    Build b;
    b.Points({{-3, 2, 7}, {5, -1, 2}, {4, 9, -4}, {1, 1, 0}});
    b.builder->SetCallback(
        kTINBuildStart, [](ITINBuilder*, TTINBuilderCBData*) { return 0; }, nullptr);
    // Setting a null callback removes it, so this pass builds to the end. In the other pass the
    // callback stays and its 0 cancels the build at the start.
    if (!fail) b.builder->SetCallback(kTINBuildStart, nullptr, nullptr);
    b.Run(false);
    T_POINT3D lo, hi;
    ASSERT_EQ(b.tin.points->GetBoundingBox(&lo, &hi), kOk);
    EXPECT_EQ(lo.x, -3.0);
    EXPECT_EQ(lo.y, -1.0);
    EXPECT_EQ(lo.z, -4.0);
    EXPECT_EQ(hi.x, 5.0);
    EXPECT_EQ(hi.y, 9.0);
    EXPECT_EQ(hi.z, 7.0);
    EXPECT_EQ(b.PointCount(), 4u);
  }
}

TEST(ITINBuilderExecute, PointsWithoutAFinitePositionArePassedOver) {
  Build b;
  const std::vector<void*> good = b.Points(RandomPoints(200, 6, 0, 0, 10));
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<void*> bad = b.Points({{inf, 3}, {4, -inf}, {nan, 2}, {1, nan}});
  // One end of this breakline has no usable position. The build must still succeed and insert the
  // good end as an ordinary point.
  b.Constraint({good[0], bad[0]}, Kind(kTINConstraintBreakline));
  ASSERT_EQ(b.Run(), kOk);
  for (void* h : good) EXPECT_TRUE(b.Inserted(h));
  for (void* h : bad) EXPECT_FALSE(b.Inserted(h));
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

// -- Holes and outer boundaries -------------------------------------------------------------------------

// The frame with the hole (4,4) .. (6,6) around the point (5, 5.2).
struct HoleAroundAPoint {
  // The tests unpack this struct with structured bindings, which go by declaration order, so hole
  // must stay before inside.
  std::vector<void*> hole;
  void* inside;
  explicit HoleAroundAPoint(Build& b) {
    b.Points(Frame());
    hole = b.Points({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    inside = b.Points({{5, 5.2}})[0];
    b.Constraint(hole, Kind(kTINConstraintHole));
  }
};

TEST(ITINBuilderExecute, APointStrictlyInsideAHoleIsNotInsertedAndTheHoleIsEmpty) {
  Build b;
  const auto [hole, inside] = HoleAroundAPoint(b);
  ASSERT_EQ(b.Run(), kOk);
  EXPECT_FALSE(b.Inserted(inside));
  // Being left out and being marked are checked separately, because the mark outlives this build
  // and steers a later one without constraints.
  EXPECT_NE(b.tin.points->Core(inside)->flags & kTINPointExcluded, 0u);
  EXPECT_EQ(b.TrianglesWhere([](T_POINT2D c) { return c.x > 4 && c.x < 6 && c.y > 4 && c.y < 6; }), 0u);
  for (void* h : hole) EXPECT_TRUE(b.Inserted(h));
  // The modulo pairs the last corner with the first (3 with 0): the outline is given open and the
  // builder must close it.
  for (size_t k = 0; k < hole.size(); ++k)
    EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), hole[k], hole[(k + 1) % 4]));
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

TEST(ITINBuilderExecute, AnOuterBoundaryProtectsAPointFromOneHoleNotFromTwo) {
  // The point (5, 5.2) lies inside the outer boundary and both squares. The boundary makes up for
  // one hole, so with one hole the point is inserted, but the second hole tips the balance and it
  // is left out.
  for (const int holes : {1, 2}) {
    SCOPED_TRACE(holes);
    Build b;
    b.Points(Frame());
    const std::vector<void*> outer = b.Points({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    const std::vector<void*> hole = b.Points({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    const std::vector<void*> hole2 = b.Points({{4.5, 4.5}, {5.5, 4.5}, {5.5, 5.5}, {4.5, 5.5}});
    void* inside = b.Points({{5, 5.2}})[0];
    b.Constraint(outer, Kind(kTINConstraintOuter));
    b.Constraint(hole, Kind(kTINConstraintHole));
    if (holes == 2) b.Constraint(hole2, Kind(kTINConstraintHole));
    ASSERT_EQ(b.Run(), kOk);
    EXPECT_EQ(b.Inserted(inside), holes == 1);
    EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  }
}

TEST(ITINBuilderExecute, ExactlyThePointsStrictlyInsideAHoleAreExcluded) {
  Build b;
  const std::vector<void*> points = b.Points(RandomPoints(2000, 12, 0, 0, 10));
  std::vector<Xyz> star;
  // Radii of 3 and 1.5 take turns every 30 degrees, from (8, 5) to about (6.3, 5.75) and so on.
  // The notches between the tips make the outline concave, so a test against its box or convex
  // hull would exclude too many points.
  for (int k = 0; k < 12; ++k) {
    const double r = k % 2 == 0 ? 3.0 : 1.5, angle = k * M_PI / 6;
    star.push_back({5 + r * std::cos(angle), 5 + r * std::sin(angle)});
  }
  const std::vector<void*> hole = b.Points(star);
  b.Constraint(hole, Kind(kTINConstraintHole));
  ASSERT_EQ(b.Run(), kOk);
  Owned<Contara::IPtrList> polygon = PtrListOf(hole);
  uint32_t excluded = 0;
  for (void* h : points) {
    int32_t onBoundary = 0;
    // kOk alone also covers points on the outline, so onBoundary has to be 0 for a point to count
    // as strictly inside.
    const bool inside =
        b.tin.points->CheckPtInsidePgon(h, polygon.get(), &onBoundary) == kOk && onBoundary == 0;
    EXPECT_EQ((b.tin.points->Core(h)->flags & kTINPointExcluded) != 0, inside);
    EXPECT_EQ(b.Inserted(h), !inside);
    excluded += inside ? 1 : 0;
  }
  // Keeps the loop above from passing on a layout where hardly any point falls in the star.
  EXPECT_GT(excluded, 50u);
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

TEST(ITINBuilderExecute, NoTriangleRemainsOutsideTheOuterBoundary) {
  Build b;
  b.Points(Frame());
  // These push the hull well beyond the boundary, so there are outside triangles to remove.
  b.Points({{-5, -5}, {15, 12}, {-3, 14}, {12, -4}});
  // The corner (5, 6) cuts a notch into the top side. A spot such as (5, 8) is within the hull of
  // the outline but outside the outline itself, and no triangle may remain there.
  const std::vector<void*> outer = b.Points({{1, 1}, {9, 1}, {9.5, 9}, {5, 6}, {1, 9}});
  b.Constraint(outer, Kind(kTINConstraintOuter));
  ASSERT_EQ(b.Run(), kOk);
  // An empty TIN would satisfy the next check without proving anything.
  ASSERT_GT(b.Triangles(), 0u);
  Owned<Contara::IPtrList> polygon = PtrListOf(outer);
  EXPECT_EQ(b.TrianglesWhere([&](T_POINT2D c) {
    return b.tin.points->CheckPtInsidePgonEx(&c, polygon.get(), nullptr) != kOk;
  }),
            0u);
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

// Holes and outer boundaries in the square [0, 10]^2 with data points on their outlines (on an edge,
// at a corner, where two outlines meet): whatever points a triangle uses, none is left inside a hole
// or outside every outer boundary. A point on a hole's edge used to keep every hole triangle at it.
TEST(ITINBuilderExecute, PointsOnHoleAndBoundaryOutlinesLeaveNoTriangleInsideAHole) {
  const auto square = [](double x0, double y0, double x1, double y1) {
    return std::vector<Xyz>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const uint32_t hole = Kind(kTINConstraintHole), outer = Kind(kTINConstraintOuter);
  struct Polygon {
    uint32_t kind;
    std::vector<Xyz> corners;
  };
  struct Case {
    const char* name;
    std::vector<Polygon> polygons;
    // Plain data points that belong to no constraint. Some, such as (4, 4) in the second case,
    // coincide with a corner, so duplicates are covered too.
    std::vector<Xyz> onOutlines;
    // The area left of the square's 100. A lone 2 by 2 hole leaves 96; a hole within a 6 by 6 hole
    // takes nothing more, 100 - 36 = 64; two holes side by side leave 100 - 4 - 4 = 92. An 8 by 8
    // outer boundary with a hole leaves 64 - 4 = 60, and a 2 by 2 outer boundary inside a hole
    // keeps just its own 4.
    double area;
  } cases[] = {
      {"PointOnAnEdge", {{hole, square(4, 4, 6, 6)}}, {{5, 4}}, 96},
      {"PointsOnEveryEdgeAndAtCorners", {{hole, square(4, 4, 6, 6)}}, {{5, 4}, {6, 5}, {5, 6}, {4, 5}, {4, 4}, {6, 6}}, 96},
      {"HoleInsideAHole", {{hole, square(2, 2, 8, 8)}, {hole, square(4, 4, 6, 6)}}, {{5, 4}, {2, 5}, {5, 8}, {4, 6}}, 64},
      {"HolesSideBySide", {{hole, square(2, 2, 4, 4)}, {hole, square(4, 2, 6, 4)}}, {{4, 3}, {3, 2}, {5, 4}}, 92},
      {"HoleInsideAnOuterBoundary", {{outer, square(1, 1, 9, 9)}, {hole, square(4, 4, 6, 6)}}, {{5, 4}, {1, 5}, {6, 5}}, 60},
      {"OuterBoundaryInsideAHole", {{hole, square(2, 2, 8, 8)}, {outer, square(4, 4, 6, 6)}}, {{5, 4}, {2, 5}, {4, 4}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    b.Points(Frame());
    for (const Polygon& polygon : c.polygons) b.Constraint(b.Points(polygon.corners), polygon.kind);
    b.Points(c.onOutlines);
    ASSERT_EQ(b.Run(), kOk);
    // The area catches both kinds of error: a triangle left in a hole makes it too large, and one
    // wrongly removed makes it too small.
    EXPECT_DOUBLE_EQ(TinArea(b.tin.trgs.get()), c.area);
    EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  }
}

// -- Breaklines
// ----------------------------------------------------------------------------------------------

TEST(ITINBuilderExecute, BreaklinesThroughVerticesBecomeConstraintPieces) {
  struct Case {
    const char* name;
    bool viaVertex;  // (5,0) comes from an earlier breakline, else from the polyline itself
  } cases[] = {{"ThroughAConstraintVertex", true}, {"ThreeCollinearPoints", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    b.Points({{-10, -10}, {20, -10}, {20, 10}, {-10, 10}, {3, 4}, {7, -5}, {12, 3}});
    const std::vector<void*> line = b.Points({{0, 0}, {5, 0}, {10, 0}});
    if (c.viaVertex) {
      const std::vector<void*> cross = b.Points({{5, 6}});
      // Added first, so that (5, 0) is already a constraint vertex when the long breakline from
      // (0, 0) to (10, 0) passes through it.
      b.Constraint({line[1], cross[0]}, Kind(kTINConstraintBreakline));
      b.Constraint({line[0], line[2]}, Kind(kTINConstraintBreakline));
    } else {
      b.Constraint(line, Kind(kTINConstraintBreakline));
    }
    ASSERT_EQ(b.Run(), kOk);
    EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), line[0], line[1]));
    EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), line[1], line[2]));
    // An undivided edge would lie on top of the two pieces, so it must not exist.
    EXPECT_EQ(EdgeBetween(b.tin.edges.get(), line[0], line[2]), nullptr);
    EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  }
}

TEST(ITINBuilderExecute, ACrossingBreaklineIsSkippedATJunctionIsForced) {
  // Both second lines start at (5, 0.5) and run up to the first line at y = 5. Going on to (5, 10)
  // crosses it where there is no vertex, so the later line gives way and the first stays whole.
  // Ending at (5, 5) puts a vertex on the first line, which is then split there into two
  // constraint pieces.
  struct Case {
    const char* name;
    Xyz end;
    bool forced;
  } cases[] = {{"Crossing", {5, 10}, false}, {"TJunction", {5, 5}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    b.Points(Frame());
    const std::vector<void*> first = b.Points({{0.5, 5}, {9.5, 5}});
    const std::vector<void*> second = b.Points({{5, 0.5}, c.end});
    b.Constraint(first, Kind(kTINConstraintBreakline));
    b.Constraint(second, Kind(kTINConstraintBreakline));
    ASSERT_EQ(b.Run(), kOk);
    EXPECT_EQ(IsConstraintBetween(b.tin.edges.get(), second[0], second[1]), c.forced);
    if (c.forced) {
      EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), first[0], second[1]));
      EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), second[1], first[1]));
    } else {
      EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), first[0], first[1]));
    }
    EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  }
}

// A breakline that runs through the vertex of an earlier one and then crosses another is skipped whole:
// its first piece, up to the vertex, is no constraint either, and the TIN is Delaunay around it again.
TEST(ITINBuilderExecute, ABreaklineSkippedAfterAVertexOnItLeavesNoPiece) {
  Build b;
  b.Points(Frame());
  const std::vector<void*> before = b.Points({{3, 5}, {3, 9}});
  const std::vector<void*> crossed = b.Points({{6, 1}, {6, 9}});
  // Runs through the vertex (3, 5), then meets the breakline x = 6 at (6, 5), where no vertex
  // exists.
  const std::vector<void*> skipped = b.Points({{0.5, 5}, {9.5, 5}});
  b.Constraint(before, Kind(kTINConstraintBreakline));
  b.Constraint(crossed, Kind(kTINConstraintBreakline));
  b.Constraint(skipped, Kind(kTINConstraintBreakline));
  ASSERT_EQ(b.Run(), kOk);
  // The segment counts once, although its first piece had already been reached when it was given
  // up.
  EXPECT_EQ(b.builder->SkippedSegments(), 1u);
  EXPECT_NE(b.diag & kTINBuildSegmentsSkipped, 0u);
  EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), before[0], before[1]));
  EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), crossed[0], crossed[1]));
  EXPECT_FALSE(IsConstraintBetween(b.tin.edges.get(), skipped[0], before[0]));
  uint32_t constraints = 0;
  for (void* e : HandlesOf(b.tin.edges.get())) constraints += (b.tin.edges->Core(e)->flags & kTINConstraintEdge) != 0;
  // Counting flagged edges over the whole list also finds a leftover constraint mark that the
  // check between two known points would miss.
  EXPECT_EQ(constraints, 2u);
  EXPECT_TRUE(b.Inserted(skipped[0]) && b.Inserted(skipped[1])); // its points stay in the TIN
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

TEST(ITINBuilderExecute, RandomPointsWithBreaklinesMakeAConstrainedDelaunayTin) {
  Build b;
  b.Points(RandomPoints(3000, 31, 0, 0, 100));
  std::vector<std::pair<void*, void*>> lines;
  for (int k = 0; k < 20; ++k) {
    // Each line rises by 1.5 while the next one starts 4.9 higher, so no two lines cross and every
    // one of them can be forced. Closer spacing would make some of them be skipped.
    const double y = 2.345 + k * 4.9;
    const std::vector<void*> ends = b.Points({{3.0 + k, y, 1}, {97.0 - 2 * k, y + 1.5, 2}});
    b.Constraint(ends, Kind(kTINConstraintBreakline));
    lines.emplace_back(ends[0], ends[1]);
  }
  ASSERT_EQ(b.Run(), kOk);
  for (const auto& [a, z] : lines) EXPECT_TRUE(IsConstraintBetween(b.tin.edges.get(), a, z));
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
}

// -- Callbacks --------------------------------------------------------------------------------------------

struct Calls {
  std::vector<uint32_t> kinds;
  std::vector<uint32_t> percents;
  uint32_t points = 0;
  uint32_t startCount = 0;
  // Any nonzero answer lets the build go on, and 0 cancels it.
  int32_t answer = 1;
  // No callback kind has this value, so nothing is cancelled unless a test sets it.
  uint32_t cancelKind = 99;
};

// One procedure serves all kinds. It finds its record through the user pointer given to
// SetCallback, and reads only the part of data that belongs to the reported kind.
int32_t RecordCall(ITINBuilder*, TTINBuilderCBData* d) {
  auto& calls = *static_cast<Calls*>(d->user);
  calls.kinds.push_back(d->kind);
  if (d->kind == kTINBuildInsertion) calls.percents.push_back(d->data.insertion.percent);
  if (d->kind == kTINBuildPoint) ++calls.points;
  if (d->kind == kTINBuildStart) calls.startCount = d->data.start.handleCount;
  return d->kind == calls.cancelKind ? 0 : calls.answer;
}

TEST(ITINBuilderCallbacks, ReportProgressConstraintsStartAndEveryUnmarkedPoint) {
  Build b;
  const std::vector<void*> p = b.Points(RandomPoints(2500, 4, 0, 0, 10));
  b.Constraint({p[0], p[1]}, Kind(kTINConstraintBreakline));
  b.Constraint({p[2], p[3]}, 0);  // inactive
  Calls calls;
  for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(b.builder->SetCallback(k, &RecordCall, &calls), kOk);
  ASSERT_EQ(b.Run(), kOk);
  // The set holds two constraints, and the inactive one is reported as well.
  EXPECT_EQ(std::count(calls.kinds.begin(), calls.kinds.end(), kTINBuildConstraints), 2);
  // The three extra handles are the enclosing points, which are in the list by the time the start
  // is reported.
  EXPECT_EQ(calls.startCount, 2500u + 3);
  EXPECT_EQ(calls.points, 2500u - 2);  // the breakline's points are already in
  ASSERT_FALSE(calls.percents.empty());
  EXPECT_EQ(calls.percents.back(), 100u);
  // Equal neighbours are allowed: progress may repeat a percentage but must not fall back.
  EXPECT_TRUE(std::is_sorted(calls.percents.begin(), calls.percents.end()));
  TTINBuilderCallback proc = nullptr;
  void* user = nullptr;
  EXPECT_EQ(b.builder->GetCallback(3, &proc, &user), kOk);
  EXPECT_EQ(proc, &RecordCall);
  EXPECT_EQ(user, &calls);
  // Kinds run from 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(b.builder->GetCallback(4, &proc, &user), kInvalidArg);
  EXPECT_EQ(b.builder->GetCallback(0, nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(b.builder->SetCallback(4, &RecordCall, nullptr), kInvalidArg);
}

TEST(ITINBuilderCallbacks, ACancelClearsTheListsAndRemovesTheEnclosingPoints) {
  for (const uint32_t kind : {kTINBuildStart, kTINBuildInsertion, kTINBuildPoint, kTINBuildConstraints}) {
    SCOPED_TRACE(kind);
    Build b;
    const std::vector<void*> p = b.Points(RandomPoints(200, 4));
    // Without a constraint in the set, the pass that cancels from the constraints callback would
    // have nothing to trigger it.
    b.Constraint({p[0], p[1]}, Kind(kTINConstraintBreakline));
    Calls calls;
    calls.cancelKind = kind;
    b.builder->SetCallback(kind, &RecordCall, &calls);
    // A cancel gives kNo, which callers can tell from the kFailed of a build that could not start.
    EXPECT_EQ(b.Run(), kNo);
    EXPECT_EQ(b.Triangles(), 0u);
    uint32_t edges = 9;
    b.tin.edges->GetCount(&edges);
    EXPECT_EQ(edges, 0u);
    EXPECT_EQ(b.PointCount(), 200u);
    // The edges are gone, so a point that still counted some would refer to deleted ones.
    for (void* h : p) EXPECT_EQ(b.tin.points->Core(h)->edgeCount, 0u);
  }
}

TEST(ITINBuilderExecute, WithoutConstraintsPointsMarkedByAnEarlierBuildStayOut) {
  Build b;
  const auto [hole, inside] = HoleAroundAPoint(b);
  ASSERT_EQ(b.Run(), kOk);
  // The marks are flags on the points and survive the first build. With no set, nothing resets
  // them, so only the frame's points are used here.
  ASSERT_EQ(b.Run(false), kOk);
  EXPECT_FALSE(b.Inserted(inside));
  for (void* h : hole) EXPECT_FALSE(b.Inserted(h));  // constraint vertices of the first build
  EXPECT_TRUE(ValidateTin(b.tin.trgs.get()));
  // A build with the set again resets the marks.
  ASSERT_EQ(b.Run(), kOk);
  for (void* h : hole) EXPECT_TRUE(b.Inserted(h));
}

// -- Configuration and output
// --------------------------------------------------------------------------------

TEST(ITINBuilder, OptionsListsAndHolder) {
  Owned<ITINBuilderImp> builder(new ITINBuilderImp());
  EXPECT_EQ(builder->CheckOption(1), kOk);
  // Options are bits, and a check for several asks for all of them. Bit 1 is on from the start but
  // bit 2 is not, so 3 fails. Setting 6 turns on 2 and 4, after which 7 holds.
  EXPECT_EQ(builder->CheckOption(3), kNo);
  builder->SetOption(6, 1);
  EXPECT_EQ(builder->CheckOption(7), kOk);
  builder->SetOption(1, 0);
  EXPECT_EQ(builder->CheckOption(1), kNo);
  uint32_t diag = 0;
  EXPECT_EQ(builder->Execute(nullptr, &diag), kFailed);
  EXPECT_EQ(diag, kTINBuildTooFewPoints);
  Owned<ITINPointsImp> points(new ITINPointsImp());
  AddPoints(points.get(), RandomPoints(50, 1));
  ASSERT_EQ(builder->SetPoints(points.get()), kOk);
  ASSERT_EQ(builder->Execute(nullptr, &diag), kOk);
  ITINHolder* holder = nullptr;
  ASSERT_EQ(builder->GetTINHolder(&holder), kOk);
  EXPECT_EQ(holder->CheckValid(), kOk);
  TTINHolderLists lists{};
  lists.size = sizeof lists;
  holder->GetLists(&lists);
  EXPECT_TRUE(ValidateTin(lists.trgs));
  // The lists go back to the holder while it still exists, so this comes before it is freed.
  holder->WeDoneWithLists(&lists);
  Fundal::StdClassFree(holder);
  ITINPoints* got = nullptr;
  EXPECT_EQ(builder->GetPoints(&got), kOk);
  EXPECT_EQ(got, points.get());
  // GetPoints hands out a reference that the caller has to give back.
  got->Release();
  EXPECT_EQ(builder->GetTINHolder(nullptr), kInvalidArg);
  EXPECT_EQ(builder->DebugExportToDXF(nullptr), kInvalidArg);
}

TEST(ITINBuilderPtsPartialSortProc, OrdersByRowThenColumnOfA50By50Grid) {
  Build b;
  const std::vector<void*> p = b.Points({{0, 0}, {100, 0}, {0, 100}, {99.5, 0.5}, {1, 99}});
  // The comparison takes its grid from the box of the last build, so a build has to come first.
  ASSERT_EQ(b.Run(false), kOk);  // the build's box is (0,0) .. (100,100)
  void* const builder = b.builder.get();
  EXPECT_EQ(ITINBuilderImp::PtsPartialSortProc(p[0], p[1], builder), -1);
  EXPECT_EQ(ITINBuilderImp::PtsPartialSortProc(p[2], p[1], builder), 1);
  // Cells are 2 wide, so x = 100 would fall in column 50 and is held to the last one, 49, where
  // 99.5 also lands. The order is partial: points in one cell compare equal.
  EXPECT_EQ(ITINBuilderImp::PtsPartialSortProc(p[1], p[3], builder), 0);  // both in the last column of row 0
  // The same at the top: y = 100 is held to row 49, which holds y = 99 too, and both points are in
  // column 0.
  EXPECT_EQ(ITINBuilderImp::PtsPartialSortProc(p[4], p[2], builder), 0);
}

TEST(ITINBuilderDebugExportToDXF, WritesPointsEdgesAndTriangles) {
  Build b;
  b.Points({{0, 0}, {3, 0}, {1, 2}});
  ASSERT_EQ(b.Run(false), kOk);
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("builder.dxf");
  void* dxf = nullptr;
  // The DXF calls report success as nonzero, unlike the result codes used elsewhere here.
  ASSERT_NE(Toolra::DXFCreate(path.c_str(), &dxf), 0);
  EXPECT_EQ(b.builder->DebugExportToDXF(dxf), kOk);
  // Closed before the file is read back, so that everything written has reached it.
  ASSERT_NE(Toolra::DXFClose(dxf), 0);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  for (const char* layer : {"BASE_POINTS", "EDGES", "TRIANGLES"})
    EXPECT_NE(text.str().find(layer), std::string::npos);
}

} // namespace
} // namespace Trimesa::testing
