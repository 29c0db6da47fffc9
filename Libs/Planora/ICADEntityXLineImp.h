// The construction line (kind 14): the infinite line through P1 and P2, a drawing aid. Handles, points,
// move, rotate, mirror and offset are the two-point kinds' (TCADTwoPointKindImp). It keeps no box (the
// header's stays as the creator or a copy left it, and the drawing is not told), cannot be scaled or
// stretched (both answer kOk and change nothing) and gives no hatch boundary (kNotImplemented).
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADTwoPointKindImp.h"

namespace Planora {

class ICADEntityXLineImp : public ICADEntityXLine, public TCADTwoPointKindImp<CADEntityData_XLine> {
public:
  // Answers the ICADEntityXLine interface.
  static const char* const ClassID;

  ICADEntityXLineImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t CalcBBox() override;
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override;
  // Null corner or delta: kInvalidArg.
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;
};

} // namespace Planora
