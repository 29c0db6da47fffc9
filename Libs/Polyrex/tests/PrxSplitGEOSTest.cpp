// Splits of seeded random star polygons by random lines against GEOS as an independent oracle: the
// closed pieces on each side of the line must add up to the polygon's intersection with that side's
// half-plane, and the open pieces to the whole outline.
#include "Polyrex/PrxSplit.h"

#include "GeosPolygon.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace Polyrex {
namespace {

using testing::AreaOf;
using testing::MakeShape;
using testing::TSet;
using testing::TShape;
using testing::Vertices;

// The area of the intersection of the two rings as polygons.
double IntersectionArea(const testing::TGeosContext& geos, const std::vector<PRX_XY>& a,
                        const std::vector<PRX_XY>& b) {
  GEOSGeometry* pa = testing::GeosPolygon(geos.Ctx(), a);
  GEOSGeometry* pb = testing::GeosPolygon(geos.Ctx(), b);
  GEOSGeometry* cut = GEOSIntersection_r(geos.Ctx(), pa, pb);
  const double area = testing::GeosArea(geos.Ctx(), cut);
  for (GEOSGeometry* g : {pa, pb, cut}) GEOSGeom_destroy_r(geos.Ctx(), g);
  return area;
}

std::vector<PRX_XY> Star(std::mt19937& rng, int n, PRX_XY centre, bool clockwise) {
  std::uniform_real_distribution<double> radius(50, 100);
  std::vector<PRX_XY> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -i : i) * 2 * std::numbers::pi / n;
    const double r = radius(rng);
    ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return ring;
}

// The half-plane left of the line from a in direction `dir` (unit), as a polygon far larger than the stars.
std::vector<PRX_XY> LeftHalfPlane(PRX_XY a, PRX_XY dir) {
  const double far = 1e5;
  const PRX_XY n{-dir.y, dir.x};
  return {{a.x - far * dir.x, a.y - far * dir.y},
          {a.x + far * dir.x, a.y + far * dir.y},
          {a.x + far * dir.x + far * n.x, a.y + far * dir.y + far * n.y},
          {a.x - far * dir.x + far * n.x, a.y - far * dir.y + far * n.y}};
}

TEST(PrxShpSplitByRay, StarPiecesMatchGEOSHalfPlaneIntersections) {
  const testing::TGeosContext geos;
  std::mt19937 rng(8675309);
  std::uniform_int_distribution<int> vertices(12, 200);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const PRX_XY centre{unit(rng) * 100 - 50, unit(rng) * 100 - 50};
    const std::vector<PRX_XY> ring = Star(rng, vertices(rng), centre, unit(rng) < 0.5);
    const TShape star = MakeShape(ring, true);
    const double angle = unit(rng) * 2 * std::numbers::pi;
    const PRX_XY dir{std::cos(angle), std::sin(angle)};
    const PRX_XY a{centre.x + unit(rng) * 80 - 40, centre.y + unit(rng) * 80 - 40};
    const PRX_XY b{a.x + 3 * dir.x, a.y + 3 * dir.y};

    PRX_HSHPSET raw = nullptr;
    ASSERT_EQ(PrxShpSplitByRay(star.get(), &a, &b, 1, &raw), kPrxOk);
    const TSet pieces(raw);
    uint32_t n = 0;
    PrxShpSetGetSize(pieces.get(), &n);
    double left = 0;
    double right = 0;
    for (uint32_t i = 0; i < n; ++i) {
      PRX_HSHP piece = nullptr;
      PrxShpSetGetShape(pieces.get(), i, &piece, nullptr);
      EXPECT_EQ(PrxShpCheckFlags(piece, kPrxShapeClosed), kPrxOk);
      double side = 0; // the vertex farthest from the line tells the piece's side
      for (const PRX_XY& p : Vertices(piece)) {
        const double d = dir.x * (p.y - a.y) - dir.y * (p.x - a.x);
        if (std::fabs(d) > std::fabs(side)) side = d;
      }
      (side > 0 ? left : right) += AreaOf(piece);
    }
    const double whole = AreaOf(star.get());
    const double geosLeft = IntersectionArea(geos, ring, LeftHalfPlane(a, dir));
    const double geosRight = IntersectionArea(geos, ring, LeftHalfPlane(a, {-dir.x, -dir.y}));
    EXPECT_NEAR(left + right, whole, 1e-9 * whole);
    EXPECT_NEAR(left, geosLeft, 1e-8 * whole);
    EXPECT_NEAR(right, geosRight, 1e-8 * whole);
    if (geosLeft > 0 && geosRight > 0) {
      EXPECT_GE(n, 2u);
    }

    // The open pieces of the same cut run along the whole outline.
    PRX_HSHPSET arcs = nullptr;
    ASSERT_EQ(PrxShpSplitByRay(star.get(), &a, &b, 0, &arcs), kPrxOk);
    const TSet outline(arcs);
    PrxShpSetGetSize(outline.get(), &n);
    double length = 0;
    for (uint32_t i = 0; i < n; ++i) {
      PRX_HSHP arc = nullptr;
      PrxShpSetGetShape(outline.get(), i, &arc, nullptr);
      double l = 0;
      PrxShpCalcPerimeter(arc, &l, 1);
      length += l;
    }
    double perimeter = 0;
    PrxShpCalcPerimeter(star.get(), &perimeter, 1);
    if (n > 0) {
      EXPECT_NEAR(length, perimeter, 1e-9 * perimeter);
    }
  }
}

} // namespace
} // namespace Polyrex
