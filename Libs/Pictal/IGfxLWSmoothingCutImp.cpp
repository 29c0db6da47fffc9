/*
 * Gives the smoothing cut its parameter limits and its identity for casting, while Compute stays
 * unimplemented and answers kNotImplemented to callers.
 */
#include "Pictal/IGfxLWSmoothingCutImp.h"

namespace Pictal {

const char* const IGfxLWSmoothingCutImp::ClassID = "IGfxLWSmoothingCutImp";

IGfxLWSmoothingCutImp::IGfxLWSmoothingCutImp() : TGfxSplineBase({0, 0, 0, 0, 7, 0}) {}

void* IGfxLWSmoothingCutImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxLWSmoothingCut*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IGfxLWSmoothingCutImp::Compute() { return Fundal::kNotImplemented; }

} // namespace Pictal
