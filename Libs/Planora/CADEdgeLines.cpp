/*
 * Builds the parallel lines, crossings and feet needed for offsetting and edge dragging; two equal
 * points yield the zero line, which each helper tolerates.
 */
#include "Planora/CADEdgeLines.h"

namespace Planora {

using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

T_LINE2D ParallelThrough(T_LINE2D line, const T_POINT2D& p) {
  line.PerpendicularFromP(p);
  line.PerpendicularFromP(p);
  return line;
}

T_LINE2D OffsetLineOf(const T_POINT2D& from, const T_POINT2D& to, long double d) {
  T_LINE2D line;
  if (!line.From2P(from, to)) return line;
  // The sums stay in long double until the shifted point is complete. From (0, 0) to (4, 0) with d
  // = 1, the midpoint (2, 0) moves along (0, 1) to (2, 1).
  const long double mx = (static_cast<long double>(from.x) + to.x) * 0.5L;
  const long double my = (static_cast<long double>(from.y) + to.y) * 0.5L;
  return ParallelThrough(line, {static_cast<double>(mx + d * line.a), static_cast<double>(my + d * line.b)});
}

bool Meet(const T_LINE2D& first, const T_LINE2D& second, T_POINT2D& out) {
  if (!HasDirection(first) || !HasDirection(second)) return false;
  return first.Intersect(second, &out) == 0;
}

T_POINT2D FootOn(const T_LINE2D& line, const T_POINT2D& p) {
  T_POINT2D foot = p;
  if (HasDirection(line)) line.ProjectPoint(foot, 3);
  return foot;
}

} // namespace Planora
