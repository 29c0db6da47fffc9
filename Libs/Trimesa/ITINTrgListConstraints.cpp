// Constraint edges: forcing a segment between two points into the triangulation, and a polyline or
// polygon segment by segment.
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPolyTriangulator.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINLists.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Trimesa {

using Contara::IPtrList;
using Contara::IRecList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Polyline points closer than this (squared) make no segment.
constexpr double kShortSegmentSquared = 1e-10;
// How many edges around an end point the search for an existing edge looks at.
constexpr uint32_t kFanOfVertex = 64;
constexpr uint32_t kFanOfNewPoint = 32;

TTINAddPtToTINInfo NewInfo() {
  TTINAddPtToTINInfo info{};
  info.size = sizeof info;
  return info;
}

bool OnVertex(const TTINAddPtToTINInfo& info) { return (info.flags & kTINAddPtOnVertex) != 0; }

using TResultList = Fundal::TOwnedPtr<IRecList>;

} // namespace

void* ITINTrgListImp::EdgeInFan(void* point, void* trg, void* h, void* l, uint32_t maximum) {
  const TTINCoreTrgData* t = Core(trg);
  if (t == nullptr) return nullptr;
  void* start = nullptr;
  for (void* e : t->edges) {
    const TTINCoreEdgeData* edge = edges_->Core(e);
    if (start == nullptr && edge != nullptr && (edge->pts[0] == point || edge->pts[1] == point)) start = e;
  }
  if (start == nullptr) return nullptr;
  std::vector<void*> fan(maximum);
  uint32_t count = 0;
  if (edges_->GetEdgesSharingSamePt(point, start, this, maximum, fan.data(), &count) != kOk) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const TTINCoreEdgeData& edge = *edges_->Core(fan[i]);
    if ((edge.pts[0] == h && edge.pts[1] == l) || (edge.pts[0] == l && edge.pts[1] == h)) return fan[i];
  }
  return nullptr;
}

// -- One side polygon -----------------------------------------------------------------------------

namespace {

// Ear-clips one side outline: a record whose point came earlier is skipped, a record inside a loop
// names a point the replacement leaves without triangles (handed to `dropped`). `result` gets the
// triangulator's list whatever it answers.
int32_t TriangulateSide(ITINPointsImp& points, IRecList* side, unsigned order, IPtrList* dropped,
                        TResultList& result) {
  Trigal::TPolyTriangulator triangulator;
  int32_t code = kOk;
  Contara::ForEachRecord<TTINComposedPtData>(side, [&](const TTINComposedPtData& r) {
    if (code != kOk || r.prev != nullptr) return;
    if ((r.flags & kTINComposedInLoop) != 0) {
      if (dropped != nullptr) code = dropped->Append(r.hPt, nullptr);
      return;
    }
    const TTINCorePointData& p = *points.Core(r.hPt);
    code = triangulator.AddPt(Trigal::TPolyTriangulatorPt{reinterpret_cast<uintptr_t>(r.hPt), {p.x, p.y}},
                              nullptr);
  });
  if (code != kOk) return code;
  IRecList* triangles = nullptr;
  code = triangulator.Execute(&triangles, order);
  result.reset(triangles);
  return code;
}

} // namespace

int32_t ITINTrgListImp::RetriangulateAcross(IPtrList* crossed, void* h, void* l, IPtrList* dropped,
                                            IPtrList* work, void** edge, bool* retry) {
  *retry = false;
  IRecList *left = nullptr, *right = nullptr;
  int32_t result = edges_->ComposePolysFromEdges(crossed, h, l, &left, &right, nullptr);
  if (result != kOk) return result;
  const TResultList lefts(left), rights(right);
  TResultList sides[2];
  for (int k = 0; k < 2; ++k) {
    result = TriangulateSide(
        *points_.get(), k == 0 ? lefts.get() : rights.get(),
        k == 0 ? Trigal::TPolyTriangulator::kOrderAsGiven : Trigal::TPolyTriangulator::kOrderReversed,
        dropped, sides[k]);
    if (result != kOk) {
      *retry = sides[k] != nullptr;
      return result;
    }
  }
  IPtrList* boundary = nullptr;
  if ((result = RemoveTrgsByEdges(crossed, &boundary)) != kOk) return result;
  const Fundal::TOwnedPtr<IPtrList> outline(boundary);
  int32_t failure = kOk;
  for (const TResultList& side : sides) {
    Contara::ForEachRecord<Trigal::TPolyTriangulatorTrg>(
        side.get(), [&](const Trigal::TPolyTriangulatorTrg& ear) {
          if (result != kOk) return;
          void* trg = nullptr;
          void* made[3];
          result =
              AddTrgBy3PEx(reinterpret_cast<void*>(ear.Id[0]), reinterpret_cast<void*>(ear.Id[1]),
                           reinterpret_cast<void*>(ear.Id[2]), &trg, outline.get(), /*noSearch=*/1, made);
          if (result == kOk) result = work->Append(trg, nullptr);
          for (void* e : made) {
            if (result == kOk && e != nullptr) result = outline->Append(e, nullptr);
          }
          if (result == kOk && *edge == nullptr) *edge = EdgeJoining(*Core(trg), h, l);
        });
    if (result != kOk && failure == kOk) failure = result;
    result = kOk;
  }
  return failure;
}

// -- One segment ----------------------------------------------------------------------------------

int32_t ITINTrgListImp::AppendTrianglesAround(void* point, IPtrList* list) {
  TTINTrgsFindTrgResult found{};
  found.size = sizeof found;
  int32_t result = FindTrgByPtHandle(point, &found);
  if (result != kOk || (found.flags & kTINFindOnVertex) == 0) return result == kNo ? kOk : result;
  // Both ways round the point from the triangle that holds it, up to the hull or back to the start.
  const uint32_t limit = 2 * points_->Core(point)->edgeCount + 2;
  bool closed = false;
  for (int way = 0; way < 2 && !closed && result == kOk; ++way) {
    void *trg = found.hTrg, *came = nullptr;
    for (uint32_t step = 0; trg != nullptr && step < limit && result == kOk; ++step) {
      if ((result = AppendOnce(list, trg)) != kOk) break;
      void* next = nullptr;
      int seen = 0;
      for (void* e : Core(trg)->edges) {
        const TTINCoreEdgeData& edge = *edges_->Core(e);
        if (edge.pts[0] != point && edge.pts[1] != point) continue;
        void* across = edge.trgs[0] == trg ? edge.trgs[1] : edge.trgs[0];
        if (across == nullptr || across == came) continue;
        if (seen++ == (came == nullptr ? way : 0)) next = across;
      }
      came = trg;
      closed = next == found.hTrg;
      trg = closed ? nullptr : next;
    }
  }
  return result;
}

int32_t ITINTrgListImp::ForceSegment(void* from, void* to, void** outEdge, IPtrList* dropped, int32_t retried,
                                     void** via) {
  *via = nullptr;
  TTINAddPtToTINInfo infoA = NewInfo(), infoB = NewInfo();
  void* made[8];
  int32_t result = AddTwoPointsToTIN(from, to, nullptr, made, &infoA, &infoB);
  if (result != kOk) return result;
  void* const h = infoA.hPt;
  void* const l = infoB.hPt;
  Fundal::TOwnedPtr<IPtrList> work = NewPtrList();
  if (work == nullptr) return kOutOfMemory;
  void* edge = nullptr;
  bool retry = false;
  if (h != l) {
    result = PlaceSegment(h, l, infoA, infoB, made, dropped, work.get(), &edge, &retry, via);
    if (retry && retried == 0) return ForceSegment(from, to, outEdge, dropped, /*retried=*/1, via);
  }
  if (result != kOk && result != kNo) return result;
  if (edge != nullptr) {
    edges_->Core(edge)->flags |= kTINConstraintEdge;
    if (outEdge != nullptr) *outEdge = edge;
  }
  // The insertions, the flip or the replacement left these triangles undecided: around the two
  // points, and the new ones.
  int32_t optimized = AppendTrianglesAround(h, work.get());
  if (optimized == kOk && l != h) optimized = AppendTrianglesAround(l, work.get());
  if (optimized == kOk) optimized = OptimizeTrgs(work.get());
  return result != kOk ? result : optimized;
}

int32_t ITINTrgListImp::PlaceSegment(void* h, void* l, const TTINAddPtToTINInfo& infoA,
                                     const TTINAddPtToTINInfo& infoB, void* const* made, IPtrList* dropped,
                                     IPtrList* work, void** edge, bool* retry, void** via) {
  const auto firstMadeWith = [&](const void* p) {
    for (int i = 0; i < 8; ++i) {
      if (made[i] != nullptr && HasVertex(*Core(made[i]), p)) return made[i];
    }
    return static_cast<void*>(nullptr);
  };
  // An edge h-l already there.
  if (OnVertex(infoA) || OnVertex(infoB)) {
    const TTINAddPtToTINInfo& info = OnVertex(infoA) ? infoA : infoB;
    *edge = EdgeInFan(info.hPt, info.hTrg, h, l, kFanOfVertex);
  } else {
    for (int i = 0; i < 8 && *edge == nullptr; ++i) {
      if (made[i] != nullptr) *edge = EdgeJoining(*Core(made[i]), h, l);
    }
    if (*edge == nullptr) *edge = EdgeInFan(h, firstMadeWith(h), h, l, kFanOfNewPoint);
  }
  if (*edge != nullptr) return kOk;

  void* const atH = OnVertex(infoA) ? infoA.hTrg : firstMadeWith(h);
  ITINEdgeListImp::TSegmentWalk walk;
  try {
    if (atH == nullptr || edges_->WalkSegment(*this, h, l, atH, walk) != kOk) return kNo;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if ((walk.flags & kTINConstraintEdge) != 0) return kNo;  // it would cross a constraint
  if (walk.stop != l) {
    // A vertex exactly on the segment: force the piece up to it (no vertex lies before it); the
    // caller goes on from there.
    if (walk.stop == nullptr) return kNo;
    void* beyond = nullptr;
    const int32_t result = ForceSegment(h, walk.stop, nullptr, dropped, /*retried=*/0, &beyond);
    if (result != kOk) return result;
    if (beyond != nullptr) return kNo;
    *via = walk.stop;
    return kOk;
  }
  if (walk.crossed.empty()) {
    *edge = EdgeJoining(*Core(walk.trg), h, l);
    return kOk;
  }
  if (walk.crossed.size() == 1) {
    // One crossed edge: its two triangles make a convex quadrilateral whose other diagonal is h-l.
    void* flipped[2];
    const int32_t result = SwapTriangles(walk.crossed[0], nullptr, flipped);
    if (result == kOk) GetTrgsCommonEdge(flipped[0], flipped[1], edge, nullptr);
    return result == kNo ? kOk : result;
  }
  Fundal::TOwnedPtr<IPtrList> crossed = NewPtrList();
  if (crossed == nullptr) return kOutOfMemory;
  for (void* e : walk.crossed) {
    const int32_t result = crossed->Append(e, nullptr);
    if (result != kOk) return result;
  }
  const int32_t result = RetriangulateAcross(crossed.get(), h, l, dropped, work, edge, retry);
  if (result != kOk) {
    // A side that could not be cut into ears: once more after optimising around the crossed edges.
    if (*retry) OptimizeTrgsByEdges(crossed.get());
    return result;
  }
  if (*edge == nullptr) edges_->FindEdgeWith2P(h, l, edge);
  return kOk;
}

// -- Interface ---------------------------------------------------------------------------------------

int32_t ITINTrgListImp::ApplyConstraint2P(void* a, void* b, void** edge, IPtrList* dropped) {
  return InternalApplyConstraint2P(a, b, edge, dropped, 0);
}

int32_t ITINTrgListImp::InternalApplyConstraint2P(void* a, void* b, void** edge, IPtrList* dropped,
                                                  int32_t retried) {
  if (edge != nullptr) *edge = nullptr;
  if (a == nullptr || b == nullptr) return kInvalidArg;
  if (!points_ || !edges_ || !store_.HasStorage()) return kFailed;
  // An excluded end, or one without a finite position, cannot be forced.
  const auto excluded = [&](void* p) {
    const TTINCorePointData& c = *points_->Core(p);
    return (c.flags & kTINPointExcluded) != 0 || !std::isfinite(c.x) || !std::isfinite(c.y);
  };
  if (excluded(a) || excluded(b)) return kNo;
  // Vertices lying exactly on the segment cut it into pieces, forced one after the other.
  for (void* from = a;;) {
    void* via = nullptr;
    const int32_t result = ForceSegment(from, b, edge, dropped, retried, &via);
    if (result != kOk || via == nullptr) return result;
    from = via;
  }
}

int32_t ITINTrgListImp::ApplyConstraintPoly(IPtrList* points, int32_t closed, IPtrList* dropped) {
  if (points == nullptr) return kInvalidArg;
  if (!points_) return kFailed;
  std::vector<void*> pts;
  try {
    ForEachPointer(points, [&](void* p) { pts.push_back(p); });
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  const size_t segments = closed != 0 ? pts.size() : (pts.empty() ? 0 : pts.size() - 1);
  for (size_t i = 0; i < segments; ++i) {
    void* const p = pts[i];
    void* const q = pts[(i + 1) % pts.size()];
    double squared = 0;
    if (p == q || points_->CalcPtsDist(p, q, &squared) != kOk || squared <= kShortSegmentSquared) continue;
    void* edge = nullptr;
    const int32_t result = ApplyConstraint2P(p, q, &edge, dropped);
    if (result == kNo) continue;
    if (result != kOk) return result;
    OptimizeTrgsByEdge(edge);
  }
  return kOk;
}

} // namespace Trimesa
