// Whether the triangles of a TIN stream lie side by side in plan, proved by a sweep over their sides from
// left to right (by x, then y, so that a vertical side is swept from its lower end): at each point the
// sides that reach past it are kept in their order along the sweep, and each pair that becomes
// neighbours there must have the same triangle between them (or none), and must not meet but at a
// common corner. Then every point of the plane lies inside one triangle at most. The sweep also refuses
// two corners at one position, a corner without a finite position, a triangle without area and two
// triangles on one hand of a side; and, as no triangulation the kernel makes has one and the kernel's
// walks cross a side only to the triangles it names, a corner inside another triangle's side. It decides
// by the exact orientation test alone.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trimesa/TINStreamFormat.h"

#include <cstdint>
#include <span>

namespace Trimesa::TINStream {

// The edges' point indices must lie below the point count and their triangle links (kTINNoIndex for
// none) below the triangle count; every triangle's three sides must be edges that link it. kOk when the
// triangles lie side by side, kFailed (bad data) when not, kOutOfMemory.
int32_t CheckSideBySide(std::span<const Fundal::T_POINT3D> points, std::span<const TStoredEdge> edges,
                        std::span<const TStoredTrg> trgs);

} // namespace Trimesa::TINStream
