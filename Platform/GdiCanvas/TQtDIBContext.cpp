/*
 * Draws source bitmaps straight into the rows of a QImage, bounded by a clip rectangle the context
 * keeps itself. Clip and palette form one state: saving pushes both, restoring brings both back,
 * and narrowing the clip in between lasts until then. The factory at the end wraps a caller's
 * pixel buffer in such a context without copying it.
 */
#include "GdiCanvas/TQtDIBContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "GdiCanvas/DIBSource.h"

namespace GdiCanvas {

TQtDIBContext::TQtDIBContext(QImage& target) : target_(target), state_{target.rect(), nullptr} {}

int32_t TQtDIBContext::StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                                     int32_t ySrc, int32_t wSrc, int32_t hSrc, const void* bits,
                                     const Win32::BITMAPINFO* info, uint32_t, uint32_t) {
  TDIBSource source;
  if (wDst <= 0 || hDst <= 0 || !source.Describe(info, bits, xSrc, ySrc, wSrc, hSrc)) return 0;
  // The clip starts as the image's rectangle and is only intersected or restored, which keeps the
  // row pointers below inside the image. With xDst -10, wDst 100 and a clip of columns 0 to 49,
  // columns 0 to 49 are written.
  const QRect painted = state_.clip.intersected(QRect(xDst, yDst, wDst, hDst));
  if (painted.isEmpty()) return 0;
  ReadStretched(source, {xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc}, painted.left(), painted.top(),
                painted.width(), painted.height(), [&](int32_t y) {
                  return reinterpret_cast<uint32_t*>(target_.scanLine(painted.top() + y)) + painted.left();
                });
  return painted.height();
}

bool TQtDIBContext::IntersectClipRect(const Win32::RECT& rect) {
  // RECT leaves out its right and bottom edges while QRect's corners are inclusive: 0 to 10
  // becomes 0 to 9, ten pixels.
  state_.clip = state_.clip.intersected(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
  return true;
}

int32_t TQtDIBContext::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int32_t>(saved_.size());
}

bool TQtDIBContext::RestoreDC(int32_t level) {
  if (level < 1 || level > static_cast<int32_t>(saved_.size())) return false;
  // Levels count from 1: going back to level 2 of 3 takes the second entry, then drops the second
  // and third.
  state_ = saved_[static_cast<std::size_t>(level - 1)];
  saved_.resize(static_cast<std::size_t>(level - 1));
  return true;
}

Win32::HPALETTE TQtDIBContext::SelectPalette(Win32::HPALETTE palette, bool) {
  return std::exchange(state_.palette, palette);
}

// A true-colour target maps every colour exactly.
uint32_t TQtDIBContext::RealizePalette() { return 0; }

namespace {

// The context made for a raster image's own pixels owns the QImage that wraps them.
class TOwningDIBContext : public TQtDIBContext {
public:
  // The base is initialised before the member, so it binds its reference while the parameter still
  // owns the image; the move passes on the pointer and leaves the QImage in place.
  explicit TOwningDIBContext(std::unique_ptr<QImage> image) : TQtDIBContext(*image), image_(std::move(image)) {}

private:
  std::unique_ptr<QImage> image_;
};

Win32::HDC MakeDIBContext(const Win32::BITMAPINFO* info, void* bits) {
  if (info == nullptr || bits == nullptr) return nullptr;
  const Win32::BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || h.biCompression != Win32::BI_RGB || h.biWidth <= 0 || h.biHeight >= 0) return nullptr;
  // QImage works on the buffer in place, so `bits` must outlive the context. The negative height
  // marks a top-down DIB, the row order QImage has too.
  auto image = std::make_unique<QImage>(static_cast<uchar*>(bits), h.biWidth, -h.biHeight,
                                        static_cast<qsizetype>(h.biWidth) * 4, QImage::Format_RGB32);
  return new TOwningDIBContext(std::move(image));
}

} // namespace

void InstallDIBContextFactory() { Win32::SetDIBContextFactory(&MakeDIBContext); }

} // namespace GdiCanvas
