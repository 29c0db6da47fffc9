/*
 * Makes a circle from the arc's code by setting the angle back to 2*pi after the arc has computed
 * its own.
 */
#include "Dumpex/IEntityCircleImp.h"

#include "Fundal/ResultCodes.h"

namespace Dumpex {

const char* const IEntityCircleImp::ClassID = "IEntityCircle";

IEntityCircleImp::IEntityCircleImp() : IEntityImp(kEntityCircle) {}

IEntityCircleImp::~IEntityCircleImp() = default;

void* IEntityCircleImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityCircle*>(this);
  return IEntityArcImp::CastTo(classId);
}

int32_t IEntityCircleImp::From3Pts(const Fundal::T_POINT3D* points) {
  const int32_t code = IEntityArcImp::From3Pts(points);
  // The arc has just stored an angle between pi and 2*pi; after a failure the angle is untouched
  // and still 2*pi.
  if (code == Fundal::kOk) SetAngle(kFullTurnRad);
  return code;
}

int32_t IEntityCircleImp::FromCRNA(const Fundal::T_POINT3D* centre, double radius,
                                   const Fundal::T_POINT3D* normal, double, double) {
  return IEntityArcImp::FromCRNA(centre, radius, normal, 0.0, kFullTurnRad);
}

} // namespace Dumpex
