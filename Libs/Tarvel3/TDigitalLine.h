// The digital straight line between two pixels as chain directions, shared by LinearStepsDDA and the
// bridge of a chain merge.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Tarvel3/Tarvel3Steps.h"

namespace Tarvel3 {

// `p` moved by one step of `direction` (0 to 7), backwards for a negative sign. Coordinates wrap at
// the ends of the 32-bit range instead of overflowing.
inline Fundal::T_IPOINT2D Moved(Fundal::T_IPOINT2D p, uint32_t direction, int32_t sign = 1) {
  return {static_cast<int32_t>(static_cast<int64_t>(p.x) + sign * kStepOffset[direction].x),
          static_cast<int32_t>(static_cast<int64_t>(p.y) + sign * kStepOffset[direction].y)};
}

// The number of steps from `from` to `to`: max(|dx|, |dy|).
inline uint64_t LineStepCount(const Fundal::T_IPOINT2D& from, const Fundal::T_IPOINT2D& to) {
  const int64_t dx = static_cast<int64_t>(to.x) - from.x;
  const int64_t dy = static_cast<int64_t>(to.y) - from.y;
  const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
  const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
  return ax > ay ? ax : ay;
}

// Calls emit(direction) for each step of the line, in order. Bresenham's scheme: the error starts at
// half the major difference and a diagonal step is taken when it exceeds the major difference.
template <class Emit>
void ForEachLineStep(const Fundal::T_IPOINT2D& from, const Fundal::T_IPOINT2D& to, Emit&& emit) {
  const int64_t dx = static_cast<int64_t>(to.x) - from.x;
  const int64_t dy = static_cast<int64_t>(to.y) - from.y;
  const bool west = dx < 0;  // a difference of 0 counts as positive
  const bool north = dy < 0;
  const int64_t ax = west ? -dx : dx;
  const int64_t ay = north ? -dy : dy;
  const bool steep = ay > ax;
  const int64_t major = steep ? ay : ax;
  const int64_t minor = steep ? ax : ay;
  const uint32_t straight = steep ? (north ? kDirNorth : kDirSouth) : (west ? kDirWest : kDirEast);
  const uint32_t diagonal = west ? (north ? kDirNorthWest : kDirSouthWest)
                                 : (north ? kDirNorthEast : kDirSouthEast);
  // With a major difference of 1 the error starts at 0 and 0 + 1 never exceeds 1: the single step to
  // a diagonal neighbour would come out straight and end a pixel off.
  const bool unitDiagonal = major == 1 && minor == 1;
  int64_t error = major / 2;
  for (int64_t i = 0; i < major; ++i) {
    error += minor;
    if (error > major || unitDiagonal) {
      error -= major;
      emit(diagonal);
    } else {
      emit(straight);
    }
  }
}

} // namespace Tarvel3
