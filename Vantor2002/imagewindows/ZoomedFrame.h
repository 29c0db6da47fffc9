// The frames every image window and its draw targets convert between. Drawing: image pixels, y up.
// Zoomed: drawing times the zoom with y down from the zoomed image's top left corner (what the
// display list records and tool events carry as device point). Window: zoomed plus ZoomedOrigin, the
// window position of that corner: the zoomed image lies kScrollMargin into the scroll range.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Pictal {
class IGfxZoomer;
}

namespace Vantor {

class TScrollPaintBox;

inline constexpr int32_t kScrollMargin = 8212; // 8192 + 20 around the image on every side

// How far beyond what can be seen a drawing is still made, in device pixels; beyond, figures are cut in
// doubles before they become integers, so that what is drawn costs the view, never the figure. A display
// list is replayed moved, turned and scaled while the selection is dragged: it keeps what a drag across
// the screen brings into view. What is drawn straight onto a window or a page keeps its pen's width
// around the pixels; a line there is cut only far out, where the canvas's own walk takes over (it walks
// the pixels on the target alone and keeps the dash pattern's place along the whole line).
inline constexpr double kPreviewReach = 16384;
inline constexpr double kPenReach = 64;
inline constexpr double kLineReach = 16777216; // 2^24

// The zoomer's first failing answer; `zoomed` is written only on success.
int32_t DrawingToZoomed(Pictal::IGfxZoomer& zoomer, const Fundal::T_POINT2D& drawing, Fundal::T_POINT2D* zoomed);
// The zoomer's first failing answer.
int32_t ZoomedToDrawing(Pictal::IGfxZoomer& zoomer, Fundal::T_POINT2D zoomed, Fundal::T_POINT2D* drawing);
// kScrollMargin less the scroll bars' values.
Fundal::T_POINT2D ZoomedOrigin(const TScrollPaintBox& box);
// The zoomed area a display list records: the zoomed image with the scroll margin, all that scrolling
// shows, grown by kPreviewReach. A zoomer that cannot tell its extents counts as an empty image.
Fundal::T_RECT2D ZoomedReach(Pictal::IGfxZoomer& zoomer);
// The area drawn on a target of w x h pixels: its pixels grown by `around` (kPenReach, kLineReach).
Fundal::T_RECT2D PixelsReach(double w, double h, double around = kPenReach);
// The size of one window pixel in drawing units at the zoomer's zoom: 1 / zoom, or 1 where the zoomer is
// missing or cannot tell.
double ScreenPixel(Pictal::IGfxZoomer* zoomer);

} // namespace Vantor
