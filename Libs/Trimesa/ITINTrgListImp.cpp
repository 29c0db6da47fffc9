/*
 * Stores the triangles of a TIN as records naming their corners and edges by handle, and keeps the
 * edges' links to triangles and the grid of search starts in step with them. New triangles pass
 * through AddCoreTrg, which puts clockwise corners into counter-clockwise order, stores the record
 * and enters it in the grid; building from edges or points then also attaches the triangle to its
 * edges. DestroyTriangle goes the other way: it detaches the edges, deletes those no longer
 * needed, clears the grid and removes the record last. Points and edges are separate lists that
 * must be attached before the topology calls can work.
 */
#include "Trimesa/ITINTrgListImp.h"

#include "Contara/IPtrList.h"
#include "Fundal/DSStruct.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/DXFWriter.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/TINHeldLists.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Trimesa {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

namespace {

// Field by field: the public record is packed (TINRecords.h).
template <class From, class To>
void CopyTrgFields(const From& from, To& to) {
  for (int i = 0; i < 3; ++i) {
    to.pts[i] = from.pts[i];
    to.edges[i] = from.edges[i];
  }
  to.flags = from.flags;
}

// Writes the point order a clockwise record was stored in back into the caller's packed record.
void ExchangeFirstPoints(TTINTrgData& record) {
  // Goes through a local because std::swap would have to bind references to fields of a packed
  // record.
  void* const first = record.pts[0];
  record.pts[0] = record.pts[1];
  record.pts[1] = first;
}

// Null is tested before the size is read. A record longer than TTINTrgData passes, a shorter one
// does not.
bool ShortRecord(const void* record) {
  return record == nullptr || Fundal::DSStructSize(record) < sizeof(TTINTrgData);
}

bool Joins(const TTINCoreEdgeData& edge, const void* a, const void* b) {
  return (edge.pts[0] == a && edge.pts[1] == b) || (edge.pts[0] == b && edge.pts[1] == a);
}

// A null array contains nothing, which lets DestroyTriangle be called without edges to keep. A
// null handle would match an empty slot, so callers rule that out first.
bool Contains(void* const* handles, const void* handle) {
  return handles != nullptr && (handles[0] == handle || handles[1] == handle || handles[2] == handle);
}

} // namespace

const char* const ITINTrgListImp::ClassID = "ITINTrgListImp";
uint32_t ITINTrgListImp::actualTrgIndex = 0;

ITINTrgListImp::ITINTrgListImp()
    : store_(sizeof(TTINTrgRecord), offsetof(TTINTrgRecord, absIndex), &TrgsClearProc, this) {
  Toolra::TMakeAllocSafe guard;
  // The grid may be missing after a failed allocation. It only helps searches here, so its users
  // test for null and the list still stores triangles without it.
  grid_.reset(Toolra::NewNoThrow<ITINTrgGridImp>());
  if (grid_ != nullptr) {
    const T_IPOINT2D size{kInitialGridSide, kInitialGridSide};
    grid_->SetSize(&size);
  }
}

ITINTrgListImp::~ITINTrgListImp() = default;

void* ITINTrgListImp::CastTo(Fundal::ClassIdRef classId) {
  // Class ids are compared by address, not by text, so the caller must pass this very ClassID
  // object.
  if (classId == &ClassID) return static_cast<ITINTrgList*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Conversions --------------------------------------------------------------------------

void ITINTrgListImp::CvtTrgData(const TTINTrgData& from, TTINCoreTrgData& to) { CopyTrgFields(from, to); }

void ITINTrgListImp::CvtTrgData(const TTINCoreTrgData& from, TTINTrgData& to) { CopyTrgFields(from, to); }

// Triangle records hold only handles to things other lists own, so there is nothing to free.
void ITINTrgListImp::TrgsClearProc(void*, Contara::TRecListNodeType_Dummy*, void*) {}

// -- Attached lists -----------------------------------------------------------------

int32_t ITINTrgListImp::GetPoints(ITINPoints** out) {
  return Fundal::HandOutHeld<ITINPoints>(points_.get(), out);
}

int32_t ITINTrgListImp::SetPoints(ITINPoints* points) { return Hold(points_, points); }

int32_t ITINTrgListImp::GetEdges(ITINEdgeList** out) {
  return Fundal::HandOutHeld<ITINEdgeList>(edges_.get(), out);
}

int32_t ITINTrgListImp::SetEdges(ITINEdgeList* edges) { return Hold(edges_, edges); }

// -- Whole list -------------------------------------------------------------------

int32_t ITINTrgListImp::Clear() {
  // The grid is emptied first because its cells name triangles that are about to go. The edges are
  // cleared as well, since they link to the same triangles, while the points stay.
  if (grid_ != nullptr) {
    grid_->Clear();
    const T_IPOINT2D size{kInitialGridSide, kInitialGridSide};
    grid_->SetSize(&size);
  }
  store_.Clear();
  if (edges_) edges_->Clear();
  return kOk;
}

int32_t ITINTrgListImp::Clone(ITINTrgList** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (!points_ || !edges_) return kFailed;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<ITINTrgListImp> clone(Toolra::NewNoThrow<ITINTrgListImp>());
  // A constructor cannot return an error, so a store that got no memory shows only through
  // HasStorage.
  if (clone == nullptr || !clone->store_.HasStorage()) return kOutOfMemory;
  const int32_t result = CloneInto(*clone);
  if (result != kOk) return result;
  *out = clone.release();
  return kOk;
}

// Numbers the three lists, copies them with indices in place of handles, then resolves the indices
// into the clone's own handles.
int32_t ITINTrgListImp::CloneInto(ITINTrgListImp& clone) {
  // All three numberings must be current before anything is copied, because the loop below turns
  // handles into numbers through them.
  int32_t result;
  if ((result = points_->BuildAbsoluteIndexMap()) != kOk ||
      (result = edges_->BuildAbsoluteIndexMap()) != kOk || (result = BuildAbsoluteIndexMap()) != kOk) {
    return result;
  }
  ITINPoints* points = nullptr;
  ITINEdgeList* edges = nullptr;
  if ((result = points_->CloneIndexed(&points)) != kOk) return result;
  // These owners free the new lists on each early return, so no error path needs its own cleanup.
  Fundal::TOwnedPtr<ITINPoints> ownPoints(points);
  if ((result = edges_->CloneIndexed(this, &edges)) != kOk) return result;
  Fundal::TOwnedPtr<ITINEdgeList> ownEdges(edges);
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    TTINTrgRecord record = *store_.Record<TTINTrgRecord>(h);
    record.queued = 0;
    for (void*& p : record.core.pts) {
      // Starts as kTINNoIndex, so a handle for which the lookup writes nothing is marked as having
      // no index.
      uint32_t i = kTINNoIndex;
      points_->AbsIndexByHandle(p, &i);
      // The pointer field now carries a number. Until the last loop of this method the clone's
      // records hold no real handles, so nothing may look up points or edges through them.
      p = IndexAsHandle(i);
    }
    for (void*& e : record.core.edges) {
      uint32_t i = kTINNoIndex;
      edges_->AbsIndexByHandle(e, &i);
      e = IndexAsHandle(i);
    }
    // Appends straight to the store and not through AddCoreTrg, whose orientation test and grid
    // entry need real corner handles. The clone's grid therefore starts without triangles.
    if ((result = clone.store_.Append(&record, nullptr)) != kOk) return result;
  }
  // Comes before the edges are resolved, because that step is given the clone to find its
  // triangles in. The points are likewise resolved before they are attached to the edges.
  clone.BuildAbsoluteIndexMap();
  if ((result = points->SolveIndexing()) != kOk || (result = edges->SetPoints(points)) != kOk ||
      (result = edges->SolveIndexing(&clone, /*keepPoints=*/0)) != kOk) {
    return result;
  }
  clone.SetPoints(points);
  clone.SetEdges(edges);
  std::vector<void*> pointTable, edgeTable;
  if (PositionalHandles(points, pointTable) != kOk || PositionalHandles(edges, edgeTable) != kOk) {
    return kOutOfMemory;
  }
  // Turns the numbers into handles of the clone's own points and edges; from here on its records
  // can be used like any others.
  for (void* h = clone.store_.First(); h != nullptr; h = clone.store_.Next(h)) {
    TTINCoreTrgData& trg = *clone.Core(h);
    for (void*& p : trg.pts) p = HandleOfIndex(pointTable, p);
    for (void*& e : trg.edges) e = HandleOfIndex(edgeTable, e);
  }
  return kOk;
}

// -- Handles --------------------------------------------------------------------------

int32_t ITINTrgListImp::GetCount(uint32_t* out) { return store_.GetCount(out); }

int32_t ITINTrgListImp::HandleByIndex(uint32_t index, void** out) { return store_.HandleByIndex(index, out); }

int32_t ITINTrgListImp::IndexByHandle(void* handle, uint32_t* out) {
  return store_.IndexByHandle(handle, out);
}

int32_t ITINTrgListImp::GetPrevByHandle(void* handle, void** out) {
  return store_.GetPrevByHandle(handle, out);
}

int32_t ITINTrgListImp::GetNextByHandle(void* handle, void** out) {
  return store_.GetNextByHandle(handle, out);
}

// -- Items ----------------------------------------------------------------------------

bool ITINTrgListImp::InternalForceTrgPtsOrder(TTINCoreTrgData& trg) const {
  // False means that nothing was exchanged. It also covers missing points or corners, where the
  // order stays as given.
  if (!points_) return false;
  const TTINCorePointData* p[3];
  for (int i = 0; i < 3; ++i) {
    if ((p[i] = points_->Core(trg.pts[i])) == nullptr) return false;
  }
  const T_POINT2D a{p[0]->x, p[0]->y}, b{p[1]->x, p[1]->y}, c{p[2]->x, p[2]->y};
  // Only clockwise corners are exchanged: (0,0), (0,1), (1,0) becomes (0,1), (0,0), (1,0). Flat
  // triangles keep their order. The edge slots are not moved along, so a slot number says nothing
  // about which corners its edge joins; code must compare the edge's ends.
  if (Trigal::PtOrientationSign(&a, &b, &c) >= 0) return false;
  std::swap(trg.pts[0], trg.pts[1]);
  return true;
}

bool ITINTrgListImp::Centroid(const TTINCoreTrgData& core, T_POINT2D& centroid, const T_POINT2D* xy) const {
  // Summed in the order of the points, whether read or given, so that a triangle's cell is always
  // the same.
  double x = 0, y = 0;
  for (int i = 0; i < 3; ++i) {
    // Coordinates given by the caller replace the lookup and must come in the stored corner order.
    if (xy == nullptr) {
      const TTINCorePointData* p = points_ ? points_->Core(core.pts[i]) : nullptr;
      if (p == nullptr) return false;
      x += p->x;
      y += p->y;
    } else {
      x += xy[i].x;
      y += xy[i].y;
    }
  }
  centroid = T_POINT2D{x / 3, y / 3};
  return true;
}

// Without a grid, cells or readable corners this does nothing; the triangle is stored all the same
// and merely not offered as a search start.
void ITINTrgListImp::RegisterInGrid(void* trg, const TTINCoreTrgData& core, const T_POINT2D* xy) {
  T_POINT2D centroid;
  if (grid_ == nullptr || !grid_->HasCells() || !Centroid(core, centroid, xy)) return;
  // A triangle whose centroid lies outside the ranges is not a good start for the positions of a
  // border cell: the fans of a builder's enclosing triangle would fill the border cells with triangles
  // that reach the data far away. (Forgetting still looks in the clamped cell: the ranges may change.)
  if (!grid_->Covers(centroid)) return;
  grid_->Register(grid_->Map(centroid), trg, centroid);
}

// Must run while the corners are still those the triangle was registered with, since the cell is
// found from their centroid. Called after a change, it would look in another cell and leave the
// old handle behind.
void ITINTrgListImp::ForgetInGrid(void* trg, const TTINCoreTrgData& core, const T_POINT2D* xy) {
  T_POINT2D centroid;
  if (grid_ == nullptr || !grid_->HasCells() || !Centroid(core, centroid, xy)) return;
  const T_IPOINT2D cell = grid_->Map(centroid);
  grid_->EmptyCellIfThisTrg(&cell, trg);
}

// An orientation of 0 has the corners tested, a negative one says they are clockwise and exchanges
// them untested, and a positive one stores them as given. The record comes by value, so the caller
// learns of an exchange only through swapped.
int32_t ITINTrgListImp::AddCoreTrg(TTINCoreTrgData core, void** out, bool* swapped, int orientation,
                                   const T_POINT2D* xy) {
  if (out != nullptr) *out = nullptr;
  if (!store_.HasStorage()) return kFailed;
  bool exchanged = false;
  if (orientation == 0) {
    exchanged = InternalForceTrgPtsOrder(core);
  } else if (orientation < 0) {
    std::swap(core.pts[0], core.pts[1]);
    exchanged = true;
  }
  void* node = nullptr;
  const int32_t result = store_.AppendRecord(TTINTrgRecord{core, 0, 0}, &node);
  if (result != kOk) return result;
  // Written only after the append succeeded; on failure the caller's flag keeps its value.
  if (swapped != nullptr) *swapped = exchanged;
  T_POINT2D stored[3];
  if (xy != nullptr) {
    // The coordinates follow the exchange of the first two corners: given as A, B, C they become
    // B, A, C, so that the centroid is summed in the stored order.
    stored[0] = xy[exchanged ? 1 : 0];
    stored[1] = xy[exchanged ? 0 : 1];
    stored[2] = xy[2];
  }
  RegisterInGrid(node, core, xy != nullptr ? stored : nullptr);
  if (out != nullptr) *out = node;
  return kOk;
}

// Stores the edge handles as given without attaching the triangle to those edges; NewTrgFromEdges
// is where that happens.
int32_t ITINTrgListImp::AddTrg(TTINTrgData* record, void** out) {
  if (out != nullptr) *out = nullptr;
  if (ShortRecord(record)) return kInvalidArg;
  TTINCoreTrgData core{};
  CvtTrgData(*record, core);
  bool swapped = false;
  const int32_t result = AddCoreTrg(core, out, &swapped);
  // The caller's record is changed only once the triangle is stored, so that it then shows the
  // stored corner order.
  if (result == kOk && swapped) ExchangeFirstPoints(*record);
  return result;
}

int32_t ITINTrgListImp::AddTrgBy3P(void* a, void* b, void* c, void** out) {
  return InternalNewTrgFromPts(a, b, c, out, nullptr, 0, nullptr);
}

int32_t ITINTrgListImp::AddTrgBy3PEx(void* a, void* b, void* c, void** out, Contara::IPtrList* candidates,
                                     int32_t noSearch, void** newEdges) {
  return InternalNewTrgFromPts(a, b, c, out, candidates, noSearch, newEdges);
}

int32_t ITINTrgListImp::GetTrg(void* handle, TTINTrgData* record) {
  // Handles are tested only against null here, so the caller must pass one of a triangle still in
  // this list.
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record)) return kInvalidArg;
  Fundal::DSStructInit(record);
  CvtTrgData(*Core(handle), *record);
  return kOk;
}

int32_t ITINTrgListImp::SetTrg(void* handle, TTINTrgData* record) {
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record)) return kInvalidArg;
  TTINCoreTrgData& stored = *Core(handle);
  // Has to come before the overwrite, because the grid cell is found from the old corners. The new
  // entry waits until the corner order is final.
  ForgetInGrid(handle, stored);
  CvtTrgData(*record, stored);
  if (InternalForceTrgPtsOrder(stored)) ExchangeFirstPoints(*record);
  RegisterInGrid(handle, stored);
  return kOk;
}

int32_t ITINTrgListImp::DelTrg(void* handle) { return DelTrgEx(handle, nullptr); }

int32_t ITINTrgListImp::DelTrgEx(void* handle, void** removed) {
  // Emptied before the checks, so the caller can read all three entries even after an invalid
  // argument.
  if (removed != nullptr) std::fill(removed, removed + 3, nullptr);
  if (handle == nullptr || !store_.HasStorage()) return kInvalidArg;
  return InternalDestroyTriangle(handle, nullptr, removed);
}

// The callback gets a converted copy of each record. The second function is empty, so nothing a
// callback does to that copy is written back.
int32_t ITINTrgListImp::EnumTrgs(TTINEnumTrgsProc proc, void* user) {
  return store_.Enumerate<TTINTrgData>(
      proc, user, [&](void* h, TTINTrgData& record) { CvtTrgData(*Core(h), record); },
      [](void*, TTINTrgData&) {});
}

int32_t ITINTrgListImp::CopyHandlesToList(Contara::IPtrList* destination) {
  return store_.CopyHandlesToList(destination);
}

int32_t ITINTrgListImp::CheckTrgExists(void* a, void* b, void* c) {
  void* trg = nullptr;
  return FindTrgWithPts(a, b, c, &trg);
}

int32_t ITINTrgListImp::FindTrgWithPts(void* a, void* b, void* c, void** out) {
  if (out != nullptr) *out = nullptr;
  if (a == nullptr || b == nullptr || c == nullptr || out == nullptr) return kInvalidArg;
  void* const wanted[3] = {a, b, c};
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const TTINCoreTrgData& trg = *Core(h);
    // Tests both directions, which matters when a wanted point is repeated. Asked for (A, A, B),
    // the triangle (A, B, C) passes the first half but fails the second, as C is not wanted. The
    // order of the points plays no part.
    if (HasVertex(trg, a) && HasVertex(trg, b) && HasVertex(trg, c) && Contains(wanted, trg.pts[0]) &&
        Contains(wanted, trg.pts[1]) && Contains(wanted, trg.pts[2])) {
      *out = h;
      return kOk;
    }
  }
  return kNo;
}

// -- Elementary topology --------------------------------------------------------------------

void* ITINTrgListImp::EdgeJoining(const TTINCoreTrgData& trg, const void* a, const void* b) const {
  // Needs the edge list attached, which callers check. The edge is found by its two ends in either
  // direction, as slots follow no fixed order.
  for (void* e : trg.edges) {
    const TTINCoreEdgeData* edge = edges_->Core(e);
    if (edge != nullptr && Joins(*edge, a, b)) return e;
  }
  return nullptr;
}

int32_t ITINTrgListImp::InternalNewTrgFromEdges(void* e0, void* e1, void* e2, void** out) {
  return NewTrgFromEdges(e0, e1, e2, out, 0, nullptr);
}

int32_t ITINTrgListImp::NewTrgFromEdges(void* e0, void* e1, void* e2, void** out, int orientation,
                                        const T_POINT2D* xy) {
  if (out != nullptr) *out = nullptr;
  if (!edges_) return kFailed;
  const TTINCoreEdgeData* c0 = edges_->Core(e0);
  const TTINCoreEdgeData* c1 = edges_->Core(e1);
  if (c0 == nullptr || c1 == nullptr || e2 == nullptr) return kInvalidArg;
  TTINCoreTrgData core{};
  core.pts[0] = c0->pts[0];
  core.pts[1] = c0->pts[1];
  // The third corner is the end of the second edge that the first does not have. For A-B and B-C
  // the first end B is shared, so C is taken; for A-B and C-B the first end C is already the new
  // one. The third edge is tested only for null, so the caller must pass the one that joins C and
  // A.
  core.pts[2] = (c1->pts[0] == core.pts[0] || c1->pts[0] == core.pts[1]) ? c1->pts[1] : c1->pts[0];
  core.edges[0] = e0;
  core.edges[1] = e1;
  core.edges[2] = e2;
  void* trg = nullptr;
  const int32_t result = AddCoreTrg(core, &trg, nullptr, orientation, xy);
  if (result != kOk) return result;
  // Attaching has to wait for the append, as the triangle has no handle before it.
  for (void* e : core.edges) edges_->AttachTrg(e, trg);
  if (out != nullptr) *out = trg;
  return kOk;
}

int32_t ITINTrgListImp::InternalNewTrgFromPts(void* a, void* b, void* c, void** out,
                                              Contara::IPtrList* candidates, int32_t noSearch,
                                              void** newEdges) {
  if (out != nullptr) *out = nullptr;
  if (newEdges != nullptr) std::fill(newEdges, newEdges + 3, nullptr);
  if (a == nullptr || b == nullptr || c == nullptr) return kInvalidArg;
  if (!edges_ || !points_) return kFailed;
  // The sides run around the triangle, and the last one closes it from c back to a. The entries of
  // newEdges follow this order.
  void* const ends[3][2] = {{a, b}, {b, c}, {c, a}};
  void* sides[3] = {nullptr, nullptr, nullptr};
  for (int s = 0; s < 3; ++s) {
    // Each side is sought among the candidates first, then in the whole edge list unless noSearch
    // is set, and is created only if neither has it. With noSearch the caller vouches that the
    // candidates hold each edge that already exists; otherwise a second edge between the same
    // points is created.
    if (candidates != nullptr) {
      Contara::TPtrListNodeType_Dummy* node = nullptr;
      for (candidates->GetFirst(&node); node != nullptr && sides[s] == nullptr;
           candidates->GetNext(node, &node)) {
        void* e = nullptr;
        candidates->GetDataEx(node, &e);
        const TTINCoreEdgeData* edge = edges_->Core(e);
        if (edge != nullptr && Joins(*edge, ends[s][0], ends[s][1])) sides[s] = e;
      }
    }
    if (sides[s] == nullptr && noSearch == 0) edges_->FindEdgeWith2P(ends[s][0], ends[s][1], &sides[s]);
    if (sides[s] == nullptr) {
      const TTINCoreEdgeData fresh{{ends[s][0], ends[s][1]}, {nullptr, nullptr}, 0, 0};
      const int32_t result = edges_->AddCore(fresh, &sides[s], /*toTail=*/false);
      if (result != kOk) return result;
      // Filled in as the edges are made, so after a later failure it still tells the caller which
      // new edges remain in the list.
      if (newEdges != nullptr) newEdges[s] = sides[s];
    }
  }
  return InternalNewTrgFromEdges(sides[0], sides[1], sides[2], out);
}

int32_t ITINTrgListImp::InternalDestroyTriangle(void* trg, void* const* keep, void** removed) {
  return DestroyTriangle(trg, keep, removed, nullptr);
}

// Edges in keep survive even when this was their last use, for a caller about to build new
// triangles on them. The optional coordinates spare the point lookup for the grid and must be in
// stored corner order.
int32_t ITINTrgListImp::DestroyTriangle(void* trg, void* const* keep, void** removed, const T_POINT2D* xy) {
  if (removed != nullptr) std::fill(removed, removed + 3, nullptr);
  TTINCoreTrgData& core = *Core(trg);
  for (int slot = 0; slot < 3; ++slot) {
    // The slot is emptied before the edge can be deleted, so the record never holds the handle of
    // a dead edge.
    void* const e = std::exchange(core.edges[slot], nullptr);
    if (e == nullptr || !edges_) continue;
    // DetachTrg must stay on the left of the condition: a kept edge has to lose its link to this
    // triangle as well, and with the tests exchanged it would be skipped.
    if (edges_->DetachTrg(e, trg) && !Contains(keep, e)) {
      edges_->DelEdge(e);
      // The edge behind this handle no longer exists. Callers may compare it with handles they
      // hold, but not look it up.
      if (removed != nullptr) removed[slot] = e;
    }
  }
  // The grid is cleared while the record still exists, since the cell is worked out from its
  // corners; the record itself goes last.
  ForgetInGrid(trg, core, xy);
  InternalAdjustGrid();
  return store_.Delete(trg);
}

int ITINTrgListImp::InternalFindTrg3rdEdge(void* const* edges3, void* ea, void* eb) const {
  // Works on copies, as their ends are exchanged below. With ea = (B, A) and eb = (C, B) the first
  // becomes (A, B), the second stays, and the edge sought joins A and C. The two edges must share
  // an end. The result is a slot of edges3, or -1 if none of them fits.
  TTINCoreEdgeData eD1 = *edges_->Core(ea);
  TTINCoreEdgeData eD2 = *edges_->Core(eb);
  // Bring the shared end to the second place of both.
  if (eD1.pts[0] == eD2.pts[0] || eD1.pts[0] == eD2.pts[1]) std::swap(eD1.pts[0], eD1.pts[1]);
  if (eD2.pts[0] == eD1.pts[1]) std::swap(eD2.pts[0], eD2.pts[1]);
  ORTIVEX_ASSERT(eD1.pts[1] == eD2.pts[1]);
  for (int slot = 0; slot < 3; ++slot) {
    const TTINCoreEdgeData* edge = edges_->Core(edges3[slot]);
    if (edge != nullptr && Joins(*edge, eD1.pts[0], eD2.pts[0])) return slot;
  }
  return -1;
}

int32_t ITINTrgListImp::InternalGetEdgeOppositePt(const TTINCoreTrgData& trg, void* edge, void** out) const {
  *out = nullptr;
  // Null is ruled out first, because it would match an empty slot of the triangle.
  if (edge == nullptr || !Contains(trg.edges, edge) || !edges_) return kInvalidArg;
  const TTINCoreEdgeData& e = *edges_->Core(edge);
  // The opposite point is the first corner that is neither end of the edge. If each corner is an
  // end, the record does not form a triangle with this edge and the call fails.
  for (void* p : trg.pts) {
    if (p != e.pts[0] && p != e.pts[1]) {
      *out = p;
      return kOk;
    }
  }
  return kInvalidArg;
}

int32_t ITINTrgListImp::GetEdgeOppositePt(void* trg, void* edge, void** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (trg == nullptr || edge == nullptr || !store_.HasStorage()) return kInvalidArg;
  return InternalGetEdgeOppositePt(*Core(trg), edge, out);
}

int32_t ITINTrgListImp::GetTrgsCommonEdge(void* first, void* second, void** edge, uint32_t* slots) {
  if (first == nullptr || second == nullptr || edge == nullptr || !store_.HasStorage()) {
    if (edge != nullptr) *edge = nullptr;
    if (slots != nullptr) slots[0] = slots[1] = kTINNoIndex;
    return kInvalidArg;
  }
  *edge = nullptr;
  const TTINCoreTrgData& a = *Core(first);
  const TTINCoreTrgData& b = *Core(second);
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t j = 0; j < 3; ++j) {
      // Empty slots are passed over; otherwise two triangles that both lack an edge would seem to
      // share one.
      if (a.edges[i] != nullptr && a.edges[i] == b.edges[j]) {
        *edge = a.edges[i];
        if (slots != nullptr) {
          slots[0] = i;
          slots[1] = j;
        }
        return kOk;
      }
    }
  }
  // Two triangles without a common edge also give kOk, with a null edge and the slots left as they
  // were, so the caller must test the edge and not the result.
  return kOk;
}

int32_t ITINTrgListImp::GetTrgEdgeFromPts(void* trg, void* a, void* b, void** out) {
  if (out != nullptr) *out = nullptr;
  if (trg == nullptr || a == nullptr || b == nullptr || out == nullptr || !store_.HasStorage())
    return kInvalidArg;
  if (!edges_) return kFailed;
  *out = EdgeJoining(*Core(trg), a, b);
  // A triangle without such an edge gives kFailed here, not the kNo that FindTrgWithPts uses for a
  // miss.
  return *out != nullptr ? kOk : kFailed;
}

// -- Absolute index map and diagnostics ---------------------------------------------------

int32_t ITINTrgListImp::BuildAbsoluteIndexMap() { return store_.BuildAbsoluteIndexMap(); }

int32_t ITINTrgListImp::HandleByAbsIndex(uint32_t index, void** out) {
  return store_.HandleByIndex(index, out);
}

int32_t ITINTrgListImp::AbsIndexByHandle(void* handle, uint32_t* out) {
  return store_.AbsIndexByHandle(handle, out);
}

// Writes into a DXF file the caller has already opened, and leaves it open.
int32_t ITINTrgListImp::DebugExportToDXF(void* dxf) {
  if (dxf == nullptr) return kInvalidArg;
  if (!points_) return kFailed;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const TTINCoreTrgData& trg = *Core(h);
    const TTINCorePointData* p[3] = {points_->Core(trg.pts[0]), points_->Core(trg.pts[1]),
                                     points_->Core(trg.pts[2])};
    // A triangle with a corner that cannot be found is left out, and the export goes on with the
    // next.
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr) continue;
    const T_POINT2D a{p[0]->x, p[0]->y}, b{p[1]->x, p[1]->y}, c{p[2]->x, p[2]->y};
    // The order point 1, point 0, point 2 is the one the file has always had; a flat triangle keeps its own.
    if (Trigal::PtOrientationSign(&a, &b, &c) != 0) std::swap(p[0], p[1]);
    Toolra::DXF3DFace(dxf, p[0]->x, p[0]->y, p[0]->z, p[1]->x, p[1]->y, p[1]->z, p[2]->x, p[2]->y, p[2]->z,
                      "TRIANGLES", 6);
  }
  return kOk;
}

int32_t ITINTrgListImp::ExportEdgesToDXF(const char* path) {
  if (path == nullptr) return kInvalidArg;
  if (!points_ || !edges_) return kFailed;
  void* dxf = nullptr;
  // A file that could not be created leaves nothing to close.
  if (Toolra::DXFCreate(path, &dxf) == 0) return kFailed;
  edges_->ForEachSegment(
      [&](const TTINCorePointData& p, const TTINCorePointData& q, const TTINCoreEdgeData& edge) {
        // Constraint edges get colour 1 and the others colour 7, so the two kinds can be told
        // apart in the drawing.
        const uint32_t color = (edge.flags & kTINConstraintEdge) != 0 ? 1 : 7;
        Toolra::DXFLineC(dxf, p.x, p.y, p.z, q.x, q.y, q.z, "0", color);
      });
  // The outcome rests on closing the file, so a failure there is reported even though each edge
  // was handed over.
  return Toolra::DXFClose(dxf) != 0 ? kOk : kFailed;
}

} // namespace Trimesa
