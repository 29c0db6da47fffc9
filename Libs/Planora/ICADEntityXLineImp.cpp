/*
 * Replaces those operations of the two-point kinds that need a bounded figure: box, hatch
 * boundary, scaling and stretching. Handles, points and the other transformations stay with the
 * base class.
 */
#include "Planora/ICADEntityXLineImp.h"

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityXLineImp::ClassID = "ICADEntityXLineImp";

ICADEntityXLineImp::ICADEntityXLineImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADTwoPointKindImp(drawing, record) {}

void* ICADEntityXLineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityXLine*>(this);
  return ICADEntityImp::CastTo(classId);
}

// An infinite line has no box worth keeping: the drawing's box must not grow by its stored points.
int32_t ICADEntityXLineImp::CalcBBox() { return kOk; }

int32_t ICADEntityXLineImp::AddBoundaryToHatch(ICADEntityHatch*) { return Fundal::kNotImplemented; }

// The arguments are not looked at, so null ones get kOk too.
int32_t ICADEntityXLineImp::ApplyScaling(const T_POINT2D*, const T_POINT2D*) { return kOk; }

int32_t ICADEntityXLineImp::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                         const T_POINT2D* delta) {
  // Nothing is stretched, but null arguments are still refused, unlike in ApplyScaling.
  return corner1 == nullptr || corner2 == nullptr || delta == nullptr ? kInvalidArg : kOk;
}

} // namespace Planora
