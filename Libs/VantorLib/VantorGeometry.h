// Plane point operations that the vectors and the images of a project share when they are moved or
// turned together, and the operand points of a VantorVectorGFx record.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/LittleEndian.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstddef>

namespace VantorLib {

// The point (x, then y) at `offset` of the record's operand area.
inline Fundal::T_POINT2D GFxOperandPoint(const VantorVectorGFx& fx, size_t offset) {
  return {Fundal::GetLE<double>(fx.operands + offset), Fundal::GetLE<double>(fx.operands + offset + 8)};
}

inline Fundal::T_POINT2D Plus(const Fundal::T_POINT2D& p, const Fundal::T_POINT2D& shift) {
  return {p.x + shift.x, p.y + shift.y};
}

// `p` turned counter-clockwise about `centre` by the angle whose cosine is `c` and sine `s`.
inline Fundal::T_POINT2D Rotated(const Fundal::T_POINT2D& p, const Fundal::T_POINT2D& centre, double c,
                                 double s) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

}  // namespace VantorLib
