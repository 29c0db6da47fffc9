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
std::array<T_POINT2D*, 1> Points(CADEntityData_Point& point) { return {&point.Pt}; }
} // namespace

ICADEntityPointImp::ICADEntityPointImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record) {}

void* ICADEntityPointImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityPoint*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityPointImp::PointRecord(uint32_t index, CADEntityData_Point*& point) const {
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  return index != 0 ? kInvalidArg : kOk;
}

int32_t ICADEntityPointImp::GetNumHandles(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 1;
  return kOk;
}

int32_t ICADEntityPointImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  if (const int32_t answer = BeginHandleInfo(index, 1, kCADHandleVertex, point->Pt, info); answer != kOk)
    return answer;
  if ((point->Hdr.Flags & kCADFlagHasZ) == 0) {
    info->Z = 0.0;
    info->ZElevation = 0.0;
  }
  return kOk;
}

int32_t ICADEntityPointImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (info == nullptr || info->size < sizeof(CADEntityHandleInfo)) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = PointRecord(info->index, point); answer != kOk) return answer;
  point->Pt = info->position;
  return Changed();
}

int32_t ICADEntityPointImp::GetPtCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  *count = 1;
  return kOk;
}

int32_t ICADEntityPointImp::GetPoint(uint32_t index, T_POINT2D* out) {
  if (out == nullptr) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = PointRecord(index, point); answer != kOk) return answer;
  *out = point->Pt;
  return kOk;
}

int32_t ICADEntityPointImp::SetPoint(uint32_t index, const T_POINT2D* in) {
  if (in == nullptr) return kInvalidArg;
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = PointRecord(index, point); answer != kOk) return answer;
  point->Pt = *in;
  return Changed();
}

int32_t ICADEntityPointImp::CalcBBox() {
  CADEntityData_Point* point = nullptr;
  if (const int32_t answer = KindRecord(point); answer != kOk) return answer;
  const T_POINT2D& p = point->Pt;
  if ((point->Hdr.Flags & kZBits) != kZBits) return SetBoxOf({{p.x, p.y, 0.0}});
  const double z = point->Hdr.Z;
  return SetBoxOf({{p.x, p.y, z}, {p.x, p.y, z + point->Hdr.ZElevation}});
}

int32_t ICADEntityPointImp::ApplyDelta(const T_POINT2D* delta) {
  return EditKind<CADEntityData_Point>(delta != nullptr, [&](auto& k) {
    MovePoints(Points(k), *delta);
    return true;
  });
}

int32_t ICADEntityPointImp::ApplyScaling(const T_POINT2D* base, const T_POINT2D* factors) {
  return EditKind<CADEntityData_Point>(base != nullptr && factors != nullptr, [&](auto& k) {
    ScalePoints(Points(k), *base, *factors);
    return true;
  });
}

int32_t ICADEntityPointImp::ApplyRotation(const T_POINT2D* centre, double angleRad) {
  return EditKind<CADEntityData_Point>(centre != nullptr, [&](auto& k) {
    RotatePoints(Points(k), *centre, angleRad);
    return true;
  });
}

int32_t ICADEntityPointImp::ApplyMirror(const T_POINT2D* axis) {
  return EditKind<CADEntityData_Point>(axis != nullptr, [&](auto& k) {
    MirrorPoints(Points(k), axis);
    return true;
  });
}

int32_t ICADEntityPointImp::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                         const T_POINT2D* delta) {
  return EditKind<CADEntityData_Point>(
      corner1 != nullptr && corner2 != nullptr && delta != nullptr,
      [&](auto& k) { return StretchPoints(Points(k), *corner1, *corner2, *delta) != 0; });
}

} // namespace Planora
