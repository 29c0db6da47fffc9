// Constraint edges: forcing a segment between two points into the triangulation, and a polyline or
// polygon segment by segment.
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINLists.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>
#include <vector>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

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

// -- Flipping the crossed edges away -----------------------------------------------------------------

int32_t ITINTrgListImp::FlipAcross(const std::vector<void*>& crossed, void* h, void* l, IPtrList* work,
                                   void** edge) {
  const auto xy = [&](void* p) { return T_POINT2D{points_->Core(p)->x, points_->Core(p)->y}; };
  const T_POINT2D a = xy(h), b = xy(l);
  const auto crossesSegment = [&](void* p, void* q) {
    return ITINEdgeListImp::SegmentsCross(xy(p), xy(q), a, b) == kOk;
  };
  try {
    // Some edge that crosses the segment always has a convex quadrilateral (Sloan), and its flip
    // removes a crossing or leaves one edge that crosses in its place: the queue empties, each flip
    // keeping a valid triangulation. The budget only guards against broken topology.
    std::deque<void*> queue(crossed.begin(), crossed.end());
    std::vector<void*> made;  // the live triangles the flips created
    uint64_t budget = 16 * uint64_t{queue.size() + 2} * (queue.size() + 2);
    int32_t answer = kOk;
    while (!queue.empty() && answer == kOk) {
      void* const e = queue.front();
      queue.pop_front();
      const TTINCoreEdgeData& core = *edges_->Core(e);
      void* const trgs[2] = {core.trgs[0], core.trgs[1]};
      void *o1 = nullptr, *o2 = nullptr;
      if (budget-- == 0 || trgs[0] == nullptr || trgs[1] == nullptr ||
          InternalGetEdgeOppositePt(*Core(trgs[0]), e, &o1) != kOk ||
          InternalGetEdgeOppositePt(*Core(trgs[1]), e, &o2) != kOk) {
        answer = kNo;
        break;
      }
      const T_POINT2D p1 = xy(o1), p2 = xy(o2), e1 = xy(core.pts[0]), e2 = xy(core.pts[1]);
      if (Trigal::PtOrientationSign(&p1, &p2, &e1) * Trigal::PtOrientationSign(&p1, &p2, &e2) >= 0) {
        queue.push_back(e);  // not convex yet: the flips of its neighbours will make it so
        continue;
      }
      void* flipped[2] = {nullptr, nullptr};
      if ((answer = SwapTrianglesEx(trgs[0], trgs[1], flipped)) != kOk) break;
      for (void* gone : trgs) made.erase(std::remove(made.begin(), made.end(), gone), made.end());
      made.insert(made.end(), flipped, flipped + 2);
      void* diagonal = nullptr;
      GetTrgsCommonEdge(flipped[0], flipped[1], &diagonal, nullptr);
      if (crossesSegment(o1, o2)) {
        queue.push_back(diagonal);
      } else if ((o1 == h && o2 == l) || (o1 == l && o2 == h)) {
        *edge = diagonal;
      }
    }
    // Also after a failure: what was flipped is valid and must become Delaunay again.
    for (void* t : made) {
      const int32_t result = work->Append(t, nullptr);
      if (result != kOk) return result;
    }
    return answer;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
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

int32_t ITINTrgListImp::ForceSegment(void* from, void* to, void** outEdge, void** via, std::vector<void*>& marked) {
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
  if (h != l) result = PlaceSegment(h, l, infoA, infoB, made, work.get(), &edge, via, marked);
  if (result != kOk && result != kNo) return result;
  if (edge != nullptr) {
    TTINCoreEdgeData& core = *edges_->Core(edge);
    if ((core.flags & kTINConstraintEdge) == 0) {
      try {
        marked.push_back(edge);
      } catch (const std::bad_alloc&) {
        return kOutOfMemory;
      }
      core.flags |= kTINConstraintEdge;
    }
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
                                     const TTINAddPtToTINInfo& infoB, void* const* made, IPtrList* work,
                                     void** edge, void** via, std::vector<void*>& marked) {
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
    const int32_t result = ForceSegment(h, walk.stop, nullptr, &beyond, marked);
    if (result != kOk) return result;
    if (beyond != nullptr) return kNo;
    *via = walk.stop;
    return kOk;
  }
  if (walk.crossed.empty()) {
    *edge = EdgeJoining(*Core(walk.trg), h, l);
    return kOk;
  }
  return FlipAcross(walk.crossed, h, l, work, edge);
}

// -- Interface ---------------------------------------------------------------------------------------

int32_t ITINTrgListImp::ApplyConstraint2P(void* a, void* b, void** edge, IPtrList* dropped) {
  return InternalApplyConstraint2P(a, b, edge, dropped, 0);
}

// The crossed edges are flipped away, which cannot fail on a valid triangulation: there is nothing to
// retry, and every vertex keeps its triangles, so none is dropped.
int32_t ITINTrgListImp::InternalApplyConstraint2P(void* a, void* b, void** edge, IPtrList* /*dropped*/,
                                                  int32_t /*retried*/) {
  if (edge != nullptr) *edge = nullptr;
  if (a == nullptr || b == nullptr) return kInvalidArg;
  if (!points_ || !edges_ || !store_.HasStorage()) return kFailed;
  // An excluded end, or one without a finite position, cannot be forced.
  const auto excluded = [&](void* p) {
    const TTINCorePointData& c = *points_->Core(p);
    return (c.flags & kTINPointExcluded) != 0 || !std::isfinite(c.x) || !std::isfinite(c.y);
  };
  if (excluded(a) || excluded(b)) return kNo;
  // Vertices lying exactly on the segment cut it into pieces, forced one after the other; a segment with
  // a piece that cannot be forced is skipped whole.
  std::vector<void*> marked;
  for (void* from = a;;) {
    void* via = nullptr;
    const int32_t result = ForceSegment(from, b, edge, &via, marked);
    if (result == kNo) return UnforcePieces(marked, edge);
    if (result != kOk || via == nullptr) return result;
    from = via;
  }
}

int32_t ITINTrgListImp::UnforcePieces(const std::vector<void*>& pieces, void** edge) {
  if (edge != nullptr) *edge = nullptr;
  if (pieces.empty()) return kNo;
  for (void* piece : pieces) edges_->Core(piece)->flags &= ~kTINConstraintEdge;
  Fundal::TOwnedPtr<IPtrList> trgs = NewPtrList();
  if (trgs == nullptr) return kOutOfMemory;
  for (void* piece : pieces) {
    for (void* trg : edges_->Core(piece)->trgs) {
      if (const int32_t result = AppendOnce(trgs.get(), trg); result != kOk) return result;
    }
  }
  const int32_t result = GrowAndOptimize(trgs.get());
  return result != kOk ? result : kNo;
}

int32_t ITINTrgListImp::ApplyConstraintPoly(IPtrList* points, int32_t closed, IPtrList* dropped) {
  return ForceConstraintPoly(points, closed != 0, dropped, nullptr);
}

int32_t ITINTrgListImp::ForceConstraintPoly(IPtrList* points, bool closed, IPtrList* dropped, uint32_t* skipped) {
  if (points == nullptr) return kInvalidArg;
  if (!points_) return kFailed;
  std::vector<void*> pts;
  try {
    ForEachPointer(points, [&](void* p) { pts.push_back(p); });
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  const size_t segments = closed ? pts.size() : (pts.empty() ? 0 : pts.size() - 1);
  for (size_t i = 0; i < segments; ++i) {
    void* const p = pts[i];
    void* const q = pts[(i + 1) % pts.size()];
    double squared = 0;
    if (p == q || points_->CalcPtsDist(p, q, &squared) != kOk || squared <= kShortSegmentSquared) continue;
    void* edge = nullptr;
    const int32_t result = ApplyConstraint2P(p, q, &edge, dropped);
    if (result == kNo && skipped != nullptr) ++*skipped;
    if (result == kNo) continue;
    if (result != kOk) return result;
    OptimizeTrgsByEdge(edge);
  }
  return kOk;
}

} // namespace Trimesa
