// Segments of one target direction, shared by the orientation search and its judgements: on the plane
// they are parallel, so on the photograph they meet in one vanishing point, and their scatter about it
// is the noise of the clicks that drew them. Angles are the segments' targets, from the plane's y axis
// towards x, in radians; lengths are photo coordinates (metres).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib {

// The target direction of a segment without its sense, in [0, pi).
double DirectionKey(double target);
// Whether two directions are the same line direction (a half turn apart counts as the same).
bool SameDirection(double a, double b);

struct TCadentiGroup {
  double key; // DirectionKey of the segments' targets
  std::vector<const TVantorMathCadente*> segments;
  std::vector<uint32_t> indices; // of the segments in parms.cadenti
};

// The segments grouped by direction, in the order of their first segments. std::bad_alloc when the
// groups cannot be had (so for every function below that allocates).
std::vector<TCadentiGroup> GroupsOf(const TVantorMathRectifCalcParms& parms);

// The diagonal of the box of every end point.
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

// How far apart, in pixels, the end points of two segments of one direction may lie from each other's
// line for the two to count as one line: clicks about a pixel off, drawn twice.
inline constexpr double kSameLinePixels = 3.0;

// Each segment's share of its line, by its index in parms.cadenti: 1 over the number of segments of its
// direction whose lines coincide with its own within `sameLine`, directly or through others (a line
// drawn twice, or one edge drawn in pieces, is one line). A segment of no length has a share of 1.
std::vector<double> SegmentShares(const TVantorMathRectifCalcParms& parms, double sameLine);

// The point a group's lines meet in, homogeneous (unit length; at infinity when its last coordinate is
// 0), where the sum of the squared distances of the end points from the lines through it that fit each
// segment best is least, each segment weighed by its share of its line (SegmentShares within the
// group); that sum, and the group's lines counted once each. Segments of no length are left out; with
// fewer than two lines the point is 0.
struct TVanishingFit {
  std::array<double, 3> point{0.0, 0.0, 0.0};
  double squares = 0.0; // the sum over both ends of every segment
  double lines = 0.0;
};
TVanishingFit FitVanishingPoint(const TCadentiGroup& group, double sameLine);

// The fitted point on the photograph; false when it lies at infinity, or beyond a million `extent`s.
bool FiniteVanishingPoint(const TVanishingFit& fit, double extent, Fundal::T_POINT2D& out);

// The RMS distance of a group's end points from parallel lines through the segments' middles, in the
// direction that makes it least: how far the group is from showing its vanishing point at infinity.
double ParallelDeviation(const TCadentiGroup& group);

// The scatter of the perpendicular groups of three lines or more about their vanishing points: the sum
// of the squared distances of their end points from their lines (VantorCadentiGroups' fits), and its
// degrees of freedom, each group's lines less 2 (0 where no group shows its scatter).
struct TLinesScatter {
  double squares = 0.0;
  double freedom = 0.0;

  // The upper confidence bound at `level` of the end points' noise: the sum of squares over the lower
  // quantile of chi-square with these degrees of freedom. Only where freedom > 0.
  double NoiseBound(double level) const;
};
TLinesScatter LinesScatter(const TVantorMathRectifCalcParms& parms, double pixel);

// The end points' noise that scatter shows, its sum of squares over its degrees of freedom; `pixel` is
// a pixel's side. Never under half a pixel; a pixel where no group shows its scatter.
double LinesNoise(const TVantorMathRectifCalcParms& parms, double pixel);

// How sure the upper bound of the noise is: a few lines show their noise loosely (four lines a
// direction have two degrees of freedom each), and clicks a pixel off can scatter as if half a pixel.
inline constexpr double kNoiseBoundLevel = 0.85;
// The bound of the noise of lines that show no scatter (two lines a direction), in pixels: about what
// the bound of clicks a pixel off comes to where the lines show it (1.7 pixels with four lines a
// direction, 1.3 with eight). A pixel would be the clicks' usual noise, not a bound on it.
inline constexpr double kUnseenNoisePixels = 1.5;
// The upper confidence bound at kNoiseBoundLevel of the end points' noise the scatter shows
// (TLinesScatter::NoiseBound). Never under half a pixel; kUnseenNoisePixels where no group shows its
// scatter.
double LinesNoiseBound(const TVantorMathRectifCalcParms& parms, double pixel);

} // namespace VantorLib
