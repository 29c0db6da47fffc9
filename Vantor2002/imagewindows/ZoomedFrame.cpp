#include "imagewindows/ZoomedFrame.h"

#include <algorithm>
#include <cmath>

#include <QScrollBar>

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxZoomer.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kOk;
using Fundal::T_POINT2D;

int32_t DrawingToZoomed(Pictal::IGfxZoomer& zoomer, const T_POINT2D& drawing, T_POINT2D* zoomed) {
  T_POINT2D scaled{};
  if (const int32_t answer = zoomer.CvtBaseToZoomed(&drawing, &scaled); answer != kOk) return answer;
  if (const int32_t answer = zoomer.InvertZoomedY(&scaled.y); answer != kOk) return answer;
  *zoomed = scaled;
  return kOk;
}

int32_t ZoomedToDrawing(Pictal::IGfxZoomer& zoomer, T_POINT2D zoomed, T_POINT2D* drawing) {
  if (const int32_t answer = zoomer.InvertZoomedY(&zoomed.y); answer != kOk) return answer;
  return zoomer.CvtZoomedToBase(&zoomed, drawing);
}

T_POINT2D ZoomedOrigin(const TScrollPaintBox& box) {
  return {static_cast<double>(kScrollMargin - box.horizontalScrollBar()->value()),
          static_cast<double>(kScrollMargin - box.verticalScrollBar()->value())};
}

Fundal::T_RECT2D ZoomedReach(Pictal::IGfxZoomer& zoomer) {
  double zw = 0, zh = 0;
  if (zoomer.GetZoomedExts(&zw, &zh) != kOk || !std::isfinite(zw) || !std::isfinite(zh)) zw = zh = 0;
  constexpr double kAround = kScrollMargin + kPreviewReach;
  // Well inside the integers the list records, whatever extents a zoomer allows.
  constexpr double kLargest = 1e9;
  return {-kAround, -kAround, std::clamp(zw, 0.0, kLargest) + kAround, std::clamp(zh, 0.0, kLargest) + kAround};
}

Fundal::T_RECT2D PixelsReach(double w, double h, double around) { return {-around, -around, w + around, h + around}; }

double ScreenPixel(Pictal::IGfxZoomer* zoomer) {
  double zoom = 1;
  if (zoomer == nullptr || zoomer->GetZoomFactor(&zoom) != kOk || !(zoom > 0)) return 1;
  return 1 / zoom;
}

} // namespace Vantor
