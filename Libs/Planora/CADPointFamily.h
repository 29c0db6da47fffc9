// The geometry every kind with stored points shares: move, scale, rotate, mirror and the stretch window,
// as one operation on one point (the vertex lists visit their vertices one by one) and over a kind's
// fixed points in record order; and the hatch boundary path made of points.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace Planora {

class ICADEntityHatch;

// p += delta. Inline, as TRotatePoint: called for every vertex of an edit in place.
struct TMovePoint {
  Fundal::T_POINT2D delta;
  void operator()(Fundal::T_POINT2D& p) const {
    p.x += delta.x;
    p.y += delta.y;
  }
};

// p = base + (p - base) * factor, x and y apart.
struct TScalePoint {
  Fundal::T_POINT2D base;
  Fundal::T_POINT2D factor;
  void operator()(Fundal::T_POINT2D& p) const {
    p.x = base.x + (p.x - base.x) * factor.x;
    p.y = base.y + (p.y - base.y) * factor.y;
  }
};

// Counter-clockwise about `centre`; cos and sin are taken once.
class TRotatePoint {
public:
  TRotatePoint(const Fundal::T_POINT2D& centre, double angleRad);
  // Inline: called for every vertex of a rotated list.
  void operator()(Fundal::T_POINT2D& p) const {
    const double dx = p.x - centre_.x;
    const double dy = p.y - centre_.y;
    p.x = centre_.x + dx * cos_ - dy * sin_;
    p.y = centre_.y + dx * sin_ + dy * cos_;
  }

private:
  Fundal::T_POINT2D centre_;
  double cos_;
  double sin_;
};

// Across the line through axis[0] and axis[1]; coincident axis points leave the point where it is.
struct TMirrorPoint {
  const Fundal::T_POINT2D* axis;
  void operator()(Fundal::T_POINT2D& p) const;
};

// Moves by `delta` a point inside the window of the two corners, borders included, and counts it.
struct TStretchPoint {
  Fundal::T_POINT2D corner1;
  Fundal::T_POINT2D corner2;
  Fundal::T_POINT2D delta;
  uint32_t moved = 0;
  void operator()(Fundal::T_POINT2D& p);
};

// The kind's stored points in record order.
using TStoredPoints = std::span<Fundal::T_POINT2D* const>;

void MovePoints(TStoredPoints points, const Fundal::T_POINT2D& delta);
void ScalePoints(TStoredPoints points, const Fundal::T_POINT2D& base, const Fundal::T_POINT2D& factor);
void RotatePoints(TStoredPoints points, const Fundal::T_POINT2D& centre, double angleRad);
void MirrorPoints(TStoredPoints points, const Fundal::T_POINT2D* axis);
// Answers how many moved.
uint32_t StretchPoints(TStoredPoints points, const Fundal::T_POINT2D& corner1,
                       const Fundal::T_POINT2D& corner2, const Fundal::T_POINT2D& delta);

// Hands one vertex of `kind` on path `path` to the hatch; its answer.
int32_t AddHatchPathVertex(ICADEntityHatch* hatch, uint16_t kind, uint32_t path,
                           const Fundal::T_POINT2D& point);
// Appends the points to the hatch as its next path, each a vertex of `kind`. The first refusal of the
// hatch is answered; vertices added before it stay.
int32_t AddPathToHatch(ICADEntityHatch* hatch, uint16_t kind,
                       std::initializer_list<const Fundal::T_POINT2D*> points);

} // namespace Planora
