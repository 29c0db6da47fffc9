// The edges a segment crosses (by scanning the list or by walking through the triangles), the
// polygons on the two sides of a segment, and the edges around a point.
#include "Contara/IPtrListImp.h"
#include "Contara/IRecListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Trigal/TrxVect2D.h"
#include "Trimesa/ITINEdgeListImp.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINHeldLists.h"
#include "Trimesa/TINLists.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Trimesa {

using Contara::IPtrList;
using Contara::IRecList;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

bool EndsAt(const TTINCoreEdgeData& edge, const void* point) {
  return edge.pts[0] == point || edge.pts[1] == point;
}

// The triangle on the other side of an edge from `trg`; null on the hull.
void* OtherSide(const TTINCoreEdgeData& edge, const void* trg) {
  // `trg` must be one of the edge's two triangles; for any other the answer is simply side 0.
  return edge.trgs[0] == trg ? edge.trgs[1] : edge.trgs[0];
}

// Where two lines in normalised implicit form meet (Cramer's rule); the first line's foot of the
// origin when they are parallel, which crossing lines are not.
void LinesMeet(const Trigal::T_LINE2D& l1, const Trigal::T_LINE2D& l2, long double& x, long double& y) {
  // For x = 2 as (1, 0, -2) and y = 3 as (0, 1, -3) the determinant is 1 and the formulas below
  // give x = 2 and y = 3.
  const long double det = l1.a * l2.b - l2.a * l1.b;
  if (det == 0.0L) {
    x = -l1.a * l1.c;
    y = -l1.b * l1.c;
    return;
  }
  x = (l2.c * l1.b - l1.c * l2.b) / det;
  y = (l1.c * l2.a - l2.c * l1.a) / det;
}

} // namespace

// -- Sorting and handing out ---------------------------------------------------------------

namespace {

// Crossed edges ordered by the squared distance from `a` to where each edge's line meets the line
// a-b, nearest first; ties keep their order.
void SortAlong(const ITINEdgeListImp& edges, const T_POINT2D& a, const T_POINT2D& b,
               std::vector<void*>& crossed) {
  const Trigal::T_LINE2D segment(a, b);
  std::vector<std::pair<long double, void*>> keyed;
  keyed.reserve(crossed.size());
  for (void* e : crossed) {
    const TTINCoreEdgeData& edge = *edges.Core(e);
    const Trigal::T_LINE2D line(edges.Position(edge.pts[0]), edges.Position(edge.pts[1]));
    long double x, y;
    LinesMeet(segment, line, x, y);
    // The squared distance has no direction, which is enough because proper crossings all lie
    // ahead of `a`. On a segment from (0,0) to (10,0), crossings at x = 7 and x = 2 get the keys
    // 49 and 4, so the second edge moves to the front.
    const long double dx = x - a.x, dy = y - a.y;
    keyed.emplace_back(dx * dx + dy * dy, e);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& l, const auto& r) { return l.first < r.first; });
  for (size_t i = 0; i < keyed.size(); ++i) crossed[i] = keyed[i].second;
}

// A new pointer list of the handles, or kOutOfMemory / the list's code with *out null.
int32_t HandOut(const std::vector<void*>& handles, IPtrList** out) {
  // The new list stays owned here until every append has succeeded, so an early return frees it.
  // `*out` is written only on success and callers null it beforehand. No handles give an empty
  // list, not a null one.
  Fundal::TOwnedPtr<IPtrList> list = NewPtrList();
  if (list == nullptr) return kOutOfMemory;
  for (void* h : handles) {
    const int32_t result = list->Append(h, nullptr);
    if (result != kOk) return result;
  }
  *out = list.release();
  return kOk;
}

} // namespace

// -- Scanning --------------------------------------------------------------------------------

int32_t ITINEdgeListImp::ScanCrossings(const T_POINT2D& a, const T_POINT2D& b, IPtrList** out,
                                       uint32_t* flags) {
  try {
    std::vector<void*> crossed;
    uint32_t orFlags = 0;
    for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
      T_POINT2D p, q;
      // An edge that shares an end with the segment does not cross it properly, so the edges
      // fanning out from the segment's own end points are not collected.
      if (EndPositions(h, p, q) && SegmentsCross(p, q, a, b) == kOk) {
        crossed.push_back(h);
        orFlags |= Core(h)->flags;
      }
    }
    SortAlong(*this, a, b, crossed);
    const int32_t result = HandOut(crossed, out);
    if (result == kOk && flags != nullptr) *flags = orFlags;
    return result;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Both outputs are reset before the arguments are checked, so a refused call still leaves a null
// list and zero flags.
int32_t ITINEdgeListImp::FindEdgesIntersecting2P(void* first, void* second, IPtrList** out, uint32_t* flags) {
  if (flags != nullptr) *flags = 0;
  if (out != nullptr) *out = nullptr;
  if (!store_.HasStorage() || !points_ || first == nullptr || second == nullptr || out == nullptr)
    return kInvalidArg;
  return ScanCrossings(Position(first), Position(second), out, flags);
}

// Works on bare positions, which need not belong to points of the list; z is ignored.
int32_t ITINEdgeListImp::FindEdgesIntersecting2PC(const Fundal::T_POINT3D* first,
                                                  const Fundal::T_POINT3D* second, IPtrList** out,
                                                  uint32_t* flags) {
  if (flags != nullptr) *flags = 0;
  if (out != nullptr) *out = nullptr;
  if (!store_.HasStorage() || !points_ || first == nullptr || second == nullptr || out == nullptr)
    return kInvalidArg;
  return ScanCrossings(T_POINT2D{first->x, first->y}, T_POINT2D{second->x, second->y}, out, flags);
}

// -- Walking ---------------------------------------------------------------------------------

int32_t ITINEdgeListImp::WalkSegment(const ITINTrgListImp& trgs, void* from, void* to, void* trg,
                                     TSegmentWalk& walk) const {
  // Works in two phases: turn around `from` until a triangle has a side the segment crosses, then
  // step over one crossed edge after another. On kOk, walk.trg is the last triangle and walk.stop
  // the vertex that ended the walk, either `to` or one lying on the segment, or null when that
  // triangle has neither. On kNo the edges gathered so far are of no use to the caller.
  const T_POINT2D a = Position(from), b = Position(to);
  const auto crosses = [&](void* e) {
    T_POINT2D p, q;
    return EndPositions(e, p, q) && SegmentsCross(p, q, a, b) == kOk;
  };
  // A vertex exactly on the open segment: the walk can neither cross it nor pass beside it.
  const auto onSegment = [&](void* v) {
    if (v == from || v == to) return false;
    const T_POINT2D p = Position(v);
    // Collinear first, then strictly between the ends: both dot products must be positive. For a =
    // (0,0) and b = (4,0), the point (2,0) gives 8 and 8 and counts, while (6,0) gives 24 and -8
    // and does not.
    return Trigal::PtOrientationSign(&a, &b, &p) == 0 &&
           (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y) > 0 &&
           (p.x - b.x) * (a.x - b.x) + (p.y - b.y) * (a.y - b.y) > 0;
  };
  const auto stopAt = [&](const TTINCoreTrgData& t) {
    // `to` is looked for first, so a triangle holding both it and a vertex on the segment reports
    // the real end.
    if (ITINTrgListImp::HasVertex(t, to)) return to;
    for (void* v : t.pts) {
      if (onSegment(v)) return v;
    }
    return static_cast<void*>(nullptr);
  };

  // Turning around `from` to the triangle whose far side the segment crosses. A fan that ends at the
  // hull is turned the other way from the start triangle.
  void* entry = nullptr;
  // `prev` keeps the turn from stepping back, and `firstStep` remembers which neighbour was tried
  // first, in case the turn has to restart in the other direction.
  void *prev = nullptr, *cur = trg, *firstStep = nullptr;
  bool reversed = false;
  // A point with n edges has at most n triangles around it, and the turn may run both ways, hence
  // the limit of twice the fan. With 6 edges the fan is 8, so steps 0 to 16 may run.
  const uint32_t fan = points_->Core(from)->edgeCount + 2;
  for (uint32_t step = 0; entry == nullptr; ++step) {
    if (step > 2 * fan) return kNo;  // a fan that does not close: broken topology
    const TTINCoreTrgData& t = *trgs.Core(cur);
    // When `from` is a vertex of this triangle, the two sides ending there touch the segment at
    // its end and cannot cross it properly, so only the far side can pass the test.
    for (void* e : t.edges) {
      if (e != nullptr && crosses(e)) entry = cur;
    }
    if (entry != nullptr) break;
    // Reached without any crossing, for instance when `from` and `to` are already joined by an
    // edge; the walk then succeeds with an empty list.
    if ((walk.stop = stopAt(t)) != nullptr) {
      walk.trg = cur;
      return kOk;
    }
    void* next = nullptr;
    for (void* e : t.edges) {
      const TTINCoreEdgeData* edge = Core(e);
      if (edge == nullptr || !EndsAt(*edge, from)) continue;
      for (void* n : edge->trgs) {
        if (next == nullptr && n != nullptr && n != cur && n != prev) next = n;
      }
      if (next != nullptr) break;
    }
    if (cur == trg && firstStep == nullptr) firstStep = next;
    // The hull was reached. One restart from the first triangle is allowed; setting `prev` to the
    // neighbour tried before forces the turn through the other side. With no neighbour at all, or
    // after both directions, there is no way in.
    if (next == nullptr) {
      if (reversed || firstStep == nullptr || cur == trg) return kNo;
      reversed = true;
      prev = firstStep;
      cur = trg;
      continue;
    }
    if (next == trg) return kNo;  // round the point without an entry
    prev = cur;
    cur = next;
  }

  // Crossing edge after edge.
  void* crossedEdge = nullptr;
  // A straight segment passes through a triangle at most once, so more steps than there are
  // triangles mean that the links run in a circle.
  const uint32_t limit = trgs.Store().Count();
  for (uint32_t step = 0;; ++step) {
    if (step > limit) return kNo;
    const TTINCoreTrgData& t = *trgs.Core(cur);
    void* next = nullptr;
    for (void* e : t.edges) {
      // The edge just stepped over also crosses the segment and must be skipped, or the walk would
      // go straight back through it.
      if (e == nullptr || e == crossedEdge || !crosses(e)) continue;
      walk.crossed.push_back(e);
      walk.flags |= Core(e)->flags;
      crossedEdge = e;
      if ((next = OtherSide(*Core(e), cur)) == nullptr) return kNo;  // off the hull
      break;
    }
    // No other side is crossed, so the segment ends in this triangle or runs into one of its
    // vertices; stopAt tells which.
    if (next == nullptr) {
      walk.stop = stopAt(t);
      walk.trg = cur;
      return kOk;
    }
    cur = next;
  }
}

int32_t ITINEdgeListImp::FindEdgesIntersecting2PEx(void* first, void* second, ITINTrgList* trgs,
                                                   void* startAtFirst, void* startAtSecond, IPtrList** out,
                                                   uint32_t* flags) {
  if (flags != nullptr) *flags = 0;
  if (out != nullptr) *out = nullptr;
  ITINTrgListImp* own = OwnImp<ITINTrgListImp>(trgs);
  if (!store_.HasStorage() || !points_ || first == nullptr || second == nullptr || out == nullptr ||
      own == nullptr)
    return kInvalidArg;
  void *from = first, *to = second, *start = startAtFirst;
  if (start == nullptr && startAtSecond != nullptr) {
    // Only the walk changes direction; `first` and `second` keep their meaning for the sort below.
    std::swap(from, to);
    start = startAtSecond;
  }
  if (start == nullptr) {
    TTINTrgsFindTrgResult found{};
    found.size = sizeof found;
    const auto usable = [&] { return (found.flags & (kTINFindNotFound | kTINFindOnEdge)) == 0; };
    // Whatever goes wrong with locating the first point, an error code included, leads to a try at
    // the second; only a failure there is returned.
    if (own->FindTrgByPtHandle(first, &found) != kOk || !usable()) {
      const int32_t result = own->FindTrgByPtHandle(second, &found);
      if (result != kOk && result != kNo) return result;
      if (!usable()) return kOk;
      std::swap(from, to);
    }
    start = found.hTrg;
  }
  try {
    TSegmentWalk walk;
    if (WalkSegment(*own, from, to, start, walk) != kOk) return kNo;
    // A walk begun at the second point collects its edges in reverse, so they are always sorted by
    // distance from the first.
    SortAlong(*this, Position(first), Position(second), walk.crossed);
    const int32_t result = HandOut(walk.crossed, out);
    if (result == kOk && flags != nullptr) *flags = walk.flags;
    return result;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// -- The polygons beside a segment -------------------------------------------------------------

namespace {

TTINComposedPtData Composed(void* point, void* edge, uint8_t flags) {
  TTINComposedPtData record{};
  record.size = sizeof record;
  record.hPt = point;
  record.hEdge = edge;
  record.flags = flags;
  return record;
}

// Refers to the record inside the list, so writes through it change the list itself.
TTINComposedPtData& At(IRecList* list, Contara::TRecListNodeType_Dummy* node) {
  void* record = nullptr;
  list->GetDataEx(node, &record);
  return *static_cast<TTINComposedPtData*>(record);
}

// Links the records of one list naming the same point in list order, then marks the records of
// other points between the first and the last record of a repeated point.
void LinkComposed(IRecList* list) {
  using Node = Contara::TRecListNodeType_Dummy;
  std::vector<Node*> nodes;
  Node* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    // Old links and loop marks are wiped first, because records copied from a side list bring
    // their marks along.
    TTINComposedPtData& r = At(list, node);
    r.next = r.prev = nullptr;
    r.flags &= static_cast<uint8_t>(~kTINComposedInLoop);
    nodes.push_back(node);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    TTINComposedPtData& head = At(list, nodes[i]);
    // A record that already has a link belongs to a chain started by an earlier one. For the
    // points P Q P R P, record 0 is linked to 2 and 2 to 4, and the later P records are passed
    // over as starts.
    if (head.next != nullptr || head.prev != nullptr) continue;
    Node* last = nodes[i];
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      TTINComposedPtData& r = At(list, nodes[j]);
      if (r.hPt != head.hPt) continue;
      At(list, last).next = nodes[j];
      r.prev = last;
      last = nodes[j];
    }
  }
  // Only the outermost repeated point is tracked at a time. In S P Q R Q P T the first P opens the
  // loop, Q R Q are marked although Q repeats too, and the last P, having no next record, closes
  // it; S and T stay unmarked.
  const void* loopPoint = nullptr;
  for (Node* n : nodes) {
    TTINComposedPtData& r = At(list, n);
    if (loopPoint == nullptr) {
      if (r.next != nullptr) loopPoint = r.hPt;
    } else if (r.hPt == loopPoint) {
      if (r.next == nullptr) loopPoint = nullptr;
    } else {
      r.flags |= kTINComposedInLoop;
    }
  }
}

// Appends a copy of every record of `from` with its links cleared.
int32_t AppendUnlinked(IRecList* to, IRecList* from) {
  if (from == nullptr) return kOk;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  for (from->GetFirst(&node); node != nullptr; from->GetNext(node, &node)) {
    TTINComposedPtData r = At(from, node);
    // The links are nodes of the source list and would tie the two lists together if they were
    // copied.
    r.next = r.prev = nullptr;
    const int32_t result = to->Append(&r, nullptr);
    if (result != kOk) return result;
  }
  return kOk;
}

} // namespace

int32_t ITINEdgeListImp::ComposePolysFromEdges(IPtrList* crossed, void* first, void* second, IRecList** left,
                                               IRecList** right, IRecList** both) {
  for (IRecList** out : {left, right, both}) {
    if (out != nullptr) *out = nullptr;
  }
  if (!points_ || !store_.HasStorage() || crossed == nullptr || first == nullptr || second == nullptr ||
      (left == nullptr && right == nullptr && both == nullptr))
    return kInvalidArg;
  try {
    const T_POINT2D a = Position(first), b = Position(second);
    Fundal::TOwnedPtr<IRecList> lefts, rights, all;
    // The combined outline is assembled from both side lists, so asking for `both` alone still
    // builds the two; they are freed on return.
    if (left != nullptr || both != nullptr) lefts = NewRecList(sizeof(TTINComposedPtData));
    if (right != nullptr || both != nullptr) rights = NewRecList(sizeof(TTINComposedPtData));
    if ((left != nullptr || both != nullptr) && lefts == nullptr) return kOutOfMemory;
    if ((right != nullptr || both != nullptr) && rights == nullptr) return kOutOfMemory;
    int32_t result = kOk;
    IPtrList::Node* node = nullptr;
    for (crossed->GetFirst(&node); node != nullptr && result == kOk; crossed->GetNext(node, &node)) {
      void* e = nullptr;
      crossed->GetDataEx(node, &e);
      const TTINCoreEdgeData* edge = Core(e);
      if (edge == nullptr) return kInvalidArg;
      for (void* p : edge->pts) {
        const T_POINT2D q = Position(p);
        // A properly crossed edge has one end on each side. With a = (0,0) and b = (10,0), the
        // edge from (3,2) to (3,-1) puts its first end in the left list and its second in the
        // right. A vertex shared by several crossed edges is recorded once for each.
        IRecList* side = Trigal::PtOrientationSign(&a, &b, &q) > 0 ? lefts.get() : rights.get();
        if (side == nullptr || result != kOk) continue;
        const TTINComposedPtData record = Composed(p, e, 0);
        result = side->Append(&record, nullptr);
      }
    }
    if (result != kOk) return result;
    if (lefts) LinkComposed(lefts.get());
    if (rights) LinkComposed(rights.get());
    const TTINComposedPtData head = Composed(first, nullptr, kTINComposedFirst);
    const TTINComposedPtData tail = Composed(second, nullptr, kTINComposedLast);
    if (both != nullptr) {
      all = NewRecList(sizeof(TTINComposedPtData));
      if (all == nullptr) return kOutOfMemory;
      if ((result = all->Append(&head, nullptr)) != kOk ||
          (result = AppendUnlinked(all.get(), lefts.get())) != kOk ||
          (result = all->Append(&tail, nullptr)) != kOk ||
          (result = AppendUnlinked(all.get(), rights.get())) != kOk)
        return result;
      LinkComposed(all.get());
    }
    // The end points are added only after the side lists were linked and copied into the combined
    // one, which would otherwise contain them more than once.
    for (IRecList* side : {lefts.get(), rights.get()}) {
      if (side == nullptr) continue;
      if ((result = side->Prepend(&head, nullptr)) != kOk || (result = side->Append(&tail, nullptr)) != kOk)
        return result;
    }
    // Nothing can fail from here on, so the outputs are set together or not at all.
    if (left != nullptr) *left = lefts.release();
    if (right != nullptr) *right = rights.release();
    if (both != nullptr) *both = all.release();
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// -- The edges around a point -------------------------------------------------------------------

int32_t ITINEdgeListImp::GetEdgesSharingSamePt(void* point, void* startEdge, ITINTrgList* trgs,
                                               uint32_t maximum, void** edges, uint32_t* count) {
  if (count != nullptr) *count = 0;
  ITINTrgListImp* own = OwnImp<ITINTrgListImp>(trgs);
  if (point == nullptr || startEdge == nullptr || own == nullptr || edges == nullptr || count == nullptr ||
      maximum == 0 || !points_ || !store_.HasStorage())
    return kInvalidArg;
  const TTINCoreEdgeData& start = *Core(startEdge);
  if (!EndsAt(start, point)) return kInvalidArg;
  edges[(*count)++] = startEdge;
  // Two walkers turn around the point from the start edge, one into each of its triangles.
  struct TWalker {
    void* edge;
    void* trg;
    bool moved;
  } w[2] = {{startEdge, start.trgs[0], false}, {startEdge, start.trgs[1], false}};
  // Every edge at the point is met once per way: more rounds mean broken topology.
  const uint32_t rounds = 2 * points_->Core(point)->edgeCount;
  for (uint32_t round = 0; round < rounds && *count < maximum; ++round) {
    // Both edges are noted before either walker moves, so the second walker is not kept off the
    // edge the first has just reached; landing on the same edge is how they meet.
    void* const current[2] = {w[0].edge, w[1].edge};
    for (TWalker& walker : w) {
      walker.moved = false;
      if (walker.trg == nullptr) continue;
      void* found = nullptr;
      for (void* e : own->Core(walker.trg)->edges) {
        const TTINCoreEdgeData* edge = Core(e);
        if (found == nullptr && edge != nullptr && e != current[0] && e != current[1] && EndsAt(*edge, point))
          found = e;
      }
      walker.moved = found != nullptr;
      walker.trg = found != nullptr ? OtherSide(*Core(found), walker.trg) : nullptr;
      // A walker that finds no further edge falls back to the start edge with a null triangle and
      // stays there.
      walker.edge = found != nullptr ? found : startEdge;
    }
    if (w[0].moved && w[0].edge != startEdge && *count < maximum) edges[(*count)++] = w[0].edge;
    // With four edges A, B, C, D around the point and A as start, round one adds B and D; in round
    // two both walkers reach C, which is added once, and the equal edges end the loop.
    if (w[1].moved && w[1].edge != w[0].edge && *count < maximum) edges[(*count)++] = w[1].edge;
    if (w[0].edge == w[1].edge || (!w[0].moved && !w[1].moved)) break;
  }
  return kOk;
}

} // namespace Trimesa
