#include "Trigal/TrxPolyTriangulator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "TrxEarCutReference.h"
#include "TrxRingFixtures.h"

namespace Trigal {
namespace {

using Fundal::T_POINT2D;
using Trg = std::vector<uintptr_t>;

// Runs the triangulator on a ring (each point's index as its value unless `ids` is given) and
// collects the triangles; the result list is always freed here.
struct Outcome {
  int32_t code;
  bool hasList;
  std::vector<Trg> triangles;
};

// Execute's answer with the triangles of its result list, which is freed here.
Outcome ExecuteAndTake(TPolyTriangulator& triangulator, unsigned order) {
  Contara::IRecList* result = nullptr;
  Outcome out{triangulator.Execute(&result, order), result != nullptr, {}};
  uint32_t count = 0;
  if (result != nullptr) result->GetCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    TPolyTriangulatorTrg trg{};
    result->CopyData(k, &trg);
    out.triangles.push_back({trg.Id[0], trg.Id[1], trg.Id[2]});
  }
  Fundal::StdClassFree(result);
  return out;
}

void Load(TPolyTriangulator& triangulator, const std::vector<T_POINT2D>& ring, const std::vector<uintptr_t>& ids = {}) {
  for (size_t k = 0; k < ring.size(); ++k) triangulator.AddPt({ids.empty() ? k : ids[k], ring[k]}, nullptr);
}

Outcome Triangulate(const std::vector<T_POINT2D>& ring, unsigned order, const std::vector<uintptr_t>& ids = {}) {
  TPolyTriangulator triangulator;
  Load(triangulator, ring, ids);
  return ExecuteAndTake(triangulator, order);
}

const std::vector<T_POINT2D> kClockwiseSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const std::vector<T_POINT2D> kCounterclockwiseSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Exposes the steps of Execute.
class Steps : public TPolyTriangulator {
public:
  using TPolyTriangulator::CalcBBoxArea;
  using TPolyTriangulator::CheckPolyOrder;
  using TPolyTriangulator::CheckPtInsideTrg;
  using TPolyTriangulator::CheckThereAreCollinearEdges;

  static TPolyTriangulatorRing Ring(const std::vector<T_POINT2D>& pts) {
    TPolyTriangulatorRing ring;
    EXPECT_TRUE(ring.Reset(static_cast<unsigned>(pts.size())));
    for (unsigned k = 0; k < pts.size(); ++k) ring.Slot(k) = {k, pts[k]};
    return ring;
  }
};


TEST(TPolyTriangulatorExecute, ExamplesGiveTheirTriangles) {
  struct Case {
    const char* name;
    std::vector<T_POINT2D> ring;
    unsigned order;
    int32_t code;
    std::vector<Trg> triangles;
  };
  const Case cases[] = {
      {"ClockwiseSquare", kClockwiseSquare, 0, Fundal::kOk, {{0, 1, 2}, {0, 2, 3}}},
      {"CounterclockwiseAsGiven", kCounterclockwiseSquare, 0, Fundal::kNo, {}},
      {"CounterclockwiseReversed", kCounterclockwiseSquare, 1, Fundal::kOk, {{3, 2, 1}, {3, 1, 0}}},
      {"CounterclockwiseDetected", kCounterclockwiseSquare, 2, Fundal::kOk, {{3, 2, 1}, {3, 1, 0}}},
      {"ClockwiseDetected", kClockwiseSquare, 2, Fundal::kOk, {{0, 1, 2}, {0, 2, 3}}},
      {"UnknownOrderIsAsGiven", kClockwiseSquare, 7, Fundal::kOk, {{0, 1, 2}, {0, 2, 3}}},
      {"ClosingRepeatIgnored", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0, Fundal::kOk, {{0, 1, 2}, {0, 2, 3}}},
      {"NearRepeatIgnored", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {5e-7, 5e-7}}, 0, Fundal::kOk, {{0, 1, 2}, {0, 2, 3}}},
      // Of a run of coincident points the last stays.
      {"CoincidentRun", {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}, 0, Fundal::kOk, {{0, 3, 4}, {0, 4, 5}}},
      // The candidates at 0, 1 and 2 lie too close to the midpoint 4; the flat ear at 3 goes first.
      {"MidpointOnBottomSide",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5, 0}},
       0,
       Fundal::kOk,
       {{3, 4, 0}, {3, 0, 1}, {1, 2, 3}}},
      {"CounterclockwiseTriangleDetected", {{0, 0}, {1, 0}, {0, 1}}, 2, Fundal::kOk, {{2, 1, 0}}},
      // Three collinear points count as counterclockwise and make one flat triangle.
      {"CollinearTriangleDetected", {{0, 0}, {1, 0}, {2, 0}}, 2, Fundal::kOk, {{2, 1, 0}}},
      // A thin rectangle: every diagonal passes within 0.4 of the fourth corner, so the start
      // tolerance of 1 refuses all four candidates; the fifth refusal shrinks it to 0.1 and the
      // next candidate, at 1, is cut.
      {"ToleranceShrinks", {{0, 0}, {0, 0.1}, {4, 0.1}, {4, 0}}, 0, Fundal::kOk, {{1, 2, 3}, {1, 3, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = Triangulate(c.ring, c.order);
    EXPECT_EQ(out.code, c.code) << Fundal::ResultName(out.code);
    EXPECT_TRUE(out.hasList);
    EXPECT_EQ(out.triangles, c.triangles);
  }
}

TEST(TPolyTriangulatorExecute, DetectionFollowsTheAreaNotTheTurns) {
  // Counterclockwise, with four left turns at the corners and four right turns along the bay: a
  // vote of the turns would call it a tie and cut it as given, on its outside.
  const std::vector<T_POINT2D> bay = {{0, 0}, {4, 0}, {4, 4}, {3.25, 2.78125}, {2.5, 2.125},
                                      {1.5, 2.125}, {0.75, 2.78125}, {0, 4}};
  Steps steps;
  const TPolyTriangulatorRing ring = Steps::Ring(bay);
  unsigned order = 0;
  ASSERT_EQ(steps.CheckPolyOrder(&ring, &order), Fundal::kOk);
  EXPECT_EQ(order, 1u);
  const Outcome detected = Triangulate(bay, 2);
  const Outcome reversed = Triangulate(bay, 1);
  EXPECT_EQ(detected.code, Fundal::kOk);
  EXPECT_EQ(detected.triangles.size(), 6u);
  EXPECT_EQ(detected.triangles, reversed.triangles);

  // A ring without area is taken as given.
  const std::vector<T_POINT2D> bowTie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const TPolyTriangulatorRing flat = Steps::Ring(bowTie);
  ASSERT_EQ(steps.CheckPolyOrder(&flat, &order), Fundal::kOk);
  EXPECT_EQ(order, 2u);
  const Outcome tie = Triangulate(bowTie, 2);
  const Outcome asGiven = Triangulate(bowTie, 0);
  EXPECT_EQ(tie.code, asGiven.code);
  EXPECT_EQ(tie.triangles, asGiven.triangles);
}

TEST(TPolyTriangulatorExecute, TooFewPointsAnswerFailedWithoutList) {
  const std::vector<std::vector<T_POINT2D>> rings = {
      {}, {{1, 1}}, {{0, 0}, {1, 0}}, {{2, 2}, {2, 2}, {2, 2}}, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}};
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.size());
    const Outcome out = Triangulate(ring, 0);
    EXPECT_EQ(out.code, Fundal::kFailed);
    EXPECT_FALSE(out.hasList);
  }
  TPolyTriangulator triangulator;
  EXPECT_EQ(triangulator.Execute(nullptr, 0), Fundal::kFailed);
}

TEST(TPolyTriangulatorExecute, NonFiniteCoordinatesAnswerInvalidArg) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), inf, -inf}) {
    SCOPED_TRACE(bad);
    const Outcome out = Triangulate({{0, 0}, {0, 1}, {bad, 1}, {1, 0}}, 0);
    EXPECT_EQ(out.code, Fundal::kInvalidArg);
    EXPECT_FALSE(out.hasList);
  }
  // Finite coordinates whose bounding-box area overflows still triangulate.
  const Outcome huge = Triangulate({{-1e200, -1e200}, {-1e200, 1e200}, {1e200, 1e200}, {1e200, -1e200}}, 0);
  EXPECT_EQ(huge.code, Fundal::kOk);
  EXPECT_EQ(huge.triangles.size(), 2u);
}

TEST(TPolyTriangulatorExecute, CopiesPointerSizedValues) {
  int anchors[4];
  std::vector<uintptr_t> ids;
  for (int& a : anchors) ids.push_back(reinterpret_cast<uintptr_t>(&a));
  ids[3] = uintptr_t{0xFEDCBA9876543210u};
  const Outcome out = Triangulate(kClockwiseSquare, 0, ids);
  ASSERT_EQ(out.triangles.size(), 2u);
  EXPECT_EQ(out.triangles[1], (Trg{ids[0], ids[2], ids[3]}));
}

TEST(TPolyTriangulatorExecute, OutOfMemoryAnswersThirtyAndHandsOverTheList) {
  struct Case {
    uint32_t failing;  // 1 the working copy, 2 the result list, 3 the first triangle
    bool hasList;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.failing);
    TPolyTriangulator triangulator;
    for (size_t k = 0; k < kClockwiseSquare.size(); ++k) triangulator.AddPt({k, kClockwiseSquare[k]}, nullptr);
    Contara::IRecList* result = nullptr;
    Fundal::FailNthAllocation(c.failing);
    EXPECT_EQ(triangulator.Execute(&result, 0), Fundal::kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(result != nullptr, c.hasList);
    Fundal::StdClassFree(result);
    // The triangulator is unharmed.
    ASSERT_EQ(triangulator.Execute(&result, 0), Fundal::kOk);
    Fundal::StdClassFree(result);
  }
}

// Triangulates the ring (clockwise, as given) with the nth guarded allocation failing. Out of
// memory must leave the first triangles of `expected`; any other outcome must be `expected` whole,
// and then the answer is true.
bool SameTrianglesOrCutShort(const std::vector<T_POINT2D>& ring, const Outcome& expected, uint32_t nth) {
  TPolyTriangulator triangulator;
  Load(triangulator, ring);
  Fundal::FailNthAllocation(nth);
  const Outcome out = ExecuteAndTake(triangulator, 0);
  Fundal::FailNthAllocation(0);
  if (out.code == Fundal::kOutOfMemory) {
    EXPECT_LE(out.triangles.size(), expected.triangles.size());
    EXPECT_TRUE(out.triangles.size() <= expected.triangles.size() &&
                std::equal(out.triangles.begin(), out.triangles.end(), expected.triangles.begin()));
    return false;
  }
  EXPECT_EQ(out.code, Fundal::kOk);
  EXPECT_EQ(out.triangles, expected.triangles);
  return out.code == Fundal::kOk && out.triangles == expected.triangles;
}

TEST(TPolyTriangulatorExecute, IndexThatCannotBeMadeChangesNoTriangle) {
  // A ring large enough to be indexed; each allocation in turn fails. The working copy and the
  // result list answer 30; without memory for the index the ring is walked instead, to the same
  // triangles; a failed append of a triangle answers 30 with the triangles cut so far.
  std::mt19937_64 rng(8);
  const std::vector<T_POINT2D> ring = Fixtures::RandomStar(rng, 300, 100, 1000);
  const Outcome expected = Triangulate(ring, 0);
  ASSERT_EQ(expected.code, Fundal::kOk);
  int sameTriangles = 0;
  for (uint32_t nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE(nth);
    if (SameTrianglesOrCutShort(ring, expected, nth)) ++sameTriangles;
  }
  EXPECT_GT(sameTriangles, 5);
}

TEST(TPolyTriangulatorExecute, IndexThatCannotBeLaidAgainChangesNoTriangle) {
  // As the ring shrinks the index is laid again over fewer vertices; each later allocation in turn
  // fails, those of the new grids among them. The old grid then goes on, to the same triangles.
  std::mt19937_64 rng(8);
  const std::vector<T_POINT2D> ring = Fixtures::RandomStar(rng, 300, 100, 1000);
  const Outcome expected = Triangulate(ring, 0);
  ASSERT_EQ(expected.code, Fundal::kOk);
  for (uint32_t nth = 20; nth <= 200; ++nth) {
    SCOPED_TRACE(nth);
    SameTrianglesOrCutShort(ring, expected, nth);
  }
}

TEST(TPolyTriangulatorPoints, AddGetDeleteAndCount) {
  TPolyTriangulator triangulator;
  unsigned index = 99;
  ASSERT_EQ(triangulator.AddPt({10, {1, 2}}, &index), Fundal::kOk);
  EXPECT_EQ(index, 0u);
  ASSERT_EQ(triangulator.AddPt({11, {3, 4}}, &index), Fundal::kOk);
  EXPECT_EQ(index, 1u);
  TPolyTriangulatorPt pt{};
  ASSERT_EQ(triangulator.GetPt(1, pt), Fundal::kOk);
  EXPECT_EQ(pt.Id, 11u);
  EXPECT_EQ(pt.Pt.y, 4.0);
  EXPECT_EQ(triangulator.GetPt(2, pt), Fundal::kInvalidArg);
  EXPECT_EQ(pt.Id, 11u);
  EXPECT_EQ(triangulator.DelPt(5), Fundal::kInvalidArg);
  EXPECT_EQ(triangulator.DelPt(0), Fundal::kOk);
  unsigned count = 0;
  EXPECT_EQ(triangulator.GetPtCount(&count), Fundal::kOk);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(triangulator.GetPtCount(nullptr), Fundal::kInvalidArg);
  EXPECT_EQ(triangulator.Clear(), Fundal::kOk);
  triangulator.GetPtCount(&count);
  EXPECT_EQ(count, 0u);

  // Execute leaves the caller's points as they were, closing repeat included.
  for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{0, 1}, T_POINT2D{1, 1}, T_POINT2D{1, 0}, T_POINT2D{0, 0}}) {
    triangulator.AddPt({7, p}, nullptr);
  }
  Contara::IRecList* result = nullptr;
  ASSERT_EQ(triangulator.Execute(&result, 1), Fundal::kNo);
  Fundal::StdClassFree(result);
  triangulator.GetPtCount(&count);
  EXPECT_EQ(count, 5u);
  triangulator.GetPt(1, pt);
  EXPECT_EQ(pt.Pt.y, 1.0);
}

TEST(TPolyTriangulatorPoints, MissingPointListAnswersAsDocumented) {
  Fundal::FailNthAllocation(1);
  TPolyTriangulator triangulator;
  Fundal::FailNthAllocation(0);
  unsigned count = 5;
  EXPECT_EQ(triangulator.GetPtCount(&count), Fundal::kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(triangulator.AddPt({1, {0, 0}}, nullptr), Fundal::kOutOfMemory);
  TPolyTriangulatorPt pt{};
  EXPECT_EQ(triangulator.GetPt(0, pt), Fundal::kInvalidArg);
  EXPECT_EQ(triangulator.DelPt(0), Fundal::kInvalidArg);
  EXPECT_EQ(triangulator.Clear(), Fundal::kOk);
  Contara::IRecList* result = reinterpret_cast<Contara::IRecList*>(&count);
  EXPECT_EQ(triangulator.Execute(&result, 0), Fundal::kFailed);
  EXPECT_EQ(result, nullptr);
}

TEST(TPolyTriangulatorSteps, ToleranceStartsFromTheBoundingBox) {
  Steps steps;
  double area = 0;
  const TPolyTriangulatorRing big = Steps::Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  ASSERT_EQ(steps.CalcBBoxArea(&big, &area), Fundal::kOk);
  EXPECT_EQ(area / big.Count(), 25.0);
  EXPECT_EQ(steps.CalcBBoxArea(nullptr, &area), Fundal::kInvalidArg);
  const TPolyTriangulatorRing none;
  ASSERT_EQ(steps.CalcBBoxArea(&none, &area), Fundal::kOk);
  EXPECT_EQ(area, 0.0);

  unsigned order = 0;
  EXPECT_EQ(steps.CheckPolyOrder(&none, &order), Fundal::kInvalidArg);
  EXPECT_EQ(order, 2u);
}

TEST(TPolyTriangulatorSteps, NearVertexBlocksADiagonalUntilTheToleranceShrinks) {
  Steps steps;
  // Candidate 0 has the diagonal (0,0)-(4,0). Vertex 3 lies on its line beyond the end, then at
  // orientation 1 from it; vertex 4 stays at orientation 2.
  const TPolyTriangulatorRing onLine = Steps::Ring({{0, 0}, {2, 3}, {4, 0}, {6, 0}, {3, -0.5}});
  for (const double tol : {1.0, 1e-5, 1e-300}) EXPECT_EQ(steps.CheckThereAreCollinearEdges(&onLine, 0, tol), Fundal::kOk);
  const TPolyTriangulatorRing near = Steps::Ring({{0, 0}, {2, 3}, {4, 0}, {6, -0.25}, {3, -0.5}});
  EXPECT_EQ(steps.CheckThereAreCollinearEdges(&near, 0, 1.5), Fundal::kOk);
  EXPECT_EQ(steps.CheckThereAreCollinearEdges(&near, 0, 1.0), Fundal::kNo);
  const TPolyTriangulatorRing triangle = Steps::Ring({{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(steps.CheckThereAreCollinearEdges(&triangle, 0, 1.0), Fundal::kNo);
  EXPECT_EQ(steps.CheckThereAreCollinearEdges(nullptr, 0, 1.0), Fundal::kInvalidArg);
}

// Whether a point lies inside a triangle is told by the exact sign of each side's orientation, also
// where the triangle is so small that the orientations' values round to 0.
TEST(TPolyTriangulatorSteps, APointInsideATriangleIsToldAlsoBelowTheDoubleRange) {
  Steps steps;
  for (const double size : {1.0, 1e-310}) {
    SCOPED_TRACE(size);
    const TPolyTriangulatorPt a{0, {0, 0}}, b{1, {0, size}}, c{2, {size, 0}};  // clockwise
    const TPolyTriangulatorPt* const triangle[] = {&a, &b, &c};
    EXPECT_EQ(steps.CheckPtInsideTrg({3, {size / 5, size / 5}}, triangle), Fundal::kOk);
    EXPECT_EQ(steps.CheckPtInsideTrg({3, {size, size}}, triangle), Fundal::kNo);
    EXPECT_EQ(steps.CheckPtInsideTrg({3, {size / 2, size / 2}}, triangle), Fundal::kNo);  // on a side
  }
}

// -- Random simple polygons -------------------------------------------------------------

double Cross(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

bool Inside(const std::vector<T_POINT2D>& ring, const T_POINT2D& p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A star-shaped ring around the origin, clockwise: simple by construction.
std::vector<T_POINT2D> RandomStar(std::mt19937_64& rng, int n, bool onGrid) {
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> radius(1, 20);
  std::vector<double> angles(n);
  for (double& a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end(), std::greater<>());
  std::vector<T_POINT2D> ring;
  for (const double a : angles) {
    const double r = radius(rng);
    T_POINT2D p{r * std::cos(a), r * std::sin(a)};
    if (onGrid) p = {std::round(p.x), std::round(p.y)};
    ring.push_back(p);
  }
  return ring;
}

TEST(TPolyTriangulatorExecute, RandomSimplePolygonsAreCoveredExactly) {
  std::mt19937_64 rng(2024);
  int checked = 0;
  int stopped = 0;
  for (int round = 0; round < 300; ++round) {
    const int n = 3 + round % 40;
    const bool onGrid = round % 3 == 0;
    std::vector<T_POINT2D> ring = RandomStar(rng, n, onGrid);
    double twiceArea = 0;  // negative for a clockwise ring, like the cross value of a clockwise ear
    for (int k = 0; k < n; ++k) twiceArea += Cross(ring[k], ring[(k + 1) % n], {0, 0});
    // Rounding to the grid may fold a star onto itself: keep only rings still simple and clockwise.
    bool simple = twiceArea < 0;
    for (int i = 0; simple && i < n; ++i) {
      for (int j = i + 1; simple && j < n; ++j) {
        if ((j + 1) % n == i || j == i + 1) continue;
        const T_POINT2D &a = ring[i], &b = ring[(i + 1) % n], &c = ring[j], &d = ring[(j + 1) % n];
        const double o1 = Cross(a, b, c), o2 = Cross(a, b, d), o3 = Cross(c, d, a), o4 = Cross(c, d, b);
        simple = !(((o1 > 0) != (o2 > 0) || o1 == 0 || o2 == 0) && ((o3 > 0) != (o4 > 0) || o3 == 0 || o4 == 0));
      }
      for (int j = 0; simple && j < n; ++j) {
        simple = j == i || ring[i].x != ring[j].x || ring[i].y != ring[j].y;
      }
    }
    if (!simple) continue;
    ++checked;
    SCOPED_TRACE(round);
    const bool reversed = round % 2 == 1;
    std::vector<T_POINT2D> given = ring;
    if (reversed) std::reverse(given.begin(), given.end());
    const Outcome out = Triangulate(given, reversed ? 2 : 0);
    double sum = 0;
    for (const Trg& t : out.triangles) {
      const T_POINT2D &a = given[t[0]], &b = given[t[1]], &c = given[t[2]];
      // Corners follow the clockwise working ring whatever order the caller gave.
      const double cross = Cross(a, b, c);
      EXPECT_LE(cross, 0.0);
      sum += cross;
      if (cross < 0) {
        EXPECT_TRUE(Inside(ring, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}));
      }
    }
    // On a grid a far vertex may lie exactly on the line of every remaining diagonal; such a line
    // is never accepted, and the triangulator stops with the triangles cut so far.
    if (onGrid && out.code == Fundal::kNo) {
      ++stopped;
      EXPECT_GT(sum, twiceArea);
      continue;
    }
    ASSERT_EQ(out.code, Fundal::kOk);
    ASSERT_EQ(out.triangles.size(), static_cast<size_t>(n - 2));
    EXPECT_NEAR(sum, twiceArea, 1e-9 * std::fabs(twiceArea));
  }
  EXPECT_GT(checked, 200);
  EXPECT_LT(stopped, 10);
}


// -- Agreement with the plain ear cutter -------------------------------------------------

// The triangles as the plain cutter gives them, in the test's own form.
Outcome Reference(const std::vector<T_POINT2D>& ring, unsigned order) {
  const Fixtures::EarCutOutcome ref = Fixtures::ReferenceEarCut(ring, order);
  Outcome out{ref.code, ref.hasList, {}};
  for (const auto& t : ref.triangles) out.triangles.push_back({t[0], t[1], t[2]});
  return out;
}

void ExpectSameAsReference(const std::vector<T_POINT2D>& ring, unsigned order) {
  const Outcome expected = Reference(ring, order);
  const Outcome actual = Triangulate(ring, order);
  EXPECT_EQ(actual.code, expected.code) << Fundal::ResultName(actual.code);
  EXPECT_EQ(actual.hasList, expected.hasList);
  ASSERT_EQ(actual.triangles.size(), expected.triangles.size());
  for (size_t k = 0; k < expected.triangles.size(); ++k) {
    ASSERT_EQ(actual.triangles[k], expected.triangles[k]) << "triangle " << k;
  }
}

TEST(TPolyTriangulatorExecute, AwkwardRingsGiveThePlainCuttersTriangles) {
  for (const Fixtures::NamedRing& named : Fixtures::AwkwardRings()) {
    for (const bool reversed : {false, true}) {
      const std::vector<T_POINT2D> ring = reversed ? Fixtures::Reversed(named.ring) : named.ring;
      for (const unsigned order : {0u, 1u, 2u}) {
        SCOPED_TRACE(named.name + (reversed ? " reversed" : "") + " order " + std::to_string(order));
        ExpectSameAsReference(ring, order);
      }
    }
  }
}

TEST(TPolyTriangulatorExecute, RandomRingsGiveThePlainCuttersTriangles) {
  std::mt19937_64 rng(77);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const int n = 3 + static_cast<int>(rng() % 300);
    std::vector<T_POINT2D> ring;
    switch (round % 6) {
      case 0: ring = Fixtures::RandomStar(rng, n, 100, 1000); break;
      case 1: ring = Fixtures::RandomStar(rng, n, 0.5, 1); break;                 // tolerance floor 1
      case 2: ring = Fixtures::RandomStar(rng, n, 5, 40, /*grid=*/1); break;      // collinear, may fold
      case 3: ring = Fixtures::RandomStar(rng, n, 990, 1000, /*grid=*/0.5); break; // nearly convex
      case 4: ring = Fixtures::Spiral(4 + 2 * (n / 2), 1 + round % 4); break;
      default:  // random points: crossings everywhere
        for (int k = 0; k < 3 + n % 40; ++k)
          ring.push_back({std::round(Fixtures::UniformDouble(rng, 0, 20)), std::round(Fixtures::UniformDouble(rng, 0, 20))});
    }
    const unsigned order = static_cast<unsigned>(rng() % 3);
    ExpectSameAsReference(round % 2 == 0 ? ring : Fixtures::Reversed(ring), order);
  }
}

// Two random stars, one round (0, 0) and one round (300, 0), that touch at (150, 0): the ring
// passes that point twice.
std::vector<T_POINT2D> PinchedStars(std::mt19937_64& rng, int n) {
  const T_POINT2D pinch{150, 0};
  std::vector<T_POINT2D> ring;
  for (const double cx : {0.0, 300.0}) {
    std::vector<T_POINT2D> star = Fixtures::RandomStar(rng, n / 2, 50, 100, /*grid=*/1);
    for (T_POINT2D& p : star) p.x += cx;
    // The vertex nearest to the pinch becomes the pinch; the ring is entered and left there.
    const auto nearest = std::min_element(star.begin(), star.end(), [&](const T_POINT2D& p, const T_POINT2D& q) {
      return std::hypot(p.x - pinch.x, p.y) < std::hypot(q.x - pinch.x, q.y);
    });
    *nearest = pinch;
    std::rotate(star.begin(), nearest, star.end());
    ring.insert(ring.end(), star.begin(), star.end());
  }
  return ring;
}

// A clockwise square with a vertex every unit of its floor, whose ceiling sends spikes down that
// touch the floor between two of those vertices (or, every third, at one of them).
std::vector<T_POINT2D> SpikesTouchingTheFloor(int spikes) {
  const double width = 4.0 * spikes;
  std::vector<T_POINT2D> ring = {{0, 0}, {0, 20}};
  for (int k = 0; k < spikes; ++k) {
    const double x = 4.0 * k + 2;
    ring.push_back({x - 1, 20});
    ring.push_back({k % 3 == 0 ? x : x + 0.5, 0});
    ring.push_back({x + 1, 20});
  }
  ring.push_back({width, 20});
  for (double x = width; x > 0; --x) ring.push_back({x, 0});
  return ring;
}

TEST(TPolyTriangulatorExecute, IndexedRingsThatTouchThemselvesGiveThePlainCuttersTriangles) {
  // Rings large enough to be indexed, and to have the index laid again as they shrink, with
  // collinear runs, repeated vertices and vertices lying on other edges.
  std::mt19937_64 rng(31);
  struct Case {
    std::string name;
    std::vector<T_POINT2D> ring;
  };
  std::vector<Case> cases;
  for (const int n : {140, 260, 400}) {
    cases.push_back({"PinchedStars" + std::to_string(n), PinchedStars(rng, n)});
    cases.push_back({"GridStar" + std::to_string(n), Fixtures::RandomStar(rng, n, 10, 80, /*grid=*/1)});
  }
  for (const int spikes : {30, 70}) cases.push_back({"Spikes" + std::to_string(spikes), SpikesTouchingTheFloor(spikes)});
  cases.push_back({"Staircase150", Fixtures::Staircase(150)});
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      const std::vector<T_POINT2D> ring = reversed ? Fixtures::Reversed(c.ring) : c.ring;
      for (const unsigned order : {0u, 2u}) {
        SCOPED_TRACE(c.name + (reversed ? " reversed" : "") + " order " + std::to_string(order));
        ExpectSameAsReference(ring, order);
      }
    }
  }
}

// The code and every corner value, in order.
uint64_t Fingerprint(const Outcome& out) {
  Fixtures::TFingerprint f;
  f.Add(static_cast<uint64_t>(out.code));
  for (const Trg& t : out.triangles)
    for (const uintptr_t id : t) f.Add(static_cast<uint64_t>(id));
  return f.Value();
}

// A ring whose triangles were recorded: Execute with `order` answers `code` with `triangles`
// triangles whose Fingerprint is `fingerprint`.
struct RecordedCase {
  const char* name;
  std::function<std::vector<T_POINT2D>()> make;
  unsigned order;
  int32_t code;
  size_t triangles;
  uint64_t fingerprint;
};

std::function<std::vector<T_POINT2D>()> Star(uint64_t seed, int n, double rMin, double rMax, double grid = 0) {
  return [=] {
    std::mt19937_64 rng(seed);
    return Fixtures::RandomStar(rng, n, rMin, rMax, grid);
  };
}

void ExpectRecorded(std::initializer_list<RecordedCase> cases) {
  for (const RecordedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = Triangulate(c.make(), c.order);
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.triangles.size(), c.triangles);
    EXPECT_EQ(Fingerprint(out), c.fingerprint) << std::hex << Fingerprint(out);
  }
}

TEST(TPolyTriangulatorExecute, LargeRingsGiveTheRecordedTriangles) {
  // Recorded from the plain cutter (every candidate against every vertex and edge), which takes
  // minutes to an hour on rings of this size.
  ExpectRecorded({
      {"Spiral10k", [] { return Fixtures::Spiral(10000, 8); }, 0, Fundal::kOk, 9998, 0xfa6d3bfeab50e7a2u},
      {"Spiral6kTight", [] { return Fixtures::Spiral(6000, 12); }, 0, Fundal::kOk, 5998, 0x48725834603ccc73u},
      {"Star10k", Star(1, 10000, 500, 1000), 0, Fundal::kOk, 9998, 0xb7d208692c12a823u},
      // The tolerance floor of 1 over a ring this small: the cutter stops with diagonals left.
      {"Star10kThin", Star(2, 10000, 0.5, 1), 0, Fundal::kNo, 8732, 0xadd118749d2766e5u},
      // The teeth's tips lie on one line: every diagonal along it is refused.
      {"Comb2500", [] { return Fixtures::Comb(2500); }, 0, Fundal::kNo, 2503, 0xd61e15a9e993a6a4u},
  });
}

TEST(TPolyTriangulatorExecute, ShapesOfEverySizeGiveTheRecordedTriangles) {
  // Recorded from the indexed cutter before its search for vertices near a diagonal was changed:
  // rings large enough for the index to be laid again several times, of each shape the index
  // meets differently (short diagonals crowded at their ends, long crowded bands, collinear
  // lattices, rings the cutter cannot use up, a ring given the other way round).
  ExpectRecorded({
      {"Star3k", Star(11, 3000, 500, 1000), 0, Fundal::kOk, 2998, 0xdde331a7be226c7eu},
      {"Star40k", Star(12, 40000, 500, 1000), 0, Fundal::kOk, 39998, 0x984fee1ebbbbba27u},
      {"StarWide20k", Star(13, 20000, 1, 1000), 0, Fundal::kOk, 19998, 0x45775364c46de0ddu},
      {"StarNarrow6k", Star(14, 6000, 0.5, 1), 0, Fundal::kNo, 5473, 0xe235780a46acd7b2u},
      {"GridStar1500", Star(15, 1500, 100, 800, /*grid=*/1), 0, Fundal::kNo, 1298, 0xbdb1a77d2e893bbeu},
      {"StarReversed20k", [] { return Fixtures::Reversed(Star(16, 20000, 200, 1000)()); }, 2, Fundal::kOk, 19998,
       0xfde2b6bec37cb1fcu},
      {"Spiral8k", [] { return Fixtures::Spiral(8000, 3); }, 0, Fundal::kOk, 7998, 0xc26497706cd7fb19u},
      {"Comb3k", [] { return Fixtures::Comb(3000); }, 0, Fundal::kNo, 3003, 0x7575f5fee9770e37u},
  });
}

TEST(TPolyTriangulatorExecute, ReversedRingDetectedGivesTheSameTrianglesRenumbered) {
  // Given counterclockwise with order 2, the working ring is the clockwise one again, its values
  // the reversed indices.
  const std::vector<T_POINT2D> spiral = Fixtures::Spiral(10000, 8);
  const Outcome given = Triangulate(spiral, 0);
  const Outcome detected = Triangulate(Fixtures::Reversed(spiral), 2);
  EXPECT_EQ(detected.code, given.code);
  ASSERT_EQ(detected.triangles.size(), given.triangles.size());
  const uintptr_t last = spiral.size() - 1;
  for (size_t k = 0; k < given.triangles.size(); ++k) {
    const Trg& t = detected.triangles[k];
    ASSERT_EQ((Trg{last - t[0], last - t[1], last - t[2]}), given.triangles[k]) << k;
  }
}

TEST(TPolyTriangulatorExecute, LargeStarsAreCoveredExactly) {
  // Every triangle is cut from consecutive corners of the working ring, clockwise and inside the
  // ring; each vertex is cut off at most once; together they cover the ring's area.
  std::mt19937_64 rng(5);
  for (const int n : {500, 2000, 6000}) {
    SCOPED_TRACE(n);
    const std::vector<T_POINT2D> ring = Fixtures::RandomStar(rng, n, 200, 1000);
    const Outcome out = Triangulate(ring, 0);
    ASSERT_EQ(out.code, Fundal::kOk);
    ASSERT_EQ(out.triangles.size(), static_cast<size_t>(n - 2));
    std::vector<uintptr_t> next(n);
    for (int k = 0; k < n; ++k) next[k] = (k + 1) % n;
    std::vector<bool> cut(n, false);
    double sum = 0;
    for (const Trg& t : out.triangles) {
      ASSERT_EQ(next[t[0]], t[1]);
      ASSERT_EQ(next[t[1]], t[2]);
      ASSERT_FALSE(cut[t[1]]);
      cut[t[1]] = true;
      next[t[0]] = t[2];
      const T_POINT2D &a = ring[t[0]], &b = ring[t[1]], &c = ring[t[2]];
      const double cross = Cross(a, b, c);
      EXPECT_LE(cross, 0.0);
      sum += cross;
      if (cross < 0) {
        EXPECT_TRUE(Inside(ring, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}));
      }
    }
    EXPECT_NEAR(sum, Fixtures::TwiceSignedArea(ring), 1e-9 * std::fabs(Fixtures::TwiceSignedArea(ring)));
  }
}

} // namespace
} // namespace Trigal
