// The control points of a spline vector as a point source for Pictal's curve computers. With
// Pictal's AllocSplinePtDst and CalcSplinePts (Pictal/GfxSplinePoints.h) it gives a spline vector's
// curve: the source hands out the world points (their stored z included) and the closed flag.
#pragma once

#include <cstdint>

namespace Pictal {
class IGfxPtSource3;
}

namespace VantorLib {

struct VS_VANTORVECTOR;

// A new point source over `record`, read live at each call; it must be freed (through the base object
// model) before the record is deleted. Either null: kInvalidArg; kOutOfMemory (*source null). The
// source answers GetFlag(kGfxPtClosed) from the record's closed bit (any other mask kNo), GetCount
// and GetPoint from its vertices, and kNotImplemented to SetFlag, GetFlags, SetFlags and
// GetBoundingBox.
int32_t AllocSplinePtSrc(VS_VANTORVECTOR* record, Pictal::IGfxPtSource3** source);

}  // namespace VantorLib
