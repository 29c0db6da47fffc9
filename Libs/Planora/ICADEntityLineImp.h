// The line entity (kind 2): two end points, each with an optional Z of its own that counts while the
// entity has no entity-wide Z (kCADFlagEntityZ clear). Handles, points, box, offset and the family's
// transformations are the two-point kinds' (TCADTwoPointKindImp).
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADTwoPointKindImp.h"

namespace Planora {

class ICADEntityLineImp : public ICADEntityLine, public TCADTwoPointKindImp<CADEntityData_Line> {
public:
  // Answers the ICADEntityLine interface.
  static const char* const ClassID;

  ICADEntityLineImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Index 0 is P1, 1 is P2; with kCADFlagEntityZ set they act on the entity-wide Z as GetZ, SetZ,
  // SetNoZ and HasZ do. Without it: GetPointZ gives the point's own Z (kFailed and 0.0 when it has
  // none), SetPointNoZ keeps the value and clears the point's bit.
  int32_t GetPointZ(uint32_t index, double* z) override;
  int32_t SetPointZ(uint32_t index, double z) override;
  int32_t SetPointNoZ(uint32_t index) override;
  int32_t PointHasZ(uint32_t index) override;
  // One path of two corners, P1 then P2.
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
};

} // namespace Planora
