// The line of an edge from one point to another, as the vector edits use it: unit normal to the left
// of the direction, signed distances positive on that side, moved parallel by a signed distance,
// intersected and projected onto. An edge of two equal points has no line: distances are 0, it
// meets nothing and projects every point onto itself.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxVect2D.h"

#include <cmath>

namespace VantorLib {

// Whether `p` lies in the box of `a` and `b`, bounds included.
inline bool InBox(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& p) {
  return Trigal::T_LINE2D::CheckPtInRect(a, b, p);
}

inline double Distance(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

class TEdgeLine {
 public:
  TEdgeLine() = default;
  TEdgeLine(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to);

  bool Valid() const { return valid_; }
  // Signed distance of `p`, positive on the left.
  double Distance(const Fundal::T_POINT2D& p) const;
  // +1 left of the line, -1 right, 0 on it.
  int Side(const Fundal::T_POINT2D& p) const;
  // The parallel line `d` to the left (right for negative `d`).
  TEdgeLine Moved(double d) const;
  // The parallel line through `p`.
  TEdgeLine Through(const Fundal::T_POINT2D& p) const { return Moved(Distance(p)); }
  // Where the lines meet; false (out untouched) when they are parallel or either has no line.
  bool Meet(const TEdgeLine& other, Fundal::T_POINT2D& out) const;
  // The foot of `p` on the line.
  Fundal::T_POINT2D Foot(const Fundal::T_POINT2D& p) const;
  // The mirror image of `p` in the line.
  Fundal::T_POINT2D Reflect(const Fundal::T_POINT2D& p) const;

 private:
  Trigal::T_LINE2D line_;
  bool valid_ = false;
};

}  // namespace VantorLib
