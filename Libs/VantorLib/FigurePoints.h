// The points that tell where a figure lies, one walk for every kind of vector: each vertex's image and
// world point, and where a kind reaches past its vertices, its reach in each frame: a circle's (kind 5)
// and a hatch's circle path's centre +- its radius on both axes, an arc's (kind 6) centre and centre +-
// its radius (three points nearly on one line have their centre far off). What a figure is judged by
// before an edit or a drawing tool makes it (UsableFigure, VantorUsableNumbers.h), so that no figure
// the drawing holds is one the project file cannot hold or the window cannot draw.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxCircle2D.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cmath>
#include <cstddef>
#include <span>

namespace VantorLib {

namespace FigurePointsDetail {

// The corners of the box of a circle of `radius` about `centre`: its reach on both axes.
template <class Visit>
void VisitCircleReach(const Fundal::T_POINT2D& centre, double radius, Visit& visit) {
  visit(Fundal::T_POINT2D{centre.x - radius, centre.y - radius});
  visit(Fundal::T_POINT2D{centre.x + radius, centre.y + radius});
}

template <class Visit>
void VisitCircle(const Fundal::T_POINT2D& centre, const Fundal::T_POINT2D& rim, Visit& visit) {
  VisitCircleReach(centre, std::hypot(rim.x - centre.x, rim.y - centre.y), visit);
}

// Each frame's points of the vertex through `frame` (image or world x and y).
template <class Frame, class Visit>
void VisitArc(std::span<const VS_VANTORVECTORVERTEX> v, Frame frame, Visit& visit) {
  const Trigal::T_CIRCLE2D circle(frame(v[0]), frame(v[1]), frame(v[2]));
  if (circle.Valid == 0) return;
  visit(circle.Center);
  VisitCircleReach(circle.Center, static_cast<double>(circle.R), visit);
}

}  // namespace FigurePointsDetail

// visit(point) for every point that tells where a figure of vector kind `kind` with these vertices lies:
// the image and world x, y of every vertex (world z is a height, not a place), then the reach of its
// circles in each frame. A kind's reach needs its vertices: a circle two, an arc three; fewer and only
// the vertices are visited.
template <class Visit>
void ForEachFigurePoint(int32_t kind, std::span<const VS_VANTORVECTORVERTEX> vertices, Visit&& visit) {
  using namespace FigurePointsDetail;
  const auto image = [](const VS_VANTORVECTORVERTEX& v) { return v.image; };
  const auto world = [](const VS_VANTORVECTORVERTEX& v) { return Fundal::T_POINT2D{v.world.x, v.world.y}; };
  for (const VS_VANTORVECTORVERTEX& v : vertices) {
    visit(image(v));
    visit(world(v));
  }
  if (kind == kVectorCircle && vertices.size() >= 2) {
    VisitCircle(image(vertices[0]), image(vertices[1]), visit);
    VisitCircle(world(vertices[0]), world(vertices[1]), visit);
  } else if (kind == kVectorArc && vertices.size() >= 3) {
    VisitArc(vertices, image, visit);
    VisitArc(vertices, world, visit);
  } else if (kind == kVectorHatch) {
    // A circle path is its centre and then its rim point.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      const VS_VANTORVECTORVERTEX& centre = vertices[i];
      if (centre.segmentKind != kHatchSegmentCircle || vertices[i + 1].path != centre.path) continue;
      VisitCircle(image(centre), image(vertices[i + 1]), visit);
      VisitCircle(world(centre), world(vertices[i + 1]), visit);
      ++i;
    }
  }
}

}  // namespace VantorLib
