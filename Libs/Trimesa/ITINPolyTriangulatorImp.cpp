/*
 * Cuts a held polygon into triangles on a private copy and pushes each one into the held triangle
 * list. Execute makes the copy, turns it clockwise and passes it to CutEars, which loops over
 * three steps: Get3Points picks three neighbouring vertices, CheckIsGoodTrg judges them, and
 * AddThisTrg forces them into the TIN. Once an ear is forced, its middle vertex leaves the copy,
 * so the loop shrinks towards two vertices. Point list, triangle list and polygon must all be set
 * before Execute, and the polygon's handles must belong to that point list.
 */
#include "Trimesa/ITINPolyTriangulatorImp.h"

#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Trimesa/ITINEdgeList.h"
#include "Trimesa/TINHeldLists.h"
#include "Trimesa/TINLists.h"
#include "Trimesa/TINPolygons.h"
#include "Trimesa/TINRandom.h"

#include <algorithm>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

// Rounds that start again at position 0 before the cutting gives up (no ear can be found).
constexpr uint32_t kMaxRounds = 10000;

// Compares handles, not coordinates: two points at the same place with different handles count as
// different.
bool IsEarPoint(void* const* ear, const void* p) { return p == ear[0] || p == ear[1] || p == ear[2]; }

// The size word has to be set before GetTrg is called. The rest starts as zero, so a record that
// is not filled in holds null points.
TTINTrgData TrgRecord(ITINTrgList* trgs, void* trg) {
  TTINTrgData record{};
  record.size = sizeof record;
  trgs->GetTrg(trg, &record);
  return record;
}

// Three means the triangle is the ear itself, whatever vertex it starts with. A neighbour across
// one side shares only two.
int SharedEarPoints(const TTINTrgData& t, void* const* ear) {
  return int(IsEarPoint(ear, t.pts[0])) + int(IsEarPoint(ear, t.pts[1])) + int(IsEarPoint(ear, t.pts[2]));
}

} // namespace

const char* const ITINPolyTriangulatorImp::ClassID = "ITINPolyTriangulatorImp";

ITINPolyTriangulatorImp::ITINPolyTriangulatorImp() = default;

ITINPolyTriangulatorImp::~ITINPolyTriangulatorImp() {
  SetPoints(nullptr);
  SetTriangles(nullptr);
  SetPoly(nullptr);
}

// The class is recognised by the address of the static ClassID, not by its text, so an equal
// string stored elsewhere does not match.
void* ITINPolyTriangulatorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINPolyTriangulator*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Configuration -------------------------------------------------------------------------------

int32_t ITINPolyTriangulatorImp::GetPoints(ITINPoints** out) { return lists_.GetPoints(out); }

int32_t ITINPolyTriangulatorImp::SetPoints(ITINPoints* points) { return lists_.SetPoints(points); }

int32_t ITINPolyTriangulatorImp::GetTriangles(ITINTrgList** out) { return lists_.GetTriangles(out); }

int32_t ITINPolyTriangulatorImp::SetTriangles(ITINTrgList* trgs) { return lists_.SetTriangles(trgs); }

int32_t ITINPolyTriangulatorImp::GetPoly(IPtrList** out) {
  return Fundal::HandOutHeld<IPtrList>(polygon_.get(), out);
}

int32_t ITINPolyTriangulatorImp::SetPoly(IPtrList* polygon) {
  polygon_ = Fundal::TRefPtr<IPtrList>(polygon);
  return kOk;
}

// -- Steps ------------------------------------------------------------------------------------------

int32_t ITINPolyTriangulatorImp::ClonePoly(IPtrList* polygon, IPtrList** copy) {
  return ClonePolygon(polygon, copy);
}

int32_t ITINPolyTriangulatorImp::CheckPolyOrder(IPtrList* polygon, uint32_t* order) {
  if (polygon == nullptr) return kInvalidArg;
  return PolygonOrder(lists_.points.get(), polygon, order);
}

// Positions wrap around the implicit closing side: with 5 vertices and start 4 the ear is 4, 0, 1.
// With fewer than three vertices handles would repeat, which CutEars avoids by stopping at two.
int32_t ITINPolyTriangulatorImp::Get3Points(IPtrList* polygon, uint32_t start, void** ear) {
  if (ear == nullptr) return kInvalidArg;
  std::fill(ear, ear + 3, nullptr);
  uint32_t count = 0;
  if (polygon == nullptr || polygon->GetCount(&count) != kOk || count == 0) return kInvalidArg;
  for (uint32_t k = 0; k < 3; ++k) {
    const int32_t result = polygon->GetData((start + k) % count, &ear[k]);
    if (result != kOk) {
      std::fill(ear, ear + 3, nullptr);
      return result;
    }
  }
  return kOk;
}

int32_t ITINPolyTriangulatorImp::CheckPtInsideTrg(void* point, void* const* ear) {
  return PointInsideEar(lists_.points.get(), point, ear);
}

int32_t ITINPolyTriangulatorImp::CheckAnyPtInsideTrgCB(void* vertex, void* user,
                                                       Contara::TPtrListNodeType_Dummy* node) {
  return VisitVertexAgainstEar(vertex, user, node);
}

// The turn is tested first because it needs only the three points, while the second test visits
// the whole polygon. A value of zero or more is refused, so three points on one line never form an
// ear. This works only on a clockwise polygon, which Execute sees to.
int32_t ITINPolyTriangulatorImp::CheckIsGoodTrg(IPtrList* polygon, void* const* ear) {
  if (ear == nullptr || polygon == nullptr || !lists_.points) return kInvalidArg;
  TTINPointData p[3];
  for (TTINPointData& record : p) record.size = sizeof record;
  const int32_t result = lists_.points->Get3Points(ear, p);
  if (result != kOk) return result;
  if (TurnValue(T_POINT2D{p[0].x, p[0].y}, T_POINT2D{p[1].x, p[1].y}, T_POINT2D{p[2].x, p[2].y}) >= 0)
    return kNo;
  return NoVertexInsideEar(lists_.points.get(), polygon, ear);
}

// -- Forcing one ear -----------------------------------------------------------------------------------

int32_t ITINPolyTriangulatorImp::AddThisTrg(void* const* ear, IPtrList* ears) {
  if (ear == nullptr) return kInvalidArg;
  if (!lists_.trgs) return kFailed;
  for (int k = 0; k < 3; ++k) {
    // All three points must be in the TIN before any side is forced between them. A kNo from here
    // is passed on and ends the whole run, unlike a kNo from a side below.
    const int32_t result = lists_.trgs->AddPointToTIN(ear[k], nullptr, nullptr, nullptr);
    if (result != kOk) return result;
  }
  // The three sides become constraint edges; a side that cannot be forced (it would cross one)
  // leaves the ear unformed.
  void* sides[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 3; ++k) {
    const int32_t result = lists_.trgs->ApplyConstraint2P(ear[k], ear[(k + 1) % 3], &sides[k], nullptr);
    // Not a failure for the caller: CutEars still drops the middle vertex and goes on. Sides
    // forced before this one stay constraints.
    if (result == kNo) return kOk;
    if (result != kOk) return result;
  }
  ITINEdgeList* edgeList = nullptr;
  lists_.trgs->GetEdges(&edgeList);
  // Adopt takes over the reference GetEdges handed out, so it is released on every return below.
  const Fundal::TRefPtr<ITINEdgeList> edges = Fundal::TRefPtr<ITINEdgeList>::Adopt(edgeList);
  TTINEdgeData side{};
  side.size = sizeof side;
  // One side is enough to find the ear: if its triangle exists, it borders all three sides and so
  // is one of the at most two triangles at side 0.
  if (!edges || sides[0] == nullptr || edges->GetEdge(sides[0], &side) != kOk) return kOk;
  for (int k = 0; k < 2; ++k) {
    void* const t = side.trgs[k];
    if (t != nullptr && SharedEarPoints(TrgRecord(lists_.trgs.get(), t), ear) == 3)
      return ears != nullptr ? ears->Append(t, nullptr) : kOk;
  }
  return kOk;
}

// -- Ear cutting ------------------------------------------------------------------------------------------

int32_t ITINPolyTriangulatorImp::CutEars(IPtrList* copy, IPtrList* ears) {
  SeedTINRandomFromHook();
  uint32_t position = 0, rounds = 0, count = 0;
  int32_t result = kOk;
  // Each ear removes one vertex, so n vertices give n - 2 ears: 5 vertices are cut at counts 5, 4
  // and 3.
  while (copy->GetCount(&count) == kOk && count > 2) {
    void* ear[3];
    if ((result = Get3Points(copy, position, ear)) != kOk) return result;
    if (CheckIsGoodTrg(copy, ear) != kOk) {
      position = (position + 1) % count;
    } else {
      if ((result = AddThisTrg(ear, ears)) != kOk) return result;
      // The middle vertex is the tip that the ear cuts off; its two neighbours become adjacent in
      // the copy. With 5 vertices and position 4 the ear is 4, 0, 1 and vertex 0 goes.
      Contara::TPtrListNodeType_Dummy* middle = nullptr;
      copy->Get((position + 1) % count, &middle);
      copy->RemoveNode(middle, 0);
      // The count was read before the removal, so count - 1 is the number of vertices now left.
      // Going on from a random place keeps the ears from all fanning out of one vertex.
      position = TINRandom(count - 1);
    }
    // Reaching 0 counts as a round whether the position wrapped there or was drawn at random.
    // Leaving this way still returns kOk.
    if (position == 0 && ++rounds >= kMaxRounds) break;
  }
  return result;
}

int32_t ITINPolyTriangulatorImp::Execute(IPtrList* ears) {
  if (!lists_.points || !lists_.trgs || !polygon_) return kFailed;
  uint32_t count = 0;
  int32_t result = polygon_->GetCount(&count);
  if (result != kOk) return result;
  if (count < 3) return kOk;
  IPtrList* copy = nullptr;
  if ((result = ClonePoly(polygon_.get(), &copy)) != kOk) return result;
  // Owns the copy from here on, so every return below frees it.
  const Fundal::TOwnedPtr<IPtrList> owned(copy);
  uint32_t order = kTINPolyUndecided;
  if ((result = CheckPolyOrder(copy, &order)) != kOk) return result;
  // Only the copy is reversed, so the client's polygon keeps its order. An undecided order is left
  // as it is.
  if (order == kTINPolyCounterClockwise) copy->Reverse();
  return CutEars(copy, ears);
}

} // namespace Trimesa
