/*
 * Checks a packed one-bit DIB and sets up the row addressing through which its pixels are read and
 * written. CheckDIB has to accept a block before BackgroundIsZero or the constructor sees it,
 * since those read it without tests of their own. TBWImagePixels keeps that order for an image:
 * lock, check, then build the view.
 */
#include "Tarvel3/TBWBits.h"

#include "Fundal/ResultCodes.h"
#include "Tarvel3/ITarvelBWImage.h"
#include "Win32/WinGdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Tarvel3 {

namespace {

Win32::BITMAPINFOHEADER HeaderOf(const uint8_t* block) {
  Win32::BITMAPINFOHEADER header;
  std::memcpy(&header, block, sizeof header);
  return header;
}

// Rows are padded to whole 32-bit units: width 32 takes 4 bytes, width 33 takes 8.
int64_t StrideOf(int64_t width) { return (width + 31) / 32 * 4; }

} // namespace

int32_t TBWBits::CheckDIB(const uint8_t* block, size_t size) {
  if (block == nullptr || size < sizeof(Win32::BITMAPINFOHEADER)) return Fundal::kInvalidArg;
  const Win32::BITMAPINFOHEADER header = HeaderOf(block);
  // Negated in 64 bits, so INT32_MIN becomes 2147483648 and is refused below; the constructor can
  // then negate in 32 bits.
  const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  if (header.biSize < sizeof(Win32::BITMAPINFOHEADER) || header.biBitCount != 1 || header.biWidth < 1 ||
      height == 0 || height > INT32_MAX) {
    return Fundal::kInvalidArg;
  }
  const int64_t needed = static_cast<int64_t>(kBitsOffset) + StrideOf(header.biWidth) * height;
  return static_cast<uint64_t>(needed) <= size ? Fundal::kOk : Fundal::kInvalidArg;
}

bool TBWBits::BackgroundIsZero(const uint8_t* block) {
  Win32::RGBQUAD colour0;
  std::memcpy(&colour0, block + sizeof(Win32::BITMAPINFOHEADER), sizeof colour0);
  return colour0.rgbRed == 255;
}

TBWBits::TBWBits(uint8_t* block, bool fgIsOne) {
  const Win32::BITMAPINFOHEADER header = HeaderOf(block);
  const auto stride = static_cast<ptrdiff_t>(StrideOf(header.biWidth));
  width_ = header.biWidth;
  height_ = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  uint8_t* bits = block + kBitsOffset;
  // A positive height means the top row is stored last. With 10 rows of 8 bytes, top_ is bits + 72
  // and the step -8, so row 9 lands on bits.
  const bool bottomUp = header.biHeight > 0;
  top_ = bottomUp ? bits + static_cast<ptrdiff_t>(height_ - 1) * stride : bits;
  rowStep_ = bottomUp ? -stride : stride;
  SetForegroundIsOne(fgIsOne);
}

bool TBWBits::BlankAround(int32_t y, int32_t index) const {
  const int32_t lastByte = (width_ - 1) >> 3;
  const int32_t first = std::max(index - 1, 0);
  const int32_t last = std::min(index + 1, lastByte);
  for (int32_t row = std::max(y - 1, 0); row <= std::min(y + 1, height_ - 1); ++row) {
    for (int32_t b = first; b <= last; ++b) {
      if (ForegroundByte(row, b) != 0) return false;
    }
  }
  return true;
}

TBWImagePixels::TBWImagePixels(ITarvelBWImage* image) {
  Win32::HGLOBAL dib = nullptr;
  if (image == nullptr || image->GetHDIB(&dib) != Fundal::kOk || dib == nullptr) return;
  auto* block = static_cast<uint8_t*>(Win32::GlobalLock(dib));
  if (block == nullptr) return;
  if (TBWBits::CheckDIB(block, Win32::GlobalSize(dib)) != Fundal::kOk) {
    Win32::GlobalUnlock(dib);
    return;
  }
  // Set only once the lock and the check have succeeded, so Valid() and the destructor's unlock
  // can both rely on it; the failed check above unlocks for itself.
  dib_ = dib;
  bits_ = TBWBits(block, image->GetBkIsZero() == Fundal::kOk);
}

TBWImagePixels::~TBWImagePixels() {
  if (dib_ != nullptr) Win32::GlobalUnlock(dib_);
}

} // namespace Tarvel3
