// What a rectification by control points found of the camera that made a rectified image, kept with the
// image and in the project file: the figure its status line and framing page state, read back as it was
// rather than judged again, and the ground it stands on (the points it used and the photo's camera data as
// they were), so that a change of that ground drops the figure instead of stating it as if it held.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace VantorLib {

class IVantorSrcImage;
struct TCameraVerdict;
struct VantorSrcGCPoint;

// A control point the rectification used, as it was.
struct TRectificationVerdictPoint {
  uint32_t id = 0;
  char code[64] = {};
  Fundal::T_POINT2D photoPt{};  // pixels
  Fundal::T_POINT3D objPt{};    // metres
};

inline constexpr uint32_t kVerdictFocalGiven = 1u << 0;  // the focal distance was given, not searched
// Judged again for an image of a file that kept no verdict, the photo's points no longer made the camera
// the image was made with: there is no figure to state, and none is looked for again.
inline constexpr uint32_t kVerdictNoFigure = 1u << 1;
inline constexpr uint32_t kVerdictFlags = kVerdictFocalGiven | kVerdictNoFigure;

struct TRectificationVerdict {
  uint32_t flags = 0;
  // The figures the statement gives (TCameraVerdict's): how far a click one pixel off and a click of the
  // noise (pixels a coordinate) may move the proportions over the points, and where a focal distance was
  // given, how far its image lies from the searched camera's (0 where searched).
  double regionOffPerPx = 0, noisePx = 0, regionOff = 0, focalApart = 0;
  // The camera found: radians and metres.
  double omega = 0, fi = 0, kappa = 0, focalDist = 0;
  // The photo's camera data at the run: its optical axis (pixels) and the focal distance of its image
  // information (metres, -1 not set).
  Fundal::T_POINT2D opticalAxis{};
  double infoFocalDist = -1;
  std::vector<TRectificationVerdictPoint> points;
};

// The verdict the judge gave the camera of an image made with the points `used` of `source`, with the
// focal distance given or searched. Throws std::bad_alloc.
TRectificationVerdict RectificationVerdictOf(const TCameraVerdict& judged, bool focalGiven,
                                             std::span<const VantorSrcGCPoint> used, IVantorSrcImage& source);

// Whether every number a kept verdict holds is one a verdict can have (the reader's test).
bool UsableVerdict(const TRectificationVerdict& verdict);

// What of a verdict's ground changed since it was given, first found: a point it used moved on the photo,
// typed anew (X, Y, Z), removed or left out of the computations since, or the photo's optical axis or
// focal distance changed.
enum class TVerdictChange { kNone, kPointMoved, kPointRetyped, kPointRemoved, kCameraData };
struct TVerdictGround {
  TVerdictChange change = TVerdictChange::kNone;
  std::string_view code;  // the point's code as the verdict keeps it (kPoint...): valid while the verdict is
};
TVerdictGround GroundOf(const TRectificationVerdict& verdict, IVantorSrcImage& source);

}  // namespace VantorLib
