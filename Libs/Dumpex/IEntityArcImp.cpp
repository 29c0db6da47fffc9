#include "Dumpex/IEntityArcImp.h"

#include "Dumpex/OutValue.h"
#include "Fundal/ResultCodes.h"
#include "Trigal/TrxCircle3D.h"

#include <algorithm>
#include <cmath>

namespace Dumpex {

const char* const IEntityArcImp::ClassID = "IEntityArc";

// A kind derived from the arc names its own type code to the virtual base.
IEntityArcImp::IEntityArcImp() : IEntityImp(kEntityArc) {}

IEntityArcImp::~IEntityArcImp() = default;

void* IEntityArcImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityArc*>(this);
  return IEntityImp::CastTo(classId);
}

int32_t IEntityArcImp::From3Pts(const Fundal::T_POINT3D* points) {
  if (points == nullptr) return Fundal::kInvalidArg;
  const Trigal::T_CIRCLE3D circle(points);
  if (!circle.valid) return Fundal::kFailed;
  const Trigal::T_VECTOR3D centre = circle.centre;
  const Trigal::T_VECTOR3D u = (Trigal::T_VECTOR3D(points[0]) - centre).Normalized();
  const Trigal::T_VECTOR3D w = (Trigal::T_VECTOR3D(points[1]) - centre).Normalized();
  const Trigal::T_VECTOR3D normal = circle.plane.Normal() * -1.0;
  // Both are unit vectors already; dividing by their lengths keeps the cosine in range for rounding.
  const long double cosine = std::clamp(w.Dot(u) / std::sqrt(w.Len2() * u.Len2()), -1.0L, 1.0L);
  centre_ = centre;
  radius_ = static_cast<double>(circle.R);
  normal_ = normal;
  u_ = u;
  v_ = normal.Cross(u);
  // acos lies in [0, pi], so the angle always lies in [pi, 2*pi].
  angleRad_ = kFullTurnRad - std::acos(static_cast<double>(cosine));
  return Fundal::kOk;
}

int32_t IEntityArcImp::FromCRNA(const Fundal::T_POINT3D* centre, double, const Fundal::T_POINT3D* normal,
                                double, double) {
  return centre == nullptr || normal == nullptr ? Fundal::kInvalidArg : Fundal::kFailed;
}

int32_t IEntityArcImp::GetCenter(Fundal::T_POINT3D* out) { return OutValue(out, centre_); }

int32_t IEntityArcImp::GetRadius(double* out) { return OutValue(out, radius_); }

int32_t IEntityArcImp::GetOrthonormalBasis(Fundal::T_POINT3D* out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  out[0] = u_;
  out[1] = v_;
  out[2] = normal_;
  return Fundal::kOk;
}

int32_t IEntityArcImp::GetArcLength(double* out) { return OutValue(out, angleRad_); }

} // namespace Dumpex
