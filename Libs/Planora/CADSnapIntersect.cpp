#include "Planora/CADSnapIntersect.h"

#include "Contara/IPtrList.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADSnapSegments.h"
#include "Planora/ICADEntity.h"
#include "Planora/TCADBoxIndex.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxSnap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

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

// How far beyond the aperture a box (of a segment or of an entity) is still looked at: the crossings of
// segments are exact, those with circles off by rounding, far below this margin at any coordinates.
constexpr double kSegmentSlack = 1e-5;
constexpr double kRelativeSlack = 1e-9;

double ReachOf(const TCADSnapQuery& q) {
  const T_POINT2D& c = q.Cursor();
  return std::sqrt(static_cast<double>(q.Aperture2())) * (1 + kRelativeSlack) + kSegmentSlack +
         kRelativeSlack * std::fmax(std::fabs(c.x), std::fabs(c.y));
}

bool InGrownBox(double xMin, double yMin, double xMax, double yMax, const T_POINT2D& p, double reach) {
  return xMin - reach <= p.x && p.x <= xMax + reach && yMin - reach <= p.y && p.y <= yMax + reach;
}

// The segments an extension may run through: a line's, an open polyline's first and last.
template <class Visit>
void VisitExtensionSegments(const CADEntityDataHdr& record, TRank rank, Visit&& visit) {
  if (rank == TRank::Line) {
    const auto& line = reinterpret_cast<const CADEntityData_Line&>(record);
    visit(TSnapVertex{line.P1, 0, {}}, TSnapVertex{line.P2, 1, {}});
    return;
  }
  if (rank != TRank::Polyline || (record.Flags & kCADFlagClosed) != 0) return;
  Contara::IRecList* list = reinterpret_cast<const CADEntityData_Polyline&>(record).Vertices;
  uint32_t n = 0;
  if (list == nullptr || list->GetCount(&n) != kOk || n < 2) return;
  const auto vertex = [&](uint32_t index) {
    void* item = nullptr;
    list->GetData(index, &item);
    const auto& v = *static_cast<const CADEntityPolylineVertex*>(item);
    return TSnapVertex{CADPolylineSeq::PointOf(v), index, CADPolylineSeq::ZOf(record, v)};
  };
  visit(vertex(0), vertex(1));
  if (n > 2) visit(vertex(n - 2), vertex(n - 1));
}

// Whether a point of a pair within the aperture may lie on the snapped entity: its stored box comes
// within the aperture of the cursor, or a rule may extend it beyond the box (a line or an open polyline when
// the entry wants extensions, an arc's full circle), or it has no box to go by (a construction line, a
// record whose box the drawing does not keep).
bool SnappedMayMeetNearCursor(const CADEntityDataHdr& record, TRank rank, const TCADSnapQuery& q, double reach) {
  if (rank == TRank::XLine || rank == TRank::Arc || !TCADBoxIndex::IsFiledByBox(record)) return true;
  if (q.WantsExtensions() && (rank == TRank::Line || rank == TRank::Polyline)) return true;
  const Trigal::T_BBOX3D& box = record.BBox;
  return InGrownBox(box.min.x, box.min.y, box.max.x, box.max.y, q.Cursor(), reach);
}

// The same for a partner of the snapped entity's rank `snapped`. A partner is extended only where it is
// the first of its pair, a line or an open polyline against a snapped rectangle, circle or construction
// line; then the line of an end segment must pass within the aperture of the cursor.
bool PartnerMayMeetNearCursor(const CADEntityDataHdr& record, TRank rank, TRank snapped, const TCADSnapQuery& q,
                              double reach) {
  if (rank == TRank::XLine || !TCADBoxIndex::IsFiledByBox(record)) return true;
  const Trigal::T_BBOX3D& box = record.BBox;
  if (InGrownBox(box.min.x, box.min.y, box.max.x, box.max.y, q.Cursor(), reach)) return true;
  if (!q.WantsExtensions() || (snapped != TRank::Rect && snapped != TRank::Circle && snapped != TRank::XLine))
    return false;
  bool near = false;
  VisitExtensionSegments(record, rank, [&](const TSnapVertex& a, const TSnapVertex& b) {
    near = near || Trigal::snapUtP2LinDist2(&q.Cursor(), &a.pt, &b.pt) < static_cast<long double>(reach) * reach;
  });
  return near;
}

} // namespace

// One entity's segments near the cursor, in their order: a crossing within the aperture lies on one of
// them, so each pair of entities pairs only these.
struct TCADSnapSegmentCache::TEntry {
  bool listed = false;
  std::vector<std::array<TSnapVertex, 2>> near;
  std::optional<TSplineCurve> curve; // a spline's, made once it is paired with a straight entity
};

TCADSnapSegmentCache::TCADSnapSegmentCache() = default;
TCADSnapSegmentCache::~TCADSnapSegmentCache() = default;

TCADSnapSegmentCache::TEntry& TCADSnapSegmentCache::Of(const CADEntityDataHdr* record, const T_POINT2D& cursor,
                                                       double reach) {
  if (cursor.x != cursor_.x || cursor.y != cursor_.y || reach != reach_) {
    entries_.clear();
    cursor_ = cursor;
    reach_ = reach;
  }
  std::unique_ptr<TEntry>& entry = entries_[record];
  if (entry == nullptr) entry = std::make_unique<TEntry>();
  return *entry;
}

namespace {

// One entity of the pair.
struct TSide {
  const CADEntityDataHdr* record;
  ICADEntity* entity;
  TRank rank;
  bool snapped;
  TCADSnapSegmentCache::TEntry& known;

  template <class Visit>
  bool VisitSegments(Visit&& visit) const {
    if (rank != TRank::Spline) return Planora::VisitSegments(*record, visit);
    return known.curve && known.curve->VisitSegments(visit);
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

// A point of a pair: where, how far from the cursor, and what the result records of it.
struct TPairPoint {
  bool found = false;
  T_POINT2D pt{};
  double d2 = 0.0;
  TSnapHeight height{};
  int32_t subIndex = 0; // 1 for an extension
  uint32_t extKind = 0;
  std::array<T_POINT2D, 3> extPts{};
};

// One pair and its nearest point: the rules offer every point they find, and of those within the aperture
// the nearest stays (the first found of equally near ones). Extensions are looked for only where the pair
// has no proper point.
class TPair {
public:
  TPair(TCADSnapQuery& q, TSide& first, TSide& second, double reach)
      : q_(q), first_(first), second_(second), reach_(reach) {}

  const TPairPoint& Apply();

private:
  void StraightStraight();
  void StraightRound();
  void StraightXLine();
  void RoundRound();
  void RoundXLine();
  void XLineXLine();
  void XLineCurve();
  // The construction line's crossings with the segments of `side` near the cursor, as proper points.
  void AcrossXLine(TSide& side, const std::array<T_POINT2D, 2>& xline);

  // Whether the cursor lies in the segment's box grown by the aperture: a crossing on the segment within
  // the aperture of the cursor needs it, so every other segment is passed over at once.
  bool NearCursor(const TSnapVertex& a, const TSnapVertex& b) const {
    return InGrownBox(std::fmin(a.pt.x, b.pt.x), std::fmin(a.pt.y, b.pt.y), std::fmax(a.pt.x, b.pt.x),
                      std::fmax(a.pt.y, b.pt.y), q_.Cursor(), reach_);
  }
  // visit(a, b) for the segments of `side` near the cursor, in order.
  template <class Visit>
  void VisitNear(TSide& side, Visit&& visit);
  // The result's Z: the first entity's header, but in the line-polyline pair the line's header when it
  // has both Z bits (0 and 0 with the entity-wide bit alone) and otherwise the polyline segment's.
  TSnapHeight HeightAt(const T_POINT2D& x, const TSnapVertex* a, const TSnapVertex* b) const;
  void Offer(const T_POINT2D& x, TSnapHeight height, int32_t subIndex, uint32_t extKind,
             std::initializer_list<T_POINT2D> piece) {
    const double d2 = q_.Dist2(x);
    if (!(d2 < q_.Aperture2()) || (best_.found && !(d2 < best_.d2))) return;
    best_ = {true, x, d2, height, subIndex, extKind, {}};
    std::copy(piece.begin(), piece.end(), best_.extPts.begin());
  }
  void Proper(const T_POINT2D& x, TSnapHeight height) { Offer(x, height, 0, 0, {}); }
  void Extension(const T_POINT2D& x, TSnapHeight height, uint32_t kind, std::initializer_list<T_POINT2D> piece) {
    Offer(x, height, 1, kind, piece);
  }
  TSnapHeight FirstHeader() const { return {first_.record->Z, first_.record->ZElevation}; }
  bool IsLinePolyline() const { return first_.rank == TRank::Line && second_.rank == TRank::Polyline; }

  TCADSnapQuery& q_;
  TSide& first_;
  TSide& second_;
  double reach_;
  TPairPoint best_;
};

TSnapHeight TPair::HeightAt(const T_POINT2D& x, const TSnapVertex* a, const TSnapVertex* b) const {
  if (!IsLinePolyline()) return FirstHeader();
  const uint32_t flags = first_.record->Flags;
  if ((flags & kCADFlagEntityZ) != 0)
    return (flags & kCADFlagHasZ) != 0 ? FirstHeader() : TSnapHeight{0.0, 0.0};
  return TSnapZ(*second_.record).Along(*a, *b, x);
}

template <class Visit>
void TPair::VisitNear(TSide& side, Visit&& visit) {
  TCADSnapSegmentCache::TEntry& known = side.known;
  if (!known.listed) {
    known.listed = true;
    side.VisitSegments([&](const TSnapVertex& a, const TSnapVertex& b) {
      if (NearCursor(a, b)) known.near.push_back({a, b}); // may throw bad_alloc: kOutOfMemory
      return false;
    });
  }
  for (const auto& segment : known.near) visit(segment[0], segment[1]);
}

// Straight with straight (and with a spline's curve): crossings of the segments, then of the extended
// entity's segment lines with the other's segments.
void TPair::StraightStraight() {
  VisitNear(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    VisitNear(second_, [&](const TSnapVertex& e1, const TSnapVertex& e2) {
      T_POINT2D x{};
      if (Trigal::snapUtSegSegIntersect(&a.pt, &b.pt, &e1.pt, &e2.pt, &x, nullptr, nullptr))
        Proper(x, HeightAt(x, &e1, &e2));
    });
  });
  if (best_.found || !q_.WantsExtensions()) return;
  // In the line-polyline pair the snapped one of the two is extended, elsewhere the first.
  const bool extendFirst = !IsLinePolyline() || first_.snapped;
  const TSide& extended = extendFirst ? first_ : second_;
  TSide& other = extendFirst ? second_ : first_;
  VisitExtensionSegments(*extended.record, extended.rank, [&](const TSnapVertex& a, const TSnapVertex& b) {
    VisitNear(other, [&](const TSnapVertex& e1, const TSnapVertex& e2) {
      T_POINT2D x{};
      if (!Trigal::snapUtLnSegIntersect(&a.pt, &b.pt, &e1.pt, &e2.pt, &x, nullptr, nullptr)) return;
      const TSnapVertex& polyA = extendFirst ? e1 : a;
      const TSnapVertex& polyB = extendFirst ? e2 : b;
      Extension(x, HeightAt(x, &polyA, &polyB), 0, {a.pt, b.pt});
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

// Straight with circle or arc: the round one's points on each segment, then on the extended segment lines,
// then (an arc snapped against a line or polyline) the arc's full circle on the segments.
void TPair::StraightRound() {
  TRoundShape round(second_);
  const auto pointsOn = [&](const TSnapVertex& a, const TSnapVertex& b, auto&& use) {
    T_POINT2D points[2];
    const int n = RoundLinePoints(round.Shape(), round.isArc, a.pt, b.pt, points);
    for (int i = 0; i < n; ++i) use(points[i]);
  };
  VisitNear(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    pointsOn(a, b, [&](const T_POINT2D& x) {
      if (T_LINE2D::CheckPtInRect(a.pt, b.pt, x)) Proper(x, FirstHeader());
    });
  });
  if (best_.found) return;
  if (q_.WantsExtensions() && (!round.isArc || first_.snapped))
    VisitExtensionSegments(*first_.record, first_.rank, [&](const TSnapVertex& a, const TSnapVertex& b) {
      pointsOn(a, b, [&](const T_POINT2D& x) { Extension(x, FirstHeader(), 0, {a.pt, b.pt}); });
    });
  if (best_.found || !round.isArc || !second_.snapped || first_.rank == TRank::Rect) return;
  const auto& record = KindOf<CADEntityData_Arc>(second_);
  VisitNear(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D points[2];
    if (round.arc.T_CIRCLE2D::CalcLineIntersection(&a.pt, &b.pt, points) != 2) return;
    for (const T_POINT2D& x : points)
      if (T_LINE2D::CheckPtInRect(a.pt, b.pt, x)) Extension(x, FirstHeader(), 1, {record.P1, record.P2, record.P3});
  });
}

// Straight with a construction line: the crossing on a segment, else (an open polyline's end segment or a
// line) on the segment's line.
void TPair::StraightXLine() {
  const std::array<T_POINT2D, 2> xline = second_.Points();
  AcrossXLine(first_, xline);
  if (best_.found || !q_.WantsExtensions()) return;
  VisitExtensionSegments(*first_.record, first_.rank, [&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D x{};
    if (Trigal::snapUtLnLnIntersect(&a.pt, &b.pt, &xline[0], &xline[1], &x, nullptr, nullptr))
      Extension(x, FirstHeader(), 0, {a.pt, b.pt});
  });
}

// Circles and arcs with each other. A circle with a circle or an arc also takes a single touching point,
// two arcs do not.
void TPair::RoundRound() {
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
  for (int i = 0; i < n; ++i) Proper(points[i], FirstHeader());
}

void TPair::RoundXLine() {
  TRoundShape round(first_);
  const std::array<T_POINT2D, 2> xline = second_.Points();
  T_POINT2D points[2];
  const int n = RoundLinePoints(round.Shape(), round.isArc, xline[0], xline[1], points);
  for (int i = 0; i < n; ++i) Proper(points[i], FirstHeader());
}

void TPair::XLineXLine() {
  const std::array<T_POINT2D, 2> a = first_.Points(), b = second_.Points();
  T_POINT2D x{};
  if (T_LINE2D(a[0], a[1]).Intersect(T_LINE2D(b[0], b[1]), &x) == 0) Proper(x, FirstHeader());
}

// The construction line across the curve's segments, as across a polyline's.
void TPair::XLineCurve() { AcrossXLine(second_, first_.Points()); }

void TPair::AcrossXLine(TSide& side, const std::array<T_POINT2D, 2>& xline) {
  VisitNear(side, [&](const TSnapVertex& a, const TSnapVertex& b) {
    T_POINT2D x{};
    if (Trigal::snapUtLnSegIntersect(&xline[0], &xline[1], &a.pt, &b.pt, &x, nullptr, nullptr))
      Proper(x, FirstHeader());
  });
}

const TPairPoint& TPair::Apply() {
  const TRank a = first_.rank, b = second_.rank;
  if (IsStraight(a)) {
    if (IsStraight(b) || b == TRank::Spline)
      StraightStraight();
    else if (IsRound(b))
      StraightRound();
    else if (b == TRank::XLine)
      StraightXLine();
  } else if (IsRound(a)) {
    if (IsRound(b))
      RoundRound();
    else if (b == TRank::XLine)
      RoundXLine();
  } else if (a == TRank::XLine) {
    if (b == TRank::XLine)
      XLineXLine();
    else if (b == TRank::Spline)
      XLineCurve();
  }
  return best_;
}

// The partner's record when it is a whole record of a kind with a pair rule, other than the snapped one.
const CADEntityDataHdr* PartnerRecord(ICADEntity* partner, const CADEntityDataHdr& snapped) {
  CADEntityDataHdr* record = nullptr;
  if (partner == nullptr || partner->GetEntityData(&record) != kOk || record == nullptr || record == &snapped)
    return nullptr;
  if (RankOf(record->Type) == TRank::None || record->Size < CADEntityRecordSize(record->Type)) return nullptr;
  return record;
}

// The nearest point of the snapped entity with every partner, and the partner's id.
int32_t NearestOfPairs(TCADSnapQuery& q, Contara::IPtrList& partners, TCADSnapSegmentCache& cache, double reach) {
  CADEntityDataHdr& snapped = q.Record();
  const auto sideOf = [&](const CADEntityDataHdr* record, ICADEntity* entity, bool isSnapped) {
    return TSide{record, entity, RankOf(record->Type), isSnapped, cache.Of(record, q.Cursor(), reach)};
  };
  TSide mine = sideOf(&snapped, snapped.EntityIntf, true);
  TPairPoint best;
  CADEntityRuntimeID_Dummy* partnerId = nullptr;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (partners.GetFirst(&node); node != nullptr; partners.GetNext(node, &node)) {
    void* item = nullptr;
    partners.GetDataEx(node, &item);
    auto* partner = static_cast<ICADEntity*>(item);
    const CADEntityDataHdr* record = PartnerRecord(partner, snapped);
    if (record == nullptr || !PartnerMayMeetNearCursor(*record, RankOf(record->Type), mine.rank, q, reach)) continue;
    TSide theirs = sideOf(record, partner, false);
    const bool mineFirst = mine.rank <= theirs.rank;
    TSide& first = mineFirst ? mine : theirs;
    TSide& second = mineFirst ? theirs : mine;
    if (second.rank == TRank::Spline && (IsStraight(first.rank) || first.rank == TRank::XLine) &&
        !second.known.curve)
      second.known.curve.emplace(second.entity);
    const TPairPoint found = TPair(q, first, second, reach).Apply();
    if (!found.found || (best.found && !(found.d2 < best.d2))) continue;
    best = found;
    partnerId = record->RuntimeID;
  }
  if (!best.found) return kNo;
  q.Hit(best.pt, best.d2, best.height, best.subIndex);
  q.Result().PartnerID = partnerId;
  if (best.subIndex == 1) {
    q.Result().ExtKind = best.extKind;
    std::copy(best.extPts.begin(), best.extPts.end(), q.Result().ExtPts);
  }
  return kOk;
}

} // namespace

int32_t SnapIntersection(TCADSnapQuery& q, TCADSnapSegmentCache* search) {
  if (q.Mode() != CADSNAP_INTERSECTION || !q.FindElement(CADSNAP_KEY_PARTNERS)) return kNo;
  Contara::IPtrList* partners = q.ElementPartners();
  const CADEntityDataHdr& snapped = q.Record();
  const double reach = ReachOf(q);
  if (partners == nullptr || !SnappedMayMeetNearCursor(snapped, RankOf(snapped.Type), q, reach)) return kNo;
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    if (search != nullptr) return NearestOfPairs(q, *partners, *search, reach);
    TCADSnapSegmentCache own;
    return NearestOfPairs(q, *partners, own, reach);
  });
}

} // namespace Planora
