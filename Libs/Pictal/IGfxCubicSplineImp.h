// The cubic spline computer: it keeps its parameters (degree 2 or 3, default 3; 2 to 128 intervals,
// default 4) and computes nothing. Constructed with `new IGfxCubicSplineImp()`.
#pragma once

#include "Pictal/TGfxSplineBase.h"

namespace Pictal {

class IGfxCubicSplineImp : public TGfxSplineBase<IGfxCubicSpline> {
public:
  static const char* const ClassID;

  IGfxCubicSplineImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  // kNotImplemented; nothing is appended.
  int32_t Compute() override;
};

} // namespace Pictal
