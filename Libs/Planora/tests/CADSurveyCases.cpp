#include "CADSurveyCases.h"

#include "Contara/IPtrListImp.h"
#include "Planora/CADSnapRecords.h"
#include "Planora/ICADEntitySelector.h"
#include "PlanoraFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Planora::Testing {

namespace {

using Fundal::T_POINT2D;
using Fundal::Testing::ExactCrossing;
using Fundal::Testing::ExactFoot;
using Fundal::Testing::ExactOutwardOffset;
using Fundal::Testing::ExactSegmentDistance;
using Fundal::Testing::ExactTwiceArea;
using Fundal::Testing::IsAxisParallel;
using Fundal::Testing::kAcrossFrom;
using Fundal::Testing::kAcrossTo;
using Fundal::Testing::kOffset;
using Fundal::Testing::LineSine;
using Fundal::Testing::PointFault;
using Fundal::Testing::SurveyPlaces;
using Fundal::Testing::TRing;
using Fundal::Testing::TSurveyFigure;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;

// In grid units: the snap aperture's radius and the pick tolerance.
constexpr double kAperture = 0.3;
constexpr double kPickTolerance = 0.2;

T_POINT2D Along(const T_POINT2D& a, const T_POINT2D& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// `length` to the left of the direction from a to b, beside p.
T_POINT2D Beside(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b, double length) {
  const double d = std::hypot(b.x - a.x, b.y - a.y);
  return {p.x - length * (b.y - a.y) / d, p.y + length * (b.x - a.x) / d};
}

// The first result of a search of the drawing with one mode, or none; intersections with `partners`.
bool FindOne(ICADDrawing& drawing, uint32_t mode, const T_POINT2D& cursor, double aperture, T_POINT2D* at,
             Contara::IPtrList* partners = nullptr) {
  TSnapQuery query(aperture * aperture, cursor);
  query.AddMode(mode);
  if (partners != nullptr) query.AddPartners(partners);
  TCADSnapResultList<10> list;
  CADFindSnapParms parms{};
  parms.size = sizeof parms;
  parms.KnownElems = &query.known;
  parms.EnableParms = &query.table;
  parms.MaxResults = 10;
  parms.Results = list.List();
  if (drawing.FindSnap(&parms) != Fundal::kOk || list.Head.Count == 0) return false;
  *at = list.Results[0].Pt;
  return true;
}

// End point, midpoint and nearest snaps on every edge, intersection snaps at every crossing with the
// line across: empty when every one lands on its exact point, else the first that does not.
std::string CheckSnaps(const TRing& ring, const TSurveyPlace& place) {
  DrawingPtr drawing = MakeDrawing();
  const EntityRef figure = AddPolyline(*drawing, ring, /*closed=*/true);
  const T_POINT2D from = place.At(kAcrossFrom), to = place.At(kAcrossTo);
  const EntityRef across = AddLine(*drawing, from, to);
  const Fundal::TOwnedPtr<Contara::IPtrList> partners{new Contara::IPtrListImp()};
  partners->Append(figure.get(), nullptr);
  partners->Append(across.get(), nullptr);
  const double aperture = place.Length(kAperture);
  const double tolerance = place.PointTolerance(4);
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    // Away from the line across, whose own snaps would be nearer.
    if (ExactSegmentDistance(from, to, a) < 2 * aperture || ExactSegmentDistance(from, to, b) < 2 * aperture)
      continue;
    // The snaps answer the candidate nearest the cursor: no other segment may lie within the aperture
    // (for the end point, none but the one that ends there too), the line across included, which an edge
    // may cross far from its ends.
    auto alone = [&](const T_POINT2D& cursor, std::size_t alsoAllowed) {
      if (ExactSegmentDistance(from, to, cursor) < aperture) return false;
      for (std::size_t k = 0; k < n; ++k) {
        if (k != i && k != alsoAllowed && ExactSegmentDistance(ring[k], ring[(k + 1) % n], cursor) < aperture)
          return false;
      }
      return true;
    };
    T_POINT2D at{};
    const T_POINT2D nearEnd = Beside(Along(a, b, 0.1), a, b, place.Length(0.05));
    if (alone(nearEnd, (i + n - 1) % n) &&
        (!FindOne(*drawing, CADSNAP_ENDPOINT, nearEnd, aperture, &at) || !Fundal::Testing::Near(at, a, 0.0)))
      return PointFault("end point", at, a);
    const T_POINT2D middle = Along(a, b, 0.5);
    const T_POINT2D besideMiddle = Beside(middle, a, b, place.Length(0.1));
    if (alone(besideMiddle, i) && (!FindOne(*drawing, CADSNAP_MIDPOINT, besideMiddle, aperture, &at) ||
                                   !Fundal::Testing::Near(at, middle, tolerance)))
      return PointFault("midpoint", at, middle);
    const T_POINT2D cursor = Beside(Along(a, b, 0.37), a, b, place.Length(0.1));
    const T_POINT2D foot = ExactFoot(a, b, cursor);
    if (alone(cursor, i) && (!FindOne(*drawing, CADSNAP_NEAREST, cursor, aperture, &at) ||
                             !Fundal::Testing::Near(at, foot, tolerance)))
      return PointFault("nearest", at, foot);
  }
  // The crossings with the line across, each with its edge; those with another one near are left out.
  std::vector<std::pair<T_POINT2D, std::size_t>> crossings;
  for (std::size_t i = 0; i < n; ++i) {
    T_POINT2D crossing{};
    if (ExactCrossing(ring[i], ring[(i + 1) % n], from, to, &crossing)) crossings.push_back({crossing, i});
  }
  for (const auto& [crossing, i] : crossings) {
    const bool crowded = std::any_of(crossings.begin(), crossings.end(), [&](const auto& other) {
      return other.second != i &&
             std::hypot(other.first.x - crossing.x, other.first.y - crossing.y) < aperture;
    });
    if (crowded) continue;
    T_POINT2D at{};
    const T_POINT2D cursor{crossing.x + place.Length(0.03), crossing.y - place.Length(0.02)};
    // Rounding moves the crossing of two lines at a small angle along them by its inverse.
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    const double sine = LineSine(a, b, from, to);
    if (!FindOne(*drawing, CADSNAP_INTERSECTION, cursor, aperture, &at, partners.get()) ||
        !Fundal::Testing::Near(at, crossing, 4 * tolerance / sine))
      return PointFault("intersection", at, crossing);
  }
  return {};
}

// Whether a pick at `at` within the tolerance (window 0) or a window from `at` to `to` selects the entity.
bool Selects(ICADDrawing& drawing, uint32_t window, const T_POINT2D& at, const T_POINT2D& to,
             double tolerance) {
  CADSelectParams params{};
  params.size = sizeof params;
  params.Window = window;
  params.SelectMode = 1;
  params.Pt1 = at;
  params.Pt2 = to;
  params.Tolerance = tolerance;
  drawing.Select(&params);
  uint32_t count = 0;
  drawing.GetSelectedCount(&count);
  return count == 1;
}

// Picks beside every edge within half the tolerance (a hit), at the grid's cell centres twice the
// tolerance or more from the outline (no hit), and windows just round the figure and just short of it.
std::string CheckPicks(const TRing& ring, const TRing& grid, const TSurveyPlace& place) {
  DrawingPtr drawing = MakeDrawing();
  const EntityRef figure = AddPolyline(*drawing, ring, /*closed=*/true);
  const double tolerance = place.Length(kPickTolerance);
  const std::size_t n = ring.size();
  auto distance = [&](const T_POINT2D& p) {
    double nearest = INFINITY;
    for (std::size_t i = 0; i < n; ++i)
      nearest = std::min(nearest, ExactSegmentDistance(ring[i], ring[(i + 1) % n], p));
    return nearest;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    const T_POINT2D at = Beside(Along(a, b, 0.37), a, b, 0.5 * tolerance);
    if (!Selects(*drawing, 0, at, at, tolerance))
      return PointFault("no hit beside an edge", at, Along(a, b, 0.37));
  }
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const T_POINT2D at = place.At(T_POINT2D{x + 0.5, y + 0.5});
      if (distance(at) >= 2 * tolerance && Selects(*drawing, 0, at, at, tolerance))
        return PointFault("a hit off the outline", at, at);
    }
  }
  double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
  for (const T_POINT2D& p : grid) {
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
  const T_POINT2D low = place.At(T_POINT2D{xMin - 0.1, yMin - 0.1});
  if (!Selects(*drawing, 1, low, place.At(T_POINT2D{xMax + 0.1, yMax + 0.1}), 0.0))
    return PointFault("a window round the figure missed it", low, low);
  if (Selects(*drawing, 1, low, place.At(T_POINT2D{xMax - 0.1, yMax + 0.1}), 0.0))
    return PointFault("a window short of the figure took it", low, low);
  return {};
}

// The figure's outline moved out by the offset distance: each corner where its two edges' moved lines
// meet, exactly, for figures whose edges run along the axes (unit normals of 0 and 1).
std::string CheckOffset(const TRing& ring, const TSurveyPlace& place) {
  DrawingPtr drawing = MakeDrawing();
  const EntityRef figure = AddPolyline(*drawing, ring, /*closed=*/true);
  const double turn = ExactTwiceArea(ring) > 0 ? 1.0 : -1.0; // outward: right of a counterclockwise edge
  const double d = place.Length(kOffset);
  // Beside the first edge, nearer to its line than to any other edge's line (those run on whole grid
  // units, at least 0.04 from 0.37 of an edge's length).
  const T_POINT2D side = Beside(Along(ring[0], ring[1], 0.37), ring[0], ring[1], -turn * place.Length(0.02));
  const T_POINT2D byDistance{d, 0};
  if (int32_t rc = figure->ApplyOffset(&byDistance, &side, 1); rc != Fundal::kOk)
    return "answered " + std::to_string(rc);
  const Points moved = PointsOf(figure.get());
  const TRing exact = ExactOutwardOffset(ring, d);
  const double tolerance = place.PointTolerance(4);
  if (moved.size() != exact.size()) return std::to_string(moved.size()) + " corners";
  for (std::size_t i = 0; i < exact.size(); ++i) {
    if (!Fundal::Testing::Near(moved[i], exact[i], tolerance))
      return PointFault("offset corner", moved[i], exact[i]);
  }
  return {};
}

} // namespace

void SurveyPicksAndSnaps(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      const std::string snap = CheckSnaps(ring, place);
      tally->Add("snap", p, snap.empty(), figure.name + " " + snap);
      const std::string pick = CheckPicks(ring, figure.ring, place);
      tally->Add("pick", p, pick.empty(), figure.name + " " + pick);
      if (!IsAxisParallel(figure.ring)) continue;
      const std::string offset = CheckOffset(ring, place);
      tally->Add("offset", p, offset.empty(), figure.name + " " + offset);
    }
  }
}

} // namespace Planora::Testing
