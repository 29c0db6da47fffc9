/*
 * Adds optional snapping of the direction to the two-point pattern. Shift in phase 1 flips
 * FSnapOn; SetP2, reached from TakeFirst and TakeSecond, keeps the given point in FP2 and its
 * snapped or plain counterpart in FSnappedP2.
 */
#include "Penvale/ICADToolXLineImp.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/TToolGeometry.h"

#include <numbers>

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

constexpr double kXLineSnapStepRad = std::numbers::pi / 36;  // 5 degrees

}  // namespace

ICADToolXLineImp::ICADToolXLineImp()
    : TTwoPointTool({.drawKind = kToolDrawXLine,
                     .reasonIsDisplayCode = false,
                     .close = TCloseOrder::kPhaseShowNotify,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {}

int32_t ICADToolXLineImp::SetP2(const Gestra::ToolEventCoords* point) {
  if (point == nullptr) return kInvalidArg;
  FP2 = *point;
  if (!FSnapOn) {
    FSnappedP2 = FP2;
    return kOk;
  }
  // Measured from FP2 back to FP1; half a turn is 36 whole steps of 5 degrees, so the opposite
  // direction snaps to the same line.
  const double angle = DirectionAngle(FP1.real.x - FP2.real.x, FP1.real.y - FP2.real.y);
  TurnAbout(FP1, FP2, SnapTurn(angle, kXLineSnapStepRad), FSnappedP2);
  return kOk;
}

int32_t ICADToolXLineImp::Deactivate() {
  // Read first, because the base deactivation resets the phase.
  const bool inCycle = Phase() != 0;
  const int32_t code = TTwoPointTool::Deactivate();
  if (inCycle) FSnapOn = false;
  return code;
}

int32_t ICADToolXLineImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyShift || Phase() != 1) return TTwoPointTool::DoKeyDown(event);
  Hide();
  FSnapOn = !FSnapOn;
  Show();
  return kOk;
}

void ICADToolXLineImp::TakeFirst(const Gestra::ToolEventCoords& point) {
  FP1 = point;
  // Starts the second point on the anchor, replacing that of an earlier line.
  SetP2(&point);
}

void ICADToolXLineImp::TakeSecond(Gestra::ToolEventCoords& point) { SetP2(&point); }

}  // namespace Penvale
