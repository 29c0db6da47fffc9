#include "Planora/CADSnapIntersect.h"

#include "Contara/IPtrList.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADSnapOrdering.h"
#include "Planora/CADSnapSegments.h"
#include "Planora/ICADEntity.h"
#include "Planora/TCADBoxIndex.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxPredicates.h"
#include "Trigal/TrxSnap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_map>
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

// How far beyond the aperture a piece is still looked at: the crossings of segments are exact, those with
// circles off by rounding, far below this margin at any coordinates.
constexpr double kSegmentSlack = 1e-5;
constexpr double kRelativeSlack = 1e-9;
constexpr long double kFar = std::numeric_limits<long double>::infinity();

double ReachOf(const TCADSnapQuery& q) {
  const T_POINT2D& c = q.Cursor();
  return std::sqrt(static_cast<double>(q.Aperture2())) * (1 + kRelativeSlack) + kSegmentSlack +
         kRelativeSlack * std::fmax(std::fabs(c.x), std::fabs(c.y));
}

bool InGrownBox(double xMin, double yMin, double xMax, double yMax, const T_POINT2D& p, double reach) {
  return xMin - reach <= p.x && p.x <= xMax + reach && yMin - reach <= p.y && p.y <= yMax + reach;
}

// How much nearer the cursor a crossing rounded to doubles may lie than on its pieces: half a spacing of
// the doubles at its coordinates in each axis, which grows with their size (1e-9 at survey coordinates
// of 5e6, far beyond the relative slack of a small aperture there).
constexpr double kCoordinateRounding = 1e-15;

// The distances of the cursor from a piece, in extended precision and lowered by far more than their
// rounding and the rounding of any point computed on the piece: the walk passes a figure over as having
// no point nearer than this, which must hold.
long double Lowered(long double distance, double reach, const T_POINT2D& c) {
  if (distance == kFar) return kFar;
  const double magnitude = std::fmax(std::fabs(c.x), std::fabs(c.y)) + reach;
  return std::fmax(0.0L, distance - kRelativeSlack * (distance + reach) - kCoordinateRounding * magnitude);
}

// The squares of doubles' differences never overflow in the extended format.
long double SegmentDistance(const T_POINT2D& c, const T_POINT2D& a, const T_POINT2D& b) {
  const long double dx = static_cast<long double>(b.x) - a.x, dy = static_cast<long double>(b.y) - a.y;
  const long double cx = static_cast<long double>(c.x) - a.x, cy = static_cast<long double>(c.y) - a.y;
  const long double length2 = dx * dx + dy * dy;
  const long double t = length2 > 0 ? std::clamp((cx * dx + cy * dy) / length2, 0.0L, 1.0L) : 0.0L;
  const long double ex = cx - t * dx, ey = cy - t * dy;
  return std::sqrt(ex * ex + ey * ey);
}

// The distance from the line through a and b; none when they coincide.
long double LineDistance(const T_POINT2D& c, const T_POINT2D& a, const T_POINT2D& b) {
  const long double d2 = Trigal::snapUtP2LinDist2(&c, &a, &b);
  return d2 >= 1e30L ? kFar : std::sqrt(d2);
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
bool SnappedMayMeetNearCursor(const CADEntityDataHdr& record, TRank rank, const TCADSnapQuery& q,
                              double reach) {
  if (rank == TRank::XLine || rank == TRank::Arc || !TCADBoxIndex::IsFiledByBox(record)) return true;
  if (q.WantsExtensions() && (rank == TRank::Line || rank == TRank::Polyline)) return true;
  const Trigal::T_BBOX3D& box = record.BBox;
  return InGrownBox(box.min.x, box.min.y, box.max.x, box.max.y, q.Cursor(), reach);
}

using TSegment = std::array<TSnapVertex, 2>;

// A figure that may give a pair a point within the aperture: its pieces that pass within the reach, and
// how near the cursor any point it gives a pair can lie.
struct TFigure {
  const CADEntityDataHdr* record = nullptr;
  TRank rank = TRank::None;
  // No point of the figure in a pair lies nearer the cursor than the square root of these: without and
  // with its extensions.
  std::array<double, 2> from2{};
  std::vector<TSegment> near; // the segments (a spline's curve's) that pass within the reach, in order

  double From2(bool extensions) const { return from2[extensions ? 1 : 0]; }
};

// The round figure's distance: that of its circle (an arc's points and its full circle's lie on it).
long double RoundDistance(const CADEntityDataHdr& record, TRank rank, const T_POINT2D& c) {
  T_POINT2D centre{};
  long double r = 0;
  if (rank == TRank::Arc) {
    const auto& arc = reinterpret_cast<const CADEntityData_Arc&>(record);
    const Trigal::T_ARC3P2D shape(arc.P1, arc.P3, arc.P2);
    if (!shape.Valid) return kFar;
    centre = shape.Center;
    r = shape.R;
  } else {
    const auto& circle = reinterpret_cast<const CADEntityData_Circle&>(record);
    centre = circle.Center;
    r = std::hypot(static_cast<long double>(circle.RadiusPt.x) - centre.x,
                   static_cast<long double>(circle.RadiusPt.y) - centre.y);
  }
  return std::fabs(
      std::hypot(static_cast<long double>(c.x) - centre.x, static_cast<long double>(c.y) - centre.y) - r);
}

// Lists the figure of `record` (with `extensions`, its extension lines too); false where no point of it
// within the reach can be in a pair. May throw bad_alloc.
bool ListFigure(const CADEntityDataHdr& record, ICADEntity* entity, const T_POINT2D& c, double reach,
                bool extensions, TFigure& figure) {
  figure = TFigure{};
  figure.record = &record;
  figure.rank = RankOf(record.Type);
  long double from = kFar; // no point of the figure in a pair lies nearer the cursor than this
  const auto take = [&](const TSnapVertex& a, const TSnapVertex& b) {
    // Most segments of a long figure lie away: their box grown by the reach tells so without a division.
    if (!InGrownBox(std::fmin(a.pt.x, b.pt.x), std::fmin(a.pt.y, b.pt.y), std::fmax(a.pt.x, b.pt.x),
                    std::fmax(a.pt.y, b.pt.y), c, reach))
      return false;
    const long double d = SegmentDistance(c, a.pt, b.pt);
    if (d > reach) return false;
    figure.near.push_back({a, b});
    if (d < from) from = d;
    return false;
  };
  const bool boxNear =
      !TCADBoxIndex::IsFiledByBox(record) ||
      InGrownBox(record.BBox.min.x, record.BBox.min.y, record.BBox.max.x, record.BBox.max.y, c, reach);
  switch (figure.rank) {
  case TRank::Line:
  case TRank::Polyline:
  case TRank::Rect:
    if (boxNear) VisitSegments(record, take);
    break;
  case TRank::Spline:
    if (boxNear) TSplineCurve(entity).VisitSegments(take);
    break;
  case TRank::Circle:
  case TRank::Arc: from = RoundDistance(record, figure.rank, c); break;
  case TRank::XLine: {
    const auto& xline = reinterpret_cast<const CADEntityData_XLine&>(record);
    from = LineDistance(c, xline.P1, xline.P2);
    break;
  }
  case TRank::None: return false;
  }
  long double fromExtended = from; // nor on its extensions
  if (extensions)
    VisitExtensionSegments(record, figure.rank, [&](const TSnapVertex& a, const TSnapVertex& b) {
      fromExtended = std::fmin(fromExtended, LineDistance(c, a.pt, b.pt));
    });
  if (!(fromExtended <= reach)) return false;
  from = Lowered(from, reach, c);
  fromExtended = Lowered(fromExtended, reach, c);
  // Lowered by far more than the rounding of the squares.
  figure.from2 = {static_cast<double>(from * from), static_cast<double>(fromExtended * fromExtended)};
  return true;
}

// The partner's record when it is a whole record of a kind with a pair rule.
const CADEntityDataHdr* PartnerRecord(ICADEntity* partner) {
  CADEntityDataHdr* record = nullptr;
  if (partner == nullptr || partner->GetEntityData(&record) != kOk || record == nullptr) return nullptr;
  if (RankOf(record->Type) == TRank::None || record->Size < CADEntityRecordSize(record->Type)) return nullptr;
  return record;
}

} // namespace

// The figures of one partner list near one cursor, in the list's order (of equally near points, the one
// of the figure first in it answers), and their places taken nearest first, without and with the
// extensions.
struct TCADSnapSearch::TFigures {
  Contara::IPtrList* partners = nullptr;
  T_POINT2D cursor{};
  double reach = -1.0;
  bool extensions = false;
  std::vector<TFigure> figures;
  std::array<std::vector<uint32_t>, 2> nearestFirst;
  std::unordered_map<const CADEntityDataHdr*, uint32_t> placeOf;

  const TFigure* Of(const CADEntityDataHdr* record) const {
    const auto found = placeOf.find(record);
    return found == placeOf.end() ? nullptr : &figures[found->second];
  }
};

TCADSnapSearch::TCADSnapSearch(const TCADSnapKeeper* keeper) : keeper_(keeper) {}
TCADSnapSearch::~TCADSnapSearch() = default;

double TCADSnapSearch::KeepBelow2(uint32_t entry) const {
  return keeper_ != nullptr ? keeper_->KeepBelow2(entry) : std::numeric_limits<double>::infinity();
}

const TCADSnapSearch::TFigures& TCADSnapSearch::FiguresNear(Contara::IPtrList& partners,
                                                            const T_POINT2D& cursor, double reach,
                                                            bool extensions) {
  if (figures_ != nullptr && figures_->partners == &partners && figures_->cursor.x == cursor.x &&
      figures_->cursor.y == cursor.y && figures_->reach == reach && (figures_->extensions || !extensions))
    return *figures_;
  figures_.reset();
  auto made = std::make_unique<TFigures>();
  made->partners = &partners;
  made->cursor = cursor;
  made->reach = reach;
  made->extensions = extensions;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (partners.GetFirst(&node); node != nullptr; partners.GetNext(node, &node)) {
    void* item = nullptr;
    partners.GetDataEx(node, &item);
    auto* partner = static_cast<ICADEntity*>(item);
    const CADEntityDataHdr* record = PartnerRecord(partner);
    TFigure figure;
    if (record == nullptr || !ListFigure(*record, partner, cursor, reach, extensions, figure))
      continue;
    made->placeOf.emplace(record, static_cast<uint32_t>(made->figures.size()));
    made->figures.push_back(std::move(figure));
  }
  for (const bool extensions : {false, true}) {
    std::vector<uint32_t>& order = made->nearestFirst[extensions ? 1 : 0];
    order.resize(made->figures.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Of equally near figures the first in the list first.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const double fromA = made->figures[a].From2(extensions), fromB = made->figures[b].From2(extensions);
      return fromA < fromB || (fromA == fromB && a < b);
    });
  }
  figures_ = std::move(made);
  return *figures_;
}

namespace {

// One entity of the pair.
struct TSide {
  const TFigure& figure;
  bool snapped;
  const CADEntityDataHdr* record = figure.record;
  TRank rank = figure.rank;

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
  // Points farther than the square root of `useless2` are of no use to the caller: a segment crossing that
  // must lie so far is not computed, unless it is needed to tell whether the pair has a proper point
  // (which keeps its extensions out).
  TPair(TCADSnapQuery& q, const TSide& first, const TSide& second, double useless2)
      : q_(q), first_(first), second_(second), useless2_(useless2) {}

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
  void AcrossXLine(const TSide& side, const std::array<T_POINT2D, 2>& xline);

  // visit(a, b) for the segments of `side` near the cursor, in order: a crossing within the aperture lies
  // on one of them.
  template <class Visit>
  void VisitNear(const TSide& side, Visit&& visit) {
    for (const TSegment& segment : side.figure.near) visit(segment[0], segment[1]);
  }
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

  // Whether the crossing of the segments, if they cross, can be of use: not beyond what the caller or the
  // pair's best so far asks, nor past the aperture while that is needed to know whether the pair has a proper
  // point.
  bool MayUse(const TSnapVertex& a, const TSnapVertex& b, const TSnapVertex& e1, const TSnapVertex& e2) const;

  TCADSnapQuery& q_;
  const TSide& first_;
  const TSide& second_;
  double useless2_;
  TPairPoint best_;
};

// A lower bound of the distance from c of the crossing of the lines a-b and e-f: the crossing computed in
// extended precision less far more than its rounding; 0 where the lines are (nearly) parallel.
long double CrossingDistanceAtLeast(const T_POINT2D& c, const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& e,
                                    const T_POINT2D& f) {
  using L = long double;
  const L ux = L(b.x) - a.x, uy = L(b.y) - a.y, vx = L(f.x) - e.x, vy = L(f.y) - e.y;
  const L wx = L(e.x) - a.x, wy = L(e.y) - a.y;
  const L d = ux * vy - uy * vx;
  if (d == 0) return 0;
  const L t = (wx * vy - wy * vx) / d;
  const L x = a.x + t * ux, y = a.y + t * uy;
  const L distance = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y));
  // The rounding grows with the inverse sine between the lines; the norms are taken as sums, which bound them.
  const L lu = std::fabs(ux) + std::fabs(uy), lv = std::fabs(vx) + std::fabs(vy);
  const L inverseSine = lu * lv / std::fabs(d);
  const L scale = inverseSine * (std::fabs(wx) + std::fabs(wy) + (std::fabs(t) + 1) * lu) + std::fabs(L(a.x)) +
                  std::fabs(L(a.y)) + std::fabs(x) + std::fabs(y) + distance;
  const L atLeast = distance - 1e-15L * scale;
  return atLeast > 0 ? atLeast : 0;
}

// The end two segments share, when they share one: where they meet unless they lie on one line.
const T_POINT2D* SharedEnd(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& e, const T_POINT2D& f) {
  const auto same = [](const T_POINT2D& p, const T_POINT2D& q) { return p.x == q.x && p.y == q.y; };
  if (same(a, e) || same(a, f)) return &a;
  if (same(b, e) || same(b, f)) return &b;
  return nullptr;
}

// Whether the segments surely do not cross: the ends of one strictly on one side of the other's line. The
// signs are exact where not 0 (a 0 may be a value below the double range), so this never passes over a
// crossing the exact test finds; most pairs that do not cross end here, cheaply.
bool Apart(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& e, const T_POINT2D& f) {
  const auto oneSide = [](const T_POINT2D& p, const T_POINT2D& q, const T_POINT2D& r, const T_POINT2D& s) {
    const int first = Trigal::PtOrientationSign(&p, &q, &r);
    return first != 0 && first == Trigal::PtOrientationSign(&p, &q, &s);
  };
  return oneSide(a, b, e, f) || oneSide(e, f, a, b);
}

bool TPair::MayUse(const TSnapVertex& a, const TSnapVertex& b, const TSnapVertex& e1, const TSnapVertex& e2) const {
  double beyond2 = q_.WantsExtensions() && !best_.found ? static_cast<double>(q_.Aperture2()) : useless2_;
  if (best_.found && best_.d2 < beyond2) beyond2 = best_.d2;
  if (const T_POINT2D* shared = SharedEnd(a.pt, b.pt, e1.pt, e2.pt)) return !(q_.Dist2(*shared) > beyond2);
  if (Apart(a.pt, b.pt, e1.pt, e2.pt)) return false;
  const long double atLeast = CrossingDistanceAtLeast(q_.Cursor(), a.pt, b.pt, e1.pt, e2.pt);
  return !(atLeast * atLeast > beyond2);
}

TSnapHeight TPair::HeightAt(const T_POINT2D& x, const TSnapVertex* a, const TSnapVertex* b) const {
  if (!IsLinePolyline()) return FirstHeader();
  const uint32_t flags = first_.record->Flags;
  if ((flags & kCADFlagEntityZ) != 0)
    return (flags & kCADFlagHasZ) != 0 ? FirstHeader() : TSnapHeight{0.0, 0.0};
  return TSnapZ(*second_.record).Along(*a, *b, x);
}

// Straight with straight (and with a spline's curve): crossings of the segments, then of the extended
// entity's segment lines with the other's segments.
void TPair::StraightStraight() {
  VisitNear(first_, [&](const TSnapVertex& a, const TSnapVertex& b) {
    VisitNear(second_, [&](const TSnapVertex& e1, const TSnapVertex& e2) {
      T_POINT2D x{};
      if (MayUse(a, b, e1, e2) && Trigal::snapUtSegSegIntersect(&a.pt, &b.pt, &e1.pt, &e2.pt, &x, nullptr, nullptr))
        Proper(x, HeightAt(x, &e1, &e2));
    });
  });
  if (best_.found || !q_.WantsExtensions()) return;
  // In the line-polyline pair the snapped one of the two is extended, elsewhere the first.
  const bool extendFirst = !IsLinePolyline() || first_.snapped;
  const TSide& extended = extendFirst ? first_ : second_;
  const TSide& other = extendFirst ? second_ : first_;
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

void TPair::AcrossXLine(const TSide& side, const std::array<T_POINT2D, 2>& xline) {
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

// The nearest point of the snapped entity with any partner, and the partner's id. The partners come nearest
// first; the walk ends where neither figure of a pair can hold a point nearer than the best so far (of
// equally near points the first partner's answers) nor below `limit2`.
int32_t NearestOfPairs(TCADSnapQuery& q, const TCADSnapSearch::TFigures& figures, const TFigure& mine,
                       double limit2) {
  const bool extensions = q.WantsExtensions();
  TPairPoint best;
  uint32_t bestPlace = 0;
  CADEntityRuntimeID_Dummy* partnerId = nullptr;
  // A figure none of whose points lies nearer than the limit or the best so far (an equally near one may
  // still answer) ends the walk.
  const auto beyond = [&](double from2) { return !(from2 < limit2) || (best.found && from2 > best.d2); };
  const double belowLimit2 = std::nextafter(limit2, 0.0);
  if (beyond(mine.From2(extensions))) return kNo;
  for (const uint32_t place : figures.nearestFirst[extensions ? 1 : 0]) {
    const TFigure& theirs = figures.figures[place];
    if (beyond(theirs.From2(extensions))) break;
    if (theirs.record == mine.record) continue;
    const bool mineFirst = mine.rank <= theirs.rank;
    const TSide mySide{mine, true}, theirSide{theirs, false};
    // Of no use: at or past the limit, or beyond the best so far (an equally near one may still answer).
    const double useless2 = best.found && best.d2 < belowLimit2 ? best.d2 : belowLimit2;
    TPair pair(q, mineFirst ? mySide : theirSide, mineFirst ? theirSide : mySide, useless2);
    const TPairPoint& found = pair.Apply();
    if (!found.found || !(found.d2 < limit2)) continue;
    if (best.found && !(found.d2 < best.d2 || (found.d2 == best.d2 && place < bestPlace))) continue;
    best = found;
    bestPlace = place;
    partnerId = theirs.record->RuntimeID;
    if (beyond(mine.From2(extensions))) break;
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

int32_t SearchIntersection(TCADSnapQuery& q, TCADSnapSearch& search, Contara::IPtrList& partners,
                           double reach) {
  const CADEntityDataHdr& snapped = q.Record();
  const double limit2 = std::fmin(static_cast<double>(q.Aperture2()), search.KeepBelow2(q.EnableIndex()));
  const bool extensions = q.WantsExtensions();
  const TCADSnapSearch::TFigures& figures = search.FiguresNear(partners, q.Cursor(), reach, extensions);
  if (const TFigure* mine = figures.Of(&snapped)) return NearestOfPairs(q, figures, *mine, limit2);
  TFigure mine;
  if (!ListFigure(snapped, snapped.EntityIntf, q.Cursor(), reach, extensions, mine)) return kNo;
  return NearestOfPairs(q, figures, mine, limit2);
}

} // namespace

int32_t SnapIntersection(TCADSnapQuery& q, TCADSnapSearch* search) {
  if (q.Mode() != CADSNAP_INTERSECTION || !q.FindElement(CADSNAP_KEY_PARTNERS)) return kNo;
  Contara::IPtrList* partners = q.ElementPartners();
  const CADEntityDataHdr& snapped = q.Record();
  const double reach = ReachOf(q);
  if (partners == nullptr || !SnappedMayMeetNearCursor(snapped, RankOf(snapped.Type), q, reach)) return kNo;
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    if (search != nullptr) return SearchIntersection(q, *search, *partners, reach);
    TCADSnapSearch own;
    return SearchIntersection(q, own, *partners, reach);
  });
}

} // namespace Planora
