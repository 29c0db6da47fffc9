// The painters of the object-property toolbar's owner-drawn combos: the colour list (by-layer and
// by-block texts, then swatches of the AutoCAD colours) and the layer list (visible, locked and
// printable icons, a swatch of the layer's colour and its name). They paint the dropped-down entries
// and the closed combo alike.
#pragma once

#include <cstdint>

#include <QPixmap>
#include <QRect>

class QComboBox;
class QPainter;
class QPalette;

namespace VantorLib {
class IVantorLayers;
}

namespace Vantor {

// The pictures of the layer list: 0 invisible, 1 visible, 4 unlocked, 5 locked, 6 not printable,
// 7 printable (2 and 3 are not used); kLayerIconSize square.
inline constexpr int kLayerIconSize = 16;
QPixmap LayerIcon(int index);

// A black frame on `rect`, filled one pixel inside with `colorRef` (a Windows colour: red in the low byte).
void PaintSwatch(QPainter& painter, const QRect& rect, uint32_t colorRef);

// Entry `position` of the colour list. `buttonFace`: the background of an unselected entry is the
// button colour (the property grid's), else the window colour.
void PaintColorEntry(QPainter& painter, QRect rect, int position, bool selected, const QPalette& palette,
                     bool buttonFace);

// Entry `position` of the layer list over `layers` (null: only the background). `enabled` greys the
// icons and the name.
void PaintLayerEntry(QPainter& painter, QRect rect, int position, bool selected, bool enabled,
                     const QPalette& palette, VantorLib::IVantorLayers* layers);

// Installs the painters on the two combos; the layer combo paints the layer table of the active image
// window's current link block (a source-image window has none: blank entries).
void InstallObjPropsPainters(QComboBox& colors, QComboBox& layers);

} // namespace Vantor
