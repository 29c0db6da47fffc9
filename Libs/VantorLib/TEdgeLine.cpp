/*
 * Keeps an edge as the coefficients a, b and c of its line, so that distance, shift and reflection
 * are plain arithmetic on them, while side, intersection and projection are left to T_LINE2D.
 */
#include "VantorLib/TEdgeLine.h"

namespace VantorLib {

using Fundal::T_POINT2D;

TEdgeLine::TEdgeLine(const T_POINT2D& from, const T_POINT2D& to) : valid_(line_.From2P(from, to)) {}

double TEdgeLine::Distance(const T_POINT2D& p) const {
  return static_cast<double>(line_.a * p.x + line_.b * p.y + line_.c);
}

int TEdgeLine::Side(const T_POINT2D& p) const { return line_.PointPos(p); }

TEdgeLine TEdgeLine::Moved(double d) const {
  TEdgeLine moved = *this;
  // Lowering c by d lowers each signed distance by d: a point at 5 is at 3 from the line moved by
  // 2.
  if (valid_) moved.line_.c -= d;  // the normal (a, b) has unit length
  return moved;
}

bool TEdgeLine::Meet(const TEdgeLine& other, T_POINT2D& out) const {
  return valid_ && other.valid_ && line_.Intersect(other.line_, &out) == 0;
}

T_POINT2D TEdgeLine::Foot(const T_POINT2D& p) const {
  T_POINT2D foot = p;
  if (valid_) line_.ProjectPoint(foot, 3);
  return foot;
}

T_POINT2D TEdgeLine::Reflect(const T_POINT2D& p) const {
  const long double d = line_.a * p.x + line_.b * p.y + line_.c;
  return {static_cast<double>(p.x - 2 * d * line_.a), static_cast<double>(p.y - 2 * d * line_.b)};
}

}  // namespace VantorLib
