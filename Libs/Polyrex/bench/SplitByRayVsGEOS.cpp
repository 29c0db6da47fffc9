// Two works against GEOS on the same input in one run:
//  - the split of a 10^4-vertex comb by the line y = 5 across all its teeth (closed pieces), against
//    GEOS intersecting the comb with the half-planes on both sides of the line; both must give the
//    same area on each side;
//  - the outline of the union of two overlapping 10^3-vertex stars (the boolean operation of kind 5,
//    which writes its edges to a file), against GEOS's unary union of the two; printed for reference,
//    the works differ (GEOS builds the polygon, ours marks and writes the outline edges).
#include "Fundal/testing/TComparison.h"
#include "Polyrex/PrxBoolOp.h"
#include "Polyrex/PrxSplit.h"
#include "PolyrexBenchShapes.h"
#include "Polyrex/tests/GeosPolygon.h"

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace Polyrex::bench {
namespace {

constexpr int kRepetitions = 7;

// GEOS with the two calls the comparisons make.
class TGeos : public testing::TGeosContext {
public:
  GEOSGeometry* Polygon(const std::vector<PRX_XY>& ring) const { return testing::GeosPolygon(Ctx(), ring); }
  double Area(const GEOSGeometry* g) const { return testing::GeosArea(Ctx(), g); }
};

double AreaOfSet(PRX_HSHPSET set, bool above) {
  uint32_t n = 0;
  PrxShpSetGetSize(set, &n);
  double sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    PRX_HSHP piece = nullptr;
    PrxShpSetGetShape(set, i, &piece, nullptr);
    PRX_XYZ lo{}, hi{};
    PrxShpGetBounds(piece, &lo, &hi);
    if ((lo.y >= 5 - 1e-9) == above) {
      double area = 0;
      PrxShpCalcArea(piece, &area);
      sum += area;
    }
  }
  return sum;
}

void CompareSplit(const TGeos& geos) {
  const std::vector<PRX_XY> comb = Zigzag(10000);
  PRX_HSHP shape = ClosedShape(comb);
  GEOSGeometry* polygon = geos.Polygon(comb);
  GEOSGeometry* above = geos.Polygon({{-10, 5}, {1e4, 5}, {1e4, 100}, {-10, 100}});
  GEOSGeometry* below = geos.Polygon({{-10, -100}, {1e4, -100}, {1e4, 5}, {-10, 5}});
  const PRX_XY a{-1, 5};
  const PRX_XY b{1, 5};
  double ours[2] = {};
  double peer[2] = {};
  OrtivexBench::Compare(
      "PrxShpSplitByRay comb 10^4 vertices", kRepetitions,
      [&] {
        PRX_HSHPSET set = nullptr;
        PrxShpSplitByRay(shape, &a, &b, 1, &set);
        ours[0] = AreaOfSet(set, true);
        ours[1] = AreaOfSet(set, false);
        PrxShpSetFree(set);
      },
      [&] {
        for (int side = 0; side < 2; ++side) {
          GEOSGeometry* part = GEOSIntersection_r(geos.Ctx(), polygon, side == 0 ? above : below);
          peer[side] = geos.Area(part);
          GEOSGeom_destroy_r(geos.Ctx(), part);
        }
      });
  std::printf("  areas above/below: ours %.6f / %.6f, GEOS %.6f / %.6f\n", ours[0], ours[1], peer[0],
              peer[1]);
  for (GEOSGeometry* g : {polygon, above, below}) GEOSGeom_destroy_r(geos.Ctx(), g);
  PrxShpFree(shape);
}

void CompareUnionOutline(const TGeos& geos) {
  PRX_HSHPSET stars = TwoStars(1000);
  GEOSGeometry* parts[] = {geos.Polygon(Star(1000, {0, 0}, 100, 1)),
                           geos.Polygon(Star(1000, {60, 20}, 100, 2))};
  GEOSGeometry* both = GEOSGeom_createCollection_r(geos.Ctx(), GEOS_MULTIPOLYGON, parts, 2);
  double unionArea = 0;
  OrtivexBench::Compare(
      "PrxShpSetBoolOp kind 5, 2 x 10^3 vertices", kRepetitions,
      [&] {
        PRX_HSHPSET none = nullptr;
        PrxShpSetBoolOp(stars, 5, &none);
      },
      [&] {
        GEOSGeometry* merged = GEOSUnaryUnion_r(geos.Ctx(), both);
        unionArea = geos.Area(merged);
        GEOSGeom_destroy_r(geos.Ctx(), merged);
      });
  std::printf("  (GEOS union area %.6f)\n", unionArea);
  GEOSGeom_destroy_r(geos.Ctx(), both);
  PrxShpSetFree(stars);
}

} // namespace
} // namespace Polyrex::bench

int main() {
  const Polyrex::bench::TGeos geos;
  Polyrex::bench::CompareSplit(geos);
  Polyrex::bench::CompareUnionOutline(geos);
  return 0;
}
