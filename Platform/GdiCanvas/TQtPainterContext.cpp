/*
 * Draws source bitmaps through a QPainter owned elsewhere, by converting them to a temporary RGB32
 * image, greyed if asked, and letting the painter place it. The clip lives in the painter and the
 * palette here, so saving and restoring must move the painter's state stack and the palette stack
 * in step.
 */
#include "GdiCanvas/TQtPainterContext.h"

#include "GdiCanvas/DIBSource.h"
#include "GdiCanvas/TGdiCanvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace GdiCanvas {

TQtPainterContext::TQtPainterContext(QPainter& painter, bool grey) : painter_(painter), grey_(grey) {}

int32_t TQtPainterContext::StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                                         int32_t ySrc, int32_t wSrc, int32_t hSrc, const void* bits,
                                         const Win32::BITMAPINFO* info, uint32_t, uint32_t) {
  TDIBSource source;
  if (wDst <= 0 || hDst <= 0 || !painter_.isActive() || !source.Describe(info, bits, xSrc, ySrc, wSrc, hSrc))
    return 0;
  // A rectangle drawn smaller than it is goes over as the pixels that show it, each the source pixel
  // under its centre, as on the screen: a photo printed whole is not converted whole for every page.
  const bool reduced = wDst < wSrc || hDst < hSrc;
  QRect target(xDst, yDst, wDst, hDst);
  // Only the reduced case trims the target, since its pixels are computed per destination
  // position. An enlarged part holds the whole source rectangle, and trimming its target would
  // squeeze all of it into the visible piece.
  if (reduced && painter_.hasClipping()) target &= painter_.clipBoundingRect().toAlignedRect();
  if (target.isEmpty()) return 0;
  // Reducing 4000 x 3000 to 400 x 300 without a clip makes a 400 x 300 part; enlarging 40 x 30 to
  // 400 x 300 makes a 40 x 30 part that the painter stretches.
  QImage part(reduced ? target.width() : wSrc, reduced ? target.height() : hSrc, QImage::Format_RGB32);
  if (part.isNull()) return 0;  // no memory for it
  const auto rowOf = [&part](int32_t y) { return reinterpret_cast<uint32_t*>(part.scanLine(y)); };
  if (reduced)
    ReadStretched(source, {xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc}, target.left(), target.top(),
                  target.width(), target.height(), rowOf);
  else
    for (int32_t y = 0; y < hSrc; ++y)
      source.ReadRow(source.Row(int64_t{ySrc} + y), static_cast<std::size_t>(wSrc),
                     [xSrc](std::size_t i) { return xSrc + static_cast<int32_t>(i); }, rowOf(y));
  if (grey_)
    for (int32_t y = 0; y < part.height(); ++y) std::transform(rowOf(y), rowOf(y) + part.width(), rowOf(y), GreyQRgb);
  painter_.save();
  // Without smoothing an enlarged source pixel stays a hard-edged block; the save and restore
  // around it keep the caller's hint.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.drawImage(target, part);
  painter_.restore();
  // The count is in destination rows when reduced, in source rows otherwise.
  return reduced ? target.height() : hSrc;
}

bool TQtPainterContext::IntersectClipRect(const Win32::RECT& rect) {
  const QRect clip(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  // With no clip set there is nothing to narrow, so the first rectangle becomes the clip.
  painter_.setClipRect(clip, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  return true;
}

int32_t TQtPainterContext::SaveDC() {
  painter_.save();
  // One palette entry per painter save: the size of this stack tells RestoreDC how many painter
  // states to undo.
  saved_.push_back(palette_);
  return static_cast<int32_t>(saved_.size());
}

bool TQtPainterContext::RestoreDC(int32_t level) {
  if (level < 1 || level > static_cast<int32_t>(saved_.size())) return false;
  palette_ = saved_[static_cast<std::size_t>(level - 1)];
  // Restores once for each level given up, the requested one included: from 3 saved back to level
  // 2 is two restores, leaving one. Saves made directly on the painter in between must already be
  // undone, or the count falls short.
  for (auto n = saved_.size(); n >= static_cast<std::size_t>(level); --n) painter_.restore();
  saved_.resize(static_cast<std::size_t>(level - 1));
  return true;
}

Win32::HPALETTE TQtPainterContext::SelectPalette(Win32::HPALETTE palette, bool) {
  // The palette is kept only to be handed back; drawing does not consult it.
  return std::exchange(palette_, palette);
}

// Printers and PDF pages take true colour: every colour maps exactly.
uint32_t TQtPainterContext::RealizePalette() { return 0; }

}  // namespace GdiCanvas
