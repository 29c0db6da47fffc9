/*
 * Checks the cutting of polygons into ears inside a TIN, first for single rings and then for an
 * outer ring with holes. A Canvas supplies the TIN, a ring is added to its points, and the
 * triangulator gets points, triangles and polygon before Execute; the ears come back as handles of
 * triangles in that same TIN. Coverage is shown by numbers: a ring of n vertices gives n - 2 ears,
 * and their signed areas add up to the area of the ring. The seed hook outlives the triangulators,
 * so the test that sets it also takes it away.
 */
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINMultiPolyTriangulatorImp.h"
#include "Trimesa/ITINPolyTriangulatorImp.h"
#include "Trimesa/TINRandom.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// A TIN of one big triangle around [-10, 10]^2, into which polygons are triangulated.
struct Canvas {
  TinLists tin = MakeTinLists();
  // The hash ranges span only the square where the polygons lie, not the corners of the big
  // triangle. The triangle is wide enough for that square: at y = 10 it still reaches 45 to each
  // side.
  Canvas() {
    const Fundal::T_POINT2D lo{-10, -10}, hi{10, 10};
    tin.trgs->SetHashRanges(&lo, &hi);
    const std::vector<void*> e = AddPoints(tin.points.get(), {{-100, -100}, {100, -100}, {0, 100}});
    tin.trgs->AddTrgBy3P(e[0], e[1], e[2], nullptr);
  }
  // Puts the points into the point list only; they are no vertices of the TIN until a triangulator
  // or InsertAndOptimize inserts them.
  std::vector<void*> Points(const std::vector<Xyz>& xyz) { return AddPoints(tin.points.get(), xyz); }
  // The areas are signed, positive for counter-clockwise corners. A triangle stored the wrong way
  // round lowers the sum instead of hiding in it.
  double Area(const std::vector<void*>& ears) {
    double sum = 0;
    for (void* t : ears) {
      const TTINCoreTrgData& trg = *tin.trgs->Core(t);
      const TTINCorePointData *a = tin.points->Core(trg.pts[0]), *b = tin.points->Core(trg.pts[1]),
                              *c = tin.points->Core(trg.pts[2]);
      sum += 0.5 * ((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x));
    }
    return sum;
  }
};

// The absolute value makes the direction of the ring irrelevant, and the modulo closes it from the
// last vertex to the first. For (0,0), (4,0), (1,3) twice the area is 12, so the answer is 6.
double ShoelaceArea(const std::vector<Xyz>& ring) {
  double twice = 0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const Xyz &a = ring[k], &b = ring[(k + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// Runs a polygon triangulator over `ring` added to the canvas; answers its code and the ears.
std::pair<int32_t, std::vector<void*>> Triangulate(Canvas& canvas, const std::vector<Xyz>& ring) {
  // The triangulator is declared after the two lists and thus destroyed before them. The ears are
  // handles into the canvas, so they are usable only while the canvas lives.
  Owned<Contara::IPtrList> polygon = PtrListOf(canvas.Points(ring));
  Owned<Contara::IPtrList> ears = MakePtrList();
  ITINPolyTriangulatorImp triangulator;
  triangulator.SetPoints(canvas.tin.points.get());
  triangulator.SetTriangles(canvas.tin.trgs.get());
  triangulator.SetPoly(polygon.get());
  const int32_t result = triangulator.Execute(ears.get());
  return {result, PointersOf(ears.get())};
}

struct RingCase {
  const char* name;
  std::vector<Xyz> ring;
  // The number of vertices less two for a proper ring, 0 where nothing can be cut.
  size_t ears;
};

TEST(ITINPolyTriangulatorExecute, EarsCoverThePolygon) {
  // The cases take both directions, a vertex in the middle of a straight side, which still counts
  // towards the ears (5 - 2 = 3), and an inward corner at (3,1.5).
  const RingCase cases[] = {
      {"TriangleCounterClockwise", {{0, 0}, {4, 0}, {1, 3}}, 1},
      {"TriangleClockwise", {{0, 0}, {1, 3}, {4, 0}}, 1},
      {"ConvexQuadrilateral", {{0, 0}, {5, 0}, {6, 4}, {-1, 3}}, 2},
      {"CollinearRun", {{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}}, 3},
      {"Concave", {{0, 0}, {6, 0}, {6, 5}, {3, 1.5}, {0, 5}}, 3},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a canvas of its own, because a run leaves its points and forced edges in the
    // TIN.
    Canvas canvas;
    const auto [result, ears] = Triangulate(canvas, c.ring);
    ASSERT_EQ(result, kOk);
    EXPECT_EQ(ears.size(), c.ears);
    // Ears are stored counter-clockwise like every triangle, and none is flat.
    for (void* t : ears) EXPECT_GT(canvas.Area({t}), 0.0);
    // Since each ear has a positive area, an overlap would make the sum too large and a gap too
    // small. The tolerance only takes up rounding.
    EXPECT_NEAR(canvas.Area(ears), ShoelaceArea(c.ring), 1e-9);
    // The Delaunay check is off because the sides of the ears are forced into the TIN and need not
    // meet that condition.
    EXPECT_TRUE(ValidateTin(canvas.tin.trgs.get(), {.delaunay = false}));
  }
}

TEST(ITINPolyTriangulatorExecute, SeededStarPolygonsAreCoveredByTheirEars) {
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> radius(2, 8), jitter(-0.3, 0.3);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // The rings grow from 5 vertices to 26 in steps of three.
    const int n = 5 + round * 3;
    std::vector<Xyz> ring;
    for (int k = 0; k < n; ++k) {
      // The jitter keeps vertex k between 0.2 and 0.8 of its own sector. The angles therefore
      // always rise and the ring cannot cross itself, however much the radii differ.
      const double angle = 2 * M_PI * (k + 0.5 + jitter(random)) / n, r = radius(random);
      ring.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    Canvas canvas;
    const auto [result, ears] = Triangulate(canvas, ring);
    ASSERT_EQ(result, kOk);
    EXPECT_EQ(ears.size(), size_t(n - 2));
    EXPECT_NEAR(canvas.Area(ears), ShoelaceArea(ring), 1e-9);
    EXPECT_TRUE(ValidateTin(canvas.tin.trgs.get(), {.delaunay = false}));
  }
}

// Counts over the whole program run and is never set back, so the test below expects the total.
uint32_t seeds = 0;
uint64_t CountingSeed() {
  ++seeds;
  return 99;
}

TEST(ITINPolyTriangulatorExecute, EveryRunSeedsTheGeneratorFromItsSourceAndRepeats) {
  SetTINSeedHook(&CountingSeed);
  const std::vector<Xyz> ring = {{0, 0}, {5, 0}, {7, 2}, {5, 5}, {0, 4}, {-2, 2}};
  Canvas first, second;
  const auto [r1, ears1] = Triangulate(first, ring);
  const auto [r2, ears2] = Triangulate(second, ring);
  // The hook is removed before the first check, so that a failing assertion cannot leave it set
  // for later tests.
  SetTINSeedHook(nullptr);
  EXPECT_EQ(seeds, 2u);
  ASSERT_EQ(r1, kOk);
  ASSERT_EQ(r2, kOk);
  // The same seed cuts the same ears.
  ASSERT_EQ(ears1.size(), ears2.size());
  // The handles belong to two different TINs and cannot be compared, so the areas are, pair by
  // pair in the order of cutting.
  for (size_t k = 0; k < ears1.size(); ++k) EXPECT_DOUBLE_EQ(first.Area({ears1[k]}), second.Area({ears2[k]}));
}

TEST(ITINPolyTriangulatorExecute, DegeneratePolygonsAddNothing) {
  const RingCase cases[] = {
      {"TwoPoints", {{0, 0}, {3, 1}}, 0},
      {"AllCollinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},  // no ear is ever accepted
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    const auto [result, ears] = Triangulate(canvas, c.ring);
    // Having nothing to cut is a success, not an error: the answer is kOk and the TIN keeps just
    // its first triangle.
    EXPECT_EQ(result, kOk);
    EXPECT_TRUE(ears.empty());
    EXPECT_EQ(TriangleCount(canvas.tin.trgs.get()), 1u);
  }
}

TEST(ITINPolyTriangulatorExecute, AnEarOutsideTheTinAnswersNo) {
  Canvas canvas;
  // The vertex (500,0) lies outside the big triangle, so it cannot be inserted into the TIN.
  const auto [result, ears] = Triangulate(canvas, {{0, 0}, {500, 0}, {0, 5}});
  EXPECT_EQ(result, kNo);
  EXPECT_TRUE(ears.empty());
}

TEST(ITINPolyTriangulatorAddThisTrg, AnEarOfExistingVerticesIsForcedToo) {
  Canvas canvas;
  const std::vector<void*> p = canvas.Points({{0, 0}, {0, 4}, {4, 0}, {1, 1}});
  // All four points become vertices first, so the triangulator has nothing to insert and only has
  // to force the sides.
  InsertAndOptimize(canvas.tin.trgs.get(), p, 1);
  ITINPolyTriangulatorImp triangulator;
  triangulator.SetPoints(canvas.tin.points.get());
  triangulator.SetTriangles(canvas.tin.trgs.get());
  Owned<Contara::IPtrList> ears = MakePtrList();
  // (1,1) lies inside the first ear: its sides are forced but it is no triangle.
  void* const holding[3] = {p[0], p[1], p[2]};
  EXPECT_EQ(triangulator.AddThisTrg(holding, ears.get()), kOk);
  EXPECT_TRUE(PointersOf(ears.get()).empty());
  // This triangle has no vertex inside and is answered as an ear. Its corners are passed
  // clockwise, which the call accepts.
  void* const ear[3] = {p[0], p[1], p[3]};
  EXPECT_EQ(triangulator.AddThisTrg(ear, ears.get()), kOk);
  ASSERT_EQ(PointersOf(ears.get()).size(), 1u);
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(IsConstraintBetween(canvas.tin.edges.get(), ear[k], ear[(k + 1) % 3]));
  EXPECT_TRUE(ValidateTin(canvas.tin.trgs.get()));
  EXPECT_EQ(triangulator.AddThisTrg(nullptr, ears.get()), kInvalidArg);
}

TEST(ITINPolyTriangulator, OrderIsAVoteOfTurnsAndConfigurationIsCounted) {
  Canvas canvas;
  ITINPolyTriangulatorImp triangulator;
  // Nothing has been set yet, neither points nor polygon, and the run fails before it uses the
  // null list of ears.
  EXPECT_EQ(triangulator.Execute(nullptr), kFailed);
  triangulator.SetPoints(canvas.tin.points.get());
  // Counter-clockwise by area, but most of its turns go right: the vote says clockwise.
  Owned<Contara::IPtrList> zigzag =
      PtrListOf(canvas.Points({{0, 0}, {10, 0}, {10, 10}, {8, 9}, {6, 10}, {4, 9}, {2, 10}, {0, 9}}));
  uint32_t order = 9;
  // Only the corners at (8,9) and (4,9) turn right; the other six turn left.
  ASSERT_EQ(triangulator.CheckPolyOrder(zigzag.get(), &order), kOk);
  EXPECT_EQ(order, 1u);
  // The square goes up its left side first, so all its corners turn right, and the answer is 0.
  Owned<Contara::IPtrList> square = PtrListOf(canvas.Points({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  ASSERT_EQ(triangulator.CheckPolyOrder(square.get(), &order), kOk);
  EXPECT_EQ(order, 0u);
  // Three points in a line turn neither way, and the answer is then 1.
  Owned<Contara::IPtrList> flat = PtrListOf(canvas.Points({{0, 0}, {1, 0}, {2, 0}}));
  ASSERT_EQ(triangulator.CheckPolyOrder(flat.get(), &order), kOk);
  EXPECT_EQ(order, 1u);
  // The count is taken before SetPoly, as the base for the checks below: the triangulator holds
  // one reference of its own while the polygon is set and gives it back when null is set.
  const int32_t references = square->GetRefCount();
  triangulator.SetPoly(square.get());
  EXPECT_EQ(square->GetRefCount(), references + 1);
  Contara::IPtrList* held = nullptr;
  EXPECT_EQ(triangulator.GetPoly(&held), kOk);
  EXPECT_EQ(held, square.get());
  // GetPoly hands out a reference that the caller must release; without this the last count would
  // be one too high.
  held->Release();
  triangulator.SetPoly(nullptr);
  EXPECT_EQ(square->GetRefCount(), references);
}

// -- Polygons with holes
// -------------------------------------------------------------------------------------

std::pair<int32_t, std::vector<void*>> TriangulateWithHoles(Canvas& canvas,
                                                            const std::vector<std::vector<Xyz>>& rings) {
  ITINMultiPolyTriangulatorImp triangulator;
  triangulator.SetPoints(canvas.tin.points.get());
  triangulator.SetTriangles(canvas.tin.trgs.get());
  // The first ring is the outer polygon and the later ones are holes. Each list leaves its scope
  // at the end of a turn, so the triangulator has to hold its own reference until Execute.
  for (const std::vector<Xyz>& ring : rings) {
    Owned<Contara::IPtrList> polygon = PtrListOf(canvas.Points(ring));
    triangulator.AddPoly(polygon.get(), nullptr);
  }
  Owned<Contara::IPtrList> ears = MakePtrList();
  const int32_t result = triangulator.Execute(0, ears.get());
  return {result, PointersOf(ears.get())};
}

const std::vector<Xyz> kOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Runs counter-clockwise like the outer ring and has the area 4 * 4 = 16.
const std::vector<Xyz> kHole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};

TEST(ITINMultiPolyTriangulatorExecute, ASquareWithASquareHoleIsCoveredOutsideTheHole) {
  for (const bool holeClockwise : {false, true}) {
    SCOPED_TRACE(holeClockwise);
    std::vector<Xyz> hole = kHole;
    if (holeClockwise) std::reverse(hole.begin(), hole.end());
    Canvas canvas;
    const auto [result, ears] = TriangulateWithHoles(canvas, {kOuter, hole});
    ASSERT_EQ(result, kOk);
    // The bridge joins both rings into one of 4 + 4 + 2 = 10 vertices, as two of them are passed
    // twice, and 10 - 2 = 8.
    EXPECT_EQ(ears.size(), 8u);
    EXPECT_NEAR(canvas.Area(ears), 100.0 - 16.0, 1e-9);
    EXPECT_TRUE(ValidateTin(canvas.tin.trgs.get(), {.delaunay = false}));
  }
}

TEST(ITINMultiPolyTriangulatorExecute, OnlyAnOuterPolygonIsTriangulatedAsTheSingleTriangulatorDoes) {
  // This ring can be cut in only one way, along the lines from (3,1.5) to (0,0) and to (6,0). The
  // random choices of the two runs therefore cannot lead to different ears.
  const std::vector<Xyz> ring = {{0, 0}, {6, 0}, {6, 5}, {3, 1.5}, {0, 5}};
  Canvas single, multi;
  const auto [r1, ears1] = Triangulate(single, ring);
  const auto [r2, ears2] = TriangulateWithHoles(multi, {ring});
  ASSERT_EQ(r1, kOk);
  ASSERT_EQ(r2, kOk);
  // Describes each ear by the coordinates of its corners, since the handles differ between the
  // canvases. The sets leave out the order of the ears and the corner each one starts with.
  const auto corners = [](Canvas& c, const std::vector<void*>& ears) {
    std::set<std::set<std::pair<double, double>>> out;
    for (void* t : ears) {
      std::set<std::pair<double, double>> tri;
      for (void* p : c.tin.trgs->Core(t)->pts)
        tri.insert({c.tin.points->Core(p)->x, c.tin.points->Core(p)->y});
      out.insert(tri);
    }
    return out;
  };
  EXPECT_EQ(corners(single, ears1), corners(multi, ears2));
}

TEST(ITINMultiPolyTriangulatorBuildPolysUnion, BridgesTheHoleThereAndBack) {
  Canvas canvas;
  ITINMultiPolyTriangulatorImp triangulator;
  triangulator.SetPoints(canvas.tin.points.get());
  const std::vector<void*> outer = canvas.Points(kOuter), hole = canvas.Points(kHole);
  Owned<Contara::IPtrList> o = PtrListOf(outer), h = PtrListOf(hole);
  triangulator.AddPoly(o.get(), nullptr);
  triangulator.AddPoly(h.get(), nullptr);
  Contara::IPtrList* united = nullptr;
  // The union needs only the points; no triangles are set here. The list belongs to the caller,
  // who frees it once the handles are copied.
  ASSERT_EQ(triangulator.BuildPolysUnion(&united), kOk);
  const std::vector<void*> u = PointersOf(united);
  Fundal::StdClassFree(united);
  ASSERT_EQ(u.size(), 10u);
  // U[i], then the clockwise hole from H[j] round to H[j], then U[i] again.
  EXPECT_EQ(u[0], outer[0]);
  EXPECT_EQ(u[1], u[5]);
  EXPECT_EQ(u[6], outer[0]);
  const std::vector<void*> clockwise = {hole[0], hole[3], hole[2], hole[1]};
  // The test leaves open which vertex of the hole the bridge reaches and reads it from the result.
  // If u[1] is hole[3], j is 1 and the round must go on with hole[2], hole[1] and hole[0].
  const size_t j = std::find(clockwise.begin(), clockwise.end(), u[1]) - clockwise.begin();
  ASSERT_LT(j, 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(u[1 + k], clockwise[(j + k) % 4]);
  EXPECT_EQ(std::vector<void*>(u.begin() + 7, u.end()), std::vector<void*>(outer.begin() + 1, outer.end()));
}

TEST(ITINMultiPolyTriangulator, PolygonTableRules) {
  Canvas canvas;
  ITINMultiPolyTriangulatorImp triangulator;
  EXPECT_EQ(triangulator.Execute(0, nullptr), kFailed);
  triangulator.SetPoints(canvas.tin.points.get());
  triangulator.SetTriangles(canvas.tin.trgs.get());
  Owned<Contara::IPtrList> a = PtrListOf(canvas.Points(kOuter)),
                           b = PtrListOf(canvas.Points({{3, 3}, {7, 3}})),
                           c = PtrListOf(canvas.Points(kHole));
  triangulator.AddPoly(a.get(), nullptr);
  triangulator.AddPoly(b.get(), nullptr);
  // A hole of two vertices stops the run before anything is built.
  EXPECT_EQ(triangulator.Execute(0, nullptr), kFailed);
  EXPECT_EQ(TriangleCount(canvas.tin.trgs.get()), 1u);
  triangulator.AddPoly(c.get(), nullptr);
  // Setting null removes the entry, and the later ones move up: a, b, c becomes b, c. That is why
  // index 0 gives b below and index 2 is out of range.
  ASSERT_EQ(triangulator.SetPoly(0, nullptr), kOk);
  uint32_t count = 0;
  triangulator.GetPolyCount(&count);
  EXPECT_EQ(count, 2u);
  Contara::IPtrList* first = nullptr;
  ASSERT_EQ(triangulator.GetPoly(0, &first), kOk);
  EXPECT_EQ(first, b.get());
  first->Release();
  EXPECT_EQ(triangulator.GetPoly(2, &first), kInvalidArg);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(triangulator.DelPoly(2), kInvalidArg);
  EXPECT_EQ(triangulator.SetPoly(5, a.get()), kInvalidArg);
  triangulator.ClearPolys();
  // The same polygon may be added again and again; each entry takes a place in the table.
  for (uint32_t k = 0; k < ITINMultiPolyTriangulatorImp::kMaxPolys; ++k)
    ASSERT_EQ(triangulator.AddPoly(a.get(), nullptr), kOk);
  uint32_t index = 0;
  // The table has a fixed limit, and one polygon more is answered like a lack of memory, with the
  // index set to kTINNoIndex.
  EXPECT_EQ(triangulator.AddPoly(a.get(), &index), kOutOfMemory);
  EXPECT_EQ(index, kTINNoIndex);
}

} // namespace
} // namespace Trimesa::testing
