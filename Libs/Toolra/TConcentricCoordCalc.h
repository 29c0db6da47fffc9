// Walks the cells of a square ring around a centre cell, one cell per call: the ring at distance d
// holds the 8*d cells whose larger coordinate difference from the centre is exactly d, handed out from
// the corner (centre.x - d, centre.y - d) along +x, +y, -x, then -y. Distance 0 is the centre cell
// alone. Cells are not clipped to the extent: callers skip those outside their grid.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Toolra {

class TConcentricCoordCalc {
public:
  // Copies both points; a null pointer counts as (0, 0).
  TConcentricCoordCalc(const Fundal::T_IPOINT2D* centre, const Fundal::T_IPOINT2D* extent);

  // Starts the ring at distance d, dropping any previous one. 1; 0 when a cell of that ring would lie
  // outside the 32-bit coordinate range (no ring is active then).
  int32_t BeginConcentric(uint32_t d);
  // 1 and the next cell of the ring; 0 when the ring is finished, none was begun, or `cell` is null.
  int32_t GetNext(Fundal::T_IPOINT2D* cell);

private:
  Fundal::T_IPOINT2D centre_;
  [[maybe_unused]] Fundal::T_IPOINT2D extent_; // kept as given: the walk does not clip to it
  bool active_ = false;
  int64_t distance_ = 0;
  int64_t side_ = 0;  // steps along each leg
  uint64_t count_ = 0; // cells handed out in this ring
  int64_t currentX_ = 0;
  int64_t currentY_ = 0;
};

} // namespace Toolra
