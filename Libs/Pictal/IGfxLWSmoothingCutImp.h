// The smoothing cut: it has no degree (range 0 to 0; GetDegree and SetDegree answer
// kNotImplemented), keeps 0 to 7 intervals (default 0) and computes nothing.
// Constructed with `new IGfxLWSmoothingCutImp()`.
#pragma once

#include "Pictal/TGfxSplineBase.h"

namespace Pictal {

class IGfxLWSmoothingCutImp : public TGfxSplineBase<IGfxLWSmoothingCut> {
public:
  static const char* const ClassID;

  IGfxLWSmoothingCutImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  // kNotImplemented; nothing is appended.
  int32_t Compute() override;
};

} // namespace Pictal
