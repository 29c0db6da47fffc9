/*
 * Lays out and paints one item of the thumbnail list. DrawPrjImgListItem asks the thumbnail for
 * its size, has PrjItemGeometry place the parts, then paints from back to front: background and
 * frame, thumbnail, icon, and the file name as PathEllipsis shortens it. The geometry depends on
 * numbers alone, so it can be worked out without an image or a painter.
 */
#include "dialogs/PrjImgListItem.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "GdiCanvas/TGdiCanvas.h"
#include "GdiCanvas/TQtDIBContext.h"
#include "Pixora/IBaseImage.h"

namespace Vantor {

namespace {

constexpr int32_t kComputedIndent = 18;

Fundal::T_IRECT2D Moved(Fundal::T_IRECT2D rect, int32_t dx) {
  rect.xMin += dx;
  rect.xMax += dx;
  return rect;
}

// A COLORREF holds red in its lowest byte, the reverse of Qt's RGB order: red 255, green 128, blue
// 0 becomes 0x0080FF.
GdiCanvas::COLORREF ColorRefOf(const QColor& color) {
  return static_cast<GdiCanvas::COLORREF>(color.red()) | static_cast<GdiCanvas::COLORREF>(color.green()) << 8 |
         static_cast<GdiCanvas::COLORREF>(color.blue()) << 16;
}

} // namespace

// For a plain item {0, 0, 200, 50} the frame is {2, 2, 53, 49} and the box {4, 4, 51, 47}, counted
// as 48 by 44. A 96 x 64 thumbnail gets the scale min(0.5, 0.6875) = 0.5, so 48 x 32, and the
// picture is {4, 10, 52, 42}.
TPrjItemGeometry PrjItemGeometry(const Fundal::T_IRECT2D& item, bool computed, uint32_t thumbWidth,
                                 uint32_t thumbHeight) {
  TPrjItemGeometry g{};
  const int32_t h = item.yMax - item.yMin;
  g.frame = {item.xMin + 2, item.yMin + 2, item.xMin + 2 + h + 1, item.yMax - 1};
  if (computed) g.frame = Moved(g.frame, kComputedIndent);
  g.box = {g.frame.xMin + 2, g.frame.yMin + 2, g.frame.xMax - 2, g.frame.yMax - 2};
  const int64_t boxWidth = int64_t{g.box.xMax} - g.box.xMin + 1;
  const int64_t boxHeight = int64_t{g.box.yMax} - g.box.yMin + 1;
  if (thumbWidth > 0 && thumbHeight > 0 && boxWidth > 0 && boxHeight > 0) {
    const double scale = std::min(static_cast<double>(boxWidth) / thumbWidth, static_cast<double>(boxHeight) / thumbHeight);
    // A very flat or narrow thumbnail can truncate to a side of 0; the picture is then empty and
    // the drawing skips it.
    const auto width = static_cast<int64_t>(std::trunc(thumbWidth * scale));
    const auto height = static_cast<int64_t>(std::trunc(thumbHeight * scale));
    const auto left = static_cast<int32_t>(g.box.xMin + (boxWidth - width) / 2);
    const auto top = static_cast<int32_t>(g.box.yMin + (boxHeight - height) / 2);
    g.picture = {left, top, static_cast<int32_t>(left + width), static_cast<int32_t>(top + height)};
  }
  // A computed item's box already moved with its frame. A plain item's box moves only now, after
  // its picture is placed, so that the names of both kinds start in the same column: at 79 in the
  // example above.
  if (computed)
    g.icon = {item.xMin + 2, g.box.yMin + 2};
  else
    g.box = Moved(g.box, kComputedIndent);
  g.text = {g.box.xMax + 10, item.yMin + 4, item.xMax - 2, item.yMax - 4};
  return g;
}

// For "/data/photos/a.jpg" it tries "/data/photo.../a.jpg", then drops one more letter of the
// folder each time, so the first that fits is the longest. Without a folder to shorten, the loop
// is skipped and the tail is answered.
QString PathEllipsis(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf('/');
  const QString name = path.mid(slash + 1);
  const QString folder = slash > 0 ? path.left(slash) : QString();
  const QString tail = QStringLiteral("...") + (slash >= 0 ? QStringLiteral("/") : QString()) + name;
  for (qsizetype keep = folder.size() - 1; keep > 0; --keep) {
    const QString shortened = folder.left(keep) + tail;
    if (metrics.horizontalAdvance(shortened) <= width) return shortened;
  }
  return tail;
}

void DrawThumbnail(QImage& target, Pixora::IBaseImage& thumbnail, uint32_t width, uint32_t height,
                   const Fundal::T_IRECT2D& destination) {
  GdiCanvas::TQtDIBContext context(target);
  Pixora::DisplayOnDCParams params{};
  params.size = sizeof params;
  params.dc = &context;
  params.source = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  // Both clips equal their full rectangles, so nothing of the thumbnail is cut off.
  params.sourceClip = params.source;
  params.destination = destination;
  params.destinationClip = destination;
  thumbnail.DisplayOnDC(&params);
}

void DrawPrjImgListItem(QImage& target, const Fundal::T_IRECT2D& item, const TPrjItemContent& content) {
  uint32_t thumbWidth = 0, thumbHeight = 0;
  if (content.thumbnail != nullptr) content.thumbnail->GetDimensions(&thumbWidth, &thumbHeight);
  const TPrjItemGeometry g = PrjItemGeometry(item, content.computed, thumbWidth, thumbHeight);
  const QPalette palette = QApplication::palette();
  const QColor back = palette.color(content.selected ? QPalette::Highlight : QPalette::Base);
  const QColor text = palette.color(content.selected ? QPalette::HighlightedText : QPalette::Text);
  {
    // The block ends the canvas before the thumbnail and the painter draw on the same image; Qt
    // allows only one active painter on a device.
    GdiCanvas::TGdiCanvas canvas(target);
    canvas.SetBrushStyle(GdiCanvas::TBrushStyle::Solid);
    canvas.SetBrushColor(ColorRefOf(back));
    canvas.FillRect(item.xMin, item.yMin, item.xMax, item.yMax);
    canvas.SetPenColor(0x000000);
    canvas.SetPenWidth(1);
    canvas.SetBrushColor(0xFFFFFF);
    canvas.Rectangle(g.frame.xMin, g.frame.yMin, g.frame.xMax, g.frame.yMax);
  }
  // Also guards the pointer: without a thumbnail both sides stay 0, which leaves the picture
  // empty.
  if (g.picture.xMax > g.picture.xMin && g.picture.yMax > g.picture.yMin)
    DrawThumbnail(target, *content.thumbnail, thumbWidth, thumbHeight, g.picture);
  QPainter painter(&target);
  if (content.computed) {
    const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
    painter.drawPixmap(g.icon.x, g.icon.y, icon);
  }
  const QRect rect(g.text.xMin, g.text.yMin, g.text.xMax - g.text.xMin, g.text.yMax - g.text.yMin);
  // An item too narrow or too low for a name keeps its frame, thumbnail and icon.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.setPen(text);
  // Wrapped lines may run below the rectangle; the clip keeps them out of the next item.
  painter.setClipRect(rect);
  const QString shown = PathEllipsis(QString::fromStdString(content.fileName), painter.fontMetrics(), rect.width());
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
}

} // namespace Vantor
