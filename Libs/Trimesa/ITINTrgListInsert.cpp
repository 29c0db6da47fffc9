// Point insertion by splitting, the edge flip, and the Delaunay optimisation over work lists.
//
// Work lists hold triangle handles; a destroyed triangle leaves every list this file touches before its
// node can be handed out again, so no list ever names a dead triangle.
#include "Contara/IPtrListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINLists.h"

#include <algorithm>
#include <new>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

// OptimizeQueued stops after this many passes even when triangles are still waiting. They stay in
// its queue, and the call still returns kOk.
constexpr int kMaxOptimizePasses = 99;
// The neighbourhood of an edge grows over at most this many triangles before it is optimised.
constexpr int kNeighbourhoodTriangles = 11;

// The caller states the size of its record inside the record. A smaller one than this code knows
// is refused before anything is written, since the writes would run past its end; an equal or
// larger one passes.
bool ShortInfo(const TTINAddPtToTINInfo* info) {
  return Fundal::DSStructSize(info) < sizeof(TTINAddPtToTINInfo);
}

// The arrays searched here may hold null entries, so a null triangle is answered with false before
// the search could match one of them.
bool Among(void* const* trgs, int count, const void* trg) {
  return trg != nullptr && std::find(trgs, trgs + count, trg) != trgs + count;
}

} // namespace

// -- Splits -----------------------------------------------------------------------------------

int32_t ITINTrgListImp::InternalAddPointInsideSplit(void* point, void* trg, void** out) {
  // Nothing here has tested where the point lies, so the split must not derive orientations from
  // it and hands 0 on to NewTrgFromEdges.
  return SplitInside(point, trg, out, /*knownInside=*/false);
}

// Replaces the triangle by three, each made of one old side and two spokes to the point. The
// spokes come first because they can still be taken back: until the old triangle is destroyed, a
// failure leaves the TIN as it was.
int32_t ITINTrgListImp::SplitInside(void* point, void* trg, void** out, bool knownInside) {
  std::fill(out, out + 3, nullptr);
  // A copy, because the corners are still compared after the triangle's own record has been
  // destroyed.
  const TTINCoreTrgData t = *Core(trg);
  void* spokes[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    const int32_t result =
        edges_->AddCore(TTINCoreEdgeData{{t.pts[i], point}, {nullptr, nullptr}, 0, 0}, &spokes[i], false);
    if (result != kOk) {
      // Spoke i was not made, so just those before it are taken back.
      for (int j = 0; j < i; ++j) edges_->DelEdge(spokes[j]);
      return result;
    }
  }
  // The stored edges need not follow the order of the points, so each side is found as the edge
  // that closes a triangle with two spokes. Afterwards sides[k] joins pts[k] and pts[(k + 1) % 3]:
  // spokes 1 and 0 give the side between points 0 and 1, spokes 2 and 0 the one between points 2
  // and 0.
  const int iEdges[3] = {InternalFindTrg3rdEdge(t.edges, spokes[1], spokes[0]),
                         InternalFindTrg3rdEdge(t.edges, spokes[2], spokes[1]),
                         InternalFindTrg3rdEdge(t.edges, spokes[2], spokes[0])};
  ORTIVEX_ASSERT(iEdges[0] != iEdges[1] && iEdges[0] != iEdges[2] && iEdges[1] != iEdges[2]);
  ORTIVEX_ASSERT(iEdges[0] >= 0 && iEdges[1] >= 0 && iEdges[2] >= 0);
  void* const sides[3] = {t.edges[iEdges[0]], t.edges[iEdges[1]], t.edges[iEdges[2]]};
  // The three sides are passed along because the new triangles are built on them and they have to
  // outlast the old one. It must go first: an edge has room for two triangles, and the old one
  // still occupies a place on every side.
  const int32_t result = InternalDestroyTriangle(trg, sides, nullptr);
  if (result != kOk) {
    for (void* spoke : spokes) edges_->DelEdge(spoke);
    return result;
  }
  void* const closing[3][2] = {{spokes[1], spokes[0]}, {spokes[2], spokes[1]}, {spokes[2], spokes[0]}};
  for (int k = 0; k < 3; ++k) {
    // The new triangle runs along its side's stored order to the point: counter-clockwise when that
    // order is the old triangle's, which held the point strictly inside.
    const bool along = edges_->Core(sides[k])->pts[0] == t.pts[k];
    // With a point known to be inside, the sign follows from the side's direction alone. Side 1
    // joins pts[1] and pts[2]: stored in that order it gives 1, stored as pts[2], pts[1] it gives
    // -1. Otherwise 0 says that the orientation is not known.
    const int orientation = knownInside ? (along ? 1 : -1) : 0;
    const int32_t made =
        NewTrgFromEdges(sides[k], closing[k][0], closing[k][1], &out[k], orientation, nullptr);
    if (made != kOk) {
      std::fill(out, out + 3, nullptr);
      return made;
    }
  }
  return kOk;
}

// Puts the point on the edge and replaces each adjoining triangle by two, so an inner edge yields
// four new triangles and a hull edge two. Edges are added first, then the old triangles are
// destroyed, then the new ones are built; a failure among the edges can be undone completely.
int32_t ITINTrgListImp::InternalAddPointEdgeSplit(void* edge, void* point, void** out) {
  std::fill(out, out + 4, nullptr);
  // The record is copied because its ends and triangles are needed after the triangles on it have
  // been destroyed.
  const TTINCoreEdgeData e = *edges_->Core(edge);
  // A surveyed point on a constraint edge splits it into two constraint edges carrying its words.
  const bool constraint = (e.flags & kTINConstraintEdge) != 0;
  const uint32_t halfValue = constraint ? e.value : 0;
  const uint32_t halfFlags = constraint ? e.flags : 0;
  struct TWing {
    // One wing stands for each side of the edge. A null trg marks the outer side of a hull edge,
    // and the later loops pass over that wing.
    void* trg;
    void* outer[3];  // the triangle's two other edges, and a null third entry
    void* opposite;
    void* spoke;
  } wings[2] = {};
  for (int k = 0; k < 2; ++k) {
    TWing& w = wings[k];
    if ((w.trg = e.trgs[k]) == nullptr) continue;
    const TTINCoreTrgData& t = *Core(w.trg);
    int n = 0;
    for (void* side : t.edges) {
      // Two places are filled at most, so the third entry stays null and the array can serve where
      // three edges are expected.
      if (side != edge && n < 2) w.outer[n++] = side;
    }
    InternalGetEdgeOppositePt(t, edge, &w.opposite);
  }
  void* added[4] = {};
  int count = 0;
  // Adds an edge from the new point to `end` and notes it in `added`, so that a later failure can
  // delete exactly the edges made so far. There are at most four: two halves and one spoke for
  // each wing.
  const auto addSpoke = [&](void* end, uint32_t value, uint32_t flags, void** spoke) {
    const int32_t result =
        edges_->AddCore(TTINCoreEdgeData{{point, end}, {nullptr, nullptr}, value, flags}, spoke, false);
    if (result == kOk) added[count++] = *spoke;
    return result;
  };
  void *ea = nullptr, *eb = nullptr;
  int32_t result = addSpoke(e.pts[0], halfValue, halfFlags, &ea);
  if (result == kOk) result = addSpoke(e.pts[1], halfValue, halfFlags, &eb);
  for (int k = 0; k < 2 && result == kOk; ++k) {
    // The spoke to a wing's opposite corner is a plain edge. Value and flags of a split constraint
    // belong to the two halves, not to this one.
    if (wings[k].trg != nullptr) result = addSpoke(wings[k].opposite, 0, 0, &wings[k].spoke);
  }
  if (result != kOk) {
    // No triangle has been touched yet, so deleting the added edges restores the state before the
    // call.
    for (int i = 0; i < count; ++i) edges_->DelEdge(added[i]);
    return result;
  }
  for (TWing& w : wings) {
    // The split edge is not among the edges passed along, as no new triangle uses it. Both wings
    // are cleared before building starts, which frees the places on the outer edges for the new
    // triangles.
    if (w.trg != nullptr && (result = InternalDestroyTriangle(w.trg, w.outer, nullptr)) != kOk) return result;
  }
  void* made[4] = {};
  for (int k = 0; k < 2; ++k) {
    const TWing& w = wings[k];
    if (w.trg == nullptr) continue;
    // The spoke cuts the wing in two: one outer edge closes the part at ea, the other the part at
    // eb. The same index for both would build two triangles on one outer edge and leave the other
    // bare, hence the assertions.
    const int iE3a = InternalFindTrg3rdEdge(w.outer, ea, w.spoke);
    const int iE3b = InternalFindTrg3rdEdge(w.outer, eb, w.spoke);
    ORTIVEX_ASSERT(iE3a != iE3b);
    ORTIVEX_ASSERT(iE3a >= 0 && iE3b >= 0);
    // Wing 0 fills places 0 and 1, wing 1 places 2 and 3.
    if ((result = InternalNewTrgFromEdges(ea, w.spoke, w.outer[iE3a], &made[2 * k])) != kOk ||
        (result = InternalNewTrgFromEdges(eb, w.spoke, w.outer[iE3b], &made[2 * k + 1])) != kOk) {
      return result;
    }
  }
  // Packs the handles to the front. If the edge had a triangle in its second place only, made[2]
  // and made[3] arrive as out[0] and out[1], and the other two entries keep the null set at the
  // start.
  std::copy_if(std::begin(made), std::end(made), out, [](void* t) { return t != nullptr; });
  return kOk;
}

// -- Insertion ------------------------------------------------------------------------------

namespace {

// The two kinds of work list an insertion updates.
void Drop(IPtrList* work, void* trg) { RemoveAll(work, trg); }
// InsertPoint is a template over the list type and picks its helpers by overload. Both the queue
// and the triangle may be null here, the latter for the open side of a hull edge.
void Drop(TTINTrgQueue* work, void* trg) {
  if (work != nullptr && trg != nullptr) work->RemoveAll(trg);
}
int32_t Add(IPtrList* work, void* trg) { return work != nullptr ? work->Append(trg, nullptr) : kOk; }
// The queue's Append gives no result code, unlike that of the pointer list. A std::bad_alloc on
// this path is turned into a code by InsertQueued.
int32_t Add(TTINTrgQueue* work, void* trg) {
  if (work != nullptr) work->Append(trg);
  return kOk;
}

} // namespace

// Inserts one point; `destroyed` (optional, two entries) gets the triangles the insertion destroyed.
template <class Work>
int32_t ITINTrgListImp::InsertPoint(void* point, Work* work, void** newTrgs, TTINAddPtToTINInfo* info,
                                    void** destroyed) {
  // The outputs are cleared before the arguments are checked, so a refused call leaves nulls and
  // no stale handles.
  if (newTrgs != nullptr) std::fill(newTrgs, newTrgs + 4, nullptr);
  if (destroyed != nullptr) std::fill(destroyed, destroyed + 2, nullptr);
  if (point == nullptr || (info != nullptr && ShortInfo(info))) return kInvalidArg;
  if (info != nullptr) {
    // The flags gain kTINAddPtOnVertex only if the point falls on a vertex. AddTwoPointsToTIN
    // reads that bit to learn whether triangles were made.
    Fundal::DSStructInit(info);
    info->hPt = point;
  }
  if (!edges_) return kFailed;
  TTINTrgsFindTrgResult found{};
  found.size = sizeof found;
  int32_t result = FindTrgByPtHandle(point, &found);
  // A position outside the TIN comes back from the search as kNo and is passed on as it is;
  // nothing has been changed by then.
  if (result != kOk) return result;
  void* gone[2] = {nullptr, nullptr};
  void* made[4] = {nullptr, nullptr, nullptr, nullptr};
  if ((found.flags & kTINFindOnVertex) != 0) {
    if (info != nullptr) {
      // A point on a vertex adds nothing and still returns kOk. If the vertex found is another
      // point, one closer than the search tolerance, kTINAddPtOtherPoint is set too and hPt names
      // that existing vertex instead of the point passed in.
      info->flags = kTINAddPtOnVertex | (found.item != point ? kTINAddPtOtherPoint : 0);
      info->hPt = found.item;
      info->vertex = found.index;
      info->hTrg = found.hTrg;
    }
    return kOk;
  }
  if ((found.flags & kTINFindInside) != 0) {
    gone[0] = found.hTrg;
    // Has to come before the split. A new triangle may receive the same node, and a removal made
    // later would then strike out a live triangle.
    Drop(work, gone[0]);
    // The search reported the point strictly inside after testing all three sides, so the
    // orientations can be derived without another test.
    result = SplitInside(point, found.hTrg, made, /*knownInside=*/true);
  } else {
    const TTINCoreEdgeData* edge = edges_->Core(found.item);
    if (edge == nullptr) return kFailed;
    // Both triangles are noted now, because the split destroys them and the edge no longer leads
    // to them afterwards. A hull edge leaves one entry null.
    gone[0] = edge->trgs[0];
    gone[1] = edge->trgs[1];
    Drop(work, gone[0]);
    Drop(work, gone[1]);
    result = InternalAddPointEdgeSplit(found.item, point, made);
  }
  if (destroyed != nullptr) std::copy(gone, gone + 2, destroyed);
  if (result != kOk) return result;
  for (void* trg : made) {
    // Just the new triangles are queued: the insertion changed no others, and the optimisation
    // reaches the surrounding ones across their outer edges.
    if (trg != nullptr && (result = Add(work, trg)) != kOk) return result;
  }
  if (newTrgs != nullptr) std::copy(made, made + 4, newTrgs);
  return kOk;
}

int32_t ITINTrgListImp::InsertQueued(void* point, TTINTrgQueue& work) {
  try {
    return InsertPoint(point, &work, nullptr, nullptr, nullptr);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int32_t ITINTrgListImp::AddPointToTIN(void* point, IPtrList* work, void** newTrgs, TTINAddPtToTINInfo* info) {
  return InsertPoint(point, work, newTrgs, info, nullptr);
}

// Inserts a and then b; newTrgs needs room for eight handles. Both info records are checked before
// the first insertion, so an unusable second one cannot leave the TIN with a alone.
int32_t ITINTrgListImp::AddTwoPointsToTIN(void* a, void* b, IPtrList* work, void** newTrgs,
                                          TTINAddPtToTINInfo* infoA, TTINAddPtToTINInfo* infoB) {
  if (newTrgs != nullptr) std::fill(newTrgs, newTrgs + 8, nullptr);
  if (a == nullptr || b == nullptr || a == b || (infoA != nullptr && ShortInfo(infoA)) ||
      (infoB != nullptr && ShortInfo(infoB))) {
    return kInvalidArg;
  }
  TTINAddPtToTINInfo localA{}, localB{};
  localA.size = localB.size = sizeof(TTINAddPtToTINInfo);
  // The corrections below need the flags and the naming triangle of both points, so local records
  // stand in where the caller gave none.
  TTINAddPtToTINInfo* const outInfo1 = infoA != nullptr ? infoA : &localA;
  TTINAddPtToTINInfo* const outInfo2 = infoB != nullptr ? infoB : &localB;
  Fundal::TOwnedPtr<IPtrList> temporary;
  if (work == nullptr) {
    temporary = NewPtrList();
    if (temporary == nullptr) return kOutOfMemory;
    work = temporary.get();
  }
  void *madeA[4], *madeB[4], *goneB[2];
  int32_t result = InsertPoint(a, work, madeA, outInfo1, nullptr);
  if (result == kOk) result = InsertPoint(b, work, madeB, outInfo2, goneB);
  if (result != kOk) return result;
  const bool insertedA = (outInfo1->flags & kTINAddPtOnVertex) == 0;
  const bool insertedB = (outInfo2->flags & kTINAddPtOnVertex) == 0;
  if (!insertedA && insertedB) {
    // b's insertion may have destroyed the triangle that names a's vertex: name one of b's instead.
    const auto has = [&](void* trg, const void* p) { return trg != nullptr && HasVertex(*Core(trg), p); };
    // Decided by handle and not by looking into the triangle: its node may already have been given
    // to one of b's new triangles. A replacement exists among those, since a split passes every
    // corner of a destroyed triangle on to at least one new triangle.
    if (Among(goneB, 2, outInfo1->hTrg)) {
      outInfo1->hTrg = nullptr;
      for (void* trg : madeB) {
        if (outInfo1->hTrg == nullptr && has(trg, outInfo1->hPt)) outInfo1->hTrg = trg;
      }
      ORTIVEX_ASSERT(outInfo1->hTrg);
    } else {
      // The triangle naming a's vertex survived, but one that holds both vertices is preferred, as
      // it shows the two joined by an edge. If there is none, the earlier handle stays.
      for (void* trg : madeB) {
        if (has(trg, outInfo1->hPt) && has(trg, outInfo2->hPt)) {
          outInfo1->hTrg = trg;
          break;
        }
      }
    }
  }
  // Lists a's surviving triangles, then b's. Say a gave three triangles and b fell inside one of
  // them: two survive, b's three follow from place 2, and five handles are returned. At most four
  // entries precede b's four, so eight places suffice.
  if (newTrgs != nullptr) {
    int n = 0;
    for (void* trg : madeA) {
      if (insertedA && trg != nullptr && !Among(goneB, 2, trg)) newTrgs[n++] = trg;
    }
    if (insertedB) std::copy(madeB, madeB + 4, newTrgs + n);
  }
  return kOk;
}

// -- Flips ------------------------------------------------------------------------------------

void ITINTrgListImp::InternalSolve4EdgesProblem(void* diagonal, void* const* outer, void** pairs) const {
  // Sorts the outer edges of a quadrilateral into the pairs that close a triangle with the new
  // diagonal. The first two edges come from one old triangle, the last two from the other. If
  // outer[3] closes with outer[0], `closing` is 1 and the pairs are (outer[0], outer[3]) and
  // (outer[1], outer[2]).
  void* const second[3] = {outer[2], outer[3], nullptr};
  const int closing = InternalFindTrg3rdEdge(second, diagonal, outer[0]);
  ORTIVEX_ASSERT(closing >= 0);
  pairs[0] = outer[0];
  pairs[1] = second[closing];
  pairs[2] = outer[1];
  pairs[3] = second[1 - closing];
}

// Flips the edge shared by two triangles. Neither a constraint on that edge nor the convexity of
// the quadrilateral is tested here, so the caller must have settled both; the Delaunay checks
// below do so for their own flips.
int32_t ITINTrgListImp::SwapTrianglesEx(void* first, void* second, void** newTrgs) {
  if (newTrgs != nullptr) std::fill(newTrgs, newTrgs + 2, nullptr);
  if (first == nullptr || second == nullptr || !store_.HasStorage()) return kInvalidArg;
  if (!edges_) return kFailed;
  void* common = nullptr;
  GetTrgsCommonEdge(first, second, &common, nullptr);
  if (common == nullptr) return kFailed;
  void *o1 = nullptr, *o2 = nullptr;
  int32_t result = InternalGetEdgeOppositePt(*Core(first), common, &o1);
  if (result == kOk) result = InternalGetEdgeOppositePt(*Core(second), common, &o2);
  if (result != kOk) return result;
  void* made[2] = {nullptr, nullptr};
  if ((result = Flip(first, second, common, o1, o2, nullptr, made)) != kOk) return result;
  if (newTrgs != nullptr) std::copy(made, made + 2, newTrgs);
  return kOk;
}

// Replaces the edge e1-e2 by the diagonal o1-o2. `common` must belong to both triangles, with o1
// the far corner of the first and o2 that of the second. A caller that has measured the
// quadrilateral passes `quad`, which saves reading the positions and finding the orientations
// again.
int32_t ITINTrgListImp::Flip(void* first, void* second, void* common, void* o1, void* o2, const TQuad* quad,
                             void** made) {
  const TTINCoreEdgeData e = *edges_->Core(common);
  // The outer edges: t1's at e1 and at e2, then t2's.
  void* outer[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    for (void* side : Core(k == 0 ? first : second)->edges) {
      const TTINCoreEdgeData* s = side != common ? edges_->Core(side) : nullptr;
      if (s == nullptr) continue;
      // An outer side joins one end of the common edge to the far corner, so it meets one of the
      // two conditions and lands in the place for that end.
      if (s->pts[0] == e.pts[0] || s->pts[1] == e.pts[0]) outer[2 * k] = side;
      if (s->pts[0] == e.pts[1] || s->pts[1] == e.pts[1]) outer[2 * k + 1] = side;
    }
  }
  // An empty place means that the two triangles do not form a quadrilateral around the edge. It is
  // noticed before anything is changed.
  if (std::find(outer, outer + 4, nullptr) != outer + 4) return kFailed;
  // The positions of the two old triangles in their points' order, when the quadrilateral is known.
  T_POINT2D xy1[3], xy2[3];
  if (quad != nullptr) {
    const auto position = [&](void* p, const T_POINT2D& opposite) {
      return p == e.pts[0] ? quad->e1 : (p == e.pts[1] ? quad->e2 : opposite);
    };
    for (int i = 0; i < 3; ++i) {
      xy1[i] = position(Core(first)->pts[i], quad->q1);
      xy2[i] = position(Core(second)->pts[i], quad->q2);
    }
  }
  void* diagonal = nullptr;
  // The diagonal is made first, because a failure here still leaves both triangles standing.
  int32_t result = edges_->AddCore(TTINCoreEdgeData{{o1, o2}, {nullptr, nullptr}, 0, 0}, &diagonal, false);
  if (result != kOk) return result;
  void* const keepFirst[3] = {outer[0], outer[1], nullptr};
  void* const keepSecond[3] = {outer[2], outer[3], nullptr};
  // Both old triangles must be gone before a new one is built, to free their places on the outer
  // edges. The common edge is in neither list, as no new triangle uses it.
  if ((result = DestroyTriangle(first, keepFirst, nullptr, quad != nullptr ? xy1 : nullptr)) != kOk ||
      (result = DestroyTriangle(second, keepSecond, nullptr, quad != nullptr ? xy2 : nullptr)) != kOk) {
    return result;
  }
  // (o1, o2, e1) over the diagonal and the outer edges at e1, (o1, o2, e2) over those at e2.
  if (quad == nullptr) {
    if ((result = NewTrgFromEdges(diagonal, outer[0], outer[2], &made[0], 0, nullptr)) != kOk ||
        (result = NewTrgFromEdges(diagonal, outer[1], outer[3], &made[1], 0, nullptr)) != kOk)
      return result;
    return kOk;
  }
  // The positions follow the order o1, o2, end, the same order in which turns[0] and turns[1] were
  // measured. Changing one without the other would give the new triangles a wrong orientation.
  const T_POINT2D xyA[3] = {quad->q1, quad->q2, quad->e1}, xyB[3] = {quad->q1, quad->q2, quad->e2};
  if ((result = NewTrgFromEdges(diagonal, outer[0], outer[2], &made[0], quad->turns[0], xyA)) != kOk ||
      (result = NewTrgFromEdges(diagonal, outer[1], outer[3], &made[1], quad->turns[1], xyB)) != kOk) {
    return result;
  }
  return kOk;
}

int32_t ITINTrgListImp::SwapTriangles(void* edge, void** oldTrgs, void** newTrgs) {
  if (oldTrgs != nullptr) std::fill(oldTrgs, oldTrgs + 2, nullptr);
  if (newTrgs != nullptr) std::fill(newTrgs, newTrgs + 2, nullptr);
  const TTINCoreEdgeData* e = edges_ ? edges_->Core(edge) : nullptr;
  if (e == nullptr) return kInvalidArg;
  // Copied out first, because the flip destroys both triangles and takes them off the edge.
  void* const trgs[2] = {e->trgs[0], e->trgs[1]};
  // A hull edge has a triangle on one side only, so there is nothing to flip; kNo tells this apart
  // from a failure.
  if (trgs[0] == nullptr || trgs[1] == nullptr) return Fundal::kNo;
  if (oldTrgs != nullptr) std::copy(trgs, trgs + 2, oldTrgs);
  return SwapTrianglesEx(trgs[0], trgs[1], newTrgs);
}

// -- Delaunay optimisation ----------------------------------------------------------------------

int32_t ITINTrgListImp::InternalDelaunayCheck(const TTINCoreTrgData& first,
                                              const TTINCoreTrgData& second) const {
  // Answers 1 for a pair to flip, 0 for one to leave and kFailed for triangles that share no edge
  // or cannot be read. The common edge is found from the two records alone, so no triangle handles
  // are needed.
  void* common = nullptr;
  for (int i = 0; i < 3 && common == nullptr; ++i) {
    if (first.edges[i] != nullptr &&
        std::find(second.edges, second.edges + 3, first.edges[i]) != second.edges + 3) {
      common = first.edges[i];
    }
  }
  if (common == nullptr) return kFailed;
  const TTINCoreEdgeData& e = *edges_->Core(common);
  // A constraint edge must stay in the TIN, whatever the circle test would say.
  if ((e.flags & kTINConstraintEdge) != 0) return 0;
  void *o1 = nullptr, *o2 = nullptr;
  if (InternalGetEdgeOppositePt(first, common, &o1) != kOk ||
      InternalGetEdgeOppositePt(second, common, &o2) != kOk) {
    return kFailed;
  }
  T_POINT2D p[3];
  if (!ReadXY(first, p)) return kFailed;
  const auto xy = [&](void* h) {
    const TTINCorePointData& c = *points_->Core(h);
    return T_POINT2D{c.x, c.y};
  };
  const T_POINT2D q1 = xy(o1), q2 = xy(o2), e1 = xy(e.pts[0]), e2 = xy(e.pts[1]);
  if (Trigal::InCircleTest(&p[0], &p[1], &p[2], &q2) != 0) return 0;
  // Inside the circle: flip only a strictly convex quadrilateral, whose diagonal o1-o2 separates the
  // edge's ends.
  return Trigal::PtOrientationSign(&q1, &q2, &e1) * Trigal::PtOrientationSign(&q1, &q2, &e2) < 0 ? 1 : 0;
}

// Makes the same decision as InternalDelaunayCheck for a known neighbour and positions already
// read. It also fills `quad` for Flip; since the early exits leave part of it unset, `quad` may be
// used only when the result is 1.
int32_t ITINTrgListImp::DelaunayAcross(const TTINCoreTrgData& trg, const T_POINT2D* xy, void* neighbour,
                                       void* edge, TQuad& quad) const {
  const TTINCoreEdgeData& e = *edges_->Core(edge);
  if ((e.flags & kTINConstraintEdge) != 0) return 0;
  // One pass finds which corner of the triangle is which. With points (A, B, C) and an edge stored
  // as (C, B), end1 becomes 2, end2 becomes 1 and opposite becomes 0.
  int opposite = -1, end1 = -1, end2 = -1;
  for (int i = 0; i < 3; ++i) {
    if (trg.pts[i] == e.pts[0]) {
      end1 = i;
    } else if (trg.pts[i] == e.pts[1]) {
      end2 = i;
    } else if (opposite < 0) {
      opposite = i;
    }
  }
  quad.o2 = nullptr;
  for (void* p : Core(neighbour)->pts) {
    if (quad.o2 == nullptr && p != e.pts[0] && p != e.pts[1]) quad.o2 = p;
  }
  if (opposite < 0 || end1 < 0 || end2 < 0 || quad.o2 == nullptr) return kFailed;
  // A flip counts the far point's edges next: its count may lie in the node's second cache line.
  points_->Store().Prefetch(quad.o2);
  const TTINCorePointData& far = *points_->Core(quad.o2);
  quad.o1 = trg.pts[opposite];
  quad.q2 = T_POINT2D{far.x, far.y};
  if (Trigal::InCircleTest(&xy[0], &xy[1], &xy[2], &quad.q2) != 0) return 0;
  // Inside the circle: flip only a strictly convex quadrilateral, whose diagonal o1-o2 separates the
  // edge's ends.
  quad.q1 = xy[opposite];
  quad.e1 = xy[end1];
  quad.e2 = xy[end2];
  // Signs 1 and -1 give a product of -1, so the edge's ends lie on different sides of the diagonal
  // and a flip is possible. Equal signs give 1 and a corner on the diagonal gives 0, and both
  // refuse it. The signs then serve Flip as orientations.
  quad.turns[0] = Trigal::PtOrientationSign(&quad.q1, &quad.q2, &quad.e1);
  quad.turns[1] = Trigal::PtOrientationSign(&quad.q1, &quad.q2, &quad.e2);
  return quad.turns[0] * quad.turns[1] < 0 ? 1 : 0;
}

// Runs a single pass for callers that keep their own lists. `work` ends empty; `next` keeps its
// surviving triangles and gains those made by flips. The lists are emptied meanwhile, so they
// cannot name a triangle that the pass destroys.
int32_t ITINTrgListImp::InternalOptimizeTrgs(IPtrList* work, IPtrList* next) {
  try {
    TTINTrgQueue pending(store_), flipped(store_);
    pending.CopyFrom(work);
    flipped.CopyFrom(next);
    work->Clear(0);
    next->Clear(0);
    const int32_t result = OptimizePass(pending, flipped);
    const int32_t copied = flipped.CopyTo(next);
    return result != kOk ? result : copied;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Only speeds up the pass and changes no result. Edges already marked in this optimisation are
// left out, because OptimizePass will not look across them either.
void ITINTrgListImp::PrefetchAcross(void* trg, const TTINCoreTrgData& core) const {
  void* neighbours[3];
  int count = 0;
  for (void* edge : core.edges) {
    const TTINCoreEdgeData* e = edges_->Core(edge);
    if (e == nullptr || edges_->CheckedStamp(edge) == checkStamp_) continue;
    void* const other = e->trgs[0] == trg ? e->trgs[1] : e->trgs[0];
    if (other == nullptr) continue;
    store_.Prefetch(other);
    neighbours[count++] = other;
  }
  // A second loop, so that all neighbours have been requested before the first one is read for its
  // points.
  for (int i = 0; i < count; ++i) {
    for (void* p : Core(neighbours[i])->pts) points_->Store().Prefetch(p);
  }
}

// Tests each waiting triangle against its neighbours and stops at its first flip, as the triangle
// no longer exists then. Triangles made by flips go to `next` and wait for the following pass.
int32_t ITINTrgListImp::OptimizePass(TTINTrgQueue& work, TTINTrgQueue& next) {
  for (void* trg; (trg = work.Take()) != nullptr;) {
    // The next triangle's edges, often old ones far off in memory, are fetched while this one is
    // tested: its own record is new and in the cache.
    if (void* following = work.Front(); following != nullptr) {
      for (void* edge : Core(following)->edges) {
        if (edge != nullptr) edges_->Store().Prefetch(edge);
      }
    }
    const TTINCoreTrgData t = *Core(trg);
    PrefetchAcross(trg, t);
    T_POINT2D xy[3];
    // Positions are read when the first unmarked edge needs them; a triangle whose edges are all
    // marked costs no reading.
    bool read = false;
    bool flipped = false;
    for (int slot = 0; slot < 3 && !flipped; ++slot) {
      void* const edge = t.edges[slot];
      const TTINCoreEdgeData* e = edges_->Core(edge);
      if (e == nullptr) continue;
      // A copy, because a flip changes the edge while this loop is still stepping over its two
      // triangles.
      void* const across[2] = {e->trgs[0], e->trgs[1]};
      for (void* neighbour : across) {
        if (flipped || neighbour == nullptr || neighbour == trg) continue;
        // Two triangles found in order earlier in this optimisation are still in order.
        uint32_t& stamp = edges_->CheckedStamp(edge);
        if (stamp == checkStamp_) continue;
        if (!read && !(read = ReadXY(t, xy))) return kFailed;
        TQuad quad;
        const int32_t check = DelaunayAcross(t, xy, neighbour, edge, quad);
        if (check == 0) {
          // Constraint edges and quadrilaterals that cannot be flipped are marked as well, so the
          // neighbour's turn does not repeat the test from the other side.
          stamp = checkStamp_;
          continue;
        }
        if (check != 1) return check;
        // The neighbour may be waiting in this pass or, if an earlier flip made it, in the next
        // one. Both triangles leave both queues before Flip frees their nodes.
        next.RemoveAll(neighbour);
        work.RemoveAll(neighbour);
        next.RemoveAll(trg);
        work.RemoveAll(trg);
        void* made[2];
        const int32_t result = Flip(trg, neighbour, edge, quad.o1, quad.o2, &quad, made);
        if (result != kOk) return result;
        next.Append(made[0]);
        next.Append(made[1]);
        flipped = true;
      }
    }
  }
  return kOk;
}

// Repeats passes until one makes no flip or the limit is reached. What is left in `work` on return
// is still waiting to be tested.
int32_t ITINTrgListImp::OptimizeQueued(TTINTrgQueue& work) {
  if (!edges_ || !points_) return kFailed;
  try {
    // A new number makes all marks of earlier runs stale without visiting the edges. When the
    // counter wraps to 0, old marks could match numbers used again, so they are cleared and
    // counting restarts at 1.
    if (++checkStamp_ == 0) {
      edges_->ClearCheckedStamps();
      checkStamp_ = 1;
    }
    TTINTrgQueue next(store_);
    for (int pass = 0; pass < kMaxOptimizePasses && !work.Empty(); ++pass) {
      const int32_t result = OptimizePass(work, next);
      if (result != kOk) return result;
      work.Clear();
      work.TakeAll(next);
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

int32_t ITINTrgListImp::OptimizeTrgs(IPtrList* work) {
  if (work == nullptr) return kInvalidArg;
  if (!edges_ || !points_) return kFailed;
  try {
    TTINTrgQueue queue(store_);
    queue.CopyFrom(work);
    // The caller's list is emptied while flips destroy triangles, then receives whatever is still
    // waiting. It is empty after a run that finished and holds triangles if the pass limit was
    // reached.
    work->Clear(0);
    const int32_t result = OptimizeQueued(queue);
    const int32_t copied = queue.CopyTo(work);
    return result != kOk ? result : copied;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Adds, for at most the first eleven triangles of the list, their neighbours not yet in it, then
// optimises the list.
int32_t ITINTrgListImp::GrowAndOptimize(IPtrList* trgs) {
  IPtrList::Node* node = nullptr;
  trgs->GetFirst(&node);
  // The list grows while it is walked, so added neighbours are visited in turn until eleven have
  // been. Two inner triangles sharing an edge can bring in four more, and the walk then goes on
  // with those.
  for (int visited = 0; node != nullptr && visited < kNeighbourhoodTriangles;
       ++visited, trgs->GetNext(node, &node)) {
    void* trg = nullptr;
    trgs->GetDataEx(node, &trg);
    for (void* edge : Core(trg)->edges) {
      const TTINCoreEdgeData* e = edges_->Core(edge);
      if (e == nullptr) continue;
      for (void* neighbour : e->trgs) {
        const int32_t result = AppendOnce(trgs, neighbour);
        if (result != kOk) return result;
      }
    }
  }
  return OptimizeTrgs(trgs);
}

int32_t ITINTrgListImp::OptimizeTrgsByEdge(void* edge) {
  if (edge == nullptr) return kInvalidArg;
  const TTINCoreEdgeData* e = edges_ ? edges_->Core(edge) : nullptr;
  if (e == nullptr) return kInvalidArg;
  // An edge without triangles leaves nothing to optimise, which counts as success.
  if (e->trgs[0] == nullptr && e->trgs[1] == nullptr) return kOk;
  Fundal::TOwnedPtr<IPtrList> trgs = NewPtrList();
  if (trgs == nullptr) return kOutOfMemory;
  int32_t result = AppendOnce(trgs.get(), e->trgs[0]);
  if (result == kOk) result = AppendOnce(trgs.get(), e->trgs[1]);
  return result != kOk ? result : GrowAndOptimize(trgs.get());
}

int32_t ITINTrgListImp::OptimizeTrgsByEdges(IPtrList* edges) {
  if (edges == nullptr) return kInvalidArg;
  if (!edges_) return kFailed;
  Fundal::TOwnedPtr<IPtrList> trgs = NewPtrList();
  if (trgs == nullptr) return kOutOfMemory;
  IPtrList::Node* node = nullptr;
  for (edges->GetFirst(&node); node != nullptr; edges->GetNext(node, &node)) {
    void* edge = nullptr;
    edges->GetDataEx(node, &edge);
    const TTINCoreEdgeData* e = edges_->Core(edge);
    // Handles that name no edge are passed over. All triangles on the listed edges are optimised;
    // the limit of eleven applies to how many of them add their neighbours.
    if (e == nullptr) continue;
    for (void* trg : e->trgs) {
      const int32_t result = AppendOnce(trgs.get(), trg);
      if (result != kOk) return result;
    }
  }
  return GrowAndOptimize(trgs.get());
}

} // namespace Trimesa
