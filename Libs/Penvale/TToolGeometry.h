// The small geometry of the tools: device distances, direction angles and their snapping, and the
// squared second corner. Angles are in radians, counter-clockwise in real coordinates.
#pragma once

#include "Gestra/ToolRecords.h"

#include <cstdint>

namespace Penvale {

// Truncates toward zero after clamping to the int32 range; NaN gives 0.
int32_t ClampToInt32(double value);

// Whether the device points lie apart by at least (minX, minY): |dx| >= minX or |dy| >= minY, or both
// with `both`. A size of zero in both (no track: points typed, which are exact) asks whether the image
// points differ at all, in x or y (both with `both`): the same point is never apart from itself.
bool DeviceApart(const Gestra::ToolEventCoords& a, const Gestra::ToolEventCoords& b, double minX, double minY,
                 bool both);

// atan2(dy, dx), except that dx exactly 0 gives +pi/2 for dy >= 0 and -pi/2 below (so a zero vector
// points up).
double DirectionAngle(double dx, double dy);

// The turn that brings `angle` onto the nearest multiple of `step`: r = fmod(angle, step) keeps the
// sign of the angle; -r when |r| < step / 2, else step - r for r >= 0 and -step - r below.
double SnapTurn(double angle, double step);

// Turns `point` about `anchor` by `turnRad` into `out`: with (dx, dy) = anchor - point, out = anchor -
// R(turn)(dx, dy) in real and in logic coordinates (doubles) and in device coordinates (each product
// sum clamped and truncated before it is subtracted). Real z and the view words of `out` stay.
void TurnAbout(const Gestra::ToolEventCoords& anchor, const Gestra::ToolEventCoords& point, double turnRad,
               Gestra::ToolEventCoords& out);

// Squares the second corner of a rectangle on the first: with d = second - first in the frame the
// corner was given in (real coordinates for a point typed in them, Gestra::TypedInReal; else logic
// coordinates, whose axes the view and its rubber band show), when |dx| < |dy| the y extent is replaced
// by the x extent in each frame (device y = y1 + s|device dx|, logic y = y1 + s|logic dx|, real y = y1 +
// s|real dx|, s the sign of that frame's dy, +1 for 0); otherwise the x extent by the y extent the same
// way. Only the frame given is squared as the user meant it: under a turned or unequal transform the
// other frame's corner is not its map, and the receiver takes it again from the frame given. The other
// fields stay. The logic corner keeps its fraction: cut to a whole pixel, a square
// typed in metres on coarse pixels would lose up to a pixel of its side, and below a pixel all of it.
void SquareCorner(const Gestra::ToolEventCoords& first, Gestra::ToolEventCoords& second);

}  // namespace Penvale
