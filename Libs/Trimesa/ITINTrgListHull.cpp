// Cutting a triangulation back: the fans of the enclosing triangle (leaving the convex hull of the
// data), the triangles inside or outside a polygon, and the triangles of a set of edges.
#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINLists.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

// -- Convex hull ----------------------------------------------------------------------------------

int32_t ITINTrgListImp::ConvexHullInsertProc(void* newRecord, void* record, const void*, int32_t isLast) {
  // Records match when they join the same two points in either direction, so {P, Q} equals {Q, P}.
  // The answer is 0 for a match, 1 for a mismatch with more records to come and -2 for a mismatch
  // with the last.
  const auto& a = *static_cast<const TTINHullRecord*>(newRecord);
  const auto& b = *static_cast<const TTINHullRecord*>(record);
  const bool same =
      (a.pts[0] == b.pts[0] && a.pts[1] == b.pts[1]) || (a.pts[0] == b.pts[1] && a.pts[1] == b.pts[0]);
  if (same) return 0;
  return isLast != 0 ? -2 : 1;
}

// The hull list owns its records, which BuildConvexHull makes with new; this is the matching
// delete.
void ITINTrgListImp::ConvexHullClearProc(void* record, Contara::TPtrListNodeType_Dummy*, void*) {
  delete static_cast<TTINHullRecord*>(record);
}

void ITINTrgListImp::ConvexHullTmpListClearProc(void*, Contara::TPtrListNodeType_Dummy*, void*) {}

// Expects three handles in enclosing. Each triangle using one of them is destroyed, and one with
// exactly one such corner leaves its opposite side as a hull record, provided that edge survives.
int32_t ITINTrgListImp::BuildConvexHull(void** enclosing, IPtrList** hull) {
  if (hull != nullptr) *hull = nullptr;
  if (enclosing == nullptr || hull == nullptr) return kInvalidArg;
  Fundal::TOwnedPtr<IPtrList> list = NewPtrList();
  if (list == nullptr) return kOutOfMemory;
  // Set before the first append, so that a list abandoned halfway frees the records it already
  // took.
  list->SetClearProc(&ConvexHullClearProc, nullptr);
  const auto isEnclosing = [&](const void* p) {
    return p == enclosing[0] || p == enclosing[1] || p == enclosing[2];
  };
  try {
    // Records in the order of their triangles; an edge that a later destruction removes takes its
    // record with it (with collinear data a hull side may lose both its triangles).
    std::vector<TTINHullRecord*> records;
    // Maps an edge to its place in records. Dropped records are set to null and not erased,
    // because erasing would shift the places stored here.
    std::unordered_map<void*, size_t> recordOfEdge;
    const auto dropRecords = [&](void* const* removed) {
      for (int i = 0; i < 3; ++i) {
        const auto found = removed[i] != nullptr ? recordOfEdge.find(removed[i]) : recordOfEdge.end();
        if (found == recordOfEdge.end()) continue;
        delete std::exchange(records[found->second], nullptr);
        recordOfEdge.erase(found);
      }
    };
    int32_t result = kOk;
    // The successor is fetched before the triangle is destroyed, since its node cannot be followed
    // afterwards.
    for (void* trg = store_.First(); trg != nullptr && result == kOk;) {
      void* const next = store_.Next(trg);
      // A copy, not a reference: the destruction empties the edge slots of the stored record, and
      // these handles are still needed after it.
      const TTINCoreTrgData core = *Core(trg);
      // With enclosing points E0 to E2, a triangle (E0, P, Q) counts 1 and can leave the side PQ.
      // (E0, E1, P) counts 2 and has no side free of enclosing points, so it leaves no record.
      const int count =
          int(isEnclosing(core.pts[0])) + int(isEnclosing(core.pts[1])) + int(isEnclosing(core.pts[2]));
      if (count != 0) {
        // The edges are read before the destruction, which may delete them.
        TTINCoreEdgeData sides[3] = {};
        bool read[3] = {false, false, false};
        for (int slot = 0; count == 1 && slot < 3; ++slot) {
          const TTINCoreEdgeData* edge = edges_ ? edges_->Core(core.edges[slot]) : nullptr;
          if ((read[slot] = edge != nullptr)) sides[slot] = *edge;
        }
        void* removed[3];
        result = InternalDestroyTriangle(trg, nullptr, removed);
        // Runs before a new record is made, so a record from an earlier triangle disappears as
        // soon as its edge does.
        dropRecords(removed);
        for (int slot = 0; count == 1 && result == kOk && slot < 3; ++slot) {
          const TTINCoreEdgeData& edge = sides[slot];
          if (!read[slot] || isEnclosing(edge.pts[0]) || isEnclosing(edge.pts[1])) continue;
          // A side that was deleted along with this triangle must not get a record, as its handle
          // is dead.
          if (std::find(removed, removed + 3, core.edges[slot]) == removed + 3) {
            auto* record = new (std::nothrow) TTINHullRecord{0, core.edges[slot], {edge.pts[0], edge.pts[1]}};
            if (record == nullptr) {
              result = kOutOfMemory;
              break;
            }
            recordOfEdge[core.edges[slot]] = records.size();
            records.push_back(record);
          }
          // With one enclosing corner only one side avoids it, so the search ends at that side
          // whether or not it got a record.
          break;
        }
      }
      trg = next;
    }
    // Ownership passes to the list one record at a time. After a failure the record that failed
    // and the ones behind it are deleted here, while those already appended go with the list.
    for (TTINHullRecord*& record : records) {
      if (record == nullptr) continue;
      if (result == kOk) result = list->Append(record, nullptr);
      if (result != kOk) delete record;
      record = nullptr;
    }
    if (result != kOk) return result;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  *hull = list.release();
  return kOk;
}

// -- Removal by a polygon --------------------------------------------------------------------------

namespace {

// State handed through EnumTrgs to the callbacks. RemoveTrgsInsidePolyCB reads polygon as a list
// of point handles and RemoveTrgsInsidePolyCCB as a list of records, so each must be paired with
// its own kind. The result field carries a failed point test back to the caller.
struct TPolyRemoval {
  ITINTrgListImp* trgs;
  void* polygon;  // IPtrList* or IRecList*
  bool removeInside;
  bool touching;
  int32_t result;
};

} // namespace

namespace {

// Whether the point lies exactly on a side of the polygon (exact orientation, within the side's box).
bool OnOutline(ITINPointsImp& points, IPtrList* polygon, void* point) {
  const TTINCorePointData& p = *points.Core(point);
  const T_POINT2D q{p.x, p.y};
  uint32_t count = 0;
  polygon->GetCount(&count);
  // The modulo closes the outline: with 4 vertices, the end of the last side is vertex 4 % 4 = 0.
  const auto vertex = [&](uint32_t k) {
    void* handle = nullptr;
    polygon->GetData(k % count, &handle);
    const TTINCorePointData* v = points.Core(handle);
    return v != nullptr ? T_POINT2D{v->x, v->y} : q;
  };
  for (uint32_t k = 0; k < count; ++k) {
    const T_POINT2D a = vertex(k), b = vertex(k + 1);
    // Orientation 0 holds on the whole line through the side, so the box is needed too. For the
    // side (0,0)-(4,0) the point (6,0) is collinear, but 6 > 4 rules it out.
    if (Trigal::PtOrientationSign(&a, &b, &q) == 0 && std::fmin(a.x, b.x) <= q.x && q.x <= std::fmax(a.x, b.x) &&
        std::fmin(a.y, b.y) <= q.y && q.y <= std::fmax(a.y, b.y))
      return true;
  }
  return false;
}

} // namespace

// Corners decide whether a triangle is a candidate, its centroid whether it goes. A triangle with
// one corner strictly inside and two strictly outside is a candidate in neither mode, so triangles
// across the outline stay.
int32_t ITINTrgListImp::RemoveTrgsInsidePolyCB(const TTINTrgData* record, void* trg, void* user) {
  auto& state = *static_cast<TPolyRemoval*>(user);
  ITINPointsImp& points = *state.trgs->points_.get();
  auto* polygon = static_cast<IPtrList*>(state.polygon);
  int onPolygon = 0;
  for (int i = 0; i < 3; ++i) {
    int32_t boundary = 0;
    const int32_t test = points.CheckPtInsidePgon(record->pts[i], polygon, &boundary);
    if (test != kOk && test != kNo) {
      state.result = test;
      return 1;
    }
    // Inside a hole, a data point lying on its outline counts as one of its points: otherwise it
    // would keep every triangle of the hole that uses it.
    const bool onOutline = boundary != 0 || (state.removeInside && OnOutline(points, polygon, record->pts[i]));
    onPolygon += onOutline ? 1 : 0;
    if (state.removeInside ? test != kOk && !onOutline : (test != kNo && boundary == 0)) return 1;  // not a candidate
  }
  // With touching set, removal inside takes only triangles with all three corners on the outline,
  // while removal outside takes those with at least one.
  if (state.removeInside && state.touching && onPolygon != 3) return 1;
  if (!state.removeInside && state.touching && onPolygon == 0) return 1;
  // Corners on the outline do not settle the side. In the polygon (0,0), (4,0), (4,4), (2,1),
  // (0,4) the triangle over the notch, (4,4), (2,1), (0,4), has all its corners on the outline,
  // yet its centroid (2,3) lies outside.
  T_POINT2D centroid;
  state.trgs->Centroid(*state.trgs->Core(trg), centroid);
  const int32_t test = points.CheckPtInsidePgonEx(&centroid, polygon, nullptr);
  if (state.removeInside ? test == kOk : test == kNo) state.trgs->DelTrg(trg);
  return 1;
}

// Judges a triangle by its centroid alone, so unlike the handle version it can also remove
// triangles that cross the outline.
int32_t ITINTrgListImp::RemoveTrgsInsidePolyCCB(const TTINTrgData*, void* trg, void* user) {
  auto& state = *static_cast<TPolyRemoval*>(user);
  T_POINT2D centroid;
  state.trgs->Centroid(*state.trgs->Core(trg), centroid);
  const int32_t test = state.trgs->points_->CheckPtInsidePgonExC(
      &centroid, static_cast<Contara::IRecList*>(state.polygon), nullptr);
  if (state.removeInside ? test == kOk : test != kOk) state.trgs->DelTrg(trg);
  return 1;
}

int32_t ITINTrgListImp::RemoveTrgsInOutsidePoly(IPtrList* polygon, int32_t removeInside, int32_t touching) {
  uint32_t count = 0;
  if (polygon == nullptr || polygon->GetCount(&count) != kOk || count < 3) return kInvalidArg;
  if (!store_.HasStorage() || !points_) return kFailed;
  TPolyRemoval state{this, polygon, removeInside != 0, touching != 0, kOk};
  const int32_t result = EnumTrgs(&RemoveTrgsInsidePolyCB, &state);
  // A failed enumeration takes precedence over a point test that failed within it.
  return result != kOk ? result : state.result;
}

int32_t ITINTrgListImp::RemoveTrgsInOutsidePolyC(Contara::IRecList* polygon, int32_t removeInside) {
  uint32_t count = 0;
  if (polygon == nullptr || polygon->GetCount(&count) != kOk || count < 3) return kInvalidArg;
  if (!store_.HasStorage() || !points_) return kFailed;
  TPolyRemoval state{this, polygon, removeInside != 0, false, kOk};
  return EnumTrgs(&RemoveTrgsInsidePolyCCB, &state);
}

// -- Removal by edges --------------------------------------------------------------------------------

int32_t ITINTrgListImp::RemoveTrgsByEdges(IPtrList* edges, IPtrList** boundary) {
  if (boundary != nullptr) *boundary = nullptr;
  if (edges == nullptr) return kInvalidArg;
  if (!edges_ || !store_.HasStorage()) return kFailed;
  try {
    // The triangles are collected before any is destroyed, because destruction changes the edges'
    // triangle links read here. Two given edges may share a triangle, which must be listed once or
    // it would be destroyed twice.
    std::vector<void*> trgs;
    ForEachPointer(edges, [&](void* e) {
      const TTINCoreEdgeData* edge = edges_->Core(e);
      if (edge == nullptr) return;
      for (void* t : edge->trgs) {
        if (t != nullptr && std::find(trgs.begin(), trgs.end(), t) == trgs.end()) trgs.push_back(t);
      }
    });
    Fundal::TOwnedPtr<IPtrList> outline;
    if (boundary != nullptr) {
      if ((outline = NewPtrList()) == nullptr) return kOutOfMemory;
      // Takes the sides of all doomed triangles while their edge slots are still filled. Edges
      // deleted below are struck out again, which leaves the surviving ones as the boundary.
      for (void* t : trgs) {
        for (void* e : Core(t)->edges) {
          const int32_t result = AppendOnce(outline.get(), e);
          if (result != kOk) return result;
        }
      }
    }
    for (void* t : trgs) {
      void* removed[3];
      const int32_t result = InternalDestroyTriangle(t, nullptr, removed);
      // Triangles destroyed before a failure stay destroyed, and the caller's boundary remains
      // null.
      if (result != kOk) return result;
      for (void* e : removed) {
        if (e != nullptr && outline) RemoveAll(outline.get(), e);
      }
    }
    if (boundary != nullptr) *boundary = outline.release();
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

} // namespace Trimesa
