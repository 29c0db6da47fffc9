/*
 * Turns an outer polygon and its holes into one polygon and hands that to the polygon
 * triangulator. Execute checks the input, BuildPolysUnion works on copies of the held polygons,
 * and TriangulatePolysUnion is the step that changes the TIN. For each hole in turn,
 * FindConnectionDiagonal picks a vertex pair and ConnectPolys splices the hole into the union
 * there, so later holes may attach to earlier ones. The first count_ slots of polys_ each own one
 * reference, and the slots behind them are null.
 */
#include "Trimesa/ITINMultiPolyTriangulatorImp.h"

#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trimesa/ITINPolyTriangulatorImp.h"
#include "Trimesa/TINHeldLists.h"
#include "Trimesa/TINPolygons.h"

#include <algorithm>
#include <utility>

namespace Trimesa {

using Contara::IPtrList;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// A list that does not answer counts as empty, and At likewise gives null for an entry it cannot
// get.
uint32_t CountOf(IPtrList* list) {
  uint32_t count = 0;
  list->GetCount(&count);
  return count;
}

void* At(IPtrList* list, uint32_t index) {
  void* handle = nullptr;
  list->GetData(index, &handle);
  return handle;
}

} // namespace

const char* const ITINMultiPolyTriangulatorImp::ClassID = "ITINMultiPolyTriangulatorImp";

ITINMultiPolyTriangulatorImp::ITINMultiPolyTriangulatorImp() = default;

ITINMultiPolyTriangulatorImp::~ITINMultiPolyTriangulatorImp() {
  ClearPolys();
  lists_ = {};
}

void* ITINMultiPolyTriangulatorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINMultiPolyTriangulator*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Lists --------------------------------------------------------------------------------------------

int32_t ITINMultiPolyTriangulatorImp::GetPoints(ITINPoints** out) { return lists_.GetPoints(out); }

int32_t ITINMultiPolyTriangulatorImp::SetPoints(ITINPoints* points) { return lists_.SetPoints(points); }

int32_t ITINMultiPolyTriangulatorImp::GetTriangles(ITINTrgList** out) { return lists_.GetTriangles(out); }

int32_t ITINMultiPolyTriangulatorImp::SetTriangles(ITINTrgList* trgs) { return lists_.SetTriangles(trgs); }

// -- Polygons -------------------------------------------------------------------------------------------

int32_t ITINMultiPolyTriangulatorImp::ClearPolys() {
  // The slot is nulled before its polygon is released, so it never holds a pointer to a destroyed
  // list.
  for (uint32_t i = 0; i < count_; ++i) std::exchange(polys_[i], nullptr)->Release();
  count_ = 0;
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::GetPolyCount(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = count_;
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::AddPoly(IPtrList* polygon, uint32_t* index) {
  if (polygon == nullptr) return kInvalidArg;
  if (count_ >= kMaxPolys) {
    if (index != nullptr) *index = kTINNoIndex;
    return kOutOfMemory;
  }
  polygon->AddRef();
  polys_[count_++] = polygon;
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::GetPoly(uint32_t index, IPtrList** out) {
  if (out == nullptr) return kInvalidArg;
  *out = index < count_ ? polys_[index] : nullptr;
  if (*out == nullptr) return kInvalidArg;
  (*out)->AddRef();
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::SetPoly(uint32_t index, IPtrList* polygon) {
  if (polygon == nullptr) return DelPoly(index);
  if (index >= count_) return kInvalidArg;
  // The new reference comes first: setting a polygon again at its own index would otherwise
  // release what may be its last reference before it is held.
  polygon->AddRef();
  std::exchange(polys_[index], polygon)->Release();
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::DelPoly(uint32_t index) {
  if (index >= count_) return kInvalidArg;
  polys_[index]->Release();
  // The later pointers move together with their references, so the freed last slot is nulled
  // without a Release. With 4 polygons, deleting index 1 moves slots 2 and 3 to 1 and 2 and clears
  // slot 3.
  std::copy(polys_ + index + 1, polys_ + count_, polys_ + index);
  polys_[--count_] = nullptr;
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::CheckPolyOrder(IPtrList* polygon, uint32_t* order) {
  if (polygon == nullptr) return kInvalidArg;
  return PolygonOrder(lists_.points.get(), polygon, order);
}

// -- Steps -------------------------------------------------------------------------------------------------

int32_t ITINMultiPolyTriangulatorImp::ClonePoly(IPtrList* polygon, IPtrList** copy) {
  return ClonePolygon(polygon, copy);
}

int32_t ITINMultiPolyTriangulatorImp::CheckPtInsideTrg(void* point, void* const* trg) {
  return PointInsideEar(lists_.points.get(), point, trg);
}

int32_t ITINMultiPolyTriangulatorImp::CheckAnyPtInsideTrgCB(void* vertex, void* user,
                                                            Contara::TPtrListNodeType_Dummy* node) {
  return VisitVertexAgainstEar(vertex, user, node);
}

int32_t ITINMultiPolyTriangulatorImp::CheckTrgNotIntersectsPolys(void* const*) { return kOk; }

// Judges a candidate triangle by its corners in the order given: swapping two of them reverses the
// turn and changes the answer. A turn value of exactly 0 is refused as well, so a triangle without
// area is not accepted.
int32_t ITINMultiPolyTriangulatorImp::CheckIsGoodTrg(void* const* trg) {
  if (trg == nullptr || !lists_.points) return kInvalidArg;
  TTINPointData p[3];
  for (TTINPointData& record : p) record.size = sizeof record;
  const int32_t result = lists_.points->Get3Points(trg, p);
  if (result != kOk) return result;
  if (TurnValue({p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}) >= 0) return kNo;
  // The test runs over all the held polygons, not over the union built so far. A hole that is not
  // connected yet thus also blocks a triangle that would cover one of its vertices.
  for (uint32_t k = 0; k < count_; ++k) {
    if (NoVertexInsideEar(lists_.points.get(), polys_[k], trg) != kOk) return kNo;
  }
  return CheckTrgNotIntersectsPolys(trg);
}

// Takes the first pair that fits, in index order, and does not look for the shortest. In the worst
// case it tries n times m triangles, each against every vertex of every polygon. On kNo both
// indices stay kTINNoIndex.
int32_t ITINMultiPolyTriangulatorImp::FindConnectionDiagonal(IPtrList* united, IPtrList* hole, uint32_t* i,
                                                             uint32_t* j) {
  if (united == nullptr || hole == nullptr || i == nullptr || j == nullptr) return kInvalidArg;
  *i = *j = kTINNoIndex;
  const uint32_t n = CountOf(united), m = CountOf(hole);
  for (uint32_t a = 0; a < n; ++a) {
    for (uint32_t b = 0; b < m; ++b) {
      // A diagonal is tested as a triangle: the union's vertex a together with the hole's side
      // from b to b + 1. The remainder closes the hole, so its last vertex pairs with vertex 0.
      void* const trg[3] = {At(united, a), At(hole, b), At(hole, (b + 1) % m)};
      if (CheckIsGoodTrg(trg) == kOk) {
        *i = a;
        *j = b;
        return kOk;
      }
    }
  }
  return kNo;
}

// With a union u0 u1 u2, a hole h0 h1 h2 h3, i = 1 and j = 2, the result is u0 u1 h2 h3 h0 h1 h2
// u1 u2. `inserted` counts the hole's part, 5 here, and leaves out the repeated u1. A failure part
// way leaves the union partly extended, so the caller must discard it.
int32_t ITINMultiPolyTriangulatorImp::ConnectPolys(IPtrList* united, IPtrList* hole, uint32_t i, uint32_t j,
                                                   uint32_t* inserted) {
  if (inserted != nullptr) *inserted = 0;
  if (united == nullptr || hole == nullptr) return kInvalidArg;
  const uint32_t m = CountOf(hole);
  Contara::TPtrListNodeType_Dummy* after = nullptr;
  int32_t result = united->Get(i, &after);
  // Each insertion moves `after` to the new node, which keeps the handles in order. After a first
  // failure the remaining calls do nothing, and that failure is the answer.
  const auto insert = [&](void* handle) {
    if (result == kOk) result = united->InsertEx(handle, after, &after);
  };
  // The bridge goes out to H[j], round the hole back to H[j], and back to U[i].
  for (uint32_t k = 0; k <= m; ++k) {
    insert(At(hole, (j + k) % m));
    if (result == kOk && inserted != nullptr) ++*inserted;
  }
  insert(At(united, i));
  return result;
}

int32_t ITINMultiPolyTriangulatorImp::PolyConcatCB(void* handle, void* user,
                                                   Contara::TPtrListNodeType_Dummy*) {
  return static_cast<IPtrList*>(user)->Append(handle, nullptr) == kOk ? 1 : 0;
}

int32_t ITINMultiPolyTriangulatorImp::BuildPolysUnion(IPtrList** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (count_ == 0) return kFailed;
  IPtrList* made = nullptr;
  // The union starts as a copy because it is reversed and extended below, while the held polygons
  // belong to the callers as well.
  int32_t result = ClonePoly(polys_[0], &made);
  if (result != kOk) return result;
  Fundal::TOwnedPtr<IPtrList> united(made);
  uint32_t order = kTINPolyUndecided;
  if ((result = CheckPolyOrder(united.get(), &order)) != kOk) return result;
  if (order == kTINPolyClockwise) united->Reverse();
  // An undecided order is left as it is, for the outer polygon above and for the holes here. The
  // first hole that fails ends the work, and the owning pointer drops the half-built union while
  // *out stays null.
  for (uint32_t k = 1; k < count_; ++k) {
    IPtrList* copy = nullptr;
    if ((result = ClonePoly(polys_[k], &copy)) != kOk) return result;
    const Fundal::TOwnedPtr<IPtrList> hole(copy);
    // A hole runs against the outer boundary: clockwise.
    if ((result = CheckPolyOrder(hole.get(), &order)) != kOk) return result;
    if (order == kTINPolyCounterClockwise) hole->Reverse();
    uint32_t i = 0, j = 0;
    if ((result = FindConnectionDiagonal(united.get(), hole.get(), &i, &j)) != kOk ||
        (result = ConnectPolys(united.get(), hole.get(), i, j, nullptr)) != kOk)
      return result;
  }
  *out = united.release();
  return kOk;
}

int32_t ITINMultiPolyTriangulatorImp::TriangulatePolysUnion(IPtrList* united, IPtrList* ears) {
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<ITINPolyTriangulatorImp> triangulator(Toolra::NewNoThrow<ITINPolyTriangulatorImp>());
  if (triangulator == nullptr) return kOutOfMemory;
  triangulator->SetPoints(lists_.points.get());
  triangulator->SetTriangles(lists_.trgs.get());
  // Both ends of every diagonal occur twice in this polygon, so the triangulator has to tell
  // vertices apart by position, not by handle.
  triangulator->SetPoly(united);
  return triangulator->Execute(ears);
}

int32_t ITINMultiPolyTriangulatorImp::Execute(uint32_t, IPtrList* ears) {
  if (!lists_.points || !lists_.trgs || count_ == 0) return kFailed;
  // All polygons are checked before the first copy is made, so a hole with too few vertices stops
  // the call before any work is done.
  for (uint32_t k = 0; k < count_; ++k) {
    if (CountOf(polys_[k]) < 3) return kFailed;
  }
  IPtrList* united = nullptr;
  const int32_t result = BuildPolysUnion(&united);
  if (result != kOk) return result;
  // BuildPolysUnion passed its reference on, and this owner gives it back once the ears are cut.
  const Fundal::TOwnedPtr<IPtrList> owned(united);
  return TriangulatePolysUnion(united, ears);
}

} // namespace Trimesa
