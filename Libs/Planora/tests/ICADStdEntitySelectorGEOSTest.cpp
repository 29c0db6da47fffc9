// GEOS, an independent implementation, as the oracle of the selector's geometry on seeded shapes: a pick
// at distance d with tolerance t hits every line, polyline and rectangle with d < t, and nothing it hits
// is farther than t sqrt 2 (the segment test's grown box reaches that far past an end); a window selects
// exactly what it covers (a triangle: the window grown by the tolerance); a triangle is picked exactly
// where it covers the point.
#include "Planora/ICADEntitySelector.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <cstdio>
#include <geos_c.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>

namespace Planora::Testing {
namespace {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

// Owns one GEOS context that every call of these tests runs on. Chain, Point and Box return
// geometries the caller owns and must hand to Destroy while this object still lives. Copying is
// deleted because a second owner would finish the same context twice.
class TGeos {
public:
  TGeos() : context_(GEOS_init_r()) {}
  ~TGeos() { GEOS_finish_r(context_); }
  TGeos(const TGeos&) = delete;
  TGeos& operator=(const TGeos&) = delete;

  // A closed chain is a ring; `area` makes it a polygon.
  GEOSGeometry* Chain(const Points& points, bool closed, bool area = false) {
    std::string wkt = area ? "POLYGON((" : "LINESTRING(";
    Points all = points;
    // WKT demands that a polygon's ring repeat its first point as its last. front() needs at least
    // one point.
    if (closed) all.push_back(points.front());
    for (size_t i = 0; i < all.size(); ++i) {
      // Seventeen significant digits bring a double back unchanged, so GEOS measures the very
      // coordinates the selector gets. One number takes at most 24 characters, so two with comma,
      // space and terminator need 51 of the 64.
      char text[64];
      std::snprintf(text, sizeof text, "%s%.17g %.17g", i ? "," : "", all[i].x, all[i].y);
      wkt += text;
    }
    wkt += area ? "))" : ")";
    return Read(wkt);
  }
  GEOSGeometry* Point(T_POINT2D p) {
    char text[80];
    std::snprintf(text, sizeof text, "POINT(%.17g %.17g)", p.x, p.y);
    return Read(text);
  }
  GEOSGeometry* Box(T_POINT2D a, T_POINT2D b, double grow) {
    // The window's corners may come in any order, so they are sorted before the box is grown.
    const double x0 = std::fmin(a.x, b.x) - grow, x1 = std::fmax(a.x, b.x) + grow;
    const double y0 = std::fmin(a.y, b.y) - grow, y1 = std::fmax(a.y, b.y) + grow;
    return Chain({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, true);
  }
  double Distance(const GEOSGeometry* a, const GEOSGeometry* b) {
    double d = 0.0;
    GEOSDistance_r(context_, a, b, &d);
    return d;
  }
  // GEOS answers 1 for yes, 0 for no and 2 for an error, so only 1 counts. Covers, unlike
  // Contains, also accepts a shape that lies wholly on the border.
  bool Covers(const GEOSGeometry* a, const GEOSGeometry* b) { return GEOSCovers_r(context_, a, b) == 1; }
  double DistanceToBoundary(const GEOSGeometry* polygon, const GEOSGeometry* point) {
    // A polygon is at distance 0 from any point inside it, so nearness to an edge has to be
    // measured from the boundary line.
    GEOSGeometry* boundary = GEOSBoundary_r(context_, polygon);
    const double d = Distance(boundary, point);
    GEOSGeom_destroy_r(context_, boundary);
    return d;
  }
  void Destroy(GEOSGeometry* g) { GEOSGeom_destroy_r(context_, g); }

private:
  GEOSGeometry* Read(const std::string& wkt) {
    GEOSWKTReader* reader = GEOSWKTReader_create_r(context_);
    GEOSGeometry* g = GEOSWKTReader_read_r(context_, reader, wkt.c_str());
    GEOSWKTReader_destroy_r(context_, reader);
    EXPECT_NE(g, nullptr) << wkt;
    return g;
  }
  GEOSContextHandle_t context_;
};

struct TSeededShape {
  uint32_t kind;
  Points points;
  bool closed;
};

// Lines, open and closed polylines of 3 to 8 vertices, rectangles turned at random, in a 20 x 20 field.
std::vector<TSeededShape> SeededShapes(std::mt19937_64& random, int count) {
  std::uniform_real_distribution<double> coordinate(0, 20), size(0.5, 6), angle(0, 2 * std::numbers::pi);
  std::uniform_int_distribution<int> vertices(3, 8), kind(0, 3);
  std::vector<TSeededShape> shapes;
  for (int i = 0; i < count; ++i) {
    const T_POINT2D start{coordinate(random), coordinate(random)};
    // Kinds 1 and 2 share a case, so about half the shapes are polylines and a quarter each are
    // lines and rectangles.
    switch (kind(random)) {
      case 0:
        shapes.push_back({kCADKindLine, {start, {coordinate(random), coordinate(random)}}, false});
        break;
      case 1:
      case 2: {
        Points points{start};
        // The start is already in the list, so one vertex fewer is drawn.
        for (int v = vertices(random) - 1; v > 0; --v)
          points.push_back({coordinate(random), coordinate(random)});
        shapes.push_back({kCADKindPolyline, points, kind(random) % 2 == 0});
        break;
      }
      default: {
        const double w = size(random), h = size(random), a = angle(random);
        // u runs along the width and n is u turned a quarter counterclockwise. At a = 0 they are
        // (1, 0) and (0, 1), so the corners go round the rectangle in order.
        const T_POINT2D u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
        shapes.push_back({kCADKindRect,
                          {start,
                           {start.x + w * u.x, start.y + w * u.y},
                           {start.x + w * u.x + h * n.x, start.y + w * u.y + h * n.y},
                           {start.x + h * n.x, start.y + h * n.y}},
                          true});
      }
    }
  }
  return shapes;
}

EntityRef AddSeeded(ICADDrawing& drawing, const TSeededShape& shape) {
  if (shape.kind == kCADKindPolyline) return AddPolyline(drawing, shape.points, shape.closed);
  return AddShape(drawing, shape.kind, shape.points);
}

struct TSelectorFixture {
  DrawingPtr drawing = MakeDrawing();
  ICADEntitySelector* selector = nullptr;
  TSelectorFixture() { EXPECT_EQ(drawing->GetEntitySelector(&selector), kOk); }
  // The body runs before the drawing member is destroyed, so the selector is given back while its
  // drawing still lives.
  ~TSelectorFixture() { selector->Release(); }
  int32_t Select(ICADEntity* entity, CADSelectParams params) {
    // params is a copy, so the caller's record keeps its own size field.
    params.size = sizeof params;
    return selector->SelectEntity(RecordOf(entity), &params);
  }
};

TEST(ICADStdEntitySelectorGEOS, PickHitsWithinTheToleranceAndNothingBeyondItsCorners) {
  TGeos geos;
  TSelectorFixture f;
  std::mt19937_64 random(2801);
  std::uniform_real_distribution<double> coordinate(-2, 22), tolerance(0.05, 1.5);
  int hits = 0;
  for (const TSeededShape& shape : SeededShapes(random, 60)) {
    EntityRef entity = AddSeeded(*f.drawing, shape);
    // A rectangle is measured as an outline too, not as an area, so a point in its middle counts
    // as far from it.
    GEOSGeometry* outline = geos.Chain(shape.points, shape.closed);
    for (int i = 0; i < 200; ++i) {
      CADSelectParams params{};
      params.Pt1 = {coordinate(random), coordinate(random)};
      params.Tolerance = tolerance(random);
      GEOSGeometry* point = geos.Point(params.Pt1);
      const double d = geos.Distance(outline, point);
      geos.Destroy(point);
      const int32_t answer = f.Select(entity.get(), params);
      // Two one-way checks leave a band where either answer passes. With a tolerance of 1, a point
      // at 0.9 must hit, one at 1.2 may do either, and one at 1.5 must miss.
      if (d < params.Tolerance) {
        EXPECT_EQ(answer, kOk) << "d " << d << " t " << params.Tolerance;
      }
      if (answer == kOk) {
        EXPECT_LT(d, params.Tolerance * std::numbers::sqrt2);
      }
      hits += answer == kOk;
    }
    geos.Destroy(outline);
  }
  // Of 12000 picks enough must hit, or the upper bound above would hardly have been tried.
  EXPECT_GT(hits, 500);
}

TEST(ICADStdEntitySelectorGEOS, WindowSelectsExactlyWhatItCovers) {
  TGeos geos;
  TSelectorFixture f;
  std::mt19937_64 random(2802);
  std::uniform_real_distribution<double> coordinate(-2, 22), tolerance(0, 1);
  int hits = 0;
  auto shapes = SeededShapes(random, 60);
  // Triangles: the window is grown by the tolerance.
  for (int i = 0; i < 30; ++i)
    shapes.push_back({kCADKindTriangle,
                      {{coordinate(random), coordinate(random)},
                       {coordinate(random), coordinate(random)},
                       {coordinate(random), coordinate(random)}},
                      true});
  for (const TSeededShape& shape : shapes) {
    EntityRef entity = AddSeeded(*f.drawing, shape);
    const bool triangle = shape.kind == kCADKindTriangle;
    GEOSGeometry* geometry = geos.Chain(shape.points, shape.closed, triangle);
    for (int i = 0; i < 200; ++i) {
      CADSelectParams params{};
      params.Window = 1;
      params.Pt1 = {coordinate(random), coordinate(random)};
      params.Pt2 = {coordinate(random), coordinate(random)};
      params.Tolerance = tolerance(random);
      // Every window carries a random tolerance, but only a triangle's box is grown by it. For the
      // other kinds the expected answer comes from the bare window, so a selector that enlarged
      // theirs would fail here.
      GEOSGeometry* window = geos.Box(params.Pt1, params.Pt2, triangle ? params.Tolerance : 0.0);
      const bool covered = geos.Covers(window, geometry);
      geos.Destroy(window);
      EXPECT_EQ(f.Select(entity.get(), params), covered ? kOk : kNo);
      hits += covered;
    }
    geos.Destroy(geometry);
  }
  EXPECT_GT(hits, 200);
}

TEST(ICADStdEntitySelectorGEOS, TriangleIsPickedExactlyWhereItCoversThePoint) {
  TGeos geos;
  TSelectorFixture f;
  std::mt19937_64 random(2803);
  std::uniform_real_distribution<double> coordinate(0, 20);
  int hits = 0;
  for (int t = 0; t < 40; ++t) {
    const Points corners = {{coordinate(random), coordinate(random)},
                            {coordinate(random), coordinate(random)},
                            {coordinate(random), coordinate(random)}};
    EntityRef entity = AddShape(*f.drawing, kCADKindTriangle, corners);
    GEOSGeometry* area = geos.Chain(corners, true, true);
    for (int i = 0; i < 200; ++i) {
      CADSelectParams params{};
      params.Pt1 = {coordinate(random), coordinate(random)};
      // The tolerance must have no effect: a point 0.3 outside an edge is still expected to miss.
      params.Tolerance = 0.5;
      GEOSGeometry* point = geos.Point(params.Pt1);
      // On an edge rounding alone could tell the side, and the selector and GEOS round
      // differently, so such points are left out. The point is destroyed before the skip, so
      // skipping leaks nothing.
      const bool onEdge = geos.DistanceToBoundary(area, point) < 1e-9;
      const bool covered = geos.Covers(area, point);
      geos.Destroy(point);
      if (onEdge) continue;
      EXPECT_EQ(f.Select(entity.get(), params), covered ? kOk : kNo);
      hits += covered;
    }
    geos.Destroy(area);
  }
  // A selector that always missed would already fail above; this makes sure the seed gave enough
  // points inside to ask about.
  EXPECT_GT(hits, 300);
}

} // namespace
} // namespace Planora::Testing
