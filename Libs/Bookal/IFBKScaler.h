// Maps survey coordinates into a client's space: (coordinate - origin) / scale. The origin is the
// first corner of a box the scaler keeps whole; the scale is always above 0. Input and output of the
// point operations may be the same record.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Bookal {

class IFBKScaler : public virtual Fundal::IStdInterface {
public:
  // -- Box -------------------------------------------------------------------------------------------
  // kInvalidArg for null; else copies the box out, kOk.
  virtual int32_t GetBBox(Fundal::T_RECT3D* out) = 0;
  // kInvalidArg for null; else copies the box in (its first corner is the origin), kOk.
  virtual int32_t SetBBox(const Fundal::T_RECT3D* in) = 0;

  // -- Scale -----------------------------------------------------------------------------------------
  // kInvalidArg for null; else the scale, kOk.
  virtual int32_t GetScale(double* out) = 0;
  // kInvalidArg, scale unchanged, unless scale > 0 (NaN is refused too); else kOk.
  virtual int32_t SetScale(double scale) = 0;

  // -- Mapping ---------------------------------------------------------------------------------------
  // kInvalidArg when either is null; else out = (in - origin) / scale in X and Y, kOk.
  virtual int32_t ScalePt2D(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // The same in X, Y and Z.
  virtual int32_t ScalePt3D(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) = 0;
  // *out = value / scale when out is given; always kOk.
  virtual int32_t ScaleMicronOfs(double value, double* out) = 0;
};

} // namespace Bookal
