/*
 * Holds a view's base extents, zoom factor and zoomed limits, and converts points and rectangles
 * by multiplying or dividing by the factor. Zoomed extents are not stored but worked out from the
 * base extents when needed. Outside Reset, the factor changes only in SetZoomFactor, where
 * CheckCanZoom first tests the extents it would give; CalcZoomFit ends there too. That test uses
 * the base extents and limits held at that moment, so set those before the factor.
 */
#include "Pictal/IGfxZoomerImp.h"

#include "Fundal/ResultCodes.h"

#include <cmath>

namespace Pictal {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

const char* const IGfxZoomerImp::ClassID = "IGfxZoomerImp";

namespace {

// Either pointer may be null on its own; InvertZoomedY relies on this to ask for the height alone.
int32_t WriteExtents(double width, double height, double* widthOut, double* heightOut) {
  if (widthOut == nullptr && heightOut == nullptr) return kInvalidArg;
  if (widthOut != nullptr) *widthOut = width;
  if (heightOut != nullptr) *heightOut = height;
  return kOk;
}

// Returns whether the value was changed, which tells the rectangle clip that the zoomed corner
// must be worked out again.
bool RaiseTo(double& value, double low) {
  if (!(value < low)) return false;
  value = low;
  return true;
}

bool LowerTo(double& value, double high) {
  if (!(value > high)) return false;
  value = high;
  return true;
}

} // namespace

// The non-zero quiet flag leaves a new zoomer unmarked. During construction the call reaches this
// class's Reset, not a derived override.
IGfxZoomerImp::IGfxZoomerImp() { Reset(1); }

void* IGfxZoomerImp::CastTo(Fundal::ClassIdRef classId) {
  // The match is on the address of the static member, not on its text. The cast matters because
  // the caller gets an untyped pointer and the IGfxZoomer part may lie at another address than the
  // object.
  if (classId == &ClassID) return static_cast<IGfxZoomer*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- State -----------------------------------------------------------------------

int32_t IGfxZoomerImp::Reset(int32_t quiet) {
  snapToBaseUnits_ = true;
  factor_ = 1.0;
  base_ = {100.0, 100.0};
  minZoomed_ = {1.0, 1.0};
  maxZoomed_ = {32000.0, 32000.0};
  if (quiet == 0) SetModified(1);
  return kOk;
}

int32_t IGfxZoomerImp::GetOption(uint32_t id) {
  if (id != 0) return kInvalidArg;
  return snapToBaseUnits_ ? kOk : kNo;
}

int32_t IGfxZoomerImp::SetOption(uint32_t id, int32_t value) {
  if (id != 0) return kInvalidArg;
  // Only bit 0 counts, so a value of 2 turns snapping off.
  snapToBaseUnits_ = (value & 1) != 0;
  return kOk;
}

int32_t IGfxZoomerImp::GetBaseExts(double* width, double* height) {
  return WriteExtents(base_.width, base_.height, width, height);
}

int32_t IGfxZoomerImp::SetBaseExts(double width, double height) {
  // Written as a negated test so that NaN is refused too. CalcZoomFit divides by both extents.
  if (!(width > 0.0 && height > 0.0)) return kInvalidArg;
  base_ = {width, height};
  return kOk;
}

int32_t IGfxZoomerImp::GetZoomFactor(double* factor) {
  if (factor == nullptr) return kInvalidArg;
  *factor = factor_;
  return kOk;
}

int32_t IGfxZoomerImp::SetZoomFactor(int32_t relative, double factor) {
  if (const int32_t answer = CheckCanZoom(relative, factor); answer != kOk) return answer;
  // CheckCanZoom tested this same product, so factor_ must not change between the two steps.
  factor_ = relative != 0 ? factor_ * factor : factor;
  return kOk;
}

int32_t IGfxZoomerImp::GetMinZoomedExts(double* width, double* height) {
  return WriteExtents(minZoomed_.width, minZoomed_.height, width, height);
}

int32_t IGfxZoomerImp::SetMinZoomedExts(double width, double height) {
  // The maximum is left alone, and while a minimum exceeds it CheckCanZoom refuses all factors. To
  // move both limits, set the minimum first, as SetMaxZoomedExts compares with it.
  if (!(width >= 0.0 && height >= 0.0)) return kInvalidArg;
  minZoomed_ = {width, height};
  return kOk;
}

int32_t IGfxZoomerImp::GetMaxZoomedExts(double* width, double* height) {
  return WriteExtents(maxZoomed_.width, maxZoomed_.height, width, height);
}

int32_t IGfxZoomerImp::SetMaxZoomedExts(double width, double height) {
  if (!(width >= minZoomed_.width && height >= minZoomed_.height)) return kInvalidArg;
  maxZoomed_ = {width, height};
  return kOk;
}

// A factor of 0 or below is refused even when both minimum extents are 0: every conversion back
// to base units divides by it.
int32_t IGfxZoomerImp::CheckCanZoom(int32_t relative, double factor) {
  const double f = relative != 0 ? factor_ * factor : factor;
  // The negated form also refuses NaN, which CalcZoomFit produces for a 0 x 0 area. With the Reset
  // values, factors from 0.01 to 320 pass.
  if (!(f > 0.0)) return kNo;
  const double width = base_.width * f;
  const double height = base_.height * f;
  if (width < minZoomed_.width || height < minZoomed_.height || width > maxZoomed_.width ||
      height > maxZoomed_.height)
    return kNo;
  return kOk;
}

int32_t IGfxZoomerImp::GetZoomedExts(double* width, double* height) {
  return WriteExtents(base_.width * factor_, base_.height * factor_, width, height);
}

int32_t IGfxZoomerImp::CalcZoomFit(double width, double height) {
  const double rx = std::abs(width) / base_.width;
  const double ry = std::abs(height) / base_.height;
  // The larger ratio cancels out, leaving the smaller one: base 100 x 100 into 400 x 200 gives
  // ratios 4 and 2, and 400 * 2 / 4 / 100 = 2.
  const double f = rx > ry ? (width * ry / rx) / base_.width : (height * rx / ry) / base_.height;
  return SetZoomFactor(0, f);
}

// -- Conversions -----------------------------------------------------------------

int32_t IGfxZoomerImp::CvtZoomedToBase(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  *out = {in->x / factor_, in->y / factor_};
  return kOk;
}

int32_t IGfxZoomerImp::CvtBaseToZoomed(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  *out = {in->x * factor_, in->y * factor_};
  return kOk;
}

int32_t IGfxZoomerImp::GetBaseAndZoomedRectWithClip(const T_RECT2D* zoomedIn, T_RECT2D* baseOut,
                                                    T_RECT2D* zoomedOut) {
  if (zoomedIn == nullptr || baseOut == nullptr || zoomedOut == nullptr) return kInvalidArg;
  T_RECT2D r = *zoomedIn;
  const double f = factor_;
  if (snapToBaseUnits_) {
    // Minimums go down and maximums up, so partly covered base units are included whole: at factor
    // 2, zoomed x from 3 to 9 becomes 2 to 10, which is base 1 to 5.
    r = {std::floor(r.xMin / f) * f, std::floor(r.yMin / f) * f, std::ceil(r.xMax / f) * f,
         std::ceil(r.yMax / f) * f};
  }
  T_POINT2D zoomedMin{r.xMin, r.yMin};
  T_POINT2D zoomedMax{r.xMax, r.yMax};
  T_POINT2D baseMin, baseMax;
  CvtZoomedToBase(&zoomedMin, &baseMin);
  CvtZoomedToBase(&zoomedMax, &baseMax);

  // A corner cut to the content lands on the zoomed position of the cut base corner.
  const bool minXCut = RaiseTo(baseMin.x, 0.0), minYCut = RaiseTo(baseMin.y, 0.0);
  if (minXCut || minYCut) CvtBaseToZoomed(&baseMin, &zoomedMin);
  // Only maximums are lowered and only minimums raised, so input wholly past the content ends with
  // its minimum above its maximum: at factor 2 and base width 100, zoomed x from 300 to 400 gives
  // base 150 to 100, still with kOk.
  const bool maxXCut = LowerTo(baseMax.x, base_.width), maxYCut = LowerTo(baseMax.y, base_.height);
  if (maxXCut || maxYCut) CvtBaseToZoomed(&baseMax, &zoomedMax);

  if (snapToBaseUnits_) {
    // Division can leave a snapped edge slightly off a whole number; rounding to the nearest
    // brings it back. Exact halves go up for the minimum and down for the maximum.
    baseMin = {std::floor(baseMin.x + 0.5), std::floor(baseMin.y + 0.5)};
    baseMax = {std::ceil(baseMax.x - 0.5), std::ceil(baseMax.y - 0.5)};
  }
  *baseOut = {baseMin.x, baseMin.y, baseMax.x, baseMax.y};
  *zoomedOut = {zoomedMin.x, zoomedMin.y, zoomedMax.x, zoomedMax.y};
  return kOk;
}

int32_t IGfxZoomerImp::InvertBaseY(double* y) {
  if (y == nullptr) return kInvalidArg;
  *y = base_.height - *y;
  return kOk;
}

int32_t IGfxZoomerImp::InvertZoomedY(double* y) {
  if (y == nullptr) return kInvalidArg;
  double height = 0.0;
  if (const int32_t answer = GetZoomedExts(nullptr, &height); answer != kOk) return answer;
  *y = height - *y;
  return kOk;
}

} // namespace Pictal
