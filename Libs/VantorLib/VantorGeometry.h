// Plane point operations that the vectors and the images of a project share when they are moved or
// turned together, and the operand points of a VantorVectorGFx record.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/LittleEndian.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstddef>

namespace VantorLib {

// Points within this many pixels of each other cannot be told apart on a screen, a print, in a file or by
// a survey: a copy that near its figure would be a second figure no one sees, which the next pick takes
// for the first, and a stored world point that near the map of its pixel agrees with the map.
inline constexpr double kIndistinctPixels = 1e-3;

// How far apart (in units of which a pixel is `pixel`: 1 in the image) two points within kIndistinctPixels
// of each other may be found: the thousandth itself included, whichever side of it `rounding` (the last
// bits the points' computation leaves, in the same units) puts them. A copy typed a thousandth of a pixel
// away is not made, one two thousandths away is.
inline double IndistinctWithin(double rounding, double pixel = 1.0) { return kIndistinctPixels * pixel + rounding; }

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
