/*
 * Keeps the points of a TIN as records in a handle-based store and answers geometric queries over
 * them. Public records are converted to the stored core form on the way in and back on the way
 * out, while handle and position questions go straight to the store. The cached bounding box is
 * the shared state: AddPoint widens it, SetPoint invalidates it and CalcBoundingBox rebuilds it.
 * The three polygon tests end in one crossing test, and the nearest-point queries in one linear
 * search, on which SimpleMerge also relies. BuildAbsoluteIndexMap has to run before
 * AbsIndexByHandle gives meaningful numbers.
 */
#include "Trimesa/ITINPointsImp.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/DXFWriter.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPlane.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Trimesa {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

namespace {

// A vertex closer than this (squared) to the tested position puts the position on the boundary.
constexpr double kOnVertexSquared = 1e-8;
// Points of two merged lists closer than this in 2D are one point.
constexpr double kMergeDistance = 1e-8;

// Leaves out z and the square root: (0, 0) and (3, 4) give 25. Comparing squares is enough to rank
// distances; a limit given as a plain distance needs the root first.
double Squared2D(const TTINCorePointData& p, double x, double y) {
  const double dx = p.x - x;
  const double dy = p.y - y;
  return dx * dx + dy * dy;
}

// Null is tested before the size word is read, so one call covers both the missing and the too
// small record.
bool ShortRecord(const void* record, size_t needed) {
  return record == nullptr || Fundal::DSStructSize(record) < needed;
}

void ClearAfterSize(TTINPointData& record) { Fundal::DSStructInit(&record); }

} // namespace

const char* const ITINPointsImp::ClassID = "ITINPointsImp";

// The store gets the record size and the offset of absIndex, so it can number the points without
// knowing the record type.
ITINPointsImp::ITINPointsImp()
    : store_(sizeof(TTINPointRecord), offsetof(TTINPointRecord, absIndex), &PointsClearProc, this) {}

ITINPointsImp::~ITINPointsImp() = default;

// Compares the address of ClassID, not its text, so an equal string elsewhere does not match. The
// pointer returned is that of the ITINPoints part, and the caller must cast the void pointer back
// to exactly that type.
void* ITINPointsImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINPoints*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Conversions ----------------------------------------------------------------------

namespace {
// Public and core records name the same fields; the size word and the absolute index are not copied.
template <class From, class To>
void CopyPointFields(const From& from, To& to) {
  // AddPoint, GetPoint, SetPoint and EnumPoints all copy through this list, so a field added to
  // both records must be added here or it is lost on the way. Leaving out absIndex lets a point
  // keep its number when it is overwritten.
  to.value = from.value;
  to.x = from.x;
  to.y = from.y;
  to.z = from.z;
  to.flags = from.flags;
  to.edgeCount = from.edgeCount;
  to.counter = from.counter;
  to.threshold = from.threshold;
}
} // namespace

void ITINPointsImp::CvtPointData(const TTINPointData& from, TTINCorePointData& to) {
  CopyPointFields(from, to);
}

void ITINPointsImp::CvtPointData(const TTINCorePointData& from, TTINPointData& to) {
  CopyPointFields(from, to);
}

// The hook given to the store by the constructor. It is empty, so this class does no work of its
// own on a record's fields when the store calls it.
void ITINPointsImp::PointsClearProc(void*, Contara::TRecListNodeType_Dummy*, void*) {}

// -- Whole list -------------------------------------------------------------------

int32_t ITINPointsImp::Clear() {
  store_.Clear();
  box_ = TBoxState{true, {0, 0, 0}, {0, 0, 0}};
  return kOk;
}

int32_t ITINPointsImp::CloneIndexed(ITINPoints** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<ITINPointsImp> clone(Toolra::NewNoThrow<ITINPointsImp>());
  if (clone == nullptr || !clone->store_.HasStorage()) return kOutOfMemory;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    // Copies the whole stored record instead of going through AddPoint, which would drop the
    // absolute index and touch the clone's box.
    const int32_t result = clone->store_.Append(store_.Record<TTINPointRecord>(h), nullptr);
    if (result != kOk) return result;
  }
  // The state is copied, not recomputed: an invalid box stays invalid and the clone rebuilds it at
  // its first GetBoundingBox.
  clone->box_ = box_;
  *out = clone.release();
  return kOk;
}

int32_t ITINPointsImp::SolveIndexing() { return kOk; }

// -- Handles --------------------------------------------------------------------------

int32_t ITINPointsImp::GetCount(uint32_t* out) { return store_.GetCount(out); }

int32_t ITINPointsImp::HandleByIndex(uint32_t index, void** out) { return store_.HandleByIndex(index, out); }

int32_t ITINPointsImp::IndexByHandle(void* handle, uint32_t* out) {
  return store_.IndexByHandle(handle, out);
}

int32_t ITINPointsImp::GetPrevByHandle(void* handle, void** out) {
  return store_.GetPrevByHandle(handle, out);
}

int32_t ITINPointsImp::GetNextByHandle(void* handle, void** out) {
  return store_.GetNextByHandle(handle, out);
}

// -- Items ----------------------------------------------------------------------------

int32_t ITINPointsImp::AddPoint(const TTINPointData* record, void** out) {
  if (out != nullptr) *out = nullptr;
  if (record == nullptr) return kInvalidArg;
  if (!store_.HasStorage()) return kOutOfMemory;
  // Has to be read before the append, after which the count is at least 1.
  const bool wasEmpty = store_.Count() == 0;
  TTINPointRecord stored{};
  CvtPointData(*record, stored.core);
  void* node = nullptr;
  const int32_t result = store_.AppendRecord(stored, &node);
  if (result != kOk) return result;
  const TTINCorePointData& core = *Core(node);
  if (box_.valid) {
    // The valid box of an empty list may be the zero box of Clear or a leftover of deleted points,
    // so the first point replaces it. A first point (5, 6, 7) gives a box from (5, 6, 7) to (5, 6,
    // 7), not one reaching back to the origin.
    if (wasEmpty) box_.minimum = box_.maximum = T_POINT3D{core.x, core.y, core.z};
    Widen(core);
  }
  if (out != nullptr) *out = node;
  return kOk;
}

int32_t ITINPointsImp::GetPoint(void* handle, TTINPointData* record) {
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record, sizeof(TTINPointData)))
    return kInvalidArg;
  // Comes after the checks, so a rejected record keeps its contents, and before the copy, so no
  // old caller data survives in a field the copy does not set.
  ClearAfterSize(*record);
  CvtPointData(*Core(handle), *record);
  return kOk;
}

int32_t ITINPointsImp::Get3Points(void* const* handles, TTINPointData* records) {
  if (handles == nullptr || records == nullptr || !store_.HasStorage()) return kInvalidArg;
  // All three pairs are checked before anything is written: a bad third handle leaves the first
  // two records untouched.
  for (int i = 0; i < 3; ++i) {
    if (handles[i] == nullptr || ShortRecord(&records[i], sizeof(TTINPointData))) return kInvalidArg;
  }
  for (int i = 0; i < 3; ++i) {
    const int32_t result = GetPoint(handles[i], &records[i]);
    if (result != kOk) {
      for (int j = i; j < 3; ++j) ClearAfterSize(records[j]);
      return result;
    }
  }
  return kOk;
}

int32_t ITINPointsImp::SetPoint(void* handle, TTINPointData* record) {
  if (handle == nullptr || !store_.HasStorage() || ShortRecord(record, sizeof(TTINPointData)))
    return kInvalidArg;
  CvtPointData(*record, *Core(handle));
  // Widening would not do here: the old position may have been the one that set a limit, and then
  // the box has to shrink.
  box_.valid = false;
  return kOk;
}

// A valid box stays as it is and may then be larger than the remaining points; CalcBoundingBox
// tightens it.
int32_t ITINPointsImp::DelPoint(void* handle) { return store_.Delete(handle); }

// A procedure that moves points must be followed by CalcBoundingBox, since GetBoundingBox goes on
// answering a box still marked valid.
int32_t ITINPointsImp::EnumPoints(TTINEnumPointsProc proc, void* user) {
  // The callback may change the record: it is written back, size word excluded, box untouched.
  return store_.Enumerate<TTINPointData>(
      proc, user, [&](void* h, TTINPointData& record) { CvtPointData(*Core(h), record); },
      [&](void* h, const TTINPointData& record) { CvtPointData(record, *Core(h)); });
}

int32_t ITINPointsImp::CopyHandlesToList(Contara::IPtrList* destination) {
  return store_.CopyHandlesToList(destination);
}

// -- Point in polygon -----------------------------------------------------------------

// The crossing rule over an implicitly closed polygon; `vertexAt(k, p)` fetches vertex k.
template <class VertexAt>
int32_t ITINPointsImp::InsideTest(const T_POINT2D& p, uint32_t count, VertexAt vertexAt,
                                  int32_t* onBoundary) {
  if (count < 3) return kNo;
  T_POINT2D a{};
  int32_t result = vertexAt(0, a);
  if (result != kOk) return result;
  const T_POINT2D first = a;
  uint32_t crossings = 0;
  for (uint32_t k = 0; k < count; ++k) {
    // The last edge finds no vertex k + 1 and keeps b at the first vertex, which closes the
    // polygon.
    T_POINT2D b = first;
    if (k + 1 < count && (result = vertexAt(k + 1, b)) != kOk) return result;
    const auto nearVertex = [&](const T_POINT2D& v) {
      const double dx = p.x - v.x, dy = p.y - v.y;
      return dx * dx + dy * dy < kOnVertexSquared;
    };
    // The limit is on the square, so it means a distance below 1e-4. A hit ends the walk at once,
    // and later vertices are not fetched. A position on an edge but away from its ends is left to
    // the crossing rule and does not set *onBoundary.
    if (nearVertex(a) || nearVertex(b)) {
      if (onBoundary != nullptr) *onBoundary = 1;
      return kOk;
    }
    // Counts edges met by a ray towards larger x. The lower end of an edge is excluded and the
    // upper included, so a ray through a vertex shared by a rising pair of edges counts once;
    // horizontal edges drop out, which also keeps the division from a zero divisor. For the square
    // (0,0), (4,0), (4,4), (0,4) and the position (1, 2), only the edge at x = 4 counts: one
    // crossing, odd, inside.
    if (std::fmin(a.y, b.y) < p.y && std::fmax(a.y, b.y) >= p.y && std::fmax(a.x, b.x) >= p.x && a.y != b.y &&
        (a.x == b.x || p.x <= a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))) {
      ++crossings;
    }
    a = b;
  }
  return crossings % 2 == 1 ? kOk : kNo;
}

int32_t ITINPointsImp::CheckPtInsidePgon(const void* handle, Contara::IPtrList* polygon,
                                         int32_t* onBoundary) {
  if (handle == nullptr || !store_.HasStorage() || polygon == nullptr) return kInvalidArg;
  // Works by handle identity, so it also answers kOk for a polygon of one or two vertices, where
  // the geometric test says kNo. Without onBoundary the search is skipped and the coordinates
  // decide.
  if (onBoundary != nullptr && polygon->Find(handle, nullptr) == kOk) {
    *onBoundary = 1;
    return kOk;
  }
  const TTINCorePointData& point = *Core(const_cast<void*>(handle));
  const T_POINT2D xy{point.x, point.y};
  return CheckPtInsidePgonEx(&xy, polygon, onBoundary);
}

int32_t ITINPointsImp::CheckPtInsidePgonEx(const T_POINT2D* point, Contara::IPtrList* polygon,
                                           int32_t* onBoundary) {
  if (point == nullptr || !store_.HasStorage() || polygon == nullptr) return kInvalidArg;
  if (onBoundary != nullptr) *onBoundary = 0;
  uint32_t count = 0;
  polygon->GetCount(&count);
  return InsideTest(
      *point, count,
      [&](uint32_t k, T_POINT2D& v) {
        void* handle = nullptr;
        polygon->GetData(k, &handle);
        const TTINCorePointData* vertex = Core(handle);
        // A vertex that cannot be resolved ends the test with kInvalidArg instead of being
        // skipped, which would change the polygon's shape.
        if (vertex == nullptr) return kInvalidArg;
        v = T_POINT2D{vertex->x, vertex->y};
        return kOk;
      },
      onBoundary);
}

int32_t ITINPointsImp::CheckPtInsidePgonExC(const T_POINT2D* point, Contara::IRecList* polygon,
                                            int32_t* onBoundary) {
  if (point == nullptr || !store_.HasStorage() || polygon == nullptr) return kInvalidArg;
  if (onBoundary != nullptr) *onBoundary = 0;
  return InsideTest(
      *point, Contara::RecordCount(polygon),
      [&](uint32_t k, T_POINT2D& v) {
        const T_POINT2D* vertex = Contara::RecordAt<T_POINT2D>(polygon, k);
        if (vertex == nullptr) return kInvalidArg;
        v = *vertex;
        return kOk;
      },
      onBoundary);
}

// -- Bounding box ---------------------------------------------------------------------

void ITINPointsImp::Widen(const TTINCorePointData& point) {
  // The box can only grow here, so it must already hold a real point. Limits 2 to 5 and the value
  // 7 give 2 to 7.
  const auto widen = [](double v, double& lo, double& hi) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  };
  widen(point.x, box_.minimum.x, box_.maximum.x);
  widen(point.y, box_.minimum.y, box_.maximum.y);
  widen(point.z, box_.minimum.z, box_.maximum.z);
}

int32_t ITINPointsImp::GetBoundingBox(T_POINT3D* minimum, T_POINT3D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  // Asking for one corner is enough to refresh the whole cache, so the next call is answered
  // without a walk.
  if (!box_.valid) return CalcBoundingBox(minimum, maximum);
  if (minimum != nullptr) *minimum = box_.minimum;
  if (maximum != nullptr) *maximum = box_.maximum;
  return kOk;
}

int32_t ITINPointsImp::CalcBoundingBox(T_POINT3D* minimum, T_POINT3D* maximum) {
  if (!store_.HasStorage()) return kOutOfMemory;
  box_ = TBoxState{true, {0, 0, 0}, {0, 0, 0}};
  if (void* first = store_.First(); first != nullptr) {
    const TTINCorePointData& p = *Core(first);
    // Starting from the first point keeps the origin out: x values 3 and 8 give 3 to 8, not 0 to
    // 8.
    box_.minimum = box_.maximum = T_POINT3D{p.x, p.y, p.z};
    for (void* h = store_.Next(first); h != nullptr; h = store_.Next(h)) Widen(*Core(h));
  }
  if (minimum != nullptr) *minimum = box_.minimum;
  if (maximum != nullptr) *maximum = box_.maximum;
  return kOk;
}

// -- Nearest point and distances --------------------------------------------------------

template <class Point, class Distance>
int32_t ITINPointsImp::Nearest(const Point* point, Distance squaredDistance, void** out) {
  if (out != nullptr) *out = nullptr;
  if (point == nullptr || out == nullptr) return kInvalidArg;
  if (!store_.HasStorage()) return kOutOfMemory;
  double best = DBL_MAX;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const double d = squaredDistance(*Core(h));
    // Strictly less, so the earlier of two equal points wins: squared distances 9, 4, 4 pick the
    // second point. A distance that is NaN or overflows to infinity is never taken, and if all are
    // such the answer is kNo.
    if (d < best) {
      best = d;
      *out = h;
    }
  }
  return *out != nullptr ? kOk : kNo;
}

namespace {
// The position is captured by value because the callers pass a temporary, which in FindNearestEx
// is gone before the function is used.
auto Distance2D(const T_POINT2D& p) {
  return [p](const TTINCorePointData& q) { return Squared2D(q, p.x, p.y); };
}
auto Distance3D(const T_POINT3D& p) {
  return [p](const TTINCorePointData& q) {
    const double dz = q.z - p.z;
    return Squared2D(q, p.x, p.y) + dz * dz;
  };
}
} // namespace

int32_t ITINPointsImp::FindNearest(const T_POINT2D* point, void** out) {
  // The zero position merely avoids reading through a null pointer; Nearest rejects the null
  // before measuring anything.
  return Nearest(point, Distance2D(point != nullptr ? *point : T_POINT2D{}), out);
}

int32_t ITINPointsImp::FindNearest3D(const T_POINT3D* point, void** out) {
  return Nearest(point, Distance3D(point != nullptr ? *point : T_POINT3D{}), out);
}

int32_t ITINPointsImp::FindNearestEx(const T_POINT2D* point, double maxDistance, void** out) {
  const auto distance = Distance2D(point != nullptr ? *point : T_POINT2D{});
  const int32_t result = Nearest(point, distance, out);
  // The failure test must come first, since *out names no point then. The limit is a plain
  // distance and inclusive: an offset of (3, 4) has the square 25 and the root 5, accepted for 5
  // and refused for 4.9.
  if (result != kOk || std::sqrt(distance(*Core(*out))) <= maxDistance) return result;
  *out = nullptr;
  return kNo;
}

int32_t ITINPointsImp::FindNearestEx3D(const T_POINT3D* point, double maxDistance, void** out) {
  const auto distance = Distance3D(point != nullptr ? *point : T_POINT3D{});
  const int32_t result = Nearest(point, distance, out);
  if (result != kOk || std::sqrt(distance(*Core(*out))) <= maxDistance) return result;
  *out = nullptr;
  return kNo;
}

int32_t ITINPointsImp::CalcPtsDist(void* first, void* second, double* out) {
  // A failed check leaves *out as it was, unlike in CalcPtsDist2.
  if (first == nullptr || second == nullptr || out == nullptr || !store_.HasStorage()) return kInvalidArg;
  const TTINCorePointData& b = *Core(second);
  *out = Squared2D(*Core(first), b.x, b.y);
  return kOk;
}

int32_t ITINPointsImp::CalcPtsDist2(void* handle, const T_POINT2D* point, double* out) {
  if (point == nullptr || out == nullptr) return kInvalidArg;
  *out = 0.0;
  if (handle == nullptr || !store_.HasStorage()) return kInvalidArg;
  *out = Squared2D(*Core(handle), point->x, point->y);
  return kOk;
}

// -- Absolute index map -----------------------------------------------------------------

int32_t ITINPointsImp::BuildAbsoluteIndexMap() { return store_.BuildAbsoluteIndexMap(); }

int32_t ITINPointsImp::HandleByAbsIndex(uint32_t index, void** out) {
  // absIndex is not looked at. With points numbered 0, 1, 2 and the middle one deleted, index 1
  // names the point numbered 2.
  return store_.HandleByIndex(index, out);
}

int32_t ITINPointsImp::AbsIndexByHandle(void* handle, uint32_t* out) {
  return store_.AbsIndexByHandle(handle, out);
}

// -- Queries and maintenance --------------------------------------------------------------

int32_t ITINPointsImp::AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) {
  if (plane == nullptr || !plane->IsOK()) return kInvalidArg;
  if (!store_.HasStorage()) return kOutOfMemory;
  // The first point off the plane ends the walk; an empty list has none and answers kOk. The
  // deviation is measured along z, not at right angles to the plane.
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const TTINCorePointData& p = *Core(h);
    // Written so that a plane without a finite height at (x, y) counts as "off".
    if (!(std::fabs(static_cast<long double>(p.z) - plane->ZFromXY(p.x, p.y)) <= tolerance)) return kNo;
  }
  return kOk;
}

int32_t ITINPointsImp::SimpleMerge(ITINPoints* other, Contara::IRecList** map) {
  if (map != nullptr) *map = nullptr;
  if (other == nullptr) return kInvalidArg;
  Fundal::TOwnedPtr<Contara::IRecList> mapList;
  if (map != nullptr) {
    // Created before the first point is added, so a lack of memory for the map leaves this list
    // unchanged.
    mapList.reset(Contara::NewRecordList(sizeof(TTINPointsMergeMapRec)));
    if (mapList == nullptr) return kOutOfMemory;
  }
  void* source = nullptr;
  for (other->HandleByIndex(0, &source); source != nullptr; other->GetNextByHandle(source, &source)) {
    TTINPointData record{};
    record.size = sizeof record;
    int32_t result = other->GetPoint(source, &record);
    if (result != kOk) return result;
    TTINPointsMergeMapRec entry{source, nullptr, kTINMergeMatched};
    const T_POINT2D xy{record.x, record.y};
    // Searches this list as it grows, so two points of the other list at the same x and y end as
    // one: the first is added, the second matches it and gets the same target. The z values play
    // no part in the match.
    result = FindNearestEx(&xy, kMergeDistance, &entry.target);
    // Only kNo leads to an add, as for the first point when this list is empty; other failures
    // leave through the test below. Points added before a failure stay in the list.
    if (result == kNo) {
      entry.flags = 0;
      // Its count of edge ends belongs to the other list: no edge of this list names it yet.
      record.edgeCount = 0;
      result = AddPoint(&record, &entry.target);
    }
    if (result != kOk) return result;
    if (mapList != nullptr && (result = mapList->Append(&entry, nullptr)) != kOk) return result;
  }
  if (map != nullptr) *map = mapList.release();
  return kOk;
}

int32_t ITINPointsImp::ClearUnusedPts() {
  for (void* h = store_.First(); h != nullptr;) {
    // The successor must be fetched before the deletion, which ends the life of the current node.
    void* const next = store_.Next(h);
    // Relies on edgeCount being up to date. Points newly added by SimpleMerge have 0 and would be
    // removed, so edges must be counted before this runs.
    if (Core(h)->edgeCount == 0) store_.Delete(h);
    h = next;
  }
  return kOk;
}

int32_t ITINPointsImp::DebugExportToDXF(void* dxf) {
  if (dxf == nullptr) return kInvalidArg;
  for (void* h = store_.First(); h != nullptr; h = store_.Next(h)) {
    const TTINCorePointData& p = *Core(h);
    Toolra::DXFPoint(dxf, p.x, p.y, p.z, "BASE_POINTS");
  }
  return kOk;
}

} // namespace Trimesa
