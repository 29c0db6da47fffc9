// Carrying a point between an axis-parallel rectangle and a quadrilateral given by four corners.
// Corner order, for the rectangle (x, y, width w, height h) and the quadrilateral alike: corner 0 (x, y),
// corner 1 along u (x + w, y), corner 2 opposite corner 0 (x + w, y + h), corner 3 along v (x, y + h).
// A point of the rectangle at fractions (u, v) of its size goes to the bilinear point of the
// quadrilateral at (u, v); u and v outside [0, 1] extrapolate.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Toolra {

struct TMapRect2QuadrilParams {
  double rectX, rectY, rectWidth, rectHeight;
  Fundal::T_POINT2D corners[4]; // the quadrilateral
  Fundal::T_POINT2D input;      // in the rectangle's plane
  Fundal::T_POINT2D output;     // in the quadrilateral's plane
  double outputU, outputV;      // the input's position as fractions of width and height
};

struct TMapQuadril2RectParams {
  Fundal::T_POINT2D corners[4]; // the quadrilateral
  double rectX, rectY, rectWidth, rectHeight;
  double tolerance;             // largest distance in the quadrilateral's plane that counts as a hit
  Fundal::T_POINT2D target;     // in the quadrilateral's plane
  Fundal::T_POINT2D result;     // in the rectangle's plane
};

// Both records are plain sequences of doubles in the order above.
static_assert(sizeof(TMapRect2QuadrilParams) == 18 * sizeof(double));
static_assert(sizeof(TMapQuadril2RectParams) == 17 * sizeof(double));

// Maps `input` into the quadrilateral: output, outputU and outputV. False, writing nothing, for a
// rectangle of zero width or height; false with all four outputs 0 when the quadrilateral's edge lines
// through the point do not cross (or the inputs are not finite numbers).
bool dsutMapRect2Quadril(TMapRect2QuadrilParams& params);

// Inverts dsutMapRect2Quadril by iteration from the rectangle's centre, correcting the trial point by
// the error in the quadrilateral's plane divided by the rectangle's size. True, with `result` written,
// once the mapped trial point lies closer to `target` than `tolerance`. False, with `result` untouched,
// when a mapping fails or after 1,000 corrections without a hit: the correction converges only for
// quadrilaterals scaled by less than 2 and rotated little against the rectangle.
bool dsutMapQuadril2Rect(TMapQuadril2RectParams& params);

} // namespace Toolra
