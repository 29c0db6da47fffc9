// The curve points of a spline entity: its control points as a point source, a growing point destination,
// and the B-spline run from one to the other (what draws and snaps a spline). The destination and the run
// are Pictal's, shared with the core library. The objects handed out are the caller's, freed through the
// base object model; a source must not outlive its spline.
#pragma once

#include "Pictal/GfxSplinePoints.h"

#include <cstdint>

namespace Pictal {
class IGfxPtSource3;
} // namespace Pictal

namespace Planora {

class ICADEntitySpline;

// A new ISplinePtSource3 over the spline. Either pointer null, or a spline object that is not an entity:
// kInvalidArg; kOutOfMemory when it cannot be made (*source null on failure).
int32_t AllocSplinePtSrc(ICADEntitySpline* spline, Pictal::IGfxPtSource3** source);

// A new empty growing point destination; CalcSplinePts(source, destination, degree, intervals) runs the
// B-spline (degrees outside 2 to 3 and interval counts outside 2 to 128 leave its own 3 and 4).
using Pictal::AllocSplinePtDst;
using Pictal::CalcSplinePts;

} // namespace Planora
