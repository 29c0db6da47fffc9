// GEOS, an independent implementation, as the oracle of two geometric results: the offsets by a distance
// (mitre buffers of seeded convex polygons as closed polylines and as rectangles, mitre offset curves of
// open polylines that turn by 5 to 30 degrees at each vertex: the same vertices) and the intersection snaps
// of straight kinds (a crossing within the aperture exists exactly when the snapper finds a proper
// intersection, and then at one of GEOS's points; of three polylines the search answers the nearest).
#include "Contara/IPtrListImp.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <cmath>
#include <geos_c.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace Planora::Testing {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kSame = 1e-9;
constexpr double kNeverBevel = 1000; // mitre limit: corners are where the moved lines meet

// The GEOS calls the oracle needs, on one context.
class TGeosOracle {
public:
  TGeosOracle() : context_(GEOS_init_r()) {}
  ~TGeosOracle() { GEOS_finish_r(context_); }
  TGeosOracle(const TGeosOracle&) = delete;
  TGeosOracle& operator=(const TGeosOracle&) = delete;

  // The ring of the polygon's mitre buffer by `distance` (negative: shrunk), without its closing point.
  Points PolygonOffset(const Points& corners, double distance) {
    Points ring = corners;
    ring.push_back(corners.front());
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(context_, GEOSGeom_createLinearRing_r(context_, Sequence(ring)), nullptr, 0);
    GEOSGeometry* buffer = GEOSBufferWithStyle_r(context_, polygon, distance, 8, GEOSBUF_CAP_FLAT,
                                                 GEOSBUF_JOIN_MITRE, kNeverBevel);
    Points points = Coordinates(GEOSGetExteriorRing_r(context_, buffer));
    points.pop_back();
    GEOSGeom_destroy_r(context_, buffer);
    GEOSGeom_destroy_r(context_, polygon);
    return points;
  }

  // The mitre offset curve of the open line, to its left for a positive distance.
  Points LineOffset(const Points& line, double distance) {
    GEOSGeometry* geometry = Line(line);
    GEOSGeometry* curve = GEOSOffsetCurve_r(context_, geometry, distance, 8, GEOSBUF_JOIN_MITRE, kNeverBevel);
    Points points = Coordinates(curve);
    GEOSGeom_destroy_r(context_, curve);
    GEOSGeom_destroy_r(context_, geometry);
    return points;
  }

  // The points where the two lines of segments cross.
  Points Crossings(const Points& a, const Points& b) {
    GEOSGeometry* first = Line(a);
    GEOSGeometry* second = Line(b);
    GEOSGeometry* meet = GEOSIntersection_r(context_, first, second);
    Points points;
    for (int i = 0; i < GEOSGetNumGeometries_r(context_, meet); ++i) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(context_, meet, i);
      if (GEOSGeomTypeId_r(context_, part) != GEOS_POINT) continue;
      T_POINT2D p{};
      GEOSGeomGetX_r(context_, part, &p.x);
      GEOSGeomGetY_r(context_, part, &p.y);
      points.push_back(p);
    }
    GEOSGeom_destroy_r(context_, meet);
    GEOSGeom_destroy_r(context_, second);
    GEOSGeom_destroy_r(context_, first);
    return points;
  }

private:
  GEOSGeometry* Line(const Points& points) { return GEOSGeom_createLineString_r(context_, Sequence(points)); }
  GEOSCoordSequence* Sequence(const Points& points) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context_, static_cast<unsigned>(points.size()), 2);
    for (unsigned i = 0; i < points.size(); ++i)
      GEOSCoordSeq_setXY_r(context_, sequence, i, points[i].x, points[i].y);
    return sequence;
  }
  Points Coordinates(const GEOSGeometry* geometry) {
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context_, geometry);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(context_, sequence, &n);
    Points points(n);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(context_, sequence, i, &points[i].x, &points[i].y);
    return points;
  }

  GEOSContextHandle_t context_;
};

bool Close(const T_POINT2D& a, const T_POINT2D& b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame;
}

// The same points in the same order, or reversed; for a ring also started anywhere.
::testing::AssertionResult SameSequence(const Points& ours, Points theirs, bool ring) {
  if (ours.size() == theirs.size()) {
    for (int pass = 0; pass < 2; ++pass, std::reverse(theirs.begin(), theirs.end()))
      for (size_t start = 0; start < (ring ? theirs.size() : 1); ++start) {
        size_t i = 0;
        while (i < ours.size() && Close(ours[i], theirs[(start + i) % theirs.size()])) ++i;
        if (i == ours.size()) return ::testing::AssertionSuccess();
      }
  }
  auto failure = ::testing::AssertionFailure() << "ours:";
  for (const T_POINT2D& p : ours) failure << " (" << p.x << ", " << p.y << ")";
  failure << "\nGEOS:";
  for (const T_POINT2D& p : theirs) failure << " (" << p.x << ", " << p.y << ")";
  return failure;
}

double Uniform(std::mt19937& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

// Counter-clockwise corners on a circle, unevenly spaced.
Points ConvexPolygon(std::mt19937& random, size_t n) {
  const double radius = Uniform(random, 5, 10), step = 2 * std::numbers::pi / double(n);
  const T_POINT2D centre{Uniform(random, -50, 50), Uniform(random, -50, 50)};
  const double start = Uniform(random, 0, step);
  Points corners;
  for (size_t k = 0; k < n; ++k) {
    const double angle = start + step * (double(k) + Uniform(random, -0.25, 0.25));
    corners.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return corners;
}

// An open polyline whose heading turns by 5 to 30 degrees at each vertex, either way.
Points TurningPolyline(std::mt19937& random) {
  const size_t n = std::uniform_int_distribution<size_t>(2, 12)(random);
  double heading = Uniform(random, 0, 2 * std::numbers::pi);
  Points points = {{Uniform(random, 0, 10), Uniform(random, 0, 10)}};
  for (size_t k = 1; k < n; ++k) {
    const double length = Uniform(random, 1, 3);
    points.push_back(
        {points.back().x + length * std::cos(heading), points.back().y + length * std::sin(heading)});
    heading += (Uniform(random, 0, 1) < 0.5 ? -1 : 1) * Uniform(random, 5, 30) * std::numbers::pi / 180;
  }
  return points;
}

// A point `gap` beside the middle of the first segment, on its left (side +1) or right (-1).
T_POINT2D BesideFirstSegment(const Points& p, double side, double gap) {
  const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, length = std::hypot(dx, dy);
  return {(p[0].x + p[1].x) / 2 - side * gap * dy / length, (p[0].y + p[1].y) / 2 + side * gap * dx / length};
}

T_POINT2D Centroid(const Points& points) {
  T_POINT2D c{0, 0};
  for (const T_POINT2D& p : points)
    c = {c.x + p.x / double(points.size()), c.y + p.y / double(points.size())};
  return c;
}

TEST(ApplyOffsetVsGEOS, ConvexPolygonsGrowAndShrinkAsMitreBuffers) {
  TGeosOracle geos;
  std::mt19937 random(2027);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const Points polygon = ConvexPolygon(random, std::uniform_int_distribution<size_t>(3, 10)(random));
    const double d = Uniform(random, 0.05, 0.3);
    for (const bool grow : {true, false}) {
      DrawingPtr drawing = MakeDrawing();
      EntityRef polyline = AddPolyline(*drawing, polygon, /*closed=*/true);
      const T_POINT2D distance{d, 0};
      const T_POINT2D side = grow ? BesideFirstSegment(polygon, -1, 1e-3) : Centroid(polygon);
      ASSERT_EQ(polyline->ApplyOffset(&distance, &side, 1), kOk);
      EXPECT_TRUE(SameSequence(PointsOf(polyline.get()), geos.PolygonOffset(polygon, grow ? d : -d), true));
    }
  }
}

TEST(ApplyOffsetVsGEOS, RectanglesGrowAndShrinkAsMitreBuffers) {
  TGeosOracle geos;
  std::mt19937 random(31);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // Four corners of a turned rectangle, counter-clockwise.
    const double w = Uniform(random, 2, 8), h = Uniform(random, 2, 8),
                 a = Uniform(random, 0, std::numbers::pi);
    const T_POINT2D c{Uniform(random, -20, 20), Uniform(random, -20, 20)};
    const T_POINT2D u{std::cos(a), std::sin(a)}, v{-std::sin(a), std::cos(a)};
    Points corners;
    for (const auto& [s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      corners.push_back({c.x + s * w / 2 * u.x + t * h / 2 * v.x, c.y + s * w / 2 * u.y + t * h / 2 * v.y});
    const double d = Uniform(random, 0.05, 0.5);
    for (const bool grow : {true, false}) {
      DrawingPtr drawing = MakeDrawing();
      EntityRef rect = AddShape(*drawing, kCADKindRect, corners);
      const T_POINT2D distance{d, 0};
      const T_POINT2D side = grow ? T_POINT2D{c.x + 10 * w * u.x, c.y + 10 * w * u.y} : c;
      ASSERT_EQ(rect->ApplyOffset(&distance, &side, 1), kOk);
      EXPECT_TRUE(SameSequence(PointsOf(rect.get(), 4), geos.PolygonOffset(corners, grow ? d : -d), true));
    }
  }
}

TEST(ApplyOffsetVsGEOS, TurningPolylinesAsMitreOffsetCurves) {
  TGeosOracle geos;
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const Points line = TurningPolyline(random);
    const double d = Uniform(random, 0.05, 0.3);
    for (const double side : {1.0, -1.0}) {
      for (const bool spline : {false, true}) {
        DrawingPtr drawing = MakeDrawing();
        EntityRef entity = spline ? AddSpline(*drawing, line) : AddPolyline(*drawing, line);
        const T_POINT2D distance{d, 0}, towards = BesideFirstSegment(line, side, 1e-6);
        ASSERT_EQ(entity->ApplyOffset(&distance, &towards, 1), kOk);
        EXPECT_TRUE(SameSequence(PointsOf(entity.get()), geos.LineOffset(line, side * d), false)) << spline;
      }
    }
  }
}

// -- Intersections ----------------------------------------------------------------------------------------

struct TStraight {
  uint32_t kind;
  Points points; // the entity's points
  Points Linework() const {
    Points ring = points;
    if (kind == kCADKindRect) ring.push_back(points.front());
    return ring;
  }
};

TStraight RandomStraight(std::mt19937& random) {
  const int which = std::uniform_int_distribution<int>(0, 2)(random);
  const auto point = [&] { return T_POINT2D{Uniform(random, 0, 10), Uniform(random, 0, 10)}; };
  if (which == 0) return {kCADKindLine, {point(), point()}};
  if (which == 1) {
    Points p(std::uniform_int_distribution<size_t>(2, 6)(random));
    for (T_POINT2D& q : p) q = point();
    return {kCADKindPolyline, p};
  }
  const T_POINT2D c = point();
  const double w = Uniform(random, 1, 6), h = Uniform(random, 1, 6), a = Uniform(random, 0, std::numbers::pi);
  const T_POINT2D u{std::cos(a), std::sin(a)}, v{-std::sin(a), std::cos(a)};
  Points corners;
  for (const auto& [s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    corners.push_back({c.x + s * w / 2 * u.x + t * h / 2 * v.x, c.y + s * w / 2 * u.y + t * h / 2 * v.y});
  return {kCADKindRect, corners};
}

EntityRef AddStraight(ICADDrawing& drawing, const TStraight& s) {
  return s.kind == kCADKindPolyline ? AddPolyline(drawing, s.points) : AddShape(drawing, s.kind, s.points);
}

TEST(SnapIntersectionVsGEOS, ACrossingWithinTheApertureIffAProperResultAtIt) {
  TGeosOracle geos;
  std::mt19937 random(404);
  constexpr double kAperture2 = 1.0;
  int found = 0, checked = 0;
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    const TStraight a = RandomStraight(random), b = RandomStraight(random);
    const Points crossings = geos.Crossings(a.Linework(), b.Linework());
    // Mostly near a crossing, inside or outside the aperture, else anywhere.
    T_POINT2D cursor{Uniform(random, 0, 10), Uniform(random, 0, 10)};
    if (!crossings.empty() && Uniform(random, 0, 1) < 0.8) {
      const T_POINT2D& near =
          crossings[std::uniform_int_distribution<size_t>(0, crossings.size() - 1)(random)];
      cursor = {near.x + Uniform(random, -1.2, 1.2), near.y + Uniform(random, -1.2, 1.2)};
    }
    const auto d2 = [&](const T_POINT2D& p) {
      return (p.x - cursor.x) * (p.x - cursor.x) + (p.y - cursor.y) * (p.y - cursor.y);
    };
    // A crossing on the aperture's border could go either way in the last bit: such rounds prove nothing.
    if (std::any_of(crossings.begin(), crossings.end(),
                    [&](const T_POINT2D& p) { return std::fabs(d2(p) - kAperture2) < 1e-6; }))
      continue;
    const bool within = std::any_of(crossings.begin(), crossings.end(),
                                    [&](const T_POINT2D& p) { return d2(p) < kAperture2; });
    DrawingPtr drawing = MakeDrawing();
    EntityRef snapped = AddStraight(*drawing, a), partner = AddStraight(*drawing, b);
    Fundal::TOwnedPtr<Contara::IPtrList> partners(new Contara::IPtrListImp());
    partners->Append(partner.get(), nullptr);
    TSnapQuery query(kAperture2, cursor);
    query.AddMode(CADSNAP_INTERSECTION);
    query.AddPartners(partners.get());
    const bool snapped0 = query.Snap(*drawing, snapped.get()) == kOk;
    ++checked;
    ASSERT_EQ(snapped0, within);
    if (!snapped0) continue;
    ++found;
    EXPECT_EQ(query.result.SubIndex, 0);
    EXPECT_TRUE(std::any_of(crossings.begin(), crossings.end(),
                            [&](const T_POINT2D& p) { return Close(p, query.result.Pt); }));
  }
  EXPECT_GT(checked, 1900);
  EXPECT_GT(found, 300) << "the rounds must hold crossings near the cursor";
}

// Three seeded polylines, each a candidate and a partner of the others, the cursor near one of their
// crossings (or anywhere): the search answers the crossing of any two nearest the cursor when it lies
// within the aperture, at GEOS's point, and nothing otherwise; at the offsets 0 and (5e5, 5e6). The first
// partner with a crossing used to win, so the nearest pair often went unasked.
TEST(SnapIntersectionVsGEOS, TheSearchAnswersTheNearestCrossingOfThreePolylines) {
  TGeosOracle geos;
  constexpr double kAperture2 = 1.0;
  for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset.x << ", " << offset.y);
    // GEOS rounds a crossing its own way: a few spacings of doubles at the place over the sine between the
    // segments; rounds whose two nearest crossings lie within that of each other prove nothing.
    const double tolerance = offset.x == 0 ? kSame : 1e-6;
    std::mt19937 random(79);
    int found = 0, checked = 0;
    for (int round = 0; round < 600; ++round) {
      SCOPED_TRACE(round);
      std::vector<Points> lines;
      for (int k = 0; k < 3; ++k) {
        Points line = TurningPolyline(random);
        for (T_POINT2D& p : line) p = {p.x + offset.x, p.y + offset.y};
        lines.push_back(line);
      }
      Points crossings;
      for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
          for (const T_POINT2D& p : geos.Crossings(lines[i], lines[j])) crossings.push_back(p);
      T_POINT2D cursor{offset.x + Uniform(random, 0, 10), offset.y + Uniform(random, 0, 10)};
      if (!crossings.empty() && Uniform(random, 0, 1) < 0.9) {
        const T_POINT2D& near = crossings[std::uniform_int_distribution<size_t>(0, crossings.size() - 1)(random)];
        cursor = {near.x + Uniform(random, -0.8, 0.8), near.y + Uniform(random, -0.8, 0.8)};
      }
      const auto distance = [&](const T_POINT2D& p) { return std::hypot(p.x - cursor.x, p.y - cursor.y); };
      std::sort(crossings.begin(), crossings.end(),
                [&](const T_POINT2D& a, const T_POINT2D& b) { return distance(a) < distance(b); });
      if (!crossings.empty() && (std::fabs(distance(crossings[0]) - 1) < tolerance ||
                                 (crossings.size() > 1 && distance(crossings[1]) - distance(crossings[0]) < tolerance)))
        continue;
      const bool within = !crossings.empty() && distance(crossings[0]) < 1;
      DrawingPtr drawing = MakeDrawing();
      Fundal::TOwnedPtr<Contara::IPtrList> candidates(new Contara::IPtrListImp());
      std::vector<EntityRef> entities;
      for (const Points& line : lines) {
        entities.push_back(AddPolyline(*drawing, line));
        candidates->Append(entities.back().get(), nullptr);
      }
      TSnapQuery query(kAperture2, cursor);
      query.AddMode(CADSNAP_INTERSECTION);
      query.AddPartners(candidates.get());
      TCADSnapResultList<10> list;
      CADFindSnapParms parms{sizeof parms, candidates.get(), &query.known, &query.table, 10, list.List(), 0, 1};
      ASSERT_EQ(drawing->FindSnap(&parms), kOk);
      ++checked;
      ASSERT_EQ(list.Head.Count != 0, within);
      if (!within) continue;
      ++found;
      const T_POINT2D& got = list.Results[0].Pt;
      EXPECT_TRUE(std::fabs(got.x - crossings[0].x) <= tolerance && std::fabs(got.y - crossings[0].y) <= tolerance)
          << "ours (" << got.x << ", " << got.y << "), GEOS's nearest (" << crossings[0].x << ", " << crossings[0].y
          << ")";
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(found, 150) << "the rounds must hold crossings near the cursor";
  }
}

} // namespace
} // namespace Planora::Testing
