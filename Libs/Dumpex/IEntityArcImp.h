// The arc kind (type code 6): the unit circle around the origin in the plane z = 0 when new.
#pragma once

#include "Dumpex/IEntityArc.h"
#include "Dumpex/IEntityImp.h"

namespace Dumpex {

// 2*pi as the arc geometry uses it.
inline constexpr double kFullTurnRad = 6.283185307179586;

class IEntityArcImp : public virtual IEntityArc, public virtual IEntityImp {
public:
  static const char* const ClassID; // "IEntityArc"

  IEntityArcImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t From3Pts(const Fundal::T_POINT3D* points) override;
  int32_t FromCRNA(const Fundal::T_POINT3D* centre, double radius, const Fundal::T_POINT3D* normal,
                   double startAngleRad, double arcAngleRad) override;
  int32_t GetCenter(Fundal::T_POINT3D* out) override;
  int32_t GetRadius(double* out) override;
  int32_t GetOrthonormalBasis(Fundal::T_POINT3D* out) override;
  int32_t GetArcLength(double* out) override;
  ~IEntityArcImp() override;

protected:
  void SetAngle(double angleRad) { angleRad_ = angleRad; }

private:
  Fundal::T_POINT3D centre_{0.0, 0.0, 0.0};
  double radius_ = 1.0;
  Fundal::T_POINT3D u_{1.0, 0.0, 0.0};
  Fundal::T_POINT3D v_{0.0, 1.0, 0.0};
  Fundal::T_POINT3D normal_{0.0, 0.0, 1.0};
  double angleRad_ = kFullTurnRad;
};

} // namespace Dumpex
