// Which frame a point of a tool event was given in. A point typed in the drawing's real coordinates
// carries kViewRealTyped in its view word 1 (the window took its logic point through the inverse of its
// transform); a point clicked in the view, or typed in logic coordinates, carries 0 there. What a user
// gave in one frame is kept exactly in that frame, the other frame following it.
#pragma once

#include <cstdint>

#include "Gestra/ToolRecords.h"

namespace Gestra {

inline constexpr uint32_t kViewRealTyped = 1;

inline bool TypedInReal(const ToolEventCoords& point) { return point.view1 == kViewRealTyped; }

} // namespace Gestra
