// Follows the lines of a one-bit image from pixel to pixel inside a rectangle: the walks behind
// AcquireChainAt and the scan of AcquireChainsByROI. A chain starts only at a foreground pixel with one
// or two foreground neighbours; it runs from an end of its line (a free end, a junction pixel with
// three or more neighbours, or for a ring the pixel before the start) to the other end, a ring ending
// where it started. Every walk is bounded by the number of pixels in the rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Tarvel3/TBWBits.h"

namespace Tarvel3 {

// An inclusive pixel rectangle inside the image; empty when min > max.
struct TPixelRect {
  int32_t xMin;
  int32_t yMin;
  int32_t xMax;
  int32_t yMax;

  // `rect` normalised (smaller values as minimum) and clipped to the image; null: the whole image.
  static TPixelRect Clip(const Fundal::T_IRECT2D* rect, const TBWBits& bits);
  bool Contains(int32_t x, int32_t y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

class TChainTracer {
public:
  TChainTracer(const TBWBits& bits, const TPixelRect& rect) : bits_(bits), rect_(rect) {}

  // Traces the chain through (x, y), a position inside the image; false when (x, y) lies outside the
  // rectangle or is not a chain pixel. Start() and Steps() then hold the chain. Throws std::bad_alloc.
  bool Trace(int32_t x, int32_t y);
  const Fundal::T_IPOINT2D& Start() const { return start_; }
  const std::vector<uint8_t>& Steps() const { return steps_; }

private:
  struct TLineEnd {
    Fundal::T_IPOINT2D pixel;
    uint32_t direction; // of the first step from the end into the line
  };
  TLineEnd FollowBackward(const Fundal::T_IPOINT2D& from) const;
  void FollowForward(const TLineEnd& end);
  bool Inside(const Fundal::T_IPOINT2D& p) const {
    return rect_.Contains(p.x, p.y);
  }
  uint64_t MaxSteps() const;

  const TBWBits& bits_;
  TPixelRect rect_;
  Fundal::T_IPOINT2D start_{0, 0};
  std::vector<uint8_t> steps_;
};

} // namespace Tarvel3
