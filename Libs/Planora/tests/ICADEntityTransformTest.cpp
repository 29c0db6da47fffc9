// Invariants of the transformations over every kind with points, on seeded geometry: a rotation undone
// by the opposite rotation and a mirror done twice give the points back; an offset by d puts every
// segment of the result on the parallel |d| from the segment it came from.
#include "PlanoraFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace Planora::Testing {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

struct KindRow {
  uint32_t kind;
  uint32_t points; // 0: a vertex list
};
const KindRow kKinds[] = {{kCADKindPoint, 1}, {kCADKindLine, 2},     {kCADKindPolyline, 0},
                          {kCADKindRect, 4},  {kCADKindSquare, 4},   {kCADKindCircle, 2},
                          {kCADKindArc, 3},   {kCADKindTriangle, 3}, {kCADKindText, 2},
                          {kCADKindXLine, 2}, {kCADKindSpline, 0}};

Points RandomPoints(std::mt19937& random, size_t n) {
  std::uniform_real_distribution<double> coordinate(-100, 100);
  Points points(n);
  for (T_POINT2D& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

EntityRef AddOfKind(ICADDrawing& drawing, const KindRow& row, const Points& points) {
  if (row.kind == kCADKindPolyline) return AddPolyline(drawing, points);
  if (row.kind == kCADKindSpline) return AddSpline(drawing, points);
  return AddShape(drawing, row.kind, points);
}

// Runs `check` on 20 seeded entities of every kind with points, each given with the points it started with.
template <class Check>
void ForSeededEntities(uint32_t seed, Check check) {
  std::mt19937 random(seed);
  for (const KindRow& row : kKinds) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(::testing::Message() << "kind " << row.kind << " round " << round);
      DrawingPtr drawing = MakeDrawing();
      const Points start = RandomPoints(random, row.points == 0 ? 7 : row.points);
      EntityRef entity = AddOfKind(*drawing, row, start);
      check(random, entity.get(), start, row.points);
    }
  }
}

TEST(ApplyRotation, AnAngleThenItsOppositeGiveThePointsBack) {
  ForSeededEntities(11, [](std::mt19937& random, ICADEntity* entity, const Points& start, uint32_t count) {
    const T_POINT2D centre = RandomPoints(random, 1)[0];
    const double a = std::uniform_real_distribution<double>(-7, 7)(random);
    ASSERT_EQ(entity->ApplyRotation(&centre, a), kOk);
    ASSERT_EQ(entity->ApplyRotation(&centre, -a), kOk);
    EXPECT_TRUE(Near(PointsOf(entity, count), start, 1e-12));
  });
}

TEST(ApplyMirror, TwiceAcrossTheSameAxisGivesThePointsBack) {
  ForSeededEntities(12, [](std::mt19937& random, ICADEntity* entity, const Points& start, uint32_t count) {
    const Points axis = RandomPoints(random, 2);
    ASSERT_EQ(entity->ApplyMirror(axis.data()), kOk);
    EXPECT_FALSE(Near(PointsOf(entity, count), start, 1e-6)) << "the mirror moved the points";
    ASSERT_EQ(entity->ApplyMirror(axis.data()), kOk);
    EXPECT_TRUE(Near(PointsOf(entity, count), start, 1e-12));
  });
}

// The distance of p from the line through a and b.
double LineDistance(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}

// Segment k of `before` ends at its points k and k + 1 (wrapping when closed); its counterpart in `after`
// is segment k + shift.
void ExpectSegmentsMovedBy(const Points& before, const Points& after, bool closed, size_t shift, double d) {
  const size_t n = before.size(), segments = closed ? n : n - 1;
  for (size_t k = 0; k < segments; ++k) {
    const T_POINT2D &a = before[k], &b = before[(k + 1) % n];
    const size_t j = (k + n - shift) % n; // the new segment that lies on the moved line k
    EXPECT_NEAR(LineDistance(a, b, after[j]), d, 1e-9) << "segment " << k;
    EXPECT_NEAR(LineDistance(a, b, after[(j + 1) % n]), d, 1e-9) << "segment " << k;
  }
}

TEST(ApplyOffset, EverySegmentLandsOnItsParallelAtTheDistance) {
  std::mt19937 random(13);
  std::uniform_real_distribution<double> distance(0.01, 0.5), unit(0, 1);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // A convex ring for the closed kinds, so that every corner has its two moved lines meeting nearby.
    const size_t n = 3 + round % 6;
    Points ring;
    const double start = unit(random);
    for (size_t k = 0; k < n; ++k) {
      const double a = start + 2 * 3.141592653589793 * (double(k) + 0.4 * unit(random)) / double(n);
      ring.push_back({20 * std::cos(a), 20 * std::sin(a)});
    }
    const double d = distance(random);
    const T_POINT2D by{d, 0}, inside{0, 0}, outside{1000, 1000};
    for (const bool closed : {false, true}) {
      DrawingPtr drawing = MakeDrawing();
      EntityRef polyline = AddPolyline(*drawing, ring, closed);
      ASSERT_EQ(polyline->ApplyOffset(&by, unit(random) < 0.5 ? &inside : &outside, 1), kOk);
      ExpectSegmentsMovedBy(ring, PointsOf(polyline.get()), closed, 0, d);
    }
    if (n != 4) continue;
    DrawingPtr drawing = MakeDrawing();
    EntityRef rect = AddShape(*drawing, kCADKindRect, ring);
    ASSERT_EQ(rect->ApplyOffset(&by, &inside, 1), kOk);
    // The new vertex k is where the moved edges k and k + 1 meet: the numbering advances by one.
    ExpectSegmentsMovedBy(ring, PointsOf(rect.get(), 4), true, 1, d);
  }
}

} // namespace
} // namespace Planora::Testing
