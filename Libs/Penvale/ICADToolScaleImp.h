// The scale tool on the two-point pattern: a base point and a second point; records and the scaling
// request (kind 122) carry the real xy distance between them. Deactivation only resets the phase and
// leaves a shown rubber band to the owner.
#pragma once

#include "Penvale/ICADToolScale.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolScaleImp : public ICADToolScale, public TTwoPointTool {
public:
  ICADToolScaleImp();

protected:
  // The distance of FP1 and FP2 in real x and y (z is ignored).
  double Value() const override;
};

}  // namespace Penvale
