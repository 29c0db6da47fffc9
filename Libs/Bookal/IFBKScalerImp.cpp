/*
 * Maps survey coordinates by subtracting the first corner of box_ and dividing by scale_. Both
 * setters affect later mapping calls only; records already mapped are not revisited. A refused
 * argument returns before anything is written.
 */
#include "Bookal/IFBKScalerImp.h"

#include "Fundal/ResultCodes.h"

namespace Bookal {

using Fundal::kInvalidArg;
using Fundal::kOk;

IFBKScalerImp::IFBKScalerImp() : box_{0, 0, 0, 2e6, 2e6, 2e6, {0, 0, 0}} {}

IFBKScalerImp::~IFBKScalerImp() = default;

int32_t IFBKScalerImp::GetBBox(Fundal::T_RECT3D* out) {
  if (out == nullptr) return kInvalidArg;
  *out = box_;
  return kOk;
}

int32_t IFBKScalerImp::SetBBox(const Fundal::T_RECT3D* in) {
  if (in == nullptr) return kInvalidArg;
  box_ = *in;
  return kOk;
}

int32_t IFBKScalerImp::GetScale(double* out) {
  if (out == nullptr) return kInvalidArg;
  *out = scale_;
  return kOk;
}

int32_t IFBKScalerImp::SetScale(double scale) {
  if (!(scale > 0)) return kInvalidArg; // also NaN
  scale_ = scale;
  return kOk;
}

// The result is built in full before it is assigned, which is what lets in and out be the same
// record. With xMin 1000 and scale 1000, x = 5000 gives 4.
int32_t IFBKScalerImp::ScalePt2D(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  *out = Fundal::T_POINT2D{(in->x - box_.xMin) / scale_, (in->y - box_.yMin) / scale_};
  return kOk;
}

int32_t IFBKScalerImp::ScalePt3D(const Fundal::T_POINT3D* in, Fundal::T_POINT3D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  *out = Fundal::T_POINT3D{(in->x - box_.xMin) / scale_, (in->y - box_.yMin) / scale_, (in->z - box_.zMin) / scale_};
  return kOk;
}

// An offset is a length, so the origin is not subtracted.
int32_t IFBKScalerImp::ScaleMicronOfs(double value, double* out) {
  if (out != nullptr) *out = value / scale_;
  return kOk;
}

} // namespace Bookal
