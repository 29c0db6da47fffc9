// Hatching against GEOS as an independent oracle: every scanline's segments of a continuous family
// must equal the intersection of the figure's area with that line. Random star polygons with holes
// (even-odd: the polygon with its holes; any-path: the outer polygon) and two overlapping stars
// (even-odd: their symmetric difference; any-path: their union).
#include "Fundal/ResultCodes.h"
#include "StripelFixtures.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace Stripel {
namespace {

using Fundal::T_POINT2D;
using testing::SegmentsOf;
using testing::TDrawn;
using testing::TFigure;
using testing::TPatRegistry;

using TRing = std::vector<T_POINT2D>;
using TSpans = std::vector<std::pair<double, double>>;

// The GEOS calls the test needs, with every geometry freed by its holder.
class TGeos {
public:
  // Owns one geometry together with the context needed to free it, so the TGeos that made it must
  // outlive it. It can be moved but not copied, which rules out a double free.
  struct TGeom {
    TGeom(GEOSContextHandle_t c, GEOSGeometry* g) : ctx(c), geom(g) {}
    TGeom(const TGeom&) = delete;
    // The source is left with null, and its destructor then frees nothing.
    TGeom(TGeom&& o) noexcept : ctx(o.ctx), geom(std::exchange(o.geom, nullptr)) {}
    ~TGeom() {
      if (geom != nullptr) GEOSGeom_destroy_r(ctx, geom);
    }
    GEOSContextHandle_t ctx;
    GEOSGeometry* geom;
  };

  TGeos() : ctx_(GEOS_init_r()) {}
  ~TGeos() { GEOS_finish_r(ctx_); }

  // The caller owns the returned ring. Polygon passes it straight on to GEOS, which takes it over.
  GEOSGeometry* Ring(const TRing& ring) const {
    // GEOS wants a closed ring, so the first point is stored again at the end: 40 points become 41
    // coordinates, and index 40 wraps to point 0.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
      const T_POINT2D& p = ring[i % ring.size()];
      GEOSCoordSeq_setXY_r(ctx_, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLinearRing_r(ctx_, seq);
  }
  TGeom Polygon(const TRing& shell, const std::vector<TRing>& holes = {}) const {
    std::vector<GEOSGeometry*> holeRings;
    for (const TRing& hole : holes) holeRings.push_back(Ring(hole));
    // The polygon takes ownership of the shell and the hole rings, but not of the array that lists
    // them, which stays with the vector.
    return {ctx_, GEOSGeom_createPolygon_r(ctx_, Ring(shell), holeRings.data(),
                                           static_cast<unsigned>(holes.size()))};
  }
  TGeom Line(const T_POINT2D& a, const T_POINT2D& b) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, 2, 2);
    GEOSCoordSeq_setXY_r(ctx_, seq, 0, a.x, a.y);
    GEOSCoordSeq_setXY_r(ctx_, seq, 1, b.x, b.y);
    return {ctx_, GEOSGeom_createLineString_r(ctx_, seq)};
  }
  TGeom Union(const TGeom& a, const TGeom& b) const { return {ctx_, GEOSUnion_r(ctx_, a.geom, b.geom)}; }
  TGeom SymDifference(const TGeom& a, const TGeom& b) const {
    return {ctx_, GEOSSymDifference_r(ctx_, a.geom, b.geom)};
  }
  TGeom Intersection(const TGeom& a, const TGeom& b) const {
    return {ctx_, GEOSIntersection_r(ctx_, a.geom, b.geom)};
  }

  // Every line string's end points of a (multi-part) result, in the order `along` gives them.
  template <class Along>
  TSpans Spans(const TGeom& g, Along along) const {
    TSpans spans;
    Collect(g.geom, along, &spans);
    return spans;
  }

private:
  // Walks nested results down to their line strings. Other kinds, such as the single points where
  // a line only touches the area, match no branch and add no span.
  template <class Along>
  void Collect(const GEOSGeometry* g, Along along, TSpans* spans) const {
    const int type = GEOSGeomTypeId_r(ctx_, g);
    // Must come before the coordinates are read: with no points, n - 1 would wrap round to a huge
    // index.
    if (GEOSisEmpty_r(ctx_, g) == 1) return;
    if (type == GEOS_LINESTRING) {
      const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx_, g);
      unsigned n = 0;
      GEOSCoordSeq_getSize_r(ctx_, seq, &n);
      double x0, y0, x1, y1;
      GEOSCoordSeq_getXY_r(ctx_, seq, 0, &x0, &y0);
      // The first and last coordinates are enough, because the result lies on one straight
      // scanline and any vertex between them is on the same span. The sequence still belongs to
      // the geometry and is not freed here.
      GEOSCoordSeq_getXY_r(ctx_, seq, n - 1, &x1, &y1);
      const double a = along({x0, y0});
      const double b = along({x1, y1});
      spans->push_back({std::min(a, b), std::max(a, b)});
    } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
      for (int i = 0; i < GEOSGetNumGeometries_r(ctx_, g); ++i)
        Collect(GEOSGetGeometryN_r(ctx_, g, i), along, spans);
    }
  }

  GEOSContextHandle_t ctx_;
};

// A star-shaped ring around `centre`, counterclockwise, radii drawn from [rMin, rMax].
TRing Star(std::mt19937& rng, T_POINT2D centre, int n, double rMin, double rMax) {
  std::uniform_real_distribution<double> radius(rMin, rMax);
  // A shift of at most 0.3 of a step keeps neighbouring points at least 0.4 of a step apart, so
  // their order round the centre holds and the ring cannot cross itself. With 40 points the step
  // is 9 degrees and the smallest gap 3.6.
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  TRing ring;
  for (int i = 0; i < n; ++i) {
    const double a = (i + jitter(rng)) * 2 * std::numbers::pi / n;
    const double r = radius(rng);
    ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return ring;
}

// Sorted, with spans that touch joined and points (zero length) dropped.
TSpans Normalised(TSpans spans) {
  std::sort(spans.begin(), spans.end());
  TSpans out;
  for (const auto& s : spans) {
    if (s.second - s.first < 1e-9) continue;
    // After the sort it is enough to compare with the last span kept. [0, 3] and [3, 5] become [0,
    // 5]; an overlapping span gives a negative difference and is joined too, and the maximum keeps
    // the longer end when one span lies inside the other.
    if (!out.empty() && s.first - out.back().second < 1e-9) {
      out.back().second = std::max(out.back().second, s.second);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// Pairs what the hatching gets, the paths and a fill mode, with the area GEOS computes for that
// mode. The area makes the struct move-only, so cases are passed by reference.
struct TOracleCase {
  const char* name;
  uint32_t fillMode;
  std::vector<TRing> paths;
  TGeos::TGeom area;
};

// Hatches the figure, sorts the segments by scanline number, then cuts the expected area with the
// same lines and compares the spans along each one.
void CheckAgainstOracle(const TGeos& geos, const TOracleCase& c, double familyDeg, double figureRad,
                        T_POINT2D origin) {
  TPatRegistry registry;
  const double spacing = 0.7;
  // std::to_string writes six decimals, so the registry sees rounded values of the angle and
  // origin, not the doubles passed in.
  const std::string pattern = std::string("*LINES\n") + std::to_string(familyDeg) + "," + std::to_string(origin.x) + "," +
                              std::to_string(origin.y) + ",0," + std::to_string(spacing) + "\n";
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns(pattern);
  std::vector<HatchFigurePt> points;
  for (uint32_t path = 0; path < c.paths.size(); ++path) {
    // A ring's index in the list becomes its path number, and its points stay together.
    for (const T_POINT2D& p : c.paths[path]) points.push_back({path, kHatchPtVertex, 0, p.x, p.y});
  }
  std::vector<TDrawn> drawn;
  TFigure figure(ids[0], points, static_cast<uint32_t>(c.paths.size()), &drawn, c.fillMode);
  figure.parms.angle = figureRad;
  ASSERT_EQ(registry.Registry()->HatchFigure(&figure.parms), Fundal::kOk);

  // The scan frame: lines vertical at x = o.x + m * spacing (the origin turned by the family angle only).
  const double familyRad = std::stod(std::to_string(familyDeg)) * std::numbers::pi / 180;
  // Turns the hatch lines upright: a family at 30 degrees in a figure turned by 45 runs at 75, and
  // a further 15 brings it to 90.
  const double rot = std::numbers::pi / 2 - (familyRad + figureRad);
  const double a = std::numbers::pi / 2 - familyRad;
  // Reads the origin back from the same six decimals the pattern text carries. The unrounded value
  // could be off by up to 5e-7, far beyond the 1e-9 allowed below.
  const T_POINT2D read{std::stod(std::to_string(origin.x)), std::stod(std::to_string(origin.y))};
  const double ox = read.x * std::cos(a) - read.y * std::sin(a);
  auto scanX = [&](const T_POINT2D& p) { return p.x * std::cos(rot) - p.y * std::sin(rot); };
  auto scanY = [&](const T_POINT2D& p) { return p.x * std::sin(rot) + p.y * std::cos(rot); };
  // The inverse of scanX and scanY: the same rotation with the sign of the sine swapped.
  auto world = [&](double x, double y) {
    return T_POINT2D{x * std::cos(rot) + y * std::sin(rot), -x * std::sin(rot) + y * std::cos(rot)};
  };

  std::map<long, TSpans> ours;
  for (const TDrawn& s : SegmentsOf(drawn)) {
    const double m = (scanX(s.p1) - ox) / spacing;
    // A segment must lie on a whole-numbered line. This is asserted before rounding, so a stray
    // segment cannot be filed under a neighbouring line.
    ASSERT_NEAR(m, std::round(m), 1e-9);
    ASSERT_NEAR(scanX(s.p1), scanX(s.p2), 1e-9);
    const double y0 = scanY(s.p1);
    const double y1 = scanY(s.p2);
    ours[std::lround(m)].push_back({std::min(y0, y1), std::max(y0, y1)});
  }
  double lo = 1e300, hi = -1e300;
  for (const HatchFigurePt& p : points) {
    lo = std::min(lo, scanX({p.x, p.y}));
    hi = std::max(hi, scanX({p.x, p.y}));
  }
  int lines = 0;
  // Rounding outwards takes in the lines at or just beyond both edges of the figure, where no span
  // is expected but a wrong one could show up.
  for (long m = std::lround(std::floor((lo - ox) / spacing));
       m <= std::lround(std::ceil((hi - ox) / spacing)); ++m) {
    const double x = ox + m * spacing;
    // The figures stay within 50 units of the origin, so a line reaching 1000 each way passes
    // right through them.
    const TGeos::TGeom line = geos.Line(world(x, -1000), world(x, 1000));
    const TSpans expected = Normalised(geos.Spans(geos.Intersection(c.area, line), scanY));
    // A line without segments gets an empty list here, so a missing line fails the size comparison
    // instead of being skipped.
    const TSpans got = Normalised(ours[m]);
    SCOPED_TRACE(m);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, expected[i].first, 1e-9);
      EXPECT_NEAR(got[i].second, expected[i].second, 1e-9);
    }
    lines += expected.empty() ? 0 : 1;
  }
  // Guards against a run that passes because there was almost nothing to compare.
  EXPECT_GT(lines, 50);
}

TEST(HatchFigure, ScanlinesMatchGEOSLineIntersections) {
  const TGeos geos;
  // The fixed seed makes runs repeatable. The draws share one sequence, so adding or moving one
  // changes all the figures and angles after it.
  std::mt19937 rng(20240518);
  std::uniform_real_distribution<double> angle(0.0, 180.0);
  std::uniform_real_distribution<double> offset(-5.0, 5.0);
  for (int round = 0; round < 4; ++round) {
    const TRing outer = Star(rng, {0, 0}, 40, 30, 50);
    // The holes reach at most 22 from the origin while the outer points are at least 30 away, and
    // they stay 16 apart from each other. They therefore lie wholly inside, and the any-path area
    // is just the outer polygon.
    const std::vector<TRing> holes = {Star(rng, {-15, 0}, 12, 4, 7), Star(rng, {15, 0}, 12, 4, 7)};
    // Centres 20 apart with radii of at least 15 make the two stars overlap, while each keeps a
    // part of its own, so union and symmetric difference really differ.
    const TRing left = Star(rng, {-10, 0}, 30, 15, 25);
    const TRing right = Star(rng, {10, 0}, 30, 15, 25);
    std::vector<TRing> withHoles = {outer};
    withHoles.insert(withHoles.end(), holes.begin(), holes.end());
    const TGeos::TGeom a = geos.Polygon(left);
    const TGeos::TGeom b = geos.Polygon(right);
    const TOracleCase cases[] = {
        {"HolesEvenOdd", kHatchFillEvenOdd, withHoles, geos.Polygon(outer, holes)},
        {"HolesAnyPath", kHatchFillAnyPath, withHoles, geos.Polygon(outer)},
        {"OverlapEvenOdd", kHatchFillEvenOdd, {left, right}, geos.SymDifference(a, b)},
        {"OverlapAnyPath", kHatchFillAnyPath, {left, right}, geos.Union(a, b)},
    };
    const double familyDeg = angle(rng);
    const double figureRad = angle(rng) * std::numbers::pi / 180;
    const T_POINT2D origin{offset(rng), offset(rng)};
    // The four cases share one set of angles and one origin, so a difference between them comes
    // from the paths and the fill mode.
    for (const TOracleCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      CheckAgainstOracle(geos, c, familyDeg, figureRad, origin);
    }
  }
}

} // namespace
} // namespace Stripel
