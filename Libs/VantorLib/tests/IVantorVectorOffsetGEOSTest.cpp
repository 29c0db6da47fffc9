// Offsets by a distance against GEOS, an independent implementation: mitre buffers of seeded convex
// polygons (grown and shrunk) and mitre offset curves of gently turning polylines (both sides) must
// have the same vertices.
#include "VantorLibFixtures.h"

#include <algorithm>
#include <cmath>
#include <geos_c.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::AddVector;
using Testing::ImagePoints;
using Testing::MakeVectors;
using Testing::OffsetByDistance;
using Testing::VectorRef;

// Seeded random shapes go both through a vector's ApplyGeometricFx and through GEOS, and the two
// vertex lists are then compared as a ring or as an open run. The side travels differently on the
// two paths: the vector gets a positive distance and a point on the wanted side, while GEOS gets a
// signed distance. One generator feeds a whole test, so adding, dropping or reordering a draw
// changes the shapes of all later rounds. A mismatch prints both lists as failures and the rounds
// go on.
constexpr double kTolerance = 1e-9;
// The sharpest corner ConvexPolygon can make is 30 degrees, in a triangle, where the mitre tip
// lies 1 / sin(15 degrees), about 3.9 distances, from the corner.
constexpr double kMitreLimit = 1000;  // never bevel: the offset's corners are the moved lines' meeting points

// Owns one GEOS context and hands plain point lists in and out, so no GEOS object outlives a call.
// Copying is deleted because two owners would finish the same context twice.
class TGeos {
 public:
  TGeos() : context_(GEOS_init_r()) {}
  ~TGeos() { GEOS_finish_r(context_); }
  TGeos(const TGeos&) = delete;
  TGeos& operator=(const TGeos&) = delete;

  // The mitre buffer of the polygon by `distance` (negative shrinks): its ring without the repeated
  // closing point.
  std::vector<T_POINT2D> Buffer(const std::vector<T_POINT2D>& polygon, double distance) {
    // GEOS accepts a linear ring only when its last point repeats the first, so the closing point
    // goes onto a copy.
    std::vector<T_POINT2D> ring = polygon;
    ring.push_back(polygon.front());
    // Ownership moves inwards: the ring takes over the sequence and the polygon takes over the
    // ring. That is why only `area` and `buffered` are destroyed below.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(context_, Sequence(ring));
    GEOSGeometry* area = GEOSGeom_createPolygon_r(context_, shell, nullptr, 0);
    GEOSGeometry* buffered =
        GEOSBufferWithStyle_r(context_, area, distance, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, kMitreLimit);
    // The exterior ring still belongs to `buffered`, so its points are copied out before that
    // geometry is destroyed.
    std::vector<T_POINT2D> points = PointsOf(GEOSGetExteriorRing_r(context_, buffered));
    points.pop_back();
    GEOSGeom_destroy_r(context_, buffered);
    GEOSGeom_destroy_r(context_, area);
    return points;
  }

  // The mitre offset curve of the line, positive distances to its left.
  std::vector<T_POINT2D> OffsetCurve(const std::vector<T_POINT2D>& line, double distance) {
    // The line takes over the sequence, while the line and the offset curve are separate
    // geometries that both have to be destroyed here.
    GEOSGeometry* geometry = GEOSGeom_createLineString_r(context_, Sequence(line));
    GEOSGeometry* offset =
        GEOSOffsetCurve_r(context_, geometry, distance, 8, GEOSBUF_JOIN_MITRE, kMitreLimit);
    std::vector<T_POINT2D> points = PointsOf(offset);
    GEOSGeom_destroy_r(context_, offset);
    GEOSGeom_destroy_r(context_, geometry);
    return points;
  }

 private:
  // The caller must pass the result to a geometry constructor, which takes ownership; nothing else
  // frees it.
  GEOSCoordSequence* Sequence(const std::vector<T_POINT2D>& points) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context_, unsigned(points.size()), 2);
    for (unsigned i = 0; i < points.size(); ++i)
      GEOSCoordSeq_setXY_r(context_, sequence, i, points[i].x, points[i].y);
    return sequence;
  }
  // Expects a single line or ring, as GEOS keeps no coordinate sequence on a collection. The
  // sequence is borrowed from the geometry and must not be destroyed here.
  std::vector<T_POINT2D> PointsOf(const GEOSGeometry* geometry) {
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context_, geometry);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(context_, sequence, &n);
    std::vector<T_POINT2D> points(n);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(context_, sequence, i, &points[i].x, &points[i].y);
    return points;
  }

  GEOSContextHandle_t context_;
};

// Whether `b` is `a`, possibly started elsewhere (cyclic) and possibly reversed, within kTolerance.
bool SameCycle(const std::vector<T_POINT2D>& a, std::vector<T_POINT2D> b, bool cyclic) {
  // Equal sizes let one index run serve both lists. Two empty lists match when open, but not when
  // cyclic, because then there is no start to try.
  if (a.size() != b.size()) return false;
  const auto near = [](const T_POINT2D& p, const T_POINT2D& q) {
    return std::fabs(p.x - q.x) <= kTolerance && std::fabs(p.y - q.y) <= kTolerance;
  };
  // The first pass compares `b` as given, the second compares it reversed. Reversing is harmless
  // to the caller because `b` is a copy.
  for (int pass = 0; pass < 2; ++pass) {
    // An open line may start only at index 0, so with the reversal just its two ends are tried; a
    // ring of 4 tries 4 starts in each direction.
    for (size_t start = 0; start < (cyclic ? b.size() : 1); ++start) {
      bool all = true;
      // With 4 corners and start 2, the indices into `b` run 2, 3, 0, 1.
      for (size_t i = 0; i < a.size() && all; ++i) all = near(a[i], b[(start + i) % b.size()]);
      if (all) return true;
    }
    std::reverse(b.begin(), b.end());
  }
  return false;
}

// ADD_FAILURE is what fails the test after a mismatch, without ending it. The text has six
// decimals, so lists that differ by little more than kTolerance can look identical.
void PrintPoints(const char* what, const std::vector<T_POINT2D>& points) {
  std::string text = what;
  for (const T_POINT2D& p : points) text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  ADD_FAILURE() << text;
}

// Counter-clockwise corners on a circle, no two closer than half the even spacing.
std::vector<T_POINT2D> ConvexPolygon(std::mt19937& random) {
  const size_t n = std::uniform_int_distribution<size_t>(3, 10)(random);
  const double radius = std::uniform_real_distribution<double>(5, 10)(random);
  // Braces evaluate left to right, so x is drawn before y and the sequence of draws is fixed.
  const T_POINT2D centre{std::uniform_real_distribution<double>(-50, 50)(random),
                         std::uniform_real_distribution<double>(-50, 50)(random)};
  const double step = 2 * std::numbers::pi / double(n);
  const double start = std::uniform_real_distribution<double>(0, step)(random);
  std::vector<T_POINT2D> corners;
  for (size_t k = 0; k < n; ++k) {
    // A shift of at most a quarter step each way leaves neighbouring corners 0.5 to 1.5 steps
    // apart, so the angles keep rising. With 4 corners the step is 90 degrees and the gaps are 45
    // to 135.
    const double angle =
        start + step * (double(k) + std::uniform_real_distribution<double>(-0.25, 0.25)(random));
    corners.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return corners;
}

// A polyline whose heading turns by 0.1 to 0.5 radians at each vertex, either way.
std::vector<T_POINT2D> GentlePolyline(std::mt19937& random) {
  const size_t n = std::uniform_int_distribution<size_t>(2, 12)(random);
  std::uniform_real_distribution<double> length(1, 3), turn(0.1, 0.5), unit(0, 1);
  double heading = unit(random) * 2 * std::numbers::pi;
  std::vector<T_POINT2D> points = {{unit(random) * 10, unit(random) * 10}};
  for (size_t k = 1; k < n; ++k) {
    const double l = length(random);
    points.push_back({points.back().x + l * std::cos(heading), points.back().y + l * std::sin(heading)});
    // The turn applies to the next edge. At 0.5 radians the mitre reaches 1 / cos(0.25), about
    // 1.03 distances, so the corners stay close to the line.
    heading += (unit(random) < 0.5 ? -1 : 1) * turn(random);
  }
  return points;
}

// A point just beside the middle of the first edge, on its left (side +1) or right (-1).
T_POINT2D BesideFirstEdge(const std::vector<T_POINT2D>& p, double side) {
  // (-dy, dx) is the left normal of the edge. For (0,0)-(2,0), side +1 gives (1, 0.01) and side
  // -50 gives (1, -0.5), so `side` scales the distance as well as choosing the direction. The
  // first edge must have a length above zero.
  const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, length = std::hypot(dx, dy);
  return {(p[0].x + p[1].x) / 2 - side * 0.01 * dy / length,
          (p[0].y + p[1].y) / 2 + side * 0.01 * dx / length};
}

TEST(IVantorVectorOffsetVsGEOS, ConvexPolygonsGrowAndShrinkAsMitreBuffers) {
  TGeos geos;
  std::mt19937 random(2024);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::vector<T_POINT2D> polygon = ConvexPolygon(random);
    // Shrinking by less than 0.3 cannot empty a polygon: with a radius of at least 5, the largest
    // circle inside has a radius of about 1.8 or more.
    const double d = std::uniform_real_distribution<double>(0.05, 0.3)(random);
    // The mean of the corners of a convex polygon lies inside it, so it serves as the point that
    // asks for shrinking.
    T_POINT2D centroid{0, 0};
    for (const T_POINT2D& p : polygon)
      centroid = {centroid.x + p.x / double(polygon.size()), centroid.y + p.y / double(polygon.size())};
    for (const bool grow : {true, false}) {
      // The effect changes the vector in place, so growing and shrinking each start from a new
      // one.
      auto vectors = MakeVectors();
      VectorRef v = AddVector(*vectors, kVectorPolygon, polygon);
      // The corners run counter-clockwise, so the right of the first edge is outside; -50 puts the
      // point 0.5 out from it.
      const VantorVectorGFx fx = OffsetByDistance(d, grow ? BesideFirstEdge(polygon, -50) : centroid);
      ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
      const std::vector<T_POINT2D> ours = ImagePoints(*v), peer = geos.Buffer(polygon, grow ? d : -d);
      if (!SameCycle(ours, peer, true)) {
        PrintPoints("ours", ours);
        PrintPoints("GEOS", peer);
      }
    }
  }
}

TEST(IVantorVectorOffsetVsGEOS, GentlePolylinesAsMitreOffsetCurves) {
  TGeos geos;
  std::mt19937 random(77);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::vector<T_POINT2D> line = GentlePolyline(random);
    const double d = std::uniform_real_distribution<double>(0.05, 0.3)(random);
    for (const double side : {1.0, -1.0}) {
      auto vectors = MakeVectors();
      VectorRef v = AddVector(*vectors, kVectorPolyline, line);
      const VantorVectorGFx fx = OffsetByDistance(d, BesideFirstEdge(line, side));
      ASSERT_EQ(v->ApplyGeometricFx(&fx), kOk);
      // GEOS offsets to the left for a positive distance, which agrees with side +1 of
      // BesideFirstEdge.
      const std::vector<T_POINT2D> ours = ImagePoints(*v), peer = geos.OffsetCurve(line, side * d);
      // An open curve has fixed ends, so it may come back reversed but not started at an inner
      // vertex.
      if (!SameCycle(ours, peer, false)) {
        PrintPoints("ours", ours);
        PrintPoints("GEOS", peer);
      }
    }
  }
}

}  // namespace
}  // namespace VantorLib
