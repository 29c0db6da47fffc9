/*
 * Keeps the edges of a triangulated surface as records in a store, each naming two end points and
 * up to two triangles by handle. It shares a point list with its owner and keeps each point's
 * edgeCount in step: adding an edge raises it, changing ends shifts it, and freeing a record
 * lowers it through the store's clear procedure. Edges that gain both triangles move to the head,
 * which the search by point handles exploits by starting at the tail. For copying, handles are
 * swapped for absolute indexes in a clone, and a later call turns them back into handles of the
 * new lists.
 */
#include "Trimesa/ITINEdgeListImp.h"

#include "Contara/IPtrList.h"
#include "Fundal/DSStruct.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/DXFWriter.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINTrgList.h"
#include "Trimesa/TINHeldLists.h"

namespace Trimesa {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

// Squared 2D distances within which FindEdgeWith2PC takes an edge's first and second end point.
constexpr double kFirstEndSquared = 1e-5;
// Both limits are squares, so the reach is about 0.00316 for the first end and 0.01 for the
// second. A point 0.005 away gives 2.5e-5, which passes only as a second end.
constexpr double kSecondEndSquared = 1e-4;

// Writes these six fields and nothing else, so the caller must prepare the rest of the target
// first: GetEdge runs DSStructInit, while AddEdge and SetEdge start from a zeroed core.
template <class From, class To>
void CopyEdgeFields(const From& from, To& to) {
  to.pts[0] = from.pts[0];
  to.pts[1] = from.pts[1];
  to.trgs[0] = from.trgs[0];
  to.trgs[1] = from.trgs[1];
  to.value = from.value;
  to.flags = from.flags;
}

// The null test must come first because the size is read through the pointer. A record smaller
// than TTINEdgeData would be overrun when GetEdge fills it.
bool ShortRecord(const void* record) {
  return record == nullptr || Fundal::DSStructSize(record) < sizeof(TTINEdgeData);
}

bool Joins(const TTINCoreEdgeData& edge, const void* a, const void* b) {
  return (edge.pts[0] == a && edge.pts[1] == b) || (edge.pts[0] == b && edge.pts[1] == a);
}

double Squared(const TTINCorePointData& p, const T_POINT2D& q) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}

uint32_t AbsIndexOrNone(ITINPointsImp* points, void* handle) {
  uint32_t index = kTINNoIndex;
  if (points != nullptr) points->AbsIndexByHandle(handle, &index);
  return index;
}

} // namespace

const char* const ITINEdgeListImp::ClassID = "ITINEdgeListImp";

ITINEdgeListImp::ITINEdgeListImp()
    : store_(sizeof(TTINEdgeRecord), offsetof(TTINEdgeRecord, absIndex), &EdgesClearProc, this) {}

ITINEdgeListImp::~ITINEdgeListImp() = default;

void* ITINEdgeListImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINEdgeList*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Conversions, counts and the clear procedure ---------------------------------------------

void ITINEdgeListImp::CvtEdgeData(const TTINEdgeData& from, TTINCoreEdgeData& to) {
  CopyEdgeFields(from, to);
}

void ITINEdgeListImp::CvtEdgeData(const TTINCoreEdgeData& from, TTINEdgeData& to) {
  CopyEdgeFields(from, to);
}

// A null end is not counted, and without a point list there is nothing to count in. The delta is
// added as an unsigned value: -1 becomes 4294967295, and the sum wraps, so 3 turns into 2. At 0 it
// would wrap to a huge count, hence the assertion.
void ITINEdgeListImp::CountEnd(void* point, int delta) {
  if (point == nullptr || !points_) return;
  TTINCorePointData& p = *points_->Core(point);
  if (delta < 0) ORTIVEX_ASSERT(p.edgeCount > 0);
  p.edgeCount += static_cast<uint32_t>(delta);
}

void ITINEdgeListImp::CountEnds(const TTINCoreEdgeData& edge, int delta) {
  CountEnd(edge.pts[0], delta);
  CountEnd(edge.pts[1], delta);
}

// This is where deletion pays back what AddCore counted. DelEdge and Clear therefore do no
// counting of their own; lowering the counts there as well would take each end down twice.
void ITINEdgeListImp::EdgesClearProc(void* record, Contara::TRecListNodeType_Dummy*, void* user) {
  static_cast<ITINEdgeListImp*>(user)->CountEnds(static_cast<TTINEdgeRecord*>(record)->core, -1);
}

int32_t ITINEdgeListImp::SegmentsCross(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c,
                                       const T_POINT2D& d) {
  const int o1 = Trigal::PtOrientationSign(&a, &b, &c);
  const int o2 = Trigal::PtOrientationSign(&a, &b, &d);
  // A sign of 0 fits both tests, so touching or collinear segments give kNo. With a=(0,0),
  // b=(4,0), c=(2,-1), d=(2,1) the signs differ and the check goes on; with d=(2,0) one sign is 0
  // and it ends here.
  if ((o1 >= 0 && o2 >= 0) || (o1 <= 0 && o2 <= 0)) return kNo;
  const int o3 = Trigal::PtOrientationSign(&c, &d, &a);
  const int o4 = Trigal::PtOrientationSign(&c, &d, &b);
  // The second pair is needed because the first only tests the endless line through a and b. For
  // a=(0,0), b=(4,0), c=(6,-1), d=(6,1) the first pair passes, but a and b lie on the same side of
  // c-d, so the result is kNo.
  if ((o3 >= 0 && o4 >= 0) || (o3 <= 0 && o4 <= 0)) return kNo;
  return kOk;
}

// -- Point list -------------------------------------------------------------------

int32_t ITINEdgeListImp::GetPoints(ITINPoints** out) {
  return Fundal::HandOutHeld<ITINPoints>(points_.get(), out);
}

int32_t ITINEdgeListImp::SetPoints(ITINPoints* points) { return Hold(points_, points); }

// -- Whole list -------------------------------------------------------------------

int32_t ITINEdgeListImp::Clear() {
  store_.Clear();
  return kOk;
}

int32_t ITINEdgeListImp::CloneIndexed(ITINTrgList* trgs, ITINEdgeList** out) {
  if (out != nullptr) *out = nullptr;
  if (trgs == nullptr || out == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  // The clone is given no point list, so CountEnd returns early for its edges and never treats an
  // index stored in a point link as a real point.
  Fundal::TOwnedPtr<ITINEdgeListImp> clone(Toolra::NewNoThrow<ITINEdgeListImp>());
  if (clone == nullptr || !clone->store_.HasStorage()) return kOutOfMemory;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    TTINEdgeRecord record = *store_.Record<TTINEdgeRecord>(h);
    // The stamp refers to an optimisation run on this list, so the clone starts as unchecked.
    record.checked = 0;
    for (void*& point : record.core.pts) point = IndexAsHandle(AbsIndexOrNone(points_.get(), point));
    for (void*& trg : record.core.trgs) {
      uint32_t index = kTINNoIndex;
      trgs->AbsIndexByHandle(trg, &index);
      trg = IndexAsHandle(index);
    }
    // Appends straight to the store, which keeps the source order. AddCore would refuse non-null
    // ends without a point list and could place edges at the head.
    const int32_t result = clone->store_.Append(&record, nullptr);
    if (result != kOk) return result;
  }
  *out = clone.release();
  return kOk;
}

// Reverses CloneIndexed, so the links to be resolved must still hold indexes; a second run would
// read real handles as indexes. A nonzero keepPoints leaves the end points as they are. The
// edgeCount of the points is not changed here.
int32_t ITINEdgeListImp::SolveIndexing(ITINTrgList* trgs, int32_t keepPoints) {
  if (trgs == nullptr) return kInvalidArg;
  if (keepPoints == 0 && !points_) return kFailed;
  std::vector<void*> trgTable, pointTable;
  // Both tables are complete before the first link is rewritten, so running out of memory here
  // leaves the edges as they were.
  if (PositionalHandles(trgs, trgTable) != kOk) return kOutOfMemory;
  if (keepPoints == 0 && PositionalHandles(points_.get(), pointTable) != kOk) return kOutOfMemory;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    TTINCoreEdgeData& edge = *Core(h);
    for (void*& trg : edge.trgs) trg = HandleOfIndex(trgTable, trg);
    if (keepPoints == 0) {
      for (void*& point : edge.pts) point = HandleOfIndex(pointTable, point);
    }
  }
  return kOk;
}

// -- Handles --------------------------------------------------------------------------

int32_t ITINEdgeListImp::GetCount(uint32_t* out) { return store_.GetCount(out); }

int32_t ITINEdgeListImp::HandleByIndex(uint32_t index, void** out) {
  return store_.HandleByIndex(index, out);
}

int32_t ITINEdgeListImp::IndexByHandle(void* handle, uint32_t* out) {
  return store_.IndexByHandle(handle, out);
}

int32_t ITINEdgeListImp::GetPrevByHandle(void* handle, void** out) {
  return store_.GetPrevByHandle(handle, out);
}

int32_t ITINEdgeListImp::GetNextByHandle(void* handle, void** out) {
  return store_.GetNextByHandle(handle, out);
}

// -- Items ----------------------------------------------------------------------------

int32_t ITINEdgeListImp::AddCore(const TTINCoreEdgeData& core, void** out, bool toTail) {
  if (out != nullptr) *out = nullptr;
  if (!store_.HasStorage()) return kOutOfMemory;
  // Without a point list the counts cannot be kept, so only an edge with two null ends is
  // accepted.
  if (!points_ && (core.pts[0] != nullptr || core.pts[1] != nullptr)) return kFailed;
  // Only an edge with both triangles goes to the head, and a set toTail overrides even that.
  const bool head = !toTail && core.trgs[0] != nullptr && core.trgs[1] != nullptr;
  void* node = nullptr;
  const int32_t result = store_.AppendRecord(TTINEdgeRecord{core, 0, 0}, &node, head);
  if (result != kOk) return result;
  // Counted only once the record is stored, so a failed append leaves nothing to undo.
  CountEnds(core, +1);
  if (out != nullptr) *out = node;
  return kOk;
}

int32_t ITINEdgeListImp::AddEdge(const TTINEdgeData* record, void** out, int32_t toTail) {
  if (out != nullptr) *out = nullptr;
  if (record == nullptr) return kInvalidArg;
  TTINCoreEdgeData core{};
  CvtEdgeData(*record, core);
  return AddCore(core, out, toTail != 0);
}

int32_t ITINEdgeListImp::GetEdge(void* handle, TTINEdgeData* record) {
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record)) return kInvalidArg;
  Fundal::DSStructInit(record);
  CvtEdgeData(*Core(handle), *record);
  return kOk;
}

int32_t ITINEdgeListImp::SetEdge(void* handle, TTINEdgeData* record) {
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record)) return kInvalidArg;
  TTINCoreEdgeData& stored = *Core(handle);
  TTINCoreEdgeData fresh{};
  CvtEdgeData(*record, fresh);
  // The comparison respects order. Swapped ends count as a change, but lowering and raising the
  // same two points leaves their counts where they were.
  const bool sameEnds = fresh.pts[0] == stored.pts[0] && fresh.pts[1] == stored.pts[1];
  if (!sameEnds) {
    // Leaves before anything is written, so the edge keeps its old data.
    if (!points_) return kFailed;
    // Must run before stored is overwritten, since the old ends are read from it.
    CountEnds(stored, -1);
    CountEnds(fresh, +1);
  }
  stored = fresh;
  // The triangles may have changed, so an earlier Delaunay check no longer holds.
  CheckedStamp(handle) = 0;
  MoveToHeadIfClosed(handle);
  return kOk;
}

int32_t ITINEdgeListImp::DelEdge(void* handle) { return store_.Delete(handle); }

// The callback receives a converted copy and the second step is empty, so its changes to the
// record are not stored.
int32_t ITINEdgeListImp::EnumEdges(TTINEnumEdgesProc proc, void* user) {
  return store_.Enumerate<TTINEdgeData>(
      proc, user, [&](void* h, TTINEdgeData& record) { CvtEdgeData(*Core(h), record); },
      [](void*, TTINEdgeData&) {});
}

int32_t ITINEdgeListImp::CopyHandlesToList(Contara::IPtrList* destination) {
  return store_.CopyHandlesToList(destination);
}

void ITINEdgeListImp::MoveToHeadIfClosed(void* edge) {
  const TTINCoreEdgeData& core = *Core(edge);
  if (core.trgs[0] != nullptr && core.trgs[1] != nullptr) store_.MoveToHead(edge);
}

void ITINEdgeListImp::AttachTrg(void* edge, void* trg) {
  TTINEdgeRecord& record = *store_.Record<TTINEdgeRecord>(edge);
  // With links (T1, null), attaching T2 gives (T1, T2), and the edge then moves to the head.
  record.core.trgs[record.core.trgs[0] == nullptr ? 0 : 1] = trg;
  record.checked = 0;
  MoveToHeadIfClosed(edge);
}

bool ITINEdgeListImp::DetachTrg(void* edge, void* trg) {
  TTINEdgeRecord& record = *store_.Record<TTINEdgeRecord>(edge);
  // The other link keeps its slot: removing T1 from (T1, T2) leaves (null, T2), and the next
  // AttachTrg fills the first slot again. The edge is not moved back from the head. The triangle
  // must be one of the two, or the second link is lost.
  record.core.trgs[record.core.trgs[0] == trg ? 0 : 1] = nullptr;
  record.checked = 0;
  return record.core.trgs[0] == nullptr && record.core.trgs[1] == nullptr;
}

void ITINEdgeListImp::ClearCheckedStamps() {
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) CheckedStamp(h) = 0;
}

// -- Searches -------------------------------------------------------------------------

int32_t ITINEdgeListImp::CheckEdgeExists(void* first, void* second) {
  // FindEdgeWith2P rejects a null out pointer, so a local takes the unused handle.
  void* edge = nullptr;
  return FindEdgeWith2P(first, second, &edge);
}

int32_t ITINEdgeListImp::FindEdgeWith2P(void* first, void* second, void** out) {
  if (out != nullptr) *out = nullptr;
  if (first == nullptr || second == nullptr || out == nullptr || !points_) return kInvalidArg;
  // A point with no edges rules out a match without scanning the list. This relies on exact
  // counts, and both handles must name existing points.
  if (points_->Core(first)->edgeCount == 0 || points_->Core(second)->edgeCount == 0) return kNo;
  // Edges with two triangles are moved to the head, so edges still open tend to lie near the tail
  // and are met sooner.
  for (void* h = store_.Last(); h != nullptr; h = store_.Prev(h)) {
    if (Joins(*Core(h), first, second)) {
      *out = h;
      return kOk;
    }
  }
  return kNo;
}

int32_t ITINEdgeListImp::FindEdgeWith2PC(const T_POINT2D* first, const T_POINT2D* second, void** out) {
  if (out != nullptr) *out = nullptr;
  if (first == nullptr || second == nullptr || out == nullptr || !points_) return kInvalidArg;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const TTINCoreEdgeData& edge = *Core(h);
    const TTINCorePointData* p1 = points_->Core(edge.pts[0]);
    const TTINCorePointData* p2 = points_->Core(edge.pts[1]);
    // Either direction matches, but the tighter limit stays with the edge's own first point. The
    // first hit from the head wins, even if a later edge lies closer.
    if (p1 != nullptr && p2 != nullptr &&
        ((Squared(*p1, *first) < kFirstEndSquared && Squared(*p2, *second) < kSecondEndSquared) ||
         (Squared(*p1, *second) < kFirstEndSquared && Squared(*p2, *first) < kSecondEndSquared))) {
      *out = h;
      return kOk;
    }
  }
  return kNo;
}

// -- Crossings --------------------------------------------------------------------------

bool ITINEdgeListImp::EndPositions(void* edge, T_POINT2D& a, T_POINT2D& b) const {
  // Heights are dropped, so crossings are judged in plan. The outputs are written only after both
  // points are found.
  const TTINCoreEdgeData* core = Core(edge);
  if (core == nullptr) return false;
  const TTINCorePointData* p = points_->Core(core->pts[0]);
  const TTINCorePointData* q = points_->Core(core->pts[1]);
  if (p == nullptr || q == nullptr) return false;
  a = T_POINT2D{p->x, p->y};
  b = T_POINT2D{q->x, q->y};
  return true;
}

int32_t ITINEdgeListImp::EdgesAreIntersecting(void* edge, void* other) {
  if (other == nullptr || !store_.HasStorage() || !points_) return kInvalidArg;
  T_POINT2D a, b, c, d;
  if (!EndPositions(edge, a, b) || !EndPositions(other, c, d)) return kInvalidArg;
  // Edges sharing an end point give kNo, because that point has orientation 0 against the other
  // edge.
  return SegmentsCross(a, b, c, d);
}

int32_t ITINEdgeListImp::EdgeIntersects2P(void* edge, void* first, void* second) {
  if (first == nullptr || second == nullptr || !store_.HasStorage() || !points_) return kInvalidArg;
  T_POINT2D a, b;
  if (!EndPositions(edge, a, b)) return kInvalidArg;
  const TTINCorePointData& c = *points_->Core(first);
  const TTINCorePointData& d = *points_->Core(second);
  return SegmentsCross(a, b, T_POINT2D{c.x, c.y}, T_POINT2D{d.x, d.y});
}

int32_t ITINEdgeListImp::EdgeIntersects2PC(void* edge, const Fundal::T_POINT3D* first,
                                           const Fundal::T_POINT3D* second) {
  if (first == nullptr || second == nullptr || !store_.HasStorage() || !points_) return kInvalidArg;
  T_POINT2D a, b;
  if (!EndPositions(edge, a, b)) return kInvalidArg;
  return SegmentsCross(a, b, T_POINT2D{first->x, first->y}, T_POINT2D{second->x, second->y});
}

// -- Absolute index map -----------------------------------------------------------------

int32_t ITINEdgeListImp::BuildAbsoluteIndexMap() { return store_.BuildAbsoluteIndexMap(); }

// Same lookup as HandleByIndex. Moving an edge to the head shifts positions, so an index taken
// earlier may then name another edge.
int32_t ITINEdgeListImp::HandleByAbsIndex(uint32_t index, void** out) {
  return store_.HandleByIndex(index, out);
}

int32_t ITINEdgeListImp::AbsIndexByHandle(void* handle, uint32_t* out) {
  return store_.AbsIndexByHandle(handle, out);
}

int32_t ITINEdgeListImp::DebugExportToDXF(void* dxf) {
  if (dxf == nullptr || !points_) return kInvalidArg;
  ForEachSegment([&](const TTINCorePointData& p, const TTINCorePointData& q, const TTINCoreEdgeData& edge) {
    // Each edge is drawn flat at height 0; constraint edges are drawn again below at their real
    // heights on a layer of their own.
    Toolra::DXFLineC(dxf, p.x, p.y, 0.0, q.x, q.y, 0.0, "EDGES", 1);
    if ((edge.flags & kTINConstraintEdge) != 0) {
      Toolra::DXFLineC(dxf, p.x, p.y, p.z, q.x, q.y, q.z, "CONSTRAINT_EDGES", 7);
    }
  });
  return kOk;
}

} // namespace Trimesa
