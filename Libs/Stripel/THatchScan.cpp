#include "Stripel/THatchScan.h"

#include <algorithm>
#include <cmath>

namespace Stripel {

// -- Fill rule ------------------------------------------------------------------------------------

TFillRule::TFillRule(uint32_t mode, uint32_t pathCount, uint32_t pathSlots)
    : mode_(mode), pathCount_(pathCount), counts_(mode >= kHatchFillOnePath ? pathSlots : 0) {}

bool TFillRule::MergesRuns() const {
  return mode_ == kHatchFillNonZero || mode_ == kHatchFillTwoPaths || mode_ == kHatchFillAnyPath ||
         mode_ == kHatchFillCutFlagged;
}

bool TFillRule::Step(const std::vector<BrokenVertHatch>& crossings, std::size_t k) {
  const BrokenVertHatch& p = crossings[k - 1];
  switch (mode_) {
    case kHatchFillEvenOdd:
      return k % 2 == 1;
    case kHatchFillNonZero:
      winding_ += p.direction;
      return winding_ != 0;
    default:
      break;
  }
  const bool odd = ++counts_[p.pathSlot] % 2 == 1;
  enclosing_ += odd ? 1 : -1;
  switch (mode_) {
    case kHatchFillOnePath:
      return enclosing_ == 1;
    case kHatchFillAllPaths:
      return enclosing_ == int64_t{pathCount_};
    case kHatchFillTwoPaths:
      return enclosing_ >= 2;
    case kHatchFillAnyPath:
      return enclosing_ != 0;
    default: // kHatchFillCutFlagged
      if (p.flag == 1) winding_ += odd ? 1 : -1;
      return winding_ <= 0 && enclosing_ != 0;
  }
}

// -- Grid -----------------------------------------------------------------------------------------

namespace {

// Line indices stay far inside int64 so that index arithmetic cannot overflow.
constexpr double kMaxLineIndex = 4.0e18;

// Whole multiples of `period` (> 0) to add to `y` so that it lands in (limit - period, limit]; a few
// corrections absorb the rounding of the division.
double MoveAtOrBelow(double y, double limit, double period) {
  y += period * std::floor((limit - y) / period);
  for (int i = 0; i < 2 && y > limit; ++i) y -= period;
  for (int i = 0; i < 2 && y + period <= limit; ++i) y += period;
  return y;
}

} // namespace

int64_t ToLineIndex(double v, int64_t fallback) {
  if (std::isnan(v)) return fallback;
  return static_cast<int64_t>(std::clamp(v, -kMaxLineIndex, kMaxLineIndex));
}

THatchFamilyGrid::THatchFamilyGrid(const Fundal::T_POINT2D& origin, double step, double sigma,
                                   double shiftPerLine, double scaledPatternLength,
                                   const Fundal::T_RECT2D& box)
    : origin_(origin),
      step_(step),
      shiftPerLine_(sigma * shiftPerLine),
      patternLength_(std::fabs(scaledPatternLength)),
      minY_(box.yMin) {
  // The largest grid x at or left of the box; corrections absorb the rounding of the division.
  first_ = std::floor((box.xMin - origin.x) / step);
  for (int i = 0; i < 2 && X(first_) > box.xMin; ++i) first_ -= 1.0;
  for (int i = 0; i < 2 && X(first_ + 1.0) <= box.xMin; ++i) first_ += 1.0;
  count_ = std::max<int64_t>(0, ToLineIndex(std::floor((box.xMax - X(first_) + step) / step), 0));
  if (patternLength_ != 0.0) {
    const double raw = origin_.y + first_ * shiftPerLine_;
    phaseOffset_ = MoveAtOrBelow(raw, minY_, patternLength_) - raw - 1000.0 * patternLength_;
  }
}

double THatchFamilyGrid::PhaseY(double m) const {
  const double y = origin_.y + m * shiftPerLine_ + phaseOffset_;
  if (patternLength_ == 0.0 || !(y > minY_)) return y;
  return MoveAtOrBelow(y, minY_, patternLength_);
}

void THatchFamilyGrid::LinesWithin(double xLo, double xHi, int64_t* lo, int64_t* hi) const {
  const double x0 = X(first_);
  *lo = std::max<int64_t>(0, ToLineIndex(std::ceil((xLo - x0) / step_) - 1.0, count_));
  *hi = std::min<int64_t>(count_ - 1, ToLineIndex(std::floor((xHi - x0) / step_) + 1.0, -1));
}

double THatchFamilyGrid::PickLine(double x, double tolerance) const {
  double m = first_;
  if (X(m) <= x - tolerance) {
    m = std::floor((x - tolerance - origin_.x) / step_) + 1.0;
    for (int i = 0; i < 2 && X(m) <= x - tolerance; ++i) m += 1.0;
    for (int i = 0; i < 2 && X(m - 1.0) > x - tolerance; ++i) m -= 1.0;
  }
  if (X(m) >= x + tolerance) {
    m = std::ceil((x + tolerance - origin_.x) / step_) - 1.0;
    for (int i = 0; i < 2 && X(m) >= x + tolerance; ++i) m -= 1.0;
    for (int i = 0; i < 2 && X(m + 1.0) < x + tolerance; ++i) m += 1.0;
  }
  return m;
}

bool DashNear(const HatchPatLine& line, double scaledPatternLength, double phaseY, double ya,
              double length, double y, double tolerance) {
  if (!(length > 0.000001) || line.dashCount == 0) return false;
  const double P = scaledPatternLength;
  // Positions s run along the interval from ya; pieces lie in [0, length], the pick's window is (a, b).
  const double a = y - ya - tolerance, b = y - ya + tolerance;
  const double lo = std::max(a, 0.0), hi = std::min(b, length);
  if (!(lo <= hi)) return false;
  // The walk's phase: where ya lies in the pattern. Period c, entry k covers
  // [c P + start_k P - u0, c P + end_k P - u0].
  const double u0 = std::fmod(ya - phaseY, P);
  const double firstPeriod = std::floor((lo + u0) / P) - 1.0;
  const double lastPeriod = std::floor((hi + u0) / P) + 1.0;
  const uint32_t n = std::min<uint32_t>(line.dashCount, kHatchMaxDashes);
  if (lastPeriod - firstPeriod > 4.0) {
    // The window holds a whole period of the interval: any dash or dot of the pattern lies in it.
    for (uint32_t k = 0; k < n; ++k)
      if (line.dashes[k].length >= 0.0) return true;
    return false;
  }
  for (double c = firstPeriod; c <= lastPeriod; c += 1.0) {
    for (uint32_t k = 0; k < n; ++k) {
      const HatchPatDash& dash = line.dashes[k];
      if (dash.length < 0.0) continue;
      const double from = c * P + dash.start * P - u0;
      if (dash.length == 0.0) {
        if (0.0 <= from && from < length && a < from && from < b) return true;
        continue;
      }
      const double to = c * P + dash.end * P - u0;
      if (from < length && to > 0.0 && std::max(from, 0.0) < b && std::min(to, length) > a) return true;
    }
  }
  return false;
}

} // namespace Stripel
