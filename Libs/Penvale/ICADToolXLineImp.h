// The construction-line tool on the two-point pattern: every point goes through SetP2, which turns
// the second point onto the nearest multiple of 5 degrees while snapping is on (Shift in phase 1
// switches it). Records and the request (kind 500) carry the snapped point when snapping is on; the
// minimum track is measured to the unsnapped one.
#pragma once

#include "Penvale/ICADToolXLine.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolXLineImp : public ICADToolXLine, public TTwoPointTool {
public:
  ICADToolXLineImp();

  // Stores the point as FP2 and computes the snapped second point from FP1. Null: kInvalidArg.
  int32_t SetP2(const Gestra::ToolEventCoords* point);
  // Also switches snapping off when it ends a cycle in progress.
  int32_t Deactivate() override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;

protected:
  void TakeFirst(const Gestra::ToolEventCoords& point) override;
  void TakeSecond(Gestra::ToolEventCoords& point) override;
  const Gestra::ToolEventCoords& Second() const override { return FSnapOn ? FSnappedP2 : FP2; }

private:
  bool FSnapOn = false;
  // Only its xy parts follow the snapping; z and the view words keep those of the last plain copy.
  Gestra::ToolEventCoords FSnappedP2{};
};

}  // namespace Penvale
