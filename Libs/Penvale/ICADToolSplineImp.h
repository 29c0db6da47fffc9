// The spline tool on the vertex-list pattern: one spline request (kind 400) with the list, FP1 and
// FP2; before the first vertex the request's list holds FP1 alone for the time of the call.
#pragma once

#include "Penvale/ICADToolSpline.h"
#include "Penvale/TVertexListTool.h"

namespace Penvale {

class ICADToolSplineImp : public ICADToolSpline, public TVertexListTool {
public:
  ICADToolSplineImp();

  int32_t GetMinPtCount(uint32_t* out) override { return GetMinPtCountOf(out); }
  int32_t SetMinPtCount(uint32_t count) override { return SetMinPtCountOf(count); }

protected:
  int32_t PostFeedback(uint32_t reason) override;
};

}  // namespace Penvale
