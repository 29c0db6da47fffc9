/*
 * Logs each call as a line in calls; a draw also copies the DIB's header, palette and bits into
 * drawn, so the caller may change or free its buffers afterwards. SaveDC and RestoreDC keep a
 * stack of palette pointers for selected, which SelectPalette sets and RealizePalette reads. Clip
 * rectangles are logged but not applied.
 */
#include "Win32/testing/TRecordingDC.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace Win32::Testing {

namespace {
std::string Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}
} // namespace

int32_t TRecordingDC::StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                                    int32_t ySrc, int32_t wSrc, int32_t hSrc, const void* bits,
                                    const BITMAPINFO* info, uint32_t, uint32_t rop) {
  calls.push_back("StretchDIBits " + Rect(xDst, yDst, wDst, hDst) + " <- " + Rect(xSrc, ySrc, wSrc, hSrc));
  TDrawnDIB dib{{xDst, yDst, xDst + wDst, yDst + hDst}, {xSrc, ySrc, xSrc + wSrc, ySrc + hSrc}, info->bmiHeader,
                {}, {}, rop};
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // With biClrUsed 0, a 4-bit DIB has 1 << 4 = 16 entries and a 24-bit one has none.
  uint32_t colours = h.biClrUsed != 0 ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0u);
  dib.palette.assign(info->bmiColors, info->bmiColors + colours);
  // Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, 32 bytes.
  const size_t stride = (static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  const auto* p = static_cast<const uint8_t*>(bits);
  dib.bits.assign(p, p + stride * static_cast<size_t>(std::abs(h.biHeight)));
  drawn.push_back(std::move(dib));
  return hSrc;
}

bool TRecordingDC::IntersectClipRect(const RECT& r) {
  calls.push_back("IntersectClipRect " + Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  return true;
}

int32_t TRecordingDC::SaveDC() {
  calls.push_back("SaveDC");
  savedPalettes_.push_back(selected);
  return static_cast<int32_t>(savedPalettes_.size());
}

bool TRecordingDC::RestoreDC(int32_t level) {
  calls.push_back("RestoreDC " + std::to_string(level));
  if (level <= 0 || static_cast<size_t>(level) > savedPalettes_.size()) return false;
  // Level n is stored at index n - 1, and the resize drops it with every deeper level: restoring
  // level 1 of 3 empties the stack.
  selected = savedPalettes_[static_cast<size_t>(level) - 1];
  savedPalettes_.resize(static_cast<size_t>(level) - 1);
  return true;
}

HPALETTE TRecordingDC::SelectPalette(HPALETTE palette, bool forceBackground) {
  calls.push_back("SelectPalette " + std::string(palette != nullptr ? std::to_string(palette->count) : "default") +
                  (forceBackground ? " background" : ""));
  return std::exchange(selected, palette);
}

uint32_t TRecordingDC::RealizePalette() {
  calls.push_back("RealizePalette");
  return selected != nullptr ? selected->count : 0;
}

} // namespace Win32::Testing
