#include "VantorLib/TVantorGridFrame.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorRectificationGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace VantorLib {

using namespace Fundal;

// The source corners (0, 0), (W - 1, 0), (W - 1, H - 1), (0, H - 1) on the plane, per axis, with
// their smallest and largest value.
struct TVantorGridFrame::TCorners {
  double at[2][4];
  double min[2];
  double max[2];
};

int32_t TVantorGridFrame::CornersOnPlane(TCorners& corners) const {
  const double w = f_.sourceSize[0] - 1.0, h = f_.sourceSize[1] - 1.0;
  const T_POINT2D source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    T_POINT2D plane;
    // A corner the model cannot map, or one beyond the plane's vanishing line, has no place in a frame.
    if (SourceToPlane(source[i], plane) != kOk || !std::isfinite(plane.x) || !std::isfinite(plane.y)) return kFailed;
    corners.at[0][i] = plane.x;
    corners.at[1][i] = plane.y;
  }
  for (int a = 0; a < 2; ++a) {
    const auto [lo, hi] = std::minmax_element(std::begin(corners.at[a]), std::end(corners.at[a]));
    corners.min[a] = *lo, corners.max[a] = *hi;
  }
  return kOk;
}

// The automatic destination: about as many pixels as the source, square on the plane (the plane is
// true to shape, so a rectangle of it must stay one), each axis then stretched by its scale correction.
int32_t TVantorGridFrame::ChooseDestinationSize() {
  TCorners corners;
  if (const int32_t code = CornersOnPlane(corners); code != kOk) return code;
  double span[2];
  for (int a = 0; a < 2; ++a) span[a] = corners.max[a] - corners.min[a];
  const double squarePixel = std::sqrt(span[0] / f_.sourceSize[0] * (span[1] / f_.sourceSize[1]));
  uint32_t size[2];
  for (int a = 0; a < 2; ++a) {
    f_.origin[a] = corners.min[a];
    f_.pixelSize[a] = squarePixel / scaleCorrection_[a];
    f_.extent[a] = f_.pixelSize[a] * f_.sourceSize[a];
    // The span of the corners in destination pixels, as the grid prepared this far maps them.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const double p : corners.at[a]) {
      const double d = (p - f_.origin[a]) / f_.pixelSize[a];
      lo = std::min(lo, d), hi = std::max(hi, d);
    }
    const double pixels = hi - lo;
    if (!(pixels >= 1.0 && pixels < 2147483648.0)) return kFailed;
    size[a] = static_cast<uint32_t>(pixels);
  }
  f_.destinationSize[0] = size[0], f_.destinationSize[1] = size[1];
  f_.destinationCentre = T_POINT2D{size[0] / 2.0, size[1] / 2.0};
  return kOk;
}

int32_t TVantorGridFrame::PrepareFrame() {
  f_.prepared = false;
  const uint32_t needed[] = {f_.sourceSize[0],      f_.sourceSize[1],      f_.sourceDpi[0],      f_.sourceDpi[1],
                             f_.destinationSize[0], f_.destinationSize[1], f_.destinationDpi[0], f_.destinationDpi[1]};
  if (std::count(std::begin(needed), std::end(needed), 0u) != 0 || !ModelReady()) return kFailed;
  if (f_.destinationSize[0] == kGridAutoSize && f_.destinationSize[1] == kGridAutoSize) {
    if (const int32_t code = ChooseDestinationSize(); code != kOk) return code;
  }
  TCorners corners;
  if (const int32_t code = CornersOnPlane(corners); code != kOk) return code;
  for (int a = 0; a < 2; ++a) {
    f_.origin[a] = corners.min[a];
    f_.extent[a] = corners.max[a] - corners.min[a];
    f_.pixelSize[a] = f_.extent[a] / f_.destinationSize[a];
  }
  f_.prepared = true;
  FramePrepared();
  return kOk;
}

int32_t TVantorGridFrame::MapSrc2Dst(const T_POINT2D* source, T_POINT2D* destination) const {
  if (source == nullptr || destination == nullptr) return kInvalidArg;
  if (!f_.prepared) return kFailed;
  T_POINT2D plane;
  if (const int32_t code = SourceToPlane(*source, plane); code != kOk) return code;
  *destination = T_POINT2D{(plane.x - f_.origin[0]) / f_.pixelSize[0], (plane.y - f_.origin[1]) / f_.pixelSize[1]};
  return kOk;
}

int32_t TVantorGridFrame::MapDst2Src(const T_POINT2D* destination, T_POINT2D* source) const {
  if (source == nullptr || destination == nullptr) return kInvalidArg;
  if (!f_.prepared) return kFailed;
  const T_POINT2D plane{destination->x * f_.pixelSize[0] + f_.origin[0], destination->y * f_.pixelSize[1] + f_.origin[1]};
  return PlaneToSource(plane, *source);
}

void TVantorGridFrame::MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (uint32_t i = 0; i < count; ++i) {
    const T_POINT2D destination{static_cast<double>(dx0 + i), static_cast<double>(dy)};
    T_POINT2D source;
    const bool mapped = MapDst2Src(&destination, &source) == kOk;
    sx[i] = mapped ? source.x : kNaN;
    sy[i] = mapped ? source.y : kNaN;
  }
}

} // namespace VantorLib
