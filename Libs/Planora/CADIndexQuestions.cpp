/*
 * Turns a selection or snap request into a rectangle for an index lookup, and tells which records
 * that rectangle alone cannot settle. SelectQuestion and SnapQuestion answer false when no finite
 * rectangle covers the request. The remaining tests work by entity kind and, for snapping, by
 * segment length. In doubt the answers lean to the wider side.
 */
#include "Planora/CADIndexQuestions.h"

#include "Planora/CADVertexSeq.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Planora {

namespace {

// The rectangle of the points grown by `grow` and by a relative hair for the rounding of the hit tests.
bool Around(std::initializer_list<Fundal::T_POINT2D> points, double grow, TCADIndexBox& question) {
  // A non-finite reach or coordinate gives no rectangle and leaves `question` untouched.
  if (!std::isfinite(grow)) return false;
  double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL, magnitude = 1.0;
  for (const Fundal::T_POINT2D& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
    magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
  }
  constexpr double kHair = 1e-9;
  // Negative growth counts as zero. For the point (1000, 0) and grow 2 the reach is about
  // 2.000001; magnitude starts at 1, so the hair stays at least 1e-9 near the origin.
  const double reach = std::max(grow, 0.0) * (1.0 + kHair) + kHair * magnitude;
  question = {xMin - reach, yMin - reach, xMax + reach, yMax + reach};
  return true;
}

// The band test bounds a segment along an axis in which it spans at least 0.1 and lets a point pass an
// end by less than that; twice both, so rounding never matters.
constexpr double kSnapShortSpan = 0.2;
constexpr double kSnapEndSlack = 0.2;

// Both spans must be small: (0, 0) to (0.1, 5) is not short, because its y span bounds it.
bool IsShort(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) {
  return std::fabs(a.x - b.x) < kSnapShortSpan && std::fabs(a.y - b.y) < kSnapShortSpan;
}

// Whether a closed chain of the points (the last joined to the first) has a short segment.
template <size_t N>
bool HasShortEdge(const Fundal::T_POINT2D (&points)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (IsShort(points[i], points[(i + 1) % N])) return true;
  return false;
}

bool PolylineHasShortSegment(const CADEntityData_Polyline& polyline) {
  bool any = false, found = false;
  Fundal::T_POINT2D first{}, previous{};
  VisitVerticesUntil<CADPolylineSeq>(polyline.Vertices, [&](const CADEntityPolylineVertex& v) {
    const Fundal::T_POINT2D p = CADPolylineSeq::PointOf(v);
    if (!any) first = p;
    found = any && IsShort(previous, p);
    any = true;
    previous = p;
    return found;
  });
  // The closing segment is tested without looking at the closed flag. A lone vertex is compared
  // with itself and counts as short; an empty list does not.
  return found || (any && IsShort(previous, first));
}

// One entry refused here makes SnapQuestion refuse the whole table.
bool BoundedSnapMode(const CADSnapEnableEntry& entry) {
  if ((entry.Flags & kCADSnapWantExtensions) != 0) return false;
  switch (entry.Mode) {
  case CADSNAP_ENDPOINT:
  case CADSNAP_MIDPOINT:
  case CADSNAP_QUADRANT:
  case CADSNAP_NEAREST:
  case CADSNAP_CENTER: return true;
  default: return false;
  }
}

} // namespace

bool SelectQuestion(const CADSelectParams& params, TCADIndexBox& question) {
  // Pt2 is read only for a window, whose corners may come in either order.
  if (params.Window == 0) return Around({params.Pt1}, params.Tolerance, question);
  return Around({params.Pt1, params.Pt2}, params.Tolerance, question);
}

bool SelectWantsLoose(uint16_t kind, const void* params) {
  const auto& select = *static_cast<const CADSelectParams*>(params);
  if (kind == kCADKindText) return select.TextTarget != nullptr && *select.TextTarget != nullptr;
  if (kind == kCADKindXLine) return select.Window == 0;
  return true;
}

bool SnapQuestion(const CADFindSnapParms& parms, TCADIndexBox& question) {
  const CADSnapEnableParms& table = *parms.EnableParms;
  if (!std::all_of(table.Entries, table.Entries + table.Count, BoundedSnapMode)) return false;
  const double aperture2 = table.Aperture2;
  // Written as a negation so that NaN is refused too. An Aperture2 of 9 gives a reach of 2 * 3 +
  // 0.2 = 6.2.
  if (!(aperture2 >= 0.0)) return false;
  return Around({parms.KnownElems->CursorPt}, 2.0 * std::sqrt(aperture2) + kSnapEndSlack, question);
}

bool SnapWantsLoose(uint16_t, const void*) { return true; }

bool SnapReachesPastBox(const CADEntityDataHdr& record) {
  // Checked before the casts below, which read the kind's own fields. Kinds without a standard
  // record have size 0, pass this test and reach the default.
  if (record.Size < CADEntityRecordSize(record.Type)) return true;
  switch (record.Type) {
  case kCADKindPoint:
  case kCADKindCircle:
  case kCADKindArc: return false;
  case kCADKindLine: {
    const auto& line = reinterpret_cast<const CADEntityData_Line&>(record);
    return IsShort(line.P1, line.P2);
  }
  case kCADKindRect:
  case kCADKindSquare: return HasShortEdge(reinterpret_cast<const CADEntityData_Rect&>(record).V);
  case kCADKindTriangle: return HasShortEdge(reinterpret_cast<const CADEntityData_Triangle&>(record).V);
  case kCADKindPolyline: return PolylineHasShortSegment(reinterpret_cast<const CADEntityData_Polyline&>(record));
  default: return true;
  }
}

} // namespace Planora
