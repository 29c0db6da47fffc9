#include "Planora/CADSnapSimple.h"

#include "Fundal/ResultCodes.h"
#include "Planora/CADSnapSegments.h"
#include "Planora/ICADEntity.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxSnap.h"

#include <cmath>
#include <numbers>

namespace Planora {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

namespace {

constexpr long double kNoDistance = 1e30L;
// Steps to which a perpendicular from the very centre rounds the cursor's direction, in degrees.
constexpr double kCirclePerpendicularStepDeg = 5.0;
constexpr double kArcPerpendicularStepDeg = 15.0;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// Looks up the element the query's mode works with: the reference point for perpendicular (only when
// the kind has that mode), the cursor element for every other mode.
bool FindModeElement(TCADSnapQuery& q, bool perpendicular) {
  if (q.Mode() != CADSNAP_PERPENDICULAR) return q.FindElement(CADSNAP_KEY_CURSOR);
  return perpendicular && q.FindElement(CADSNAP_KEY_REFPOINT);
}

// The direction angle of (dx, dy) in radians; a zero dx gives +90 or -90 degrees.
double AngleOf(double dx, double dy) {
  if (dx == 0.0) return dy >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

T_POINT2D OnCircle(const T_POINT2D& centre, double r, double angleRad) {
  return {centre.x + r * std::cos(angleRad), centre.y + r * std::sin(angleRad)};
}

T_POINT2D Foot(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p) {
  T_POINT2D foot = p;
  T_LINE2D(a, b).ProjectPoint(foot, 3);
  return foot;
}

// -- Segment rules -------------------------------------------------------------------------------

// The band test with its three distances (1e30 each when it fails).
bool BandTest(long double t, const T_POINT2D& c, const T_POINT2D& a, const T_POINT2D& b, long double& dL,
              long double* dA = nullptr, long double* dB = nullptr) {
  if (MayPassBandTest(t, c, a, b)) return Trigal::snapUtChkP2SegDist2(t, &c, &a, &b, &dL, dA, dB);
  dL = kNoDistance;
  return false;
}

// The rule of the query's mode over the segments `walk` visits. Node, end point and midpoint take, of the
// segments the cursor lies beside within the aperture, the point nearest the cursor (the later of equally
// near ones): a running tolerance that a segment's line distance had to beat let a segment passing nearer
// the cursor put its far end or middle over the corner under the cursor. Node and end point also take an
// end that lies within the aperture of the cursor wherever the cursor lies about it: past the end, the
// band test of its segment fails. Nearest and perpendicular keep the segment the cursor lies nearest to,
// through the running tolerance.
template <class Walk>
void SegmentRules(TCADSnapQuery& q, const TSnapZ& height, Walk&& walk) {
  const T_POINT2D& c = q.Cursor();
  long double t = q.Aperture2();
  const auto nearest = [&](const T_POINT2D& p, double d2, TSnapHeight h, int32_t subIndex) {
    if (!q.Found() || d2 <= q.Result().Dist2) q.Hit(p, d2, h, subIndex);
  };
  walk([&](const TSnapVertex& a, const TSnapVertex& b) {
    long double dL = 0.0L, dA = 0.0L, dB = 0.0L;
    const bool beside = BandTest(t, c, a.pt, b.pt, dL, &dA, &dB);
    switch (q.Mode()) {
    case CADSNAP_NODE:
    case CADSNAP_ENDPOINT: {
      if (!beside) {
        // A segment of no length is no figure: it has no ends.
        if (a.pt.x == b.pt.x && a.pt.y == b.pt.y) break;
        dA = q.Dist2(a.pt);
        dB = q.Dist2(b.pt);
      }
      const TSnapVertex& end = dA < dB ? a : b;
      const double d2 = static_cast<double>(dA < dB ? dA : dB);
      if (beside || d2 < q.Aperture2())
        nearest(end.pt, d2, height.AtVertex(end),
                q.Mode() == CADSNAP_NODE ? static_cast<int32_t>(end.index) : 0);
      break;
    }
    case CADSNAP_MIDPOINT: {
      if (!beside) break;
      const T_POINT2D mid{(a.pt.x + b.pt.x) / 2, (a.pt.y + b.pt.y) / 2};
      nearest(mid, q.Dist2(mid), height.AtMidpoint(a, b), 0);
      break;
    }
    case CADSNAP_NEAREST: {
      if (!beside) break;
      const T_POINT2D near = Foot(a.pt, b.pt, c);
      t = dL;
      q.Hit(near, q.Dist2(near), height.Along(a, b, near));
      break;
    }
    case CADSNAP_PERPENDICULAR: {
      if (!beside) break;
      const T_POINT2D foot = Foot(a.pt, b.pt, q.ElementPoint());
      if (!T_LINE2D::CheckPtInRect(a.pt, b.pt, foot)) break;
      t = dL;
      q.Hit(foot, q.Dist2(foot), height.Along(a, b, foot));
      break;
    }
    default: break;
    }
    return false;
  });
}

bool IsSegmentMode(uint32_t mode) {
  return mode == CADSNAP_NODE || mode == CADSNAP_ENDPOINT || mode == CADSNAP_MIDPOINT ||
         mode == CADSNAP_NEAREST || mode == CADSNAP_PERPENDICULAR;
}

// -- Circles and arcs ----------------------------------------------------------------------------

// The circle (or the arc's circle) as the circle and arc rules read it.
struct TRound {
  T_POINT2D centre;
  double r;
  bool Near(const TCADSnapQuery& q) const {
    return std::fabs(std::sqrt(q.Dist2(centre)) - r) < std::sqrt(static_cast<double>(q.Aperture2()));
  }
  double CursorAngle(const TCADSnapQuery& q) const {
    return AngleOf(q.Cursor().x - centre.x, q.Cursor().y - centre.y);
  }
};

// The foot of the reference point on the circle: the nearer to the cursor of the two points on the line
// through the centre (the far one on a tie). From the very centre, the cursor's direction rounded to the
// step instead, with the plain distance of the cursor from the centre as its distance.
void Perpendicular(TCADSnapQuery& q, const TRound& round, double stepDeg, TSnapHeight height) {
  const T_POINT2D& k = q.ElementPoint();
  const double dx = k.x - round.centre.x, dy = k.y - round.centre.y, d = std::sqrt(dx * dx + dy * dy);
  if (d > 0.0) {
    const T_POINT2D plus{round.centre.x + round.r * dx / d, round.centre.y + round.r * dy / d};
    const T_POINT2D minus{round.centre.x - round.r * dx / d, round.centre.y - round.r * dy / d};
    const T_POINT2D& best = q.Dist2(plus) < q.Dist2(minus) ? plus : minus;
    q.Hit(best, q.Dist2(best), height);
    return;
  }
  double angleDeg = round.CursorAngle(q) * kDegPerRad;
  if (angleDeg < 0.0) angleDeg += 360.0;
  const double steps = std::floor(angleDeg / stepDeg);
  const double rounded = (angleDeg - steps * stepDeg < stepDeg / 2 ? steps : steps + 1) * stepDeg;
  q.Hit(OnCircle(round.centre, round.r, rounded / kDegPerRad), std::sqrt(q.Dist2(round.centre)), height);
}

// Of the candidates that `use` lets through, the nearest to the cursor (an earlier one on a tie).
template <size_t N, class Use>
void NearestOf(TCADSnapQuery& q, const T_POINT2D (&candidates)[N], Use use, TSnapHeight height) {
  double best = 1e30;
  for (size_t i = 0; i < N; ++i) {
    if (!use(i)) continue;
    const double d2 = q.Dist2(candidates[i]);
    if (d2 >= best) continue;
    best = d2;
    q.Hit(candidates[i], d2, height, static_cast<int32_t>(i));
  }
}

// The arc's angles (Trigal's T_ARC3P2D reads start, middle and end; the record keeps the middle last).
struct TArcRange {
  Trigal::T_ARC3P2D arc;
  explicit TArcRange(const CADEntityData_Arc& record) : arc(record.P1, record.P3, record.P2) {}
  bool Contains(double angleRad) const {
    if (angleRad < arc.StartAngle) angleRad += 2 * std::numbers::pi;
    return angleRad <= arc.EndAngle;
  }
};

// -- Spline curve ----------------------------------------------------------------------------------

void SplineNearest(TCADSnapQuery& q, const TSplineCurve& curve) {
  const T_POINT2D& c = q.Cursor();
  long double t = q.Aperture2();
  curve.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
    long double dL = 0.0L;
    if (!BandTest(t, c, a.pt, b.pt, dL)) return false;
    const T_POINT2D near = Foot(a.pt, b.pt, c);
    if (!T_LINE2D::CheckPtInRect(a.pt, b.pt, near)) return false;
    t = dL;
    q.Hit(near, q.Dist2(near), {q.Record().Z, q.Record().ZElevation});
    return false;
  });
}

// One walk of the perpendicular rule over the segments p(i) - p(i + step) from `from` on. A segment near
// the cursor opens a look-ahead: the next 8 segments are examined whether near or not, so the foot is
// found on a piece of the curve beside the cursor's.
bool SplinePerpendicularWalk(TCADSnapQuery& q, const TSplineCurve& curve, long double& t, int64_t from,
                             int64_t step) {
  constexpr int64_t kLookAhead = 8;
  const T_POINT2D& c = q.Cursor();
  const int64_t n = curve.Count();
  int64_t lookAhead = -1;
  bool found = false;
  for (int64_t i = from, k = 0; i + step >= 0 && i + step < n; i += step, ++k) {
    const T_POINT2D a = curve.At(static_cast<uint32_t>(i)), b = curve.At(static_cast<uint32_t>(i + step));
    long double dL = 0.0L;
    const bool near = BandTest(t, c, a, b, dL);
    if (!(lookAhead >= 0 && k - lookAhead <= kLookAhead)) {
      if (!near) continue;
      lookAhead = k;
    }
    const T_POINT2D foot = Foot(a, b, q.ElementPoint());
    if (!T_LINE2D::CheckPtInRect(a, b, foot)) continue;
    t = dL; // 1e30 when the cursor failed this segment's band test
    q.Hit(foot, q.Dist2(foot), {q.Record().Z, q.Record().ZElevation});
    lookAhead = -1;
    found = true;
  }
  return found;
}

void SplinePerpendicular(TCADSnapQuery& q, const TSplineCurve& curve) {
  long double t = q.Aperture2();
  const int64_t last = static_cast<int64_t>(curve.Count()) - 1;
  if (!SplinePerpendicularWalk(q, curve, t, last, -1)) SplinePerpendicularWalk(q, curve, t, 0, 1);
}

} // namespace

int32_t SnapHandles(TCADSnapQuery& q) {
  ICADEntity* entity = q.Record().EntityIntf;
  uint32_t count = 0;
  if (entity == nullptr || !q.FindElement(CADSNAP_KEY_CURSOR) || entity->GetNumHandles(&count) != kOk)
    return kNo;
  double t = static_cast<double>(q.Aperture2());
  for (uint32_t i = 0; i < count; ++i) {
    CADEntityHandleInfo info{};
    info.size = sizeof info;
    if (entity->GetHandleInfo(i, &info) != kOk || (info.flags & kCADHandleOfKind) == 0) continue;
    const double d2 = q.Dist2(info.position);
    if (d2 >= t) continue;
    t = d2;
    q.Hit(info.position, d2, {info.Z, info.ZElevation}, static_cast<int32_t>(i));
  }
  return q.Answer();
}

int32_t SnapPointKind(TCADSnapQuery& q) {
  const uint32_t mode = q.Mode();
  if (mode == CADSNAP_HANDLE) return SnapHandles(q);
  if ((mode != CADSNAP_NODE && mode != CADSNAP_ENDPOINT && mode != CADSNAP_NEAREST) ||
      !q.FindElement(CADSNAP_KEY_CURSOR))
    return kNo;
  const T_POINT2D& p = reinterpret_cast<const CADEntityData_Point&>(q.Record()).Pt;
  if (q.Dist2(p) < q.Aperture2()) q.Hit(p, q.Dist2(p), {q.Record().Z, q.Record().ZElevation});
  return q.Answer();
}

int32_t SnapSegmentKind(TCADSnapQuery& q, bool perpendicular) {
  if (q.Mode() == CADSNAP_HANDLE) return SnapHandles(q);
  if (!IsSegmentMode(q.Mode()) || !FindModeElement(q, perpendicular)) return kNo;
  SegmentRules(q, TSnapZ(q.Record()), [&](auto&& visit) { VisitSegments(q.Record(), visit); });
  return q.Answer();
}

int32_t SnapCircleKind(TCADSnapQuery& q) {
  if (q.Mode() == CADSNAP_HANDLE) return SnapHandles(q);
  if (!FindModeElement(q, true)) return kNo;
  const auto& circle = reinterpret_cast<const CADEntityData_Circle&>(q.Record());
  const TRound round{circle.Center,
                     std::hypot(circle.RadiusPt.x - circle.Center.x, circle.RadiusPt.y - circle.Center.y)};
  const T_POINT2D& c = round.centre;
  const double r = round.r;
  const TSnapHeight height{q.Record().Z, q.Record().ZElevation};
  switch (q.Mode()) {
  case CADSNAP_QUADRANT: {
    if (!round.Near(q)) break;
    const T_POINT2D quadrants[4] = {{c.x, c.y - r}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x + r, c.y}};
    NearestOf(
        q, quadrants, [](size_t) { return true; }, height);
    break;
  }
  case CADSNAP_NEAREST:
    if (round.Near(q)) {
      const T_POINT2D near = OnCircle(c, r, round.CursorAngle(q));
      q.Hit(near, q.Dist2(near), height);
    }
    break;
  case CADSNAP_CENTER:
    if (q.Dist2(c) < r * r / 4) q.Hit(c, q.Dist2(c), height);
    break;
  case CADSNAP_PERPENDICULAR:
    if (round.Near(q)) Perpendicular(q, round, kCirclePerpendicularStepDeg, height);
    break;
  default: break;
  }
  return q.Answer();
}

int32_t SnapArcKind(TCADSnapQuery& q) {
  if (q.Mode() == CADSNAP_HANDLE) return SnapHandles(q);
  if (!FindModeElement(q, true)) return kNo;
  const auto& record = reinterpret_cast<const CADEntityData_Arc&>(q.Record());
  const TArcRange range(record);
  if (!range.arc.Valid) return kNo;
  const TRound round{range.arc.Center, static_cast<double>(range.arc.R)};
  const T_POINT2D& c = round.centre;
  const double r = round.r;
  const TSnapHeight height{q.Record().Z, q.Record().ZElevation};
  if (q.Mode() == CADSNAP_CENTER) {
    if (q.Dist2(c) < 2 * q.Aperture2()) q.Hit(c, q.Dist2(c), height);
    return q.Answer();
  }
  const bool beside = round.Near(q) && range.Contains(round.CursorAngle(q));
  if (q.Mode() == CADSNAP_NODE || q.Mode() == CADSNAP_ENDPOINT) {
    // Beside the arc its nearer end wherever it lies; an end within the aperture of the cursor whatever
    // the cursor's angle, so the half of the aperture past the end finds it too.
    const T_POINT2D& end = q.Dist2(record.P1) < q.Dist2(record.P2) ? record.P1 : record.P2;
    if (beside || q.Dist2(end) < q.Aperture2()) q.Hit(end, q.Dist2(end), height);
    return q.Answer();
  }
  if (!beside) return kNo;
  switch (q.Mode()) {
  case CADSNAP_MIDPOINT: {
    const T_POINT2D mid = OnCircle(c, r, (range.arc.StartAngle + range.arc.EndAngle) / 2);
    q.Hit(mid, q.Dist2(mid), height);
    break;
  }
  case CADSNAP_QUADRANT: {
    const double angles[4] = {std::numbers::pi / 2, -std::numbers::pi / 2, std::numbers::pi, 0.0};
    const T_POINT2D quadrants[4] = {{c.x, c.y + r}, {c.x, c.y - r}, {c.x - r, c.y}, {c.x + r, c.y}};
    NearestOf(
        q, quadrants, [&](size_t i) { return range.Contains(angles[i]); }, height);
    break;
  }
  case CADSNAP_NEAREST: {
    const T_POINT2D near = OnCircle(c, r, round.CursorAngle(q));
    q.Hit(near, q.Dist2(near), height);
    break;
  }
  case CADSNAP_PERPENDICULAR: Perpendicular(q, round, kArcPerpendicularStepDeg, height); break;
  default: break;
  }
  return q.Answer();
}

int32_t SnapXLineKind(TCADSnapQuery& q) {
  if (q.Mode() == CADSNAP_HANDLE) return SnapHandles(q);
  if ((q.Mode() != CADSNAP_NEAREST && q.Mode() != CADSNAP_PERPENDICULAR) || !FindModeElement(q, true))
    return kNo;
  const auto& xline = reinterpret_cast<const CADEntityData_XLine&>(q.Record());
  if (!(Trigal::snapUtP2LinDist2(&q.Cursor(), &xline.P1, &xline.P2) < q.Aperture2())) return kNo;
  const T_POINT2D from = q.Mode() == CADSNAP_NEAREST ? q.Cursor() : q.ElementPoint();
  const T_POINT2D foot = Foot(xline.P1, xline.P2, from);
  q.Hit(foot, q.Dist2(foot), {q.Record().Z, q.Record().ZElevation});
  return q.Answer();
}

int32_t SnapSplineKind(TCADSnapQuery& q) {
  const uint32_t mode = q.Mode();
  if (mode == CADSNAP_HANDLE) return SnapHandles(q);
  if (mode == CADSNAP_NODE || mode == CADSNAP_ENDPOINT || mode == CADSNAP_MIDPOINT)
    return SnapSegmentKind(q, false);
  if ((mode != CADSNAP_NEAREST && mode != CADSNAP_PERPENDICULAR) || !FindModeElement(q, true)) return kNo;
  const TSplineCurve curve(q.Record().EntityIntf);
  if (mode == CADSNAP_NEAREST)
    SplineNearest(q, curve);
  else
    SplinePerpendicular(q, curve);
  return q.Answer();
}

} // namespace Planora
