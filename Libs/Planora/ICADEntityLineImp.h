// The line entity (kind 2): two end points, each with an optional Z of its own that counts while the
// entity has no entity-wide Z (kCADFlagEntityZ clear). Handles: 0 at P1, 1 at the midpoint (drags the
// whole line), 2 at P2. Its box spans P1 at the header's Z and P2 at Z + ZElevation. Move, scale, rotate,
// mirror and stretch (each end point inside the window moves) are the family's (TCADPointKindImp).
#pragma once

#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADPointKindImp.h"

namespace Planora {

// The line's points in record order.
inline std::array<Fundal::T_POINT2D*, 2> LinePoints(CADEntityData_Line& line) { return {&line.P1, &line.P2}; }

class ICADEntityLineImp : public ICADEntityLine, public TCADPointKindImp<CADEntityData_Line, &LinePoints> {
public:
  // Answers the ICADEntityLine interface.
  static const char* const ClassID;

  ICADEntityLineImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  // Index 0 is P1, 1 is P2; with kCADFlagEntityZ set they act on the entity-wide Z as GetZ, SetZ,
  // SetNoZ and HasZ do. Without it: GetPointZ gives the point's own Z (kFailed and 0.0 when it has
  // none), SetPointNoZ keeps the value and clears the point's bit.
  int32_t GetPointZ(uint32_t index, double* z) override;
  int32_t SetPointZ(uint32_t index, double z) override;
  int32_t SetPointNoZ(uint32_t index) override;
  int32_t PointHasZ(uint32_t index) override;
  int32_t CalcBBox() override;
  // One path of two corners, P1 then P2.
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  // Moves both end points along the line's left normal by the signed offset, in extended precision, so
  // the line keeps its length and direction. A line whose end points coincide has no normal: kFailed,
  // unchanged.
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;

private:
  // The record for an operation on point `index` (0 or 1; another index: kInvalidArg).
  int32_t PointRecord(uint32_t index, CADEntityData_Line*& line) const;
};

} // namespace Planora
