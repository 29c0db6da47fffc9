/*
 * Decides whether a pick point or a selection window takes a drawing entity. SelectEntity checks
 * the record and the parameters and switches on the kind; the kind's test then casts the record,
 * and a nonzero Window leads to the containment branch, zero to the distance branch. Lines and
 * rectangles come down to SegmentHit, polylines and spline curves feed their points through
 * TChainPick, and triangles and text boxes go through InsideBySigns. Three kinds need more than
 * their record for a pick: text a draw target from the parameters, a spline of three or more
 * control points its entity object, a hatch the drawing's registry.
 */
#include "Planora/ICADStdEntitySelectorImp.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Planora/CADHatchPath.h"
#include "Planora/CADSplinePoints.h"
#include "Planora/CADVertexSeq.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Stripel/IHatchRegistry.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

const char* const ICADStdEntitySelectorImp::ClassID = "ICADStdEntitySelectorImp";
const char* const ICADEntitySelector::ReadsRecordsOnlyID = "ICADEntitySelector::ReadsRecordsOnly";

namespace {

constexpr uint32_t kSplineIntervals = 64;
constexpr int kAbsoluteOrthogonalDistance = 3 + 8;
constexpr uint32_t kTextStyleBits = 0xFFF;
constexpr double kHatchMinimum = 1e-7;

int32_t HitAnswer(bool hit) { return hit ? kOk : kNo; }

template <class Kind>
int32_t KindOf(CADEntityDataHdr* record, const Kind*& kind) {
  // Size alone is compared, not Type, which is what lets a square's record pass through the
  // rectangle's test. A longer record is accepted. On kInvalidArg `kind` stays as the caller set
  // it, so callers must return before using it.
  if (record == nullptr || record->Size < sizeof(Kind)) return kInvalidArg;
  kind = reinterpret_cast<const Kind*>(record);
  return kOk;
}

bool IsParams(const CADSelectParams* params) {
  return params != nullptr && params->size >= sizeof(CADSelectParams);
}

double Distance(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The cross product of (a - p) and (b - p).
double Cross(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  // Twice the signed area of the triangle p, a, b; swapping a and b flips the sign, and points in
  // line give 0. For p (0,0), a (1,0), b (0,1) it is 1*1 - 0*0 = 1.
  return (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
}

// The window of Pt1 and Pt2 grown by `grow` on every side; borders are inside.
struct TWindow {
  double xMin, yMin, xMax, yMax;

  TWindow(const CADSelectParams& params, double grow)
      : xMin(std::min(params.Pt1.x, params.Pt2.x) - grow),
        yMin(std::min(params.Pt1.y, params.Pt2.y) - grow),
        xMax(std::max(params.Pt1.x, params.Pt2.x) + grow),
        yMax(std::max(params.Pt1.y, params.Pt2.y) + grow) {}

  bool Holds(const T_POINT2D& p) const { return xMin <= p.x && p.x <= xMax && yMin <= p.y && p.y <= yMax; }
  // The window is convex, so a segment or polygon lies inside once its corners do. An empty list
  // would answer true; the callers here each pass two points or more.
  bool HoldsAll(std::initializer_list<T_POINT2D> points) const {
    return std::all_of(points.begin(), points.end(), [&](const T_POINT2D& p) { return Holds(p); });
  }
};

// The segment test: inside the segment's box grown by the tolerance, and nearer than it to the line.
bool SegmentHit(const T_POINT2D& p, double tolerance, const T_POINT2D& a, const T_POINT2D& b) {
  // Coincident ends make no line to measure from, and a zero line would be at distance 0 from
  // everything, so they are turned away before T_LINE2D is built.
  if (a.x == b.x && a.y == b.y) return false;
  // The box keeps picks off the line's extension. With a (0,0), b (10,0) and tolerance 1, the
  // point (12,0) lies on the line but beyond x = 11 and is refused; (10.5,0.5) passes and hits at
  // distance 0.5.
  if (p.x < std::min(a.x, b.x) - tolerance || p.x > std::max(a.x, b.x) + tolerance ||
      p.y < std::min(a.y, b.y) - tolerance || p.y > std::max(a.y, b.y) + tolerance)
    return false;
  long double d = 0.0L;
  T_LINE2D(a, b).PtDistance(p, kAbsoluteOrthogonalDistance, d);
  return d < tolerance;
}

// Hit when the cross products of p with every edge are all non-negative or all negative; a figure whose
// products are all 0 is flat and hit only inside its corners' box.
template <size_t N>
bool InsideBySigns(const T_POINT2D& p, const T_POINT2D (&corners)[N]) {
  // For corners (0,0), (4,0), (0,4) the point (1,1) gives 4, 8 and 4: none negative, a hit. The
  // point (5,1) gives 4, -8 and 20: one of three negative, a miss. The rule needs a convex figure
  // with its corners in order round it.
  size_t negative = 0, zero = 0;
  for (size_t i = 0; i < N; ++i) {
    const double product = Cross(p, corners[i], corners[(i + 1) % N]);
    negative += product < 0.0;
    zero += product == 0.0;
  }
  // When all corners coincide every p gives zeros, and on a flat figure every p along its line
  // does. Without the box test, negative == 0 would report all of these as hits.
  if (zero == N) {
    const auto [xLo, xHi] =
        std::minmax_element(corners, corners + N, [](auto& a, auto& b) { return a.x < b.x; });
    const auto [yLo, yHi] =
        std::minmax_element(corners, corners + N, [](auto& a, auto& b) { return a.y < b.y; });
    return xLo->x <= p.x && p.x <= xHi->x && yLo->y <= p.y && p.y <= yHi->y;
  }
  return negative == 0 || negative == N;
}

// Whether the closed chain of `corners` is hit by the segment test on any edge.
template <size_t N>
bool EdgeHit(const T_POINT2D& p, double tolerance, const T_POINT2D (&corners)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (SegmentHit(p, tolerance, corners[i], corners[(i + 1) % N])) return true;
  return false;
}

// The four mirror images of `spoke` through the axes of `centre`, all inside the window.
bool MirroredInside(const TWindow& window, const T_POINT2D& centre, const T_POINT2D& spoke) {
  // Absolute differences make the answer independent of the quadrant the spoke lies in: centre
  // (0,0) with spoke (3,4) or (-3,4) checks (-3,-4), (3,-4), (-3,4) and (3,4).
  const double dx = std::fabs(spoke.x - centre.x), dy = std::fabs(spoke.y - centre.y);
  return window.HoldsAll({{centre.x - dx, centre.y - dy},
                          {centre.x + dx, centre.y - dy},
                          {centre.x - dx, centre.y + dy},
                          {centre.x + dx, centre.y + dy}});
}

// Pick over the points in order, each joined to the next; closed: the last to the first too.
class TChainPick {
public:
  explicit TChainPick(const CADSelectParams& params) : at_(params.Pt1), tolerance_(params.Tolerance) {}
  // Takes the next point; true when its segment from the previous one is hit.
  bool Add(const T_POINT2D& p) {
    // The first point makes no segment yet; it is kept both as the start for Close and as the end
    // the next point joins on to.
    if (count_++ == 0) {
      first_ = previous_ = p;
      return false;
    }
    const bool hit = SegmentHit(at_, tolerance_, previous_, p);
    previous_ = p;
    return hit;
  }
  // To be asked after the last Add, when previous_ holds the chain's last point. After a single
  // point previous_ equals first_, and SegmentHit refuses the zero-length segment.
  bool Close() const { return count_ > 0 && SegmentHit(at_, tolerance_, previous_, first_); }

private:
  T_POINT2D at_;
  double tolerance_;
  T_POINT2D first_{}, previous_{};
  uint32_t count_ = 0;
};

template <class Seq>
bool ChainHit(const CADSelectParams& params, bool closed, typename Seq::List* list) {
  TChainPick pick(params);
  if (VisitVerticesUntil<Seq>(list, [&](const typename Seq::Vertex& v) { return pick.Add(Seq::PointOf(v)); }))
    return true;
  return closed && pick.Close();
}

// The window test of a chain: every point inside, and at least one point.
template <class Seq>
bool ChainInside(const CADSelectParams& params, typename Seq::List* list) {
  const TWindow window(params, 0.0);
  // Without `any` an empty list, in which no point is outside, would count as inside the window.
  bool any = false;
  const bool outside = VisitVerticesUntil<Seq>(list, [&](const typename Seq::Vertex& v) {
    any = true;
    return !window.Holds(Seq::PointOf(v));
  });
  return any && !outside;
}

// Whether the pick point lies in the box of the points grown by the tolerance.
template <class Seq>
bool NearBoxOf(const CADSelectParams& params, typename Seq::List* list) {
  // Inverted infinities let the first point set all four bounds. With no points xMin stays
  // +infinity, the comparison below fails and the answer is false.
  double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL;
  ForEachVertex<Seq>(list, [&](const typename Seq::Vertex& v) {
    const T_POINT2D p = Seq::PointOf(v);
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  });
  const T_POINT2D& at = params.Pt1;
  const double t = params.Tolerance;
  // Borders count as near here, while the segment test is strict, so this filter does not drop a
  // pick the curve could still take.
  return xMin - t <= at.x && at.x <= xMax + t && yMin - t <= at.y && at.y <= yMax + t;
}

uint32_t PtrCount(Contara::IPtrList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}

// Called back for the figure's points. `user` is the record pointer SelectEntity_Hatch stores in
// pointUser, so the record must stay in place for the whole ProxySelectHelper call.
int32_t HatchPointProc(uint32_t index, Stripel::HatchFigurePt* point, uintptr_t user) {
  return ReadHatchFigurePt(*reinterpret_cast<const CADEntityData_Hatch*>(user), index, point);
}

} // namespace

ICADStdEntitySelectorImp::ICADStdEntitySelectorImp(ICADDrawing* drawing) : drawing_(drawing) {}

void* ICADStdEntitySelectorImp::CastTo(Fundal::ClassIdRef classId) {
  // An identity is the address of the ClassID member, not its text. The pointer handed out is an
  // ICADEntitySelector, so a caller must cast the void* back to exactly that type.
  if (classId == &ClassID) return static_cast<ICADEntitySelector*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ICADStdEntitySelectorImp::SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) {
  if (record == nullptr || record->Size < sizeof(CADEntityDataHdr) || !IsParams(params)) return kInvalidArg;
  switch (record->Type) {
    case kCADKindPoint:
      return SelectEntity_Point(record, params);
    case kCADKindLine:
      return SelectEntity_Line(record, params);
    case kCADKindPolyline:
      return SelectEntity_Polyline(record, params);
    case kCADKindRect:
      return SelectEntity_Rect(record, params);
    case kCADKindSquare:
      return SelectEntity_Square(record, params);
    case kCADKindCircle:
      return SelectEntity_Circle(record, params);
    case kCADKindArc:
      return SelectEntity_Arc(record, params);
    case kCADKindTriangle:
      return SelectEntity_Triangle(record, params);
    case kCADKindText:
      return SelectEntity_Text(record, params);
    case kCADKindHatch:
      return SelectEntity_Hatch(record, params);
    case kCADKindXLine:
      return SelectEntity_XLine(record, params);
    case kCADKindSpline:
      return SelectEntity_Spline(record, params);
    default:
      return kNo;
  }
}

// -- Kinds of fixed points ------------------------------------------------------------------------

int32_t ICADStdEntitySelectorImp::SelectEntity_Point(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Point* point = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, point); answer != kOk) return answer;
  if (params->Window != 0) return HitAnswer(TWindow(*params, 0.0).Holds(point->Pt));
  // The strict comparison means a tolerance of 0 picks nothing, not even a click exactly on the
  // point.
  return HitAnswer(Distance(params->Pt1, point->Pt) < params->Tolerance);
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Line(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Line* line = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, line); answer != kOk) return answer;
  if (params->Window != 0) return HitAnswer(TWindow(*params, 0.0).HoldsAll({line->P1, line->P2}));
  return HitAnswer(SegmentHit(params->Pt1, params->Tolerance, line->P1, line->P2));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Rect(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Rect* rect = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, rect); answer != kOk) return answer;
  if (params->Window != 0)
    return HitAnswer(TWindow(*params, 0.0).HoldsAll({rect->V[0], rect->V[1], rect->V[2], rect->V[3]}));
  // Edges are picked, not the area, so a click well inside misses. V must hold the corners in
  // order round the figure, or EdgeHit would test diagonals.
  return HitAnswer(EdgeHit(params->Pt1, params->Tolerance, rect->V));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Square(CADEntityDataHdr* record, CADSelectParams* params) {
  // Runs through the virtual SelectEntity_Rect, so a derived class that overrides the rectangle's
  // test changes squares with it.
  return SelectEntity_Rect(record, params);
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Circle(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Circle* circle = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, circle); answer != kOk) return answer;
  if (params->Window != 0)
    return HitAnswer(MirroredInside(TWindow(*params, 0.0), circle->Center, circle->RadiusPt));
  // The rim is picked, not the disc. Centre (0,0) and RadiusPt (3,4) give r = 5; with tolerance
  // 0.5 a pick at (0,5.2) is 0.2 off and hits, while the centre is 5 off and misses.
  const double r = Distance(circle->Center, circle->RadiusPt);
  return HitAnswer(std::fabs(Distance(params->Pt1, circle->Center) - r) < params->Tolerance);
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Arc(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Arc* arc = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, arc); answer != kOk) return answer;
  T_POINT2D p1 = arc->P1, p2 = arc->P2;
  // Orders the ends so that P3 gives a negative product; a pick is then on P3's side of the chord
  // when its own product is negative. For P1 (1,0), P2 (-1,0), P3 (0,1) the product is -2 and
  // nothing is swapped; a pick at (0,-1) gives 2 and misses. The swap works on copies, so the
  // record keeps its order.
  if (Cross(arc->P3, p1, p2) >= 0.0) std::swap(p1, p2);
  const Trigal::T_CIRCLE2D circle(p1, arc->P3, p2);
  if (circle.Valid == 0) return kFailed;
  const T_POINT2D centre = circle.Center;
  if (params->Window != 0) return HitAnswer(MirroredInside(TWindow(*params, 0.0), centre, arc->P3));
  const double r = static_cast<double>(circle.R);
  const bool onCircle = std::fabs(Distance(params->Pt1, centre) - r) < params->Tolerance;
  // The ends lie on the chord's line, where its side is the rounding's to tell: they are picked as
  // points, so that either end of the arc is picked whichever way the arc is turned.
  const bool atAnEnd = Distance(params->Pt1, arc->P1) < params->Tolerance || Distance(params->Pt1, arc->P2) < params->Tolerance;
  return HitAnswer(atAnEnd || (onCircle && Cross(params->Pt1, p1, p2) < 0.0));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Triangle(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Triangle* triangle = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, triangle); answer != kOk) return answer;
  if (params->Window != 0)
    return HitAnswer(
        TWindow(*params, params->Tolerance).HoldsAll({triangle->V[0], triangle->V[1], triangle->V[2]}));
  return HitAnswer(InsideBySigns(params->Pt1, triangle->V));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_XLine(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_XLine* xline = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, xline); answer != kOk) return answer;
  if (params->Window != 0) return kNo;
  T_LINE2D line;
  // Coincident points give the zero line, at distance 0 from everything: no line, no hit.
  if (!line.From2P(xline->P1, xline->P2)) return kNo;
  long double d = 0.0L;
  line.PtDistance(params->Pt1, kAbsoluteOrthogonalDistance, d);
  return HitAnswer(d < params->Tolerance);
}

// -- Vertex lists ---------------------------------------------------------------------------------

int32_t ICADStdEntitySelectorImp::SelectEntity_Polyline(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Polyline* polyline = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, polyline); answer != kOk) return answer;
  // The closing edge needs no test in a window: it joins two vertices that are already inside a
  // convex box.
  if (params->Window != 0) return HitAnswer(ChainInside<CADPolylineSeq>(*params, polyline->Vertices));
  const bool closed = (record->Flags & kCADFlagClosed) != 0;
  return HitAnswer(ChainHit<CADPolylineSeq>(*params, closed, polyline->Vertices));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Spline(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Spline* spline = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, spline); answer != kOk) return answer;
  // When all control points lie in the convex window, so does their hull and the curve within it.
  // A curve that fits while a control point reaches out is not taken.
  if (params->Window != 0) return HitAnswer(ChainInside<CADSplineSeq>(*params, spline->CtrlPoints));
  const uint32_t count = PtrCount(spline->CtrlPoints);
  if (count < 2) return kNo;
  if (count == 2) return HitAnswer(ChainHit<CADSplineSeq>(*params, false, spline->CtrlPoints));
  // The B-spline's curve lies in the hull of its control points: a pick beyond their box grown by the
  // tolerance cannot hit, and the curve (the cost of a spline pick) is not computed.
  if (!NearBoxOf<CADSplineSeq>(*params, spline->CtrlPoints)) return kNo;
  if (record->EntityIntf == nullptr) return kFailed;
  Pictal::IGfxPtSource3* sourceOut = nullptr;
  const int32_t made = AllocSplinePtSrc(
      static_cast<ICADEntitySpline*>(record->EntityIntf->CastTo(&ICADEntitySplineImp::ClassID)), &sourceOut);
  // The pointer goes to its owner before the result is looked at, so whatever was allocated is
  // released on every return below, failures included. The destination is handled the same way.
  const Fundal::TOwnedPtr<Pictal::IGfxPtSource3> source(sourceOut);
  if (made != kOk) return made;
  Pictal::IGfxPtDestination3* destinationOut = nullptr;
  const int32_t destinationMade = AllocSplinePtDst(&destinationOut);
  const Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> destination(destinationOut);
  if (destinationMade != kOk) return destinationMade;
  // Source and destination must both exist by now. Degree passes on its low five bits alone, so
  // 0x23 becomes 3.
  if (const int32_t answer =
          CalcSplinePts(source.get(), destination.get(), spline->Degree & 0x1F, kSplineIntervals);
      answer != kOk)
    return answer;
  uint32_t curveCount = 0;
  destination->GetCount(&curveCount);
  TChainPick pick(*params);
  // Walks the computed points as an open chain in x and y, z being dropped. A point that cannot be
  // read is skipped, and the next segment then joins its neighbours.
  for (uint32_t i = 0; i < curveCount; ++i) {
    Fundal::T_POINT3D q{};
    if (destination->GetPoint(i, &q) == kOk && pick.Add({q.x, q.y})) return kOk;
  }
  return kNo;
}

// -- Text and hatch -------------------------------------------------------------------------------

int32_t ICADStdEntitySelectorImp::SelectEntity_Text(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Text* text = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, text); answer != kOk) return answer;
  // TextTarget points to a pointer, so both levels are tested. This comes before the insertion
  // point's test, so without a target even a click on P1 misses.
  if (params->TextTarget == nullptr || *params->TextTarget == nullptr) return kNo;
  // The insertion point is where the user put the text, and where its grip is drawn: it takes a pick
  // whatever the box, which a right or centred alignment puts elsewhere.
  if (params->Window == 0 && Distance(params->Pt1, text->P1) < params->Tolerance) return kOk;
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  // The zeroed structure and a limit of one less than the field leave a terminator after the face
  // name; a longer name is cut.
  std::memcpy(font.faceName, text->FontFace, strnlen(text->FontFace, sizeof font.faceName - 1));
  font.height = text->FontHeight;
  font.secondValue = text->FontSize2;
  font.flags = text->FontStyle & kTextStyleBits;
  T_POINT2D corners[4]{};
  if ((*params->TextTarget)->GetText2PBox(&text->P1, &text->P2, text->Text, &font, corners) != kOk)
    return kNo;
  if (params->Window != 0)
    return HitAnswer(
        TWindow(*params, params->Tolerance).HoldsAll({corners[0], corners[1], corners[2], corners[3]}));
  return HitAnswer(InsideBySigns(params->Pt1, corners));
}

int32_t ICADStdEntitySelectorImp::SelectEntity_Hatch(CADEntityDataHdr* record, CADSelectParams* params) {
  const CADEntityData_Hatch* hatch = nullptr;
  if (!IsParams(params)) return kInvalidArg;
  if (const int32_t answer = KindOf(record, hatch); answer != kOk) return answer;
  if (params->Window != 0) {
    const TWindow window(*params, 0.0);
    bool any = false;
    // A visitor answering false marks an element outside. The comma expressions set `any` first
    // and then return the window's answer; `any` keeps a hatch without elements from counting as
    // inside. A circle at (5,5) of radius 2 is tested by (3,3) and (7,7), since two opposite
    // corners fix its square.
    const bool inside = ForEachHatchElement(
        hatch->PathVertices,
        [&](const Stripel::HatchFigurePt& centre, const Stripel::HatchFigurePt& rim) {
          const double r = HatchCircleRadius(centre, rim);
          any = true;
          return window.HoldsAll({{centre.x - r, centre.y - r}, {centre.x + r, centre.y + r}});
        },
        [&](const Stripel::HatchFigurePt& v) {
          return any = true, window.Holds({v.x, v.y});
        },
        [&](const Stripel::HatchFigurePt& v) {
          return any = true, window.Holds({v.x, v.y});
        });
    return HitAnswer(inside && any);
  }
  Stripel::IHatchRegistry* registryOut = nullptr;
  if (drawing_ != nullptr) drawing_->GetHatchRegistry(&registryOut);
  const auto registry = Fundal::TRefPtr<Stripel::IHatchRegistry>::Adopt(registryOut);
  if (!registry || hatch->PathVertices == nullptr) return kNo;
  // One byte longer than the field and zeroed, so a name that fills the field with no terminator
  // still ends.
  char name[sizeof hatch->HatchName + 1] = {};
  std::memcpy(name, hatch->HatchName, sizeof hatch->HatchName); // the empty name of a solid fill finds none
  Stripel::HatchFigureParms figure{};
  figure.size = sizeof figure;
  if (registry->GetHatchDefByName(name, nullptr, &figure.defId) != kOk) return kNo;
  Contara::TRecListNodeType_Dummy* last = nullptr;
  hatch->PathVertices->GetLast(&last);
  if (last == nullptr) return kNo;
  void* lastItem = nullptr;
  hatch->PathVertices->GetDataEx(last, &lastItem);
  // Paths count from 0 and the last point is taken to carry the highest number: a last path of 2
  // gives 3 paths. The points must therefore stand in path order.
  figure.pathCount = static_cast<const Stripel::HatchFigurePt*>(lastItem)->path + 1;
  hatch->PathVertices->GetCount(&figure.pointCount);
  figure.pointProc = HatchPointProc;
  figure.pointUser = reinterpret_cast<uintptr_t>(hatch);
  figure.fillMode = hatch->HatchFillMode;
  figure.scale = hatch->HatchScaleFactor;
  figure.angle = hatch->HatchAngle;
  figure.minSpacing = kHatchMinimum;
  figure.minPatternLength = kHatchMinimum;
  // Any answer but kOk, an error included, is reported as a miss.
  return HitAnswer(registry->ProxySelectHelper(&figure, params->Tolerance, &params->Pt1) == kOk);
}

} // namespace Planora
