// The spline's control points as a point source, a growing point destination, and the B-spline run
// from one to the other: what draws a spline entity. The objects handed out are the caller's, freed
// through the base object model; a source must not outlive its spline. The adapters come with the
// spline entity; until then each function answers kNotImplemented with its out null.
#pragma once

#include <cstdint>

namespace Pictal {
class IGfxPtDestination3;
class IGfxPtSource3;
} // namespace Pictal

namespace Planora {

class ICADEntitySpline;

int32_t AllocSplinePtSrc(ICADEntitySpline* spline, Pictal::IGfxPtSource3** source);
int32_t AllocSplinePtDst(Pictal::IGfxPtDestination3** destination);
int32_t CalcSplinePts(Pictal::IGfxPtSource3* source, Pictal::IGfxPtDestination3* destination, uint32_t degree,
                      uint32_t intervals);

} // namespace Planora
