// A spline vector (kind 12): the vertices are its control points, with a degree (3 to 31, new
// splines 4) and a closed flag. The curve is computed by whoever draws or exports it, through
// AllocSplinePtSrc (SplineVectorPoints.h) and Pictal's CalcSplinePts.
#pragma once

#include "VantorLib/IVantorVector.h"

#include <cstdint>

namespace VantorLib {

class IVantorVectorSpline : public virtual IVantorVector {
 public:
  virtual int32_t GetDegree(uint32_t* degree) = 0;
  // 3 to 31; anything else: kInvalidArg, unchanged.
  virtual int32_t SetDegree(uint32_t degree) = 0;
  // kOk (yes) or kNo.
  virtual int32_t IsClosed() = 0;
  // Non-zero closes; marks modified only when the state changes.
  virtual int32_t SetIsClosed(int32_t closed) = 0;
};

}  // namespace VantorLib
