// Clipping of a segment against an axis-parallel window by one of three algorithms: the
// Sobkow-Pospisil-Yang line encoding (SPY), Liang-Barsky and Cohen-Sutherland. The window is
// closed: a point on an edge is inside. On success the clipped ends replace the segment's ends in
// the parameter record, the first end staying the first. Nothing allocates.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Trigal {

using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

// The segment (x1, y1)-(x2, y2) and the window; the user keeps min <= max in both axes.
struct CSLINECLIPPERPARAMS {
  double x1, y1, x2, y2;
  double xmin, ymin, xmax, ymax;
};

struct LBLINECLIPPERPARAMS {
  double x1, y1, x2, y2;
  double xmin, ymin, xmax, ymax;
};

// Code: 16 * region(first end) + region(second end), region bits 1 left, 2 right, 4 below,
// 8 above.
struct SPYLINECLIPPERPARAMS {
  double x1, y1, x2, y2;
  double xmin, ymin, xmax, ymax;
  uint16_t Code;
};

// 1 visible (ends replaced), 0 invisible (ends unchanged). Code is always written.
int SPYLineClip2D(SPYLINECLIPPERPARAMS& params);
// 1 visible (ends replaced), 0 invisible (ends unchanged).
int LBLineClip2D(LBLINECLIPPERPARAMS& params);
// 1 visible (ends replaced), 0 invisible (the ends may have been moved partway).
int CSLineClip2D(CSLINECLIPPERPARAMS& params);

// The clipping choice and window of a draw target; a plain record filled by its user.
struct T_CLIPPER2D {
  static constexpr int32_t kSPY = 0;
  static constexpr int32_t kLiangBarsky = 1;
  static constexpr int32_t kCohenSutherland = 2;

  int32_t Method;
  T_RECT2D Window;

  // True with q1, q2 the visible part (q1 on p1's side); false with q1 = p1, q2 = p2 when
  // nothing is visible or Method is none of the three.
  bool ClipLine(const T_POINT2D& p1, const T_POINT2D& p2, T_POINT2D& q1, T_POINT2D& q2) const;
};

} // namespace Trigal
