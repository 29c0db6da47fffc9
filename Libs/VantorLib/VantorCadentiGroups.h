// Segments of one target direction, shared by the orientation search's judgements: on the plane they
// are parallel, so on the photograph they meet in one vanishing point, and their scatter about it is
// the noise of the clicks that drew them. Angles are the segments' targets, from the plane's y axis
// towards x, in radians.
#pragma once

#include <cstddef>
#include <numbers>
#include <vector>

#include "VantorLib/VantorMath.h"

namespace VantorLib {

// The target direction of a segment without its sense, in [0, pi).
double DirectionKey(double target);
// Whether two directions are the same line direction (a half turn apart counts as the same).
bool SameDirection(double a, double b);

struct TCadentiGroup {
  double key; // DirectionKey of the segments' targets
  std::vector<const TVantorMathCadente*> segments;
};

// The segments grouped by direction, in the order of their first segments. std::bad_alloc when the
// groups cannot be had.
std::vector<TCadentiGroup> GroupsOf(const TVantorMathRectifCalcParms& parms);

// The diagonal of the box of every end point (metres).
double Extent(const TVantorMathRectifCalcParms& parms);

// Calls visit(a, b) for every pair of perpendicular groups of two segments or more.
template <class Visit>
void ForEachPerpendicularPair(const std::vector<TCadentiGroup>& groups, Visit&& visit) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    for (std::size_t j = i + 1; j < groups.size(); ++j) {
      if (groups[i].segments.size() >= 2 && groups[j].segments.size() >= 2 &&
          SameDirection(groups[i].key + std::numbers::pi / 2, groups[j].key))
        visit(groups[i], groups[j]);
    }
  }
}

// The scatter of a group's lines about the point they meet in: the sum of the squared distances
// (metres^2) of the end points from the lines through the vanishing point that fit each segment best,
// at the vanishing point that makes the sum least (which may lie at infinity), and its degrees of
// freedom, the lines less 2. Segments whose lines coincide within `sameLine` metres (a line drawn twice, or one edge drawn
// in pieces) count as one line: each weighs by the share of its copies. Segments of no length are left
// out.
struct TGroupScatter {
  double squares = 0.0;
  double freedom = 0.0;
};
TGroupScatter ScatterOf(const TCadentiGroup& group, double sameLine);

// How far apart, in pixels, the end points of two segments of one direction may lie from each other's
// line for the two to count as one line: clicks about a pixel off, drawn twice.
inline constexpr double kSameLinePixels = 3.0;

// The end points' noise (metres) that the perpendicular groups of three lines or more show about
// their vanishing points, pooled over their degrees of freedom; `pixel` is a pixel's side (metres).
// Never under half a pixel; a pixel where no such group shows its scatter. std::bad_alloc when the
// groups cannot be had.
double LinesNoise(const TVantorMathRectifCalcParms& parms, double pixel);

} // namespace VantorLib
