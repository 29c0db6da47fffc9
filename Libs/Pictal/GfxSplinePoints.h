// Curve points of a spline in two calls: a destination to collect them and one B-spline run from a
// point source into it. The CAD engine and the core library both draw and export their splines
// through these, each with a point source over its own spline record.
#pragma once

#include <cstdint>

namespace Pictal {

class IGfxPtDestination3;
class IGfxPtSource3;

// A new empty point buffer (IGfxPtDestination3Imp) that grows as points are added; indices at or
// past its count are refused (kGfxPtNoWrap). The caller frees it through the base object model.
// Null: kInvalidArg; kOutOfMemory when it cannot be made (*destination null).
int32_t AllocSplinePtDst(IGfxPtDestination3** destination);

// Runs a B-spline of `degree` at `intervals` samples per knot span from `source` into
// `destination` and answers its Compute. A degree or interval count the B-spline refuses leaves its
// own (degree 3, 4 intervals), so degree 4 and above compute as degree 3. The destination keeps the
// points and the closed flag of the source; both stay the caller's. Either null: kInvalidArg;
// kOutOfMemory when the B-spline cannot be made.
int32_t CalcSplinePts(IGfxPtSource3* source, IGfxPtDestination3* destination, uint32_t degree,
                      uint32_t intervals);

}  // namespace Pictal
