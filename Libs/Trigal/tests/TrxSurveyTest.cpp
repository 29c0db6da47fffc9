// The same figures at survey coordinates (offsets up to 5e6) and sizes from 1e-3 to 1e6 (the survey set
// of Fundal/testing/SurveyGeometry.h), against exact oracles: the snap functions on every edge and the
// line across, the vertex lists' orientation and point test, the polygon offset of the figures whose
// edges run along the axes, and the line fits. A crossing a tenth of a millimetre-sized figure beyond an
// edge's end counted as on the edge (an absolute slack of 1e-5), and sums over absolute coordinates
// turned small figures far out flat or the wrong way round and lost fitted lines their spread.
#include "Fundal/testing/SurveyGeometry.h"
#include "TrxSnapSurveyCases.h"
#include "Trigal/TrxPolyOffset.h"
#include "Trigal/TrxPolySimp.h"
#include "Trigal/TrxSnap.h"
#include "Trigal/TrxVList2D.h"
#include "Trigal/TrxVList3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Trigal {
namespace {

using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Fundal::Testing::CellCentres;
using Fundal::Testing::ExactCrossing;
using Fundal::Testing::ExactFoot;
using Fundal::Testing::ExactOutwardOffset;
using Fundal::Testing::ExactTwiceArea;
using Fundal::Testing::IsAxisParallel;
using Fundal::Testing::kAcrossFrom;
using Fundal::Testing::kAcrossTo;
using Fundal::Testing::kOffset;
using Fundal::Testing::LineSine;
using Fundal::Testing::Near;
using Fundal::Testing::PointFault;
using Fundal::Testing::SurveyPlaces;
using Fundal::Testing::TCentres;
using Fundal::Testing::TRing;
using Fundal::Testing::TSurveyFigure;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;

// Every edge against the line across, the segments' crossings where the exact crossing lies inside both
// or clearly outside one (more than a thousandth of the edge beyond its end); the distance of a point
// beside every edge.
std::string CheckSnaps(const TRing& ring, const TSurveyPlace& place) {
  const T_POINT2D from = place.At(kAcrossFrom), to = place.At(kAcrossTo);
  const double tolerance = place.PointTolerance(4);
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    T_POINT2D exact{}, got{};
    const bool crosses = ExactCrossing(a, b, from, to, &exact);
    const bool found = snapUtSegSegIntersect(&a, &b, &from, &to, &got, nullptr, nullptr);
    const double sine = LineSine(a, b, from, to);
    if (crosses && (!found || !Near(got, exact, 4 * tolerance / sine)))
      return PointFault("crossing", got, exact);
    if (!crosses && found && sine > 0.01) {
      // Off the edge: by more than a thousandth of it, it must not count.
      const double beyond =
          std::min(std::hypot(got.x - a.x, got.y - a.y), std::hypot(got.x - b.x, got.y - b.y));
      if (beyond > 1e-3 * std::hypot(b.x - a.x, b.y - a.y))
        return PointFault("a crossing off the edge", got, a);
    }
    const double side = place.Length(0.1);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const T_POINT2D at{a.x + 0.37 * (b.x - a.x) - side * (b.y - a.y) / length,
                       a.y + 0.37 * (b.y - a.y) + side * (b.x - a.x) / length};
    const T_POINT2D foot = ExactFoot(a, b, at);
    const double aperture = place.Length(0.3);
    long double d2 = 0;
    const bool near = snapUtChkP2SegDist2(static_cast<long double>(aperture) * aperture, &at, &a, &b, &d2,
                                          nullptr, nullptr);
    const double expected = std::hypot(at.x - foot.x, at.y - foot.y);
    if (!near || std::fabs(std::sqrt(static_cast<double>(d2)) - expected) > tolerance)
      return PointFault("distance beside an edge", at, foot);
  }
  return {};
}

// The orientation of the space list by the exact signed area, and both lists' point test at the cell
// centres.
std::string CheckVertexLists(const TRing& ring, const TCentres& centres, const TSurveyPlace& place) {
  T_V2DLIST plane;
  T_V3DLIST space;
  for (const T_POINT2D& p : ring) {
    plane.Add(p.x, p.y);
    space.Add(p.x, p.y, 0.0);
  }
  plane.flags |= T_V2DLIST::kClosed;
  space.SetClosed(1);
  const int sign = ExactTwiceArea(ring) > 0 ? 1 : -1;
  if (space.OrderCheck() != -sign) return "space list order " + std::to_string(space.OrderCheck());
  for (const auto& [centre, inside] : centres) {
    const T_POINT2D at = place.At(centre);
    const T_VECTOR2D p(at);
    if (plane.PtInsideCheck(&p) != inside || space.PtInsideCheck(&p) != inside)
      return PointFault("point test", at, centre);
  }
  return {};
}

// The least-squares line through each edge's ends and middle passes through them within the tolerance,
// and the simplifier cuts the outline walked once round with every edge's middle into runs (as many at
// every offset as at the origin, checked by the caller). The sums of both fits ran over absolute
// coordinates, and points a few centimetres apart far out lost their spread.
std::string CheckFits(const TRing& ring, const TSurveyPlace& place, uint32_t* runs) {
  const double tolerance = place.PointTolerance(8);
  const std::size_t n = ring.size();
  std::vector<T_POINT2D> chain;
  for (std::size_t i = 0; i <= n; ++i) {
    const T_POINT2D& a = ring[i % n];
    chain.push_back(a);
    if (i == n) break;
    const T_POINT2D& b = ring[(i + 1) % n];
    const T_POINT2D points[3] = {a, {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}, b};
    chain.push_back(points[1]);
    T_LINE2D line;
    if (a.x == b.x || !line.CalcFromPointsLeastSquares(3, points)) continue;
    for (const T_POINT2D& p : points) {
      const long double off = line.a * p.x + line.b * p.y + line.c;
      if (std::fabs(static_cast<double>(off)) > tolerance)
        return PointFault("least-squares line misses", p, p);
    }
  }
  T_POLYSIMPLIFIER simplifier;
  for (const T_POINT2D& p : chain) simplifier.AddBasePt(&p);
  const TPolySimpParms parms{place.Length(0.01), 0, kPolySimpMoveBorders | kPolySimpMerge, nullptr, 0};
  if (!simplifier.Execute(&parms)) return "the simplifier failed";
  *runs = simplifier.GetSimpLnCount();
  return {};
}

// A clockwise figure offset outwards: one ring whose corners are where the moved edges exactly meet.
std::string CheckOffset(const TRing& ring, const TSurveyPlace& place) {
  const std::size_t n = ring.size();
  const double d = place.Length(kOffset);
  TPolyOffset offset;
  offset.InitBasePoly(static_cast<uint32_t>(n), 1);
  for (std::size_t i = 0; i < n; ++i) {
    const T_POINT3D p{ring[i].x, ring[i].y, 0.0};
    offset.SetBasePolyPt(static_cast<uint32_t>(i), &p);
    offset.SetBasePolyOfs(static_cast<uint32_t>(i), d);
  }
  offset.SetMode(1);
  if (offset.Execute() != 0 || offset.GetNewPolyCount() != 1)
    return "answered no ring or " + std::to_string(offset.GetNewPolyCount()) + " rings";
  std::vector<T_POINT2D> got;
  for (uint32_t k = 0; k < offset.GetNewPolyNumPts(0); ++k) {
    T_POINT3D p{};
    offset.GetNewPolyPt(0, k, &p);
    got.push_back({p.x, p.y});
  }
  if (got.size() != n) return std::to_string(got.size()) + " corners of " + std::to_string(n);
  const double tolerance = place.PointTolerance(4);
  for (const T_POINT2D& exact : ExactOutwardOffset(ring, d)) {
    const bool found =
        std::any_of(got.begin(), got.end(), [&](const T_POINT2D& p) { return Near(p, exact, tolerance); });
    if (!found) return PointFault("no offset corner at", exact, exact);
  }
  return {};
}

void Survey(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    const bool clockwise = ExactTwiceArea(figure.ring) < 0;
    const TCentres centres = CellCentres(figure.ring);
    uint32_t runsAtOrigin = 0;
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      const std::string snap = CheckSnaps(ring, place);
      tally->Add("snap functions", p, snap.empty(), figure.name + " " + snap);
      const std::string lists = CheckVertexLists(ring, centres, place);
      tally->Add("vertex lists", p, lists.empty(), figure.name + " " + lists);
      uint32_t runs = 0;
      std::string fits = CheckFits(ring, place, &runs);
      // As many runs at every offset as at the origin, for each size (the origin comes first).
      if (place.offset.x == 0 && place.offset.y == 0) runsAtOrigin = runs;
      if (fits.empty() && runs != runsAtOrigin)
        fits = std::to_string(runs) + " runs, " + std::to_string(runsAtOrigin) + " at the origin";
      tally->Add("line fits", p, fits.empty(), figure.name + " " + fits);
      if (!clockwise || !IsAxisParallel(figure.ring)) continue;
      const std::string offset = CheckOffset(ring, place);
      tally->Add("polygon offset", p, offset.empty(), figure.name + " " + offset);
    }
  }
}

TEST(TrxSurvey, SnapsOrientationsAndOffsetsAtSurveyOffsetsAndSizesMatchExactOnes) {
  TSurveyTally tally;
  Survey(Fundal::Testing::SurveySample(68, 2, 1), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

// Details small against the segment: the slack once grew with the segment (1e-5 of its box), and two
// segments met 1.9 cm past the end of a 2 km line, 0.15 mm past a 20 m one. A sample; TrigalSurveyCheck
// runs segments of 2 m to 20 km.
TEST(SnapUtSegSegIntersect, NoCrossingPastTheEndsOfLongSegmentsAndEveryOneInsideOrAtAnEnd) {
  TSurveyTally tally;
  Testing::SurveySnapCrossings({20.0, 2000.0}, 1, &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

// Segments nearly parallel: a slack of rounding over the sine between the lines has no bound there, and
// at (5e5, 5e6) segments a billionth to a trillionth of a radian apart met a metre to a kilometre past
// both ends; from a shared end the point came back 0.39 m off it. Whether they meet is decided exactly,
// and the point is the double nearest the exact crossing. A sample: every ninth direction;
// TrigalSurveyCheck runs all 36.
TEST(SnapUtSegSegIntersect, NearlyParallelSegmentsMeetWhereTheyExactlyDo) {
  TSurveyTally tally;
  Testing::SurveyNearParallelCrossings({20.0, 2000.0}, 9, &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace Trigal
