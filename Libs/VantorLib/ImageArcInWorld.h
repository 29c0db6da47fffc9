// The figure in the world of a circle or an arc drawn on an image: the georeference's map of its points.
// The window draws it round in the pixels and the print maps it along each image axis; under a map whose
// axes differ in scale, or meet at another angle than a right one, its world figure is an ellipse, and a
// file of world coordinates holds it as one, so that it lies there where the window shows it. Angles are
// counterclockwise in each frame (y up).
#pragma once

#include <vector>

#include "Fundal/FundalTypes.h"

namespace Pictal {
class IGfxRotoTrans;
}

namespace VantorLib {

struct VS_VANTORVECTOR;

// An arc of an ellipse of the world: from the start to the end parameter, counterclockwise from the major
// axis on the ellipse's circle (0 to 2 pi for the whole ellipse, the end above the start).
struct TWorldEllipse {
  Fundal::T_POINT2D centre{};
  Fundal::T_POINT2D major{}; // the major semi-axis, from the centre
  double ratio = 1;          // the minor semi-axis's length over the major's, above 0 to 1
  double startParam = 0, endParam = 0;
  bool round = false; // a circle of the world within the rounding of its coordinates

  // The point at parameter `t`.
  Fundal::T_POINT2D At(double t) const;
};

// An arc of a circle of the image: centre, radius, and its start and end angles; `whole` for the circle.
struct TImageArc {
  Fundal::T_POINT2D centre{};
  double radius = 0;
  double startRad = 0, endRad = 0;
  bool whole = false;
};

// The circle or arc of the image a circle vector (its centre and rim point) or an arc vector (from
// vertex 0 to vertex 1 through vertex 2) is drawn as, by their pixels; false for another kind and for
// pixels that give none (missing, not finite, on one line, a radius of 0).
bool ImageArcOf(const VS_VANTORVECTOR& record, TImageArc& arc);

// Segments of the polyline that follows a figure's world points where no ellipse of the world is one:
// half a degree each, a chord off the curve by about a ten thousandth of its radius.
inline constexpr uint32_t kWorldFigureSegments = 720;

// The arc's world figure under `map` (pixels to world) where the map is affine (a similarity, an affine
// map, two axis scales): false for a bilinear map, whose image of a circle is no ellipse, and where the
// map fails or gives no ellipse (a figure without size, numbers out of range).
bool WorldEllipseOf(Pictal::IGfxRotoTrans& map, const TImageArc& arc, TWorldEllipse& out);

// The world points of `segments` + 1 points evenly along the arc through `map` (the whole circle:
// `segments` points, its first not again at the end); false where the map fails or gives a point that
// is not finite. Throws std::bad_alloc.
bool WorldPointsOf(Pictal::IGfxRotoTrans& map, const TImageArc& arc, uint32_t segments,
                   std::vector<Fundal::T_POINT2D>& out);

} // namespace VantorLib
