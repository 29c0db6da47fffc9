#include "Planora/CADSplinePoints.h"

#include "Fundal/ResultCodes.h"

namespace Planora {

int32_t AllocSplinePtSrc(ICADEntitySpline*, Pictal::IGfxPtSource3** source) {
  if (source != nullptr) *source = nullptr;
  return Fundal::kNotImplemented;
}

int32_t AllocSplinePtDst(Pictal::IGfxPtDestination3** destination) {
  if (destination != nullptr) *destination = nullptr;
  return Fundal::kNotImplemented;
}

int32_t CalcSplinePts(Pictal::IGfxPtSource3*, Pictal::IGfxPtDestination3*, uint32_t, uint32_t) {
  return Fundal::kNotImplemented;
}

} // namespace Planora
