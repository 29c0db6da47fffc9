// A roto-translation's map as plain numbers (TGfxPointMap, WithForwardMap): on every model the transform
// fits at survey coordinates, and on the axis scales, it maps every point to the bit as the transform
// does, both ways; a transform that is not valid gives none.
#include "Pictal/GfxPointMap.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "RotoTransScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Pictal {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using namespace Pictal::Testing;

bool SameBits(const T_POINT2D& a, const T_POINT2D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The case's control points, its photo's corners and points between: what a walk maps.
std::vector<T_POINT2D> PointsOf(const TGeorefCase& c) {
  std::vector<T_POINT2D> points = c.pixels;
  points.insert(points.end(), std::begin(c.corners), std::end(c.corners));
  points.push_back({(c.corners[0].x + c.corners[2].x) / 2 + 0.375, (c.corners[0].y + c.corners[2].y) / 2 - 0.125});
  return points;
}

void ExpectMapsAsTheTransform(IGfxRotoTransImp& transform, const std::vector<T_POINT2D>& points) {
  TGfxPointMap map;
  ASSERT_TRUE(transform.PointMap(map));
  WithForwardMap(map, [&](const auto& forward) {
    for (const T_POINT2D& p : points) {
      T_POINT2D world{}, back{}, mapBack{};
      ASSERT_EQ(transform.ApplyRotoTrans(&p, &world), kOk);
      EXPECT_TRUE(SameBits(map.Forward(p), world)) << p.x << ", " << p.y;
      EXPECT_TRUE(SameBits(forward(p), world)) << p.x << ", " << p.y;
      ASSERT_EQ(transform.ApplyRotoTransInv(&world, &back), kOk);
      ASSERT_TRUE(map.Inverse(world, mapBack));
      EXPECT_TRUE(SameBits(mapBack, back)) << p.x << ", " << p.y;
    }
  });
}

TEST(TGfxPointMap, MapsAsTheTransformToTheBitOnEveryModelAtSurveyCoordinates) {
  int checked = 0;
  for (const TGeorefCase& c : GeorefSweep({kSimilarity, kAffine, kBilinear})) {
    SCOPED_TRACE(c.Name());
    Fundal::TOwnedPtr<IGfxRotoTransImp> transform = TransformOf(c);
    if (transform->Compute() != kOk) continue;
    ExpectMapsAsTheTransform(*transform.get(), PointsOf(c));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The axis scales (two scales fitted to known lengths) go the affine way to the bit, but for the sign of a
// zero (no coordinate here is one).
TEST(TGfxPointMap, MapsTheAxisScalesAsTheTransform) {
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 2;
  coeffs.coeffs[0] = 0.0125;
  coeffs.coeffs[1] = -0.03125;
  ASSERT_EQ(transform->InitFromStreamableCoeffs(&coeffs), kOk);
  ExpectMapsAsTheTransform(*transform.get(), {{1, 2}, {-3.5, 7e5}, {6000.25, 4000.75}, {5e5, 5e6}});
}

TEST(TGfxPointMap, ATransformNotValidGivesNone) {
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  TGfxPointMap map;
  map.model = 1;
  EXPECT_FALSE(transform->PointMap(map));
  EXPECT_EQ(map.model, 1) << "left as it was";
  // The identity: a plane without a map.
  const TGfxPointMap identity;
  T_POINT2D out{};
  EXPECT_TRUE(identity.Inverse({3, 4}, out));
  EXPECT_TRUE(SameBits(out, {3, 4}));
  WithForwardMap(identity, [](const auto& forward) { EXPECT_TRUE(SameBits(forward({5e5, 5e6}), {5e5, 5e6})); });
}

}  // namespace
}  // namespace Pictal
