/*
 * Finds a snap on a single entity and, separately, pulls a list of points onto a drawing's
 * construction lines. A snap query enters by SnapEntity, which runs the simple pass and, when that
 * finds nothing, the complex one; both go through Dispatch, which checks the query, clears the
 * result and calls the operation for the record's kind. The operations are thin: they wrap the
 * query in a TCADSnapQuery and hand it to a shared snap function. Snap2DPointsToXLines works in
 * stages over one list of records, and their order matters: reset, snap to each line, snap to
 * crossings, drop duplicates.
 */
#include "Planora/ICADStdEntitySnapperImp.h"

#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADSnapIntersect.h"
#include "Planora/CADSnapSimple.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityXLineImp.h"
#include "Trigal/TrxSnap.h"
#include "Trigal/TrxVect2D.h"

#include <cstring>
#include <iterator>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Node = Contara::TRecListNodeType_Dummy;

const char* const ICADStdEntitySnapperImp::ClassID = "ICADStdEntitySnapperImp";

namespace {

// Two snapped points closer than this (squared) are one.
constexpr double kSamePoint2 = 0.00001;

bool IsModeTable(const CADSnapEnableParms* parms) {
  return parms != nullptr && parms->size >= sizeof(CADSnapEnableParms) &&
         (parms->Entries != nullptr || parms->Count == 0);
}

// The query a dispatcher hands on: complete, its entry inside the table, the record whole.
bool IsSnapQuery(const CADSnapParms* parms) {
  // Pointers are tested first, as the lines below read through them. Size must cover the header
  // before Type is read, and then the full record of that kind.
  if (parms == nullptr || parms->size < sizeof(CADSnapParms) || parms->Entity == nullptr ||
      parms->KnownElems == nullptr || parms->EnableParms == nullptr || parms->Result == nullptr)
    return false;
  const CADEntityDataHdr& record = *parms->Entity;
  return parms->EnableIndex < parms->EnableParms->Count && parms->EnableParms->Entries != nullptr &&
         record.Size >= sizeof(CADEntityDataHdr) && record.Size >= CADEntityRecordSize(record.Type);
}

using TKindOp = int32_t (ICADStdEntitySnapperImp::*)(CADSnapParms*);

int32_t Dispatch(ICADStdEntitySnapperImp& snapper, CADSnapParms* parms, TKindOp (*opOf)(uint16_t)) {
  if (!IsSnapQuery(parms)) return kInvalidArg;
  // Cleared before the operation runs, so a nonzero Mode afterwards is the operation's own. A
  // refused query leaves the caller's result as it was.
  std::memset(static_cast<void*>(parms->Result), 0, sizeof(CADSnapResult));
  const TKindOp op = opOf(parms->Entity->Type);
  if (op == nullptr) return kNo;
  const int32_t answer = (snapper.*op)(parms);
  // An operation may answer kOk without having set a mode; that becomes kNo, which in SnapEntity
  // gives the complex pass its turn. Errors go through unchanged.
  return answer == kOk && parms->Result->Mode == 0 ? kNo : answer;
}

// The table is indexed by kind minus one, so its order must follow the kind numbers: kind 2 takes
// entry 1, the line's. Kind 0 and kinds past the 16 entries give null, which Dispatch answers with
// kNo.
TKindOp SimpleOpOf(uint16_t kind) {
  static constexpr TKindOp kOps[] = {
      &ICADStdEntitySnapperImp::SmpSnap_PointEntity,    &ICADStdEntitySnapperImp::SmpSnap_LineEntity,
      &ICADStdEntitySnapperImp::SmpSnap_PolylineEntity, &ICADStdEntitySnapperImp::SmpSnap_RectEntity,
      &ICADStdEntitySnapperImp::SmpSnap_SquareEntity,   &ICADStdEntitySnapperImp::SmpSnap_CircleEntity,
      &ICADStdEntitySnapperImp::SmpSnap_ArcEntity,      &ICADStdEntitySnapperImp::SmpSnap_EllipseEntity,
      &ICADStdEntitySnapperImp::SmpSnap_TriangleEntity, &ICADStdEntitySnapperImp::SmpSnap_TextEntity,
      &ICADStdEntitySnapperImp::SmpSnap_HatchEntity,    &ICADStdEntitySnapperImp::SmpSnap_BlockEntity,
      &ICADStdEntitySnapperImp::SmpSnap_InsertEntity,   &ICADStdEntitySnapperImp::SmpSnap_XLineEntity,
      &ICADStdEntitySnapperImp::SmpSnap_SplineEntity,   &ICADStdEntitySnapperImp::SmpSnap_EllipseArcEntity};
  return kind >= 1 && kind <= std::size(kOps) ? kOps[kind - 1] : nullptr;
}

TKindOp ComplexOpOf(uint16_t kind) {
  switch (kind) {
  case kCADKindLine: return &ICADStdEntitySnapperImp::CpxSnap_LineEntity;
  case kCADKindPolyline: return &ICADStdEntitySnapperImp::CpxSnap_PolylineEntity;
  case kCADKindRect: return &ICADStdEntitySnapperImp::CpxSnap_RectEntity;
  case kCADKindSquare: return &ICADStdEntitySnapperImp::CpxSnap_SquareEntity;
  case kCADKindCircle: return &ICADStdEntitySnapperImp::CpxSnap_CircleEntity;
  case kCADKindArc: return &ICADStdEntitySnapperImp::CpxSnap_ArcEntity;
  case kCADKindXLine: return &ICADStdEntitySnapperImp::CpxSnap_XLineEntity;
  default: return nullptr;
  }
}

// Gives the list's own record, not a copy, so writes through the reference change the list. The
// reference must not be used once its node is removed.
CADSnap2DPointRec& PointRecordOf(Contara::IRecList* points, Node* node) {
  void* record = nullptr;
  points->GetDataEx(node, &record);
  return *static_cast<CADSnap2DPointRec*>(record);
}

double Distance2(const T_POINT2D& a, const T_POINT2D& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

} // namespace

void* ICADStdEntitySnapperImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntitySnapper*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- The interface --------------------------------------------------------------------------------

int32_t ICADStdEntitySnapperImp::CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) {
  // Set before the checks, so a failed or fruitless call leaves kCADSnapNoIndex and not an old
  // index. A mode counts as enabled by standing in the table; of duplicates the first is found.
  if (index != nullptr) *index = kCADSnapNoIndex;
  if (!IsModeTable(parms)) return kInvalidArg;
  for (uint32_t i = 0; i < parms->Count; ++i) {
    if (parms->Entries[i].Mode != mode) continue;
    if (index != nullptr) *index = i;
    return kOk;
  }
  return kNo;
}

int32_t ICADStdEntitySnapperImp::GetKElent(CADSnapKnownElems* elems, uint32_t key,
                                           CADSnapKnownElement** element, uint32_t* index) {
  if (index != nullptr) *index = kCADSnapNoIndex;
  if (element != nullptr) *element = nullptr;
  // `index` may be null but `element` may not. On success the caller gets a pointer into its own
  // `elems`, good as long as that structure stands; with duplicate keys the first is returned.
  if (elems == nullptr || elems->size < sizeof(CADSnapKnownElems) || element == nullptr) return kInvalidArg;
  // The record has room for 16 elements, whatever its count says.
  const uint32_t count = elems->Count < kCADSnapKnownElements ? elems->Count : kCADSnapKnownElements;
  for (uint32_t i = 0; i < count; ++i) {
    if (elems->Elems[i].Key != key) continue;
    *element = &elems->Elems[i];
    if (index != nullptr) *index = i;
    return kOk;
  }
  return kNo;
}

int32_t ICADStdEntitySnapperImp::SnapEntity(CADSnapParms* parms) {
  const int32_t answer = SmpInternalSnapEntity(parms);
  // kNo alone starts the second pass. A hit or an error of the simple pass is final, so an
  // intersection is not offered once a simple snap was found.
  return answer == kNo ? CpxInternalSnapEntity(parms) : answer;
}

int32_t ICADStdEntitySnapperImp::SmpInternalSnapEntity(CADSnapParms* parms) {
  return Dispatch(*this, parms, &SimpleOpOf);
}

int32_t ICADStdEntitySnapperImp::CpxInternalSnapEntity(CADSnapParms* parms) {
  return Dispatch(*this, parms, &ComplexOpOf);
}

// -- Simple snaps -----------------------------------------------------------------------------------

namespace {
template <class Snap>
int32_t Simple(ICADEntitySnapper& snapper, CADSnapParms* parms, Snap snap) {
  TCADSnapQuery query(snapper, *parms);
  return snap(query);
}
} // namespace

int32_t ICADStdEntitySnapperImp::SmpSnap_PointEntity(CADSnapParms* parms) {
  return Simple(*this, parms, SnapPointKind);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_LineEntity(CADSnapParms* parms) {
  // Polylines, rectangles, squares and hatches end here too, squares by way of the rectangle's
  // operation, so a change here reaches all of them. Text calls the same function with the flag
  // off.
  return Simple(*this, parms, [](TCADSnapQuery& q) { return SnapSegmentKind(q, true); });
}
int32_t ICADStdEntitySnapperImp::SmpSnap_PolylineEntity(CADSnapParms* parms) {
  return SmpSnap_LineEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_RectEntity(CADSnapParms* parms) { return SmpSnap_LineEntity(parms); }
int32_t ICADStdEntitySnapperImp::SmpSnap_SquareEntity(CADSnapParms* parms) {
  return SmpSnap_RectEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_CircleEntity(CADSnapParms* parms) {
  return Simple(*this, parms, SnapCircleKind);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_ArcEntity(CADSnapParms* parms) {
  return Simple(*this, parms, SnapArcKind);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_EllipseEntity(CADSnapParms* parms) {
  // Triangles, blocks, inserts and elliptical arcs share this call, so in the simple pass they
  // snap to what SnapHandles offers.
  return Simple(*this, parms, SnapHandles);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_TriangleEntity(CADSnapParms* parms) {
  return SmpSnap_EllipseEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_TextEntity(CADSnapParms* parms) {
  return Simple(*this, parms, [](TCADSnapQuery& q) { return SnapSegmentKind(q, false); });
}
int32_t ICADStdEntitySnapperImp::SmpSnap_HatchEntity(CADSnapParms* parms) {
  return SmpSnap_LineEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_BlockEntity(CADSnapParms* parms) {
  return SmpSnap_EllipseEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_InsertEntity(CADSnapParms* parms) {
  return SmpSnap_EllipseEntity(parms);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_XLineEntity(CADSnapParms* parms) {
  return Simple(*this, parms, SnapXLineKind);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_SplineEntity(CADSnapParms* parms) {
  return Simple(*this, parms, SnapSplineKind);
}
int32_t ICADStdEntitySnapperImp::SmpSnap_EllipseArcEntity(CADSnapParms* parms) {
  return SmpSnap_EllipseEntity(parms);
}

// -- Complex snaps ----------------------------------------------------------------------------------

int32_t ICADStdEntitySnapperImp::CpxSnap_LineEntity(CADSnapParms* parms) {
  // All seven kinds of ComplexOpOf come down to this call and share the member search_, which
  // outlives the single query.
  return Simple(*this, parms, [this](TCADSnapQuery& q) { return SnapIntersection(q, search_); });
}
int32_t ICADStdEntitySnapperImp::CpxSnap_PolylineEntity(CADSnapParms* parms) {
  return CpxSnap_LineEntity(parms);
}
int32_t ICADStdEntitySnapperImp::CpxSnap_RectEntity(CADSnapParms* parms) { return CpxSnap_LineEntity(parms); }
int32_t ICADStdEntitySnapperImp::CpxSnap_SquareEntity(CADSnapParms* parms) {
  return CpxSnap_RectEntity(parms);
}
int32_t ICADStdEntitySnapperImp::CpxSnap_CircleEntity(CADSnapParms* parms) {
  return CpxSnap_LineEntity(parms);
}
int32_t ICADStdEntitySnapperImp::CpxSnap_ArcEntity(CADSnapParms* parms) { return CpxSnap_LineEntity(parms); }
int32_t ICADStdEntitySnapperImp::CpxSnap_XLineEntity(CADSnapParms* parms) {
  return CpxSnap_LineEntity(parms);
}

// -- Points onto construction lines ------------------------------------------------------------------

int32_t ICADStdEntitySnapperImp::Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points,
                                                      double tolerance) {
  if (drawing == nullptr || points == nullptr) return kInvalidArg;
  // Distances below are squared, so the tolerance is too: 3 becomes 9. With 0 nothing snaps, as no
  // squared distance is below 0.
  const double t2 = tolerance * tolerance;
  if (const int32_t answer = InternalInitSnap2DPointsToXLine(points, t2); answer != kOk) return answer;
  // The walk's place in the drawing. It stands outside the loop because each call goes on from
  // where the last one stopped.
  uint32_t position = kCADPositionNone;
  int32_t walk = kOk;
  while (walk == kOk) {
    ICADEntity* found = nullptr;
    walk = drawing->GetEntityByType(kCADKindXLine, kCADAnyAppID, &found, &position);
    if (walk != kOk) break;
    const auto entity = Fundal::TRefPtr<ICADEntity>::Adopt(found);
    walk = InternalSnap2DPointsToXLine(
        static_cast<ICADEntityXLine*>(entity->CastTo(&ICADEntityXLineImp::ClassID)), points, t2);
  }
  // kNo is the ordinary end of the walk, also when the drawing has no construction lines. Another
  // failure, from the drawing or from a single line, ends the work here; points already moved stay
  // moved.
  if (walk != kOk && walk != kNo) return walk;
  if (const int32_t answer = InternalSnap2DPointsToXLineIntersections(drawing, points, t2); answer != kOk)
    return answer;
  return InternalSnap2DPointsToXLinePurgeDupesPts(points, t2);
}

int32_t ICADStdEntitySnapperImp::InternalInitSnap2DPointsToXLine(Contara::IRecList* points, double t2) {
  if (points == nullptr) return kInvalidArg;
  Node* node = nullptr;
  for (points->GetFirst(&node); node != nullptr; points->GetNext(node, &node)) {
    CADSnap2DPointRec& point = PointRecordOf(points, node);
    point.SnapPt = point.Pt;
    // Higher than any distance that passes d2 < t2, so the first line within the tolerance is
    // accepted, and a point left unsnapped loses to a snapped one in the purge. For a tolerance of
    // 3 this is 10.
    point.Dist2 = t2 + 1.0;
    point.XLineID = nullptr;
  }
  return kOk;
}

int32_t ICADStdEntitySnapperImp::InternalSnap2DPointsToXLine(ICADEntityXLine* xline,
                                                             Contara::IRecList* points, double t2) {
  if (xline == nullptr || points == nullptr) return kInvalidArg;
  auto* entity = static_cast<ICADEntity*>(xline->CastTo(&ICADEntityImp::ClassID));
  T_POINT2D a{}, b{};
  CADEntityRuntimeID_Dummy* id = nullptr;
  if (entity == nullptr) return kInvalidArg;
  // Everything is read from the line before the first point is touched, so a line that fails here
  // leaves the points as they were.
  if (const int32_t answer = entity->GetPoint(0, &a); answer != kOk) return answer;
  if (const int32_t answer = entity->GetPoint(1, &b); answer != kOk) return answer;
  if (const int32_t answer = entity->GetID(&id); answer != kOk) return answer;
  const Trigal::T_LINE2D line(a, b);
  Node* node = nullptr;
  for (points->GetFirst(&node); node != nullptr; points->GetNext(node, &node)) {
    CADSnap2DPointRec& point = PointRecordOf(points, node);
    // Measured from the point as snapped so far: it moves on only to a line nearer than the last one.
    const long double d2 = Trigal::snapUtP2LinDist2(&point.SnapPt, &a, &b);
    // With tolerance 3 and a point at (0,0), the line x = 2 gives 4, below 9 and 10, and moves it
    // to (2,0); the line y = 1 then gives 1, below 4, and moves it to (2,1). Met in the other
    // order, y = 1 takes the point with 1 and x = 2 is refused with 4, so the drawing's order
    // matters. ProjectPoint stands last because it moves the point.
    if (!(d2 < t2) || !(d2 < point.Dist2) || !line.ProjectPoint(point.SnapPt, 3)) continue;
    point.Dist2 = static_cast<double>(d2);
    point.XLineID = id;
  }
  return kOk;
}

int32_t ICADStdEntitySnapperImp::InternalSnap2DPointsToXLineIntersections(ICADDrawing* drawing,
                                                                          Contara::IRecList* points,
                                                                          double t2) {
  if (drawing == nullptr || points == nullptr) return kInvalidArg;
  // The point records keep only the line's ID, so its two points are fetched anew. A line that is
  // not found, unreadable points or coincident ones give false, and the pair is skipped.
  const auto lineOf = [&](CADEntityRuntimeID_Dummy* id, Trigal::T_LINE2D& line) {
    ICADEntity* found = nullptr;
    if (drawing->GetEntityByID(id, &found) != kOk) return false;
    const auto entity = Fundal::TRefPtr<ICADEntity>::Adopt(found);
    T_POINT2D a{}, b{};
    return entity->GetPoint(0, &a) == kOk && entity->GetPoint(1, &b) == kOk && line.From2P(a, b);
  };
  Node* node = nullptr;
  Node* next = nullptr;
  for (points->GetFirst(&node); node != nullptr; node = next) {
    // Fetched before any `continue`, because the loop steps on to `next`. The list is taken as an
    // open chain: each point is paired with the one after it, the last not with the first.
    points->GetNext(node, &next);
    if (next == nullptr) break;
    CADSnap2DPointRec& first = PointRecordOf(points, node);
    CADSnap2DPointRec& second = PointRecordOf(points, next);
    if (first.XLineID == nullptr || second.XLineID == nullptr || first.XLineID == second.XLineID) continue;
    Trigal::T_LINE2D firstLine, secondLine;
    T_POINT2D crossing{};
    if (!lineOf(first.XLineID, firstLine) || !lineOf(second.XLineID, secondLine) ||
        firstLine.Intersect(secondLine, &crossing) != 0)
      continue;
    // Measured from the original Pt, not from SnapPt, so a point taken to a crossing is within the
    // tolerance of where it began. With tolerance 3 and a crossing at (2,1), a point given at
    // (2.5,1.5) is taken (0.5 < 9) and one at (8,1) keeps its snap (36).
    if (Distance2(crossing, first.Pt) < t2) first.SnapPt = crossing;
    if (Distance2(crossing, second.Pt) < t2) second.SnapPt = crossing;
  }
  return kOk;
}

int32_t ICADStdEntitySnapperImp::InternalSnap2DPointsToXLinePurgeDupesPts(Contara::IRecList* points, double) {
  if (points == nullptr) return kInvalidArg;
  Node* p = nullptr;
  const int32_t answer = points->GetFirst(&p);
  while (p != nullptr) {
    Node* q = nullptr;
    points->GetNext(p, &q);
    if (q == nullptr) break;
    const CADSnap2DPointRec& first = PointRecordOf(points, p);
    const CADSnap2DPointRec& second = PointRecordOf(points, q);
    // Neighbours in the list are compared, by the fixed kSamePoint2 (about 0.003 apart) and not by
    // the tolerance.
    if (!(Distance2(first.SnapPt, second.SnapPt) < kSamePoint2)) {
      p = q;
      continue;
    }
    // The point with the larger Dist2 goes; on a tie the second does. The node to go on with is
    // fetched before the removal, while the links can still be followed.
    if (first.Dist2 > second.Dist2) {
      points->RemoveNode(p, 1);
      p = q;
    } else {
      Node* after = nullptr;
      points->GetNext(q, &after);
      points->RemoveNode(q, 1);
      p = after;
    }
  }
  return answer;
}

} // namespace Planora
