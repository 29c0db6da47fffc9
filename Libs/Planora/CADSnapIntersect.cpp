#include "Planora/CADSnapIntersect.h"

#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADSnapSegments.h"
#include "Planora/ICADEntity.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxSnap.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace Planora {

using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

namespace {

// The pair order of the kinds; a spline is always second.
enum class TRank { Line, Polyline, Rect, Circle, Arc, XLine, Spline, None };

TRank RankOf(uint16_t kind) {
  switch (kind) {
  case kCADKindLine: return TRank::Line;
  case kCADKindPolyline: return TRank::Polyline;
  case kCADKindRect:
  case kCADKindSquare: return TRank::Rect;
  case kCADKindCircle: return TRank::Circle;
  case kCADKindArc: return TRank::Arc;
  case kCADKindXLine: return TRank::XLine;
  case kCADKindSpline: return TRank::Spline;
  default: return TRank::None;
  }
}

bool IsStraight(TRank rank) { return rank == TRank::Line || rank == TRank::Polyline || rank == TRank::Rect; }
bool IsRound(TRank rank) { return rank == TRank::Circle || rank == TRank::Arc; }

// How much farther than the aperture a segment near the cursor is still looked at: Trigal's tests grow a
// segment only by rounding, far below this margin.
constexpr double kSegmentSlack = 1e-5;

// The segments of one side near the cursor, listed once in their order when they are few: a crossing
// within the aperture lies on one of them, so the pairs of two long polylines are tried without walking
// the second for every segment of the first.
struct TNearSegments {
  static constexpr size_t kCapacity = 64;
  enum class TState { Unknown, Listed, TooMany };
  TState state = TState::Unknown;
  size_t count = 0;
  std::array<TSnapVertex, 2 * kCapacity> ends;
};

// One entity of the pair.
struct TSide {
  const CADEntityDataHdr* record;
  ICADEntity* entity;
  TRank rank;
  bool snapped;
  std::optional<TSplineCurve> curve; // a spline's, made once for the pair when a crossing may be near
  TNearSegments near;

  template <class Visit>
  bool VisitSegments(Visit&& visit) const {
    if (rank != TRank::Spline) return Planora::VisitSegments(*record, visit);
    return curve && curve->VisitSegments(visit);
  }
  // A construction line's two points.
  std::array<T_POINT2D, 2> Points() const {
    const auto& xline = *reinterpret_cast<const CADEntityData_XLine*>(record);
    return {xline.P1, xline.P2};
  }
};

template <class Kind>
const Kind& KindOf(const TSide& side) {
  return reinterpret_cast<const Kind&>(*side.record);
}

// The segments an extension may run through: a line's, an open polyline's first and last.
template <class Visit>
bool VisitExtensionSegments(const TSide& side, Visit&& visit) {
  if (side.rank == TRank::Line) {
    const auto& line = KindOf<CADEntityData_Line>(side);
    return visit(TSnapVertex{line.P1, 0, {}}, TSnapVertex{line.P2, 1, {}});
  }
  if (side.rank != TRank::Polyline || (side.record->Flags & kCADFlagClosed) != 0) return false;
  const auto& polyline = KindOf<CADEntityData_Polyline>(side);
  Contara::IRecList* list = polyline.Vertices;
  uint32_t n = 0;
  if (list == nullptr || list->GetCount(&n) != kOk || n < 2) return false;
  const auto vertex = [&](uint32_t index) {
    void* item = nullptr;
    list->GetData(index, &item);
    const auto& v = *static_cast<const CADEntityPolylineVertex*>(item);
    return TSnapVertex{CADPolylineSeq::PointOf(v), index, CADPolylineSeq::ZOf(*side.record, v)};
  };
  return visit(vertex(0), vertex(1)) || visit(vertex(n - 2), vertex(n - 1));
}

// The pair and what its results need.
class TPair {
public:
  TPair(TCADSnapQuery& q, TSide& first, TSide& second)
      : q_(q),
        first_(first),
        second_(second),
        reach_(std::sqrt(static_cast<double>(q.Aperture2())) + kSegmentSlack) {}

  bool Apply();

private:
  bool StraightStraight();
  bool StraightRound();
  bool StraightXLine();
  bool RoundRound();
  bool RoundXLine();
  bool XLineXLine();
  bool XLineCurve();

  // Whether the cursor lies in the segment's box grown by the aperture: a crossing on the segment within
  // the aperture of the cursor needs it, so every other segment is passed over at once.
  bool NearCursor(const TSnapVertex& a, const TSnapVertex& b) const {
    const T_POINT2D& c = q_.Cursor();
    return std::fmin(a.pt.x, b.pt.x) - reach_ <= c.x && c.x <= std::fmax(a.pt.x, b.pt.x) + reach_ &&
           std::fmin(a.pt.y, b.pt.y) - reach_ <= c.y && c.y <= std::fmax(a.pt.y, b.pt.y) + reach_;
  }
  bool Within(const T_POINT2D& p) const { return q_.Dist2(p) < q_.Aperture2(); }
  // visit(a, b) for the segments of `side` near the cursor, in order, until it answers true.
  template <class Visit>
  bool VisitNearSegments(TSide& side, Visit&& visit);
  // The result's Z: the first entity's header, but in the line-polyline pair the line's header when it
  // has both Z bits (0 and 0 with the entity-wide bit alone) and otherwise the polyline segment's.
  TSnapHeight HeightAt(const T_POINT2D& x, const TSnapVertex* a, const TSnapVertex* b) const;
  bool Proper(const T_POINT2D& x, TSnapHeight height) {
    q_.Hit(x, q_.Dist2(x), height, 0);
    return true;
  }
  bool Extension(const T_POINT2D& x, TSnapHeight height, uint32_t kind,
                 std::initializer_list<T_POINT2D> piece) {
    q_.Hit(x, q_.Dist2(x), height, 1);
    q_.Result().ExtKind = kind;
    uint32_t i = 0;
    for (const T_POINT2D& p : piece) q_.Result().ExtPts[i++] = p;
    return true;
  }
  TSnapHeight FirstHeader() const { return {first_.record->Z, first_.record->ZElevation}; }
  bool IsLinePolyline() const { return first_.rank == TRank::Line && second_.rank == TRank::Polyline; }

  TCADSnapQuery& q_;
  TSide& first_;
  TSide& second_;
  double reach_;
};

TSnapHeight TPair::HeightAt(const T_POINT2D& x, const TSnapVertex* a, const TSnapVertex* b) const {
  if (!IsLinePolyline()) return FirstHeader();
  const uint32_t flags = first_.record->Flags;
  if ((flags & kCADFlagEntityZ) != 0)
    return (flags & kCADFlagHasZ) != 0 ? FirstHeader() : TSnapHeight{0.0, 0.0};
  return TSnapZ(*second_.record).Along(*a, *b, x);
}

template <class Visit>
bool TPair::VisitNearSegments(TSide& side, Visit&& visit) {
  TNearSegments& near = side.near;
  if (near.state == TNearSegments::TState::Unknown) {
    near.state = TNearSegments::TState::Listed;
    side.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
      if (!NearCursor(a, b)) return false;
      if (near.count == TNearSegments::kCapacity) {
        near.state = TNearSegments::TState::TooMany;
        return true;
      }
      near.ends[2 * near.count] = a;
      near.ends[2 * near.count + 1] = b;
      ++near.count;
      return false;
    });
  }
  if (near.state == TNearSegments::TState::TooMany)
    return side.VisitSegments(
        [&](const TSnapVertex& a, const TSnapVertex& b) { return NearCursor(a, b) && visit(a, b); });
  for (size_t i = 0; i < near.count; ++i)
    if (visit(near.ends[2 * i], near.ends[2 * i + 1])) return true;
  return false;
}

// Straight with straight (and with a spline's curve): crossings of the segments, then of the extended
// entity's segment lines with the other's segments.
bool TPair::StraightStraight() {
  const bool found = VisitNearSegments(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    return VisitNearSegments(second_, [&](const TSnapVertex& e1, const TSnapVertex& e2) {
      T_POINT2D x{};
      long double d2 = 0.0L;
      if (!Trigal::snapUtSegSegIntersect(&a.pt, &b.pt, &e1.pt, &e2.pt, &x, &q_.Cursor(), &d2) ||
          !(d2 < q_.Aperture2()))
        return false;
      return Proper(x, HeightAt(x, &e1, &e2));
    });
  });
  if (found || !q_.WantsExtensions()) return found;
  // In the line-polyline pair the snapped one of the two is extended, elsewhere the first.
  const bool extendFirst = !IsLinePolyline() || first_.snapped;
  const TSide& extended = extendFirst ? first_ : second_;
  TSide& other = extendFirst ? second_ : first_;
  return VisitExtensionSegments(extended, [&](const TSnapVertex& a, const TSnapVertex& b) {
    return VisitNearSegments(other, [&](const TSnapVertex& e1, const TSnapVertex& e2) {
      T_POINT2D x{};
      long double d2 = 0.0L;
      if (!Trigal::snapUtLnSegIntersect(&a.pt, &b.pt, &e1.pt, &e2.pt, &x, &q_.Cursor(), &d2) ||
          !(d2 < q_.Aperture2()))
        return false;
      const TSnapVertex& polyA = extendFirst ? e1 : a;
      const TSnapVertex& polyB = extendFirst ? e2 : b;
      return Extension(x, HeightAt(x, &polyA, &polyB), 0, {a.pt, b.pt});
    });
  });
}

// The points a circle or an arc shares with the line through p and q: both of two, or the one of two
// that lies on the arc; a single touching point is not used.
int RoundLinePoints(Trigal::T_CIRCLE2D& round, bool arc, const T_POINT2D& p, const T_POINT2D& q,
                    T_POINT2D (&out)[2]) {
  const int code = round.CalcLineIntersection(&p, &q, out);
  if (code == 2) return 2;
  return arc && code == 3 ? 1 : 0;
}

// Straight with circle or arc: the round one's points on each segment, then on the extended segment lines,
// then (an arc snapped against a line or polyline) the arc's full circle on the segments.
bool TPair::StraightRound() {
  const bool arc = second_.rank == TRank::Arc;
  Trigal::T_CIRCLE2D circle;
  Trigal::T_ARC3P2D arcShape;
  if (arc) {
    const auto& record = KindOf<CADEntityData_Arc>(second_);
    arcShape = Trigal::T_ARC3P2D(record.P1, record.P3, record.P2);
  } else {
    const auto& record = KindOf<CADEntityData_Circle>(second_);
    circle.Center = record.Center;
    circle.R = std::hypot(record.RadiusPt.x - record.Center.x, record.RadiusPt.y - record.Center.y);
    circle.Valid = 1;
  }
  Trigal::T_CIRCLE2D& round = arc ? static_cast<Trigal::T_CIRCLE2D&>(arcShape) : circle;
  const bool found = first_.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
    if (!NearCursor(a, b)) return false;
    T_POINT2D points[2];
    const int n = RoundLinePoints(round, arc, a.pt, b.pt, points);
    for (int i = 0; i < n; ++i)
      if (Within(points[i]) && T_LINE2D::CheckPtInRect(a.pt, b.pt, points[i]))
        return Proper(points[i], FirstHeader());
    return false;
  });
  if (found) return true;
  if (q_.WantsExtensions() && (!arc || first_.snapped) &&
      VisitExtensionSegments(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
        T_POINT2D points[2];
        const int n = RoundLinePoints(round, arc, a.pt, b.pt, points);
        for (int i = 0; i < n; ++i)
          if (Within(points[i])) return Extension(points[i], FirstHeader(), 0, {a.pt, b.pt});
        return false;
      }))
    return true;
  if (!arc || !second_.snapped || first_.rank == TRank::Rect) return false;
  const auto& record = KindOf<CADEntityData_Arc>(second_);
  return first_.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
    if (!NearCursor(a, b)) return false;
    T_POINT2D points[2];
    if (arcShape.T_CIRCLE2D::CalcLineIntersection(&a.pt, &b.pt, points) != 2) return false;
    for (const T_POINT2D& x : points)
      if (T_LINE2D::CheckPtInRect(a.pt, b.pt, x) && Within(x))
        return Extension(x, FirstHeader(), 1, {record.P1, record.P2, record.P3});
    return false;
  });
}

// Straight with a construction line: a line's crossing lies on it or on its extension; a polyline's or
// rectangle's on a segment, an open polyline's also on the lines of its end segments.
bool TPair::StraightXLine() {
  const std::array<T_POINT2D, 2> xline = second_.Points();
  if (first_.rank == TRank::Line) {
    const auto& line = KindOf<CADEntityData_Line>(first_);
    T_POINT2D x{};
    if (T_LINE2D(line.P1, line.P2).Intersect(T_LINE2D(xline[0], xline[1]), &x) != 0 || !Within(x))
      return false;
    if (T_LINE2D::CheckPtInRect(line.P1, line.P2, x)) return Proper(x, FirstHeader());
    return q_.WantsExtensions() && Extension(x, FirstHeader(), 0, {line.P1, line.P2});
  }
  const bool found = first_.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D x{};
    long double d2 = 0.0L;
    return NearCursor(a, b) &&
           Trigal::snapUtLnSegIntersect(&xline[0], &xline[1], &a.pt, &b.pt, &x, &q_.Cursor(), &d2) &&
           d2 < q_.Aperture2() && Proper(x, FirstHeader());
  });
  if (found || !q_.WantsExtensions()) return found;
  return VisitExtensionSegments(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D x{};
    long double d2 = 0.0L;
    return Trigal::snapUtLnLnIntersect(&a.pt, &b.pt, &xline[0], &xline[1], &x, &q_.Cursor(), &d2) &&
           d2 < q_.Aperture2() && Extension(x, FirstHeader(), 0, {a.pt, b.pt});
  });
}

// The circle of a circle entity, or the arc of an arc entity.
struct TRoundShape {
  Trigal::T_CIRCLE2D circle;
  Trigal::T_ARC3P2D arc;
  bool isArc;

  explicit TRoundShape(const TSide& side) : isArc(side.rank == TRank::Arc) {
    if (isArc) {
      const auto& record = KindOf<CADEntityData_Arc>(side);
      arc = Trigal::T_ARC3P2D(record.P1, record.P3, record.P2);
      return;
    }
    const auto& record = KindOf<CADEntityData_Circle>(side);
    circle.Center = record.Center;
    circle.R = std::hypot(record.RadiusPt.x - record.Center.x, record.RadiusPt.y - record.Center.y);
    circle.Valid = 1;
  }
  Trigal::T_CIRCLE2D& Shape() { return isArc ? static_cast<Trigal::T_CIRCLE2D&>(arc) : circle; }
};

// Circles and arcs with each other: the first point within the aperture, else the second. A circle with
// a circle or an arc also takes a single touching point, two arcs do not.
bool TPair::RoundRound() {
  TRoundShape first(first_), second(second_);
  T_POINT2D points[2];
  int n = 0;
  if (!first.isArc && !second.isArc) {
    const int code = first.circle.CalcCircleIntersection(second.circle, points);
    n = code == 3 ? 2 : code == 2 ? 1 : 0;
  } else if (!first.isArc) {
    const int code = second.arc.CalcCircleIntersection(first.circle, points);
    n = code == 3 ? 2 : code == 2 || code == 4 ? 1 : 0;
  } else {
    const int code = first.arc.CalcArcIntersection(second.arc, points);
    n = code == 3 ? 2 : code == 4 ? 1 : 0;
  }
  for (int i = 0; i < n; ++i)
    if (Within(points[i])) return Proper(points[i], FirstHeader());
  return false;
}

bool TPair::RoundXLine() {
  TRoundShape round(first_);
  const std::array<T_POINT2D, 2> xline = second_.Points();
  T_POINT2D points[2];
  const int n = RoundLinePoints(round.Shape(), round.isArc, xline[0], xline[1], points);
  for (int i = 0; i < n; ++i)
    if (Within(points[i])) return Proper(points[i], FirstHeader());
  return false;
}

bool TPair::XLineXLine() {
  const std::array<T_POINT2D, 2> a = first_.Points(), b = second_.Points();
  T_POINT2D x{};
  return T_LINE2D(a[0], a[1]).Intersect(T_LINE2D(b[0], b[1]), &x) == 0 && Within(x) &&
         Proper(x, FirstHeader());
}

// The construction line across the curve's segments, as across a polyline's.
bool TPair::XLineCurve() {
  const std::array<T_POINT2D, 2> xline = first_.Points();
  return second_.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D x{};
    long double d2 = 0.0L;
    return NearCursor(a, b) &&
           Trigal::snapUtLnSegIntersect(&xline[0], &xline[1], &a.pt, &b.pt, &x, &q_.Cursor(), &d2) &&
           d2 < q_.Aperture2() && Proper(x, FirstHeader());
  });
}

bool TPair::Apply() {
  const TRank a = first_.rank, b = second_.rank;
  if (IsStraight(a)) {
    if (IsStraight(b) || b == TRank::Spline) return StraightStraight();
    if (IsRound(b)) return StraightRound();
    return b == TRank::XLine && StraightXLine();
  }
  if (IsRound(a)) {
    if (IsRound(b)) return RoundRound();
    return b == TRank::XLine && RoundXLine();
  }
  if (a != TRank::XLine) return false;
  if (b == TRank::XLine) return XLineXLine();
  return b == TRank::Spline && XLineCurve();
}

// Whether p lies within `reach` of the box of the spline's control points. A B-spline curve lies in the
// convex hull of its control points, so a crossing within the aperture of a cursor farther away cannot exist.
bool NearControlPoints(const CADEntityData_Spline& spline, const T_POINT2D& p, double reach) {
  bool any = false;
  T_POINT2D low{}, high{};
  ForEachVertex<CADSplineSeq>(spline.CtrlPoints, [&](const T_POINT2D& v) {
    low = any ? T_POINT2D{std::fmin(low.x, v.x), std::fmin(low.y, v.y)} : v;
    high = any ? T_POINT2D{std::fmax(high.x, v.x), std::fmax(high.y, v.y)} : v;
    any = true;
  });
  return any && low.x - reach <= p.x && p.x <= high.x + reach && low.y - reach <= p.y &&
         p.y <= high.y + reach;
}

// The partner's record when it is a whole record of a kind with a pair rule, other than the snapped one.
const CADEntityDataHdr* PartnerRecord(ICADEntity* partner, const CADEntityDataHdr& snapped) {
  CADEntityDataHdr* record = nullptr;
  if (partner == nullptr || partner->GetEntityData(&record) != kOk || record == nullptr || record == &snapped)
    return nullptr;
  if (RankOf(record->Type) == TRank::None || record->Size < CADEntityRecordSize(record->Type)) return nullptr;
  return record;
}

} // namespace

int32_t SnapIntersection(TCADSnapQuery& q) {
  if (q.Mode() != CADSNAP_INTERSECTION || !q.FindElement(CADSNAP_KEY_PARTNERS)) return kNo;
  Contara::IPtrList* partners = q.ElementPartners();
  if (partners == nullptr) return kNo;
  CADEntityDataHdr& snapped = q.Record();
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (partners->GetFirst(&node); node != nullptr; partners->GetNext(node, &node)) {
    void* item = nullptr;
    partners->GetDataEx(node, &item);
    auto* partner = static_cast<ICADEntity*>(item);
    const CADEntityDataHdr* record = PartnerRecord(partner, snapped);
    if (record == nullptr) continue;
    TSide mine{&snapped, snapped.EntityIntf, RankOf(snapped.Type), true, {}, {}};
    TSide theirs{record, partner, RankOf(record->Type), false, {}, {}};
    const bool mineFirst = mine.rank <= theirs.rank;
    TSide& first = mineFirst ? mine : theirs;
    TSide& second = mineFirst ? theirs : mine;
    if (second.rank == TRank::Spline && (IsStraight(first.rank) || first.rank == TRank::XLine) &&
        NearControlPoints(KindOf<CADEntityData_Spline>(second), q.Cursor(),
                          std::sqrt(static_cast<double>(q.Aperture2())) + kSegmentSlack))
      second.curve.emplace(second.entity);
    if (!TPair(q, first, second).Apply()) continue;
    q.Result().PartnerID = record->RuntimeID;
    return kOk;
  }
  return kNo;
}

} // namespace Planora
