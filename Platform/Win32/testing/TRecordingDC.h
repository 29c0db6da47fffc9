// A device context for tests: it records every call as a line of text and keeps a copy of each DIB
// drawn, so a test can check what a library painted and with which palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Win32/WinGdi.h"

namespace Win32::Testing {

struct TDrawnDIB {
  RECT destination; // left, top, right, bottom
  RECT source;
  BITMAPINFOHEADER header;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> bits; // the whole DIB as passed, |biHeight| rows
  uint32_t rop;
};

class TRecordingDC : public TDeviceContext {
public:
  int32_t StretchDIBits(int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                        int32_t wSrc, int32_t hSrc, const void* bits, const BITMAPINFO* info, uint32_t usage,
                        uint32_t rop) override;
  bool IntersectClipRect(const RECT& rect) override;
  int32_t SaveDC() override;
  bool RestoreDC(int32_t level) override;
  HPALETTE SelectPalette(HPALETTE palette, bool forceBackground) override;
  uint32_t RealizePalette() override;

  // One line per call, e.g. "StretchDIBits 0,0,10,10 <- 0,0,10,10" or "SelectPalette 2 background".
  std::vector<std::string> calls;
  std::vector<TDrawnDIB> drawn;
  HPALETTE selected = nullptr;

private:
  std::vector<HPALETTE> savedPalettes_;
};

} // namespace Win32::Testing
