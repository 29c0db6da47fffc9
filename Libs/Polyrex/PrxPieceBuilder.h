// Turns consecutive edges back into a shape's vertices, the rule PrxEdgeBufRange2Shp and the split
// share: an edge's start is added unless it lies within the tolerance (a squared planar distance) of
// the last vertex, its end unless it lies within that of the last vertex or, for the last edge, of the
// first. PrxEdgeBufRange2Shp takes 1e-8; the split a tolerance relative to its figure. Internal.
#pragma once

#include "Polyrex/PrxTypes.h"

namespace Polyrex {

inline constexpr double kRange2ShpSquaredTolerance = 1e-8;

class TPieceBuilder {
public:
  explicit TPieceBuilder(double squaredTolerance) : squaredTolerance_(squaredTolerance) {}

  // Adds the edge's vertices through emit(PRX_XYZ), which answers false when it cannot; false then.
  template <class Emit>
  bool Add(const PRX_XYZ& start, const PRX_XYZ& end, bool lastEdge, Emit emit) {
    if (!any_ || Apart(start, last_)) {
      if (!emit(start)) return false;
      if (!any_) first_ = start;
      any_ = true;
      last_ = start;
    }
    if (Apart(end, last_) && !(lastEdge && !Apart(end, first_))) {
      if (!emit(end)) return false;
      last_ = end;
    }
    return true;
  }

private:
  bool Apart(const PRX_XYZ& a, const PRX_XYZ& b) const {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy > squaredTolerance_;
  }

  double squaredTolerance_;
  bool any_ = false;
  PRX_XYZ first_{};
  PRX_XYZ last_{};
};

} // namespace Polyrex
