// A source image applies a transformation to its own points (principal point, segment ends, control
// points' photo and object points) and then hands it to its drawing.
#include "VantorProjectFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Testing::Fx;
using Testing::Modified;
using Testing::TRectifiedRig;

// Every point of the source image and of its one vector, in a fixed order.
struct TSourcePoints {
  std::vector<T_POINT2D> image;  // axis, segment ends, control point, vector vertex
  std::vector<T_POINT3D> world;  // control point's object point, vector vertex's world point
};

TSourcePoints PointsOf(IVantorSrcImage& source) {
  TSourcePoints points;
  T_POINT2D axis{};
  source.GetOpticalAxis(&axis);
  VantorSrcCadente segment{};
  segment.size = sizeof segment;
  source.GetCadente(0, &segment);
  VantorSrcGCPoint point{};
  point.size = sizeof point;
  source.GetGCPoint(0, &point);
  IVantorVectors* vectors = nullptr;
  source.GetVectors(&vectors);
  IVantorVector* vector = nullptr;
  vectors->GetVectorByIndex(0, &vector);
  VantorVectorVertex vertex{};
  vertex.size = sizeof vertex;
  vector->GetVtx(0, &vertex);
  vector->Release();
  vectors->Release();
  points.image = {axis, segment.p1, segment.p2, point.photoPt, vertex.image};
  points.world = {point.objPt, vertex.world};
  return points;
}

// A source image with one segment, one control point and one point vector, dyadic coordinates.
void Populate(IVantorSrcImage& source) {
  const T_POINT2D axis{320, 240};
  source.SetOpticalAxis(&axis);
  VantorSrcCadente segment{};
  segment.size = sizeof segment;
  segment.p1 = {10, 20};
  segment.p2 = {30.5, -4.25};
  source.AddCadente(&segment, nullptr);
  VantorSrcGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  point.photoPt = {100, 50};
  point.objPt = {7.5, 8.5, 9.5};
  source.AddGCPoint(&point, nullptr);
  IVantorVectors* vectors = nullptr;
  source.GetVectors(&vectors);
  const VantorVectorKind kind{kVectorPoint, 0};
  IVantorVector* vector = nullptr;
  vectors->NewVector(&kind, &vector, nullptr, nullptr);
  const VantorVectorVertex vertex{sizeof vertex, {64, 32}, {1.5, 2.5, 0}};
  vector->AddVtx(&vertex, nullptr);
  vector->Release();
  vectors->Release();
}

void ExpectSame(const TSourcePoints& a, const TSourcePoints& b, double tolerance) {
  ASSERT_EQ(a.image.size(), b.image.size());
  for (size_t i = 0; i < a.image.size(); ++i) {
    EXPECT_NEAR(a.image[i].x, b.image[i].x, tolerance) << "image point " << i;
    EXPECT_NEAR(a.image[i].y, b.image[i].y, tolerance) << "image point " << i;
  }
  for (size_t i = 0; i < a.world.size(); ++i) {
    EXPECT_NEAR(a.world[i].x, b.world[i].x, tolerance) << "world point " << i;
    EXPECT_NEAR(a.world[i].y, b.world[i].y, tolerance) << "world point " << i;
    EXPECT_EQ(a.world[i].z, b.world[i].z) << "world point " << i;
  }
}

TSourcePoints Moved(TSourcePoints p, const T_POINT2D* image, const T_POINT2D* world) {
  for (T_POINT2D& q : p.image)
    if (image != nullptr) q = {q.x + image->x, q.y + image->y};
  for (T_POINT3D& q : p.world)
    if (world != nullptr) q = {q.x + world->x, q.y + world->y, q.z};
  return p;
}

// A quarter turn counter-clockwise about the centres given.
TSourcePoints Turned(TSourcePoints p, const T_POINT2D* image, const T_POINT2D* world) {
  for (T_POINT2D& q : p.image)
    if (image != nullptr) q = {image->x - (q.y - image->y), image->y + (q.x - image->x)};
  for (T_POINT3D& q : p.world)
    if (world != nullptr) q = {world->x - (q.y - world->y), world->y + (q.x - world->x), q.z};
  return p;
}

TEST(IVantorSrcImageApplyGeometricFx, MovesAndTurnsThePointsOfEachOperandSetGiven) {
  const T_POINT2D d1{0.5, -2.25}, d2{100, 0.125}, c1{16, 8}, c2{-1, 3};
  constexpr double kQuarter = std::numbers::pi / 2;
  struct Case {
    const char* what;
    VantorVectorGFx fx;
    const T_POINT2D* image;
    const T_POINT2D* world;
    bool turn;
  };
  const Case kCases[] = {
      {"move both", Fx(kGFxMove, kGFxImage | kGFxWorld, {d1.x, d1.y, d2.x, d2.y}), &d1, &d2, false},
      {"move image only", Fx(kGFxMove, kGFxImage, {d1.x, d1.y, d2.x, d2.y}), &d1, nullptr, false},
      {"move world only", Fx(kGFxMove, kGFxWorld, {d1.x, d1.y, d2.x, d2.y}), nullptr, &d2, false},
      {"turn image only", Fx(kGFxRotate, kGFxImage, {c1.x, c1.y, c2.x, c2.y, kQuarter}), &c1, nullptr, true},
      {"turn both", Fx(kGFxRotate, kGFxImage | kGFxWorld, {c1.x, c1.y, c2.x, c2.y, kQuarter}), &c1, &c2,
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TRectifiedRig rig;
    Populate(*rig.source);
    const TSourcePoints before = PointsOf(*rig.source);
    rig.project->SetModified(0);
    ASSERT_EQ(rig.source->ApplyGeometricFx(&c.fx), kOk);
    const TSourcePoints expected =
        c.turn ? Turned(before, c.image, c.world) : Moved(before, c.image, c.world);
    // Dyadic moves are exact; a quarter turn carries cos(pi / 2)'s rounding.
    ExpectSame(PointsOf(*rig.source), expected, c.turn ? 1e-12 : 0.0);
    EXPECT_TRUE(Modified(*rig.project));
  }
}

TEST(IVantorSrcImageApplyGeometricFx, OtherOperationsMoveOnlyTheDrawing) {
  TRectifiedRig rig;
  Populate(*rig.source);
  const TSourcePoints before = PointsOf(*rig.source);
  // A scale by 2 about the origin in both systems.
  const VantorVectorGFx scale = Fx(kGFxScale, kGFxImage | kGFxWorld, {0, 0, 0, 0, 2, 2});
  ASSERT_EQ(rig.source->ApplyGeometricFx(&scale), kOk);
  TSourcePoints after = PointsOf(*rig.source);
  EXPECT_EQ(after.image[4].x, 128.0);  // the vector's vertex
  EXPECT_EQ(after.world[1].y, 5.0);
  after.image[4] = before.image[4];
  after.world[1] = before.world[1];
  ExpectSame(after, before, 0.0);
}

TEST(IVantorSrcImageApplyGeometricFx, RefusedRecordsChangeNothing) {
  TRectifiedRig rig;
  Populate(*rig.source);
  const TSourcePoints before = PointsOf(*rig.source);
  rig.project->SetModified(0);
  VantorVectorGFx shortFx = Fx(kGFxMove, kGFxImage, {1, 1});
  shortFx.size = sizeof shortFx - 1;
  const VantorVectorGFx cases[] = {
      Fx(6, kGFxImage | kGFxWorld, {1, 1, 1, 1}),   // no such operation
      Fx(-1, kGFxImage | kGFxWorld, {1, 1, 1, 1}),  // nor this one
      Fx(kGFxMove, 0, {1, 1, 1, 1}),                // a move without operands
      Fx(kGFxRotate, 0, {1, 1, 1, 1, 1}),           // a turn without operands
      shortFx,                                      // one byte short
  };
  for (const VantorVectorGFx& fx : cases) EXPECT_EQ(rig.source->ApplyGeometricFx(&fx), kInvalidArg);
  EXPECT_EQ(rig.source->ApplyGeometricFx(nullptr), kInvalidArg);
  ExpectSame(PointsOf(*rig.source), before, 0.0);
  EXPECT_FALSE(Modified(*rig.project));
  // A detached image answers kFailed.
  ASSERT_EQ(rig.project->RemoveSourceImage(0, 0), kOk);
  EXPECT_EQ(rig.source->ApplyGeometricFx(&cases[0]), kFailed);
}

}  // namespace
}  // namespace VantorLib
