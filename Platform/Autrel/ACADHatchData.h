// The record a hatch entity is filled from (IACADHatch::SetHatchData): its fill, its pattern's line
// families and its boundary paths. The document copies everything before the call returns.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Autrel {

inline constexpr uint32_t kACADMaxHatchDashes = 6;

// One family of parallel pattern lines, in pattern units before the hatch's own angle and scale: the
// lines run at `angleRad` through the base point, `spacing` apart, each shifted by `shift` along
// itself against the one before, and are dashed by the entries (a positive length is a dash, a
// negative one a gap, 0 a dot; no entries: continuous).
struct ACADHatchLine {
  double angleRad;
  double baseX;
  double baseY;
  double shift;
  double spacing;
  uint32_t dashCount;
  double dashes[kACADMaxHatchDashes];
};

inline constexpr uint32_t kACADHatchPathPolygon = 0; // three or more vertices, closed
inline constexpr uint32_t kACADHatchPathCircle = 1;  // two points: the centre and one on the circle

struct ACADHatchPath {
  uint32_t kind;
  uint32_t pointCount;
  const Fundal::T_POINT2D* points;
};

// Size-prefixed: size at least sizeof. A solid fill takes no line families.
struct ACADHatchData {
  uint32_t size;
  uint32_t solid;          // 1 solid fill, 0 pattern
  const char* patternName; // "SOLID" for a solid fill
  double angleRad;         // turns every family
  double scale;            // multiplies every family's lengths
  uint32_t lineCount;
  const ACADHatchLine* lines;
  uint32_t pathCount;
  const ACADHatchPath* paths;
};

} // namespace Autrel
