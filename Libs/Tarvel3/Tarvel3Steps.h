// Chain directions: the eight steps between neighbouring pixels and the digital straight line.
//
// Pixel coordinates have y growing downwards, so north is the row above:
//   0 east (+1, 0), 1 north-east (+1, -1), 2 north (0, -1), 3 north-west (-1, -1),
//   4 west (-1, 0), 5 south-west (-1, +1), 6 south (0, +1), 7 south-east (+1, +1).
// The reverse of direction d is (d + 4) mod 8; 8 stands for no direction.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Tarvel3 {

inline constexpr uint32_t kDirEast = 0;
inline constexpr uint32_t kDirNorthEast = 1;
inline constexpr uint32_t kDirNorth = 2;
inline constexpr uint32_t kDirNorthWest = 3;
inline constexpr uint32_t kDirWest = 4;
inline constexpr uint32_t kDirSouthWest = 5;
inline constexpr uint32_t kDirSouth = 6;
inline constexpr uint32_t kDirSouthEast = 7;
inline constexpr uint32_t kDirNone = 8;

// The offset of one step in each direction.
inline constexpr Fundal::T_IPOINT2D kStepOffset[8] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                                      {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

// (d + 4) mod 8 for 0 to 7; kDirNone for anything else.
uint32_t Step2ReverseStep(uint32_t direction);
// Moves the point one step. kInvalidArg for a null point or a direction above 7 (point unchanged).
int32_t RelStep(Fundal::T_IPOINT2D* point, uint32_t direction);
// RelStep with the reverse direction.
int32_t ReverseRelStep(Fundal::T_IPOINT2D* point, uint32_t direction);
// Moves the point by the negated step, for callers whose y grows upwards. Checks as RelStep.
int32_t RelStepInvertY(Fundal::T_IPOINT2D* point, uint32_t direction);
// RelStepInvertY with the reverse direction.
int32_t ReverseStepInvertY(Fundal::T_IPOINT2D* point, uint32_t direction);

// The steps of the digital straight line from `from` to `to` (Bresenham, error term started at half
// the major difference): max(|dx|, |dy|) steps, which the caller's array must hold; none for equal
// points. The last step always reaches `to`. kInvalidArg for a null argument, with *count 0 when the
// count pointer is given.
int32_t LinearStepsDDA(const Fundal::T_IPOINT2D* from, const Fundal::T_IPOINT2D* to, uint32_t* steps,
                       uint32_t* count);

} // namespace Tarvel3
