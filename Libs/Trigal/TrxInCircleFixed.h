// The exact sign of the in-circle determinant in fixed-width integer arithmetic, internal to the
// library. Doubles are integers times a power of two: when the eight coordinates, written over
// their smallest common power of two, need at most 122 bits, every difference, product and sum of
// the determinant fits in 512 bits and is computed exactly with a handful of 64-bit multiplications,
// far fewer operations than the adaptive expansion stages need near a tie.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Trigal::detail {

// The largest span, in bits, from the lowest set bit to the highest of the coordinates taken here.
inline constexpr int kInCircleFixedBits = 122;

// True with *sign (-1, 0, +1) the sign of incircle(p1, p2, p3, p4) when the coordinates are finite
// and span at most kInCircleFixedBits; false (and *sign untouched) otherwise.
bool InCircleSignFixed(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_POINT2D* p3,
                       const Fundal::T_POINT2D* p4, int* sign);

} // namespace Trigal::detail
