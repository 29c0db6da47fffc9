// The raster libraries' device context (Win32::HDC) over a painter that is already active, for
// targets that are not pixels in memory: a printer or a PDF page. StretchDIBits converts exactly the
// source rectangle it is given and hands it to the painter scaled onto the destination, without
// smoothing, so a vector target embeds that rectangle alone at its own resolution. The clip stack is
// the painter's own (save and restore).
#pragma once

#include "Win32/WinGdi.h"

#include <vector>

class QPainter;

namespace GdiCanvas {

class TQtPainterContext : public Win32::TDeviceContext {
 public:
  // `painter` must outlive the context. With `grey`, images are drawn in grey, as TGdiCanvas::SetGrey
  // draws its colours.
  explicit TQtPainterContext(QPainter& painter, bool grey = false);

  int32_t StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                        int32_t wSrc, int32_t hSrc, const void* bits, const Win32::BITMAPINFO* info,
                        uint32_t usage, uint32_t rop) override;
  bool IntersectClipRect(const Win32::RECT& rect) override;
  int32_t SaveDC() override;
  bool RestoreDC(int32_t level) override;
  Win32::HPALETTE SelectPalette(Win32::HPALETTE palette, bool forceBackground) override;
  uint32_t RealizePalette() override;

 private:
  QPainter& painter_;
  bool grey_;
  Win32::HPALETTE palette_ = nullptr;
  std::vector<Win32::HPALETTE> saved_;  // the palette of each saved level
};

}  // namespace GdiCanvas
