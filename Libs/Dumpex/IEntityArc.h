// A circular arc in space: centre, radius, a right-handed orthonormal frame (u from the centre
// towards the start point, v = normal x u, the normal) and the angle it runs from the start point.
#pragma once

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityArc : public virtual IEntity {
public:
  // The arc through three points: centre and radius of their circle, normal the opposite of
  // (P1 - P0) x (P2 - P0) normalised, u towards P0, and the angle 2*pi - acos(cos of the angle
  // between the directions to P0 and P1), so always between pi and 2*pi (a circle: 2*pi).
  // kInvalidArg for null; kFailed with nothing changed when the points define no circle
  // (collinear or coincident).
  virtual int32_t From3Pts(const Fundal::T_POINT3D* points) = 0;
  // kInvalidArg when centre or normal is null; otherwise kFailed and nothing changed: the arc is
  // made from three points only.
  virtual int32_t FromCRNA(const Fundal::T_POINT3D* centre, double radius,
                           const Fundal::T_POINT3D* normal, double startAngleRad,
                           double arcAngleRad) = 0;
  // kInvalidArg for a null out (each of these getters).
  virtual int32_t GetCenter(Fundal::T_POINT3D* out) = 0;
  virtual int32_t GetRadius(double* out) = 0;
  // out[0] u, out[1] v, out[2] the normal.
  virtual int32_t GetOrthonormalBasis(Fundal::T_POINT3D* out) = 0;
  // The arc's angle in radians.
  virtual int32_t GetArcLength(double* out) = 0;
};

} // namespace Dumpex
