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

// The zoomer's first failing answer; `zoomed` is written only on success.
int32_t DrawingToZoomed(Pictal::IGfxZoomer& zoomer, const Fundal::T_POINT2D& drawing, Fundal::T_POINT2D* zoomed);
// The zoomer's first failing answer.
int32_t ZoomedToDrawing(Pictal::IGfxZoomer& zoomer, Fundal::T_POINT2D zoomed, Fundal::T_POINT2D* drawing);
// kScrollMargin less the scroll bars' values.
Fundal::T_POINT2D ZoomedOrigin(const TScrollPaintBox& box);
// The size of one window pixel in drawing units at the zoomer's zoom: 1 / zoom, or 1 where the zoomer is
// missing or cannot tell.
double ScreenPixel(Pictal::IGfxZoomer* zoomer);

} // namespace Vantor
