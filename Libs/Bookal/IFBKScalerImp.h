// The scaler: origin (0, 0, 0), the box's far corner at 2,000,000 in each axis, scale 1000.
#pragma once

#include "Bookal/IFBKScaler.h"
#include "Fundal/IStdInterfaceImp.h"

namespace Bookal {

class IFBKScalerImp : public virtual IFBKScaler, public virtual Fundal::IStdInterfaceImp {
public:
  IFBKScalerImp();

  int32_t GetBBox(Fundal::T_RECT3D* out) override;
  int32_t SetBBox(const Fundal::T_RECT3D* in) override;
  int32_t GetScale(double* out) override;
  int32_t SetScale(double scale) override;
  int32_t ScalePt2D(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t ScalePt3D(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) override;
  int32_t ScaleMicronOfs(double value, double* out) override;
  ~IFBKScalerImp() override;

private:
  // Only xMin, yMin and zMin enter the mapping; the far corner is just stored and handed back by
  // GetBBox.
  Fundal::T_RECT3D box_;
  // Divisor of every mapping; SetScale keeps it above 0, so no division by zero arises. At 1000,
  // the initial far corner maps to 2000.
  double scale_ = 1000.0;
};

} // namespace Bookal
