/*
 * Gives the cubic spline computer its parameter limits and its identity for casting, while Compute
 * stays unimplemented and answers kNotImplemented to callers.
 */
#include "Pictal/IGfxCubicSplineImp.h"

namespace Pictal {

const char* const IGfxCubicSplineImp::ClassID = "IGfxCubicSplineImp";

IGfxCubicSplineImp::IGfxCubicSplineImp() : TGfxSplineBase({2, 3, 3, 2, 128, 4}) {}

void* IGfxCubicSplineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxCubicSpline*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IGfxCubicSplineImp::Compute() { return Fundal::kNotImplemented; }

} // namespace Pictal
