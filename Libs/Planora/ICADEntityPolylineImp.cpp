/*
 * Grows a polyline by one vertex at an index, by one at the end, or by the points of a line or
 * another polyline. AddPoint and UnionWith both go through InsertPoint, so the room check and the
 * update in VertexAdded apply to each vertex they add. UnionWith copies the other entity's points
 * and finishes its own checks before the first insertion, so a refused join changes nothing.
 */
#include "Planora/ICADEntityPolylineImp.h"

#include "Planora/ICADEntityLineImp.h"
#include "Planora/TCADAllocGuard.h"

#include <new>
#include <vector>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

const char* const ICADEntityPolylineImp::ClassID = "ICADEntityPolylineImp";

namespace {

constexpr uint32_t kAppend = 0xFFFFFFFF;
constexpr uint32_t kNoIndex = 0xFFFFFFFF;

// The square root is left out because the distances are only compared with each other.
double Distance2(const T_POINT2D& a, const T_POINT2D& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The points of a line or polyline, in order; false for any other entity or one without points.
bool PointsOfJoinable(ICADEntity* other, std::vector<T_POINT2D>& points) {
  uint16_t kind = 0;
  if (other->GetIntfID(&kind) != kOk) return false;
  uint32_t count = 2;
  if (kind == kCADKindLine) {
    // The kind number alone is not enough: the object must also answer the class id. A line keeps
    // the preset count of 2.
    if (other->CastTo(&ICADEntityLineImp::ClassID) == nullptr) return false;
  } else if (kind == kCADKindPolyline) {
    if (other->CastTo(&ICADEntityPolylineImp::ClassID) == nullptr || other->GetPtCount(&count) != kOk)
      return false;
  } else {
    return false;
  }
  points.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    if (other->GetPoint(i, &points[i]) != kOk) return false;
  // An empty polyline is refused here, so the caller can use front() and back().
  return !points.empty();
}

} // namespace

ICADEntityPolylineImp::ICADEntityPolylineImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADVertexSeqImp(drawing, record) {}

void* ICADEntityPolylineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityPolyline*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityPolylineImp::InsertPoint(uint32_t index, const T_POINT2D* point) {
  CADEntityData_Polyline* record = nullptr;
  if (point == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  uint32_t count = 0;
  if (const int32_t answer = CheckRoom(count); answer != kOk) return answer;
  CADEntityPolylineVertex vertex{point->x, point->y, 0.0,
                                 (record->Hdr.Flags & kCADFlagEntityZ) != 0 ? 0u : 1u};
  Contara::IRecList* list = record->Vertices;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  const TCADAllocGuard guard;
  // With 3 vertices, index 0 prepends, 1 and 2 insert, and 3 or more appends, which is how kAppend
  // reaches the end.
  const int32_t answer = index == 0       ? list->Prepend(&vertex, &node)
                         : index >= count ? list->Append(&vertex, &node)
                                          : list->Insert(&vertex, index, &node);
  if (answer != kOk) return answer;
  // Runs only once the list has taken the vertex, so a failed insertion does not mark the entity.
  VertexAdded(*record, vertex);
  return kOk;
}

int32_t ICADEntityPolylineImp::AddPoint(const T_POINT2D* point, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  if (const int32_t answer = InsertPoint(kAppend, point); answer != kOk) return answer;
  uint32_t count = 0;
  GetPtCount(&count);
  if (index != nullptr) *index = count - 1;
  return kOk;
}

int32_t ICADEntityPolylineImp::UnionWith(ICADEntity* other, uint32_t) {
  if (other == nullptr) return kInvalidArg;
  CADEntityData_Polyline* record = nullptr;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  if ((record->Hdr.Flags & kCADFlagClosed) != 0 || other == static_cast<ICADEntity*>(this)) return kFailed;
  // A lowered limit keeps the existing vertices, so count can exceed limit; that is tested before
  // limit - count, which would wrap around.
  uint32_t count = 0, limit = 0;
  GetPtCount(&count);
  GetMaxPtCount(&limit);
  try {
    std::vector<T_POINT2D> theirs;
    if (count == 0 || !PointsOfJoinable(other, theirs)) return kFailed;
    // A join stopped part-way by the limit would leave a polyline that is neither of the two.
    if (count > limit || theirs.size() > limit - count) return kFailed;
    T_POINT2D first{}, last{};
    GetPoint(0, &first);
    GetPoint(count - 1, &last);
    const double pairs[4] = {Distance2(first, theirs.front()), Distance2(first, theirs.back()),
                             Distance2(last, theirs.front()), Distance2(last, theirs.back())};
    // The strict comparison keeps the earlier of equal pairs. Pairs 0 and 1 join at this
    // polyline's first vertex, 2 and 3 at its last.
    int nearest = 0;
    for (int k = 1; k < 4; ++k)
      if (pairs[k] < pairs[nearest]) nearest = k;
    // At the front the points go in one at a time at index 0, so their order comes out reversed.
    const bool atFront = nearest < 2, reversed = nearest == 0 || nearest == 3;
    // Pairs 0 and 2 walk forward. For A,B joined with C,D where A and C are nearest, C then D go
    // in at index 0, giving D,C,A,B.
    if (atFront == reversed) {
      for (const T_POINT2D& p : theirs)
        if (const int32_t answer = InsertPoint(atFront ? 0 : kAppend, &p); answer != kOk) return answer;
    } else {
      // Pairs 1 and 3 walk backward: with A and D nearest, the result is C,D,A,B; with B and D
      // nearest, A,B,D,C.
      for (auto p = theirs.rbegin(); p != theirs.rend(); ++p)
        if (const int32_t answer = InsertPoint(atFront ? 0 : kAppend, &*p); answer != kOk) return answer;
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

} // namespace Planora
