// The rotate tool on the two-point pattern: a centre and a direction point; records and the rotation
// request (kind 121) carry the angle CalcAngle gives for the current points.
#pragma once

#include "Penvale/ICADToolRotate.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolRotateImp : public ICADToolRotate, public TTwoPointTool {
public:
  ICADToolRotateImp();

  // The angle of the direction from FP1 to FP2 in logic coordinates, radians: 0 while the points
  // coincide, +-pi/2 straight up or down.
  double CalcAngle() const;

protected:
  double Value() const override { return CalcAngle(); }
};

}  // namespace Penvale
