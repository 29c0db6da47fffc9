// The editing operations of a vector: the transformation record, invariants of the transformations
// on exact (dyadic) coordinates, stretch windows, offsets by kind, grip edits and joins.
#include "Trigal/TrxVect2D.h"
#include "VantorLib/IVantorVectorImp.h"
#include "VantorLib/IVantorVectorSpline.h"
#include "VantorLibFixtures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::AddVector;
using Testing::ExpectNear;
using Testing::ExpectPointsNear;
using Testing::ExpectWorldFollowsImage;
using Testing::Fx;
using Testing::ImagePoints;
using Testing::MakeVectors;
using Testing::OffsetByDistance;
using Testing::OffsetThrough;
using Testing::VectorRef;
using Testing::WorldXYOf;
using Testing::WorldXYPoints;

constexpr uint32_t kBoth = kGFxImage | kGFxWorld;

// An L-shaped polyline on dyadic coordinates.
const std::vector<T_POINT2D> kPolyline = {{0.5, 0.25}, {3.75, 0.25}, {3.75, 2.5}, {6.0, 4.125}};

double Distance(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A positive angle turns counter-clockwise with y pointing up: the offset from `c` is turned and
// `c` added back, so the point one unit right of `c`, turned by pi / 2, lands one unit above it.
T_POINT2D Rotated(const T_POINT2D& p, const T_POINT2D& c, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {c.x + (p.x - c.x) * cs - (p.y - c.y) * sn, c.y + (p.x - c.x) * sn + (p.y - c.y) * cs};
}

// The corners of a w by h rectangle centred on `c`, turned by `angle`, counter-clockwise.
std::vector<T_POINT2D> RectangleCorners(const T_POINT2D& c, double w, double h, double angle) {
  // The order fixes the numbering the tests rely on: corner 0 is lower left before the turn, and
  // side k runs from corner k to corner k + 1, so side 0 is the bottom and side 1 the right one.
  const std::vector<T_POINT2D> axis = {{c.x - w / 2, c.y - h / 2},
                                       {c.x + w / 2, c.y - h / 2},
                                       {c.x + w / 2, c.y + h / 2},
                                       {c.x - w / 2, c.y + h / 2}};
  std::vector<T_POINT2D> turned;
  for (const T_POINT2D& p : axis) turned.push_back(Rotated(p, c, angle));
  return turned;
}

// Shoelace sum, with the modulo closing the ring from the last point to the first. The absolute
// value makes the result the same for both corner orders, which the clockwise rectangle needs. A 4
// by 3 rectangle sums to 24 and gives 12.
double ImageArea(const std::vector<T_POINT2D>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i)
    twice += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return std::fabs(twice) / 2;
}

// The cross product divided by the length of a-b gives the distance to the endless line, not to
// the segment. The sign is dropped, so a caller that cares about the side must check it
// separately. `a` and `b` must differ, or the division is by zero.
double LineDistance(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / Distance(a, b);
}

TEST(IVantorVectorApplyGeometricFx, RecordAndOperandChecks) {
  struct Case {
    const char* name;
    VantorVectorGFx fx;
    int32_t answer;
  };
  // The record is a valid move in everything but its size, so the size alone can be the reason for
  // the refusal.
  VantorVectorGFx shortRecord = Fx(kGFxMove, kBoth, {1, 1, 1, 1});
  shortRecord.size = sizeof shortRecord - 1;
  // The flags say which coordinate sets the record has operands for. Scale and mirror are refused
  // with one set only, stretch is refused with the world alone and offset with the image alone,
  // while a rotation of the image alone is accepted.
  const Case cases[] = {
      {"ShortRecord", shortRecord, kInvalidArg},
      {"UnknownOperation", Fx(6, kBoth, {}), kInvalidArg},
      {"NegativeOperation", Fx(-1, kBoth, {}), kInvalidArg},
      {"MoveWithoutOperands", Fx(kGFxMove, 0, {1, 1, 1, 1}), kInvalidArg},
      {"ScaleImageOnly", Fx(kGFxScale, kGFxImage, {0, 0, 0, 0, 2, 2}), kInvalidArg},
      {"ScaleWorldOnly", Fx(kGFxScale, kGFxWorld, {0, 0, 0, 0, 2, 2}), kInvalidArg},
      {"RotateWithoutCentres", Fx(kGFxRotate, 0, {0, 0, 0, 0, 1}), kInvalidArg},
      {"MirrorImageOnly", Fx(kGFxMirror, kGFxImage, {0, 0, 1, 0, 0, 0, 1, 0}), kInvalidArg},
      {"StretchWorldOnly", Fx(kGFxStretch, kGFxWorld, {}), kInvalidArg},
      {"OffsetImageOnly", Testing::OffsetFx(1, {1, 0}, {1, 0}, {0, 0}, {0, 0}, kGFxImage), kInvalidArg},
      {"RotateImageOnly", Fx(kGFxRotate, kGFxImage, {0, 0, 0, 0, std::numbers::pi}), kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new vector for each case keeps the one accepted transformation from changing the start of
    // another case.
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, kPolyline);
    EXPECT_EQ(v->ApplyGeometricFx(&c.fx), c.answer);
    // A refused record must leave the image points exactly as they were, hence tolerance 0. The
    // accepted rotation does move them, so it is left out of this check.
    if (c.answer != kOk) {
      ExpectPointsNear(ImagePoints(*v), kPolyline, 0);
    }
  }
  auto vectors = MakeVectors();
  EXPECT_EQ(AddVector(*vectors, kVectorLine, {})->ApplyGeometricFx(nullptr), kInvalidArg);
}

TEST(IVantorVectorApplyGeometricFx, MoveOnlyTheGivenSet) {
  struct Case {
    const char* name;
    uint32_t flags;
    T_POINT2D imageShift, worldShift;
  };
  // The record below carries both shifts in each case, and only the flags decide which are used.
  // With the image alone, vertex (0.5, 0.25) goes to (2, -1.75) while its world point stays,
  // although a world shift of (-4, 8) stands in the record.
  const Case cases[] = {{"ImageOnly", kGFxImage, {1.5, -2}, {0, 0}},
                        {"WorldOnly", kGFxWorld, {0, 0}, {-4, 8}},
                        {"Both", kBoth, {1.5, -2}, {-4, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, kPolyline);
    // The vertices are written again after the flag is set, now with a world z of 3, which gives
    // the last check of the loop a height other than zero to look for.
    v->SetFlag(kVectorOwnZ, 1);
    for (uint32_t i = 0; i < kPolyline.size(); ++i) {
      const VantorVectorVertex raised = Testing::Vertex(kPolyline[i], Testing::WorldOf(kPolyline[i], 3.0));
      v->SetVtx(i, &raised);
    }
    const VantorVectorGFx fx = Fx(kGFxMove, c.flags, {1.5, -2, -4, 8});
    ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
    const std::vector<VantorVectorVertex> after = Testing::VerticesOf(*v);
    for (size_t i = 0; i < kPolyline.size(); ++i) {
      const T_POINT2D p = kPolyline[i], w = WorldXYOf(p);
      // Exact comparison works because the coordinates and shifts are small multiples of powers of
      // two, so the sums are not rounded.
      EXPECT_EQ(after[i].image.x, p.x + c.imageShift.x);
      EXPECT_EQ(after[i].image.y, p.y + c.imageShift.y);
      EXPECT_EQ(after[i].world.x, w.x + c.worldShift.x);
      EXPECT_EQ(after[i].world.y, w.y + c.worldShift.y);
      EXPECT_EQ(after[i].world.z, 3.0);  // z is never moved
    }
  }
}

TEST(IVantorVectorApplyGeometricFx, TransformationsUndoAndKeepWorldWithImage) {
  const T_POINT2D c{1.25, -0.5};
  // The world operands must describe the same transformation as the image operands, or the world
  // points would no longer follow the image. For the slanted mirror, the rotation and the scale
  // they are derived by mapping the image operands.
  const T_POINT2D wc = WorldXYOf(c);
  struct Case {
    const char* name;
    VantorVectorGFx there, back;
    double tolerance;
  };
  const double a = 0.7;
  const T_POINT2D q1{2, 3}, q2{5, 7};  // a slanted mirror axis
  const T_POINT2D wq1 = WorldXYOf(q1), wq2 = WorldXYOf(q2);
  // Each record is paired with its inverse; a mirror is its own. Hand-written world operands fit a
  // world twice as large as the image: the shift (1.5, -0.25) goes with (3, -0.5). Tolerance 0 is
  // asked where the arithmetic stays exact, as with scale factors 2 and 0.5; the slanted axis and
  // the sine and cosine of the rotation bring rounding, so they get 1e-12.
  const Case cases[] = {
      {"Move", Fx(kGFxMove, kBoth, {1.5, -0.25, 3, -0.5}), Fx(kGFxMove, kBoth, {-1.5, 0.25, -3, 0.5}), 0},
      {"MirrorAcrossX", Fx(kGFxMirror, kBoth, {0, 1.5, 4, 1.5, 0, -17, 1, -17}),
       Fx(kGFxMirror, kBoth, {0, 1.5, 4, 1.5, 0, -17, 1, -17}), 0},
      {"MirrorAcrossY", Fx(kGFxMirror, kBoth, {-2, 0, -2, 8, 6, 0, 6, 3}),
       Fx(kGFxMirror, kBoth, {-2, 0, -2, 8, 6, 0, 6, 3}), 0},
      {"MirrorSlanted", Fx(kGFxMirror, kBoth, {q1.x, q1.y, q2.x, q2.y, wq1.x, wq1.y, wq2.x, wq2.y}),
       Fx(kGFxMirror, kBoth, {q1.x, q1.y, q2.x, q2.y, wq1.x, wq1.y, wq2.x, wq2.y}), 1e-12},
      {"Rotate", Fx(kGFxRotate, kBoth, {c.x, c.y, wc.x, wc.y, a}),
       Fx(kGFxRotate, kBoth, {c.x, c.y, wc.x, wc.y, -a}), 1e-12},
      {"Scale", Fx(kGFxScale, kBoth, {c.x, c.y, wc.x, wc.y, 2, 0.5}),
       Fx(kGFxScale, kBoth, {c.x, c.y, wc.x, wc.y, 0.5, 2}), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, kPolyline);
    ASSERT_EQ(v->ApplyGeometricFx(&k.there), kOk);
    // Checking halfway matters: if a transformation left the world behind and its inverse did the
    // same, the round trip alone would still look right.
    ExpectWorldFollowsImage(*v, 1e-12);
    ASSERT_EQ(v->ApplyGeometricFx(&k.back), kOk);
    ExpectPointsNear(ImagePoints(*v), kPolyline, k.tolerance);
    ExpectWorldFollowsImage(*v, 1e-12);
  }
}

TEST(IVantorVectorApplyGeometricFx, ScaleMultipliesTheArea) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorPolygon, {{0, 0}, {4, 0}, {5, 3}, {1, 2.5}});
  double before = 0, after = 0;
  ASSERT_EQ(v->GetArea(&before), kOk);
  // The area must change by the product of the two factors, 3 * 0.25 = 0.75, wherever the centres
  // lie, so these two need not match each other. Measured in image coordinates the area is 10.75
  // before and 8.0625 after.
  const VantorVectorGFx fx = Fx(kGFxScale, kBoth, {1, 1, 7, -3, 3, 0.25});
  ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
  ASSERT_EQ(v->GetArea(&after), kOk);
  EXPECT_EQ(after, before * 3 * 0.25);
}

TEST(IVantorVectorApplyGeometricFx, MirrorOnAOnePointAxisChangesNothing) {
  // One collapsed axis is enough to stop the whole operation. When the world axis is the single
  // point (3, 3), the image axis from (0, 0) to (1, 0) is usable, yet the image must not be
  // mirrored. The answer is still kOk, so only the modified mark tells that nothing happened.
  for (const bool worldAxisDegenerate : {false, true}) {
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, kPolyline);
    // The mark is cleared after the vector is filled, so a mark found later can only come from the
    // transformation.
    v->SetModified(0);
    const VantorVectorGFx fx = worldAxisDegenerate ? Fx(kGFxMirror, kBoth, {0, 0, 1, 0, 3, 3, 3, 3})
                                                   : Fx(kGFxMirror, kBoth, {2, 2, 2, 2, 0, 0, 1, 0});
    EXPECT_EQ(v->ApplyGeometricFx(&fx), kOk);
    ExpectPointsNear(ImagePoints(*v), kPolyline, 0);
    EXPECT_EQ(v->CheckModified(), kNo);
  }
}

TEST(IVantorVectorApplyGeometricFx, StretchSelectsByTheImageWindow) {
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<T_POINT2D> points;
    // One flag for each point. Polyline vertices are chosen one by one, so (1, 1) goes to (1.5, 0)
    // while (3, 1) stays, and (2, 2) moves because it lies on the bound. A circle moves whole or
    // not at all: a rim point at x = 2.5 also holds back a centre that is inside.
    std::vector<bool> moved;
  };
  // Window (0,0)-(2,2), bounds included; the world window is far away and not read.
  const Case cases[] = {
      {"PolylinePart", kVectorPolyline, {{1, 1}, {3, 1}, {2, 2}, {-1, 0}}, {true, false, true, false}},
      {"CircleAllIn", kVectorCircle, {{1, 1}, {2, 1}}, {true, true}},
      {"CircleRimOut", kVectorCircle, {{1, 1}, {2.5, 1}}, {false, false}},
      {"ConstructionLineNever", kVectorConstructionLine, {{1, 1}, {1.5, 1}}, {false, false}},
      {"LineOneEnd", kVectorLine, {{0, 0}, {5, 5}}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, c.kind, c.points);
    v->SetModified(0);
    // The operands are the image window, the image shift, the world window and the world shift.
    // The image window is given upper corner first, so the corners must be accepted in either
    // order. The world window lies around 900, where no vertex is, so reading it would leave the
    // selected points unmoved.
    const VantorVectorGFx fx = Fx(kGFxStretch, kBoth, {2, 2, 0, 0, 0.5, -1, 900, 900, 901, 901, 1, -2});
    ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
    const std::vector<T_POINT2D> image = ImagePoints(*v), world = WorldXYPoints(*v);
    bool any = false;
    for (size_t i = 0; i < c.points.size(); ++i) {
      const T_POINT2D p = c.points[i], w = WorldXYOf(p);
      // The factor turns the shift to zero for an unselected vertex, so the same expected
      // expression serves both outcomes.
      const double m = c.moved[i] ? 1 : 0;
      any = any || c.moved[i];
      ExpectNear(image[i], {p.x + 0.5 * m, p.y - 1 * m}, 0);
      ExpectNear(world[i], {w.x + 1 * m, w.y - 2 * m}, 0);
    }
    // A window that catches nothing is still answered with kOk, but must not mark the vector as
    // modified.
    EXPECT_EQ(v->CheckModified(), any ? kOk : kNo);
  }
}

// -- Offsets ---------------------------------------------------------------------------------------

TEST(IVantorVectorOffset, RectangleShrinksOrGrowsByTheDistanceWithCornersRotated) {
  struct Case {
    const char* name;
    double angle, d;
    T_POINT2D side;  // relative to the centre, before the turn
    double sign;     // -1 shrink, +1 grow
  };
  const double w = 6, h = 4;
  const Case cases[] = {
      {"InsideShrinks", 0, 1, {0.5, 0.25}, -1},      {"OutsideBelowGrows", 0, 1, {0.5, -3}, 1},
      {"OutsideRightGrows", 0, 0.5, {5, 0}, 1},      {"TurnedInside", 0.6, 0.75, {-1, 0.5}, -1},
      {"TurnedOutsideCorner", 2.2, 0.25, {4, 3}, 1}, {"ClockwiseInside", -1, 1, {0, 0}, -1},
  };
  const T_POINT2D centre{2.5, -1.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    std::vector<T_POINT2D> corners = RectangleCorners(centre, w, h, c.angle);
    // The negative angle also serves as the switch for the reversed order, so this case checks
    // that inside stays inside when the corners run the other way.
    if (c.angle < 0) std::reverse(corners.begin(), corners.end());  // clockwise corner order
    VectorRef v = AddVector(*vectors, kVectorRectangle, corners);
    // The side point is turned with the rectangle, so the offsets in the table can be read against
    // the unturned 6 by 4 shape: (0.5, 0.25) is inside it and (0.5, -3) is below its lower edge at
    // -2.
    const T_POINT2D side = Rotated({centre.x + c.side.x, centre.y + c.side.y}, centre, c.angle);
    const VantorVectorGFx fx = OffsetByDistance(c.d, side);
    ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
    const std::vector<T_POINT2D> after = ImagePoints(*v);
    // Both dimensions change by twice the distance, as two opposite edges move. Shrinking by 1
    // gives 4 * 2 = 8, and growing by 1 gives 8 * 6 = 48. This check tells shrinking from growing;
    // the distances below are unsigned and hold for both.
    EXPECT_NEAR(ImageArea(after), (w + 2 * c.sign * c.d) * (h + 2 * c.sign * c.d), 1e-9);
    // New corner k is old corner k + 1 moved: it lies at d from both old edges through that corner.
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(LineDistance(after[k], corners[(k + 1) % 4], corners[(k + 2) % 4]), c.d, 1e-9);
      EXPECT_NEAR(LineDistance(after[k], corners[k], corners[(k + 1) % 4]), c.d, 1e-9);
    }
    ExpectWorldFollowsImage(*v, 1e-9);
  }
}

TEST(IVantorVectorOffset, RectangleByDistanceOneSideInsideExample) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorRectangle, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  const VantorVectorGFx fx = OffsetByDistance(1, {1, 1});
  // The side point is inside, so the x range 0 to 4 becomes 1 to 3 and the y range 0 to 3 becomes
  // 1 to 2.
  ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
  // Vertex 0 now holds the corner that was vertex 1's.
  ExpectPointsNear(ImagePoints(*v), {{3, 1}, {3, 2}, {1, 2}, {1, 1}}, 1e-12);
}

TEST(IVantorVectorOffset, RectangleThroughAPointAndCornerLevels) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorRectangle, {});
  v->SetFlag(kVectorOwnZ, 1);
  const std::vector<T_POINT2D> corners = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
  for (size_t k = 0; k < 4; ++k) {
    // The corners get the different levels 10, 11, 12 and 13, so that the level kept after the
    // offset can be recognised.
    const VantorVectorVertex vertex = Testing::Vertex(corners[k], Testing::WorldOf(corners[k], 10.0 + k));
    v->AddVtx(&vertex, nullptr);
  }
  // The point is 1 below the bottom edge, so the distance is 1 and the rectangle grows to x from
  // -1 to 5 and y from -1 to 3.
  const VantorVectorGFx fx = OffsetThrough({1, -1});
  ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
  // One pass moves every edge 1 outwards; then the point lies on the new bottom edge.
  ExpectPointsNear(ImagePoints(*v), {{5, -1}, {5, 3}, {-1, 3}, {-1, -1}}, 1e-12);
  ExpectWorldFollowsImage(*v, 1e-12);
  // The corners end up on one level, the 10 that vertex 0 had, and do not carry their own levels
  // along as their positions move on by one vertex.
  for (const VantorVectorVertex& vertex : Testing::VerticesOf(*v)) EXPECT_EQ(vertex.world.z, 10.0);
}

TEST(IVantorVectorOffset, ChainEdgesMoveToTheDistanceFromTheirLines) {
  struct Case {
    const char* name;
    int32_t kind;
    // This asks the test to close the spline by a call, whereas `closed` below says whether the
    // edge from the last vertex to the first is to be checked. A polygon needs the second without
    // the first.
    bool closedSpline;
    std::vector<T_POINT2D> points;
    T_POINT2D side;
    double d;
    bool closed;
  };
  const std::vector<T_POINT2D> pentagon = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}};
  const Case cases[] = {
      {"PolylineLeft", kVectorPolyline, false, kPolyline, {2, 1}, 0.25, false},
      {"PolylineRight", kVectorPolyline, false, kPolyline, {2, -1}, 0.5, false},
      {"PolygonInside", kVectorPolygon, false, pentagon, {2, 2}, 0.5, true},
      {"PolygonOutside", kVectorPolygon, false, pentagon, {2, -1}, 0.75, true},
      {"OpenSpline", kVectorSpline, false, pentagon, {2, -1}, 0.75, false},
      {"ClosedSpline", kVectorSpline, true, pentagon, {2, -1}, 0.75, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, c.kind, c.points);
    // The cast gives null for an object that is not a spline, so the flag may be set only in rows
    // of the spline kind.
    if (c.closedSpline) dynamic_cast<IVantorVectorSpline*>(v.get())->SetIsClosed(1);
    const VantorVectorGFx fx = OffsetByDistance(c.d, c.side);
    ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
    const std::vector<T_POINT2D> after = ImagePoints(*v);
    // The pentagon has five edges when closed and four as an open spline. The modulo below leads
    // the fifth edge back to vertex 0.
    const size_t n = c.points.size(), edges = c.closed ? n : n - 1;
    for (size_t e = 0; e < edges; ++e) {
      SCOPED_TRACE(e);
      const size_t f = (e + 1) % n;
      // No positions are written out here. An inner vertex is an end of two edges and so is
      // measured against both old lines, which pins it to the crossing of the two moved lines.
      EXPECT_NEAR(LineDistance(after[e], c.points[e], c.points[f]), c.d, 1e-9);
      EXPECT_NEAR(LineDistance(after[f], c.points[e], c.points[f]), c.d, 1e-9);
      // and parallel to it: the old ends lie at d from the new edge's line too
      EXPECT_NEAR(LineDistance(c.points[e], after[e], after[f]), c.d, 1e-9);
      EXPECT_NEAR(LineDistance(c.points[f], after[e], after[f]), c.d, 1e-9);
    }
    // The side of the side point: the first edge moved towards it.
    const Trigal::T_LINE2D old(c.points[0], c.points[1]);
    // The distances above have no sign and would also accept an offset to the wrong side. A
    // product of 1 needs the moved vertex and the side point on the same side of the old first
    // edge, with neither on the line.
    EXPECT_EQ(old.PointPos(after[0]) * old.PointPos(c.side), 1);
    ExpectWorldFollowsImage(*v, 1e-9);
  }
}

TEST(IVantorVectorOffset, ChainSpecialCases) {
  struct Case {
    const char* name;
    std::vector<T_POINT2D> points;
    VantorVectorGFx fx;
    std::vector<T_POINT2D> expected;
    // The rows that expect unchanged points also expect the mark: an offset of a chain marks the
    // vector even when it finds nothing to move.
    bool marked;
  };
  // In the second row the point (2, 1) lies 1 to the left of the first edge, so that edge goes to
  // y = 1 and the second to x = 3; they meet at (3, 1), and the free ends move straight across to
  // (0, 1) and (3, 4). For the side point (8, -3) the foot on the first edge's line is (8, 0),
  // past its end at x = 4, and the foot on the second is (4, -3), below its start, so neither edge
  // can serve.
  const Case cases[] = {
      {"ThroughAPointOnAnEdgeChangesNothing", kPolyline, OffsetThrough({2, 0.25}), kPolyline, true},
      {"ThroughAPointMovesTheChain",
       {{0, 0}, {4, 0}, {4, 4}},
       OffsetThrough({2, 1}),
       {{0, 1}, {3, 1}, {3, 4}},
       true},
      // No edge has the side point's foot within its box: nothing to measure from.
      {"NoEdgeBesideTheSidePoint",
       {{0, 0}, {4, 0}, {4, 4}},
       OffsetByDistance(1, {8, -3}),
       {{0, 0}, {4, 0}, {4, 4}},
       true},
      // The middle vertex between two collinear edges goes to its foot on the moved line.
      {"CollinearEdges",
       {{0, 0}, {2, 0}, {4, 0}},
       OffsetByDistance(1, {1, 1}),
       {{0, 1}, {2, 1}, {4, 1}},
       true},
      {"OneVertex", {{1, 1}}, OffsetByDistance(1, {1, 2}), {{1, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, c.points);
    v->SetModified(0);
    ASSERT_EQ(v->ApplyGeometricFx(&c.fx), kOk);
    ExpectPointsNear(ImagePoints(*v), c.expected, 1e-12);
    EXPECT_EQ(v->CheckModified(), c.marked ? kOk : kNo);
    ExpectWorldFollowsImage(*v, 1e-12);
  }
}

TEST(IVantorVectorOffset, CircleArcLineAndText) {
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<T_POINT2D> points;
    VantorVectorGFx fx;
    std::vector<T_POINT2D> expected;
  };
  // The point (r2, r2) lies at 45 degrees on the circle of radius 2 about the origin, halfway
  // between the two arc ends (2, 0) and (0, 2).
  const double r2 = std::sqrt(2.0);
  // A circle offset through a point takes that point as its rim. By distance, the rim is placed
  // level with the centre on its right: radius 2 grows to 2.5, so the rim (1, 3) becomes (3.5, 1).
  // Arc points keep their direction from the centre, so going from radius 2 to 3 multiplies them
  // by 1.5. The arc's through point (0, -4) is off the arc's own span; only its distance 4 from
  // the centre counts. A side point lying on the line itself counts as left.
  const Case cases[] = {
      {"CircleThrough", kVectorCircle, {{1, 1}, {3, 1}}, OffsetThrough({1, 5}), {{1, 1}, {1, 5}}},
      {"CircleGrows", kVectorCircle, {{1, 1}, {1, 3}}, OffsetByDistance(0.5, {9, 9}), {{1, 1}, {3.5, 1}}},
      {"CircleShrinks", kVectorCircle, {{1, 1}, {1, 3}}, OffsetByDistance(0.5, {1, 2}), {{1, 1}, {2.5, 1}}},
      {"ArcGrows",
       kVectorArc,
       {{2, 0}, {0, 2}, {r2, r2}},
       OffsetByDistance(1, {5, 5}),
       {{3, 0}, {0, 3}, {1.5 * r2, 1.5 * r2}}},
      {"ArcShrinks",
       kVectorArc,
       {{2, 0}, {0, 2}, {r2, r2}},
       OffsetByDistance(1, {0.5, 0}),
       {{1, 0}, {0, 1}, {r2 / 2, r2 / 2}}},
      {"ArcThrough",
       kVectorArc,
       {{2, 0}, {0, 2}, {r2, r2}},
       OffsetThrough({0, -4}),
       {{4, 0}, {0, 4}, {2 * r2, 2 * r2}}},
      {"LineLeft", kVectorLine, {{0, 0}, {4, 0}}, OffsetByDistance(1, {2, 5}), {{0, 1}, {4, 1}}},
      {"LineRight", kVectorLine, {{0, 0}, {4, 0}}, OffsetByDistance(1, {9, -5}), {{0, -1}, {4, -1}}},
      {"LineOnItGoesLeft", kVectorLine, {{0, 0}, {4, 0}}, OffsetByDistance(1, {9, 0}), {{0, 1}, {4, 1}}},
      {"TextThrough", kVectorText, {{0, 0}, {0, 4}}, OffsetThrough({3, 9}), {{3, 0}, {3, 4}}},
      {"ConstructionLine",
       kVectorConstructionLine,
       {{0, 0}, {2, 2}},
       OffsetThrough({0, 2}),
       {{-1, 1}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, c.kind, c.points);
    ASSERT_EQ(v->ApplyGeometricFx(&c.fx), kOk);
    ExpectPointsNear(ImagePoints(*v), c.expected, 1e-12);
    ExpectWorldFollowsImage(*v, 1e-12);
  }
}

TEST(IVantorVectorOffset, KindsWithoutAnOffset) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t answer;
    size_t vertices;
  };
  // Two answers stand for no offset: kNotImplemented for some kinds, and kOk for others and for
  // vectors whose vertices do not define the shape, such as a circle with a centre only. In both
  // groups the points and the modified mark must stay untouched.
  const Case cases[] = {
      {"Point", kVectorPoint, kNotImplemented, 1},
      {"Hatch", kVectorHatch, kNotImplemented, 3},
      {"Kind14", kVectorKind14, kNotImplemented, 2},
      {"Kind15", kVectorKind15, kNotImplemented, 2},
      {"Kind17", kVectorKind17, kNotImplemented, 2},
      {"FourCorners", kVectorFourCorners, kOk, 4},
      {"Kind9", kVectorKind9, kOk, 2},
      {"StraightArc", kVectorArc, kOk, 3},
      {"CircleWithoutRim", kVectorCircle, kOk, 1},
      {"RectangleOfThree", kVectorRectangle, kOk, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    std::vector<T_POINT2D> points;
    // The points lie on one straight line, (0, 0), (1, 0), (2, 0) and so on, so three of them give
    // an arc no centre to offset from.
    for (size_t i = 0; i < c.vertices; ++i) points.push_back({double(i), 0.0});
    VectorRef v = AddVector(*vectors, c.kind, points);
    v->SetModified(0);
    const VantorVectorGFx fx = OffsetByDistance(1, {1, 1});
    EXPECT_EQ(v->ApplyGeometricFx(&fx), c.answer);
    ExpectPointsNear(ImagePoints(*v), points, 0);
    EXPECT_EQ(v->CheckModified(), kNo);
  }
}

// -- Grips -------------------------------------------------------------------------------------------

TEST(IVantorVectorApplyVertexChange, RectangleSideMovesParallelThroughThePoint) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorRectangle, {{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  const T_POINT2D p{7, 1.5};
  // Grips 0 to 3 are the corners and 4 to 7 the sides. Only the part of the point across the side
  // counts: the side goes from x = 4 to x = 7, while y = 1.5 has no effect.
  ASSERT_EQ(v->ApplyVertexChange(5, &p), kOk);  // the side from corner 1 to corner 2
  ExpectPointsNear(ImagePoints(*v), {{0, 0}, {7, 0}, {7, 2}, {0, 2}}, 0);
}

TEST(IVantorVectorApplyVertexChange, CornerGripKeepsCentreAndSideDirections) {
  // The fixed seed makes the rounds repeatable, so a failing round number can be run again.
  std::mt19937 random(24);
  std::uniform_real_distribution<double> angle(-3, 3), size(1, 5), offset(-3, 3);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const T_POINT2D centre{offset(random), offset(random)};
    const double turn = angle(random);
    const std::vector<T_POINT2D> corners = RectangleCorners(centre, size(random), size(random), turn);
    // The square kind is given the same corners, whose two sides generally differ, so the grip
    // rules are checked for it without relying on equal sides. Each kind also draws its own target
    // point.
    for (const int32_t kind : {kVectorRectangle, kVectorSquare}) {
      // Twenty rounds take each of the four corners five times.
      const uint32_t grip = uint32_t(round % 4);
      auto vectors = MakeVectors();
      VectorRef v = AddVector(*vectors, kind, corners);
      const T_POINT2D p{centre.x + offset(random), centre.y + offset(random)};
      ASSERT_EQ(v->ApplyVertexChange(grip, &p), kOk);
      const std::vector<T_POINT2D> after = ImagePoints(*v);
      ExpectNear(after[grip], p, 1e-9, "grabbed corner");
      const T_POINT2D mean{(after[0].x + after[1].x + after[2].x + after[3].x) / 4,
                           (after[0].y + after[1].y + after[2].y + after[3].y) / 4};
      // With the centre kept and the grabbed corner at `p`, the opposite corner must be at 2 *
      // centre - p, and the mean of the four corners is the centre again.
      ExpectNear(mean, centre, 1e-9, "centre");
      for (size_t k = 0; k < 4; ++k) {
        // every side is parallel or perpendicular to the old first side
        const double dx = after[(k + 1) % 4].x - after[k].x, dy = after[(k + 1) % 4].y - after[k].y;
        const double ux = std::cos(turn), uy = std::sin(turn);
        // The first factor is the part of the side along the old first side, the second the part
        // across it. The product is zero exactly when one of them is, which allows both directions
        // without knowing which one side k has.
        EXPECT_NEAR((dx * ux + dy * uy) * (-dx * uy + dy * ux), 0, 1e-8);
      }
    }
  }
}

TEST(IVantorVectorApplyVertexChange, SquareSideGripGivesTheSquareThroughThePoint) {
  const T_POINT2D centre{1, 2};
  for (const double turn : {0.0, 0.4, -2.0}) {
    for (uint32_t grip = 4; grip < 8; ++grip) {
      SCOPED_TRACE(grip);
      for (const bool clockwise : {false, true}) {
        auto vectors = MakeVectors();
        std::vector<T_POINT2D> corners = RectangleCorners(centre, 2, 2, turn);
        if (clockwise) std::reverse(corners.begin(), corners.end());
        VectorRef v = AddVector(*vectors, kVectorSquare, corners);
        // In the square's own frame the point starts at (3, 0.5), outside the half side of 1, and
        // is turned on by 0.5 radians for each further grip, so it is not always straight in front
        // of the grabbed side.
        const T_POINT2D p = Rotated({centre.x + 3, centre.y + 0.5}, centre, turn + 0.5 * (grip - 4));
        ASSERT_EQ(v->ApplyVertexChange(grip, &p), kOk);
        const std::vector<T_POINT2D> after = ImagePoints(*v);
        const double side = Distance(after[0], after[1]);
        bool throughP = false;
        for (size_t k = 0; k < 4; ++k) {
          // Equal sides alone would also fit a rhombus. Corners that all lie half a diagonal, side
          // / sqrt(2), from the old centre leave only a square about that centre.
          EXPECT_NEAR(Distance(after[k], after[(k + 1) % 4]), side, 1e-9);
          EXPECT_NEAR(Distance(after[k], centre), side / std::sqrt(2.0), 1e-9);
          // The point must lie on the line of some side, not necessarily between its corners, and
          // the test leaves open which side it is.
          throughP = throughP || LineDistance(p, after[k], after[(k + 1) % 4]) < 1e-9;
        }
        EXPECT_TRUE(throughP);
      }
    }
  }
}

TEST(IVantorVectorApplyVertexChange, OtherKindsAndChecks) {
  auto vectors = MakeVectors();
  const T_POINT2D p{9, 9};
  VectorRef rectangle = AddVector(*vectors, kVectorRectangle, {{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  // 8 is the first number after the four corners and four sides. A polyline has no side grips, so
  // below its limit is the vertex count, 4.
  EXPECT_EQ(rectangle->ApplyVertexChange(8, &p), kInvalidArg);
  EXPECT_EQ(rectangle->ApplyVertexChange(0, nullptr), kInvalidArg);
  VectorRef polyline = AddVector(*vectors, kVectorPolyline, kPolyline);
  ASSERT_EQ(polyline->ApplyVertexChange(2, &p), kOk);
  EXPECT_EQ(ImagePoints(*polyline)[2].x, 9.0);
  EXPECT_EQ(Testing::VerticesOf(*polyline)[2].world.x,
            WorldXYOf(kPolyline[2]).x);  // world left to the caller
  EXPECT_EQ(polyline->ApplyVertexChange(4, &p), kInvalidArg);
  VectorRef seventeen = AddVector(*vectors, kVectorKind17, {{1, 1}});
  seventeen->SetModified(0);
  // This kind accepts the grip with kOk but neither moves the vertex nor marks the vector.
  EXPECT_EQ(seventeen->ApplyVertexChange(0, &p), kOk);
  EXPECT_EQ(ImagePoints(*seventeen)[0].x, 1.0);
  EXPECT_EQ(seventeen->CheckModified(), kNo);
}

// -- Joins ---------------------------------------------------------------------------------------------

TEST(IVantorVectorUnionWith, EndPairsDecideOrderAndPlace) {
  struct Case {
    const char* name;
    std::vector<T_POINT2D> other;
    int32_t otherKind;
    // The names give this polyline's end first, then the other's. The closest pair of ends is
    // joined: in the first row (1, 0) and (2, 0) are 1 apart, so the other is appended reversed.
    // Joining at this polyline's first vertex puts the other in front, reversed when its own first
    // vertex is the near one. The added points are kept as they are, and the gap between the ends
    // becomes an edge.
    std::vector<T_POINT2D> expected;
  };
  // This polyline is (0,0)-(1,0).
  const Case cases[] = {
      {"LastLast", {{3, 0}, {2, 0}}, kVectorPolyline, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"LastFirst", {{2, 0}, {3, 0}}, kVectorPolyline, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"FirstFirst", {{-1, 0}, {-2, 0}}, kVectorPolyline, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
      {"FirstLast", {{-2, 0}, {-1, 0}}, kVectorPolyline, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
      {"LineAtFirst", {{-2, 0}, {-1, 0}}, kVectorLine, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
      {"LineAtLast", {{3, 0}, {2, 0}}, kVectorLine, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      // (0.5, 1) is as far from both ends: first-first comes first and wins.
      {"TieGoesToTheEarlierPair",
       {{0.5, 1}, {0.5, 9}},
       kVectorPolyline,
       {{0.5, 9}, {0.5, 1}, {0, 0}, {1, 0}}},
      // First-last and last-first tie: first-last wins.
      {"TieFirstLast", {{2, 0}, {5, 5}, {-1, 0}}, kVectorPolyline, {{2, 0}, {5, 5}, {-1, 0}, {0, 0}, {1, 0}}},
      {"LastFirstThreeVertices",
       {{1, 1}, {1, 2}, {1, 3}},
       kVectorPolyline,
       {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef self = AddVector(*vectors, kVectorPolyline, {{0, 0}, {1, 0}});
    VectorRef other = AddVector(*vectors, c.otherKind, c.other);
    ASSERT_EQ(self->UnionWith(other.get(), 0), kOk);
    ExpectPointsNear(ImagePoints(*self), c.expected, 0);
    ExpectWorldFollowsImage(*self, 0);
    ExpectPointsNear(ImagePoints(*other), c.other, 0);  // the other is left as it was
  }
}

TEST(IVantorVectorUnionWith, KindsThatDoNotJoin) {
  struct Case {
    const char* name;
    VantorVectorKind self, other;
    int32_t answer;
  };
  // A sub-kind other than 0 on either side, or a line as the receiver, gives kFailed, even though
  // a plain line may be joined onto a polyline. Mixing a polyline and a polygon gives kInvalidArg,
  // whichever of them receives.
  const Case cases[] = {
      {"TwoLines", {kVectorLine, 0}, {kVectorLine, 0}, kFailed},
      {"LineTakingAPolyline", {kVectorLine, 0}, {kVectorPolyline, 0}, kFailed},
      {"SubKind", {kVectorPolyline, 1}, {kVectorPolyline, 0}, kFailed},
      {"OtherSubKind", {kVectorPolyline, 0}, {kVectorLine, 2}, kFailed},
      {"PolylineAndPolygon", {kVectorPolyline, 0}, {kVectorPolygon, 0}, kInvalidArg},
      {"PolygonAndPolyline", {kVectorPolygon, 0}, {kVectorPolyline, 0}, kInvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    IVantorVector* self = nullptr;
    IVantorVector* other = nullptr;
    // The vectors are created directly because the cases need a sub-kind as well as a kind. The
    // raw pointers hold references, which the two Release calls at the end of the loop give back.
    vectors->NewVector(&c.self, &self, nullptr, nullptr);
    vectors->NewVector(&c.other, &other, nullptr, nullptr);
    const VantorVectorVertex vertex = Testing::Vertex({1, 1}, {1, 1, 0});
    other->AddVtx(&vertex, nullptr);
    self->AddVtx(&vertex, nullptr);
    EXPECT_EQ(self->UnionWith(other, 0), c.answer);
    uint32_t count = 0;
    self->GetVtxCount(&count);
    // Each vector was given one vertex, so a count of 1 shows that the refused join took nothing
    // over.
    EXPECT_EQ(count, 1u);
    self->Release();
    other->Release();
  }
  auto vectors = MakeVectors();
  EXPECT_EQ(AddVector(*vectors, kVectorPolyline, {})->UnionWith(nullptr, 0), kInvalidArg);
}

}  // namespace
}  // namespace VantorLib
