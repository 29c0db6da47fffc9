// The circle kind (type code 7): an arc whose From3Pts keeps the angle at 2*pi.
#pragma once

#include "Dumpex/IEntityArcImp.h"
#include "Dumpex/IEntityCircle.h"

namespace Dumpex {

class IEntityCircleImp : public IEntityCircle, public IEntityArcImp {
public:
  static const char* const ClassID; // "IEntityCircle"

  IEntityCircleImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  // The arc's; on success the angle is 2*pi again.
  int32_t From3Pts(const Fundal::T_POINT3D* points) override;
  // The arc's, with start angle 0 and arc angle 2*pi.
  int32_t FromCRNA(const Fundal::T_POINT3D* centre, double radius, const Fundal::T_POINT3D* normal,
                   double startAngleRad, double arcAngleRad) override;
  ~IEntityCircleImp() override;
};

} // namespace Dumpex
