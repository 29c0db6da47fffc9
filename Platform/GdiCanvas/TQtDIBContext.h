// The Qt side of the raster libraries' device context (Win32::HDC): a painting target over an RGB32
// QImage. StretchDIBits samples the nearest source pixel of each destination pixel centre and
// converts only the rows and columns it paints, so showing a large image at a small zoom costs the
// window's pixels, not the image's.
#pragma once

#include <vector>

#include <QImage>
#include <QRect>

#include "Win32/WinGdi.h"

namespace GdiCanvas {

class TQtDIBContext : public Win32::TDeviceContext {
public:
  // Paints into `target` (RGB32), which must outlive the context.
  explicit TQtDIBContext(QImage& target);

  int32_t StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                        int32_t wSrc, int32_t hSrc, const void* bits, const Win32::BITMAPINFO* info,
                        uint32_t usage, uint32_t rop) override;
  bool IntersectClipRect(const Win32::RECT& rect) override;
  int32_t SaveDC() override;
  bool RestoreDC(int32_t level) override;
  Win32::HPALETTE SelectPalette(Win32::HPALETTE palette, bool forceBackground) override;
  uint32_t RealizePalette() override;

private:
  struct TState {
    QRect clip;
    Win32::HPALETTE palette;
  };
  QImage& target_;
  TState state_;
  std::vector<TState> saved_;
};

// Installs the factory by which raster images hand out device contexts into their own pixels: 32-bit
// top-down DIBs get a TQtDIBContext over their bits; other layouts none.
void InstallDIBContextFactory();

} // namespace GdiCanvas
