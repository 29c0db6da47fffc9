#include "Planora/ICADEntityLineImp.h"

#include "Planora/CADPointFamily.h"
#include "Trigal/TrxVect2D.h"

#include <array>

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityLineImp::ClassID = "ICADEntityLineImp";

namespace {

constexpr uint32_t kLineHandles = 3;

T_POINT2D Midpoint(const CADEntityData_Line& line) {
  return {(line.P1.x + line.P2.x) * 0.5, (line.P1.y + line.P2.y) * 0.5};
}

uint32_t PointZBit(uint32_t index) { return 1u << index; }
double& PointOwnZ(CADEntityData_Line& line, uint32_t index) { return index == 0 ? line.Z1 : line.Z2; }

void SetFirstNeighbour(CADEntityHandleInfo& info, uint32_t index, const T_POINT2D& position) {
  info.flags |= kCADHandleFirstNeighbour;
  info.firstIndex = index;
  info.firstPosition = position;
  info.firstType = kCADHandleVertex;
}

void SetSecondNeighbour(CADEntityHandleInfo& info, uint32_t index, const T_POINT2D& position) {
  info.flags |= kCADHandleSecondNeighbour;
  info.secondIndex = index;
  info.secondPosition = position;
  info.secondType = kCADHandleVertex;
}

} // namespace

ICADEntityLineImp::ICADEntityLineImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

void* ICADEntityLineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityLine*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityLineImp::PointRecord(uint32_t index, CADEntityData_Line*& line) const {
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  return index > 1 ? kInvalidArg : kOk;
}

// -- Handles -------------------------------------------------------------------------------------

int32_t ICADEntityLineImp::GetNumHandles(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = kLineHandles;
  return kOk;
}

int32_t ICADEntityLineImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  const T_POINT2D positions[kLineHandles] = {line->P1, Midpoint(*line), line->P2};
  const uint32_t type = index == 1 ? kCADHandleMidpoint : kCADHandleVertex;
  const T_POINT2D position = index < kLineHandles ? positions[index] : T_POINT2D{};
  if (const int32_t answer = BeginHandleInfo(index, kLineHandles, type, position, info); answer != kOk)
    return answer;
  if (index != 0) SetFirstNeighbour(*info, 0, line->P1);
  if (index != 2) SetSecondNeighbour(*info, 2, line->P2);
  return kOk;
}

int32_t ICADEntityLineImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (info == nullptr || info->size < sizeof(CADEntityHandleInfo)) return kInvalidArg;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  switch (info->index) {
  case 0: return SetPoint(0, &info->position);
  case 2: return SetPoint(1, &info->position);
  case 1: {
    const T_POINT2D mid = Midpoint(*line);
    const T_POINT2D delta{info->position.x - mid.x, info->position.y - mid.y};
    return ApplyDelta(&delta);
  }
  default: return kInvalidArg;
  }
}

// -- Points and Z --------------------------------------------------------------------------------

int32_t ICADEntityLineImp::GetPoint(uint32_t index, T_POINT2D* point) {
  if (point == nullptr) return kInvalidArg;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  *point = index == 0 ? line->P1 : line->P2;
  return kOk;
}

int32_t ICADEntityLineImp::SetPoint(uint32_t index, const T_POINT2D* point) {
  if (point == nullptr) return kInvalidArg;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  (index == 0 ? line->P1 : line->P2) = *point;
  return Changed();
}

int32_t ICADEntityLineImp::GetPointZ(uint32_t index, double* z) {
  if (z == nullptr) return kInvalidArg;
  *z = 0.0;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  if ((line->Hdr.Flags & kCADFlagEntityZ) != 0) return GetZ(z);
  if ((line->PointZFlags & PointZBit(index)) == 0) return kFailed;
  *z = PointOwnZ(*line, index);
  return kOk;
}

int32_t ICADEntityLineImp::SetPointZ(uint32_t index, double z) {
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  if ((line->Hdr.Flags & kCADFlagEntityZ) != 0) return SetZ(z);
  PointOwnZ(*line, index) = z;
  line->PointZFlags |= PointZBit(index);
  return Changed();
}

int32_t ICADEntityLineImp::SetPointNoZ(uint32_t index) {
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  if ((line->Hdr.Flags & kCADFlagEntityZ) != 0) return SetNoZ();
  line->PointZFlags &= ~PointZBit(index);
  return Changed();
}

int32_t ICADEntityLineImp::PointHasZ(uint32_t index) {
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = PointRecord(index, line); answer != kOk) return answer;
  if ((line->Hdr.Flags & kCADFlagEntityZ) != 0) return HasZ();
  return (line->PointZFlags & PointZBit(index)) != 0 ? kOk : kNo;
}

// -- Box and hatch boundary ----------------------------------------------------------------------

int32_t ICADEntityLineImp::CalcBBox() {
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  const double z = line->Hdr.Z;
  return SetBoxOf({{line->P1.x, line->P1.y, z}, {line->P2.x, line->P2.y, z + line->Hdr.ZElevation}});
}

int32_t ICADEntityLineImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  if (hatch == nullptr) return kInvalidArg;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  return AddPathToHatch(hatch, kCADPathCorner, {&line->P1, &line->P2});
}

// -- Transformations -----------------------------------------------------------------------------

int32_t ICADEntityLineImp::ApplyOffset(const T_POINT2D* p, const T_POINT2D* q, int32_t byDistance) {
  CADEntityData_Line* line = nullptr;
  if (p == nullptr || q == nullptr) return kInvalidArg;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  Trigal::T_LINE2D offsetLine;
  if (!offsetLine.From2P(line->P1, line->P2)) return kFailed;
  long double offset = 0.0L;
  if (byDistance == 0)
    offsetLine.PtDistance(*p, 3, offset);
  else
    offset = (offsetLine.PointPos(*q) < 0 ? -1.0L : 1.0L) * p->x;
  // The parallel through M + offset * (a, b): a*x + b*y + c - offset = 0, since (a, b) is a unit vector.
  offsetLine.c -= offset;
  offsetLine.ProjectPoint(line->P1, 3);
  offsetLine.ProjectPoint(line->P2, 3);
  return Changed();
}

} // namespace Planora
