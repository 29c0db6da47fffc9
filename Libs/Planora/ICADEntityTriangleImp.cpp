/*
 * Implements what is particular to the triangle: its three vertex handles, its box and its hatch
 * boundary, all read from the vertices V of the record. A moved handle goes through SetPoint of
 * the point-kind base, which also supplies the transformations.
 */
#include "Planora/ICADEntityTriangleImp.h"

#include "Planora/CADPointFamily.h"

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityTriangleImp::ClassID = "ICADEntityTriangleImp";

namespace {
constexpr uint32_t kCorners = 3;
} // namespace

ICADEntityTriangleImp::ICADEntityTriangleImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

void* ICADEntityTriangleImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityTriangle*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityTriangleImp::GetNumHandles(uint32_t* count) { return CountOut(count, kCorners); }

int32_t ICADEntityTriangleImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Triangle* triangle = nullptr;
  if (const int32_t answer = KindRecord(triangle); answer != kOk) return answer;
  // The index is tested before V is read, as BeginHandleInfo gets to see it only afterwards; a
  // wrong index passes a zero point instead of reading past the array.
  const T_POINT2D at = index < kCorners ? triangle->V[index] : T_POINT2D{};
  if (const int32_t answer = BeginHandleInfo(index, kCorners, kCADHandleVertex, at, info); answer != kOk)
    return answer;
  // The other two corners in cyclic order: handle 1 gets 2 and 0, handle 2 gets 0 and 1.
  const uint32_t first = (index + 1) % kCorners, second = (index + 2) % kCorners;
  SetFirstNeighbour(*info, first, triangle->V[first], kCADHandleVertex);
  SetSecondNeighbour(*info, second, triangle->V[second], kCADHandleVertex);
  return kOk;
}

int32_t ICADEntityTriangleImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  return SetPoint(info->index, &info->position);
}

int32_t ICADEntityTriangleImp::CalcBBox() {
  CADEntityData_Triangle* triangle = nullptr;
  if (const int32_t answer = KindRecord(triangle); answer != kOk) return answer;
  const double z = triangle->Hdr.Z, top = z + triangle->Hdr.ZElevation;
  const T_POINT2D* v = triangle->V;
  // One vertex at the top is enough for the box to span the full height: Z 2 with ZElevation 3
  // gives 2 to 5.
  return SetBoxOf({{v[0].x, v[0].y, z}, {v[1].x, v[1].y, top}, {v[2].x, v[2].y, z}});
}

int32_t ICADEntityTriangleImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  if (hatch == nullptr) return kInvalidArg;
  CADEntityData_Triangle* triangle = nullptr;
  if (const int32_t answer = KindRecord(triangle); answer != kOk) return answer;
  return AddPathToHatch(hatch, kCADPathCorner, {&triangle->V[0], &triangle->V[1], &triangle->V[2]});
}

} // namespace Planora
