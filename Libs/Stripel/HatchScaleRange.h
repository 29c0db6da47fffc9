// The scales at which a pattern can be drawn, one rule for every place a hatch gets its scale or is
// written: the hatch dialog refuses the other scales and the DXF/DWG export leaves out a stored hatch
// outside them.
//
// A scale multiplies every length of the pattern, in drawing units (metres on a georeferenced image,
// pixels otherwise). Below the range, neighbouring lines of a family, or the repeats of its dashes,
// would lie closer than kHatchMinLength: drawings reach survey coordinates of ten million metres,
// where doubles lie 1.9e-9 apart, so lines a micrometre apart are still placed evenly to within a per
// cent, while a thousand times closer they fall on one another (a scale of 1e-320 leaves no spacing at
// all). Above it, a length of the pattern (a spacing, a dash repeat, a shift, the offset of its first
// line) would exceed kHatchMaxLength, more than any drawing spans: its lines or repeats would lie
// further apart than a drawing is wide, and the numbers a DXF holds would grow towards overflow.
#pragma once

#include "Stripel/HatchPatternDef.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Stripel {

inline constexpr double kHatchMinLength = 1e-6;
inline constexpr double kHatchMaxLength = 1e7;

// The smallest and the largest drawable scale, both drawable; empty (smallest > largest) for a pattern
// whose own lengths lie further apart than the range allows, or that has a spacing of 0.
struct HatchScaleRange {
  double smallest;
  double largest;
  bool scaled; // false: the pattern has no length to scale, any positive scale of full precision draws it
};

// The range of `def` (null, the solid fill or a definition without line families: every positive
// finite scale of full precision, `scaled` false).
inline HatchScaleRange DrawableHatchScales(const HatchDefinitionHdr* def) {
  constexpr double kLeast = std::numeric_limits<double>::min();
  constexpr double kMost = std::numeric_limits<double>::max();
  if (!IsWellFormedPatDef(def) || IsSolidHatchDef(*def) || PatTail(def)->lineCount == 0)
    return {kLeast, kMost, false};
  double shortest = std::numeric_limits<double>::infinity(); // what must stay told apart
  double longest = 0.0;                                      // what must stay within a drawing
  const HatchPatLine* lines = PatLines(def);
  for (uint32_t i = 0; i < PatTail(def)->lineCount; ++i) {
    const HatchPatLine& line = lines[i];
    shortest = std::min(shortest, std::fabs(line.spacing));
    if (line.dashCount > 0 && line.patternLength != 0.0) shortest = std::min(shortest, line.patternLength);
    for (const double length : {line.spacing, line.shift, line.originX, line.originY, line.patternLength})
      longest = std::max(longest, std::fabs(length));
  }
  // Lines a spacing of 0 apart are told apart at no scale.
  const double smallest = shortest == 0.0 ? std::numeric_limits<double>::infinity()
                                          : std::max(kHatchMinLength / shortest, kLeast);
  const double largest = longest == 0.0 ? kMost : std::min(kHatchMaxLength / longest, kMost);
  return {smallest, largest, true};
}

// Whether `scale` lies in DrawableHatchScales(def): never NaN, an infinity, 0 or a negative scale.
inline bool IsDrawableHatchScale(const HatchDefinitionHdr* def, double scale) {
  const HatchScaleRange range = DrawableHatchScales(def);
  return scale >= range.smallest && scale <= range.largest;
}

} // namespace Stripel
