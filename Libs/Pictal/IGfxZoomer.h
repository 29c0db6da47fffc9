// The scale of one view: the content's extents in base units (an image's pixels), the zoom factor
// that maps base units to zoomed (device) units, and the limits the zoomed extents must keep.
//
// Conversions scale only; neither axis is flipped unless InvertBaseY / InvertZoomedY is asked for.
// The zoomer holds no scroll position: callers pass zoomed coordinates already shifted by their own.
// Operations reach each other through the virtual table, so a derived class's overrides take part.
// Only Reset with a quiet flag of 0 marks the zoomer modified.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace Pictal {

class IGfxZoomer : public virtual Fundal::IStdDataInterface {
public:
  // -- State -----------------------------------------------------------------------
  // Factor 1, base 100 x 100, zoomed limits 1 to 32000 in both axes, rectangle snapping on. With
  // `quiet` 0 the zoomer is also marked modified. kOk.
  virtual int32_t Reset(int32_t quiet) = 0;
  // Option 0 (snap rectangles to whole base units): kOk when on, kNo when off. Other ids kInvalidArg.
  virtual int32_t GetOption(uint32_t id) = 0;
  // Option 0 takes bit 0 of `value`. Other ids kInvalidArg.
  virtual int32_t SetOption(uint32_t id, int32_t value) = 0;
  // Writes each extent given; both null: kInvalidArg.
  virtual int32_t GetBaseExts(double* width, double* height) = 0;
  // Both must be > 0, else kInvalidArg with nothing changed. The factor is not checked again.
  virtual int32_t SetBaseExts(double width, double height) = 0;
  // Null: kInvalidArg.
  virtual int32_t GetZoomFactor(double* factor) = 0;
  // `factor`, or the current factor times `factor` when `relative` is non-zero, after CheckCanZoom
  // allows it; otherwise CheckCanZoom's answer with nothing changed.
  virtual int32_t SetZoomFactor(int32_t relative, double factor) = 0;
  virtual int32_t GetMinZoomedExts(double* width, double* height) = 0;
  // Both must be >= 0 (not compared with the maxima), else kInvalidArg.
  virtual int32_t SetMinZoomedExts(double width, double height) = 0;
  virtual int32_t GetMaxZoomedExts(double* width, double* height) = 0;
  // Each must be >= its minimum, else kInvalidArg.
  virtual int32_t SetMaxZoomedExts(double width, double height) = 0;
  // kOk when the factor (absolute, or relative to the current one) is above 0 and keeps both
  // zoomed extents within their limits (inclusive); kNo otherwise.
  virtual int32_t CheckCanZoom(int32_t relative, double factor) = 0;
  // Base extents times the factor; writes each one given; both null: kInvalidArg.
  virtual int32_t GetZoomedExts(double* width, double* height) = 0;
  // Sets the largest factor at which the base extents fit `width` x `height`: min of the two
  // ratios, carrying the sign of the argument it came from. kOk, or kNo when the limits refuse it.
  virtual int32_t CalcZoomFit(double width, double height) = 0;

  // -- Conversions -----------------------------------------------------------------
  // Null in or out: kInvalidArg with nothing written. `in` and `out` may be the same record.
  virtual int32_t CvtZoomedToBase(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtBaseToZoomed(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // Turns the zoomed rectangle to repaint into the base rectangle to draw and the zoomed rectangle
  // it lands on, both cut to the content. With option 0 on, the zoomed rectangle is first widened
  // to whole base units and the base rectangle is rounded to whole units. Any null: kInvalidArg.
  virtual int32_t GetBaseAndZoomedRectWithClip(const Fundal::T_RECT2D* zoomedIn, Fundal::T_RECT2D* baseOut,
                                               Fundal::T_RECT2D* zoomedOut) = 0;
  // y = base height - y. Null: kInvalidArg.
  virtual int32_t InvertBaseY(double* y) = 0;
  // y = zoomed height - y, the height from GetZoomedExts. Null: kInvalidArg.
  virtual int32_t InvertZoomedY(double* y) = 0;
};

} // namespace Pictal
