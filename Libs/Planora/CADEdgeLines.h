// Line helpers of the offsets and edge drags, on Trigal's normalised T_LINE2D (unit normal (a, b) to the
// left of the direction it was made in, a*x + b*y + c the signed distance). A line made from two equal
// points is the zero line: it meets nothing and the helpers leave points on it where they are.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxVect2D.h"

namespace Planora {

// a*x + b*y + c at p.
inline long double ValueAt(const Trigal::T_LINE2D& line, const Fundal::T_POINT2D& p) {
  return line.a * p.x + line.b * p.y + line.c;
}

// Whether the line has a direction (is not the zero line).
inline bool HasDirection(const Trigal::T_LINE2D& line) { return line.a != 0.0L || line.b != 0.0L; }

// The line through p parallel to `line`: the line turned twice by a perpendicular through p.
Trigal::T_LINE2D ParallelThrough(Trigal::T_LINE2D line, const Fundal::T_POINT2D& p);

// The parallel of the line made from `from` to `to` through their midpoint moved by d along its unit
// normal (the zero line for equal points).
Trigal::T_LINE2D OffsetLineOf(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to, long double d);

// Where the two lines meet; false, `out` untouched, when they are parallel or either is the zero line.
bool Meet(const Trigal::T_LINE2D& first, const Trigal::T_LINE2D& second, Fundal::T_POINT2D& out);

// p's orthogonal foot on the line; p itself on the zero line.
Fundal::T_POINT2D FootOn(const Trigal::T_LINE2D& line, const Fundal::T_POINT2D& p);

} // namespace Planora
