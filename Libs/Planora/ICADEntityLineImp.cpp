/*
 * Handles the Z of a line's two end points and gives its path to a hatch. Each per-point call
 * first gets the record through PointRecord, then looks at kCADFlagEntityZ: when set, the
 * entity-wide Z answers; when clear, the call works on the point's stored value and its bit in
 * PointZFlags. Edits made on the point itself end in Changed, which marks the entity and rebuilds
 * the box.
 */
#include "Planora/ICADEntityLineImp.h"

#include "Planora/CADPointFamily.h"

namespace Planora {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityLineImp::ClassID = "ICADEntityLineImp";

namespace {

uint32_t PointZBit(uint32_t index) { return 1u << index; }
// An index other than 0 means Z2, so callers must pass the index through PointRecord first.
double& PointOwnZ(CADEntityData_Line& line, uint32_t index) { return index == 0 ? line.Z1 : line.Z2; }

} // namespace

// ICADEntityImp is a virtual base, so this class constructs it and the initialiser in the
// two-point base is skipped.
ICADEntityLineImp::ICADEntityLineImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADTwoPointKindImp(drawing, record) {}

void* ICADEntityLineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityLine*>(this);
  return ICADEntityImp::CastTo(classId);
}

// -- Per-point Z ----------------------------------------------------------------------------------

int32_t ICADEntityLineImp::GetPointZ(uint32_t index, double* z) {
  // Zeroing *z before the lookup leaves 0.0 there on a bad index or a missing record too.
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
  // The value counts only once its bit is set: index 1 with z 5.0 stores Z2 = 5.0 and sets the bit
  // of value 2.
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

// -- Hatch boundary -----------------------------------------------------------------------------

int32_t ICADEntityLineImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  if (hatch == nullptr) return kInvalidArg;
  CADEntityData_Line* line = nullptr;
  if (const int32_t answer = KindRecord(line); answer != kOk) return answer;
  return AddPathToHatch(hatch, kCADPathCorner, {&line->P1, &line->P2});
}

} // namespace Planora
