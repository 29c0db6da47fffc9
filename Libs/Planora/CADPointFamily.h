// The geometry every kind with a fixed number of stored points shares: move, scale, rotate, mirror and
// the stretch window, each over the kind's points in record order.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace Planora {

class ICADEntityHatch;

// The kind's stored points in record order.
using TStoredPoints = std::span<Fundal::T_POINT2D* const>;

// p += delta.
void MovePoints(TStoredPoints points, const Fundal::T_POINT2D& delta);
// p = base + (p - base) * factor, x and y apart.
void ScalePoints(TStoredPoints points, const Fundal::T_POINT2D& base, const Fundal::T_POINT2D& factor);
// Counter-clockwise about `centre`; cos and sin are taken once.
void RotatePoints(TStoredPoints points, const Fundal::T_POINT2D& centre, double angleRad);
// Across the line through axis[0] and axis[1]; coincident axis points leave the points where they are.
void MirrorPoints(TStoredPoints points, const Fundal::T_POINT2D* axis);
// Moves by `delta` each point inside the window of the two corners, borders included; answers how
// many moved.
uint32_t StretchPoints(TStoredPoints points, const Fundal::T_POINT2D& corner1,
                       const Fundal::T_POINT2D& corner2, const Fundal::T_POINT2D& delta);

// Appends the points to the hatch as its next path, each a vertex of `kind`. The first refusal of the
// hatch is answered; vertices added before it stay.
int32_t AddPathToHatch(ICADEntityHatch* hatch, uint16_t kind,
                       std::initializer_list<const Fundal::T_POINT2D*> points);

} // namespace Planora
