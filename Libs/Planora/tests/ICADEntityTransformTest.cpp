// Invariants of the transformations over every kind with points, on seeded geometry: a rotation undone
// by the opposite rotation and a mirror done twice give the points back; an offset by d puts every
// segment of the result on the parallel |d| from the segment it came from; every transformation leaves
// the box of the moved points.
#include "PlanoraFixtures.h"

#include <algorithm>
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

// The entity's stored box.
struct TBox {
  Fundal::T_POINT3D min{}, max{};
  bool operator==(const TBox&) const = default;
};
TBox BoxOf(ICADEntity* entity) {
  TBox box;
  entity->GetBBox(&box.min, &box.max);
  return box;
}

bool ByX(const T_POINT2D& a, const T_POINT2D& b) { return a.x < b.x; }
bool ByY(const T_POINT2D& a, const T_POINT2D& b) { return a.y < b.y; }

// The box a transformation leaves is, bit for bit, the one CalcBBox takes of the moved points (heights
// included: with an entity Z each point spans Z to Z + elevation) and the drawing's box holds it; a
// vertex list is marked modified and its box is that of its moved points.
TEST(ApplyTransformation, LeavesTheBoxOfTheMovedPointsAndMarksTheEntity) {
  struct Row {
    const char* name;
    int32_t (*apply)(ICADEntity*, const Points& operands);
  };
  const Row rows[] = {
      {"move", [](ICADEntity* e, const Points& o) { return e->ApplyDelta(&o[0]); }},
      {"scale", [](ICADEntity* e, const Points& o) { return e->ApplyScaling(&o[0], &o[1]); }},
      {"rotate", [](ICADEntity* e, const Points& o) { return e->ApplyRotation(&o[0], o[1].x / 10); }},
      {"mirror", [](ICADEntity* e, const Points& o) { return e->ApplyMirror(o.data()); }},
  };
  for (const Row& row : rows) {
    for (const bool withZ : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.name << (withZ ? " with Z" : ""));
      ForSeededEntities(13, [&](std::mt19937& random, ICADEntity* entity, const Points&, uint32_t count) {
        if (withZ) {
          entity->SetZ(-4.5);
          entity->SetZElevation(7.25);
        }
        const TBox before = BoxOf(entity);
        entity->SetModified(0);
        ASSERT_EQ(row.apply(entity, RandomPoints(random, 2)), kOk);
        const TBox after = BoxOf(entity);
        if (count == 0) {
          EXPECT_EQ(entity->CheckModified(), kOk);
          // A vertex list's box is that of its points, each spanning the entity's heights when it has a Z.
          EXPECT_NE(after, before) << "the box did not follow the points";
          const Points moved = PointsOf(entity);
          const auto [left, right] = std::minmax_element(moved.begin(), moved.end(), ByX);
          const auto [bottom, top] = std::minmax_element(moved.begin(), moved.end(), ByY);
          EXPECT_EQ(after.min.x, left->x);
          EXPECT_EQ(after.max.x, right->x);
          EXPECT_EQ(after.min.y, bottom->y);
          EXPECT_EQ(after.max.y, top->y);
          double z = 0, elevation = 0;
          if (entity->GetZ(&z) == kOk && entity->GetZElevation(&elevation) == kOk) {
            EXPECT_EQ(after.min.z, z);
            EXPECT_EQ(after.max.z, z + elevation);
          }
        }
        ASSERT_EQ(entity->CalcBBox(), kOk);
        EXPECT_EQ(BoxOf(entity), after);
        ICADDrawing* owner = nullptr;
        ASSERT_EQ(entity->GetDrawing(&owner), kOk);
        const auto held = Fundal::TRefPtr<ICADDrawing>::Adopt(owner);
        TBox drawing;
        ASSERT_EQ(held->GetBBox(&drawing.min, &drawing.max), kOk);
        EXPECT_LE(drawing.min.x, after.min.x);
        EXPECT_LE(drawing.min.y, after.min.y);
        EXPECT_GE(drawing.max.x, after.max.x);
        EXPECT_GE(drawing.max.y, after.max.y);
      });
    }
  }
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
