// Whether an edit that moves some of an entity's points (a grip dragged, a stretch, a scale) would leave its
// figure without size, judged on the points the figure would have before anything changes, within the
// precision those points are known to (Fundal/PointPrecision.h): their rounding, or the screen pixel of a
// click. Points an edit would throw past the largest double (a scale by 1e308) leave no size either.
//
// A figure's size by kind: a line's or construction line's two points apart; a circle's centre apart from
// its radius point; an arc's or triangle's three points off one line (and so apart); a rectangle's or
// square's two sides (V0-V1, V1-V2) apart; each segment of a polyline or spline (the closing one when
// closed) apart. Points, texts and hatches have no rule. Each part is judged only where it had a size
// before the edit: a figure drawn smaller than its precision is not made uneditable by this rule.
//
// The fixed kinds are edited as the kind edits them (HandleMoved, ApplyStretch) on a copy of their record
// that no drawing holds; the vertex lists point by point, as their kind does.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace Planora {

class ICADEntity;

struct TCADPointsEdit {
  enum class TKind : uint8_t { kGrip, kStretch, kScale };
  TKind kind;
  uint32_t grip;              // kGrip: the handle's index
  Fundal::T_POINT2D to;       // kGrip: where it is dragged; kScale: the centre
  Fundal::T_POINT2D corner1;  // kStretch: the window
  Fundal::T_POINT2D corner2;
  Fundal::T_POINT2D delta;  // kStretch: the move of the points inside it; kScale: the factors in x and y

  static TCADPointsEdit Grip(uint32_t grip, const Fundal::T_POINT2D& to) {
    return {TKind::kGrip, grip, to, {}, {}, {}};
  }
  static TCADPointsEdit Stretch(const Fundal::T_POINT2D& corner1, const Fundal::T_POINT2D& corner2,
                                const Fundal::T_POINT2D& delta) {
    return {TKind::kStretch, 0, {}, corner1, corner2, delta};
  }
  static TCADPointsEdit Scale(const Fundal::T_POINT2D& centre, double factor) {
    return {TKind::kScale, 0, centre, {}, {}, {factor, factor}};
  }
};

// kOk with *noSize true when `edit` would leave a part of the entity's figure that has a size without
// one: closer than the rounding of its coordinates, or than `clickPrecision` (drawing units: a click's
// screen pixel, or a coarser precision the figure's points have elsewhere; 0 for typed points). The entity is not changed. A null out: kInvalidArg; an entity without record: kFailed; a grip
// the kind does not have: kInvalidArg; memory for the copy's entity object: kOutOfMemory (*noSize
// false in every failure).
int32_t EditLeavesNoSize(ICADEntity& entity, const TCADPointsEdit& edit, double clickPrecision, bool* noSize);

}  // namespace Planora
