/*
 * Adds control points to a spline and reads or sets its degree, working on the record that the
 * base classes hand out. Each operation checks its arguments, then fetches the record, and leaves
 * the stored data alone when either step fails. The other control-point operations come from
 * TCADVertexSeqImp.
 */
#include "Planora/ICADEntitySplineImp.h"

#include "Planora/TCADAllocGuard.h"

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

const char* const ICADEntitySplineImp::ClassID = "ICADEntitySplineImp";

namespace {
constexpr uint32_t kNoIndex = 0xFFFFFFFF;
constexpr uint32_t kMaxDegree = 31;
constexpr uint8_t kDegreeBits = 0x1F;
} // namespace

ICADEntitySplineImp::ICADEntitySplineImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADVertexSeqImp(drawing, record) {}

void* ICADEntitySplineImp::CastTo(Fundal::ClassIdRef classId) {
  // The address of ClassID is the identity, not its text. The cast to the interface comes before
  // the pointer turns into void*, because callers cast it straight back to ICADEntitySpline.
  if (classId == &ClassID) return static_cast<ICADEntitySpline*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntitySplineImp::AddPoint(const T_POINT2D* point, uint32_t* index) {
  if (index != nullptr) *index = kNoIndex;
  CADEntityData_Spline* record = nullptr;
  if (point == nullptr) return kInvalidArg;
  if (const int32_t answer = SeqRecord(record); answer != kOk) return answer;
  uint32_t count = 0;
  if (const int32_t answer = CheckRoom(count); answer != kOk) return answer;
  const TCADAllocGuard guard;
  T_POINT2D* block = Toolra::NewNoThrow<T_POINT2D>(*point);
  if (block == nullptr) return kOutOfMemory;
  // Once Append succeeds the list keeps this very block, so it is deleted here only on failure.
  if (const int32_t answer = record->CtrlPoints->Append(block, nullptr); answer != kOk) {
    delete block;
    return answer;
  }
  // The count was taken before the append, so it is the new point's index: with 4 points held, the
  // new one gets 4.
  if (index != nullptr) *index = count;
  VertexAdded(*record, *block);
  return kOk;
}

int32_t ICADEntitySplineImp::GetDegree(uint32_t* degree) {
  CADEntityData_Spline* record = nullptr;
  if (degree == nullptr) return kInvalidArg;
  if (const int32_t answer = KindRecord(record); answer != kOk) return answer;
  *degree = record->Degree & kDegreeBits;
  return kOk;
}

int32_t ICADEntitySplineImp::SetDegree(uint32_t degree) {
  CADEntityData_Spline* record = nullptr;
  if (degree < 1 || degree > kMaxDegree) return kInvalidArg;
  if (const int32_t answer = KindRecord(record); answer != kOk) return answer;
  record->Degree = static_cast<uint8_t>(degree);
  return kOk;
}

} // namespace Planora
