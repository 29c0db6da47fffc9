// The roto-translation of a georeferenced test image, exact in binary arithmetic: a quarter turn
// counter-clockwise, scale 2 and the offset (1000, 2000). Logic (x, y) is real (1000 - 2y, 2000 + 2x).
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterfaceImp.h"

namespace HandrexTesting {

class TQuarterTurn : public virtual Fundal::IStdInterfaceImp {
 public:
  static Fundal::T_POINT2D RealFromLogic(Fundal::T_POINT2D logic) {
    return {1000.0 - 2.0 * logic.y, 2000.0 + 2.0 * logic.x};
  }
  static Fundal::T_POINT2D LogicFromReal(Fundal::T_POINT2D real) {
    return {(real.y - 2000.0) / 2.0, (1000.0 - real.x) / 2.0};
  }
};

}  // namespace HandrexTesting
