// Facades with the known lengths surveyors give, for the check of known lengths: two storeys of 3 m on
// vertical lines and two windows of 1.2 m on horizontal ones, beside the lines drawn along the
// facade's edges (the views and lines of the orientation search's sweeps), all with the clicks'
// noise. Shared by the run's tests and its check program.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "VantorLib/tests/OrientationScene.h"
#include "dialogs/KnownLengths.h"

namespace Vantor::Testing {

using VantorLib::Testing::TPlaneView;

// A trial's lines: `lines` + `lines` along the facade's edges, then two storeys (vertical, 3 m each,
// one above and right of the other) and two windows (horizontal, 1.2 m each), with their lengths.
struct TLengthPairs {
  std::vector<VantorLib::TVantorMathCadente> segments;
  std::vector<TLengthOnLine> storeys, windows;
};

inline constexpr double kStoreyMetres = 3.0;
inline constexpr double kWindowMetres = 1.2;

// The trial's lines with the noise of `sigma` pixels on every end point; false, nothing made, when a
// storey or a window leaves the frame. A storey's height is what 0.45 of the height the lines span
// shows of the plane where the first one starts, a window 0.4 of that.
inline bool MakeLengthPairs(const TPlaneView& v, int lines, double sigma, std::mt19937& random, TLengthPairs& out) {
  constexpr double kHalfPi = std::numbers::pi / 2;
  out = {};
  if (!VantorLib::Testing::AxisSegments(v, lines, lines, out.segments)) return false;
  const double hw = v.HalfWidth(), hh = v.HalfHeight();
  VantorLib::TVantorMathCadente probe{};
  double storeyPlane = 0;
  if (!VantorLib::Testing::SegmentOfPixels(v, {-0.55 * hw, -0.7 * hh}, 0.0, 0.45 * hh / v.PixelSize(), probe, storeyPlane))
    return false;
  const struct {
    Fundal::T_POINT2D from;
    double target, plane, metres;
    bool storey;
  } pairs[] = {{{-0.55 * hw, -0.7 * hh}, 0.0, storeyPlane, kStoreyMetres, true},
               {{0.35 * hw, -0.1 * hh}, 0.0, storeyPlane, kStoreyMetres, true},
               {{-0.7 * hw, 0.35 * hh}, kHalfPi, 0.4 * storeyPlane, kWindowMetres, false},
               {{0.15 * hw, 0.55 * hh}, kHalfPi, 0.4 * storeyPlane, kWindowMetres, false}};
  for (const auto& pair : pairs) {
    VantorLib::TVantorMathCadente s{};
    if (!VantorLib::Testing::SegmentOnPlane(v, pair.from, pair.target, pair.plane, s)) return false;
    const double pixels = std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y) / v.PixelSize();
    const TLengthOnLine length{pair.storey ? "S" : "W", pair.metres, static_cast<uint32_t>(out.segments.size()), pixels};
    (pair.storey ? out.storeys : out.windows).push_back(length);
    out.segments.push_back(s);
  }
  VantorLib::Testing::AddNoise(out.segments, sigma, v.PixelSize(), random);
  return true;
}

// The pair `pair` with its second length a tenth longer than the truth.
inline std::vector<TLengthOnLine> ATenthOff(std::vector<TLengthOnLine> pair) {
  pair[1].metres *= 1.1;
  return pair;
}

} // namespace Vantor::Testing
