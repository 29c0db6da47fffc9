// One item of the project window's thumbnail list: where its frame, thumbnail, icon and file name go,
// and the drawing itself into an RGB32 image. Rectangles are left, top, right, bottom with the right
// and bottom edges outside, as the GDI canvas draws them.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "Fundal/FundalTypes.h"

class QFontMetrics;
class QImage;

namespace Pixora {
class IBaseImage;
}

namespace Vantor {

struct TPrjItemGeometry {
  Fundal::T_IRECT2D frame;   // outlined black, filled white
  Fundal::T_IRECT2D box;     // where the thumbnail is fitted
  Fundal::T_IRECT2D picture; // the thumbnail's destination; all zero when there is none to draw
  Fundal::T_IPOINT2D icon;   // the computed-image icon's top left corner
  Fundal::T_IRECT2D text;    // the file name's rectangle
};

// The item's layout for a thumbnail of `thumbWidth` x `thumbHeight` pixels (a zero side: none).
// The frame is as wide as the item is high plus two and is moved 18 pixels right for a computed
// image; the thumbnail is scaled by the smaller ratio of box to thumbnail (box sides counted
// inclusively), its sides truncated and its margins halved toward zero.
TPrjItemGeometry PrjItemGeometry(const Fundal::T_IRECT2D& item, bool computed, uint32_t thumbWidth,
                                 uint32_t thumbHeight);

// `path` shortened in its folder part with "..." until it fits `width` pixels, keeping the file name;
// when even "..." and the name do not fit, that is answered.
QString PathEllipsis(const QString& path, const QFontMetrics& metrics, int width);

// What one item shows.
struct TPrjItemContent {
  bool computed = false;
  bool selected = false;
  std::string fileName;                 // the whole path
  Pixora::IBaseImage* thumbnail = nullptr; // not owned; null: none
};

// Paints the whole `width` x `height` thumbnail into `destination` of `target` (RGB32).
void DrawThumbnail(QImage& target, Pixora::IBaseImage& thumbnail, uint32_t width, uint32_t height,
                   const Fundal::T_IRECT2D& destination);

// Draws the item into `target` (RGB32) within `item`.
void DrawPrjImgListItem(QImage& target, const Fundal::T_IRECT2D& item, const TPrjItemContent& content);

} // namespace Vantor
