/*
 * Serves the single handle, the point count and the box of a point entity straight from its
 * record, passing on the failure code when the record cannot be had. A drag writes the new
 * position and calls Changed, which runs CalcBBox, and that hands the corners to SetBoxOf. The
 * handle's Z depends on kCADFlagHasZ alone, while the box needs both Z bits.
 */
#include "Planora/ICADEntityPointImp.h"

#include "Planora/CADPointFamily.h"

#include <array>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityPointImp::ClassID = "ICADEntityPointImp";

namespace {
constexpr uint32_t kZBits = kCADFlagEntityZ | kCADFlagHasZ;
} // namespace

ICADEntityPointImp::ICADEntityPointImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

void* ICADEntityPointImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityPoint*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityPointImp::GetNumHandles(uint32_t* count) { return CountOut(count, 1); }

int32_t ICADEntityPointImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  if (const int32_t answer = BeginHandleInfo(index, 1, kCADHandleVertex, point->Pt, info); answer != kOk)
    return answer;
  // BeginHandleInfo has already rejected a null info and filled both Z fields, so this must come
  // after it to take them back.
  if ((point->Hdr.Flags & kCADFlagHasZ) == 0) {
    info->Z = 0.0;
    info->ZElevation = 0.0;
  }
  return kOk;
}

int32_t ICADEntityPointImp::HandleMoved(const CADEntityHandleInfo* info) {
  // The size is checked before index and position are read, since a shorter record may not hold
  // them.
  if (info == nullptr || info->size < sizeof(CADEntityHandleInfo)) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = PointRecord(info->index, point); answer != kOk) return answer;
  point->Pt = info->position;
  return Changed();
}

int32_t ICADEntityPointImp::GetPtCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  // Unlike GetNumHandles, the count needs a record; on failure *count is left as it was.
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  *count = 1;
  return kOk;
}

int32_t ICADEntityPointImp::CalcBBox() {
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  const T_POINT2D& p = point->Pt;
  if ((point->Hdr.Flags & kZBits) != kZBits) return SetBoxOf({{p.x, p.y, 0.0}});
  const double z = point->Hdr.Z;
  // With Z 2.0 and ZElevation 3.0 the corners lie at heights 2.0 and 5.0.
  return SetBoxOf({{p.x, p.y, z}, {p.x, p.y, z + point->Hdr.ZElevation}});
}

} // namespace Planora
